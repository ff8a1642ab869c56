#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_rendertargetwidget.h"

namespace frontend {

namespace {

CGame* WarpGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

UIManagerImpl* WarpUI()
{
    return dynamic_cast<UIManagerImpl*>(GetUIManager());
}

qlr::Instance* IslandObject(int number)
{
    const CGame* game = WarpGame();
    const IslandModel* island = game && number >= 0 ? game->GetIsland(number) : nullptr;
    return island ? island->GetEntity() : nullptr;
}

} // namespace

GameTimeWarpHost::GameTimeWarpHost()
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    m_sounds = sounds ? sounds->GetSoundset(qlr::CStr(SOUND_SET)) : nullptr;
    if (!m_sounds)
        qlr::LogSeamF(4, "SoundSet Load Failed!  \"%s\"", SOUND_SET);
}

GameTimeWarpHost::~GameTimeWarpHost()
{
    if (m_sounds)
        m_sounds->Release();
}

float GameTimeWarpHost::GetMaxFactor() const
{
    return GetGameConstants().Get(MAX_FACTOR_CONSTANT, 1.0f);
}

bool GameTimeWarpHost::IsLoadingGame() const
{
    const CGame* game = WarpGame();
    return game && game->IsLoadingGame();
}

bool GameTimeWarpHost::IsCarrierRoaming() const
{
    const CGame* game = WarpGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    return player && player->IsCarrierRoamingEnabled();
}

bool GameTimeWarpHost::ShowsPadHint() const
{
    const CGame* game = WarpGame();
    const UIManagerImpl* ui = WarpUI();
    return game && game->JoypadPreferred() && !(ui && (ui->IsMainMenuOpen() || ui->IsOverlayScreenActive()));
}

void GameTimeWarpHost::OnEnterTimeWarp(int fromIsland, int toIsland)
{
    CampaignEvents::OnEnterTimeWarp(IslandObject(fromIsland), IslandObject(toIsland));
    // The carrier calls its defence drones home for the voyage.
    const CGame* game = WarpGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    if (auto* carrier = dynamic_cast<game::Carrier*>(player ? player->GetCarrier() : nullptr))
        carrier->RequestDronesDock();
}

void GameTimeWarpHost::OnLeaveTimeWarp(int fromIsland, int toIsland)
{
    CampaignEvents::OnLeaveTimeWarp(IslandObject(fromIsland), IslandObject(toIsland));
}

void GameTimeWarpHost::OnWarpEnded()
{
    UIManagerImpl* ui = WarpUI();
    if (LiveFeed* feed = ui ? ui->GetLiveFeed() : nullptr)
        feed->UpdateVisibility();
}

bool GameTimeWarpHost::GetFeedRect(qlr::Rect2D& rect) const
{
    UIManagerImpl* ui = WarpUI();
    LiveFeed* feed = ui ? ui->GetLiveFeed() : nullptr;
    const qlr::RenderTargetWidget* target = feed ? feed->GetTarget() : nullptr;
    if (!target)
        return false;
    rect = target->GetPhysicalRect();
    return true;
}

unsigned GameTimeWarpHost::PlaySound(const char* id, unsigned flags, qlr::XSoundSource* source)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !m_sounds)
        return 0;
    // From the sound's start.
    const qlr::uint handle = sounds->Play(0, m_sounds, qlr::CStr(id), flags, source, 0.0f);
    return handle == qlr::SOUND_NOT_PLAYING || handle == qlr::SOUND_NO_SHADER ? 0 : handle;
}

void GameTimeWarpHost::StopSound(unsigned handle)
{
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->StopSound(handle, 0);
}

void GameTimeWarpHost::EndSounds(qlr::XSoundSource* source)
{
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->EndSounds(source);
}

qlr::IWidgetManager* GameTimeWarpHost::GetWidgets() const
{
    const UIManagerImpl* ui = WarpUI();
    return ui ? ui->GetWidgetManager() : nullptr;
}

qlr::Material* GameTimeWarpHost::FindEffectMaterial()
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    return materials ? materials->FindMaterial(qlr::CStr(EFFECT_MATERIAL)) : nullptr;
}

} // namespace frontend
