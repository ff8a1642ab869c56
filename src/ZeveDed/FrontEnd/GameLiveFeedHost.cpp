#include "ZeveDed/FrontEnd/GameLiveFeedHost.h"

#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "widgets/qlr_imagewidget.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

CGame* FeedGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

} // namespace

bool GameLiveFeedHost::IsTimeWarp() const
{
    const CGame* game = FeedGame();
    return game && game->IsTimeWarp();
}

float GameLiveFeedHost::GetTimeScale() const
{
    const CGame* game = FeedGame();
    const float scale = game ? game->GetTimeScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

bool GameLiveFeedHost::IsGameOver() const
{
    const CGame* game = FeedGame();
    return game && game->IsGameOver();
}

float GameLiveFeedHost::GetLinkNoise() const
{
    const CGame* game = FeedGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    auto* unit = dynamic_cast<game::Unit*>(player ? player->GetCurrentUnit() : nullptr);
    if (!unit)
        return 0.0f;
    return unit->IsInTelemetryRange(unit->GetOrigin()) ? 0.0f : 1.0f;
}

void GameLiveFeedHost::EnterActionView(bool enterFlag)
{
    if (CGame* game = FeedGame())
        game->FinishSwitchToAction(enterFlag);
}

void GameLiveFeedHost::EnterMapView()
{
    if (CGame* game = FeedGame())
        game->FinishSwitchToMap();
}

bool GameLiveFeedHost::IsRadarClick(int x, int y) const
{
    const CGame* game = FeedGame();
    const HudScreen* hud = m_ui.GetHud();
    const HudFrame* frame = hud ? hud->GetFrame() : nullptr;
    if (!game || !game->IsActionShown() || !m_ui.IsCursorMode() || !frame || !frame->IsShown())
        return false;
    const qlr::ImageWidget* radar = frame->GetRadarGround();
    if (!radar)
        return false;
    // Inside the radar's rectangle (edges included) and nearer its centre
    // than half its width.
    const qlr::Rect2D r = radar->GetPhysicalRect();
    const float px = float(x), py = float(y);
    if (px < r.x || py < r.y || px > r.x + r.width || py > r.y + r.height)
        return false;
    const float dx = px - (r.x + r.width * 0.5f), dy = py - (r.y + r.height * 0.5f);
    return dx * dx + dy * dy < (r.width * 0.5f) * (r.width * 0.5f);
}

void GameLiveFeedHost::OpenMapOnUnit()
{
    // The tele-control's map step with the controlled unit.
    if (CGame* game = FeedGame())
        game->SwitchView();
}

} // namespace frontend
