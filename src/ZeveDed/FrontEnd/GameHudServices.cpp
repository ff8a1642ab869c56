#include "ZeveDed/FrontEnd/GameHudServices.h"

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

CGame* HudGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

VHPlayer* HudPlayer()
{
    CGame* game = HudGame();
    return game ? game->GetControlledPlayer() : nullptr;
}

} // namespace

bool GameHudServices::IsMapShown() const
{
    const CGame* game = HudGame();
    return game && game->IsMapShown();
}

int GameHudServices::GetLiveFeedState() const
{
    return m_ui.GetLiveFeedState();
}

UnitReadout* GameHudServices::GetControlledReadout()
{
    VHPlayer* player = HudPlayer();
    return player ? &player->GetReadout() : nullptr;
}

qlr::Entity* GameHudServices::GetCurrentUnit()
{
    VHPlayer* player = HudPlayer();
    return player ? player->GetCurrentUnit() : nullptr;
}

const char* GameHudServices::DescribeUnit(const qlr::Entity* unit) const
{
    const char* name = unit ? unit->GetName() : nullptr;
    return name && *name ? name : "an unnamed unit";
}

bool GameHudServices::IsAmmunitionInPercent() const
{
    // Readouts carry the percentage only for weapons that count in it.
    VHPlayer* player = HudPlayer();
    return player && player->GetReadout().GetWeaponFlag() != 0;
}

bool GameHudServices::IsCurrentCameraFree() const
{
    const CGame* game = HudGame();
    const auto* camera = game ? dynamic_cast<const game::ActionCamera*>(game->GetCurrentCamera()) : nullptr;
    return camera && camera->IsFreeCamera();
}

bool GameHudServices::GetCruiseMissileTime(float&) const
{
    return false;
}

HudServices::UpgradeState GameHudServices::GetUpgradeState() const
{
    UpgradeState state;
    const VHPlayer* player = HudPlayer();
    if (!player)
        return state;
    if (const game::EntityBasic* record = player->GetCurrentAssembly())
        state.unitKind = record->GetKind();
    if (const IslandModel* island = player->GetCurrentIsland())
        state.islandClass = island->GetClass();
    state.upgradeFlags = player->GetUpgradeFlags();
    return state;
}

} // namespace frontend
