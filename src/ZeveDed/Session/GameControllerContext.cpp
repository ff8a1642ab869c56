#include "ZeveDed/Session/GameControllerContext.h"

#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"

bool GameControllerContext::IsCutscenePlaying() const
{
    return m_game.InCutscene();
}

bool GameControllerContext::IsMainMenuOpen() const
{
    const UIManager* ui = GetUIManager();
    return ui && ui->IsMainMenuOpen();
}

bool GameControllerContext::IsOverlayActive() const
{
    const UIManager* ui = GetUIManager();
    return ui && ui->IsOverlayScreenActive();
}

bool GameControllerContext::IsMenuShown() const
{
    const UIManager* ui = GetUIManager();
    return ui && ui->IsMenuShown();
}

bool GameControllerContext::IsMapShown() const
{
    return m_game.IsMapShown();
}

bool GameControllerContext::IsActionViewShown() const
{
    return m_game.GetActionWorld() && !m_game.IsMapShown();
}

bool GameControllerContext::HasControlledUnit() const
{
    return m_game.GetCurrentUnit() != nullptr;
}

bool GameControllerContext::IsCommandBarOpen() const
{
    const StrategicView* view = m_game.GetScreenInterface();
    return view && view->IsCommandBarOpen();
}

int GameControllerContext::GetControlKind() const
{
    qlr::Entity* unit = m_game.GetCurrentUnit();
    // An aircraft is flown while in the air; on the ground it drives.
    if (const auto* aircraft = dynamic_cast<const game::Rizir*>(unit))
        return aircraft->IsLanded() ? 2 : 3;
    if (dynamic_cast<const game::NavalVehicle*>(unit))
        return 4;
    return 2;
}

int GameControllerContext::GetControlledPlayerId() const
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    return player ? int(player->GetIndex()) : 0;
}

qlr::NetHost* GameControllerContext::GetClientHost() const
{
    return m_game.GetNetClient();
}

void GameControllerContext::GetScreenSize(float& width, float& height) const
{
    float x = 0.0f, y = 0.0f;
    const GameView* view = m_game.GetGameView();
    if (!(view && view->GetMapPointer(x, y, width, height) && width > 0.0f && height > 0.0f))
        ControllerContext::GetScreenSize(width, height);
}

void GameControllerContext::GetPointer(float& x, float& y) const
{
    float width = 0.0f, height = 0.0f;
    const GameView* view = m_game.GetGameView();
    if (view && view->GetMapPointer(x, y, width, height) && width > 0.0f && height > 0.0f)
        return;
    ControllerContext::GetScreenSize(width, height);
    x = width * 0.5f;
    y = height * 0.5f;
}

bool GameControllerContext::IsRadialMenuSteerable() const
{
    const UIManager* ui = GetUIManager();
    const HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels && panels->IsRadialMenuSteerable();
}

void GameControllerContext::SteerRadialMenu(int sector)
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->SteerRadialMenu(sector);
}
