// A UI manager for the session's tests: it records in the step log what the
// session asks of the interface (fades, the loading screen, the main menu,
// messages, hints, the credits) and answers as the test sets it. No splash
// screen is defined and the main menu is never open.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ZeveDed/Shell/UIManager.h"
#include "standins/GameStandIns.h"
#include "standins/StandInStrategicAdvisorPanel.h"

class RecordingUIManager : public UIManager {
public:
    RecordingUIManager() { gamestandins::StepLog().push_back("CreateUIManager"); }
    void SetFade(float value) override;
    void SetLoadingScreenWaitForKey(bool wait) override;
    bool LoadingScreenWaitsForKey() const override { return m_waitForKey; }
    void SetMainMenuInGame(bool inGame) override;
    bool IsMainMenuOpen() const override { return false; }
    bool InitStartGameSplashScreens() override;
    void BeginLoadingAnimation() override;
    void UpdateLoadingAnimation(float step) override;
    void EndLoadingAnimation() override;
    // The loading screen is shown while it waits for a key.
    bool IsLoadingScreenVisible() const override { return m_waitForKey; }
    bool IsLoadingScreenReady() const override { return m_loadingScreenReady; }
    void HideLoadingScreen() override;
    void ShowDialog(const char* caption, const char* text, int kind, int userId) override;
    // Records the box and answers m_scriptDialogAnswer.
    int ShowScriptDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c) override;
    int m_scriptDialogAnswer = 0;
    StrategicAdvisorPanel* GetStrategicAdvisorPanel() override { return &m_advisor; }
    gamestandins::StandInStrategicAdvisorPanel m_advisor;
    void RequestGameMessage() override;
    void SetScriptEventHandler(qlr::Instance* handler) override { m_scriptEventHandler = handler; }
    void ShowLoadingScreen(unsigned flags) override;
    void ShowMainMenu() override;
    void ShowCredits(const char* name) override;
    void FadeIn(float duration) override;
    void FadeOut(float duration) override;
    bool LoadMenuBackground(const char* layout) override;
    void DestroyMenuBackground() override;
    void HideMainMenu() override;
    void ShowIslandLabels(bool show) override;
    void MarkIslandLabelsDirty() override;
    void ResetHUD() override;
    void ReleaseWorldView() override;
    void ClearMessageConsole() override;
    void StopSubtitle() override;
    void ShowMultiplayerStats() override;
    void ReturnToMenu() override;
    void ShowMessage(const char* text, const std::vector<std::string>& args, unsigned flags) override;
    void LogMessage(int category, const char* text, const std::vector<std::string>& args) override;
    // The hint window exists: a hint is shown.
    bool ShowHint(const char* text, float duration, int flag) override;
    // The placed hint and the balloon tip are shown and recorded with their
    // values; the dialog player plays each dialog under the next id (from
    // 1), which then plays.
    bool ShowHintEx(const char* text, int kind, float x, float y, int a, int b, int c, int d) override;
    bool ShowBalloonTip(int a, int b, int c, int d, int e) override;
    int PlayDialog(int kind, const char* name, const char* text, int value) override;
    int m_dialogsPlayed = 0;
    qlr::Instance* GetScriptEventHandler() const { return m_scriptEventHandler; }
    // The credits run for m_creditsLength seconds of advance, scrolling
    // until then.
    bool HasCredits() const override { return m_credits; }
    bool IsCreditsRunning() const override { return m_credits && m_creditsTime < m_creditsLength; }
    bool IsCreditsScrolling() const override { return IsCreditsRunning(); }
    bool AdvanceCredits(float seconds) override;
    bool IsPressAnyKeyShown() const override { return m_pressAnyKey; }
    void ShowPressAnyKey() override;
    void DestroyCredits() override;
    void EnableScreenHandler(bool on) override;
    void Update(float seconds) override { m_updateTime += seconds; }
    // The hint window keeps the id of the hint it shows (-1 none); the
    // dialog player the id of its dialog (-1 none).
    bool IsHintVisible(int id) const override { return id >= 0 && id == m_hintId; }
    void HideHint() override { m_hintId = -1; }
    void ShowBlackScreen(int kind) override { m_blackScreen = kind; }
    void ForceScoreBoard(bool on) override { m_scoreBoard = on; }
    bool IsCommandBarOpen() const override { return m_commandBarOpen; }
    bool PrefersJoypad() const override { return m_prefersJoypad; }
    bool IsDialogPlaying(int id) const override { return id >= 0 && id == m_dialogId; }
    void StopDialog(int id) override
    {
        if (IsDialogPlaying(id))
            m_dialogId = -1;
    }
    // The strategic map's questions, answered as the test sets them.
    bool IsOverlayScreenActive() const override { return m_overlayScreen; }
    bool IsCursorMode() const override { return m_cursorMode; }
    void ShowHUDMessage(int set) override { m_hudMessage = set; }
    bool IsMenuShown() const override { return m_menuShown; }
    void CloseShownMenu() override { m_menuShown = false; }
    int GetMenuPointerShape() const override { return m_menuPointerShape; }
    bool IsRadialMenuActive() const override { return m_radialMenu; }
    void ShowIslandInformation() override { ++m_islandInformation; }
    // The pointer controller's answers as the test sets them, or, when the
    // test gives one, those of that controller (presses and resets are
    // counted either way).
    PointerController* GetPointerController() const override { return m_pointer; }
    int GetPointerControllerState() const override
    {
        return m_pointer ? UIManager::GetPointerControllerState() : m_pointerState;
    }
    int GetPointerControllerIndex() const override
    {
        return m_pointer ? UIManager::GetPointerControllerIndex() : m_pointerIndex;
    }
    void PointerControllerPress() override
    {
        ++m_pointerPresses;
        UIManager::PointerControllerPress();
    }
    bool PointerControllerTakesClick() override
    {
        return m_pointer ? UIManager::PointerControllerTakesClick() : m_pointerTakesClick;
    }
    void ResetPointerController() override
    {
        ++m_pointerResets;
        UIManager::ResetPointerController();
    }
    PointerController* m_pointer = nullptr;
    bool m_overlayScreen = false;
    bool m_cursorMode = false;
    int m_hudMessage = 0;
    bool m_menuShown = false;
    int m_menuPointerShape = 0;
    bool m_radialMenu = false;
    int m_islandInformation = 0;
    int m_pointerState = 0;
    int m_pointerIndex = 0;
    int m_pointerPresses = 0;
    bool m_pointerTakesClick = false;
    int m_pointerResets = 0;
    int m_hintId = -1;
    int m_dialogId = -1;
    int m_blackScreen = -1;
    bool m_scoreBoard = false;
    bool m_commandBarOpen = false;
    bool m_prefersJoypad = false;
    float m_creditsLength = 2.0f;
    float m_creditsTime = 0.0f;
    float m_updateTime = 0.0f;
    bool m_loadingScreenReady = false;

