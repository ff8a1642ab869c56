// The heads-up display as the session drives it. The HUD object itself
// (HudScreen) and the live feed belong to the UI manager, which keeps them
// for the whole run; this host answers the session's calls through the UI
// manager's face: the world the live feed draws and whether it fills the
// screen, the panel of a camera's HUD id, the HUD hidden or shown again as
// the view switches between the map and the action view, and the dialogs
// stopped on the UI manager's dialog player. It keeps the state the session
// asks back: the strategic display's state, the telemetry of the last frame
// and whether the points of interest are shown. The time-warp object it
// makes comes from the maker the game's set-up gives it.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Shell/Hud.h"

class GameHud : public Hud {
public:
    using TimeWarpMaker = TimeWarpController* (*)();

    explicit GameHud(TimeWarpMaker makeTimeWarp) : m_makeTimeWarp(makeTimeWarp) {}

    void SetStrategicMode(int mode) override;
    void ShowMainWorld(qlr::BaseWorld* world) override;
    void StopDialog() override;
    // Null without a maker.
    TimeWarpController* CreateTimeWarp() override;
    void ResetTelemetry() override;
    void ShowTelemetry(const std::vector<int>& islands, int player) override;
    void EndTelemetry() override { m_telemetryOpen = false; }
    void ShowPointsOfInterest(bool show) override { m_pointsOfInterest = show; }
    // 3 while the live feed grows or shrinks between the map and the action
    // view; the session's switch ends when it has (its FinishSwitchToMap or
    // FinishSwitchToAction, from the feed's host).
    int GetStrategicDisplayState() const override;
    bool IsStrategicDisplayBusy() const override { return GetStrategicDisplayState() == 3; }
    bool BeginViewChange(bool toMap) override;
    void ShowStrategicDisplay(bool show) override;
    bool IsRadialMenuActive() const override;
    // The score table: shown as a network session's action world starts
    // (its players' rows from index 1), and forced on or off by the
    // scripts.
    void ShowMultiplayerStats() override;
    void ForceScoreBoard(bool on) override;
    void ResetHUD() override;
    void ShowHUDMessage(int id) override;
    // A message shown on screen goes to the strategic map's message
    // console; the console is emptied as a session ends.
    void ShowMessage(const char* text, const std::vector<std::string>& args, unsigned flags) override;
    void ClearMessageConsole() override;
    // Hints and the balloon tip on the UI manager's panels.
    int ShowHint(const char* text, const char* image, float displayTime, float width,
                 const std::vector<std::string>& args) override;
    bool SetBalloonTipText(const char* text, const std::vector<std::string>& args) override;
    bool IsHintVisible(int id) const override;
    void HideHint() override;

    // 1 the map, 2 the action view, 0 before the first switch.
    int GetStrategicMode() const { return m_mode; }
    const std::vector<int>& GetTelemetry() const { return m_telemetry; }
    int GetTelemetryPlayer() const { return m_telemetryPlayer; }
    bool IsTelemetryOpen() const { return m_telemetryOpen; }
    bool ArePointsOfInterestShown() const { return m_pointsOfInterest; }

private:
    TimeWarpMaker m_makeTimeWarp;
    int m_mode = 0;
    int m_displayState = 0;
    std::vector<int> m_telemetry;
    int m_telemetryPlayer = -1;
    bool m_telemetryOpen = false;
    bool m_pointsOfInterest = false;
};
