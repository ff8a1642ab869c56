// A heads-up display for the session's tests: it records in the step log
// what the session asks of the display, the frame, the messages, the hints
// and the balloon tips, keeps the telemetry and the strategic display's
// state, and answers as the test sets it. The live feed's world and size go
// on to the UI manager as the game's own display passes them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/UIManager.h"
#include "standins/GameStandIns.h"

// The message's text with its arguments, each after a "|".
inline std::string RecordedMessageLine(const char* text, const std::vector<std::string>& args)
{
    std::string line = text ? text : "";
    for (const std::string& arg : args)
        line += "|" + arg;
    return line;
}

class RecordingHud : public Hud {
public:
    void SetStrategicMode(int mode) override
    {
        gamestandins::StepLog().push_back("StrategicMode " + std::to_string(mode));
    }
    void ShowMainWorld(qlr::BaseWorld* world) override
    {
        gamestandins::StepLog().emplace_back(world ? "HUD ShowWorld" : "HUD DetachWorld");
        if (UIManager* ui = GetUIManager())
            ui->ShowMainWorld(world);
    }
    void StopDialog() override { gamestandins::StepLog().emplace_back("StopDialog"); }
    TimeWarpController* CreateTimeWarp() override
    {
        gamestandins::StepLog().emplace_back("CreateTimeWarp");
        return new TimeWarp(std::make_unique<frontend::GameTimeWarpHost>());
    }
    // Kept, not recorded: it runs every frame.
    void ResetTelemetry() override
    {
        m_telemetry.clear();
        m_telemetryOpen = true;
    }
    void ShowTelemetry(const std::vector<int>& islands, int) override { m_telemetry = islands; }
    void EndTelemetry() override { m_telemetryOpen = false; }
    const std::vector<int>& GetTelemetry() const { return m_telemetry; }
    bool IsTelemetryOpen() const { return m_telemetryOpen; }
    void ShowPointsOfInterest(bool show) override { m_pointsOfInterest = show; }
    bool IsStrategicDisplayBusy() const override { return m_strategicDisplayBusy; }
    // The strategic display's state and its view changes, which end at
    // once unless m_animated.
    int GetStrategicDisplayState() const override { return m_displayState; }
    bool BeginViewChange(bool toMap) override
    {
        gamestandins::StepLog().emplace_back(toMap ? "ViewChange map" : "ViewChange action");
        if (m_animated)
            m_displayState = 3;
        return m_animated;
    }
    void ShowStrategicDisplay(bool show) override
    {
        m_displayState = show ? 1 : 2;
        if (UIManager* ui = GetUIManager())
            ui->SetMainWorldFull(!show);
    }
    void ResetHUD() override { gamestandins::StepLog().push_back("ResetHUD"); }
    void ShowHUDMessage(int set) override { m_hudMessage = set; }
    bool IsRadialMenuActive() const override { return m_radialMenu; }
    void ReleaseWorldView() override { gamestandins::StepLog().push_back("ReleaseWorldView"); }
    void ClearMessageConsole() override { gamestandins::StepLog().push_back("ClearMessageConsole"); }
    void StopSubtitle() override { gamestandins::StepLog().push_back("StopSubtitle"); }
    void ShowMultiplayerStats() override { gamestandins::StepLog().push_back("ShowMultiplayerStats"); }
    void ShowMessage(const char* text, const std::vector<std::string>& args, unsigned flags) override
    {
        gamestandins::StepLog().push_back("ShowMessage " + std::to_string(flags) + " " + RecordedMessageLine(text, args));
    }
    // The hint window exists: a hint is shown, recorded with its picture,
    // time, width and arguments, and takes the next number from 1. The
    // balloon tip takes every text, recorded with its arguments.
    int ShowHint(const char* text, const char* image, float duration, float width,
                 const std::vector<std::string>& args) override
    {
        char values[64];
        std::snprintf(values, sizeof values, " %.2f %.0f", duration, width);
        std::string line = std::string("ShowHint ") + (text ? text : "") + " [" + (image ? image : "") + "]" + values;
        for (const std::string& arg : args)
            line += " " + arg;
        gamestandins::StepLog().push_back(line);
        return ++m_lastHint;
    }
    bool SetBalloonTipText(const char* text, const std::vector<std::string>& args) override
    {
        std::string line = std::string("BalloonTip ") + (text ? text : "");
        for (const std::string& arg : args)
            line += " " + arg;
        gamestandins::StepLog().push_back(line);
        return true;
    }
    // The hint window keeps the id of the hint it shows (-1 none).
    bool IsHintVisible(int id) const override { return id >= 0 && id == m_hintId; }
    void HideHint() override { m_hintId = -1; }
    void ShowBlackScreen(int kind) override { m_blackScreen = kind; }
    void ForceScoreBoard(bool on) override { m_scoreBoard = on; }

    bool m_pointsOfInterest = false;
    bool m_strategicDisplayBusy = false;
    int m_displayState = 0;
    bool m_animated = false;
    std::vector<int> m_telemetry;
    bool m_telemetryOpen = false;
    int m_hudMessage = 0;
    bool m_radialMenu = false;
    int m_hintId = -1;
    int m_lastHint = 0;
    int m_blackScreen = -1;
    bool m_scoreBoard = false;
};

inline Hud* MakeRecordingHud()
{
    return new RecordingHud();
}