private:
    bool m_credits = false;
    bool m_pressAnyKey = false;
    bool m_waitForKey = false;
    qlr::Instance* m_scriptEventHandler = nullptr;
};


inline void RecordingUIManager::SetFade(float value)
{
    gamestandins::NoteValue("SetFade", value);
}

inline void RecordingUIManager::SetLoadingScreenWaitForKey(bool wait)
{
    m_waitForKey = wait;
    gamestandins::StepLog().push_back(wait ? "SetWaitForKey" : "ClearWaitForKey");
}

inline void RecordingUIManager::SetMainMenuInGame(bool inGame)
{
    gamestandins::StepLog().push_back(inGame ? "SetInGame" : "ClearInGame");
}

inline bool RecordingUIManager::InitStartGameSplashScreens()
{
    gamestandins::StepLog().push_back("BeginStartSplashes");
    return false;
}

inline void RecordingUIManager::BeginLoadingAnimation()
{
    gamestandins::StepLog().push_back("BeginLoadingAnimation");
}

inline void RecordingUIManager::UpdateLoadingAnimation(float step)
{
    gamestandins::NoteValue("UpdateLoadingAnimation", step);
}

inline void RecordingUIManager::EndLoadingAnimation()
{
    gamestandins::StepLog().push_back("EndLoadingAnimation");
}

inline void RecordingUIManager::HideLoadingScreen()
{
    gamestandins::StepLog().push_back("HideLoadingScreen");
}

inline int RecordingUIManager::ShowScriptDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c)
{
    gamestandins::StepLog().push_back("ShowScriptDialog " + std::to_string(id) + " " + caption + "|" + text + " " +
                        std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(c));
    return m_scriptDialogAnswer;
}

inline void RecordingUIManager::ShowDialog(const char* caption, const char* text, int kind, int userId)
{
    gamestandins::StepLog().push_back(std::string("ShowDialog ") + (caption ? caption : "") + "|" + (text ? text : "") + " " +
                        std::to_string(kind) + " " + std::to_string(userId));
}

inline void RecordingUIManager::RequestGameMessage()
{
    gamestandins::StepLog().push_back("RequestGameMessage");
}


inline void RecordingUIManager::ShowLoadingScreen(unsigned flags)
{
    gamestandins::StepLog().push_back("ShowLoadingScreen " + std::to_string(flags));
}

inline void RecordingUIManager::ShowMainMenu()
{
    gamestandins::StepLog().push_back("ShowMainMenu");
}

