// A heads-up display for the session's tests: the stand-in's own answers,
// and it records in the step log what the session asks of the frame, the
// messages, the hints and the balloon tips, and answers as the test sets it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "standins/GameStandIns.h"
#include "standins/StandInHud.h"

// The message's text with its arguments, each after a "|".
inline std::string RecordedMessageLine(const char* text, const std::vector<std::string>& args)
{
    std::string line = text ? text : "";
    for (const std::string& arg : args)
        line += "|" + arg;
    return line;
}

class RecordingHud : public gamestandins::StandInHud {
public:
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
    // The hint window exists: a hint is shown. The placed hint and the
    // balloon tip are shown and recorded with their values.
    bool ShowHint(const char* text, float duration, int flag) override
    {
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", duration);
        gamestandins::StepLog().push_back(std::string("ShowHint ") + (text ? text : "") + " " + value + " " +
                                          std::to_string(flag));
        return true;
    }
    bool ShowHintEx(const char* text, int kind, float x, float y, int a, int b, int c, int d) override
    {
        char values[96];
        std::snprintf(values, sizeof values, " %d %.2f %.2f %d %d %d %d", kind, x, y, a, b, c, d);
        gamestandins::StepLog().push_back(std::string("ShowHintEx ") + (text ? text : "") + values);
        return true;
    }
    bool ShowBalloonTip(int a, int b, int c, int d, int e) override
    {
        char values[80];
        std::snprintf(values, sizeof values, "ShowBalloonTip %d %d %d %d %d", a, b, c, d, e);
        gamestandins::StepLog().push_back(values);
        return true;
    }
    // The hint window keeps the id of the hint it shows (-1 none).
    bool IsHintVisible(int id) const override { return id >= 0 && id == m_hintId; }
    void HideHint() override { m_hintId = -1; }
    void ShowBlackScreen(int kind) override { m_blackScreen = kind; }
    void ForceScoreBoard(bool on) override { m_scoreBoard = on; }

    int m_hudMessage = 0;
    bool m_radialMenu = false;
    int m_hintId = -1;
    int m_blackScreen = -1;
    bool m_scoreBoard = false;
};

inline Hud* MakeRecordingHud()
{
    return new RecordingHud();
}
