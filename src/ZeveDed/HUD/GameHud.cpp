#include "ZeveDed/HUD/GameHud.h"

#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/UIManager.h"

void GameHud::SetStrategicMode(int mode)
{
    m_mode = mode;
    // The map hides the panel and the frame at once, the action view shows
    // them again, without waiting for the next HUD step.
    if (UIManager* ui = GetUIManager())
        ui->RefreshHudSuppression();
}

void GameHud::ShowMainWorld(qlr::BaseWorld* world)
{
    if (UIManager* ui = GetUIManager())
        ui->ShowMainWorld(world);
}

void GameHud::ShowStrategicDisplay(bool show)
{
    m_displayState = show ? 1 : 2;
    // The live feed sits in its corner over the map and fills the screen in
    // the action view.
    if (UIManager* ui = GetUIManager()) {
        ui->SetMainWorldFull(!show);
        ui->RefreshHudSuppression();
    }
}

int GameHud::GetStrategicDisplayState() const
{
    const UIManager* ui = GetUIManager();
    const HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    const int feed = panels ? panels->GetLiveFeedViewState() : 0;
    return feed == 3 || feed == 4 ? 3 : m_displayState;
}

bool GameHud::BeginViewChange(bool toMap)
{
    const UIManager* ui = GetUIManager();
    HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    if (!panels || !panels->BeginLiveFeedChange(toMap))
        return false;
    // The HUD hides while the feed moves.
    if (UIManager* manager = GetUIManager())
        manager->RefreshHudSuppression();
    return true;
}

bool GameHud::IsRadialMenuActive() const
{
    const UIManager* ui = GetUIManager();
    const HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels && panels->IsRadialMenuSteerable();
}

void GameHud::ShowMultiplayerStats()
{
    const GameSession* game = GetGame();
    if (!game || !(game->IsServer() || game->IsClient()))
        return;
    ForceScoreBoard(true);
}

void GameHud::ForceScoreBoard(bool on)
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->ShowScoreTable(on);
}

void GameHud::StopDialog()
{
    const UIManager* ui = GetUIManager();
    if (DialogPlayer* dialogs = ui ? ui->GetDialogPlayer() : nullptr) {
        // Every display mode: the subtitle line, the speaker window and the
        // radio.
        for (int mode = 0; mode <= 2; ++mode)
            dialogs->Clear(mode);
    }
}

TimeWarpController* GameHud::CreateTimeWarp()
{
    return m_makeTimeWarp ? m_makeTimeWarp() : nullptr;
}

void GameHud::ResetTelemetry()
{
    m_telemetry.clear();
    m_telemetryPlayer = -1;
    m_telemetryOpen = true;
}

void GameHud::ShowTelemetry(const std::vector<int>& islands, int player)
{
    m_telemetry = islands;
    m_telemetryPlayer = player;
}

void GameHud::ResetHUD()
{
    if (UIManager* ui = GetUIManager())
        ui->SelectHudPanel(-1);
}

void GameHud::ShowHUDMessage(int id)
{
    if (UIManager* ui = GetUIManager())
        ui->SelectHudPanel(id);
}

void GameHud::ShowMessage(const char* text, const std::vector<std::string>& args, unsigned)
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->ShowConsoleMessage(text, args);
}

void GameHud::ClearMessageConsole()
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->ClearMessageConsole();
}

int GameHud::ShowHint(const char* text, const char* image, float displayTime, float width,
                      const std::vector<std::string>& args)
{
    const UIManager* ui = GetUIManager();
    HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels ? panels->ShowHint(text, image, displayTime, width, args) : 0;
}

bool GameHud::SetBalloonTipText(const char* text, const std::vector<std::string>& args)
{
    const UIManager* ui = GetUIManager();
    HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels && panels->SetBalloonTipText(text, args);
}

bool GameHud::IsHintVisible(int id) const
{
    const UIManager* ui = GetUIManager();
    const HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels && panels->IsHintVisible(id);
}

void GameHud::HideHint()
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->HideHint();
}