inline void RecordingUIManager::ShowCredits(const char* name)
{
    gamestandins::StepLog().push_back(std::string("ShowCredits ") + (name ? name : ""));
    m_credits = true;
    m_creditsTime = 0.0f;
}

inline bool RecordingUIManager::AdvanceCredits(float seconds)
{
    m_creditsTime += seconds;
    return m_creditsTime >= m_creditsLength;
}

inline void RecordingUIManager::ShowPressAnyKey()
{
    gamestandins::StepLog().push_back("ShowPressAnyKey");
    m_pressAnyKey = true;
}

inline void RecordingUIManager::DestroyCredits()
{
    gamestandins::StepLog().push_back("DestroyCredits");
    m_credits = false;
    m_pressAnyKey = false;
}

inline void RecordingUIManager::EnableScreenHandler(bool on)
{
    gamestandins::StepLog().push_back(on ? "ScreenHandler on" : "ScreenHandler off");
}





inline void RecordingUIManager::FadeIn(float duration)
{
    gamestandins::NoteValue("FadeIn", duration);
}

inline void RecordingUIManager::FadeOut(float duration)
{
    gamestandins::NoteValue("FadeOut", duration);
}

inline bool RecordingUIManager::LoadMenuBackground(const char* layout)
{
    gamestandins::StepLog().push_back(std::string("LoadMenuBackground ") + (layout ? layout : ""));
    return true;
}

inline void RecordingUIManager::DestroyMenuBackground()
{
    gamestandins::StepLog().push_back("DestroyMenuBackground");
}

inline void RecordingUIManager::HideMainMenu()
{
    gamestandins::StepLog().push_back("HideMainMenu");
}

inline void RecordingUIManager::ShowIslandLabels(bool show)
{
    gamestandins::StepLog().push_back(show ? "ShowIslandLabels" : "HideIslandLabels");
}

inline void RecordingUIManager::MarkIslandLabelsDirty()
{
    gamestandins::StepLog().push_back("MarkIslandLabelsDirty");
}

inline void RecordingUIManager::ResetHUD()
{
    gamestandins::StepLog().push_back("ResetHUD");
}

inline void RecordingUIManager::ReleaseWorldView()
{
    gamestandins::StepLog().push_back("ReleaseWorldView");
}

inline void RecordingUIManager::ClearMessageConsole()
{
    gamestandins::StepLog().push_back("ClearMessageConsole");
}

inline void RecordingUIManager::StopSubtitle()
{
    gamestandins::StepLog().push_back("StopSubtitle");
}

inline void RecordingUIManager::ShowMultiplayerStats()
{
    gamestandins::StepLog().push_back("ShowMultiplayerStats");
}

inline std::string RecordedMessageLine(const char* text, const std::vector<std::string>& args)
{
    std::string line = text ? text : "";
    for (const std::string& arg : args)
        line += "|" + arg;
    return line;
}


inline void RecordingUIManager::ShowMessage(const char* text, const std::vector<std::string>& args, unsigned flags)
{
    gamestandins::StepLog().push_back("ShowMessage " + std::to_string(flags) + " " + RecordedMessageLine(text, args));
}

inline void RecordingUIManager::LogMessage(int category, const char* text, const std::vector<std::string>& args)
{
    gamestandins::StepLog().push_back("LogMessage " + std::to_string(category) + " " + RecordedMessageLine(text, args));
}

inline bool RecordingUIManager::ShowHint(const char* text, float duration, int flag)
{
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", duration);
    gamestandins::StepLog().push_back(std::string("ShowHint ") + (text ? text : "") + " " + value + " " + std::to_string(flag));
    return true;
}

inline bool RecordingUIManager::ShowHintEx(const char* text, int kind, float x, float y, int a, int b, int c,
                                           int d)
{
    char values[96];
    std::snprintf(values, sizeof values, " %d %.2f %.2f %d %d %d %d", kind, x, y, a, b, c, d);
    gamestandins::StepLog().push_back(std::string("ShowHintEx ") + (text ? text : "") + values);
    return true;
}

inline bool RecordingUIManager::ShowBalloonTip(int a, int b, int c, int d, int e)
{
    char values[80];
    std::snprintf(values, sizeof values, "ShowBalloonTip %d %d %d %d %d", a, b, c, d, e);
    gamestandins::StepLog().push_back(values);
    return true;
}

inline int RecordingUIManager::PlayDialog(int kind, const char* name, const char* text, int value)
{
    m_dialogId = ++m_dialogsPlayed;
    gamestandins::StepLog().push_back("PlayDialog " + std::to_string(kind) + " " + (name ? name : "") + " " +
                                      (text ? text : "") + " " + std::to_string(value));
    return m_dialogId;
}

inline void RecordingUIManager::ReturnToMenu()
{
    gamestandins::StepLog().push_back("ReturnToMenu");
}
