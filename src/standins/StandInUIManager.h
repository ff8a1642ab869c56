// Stand-in: the UI manager without the widget user interface. No splash
// screen is defined and the main menu is never open; the fade, the loading
// screen's wait for a key, the main menu's in-game flag and the loading
// animation are recorded.
#pragma once

#include "ZeveDed/Shell/UIManager.h"
#include "standins/StandInStrategicAdvisorPanel.h"

namespace gamestandins {

class StandInUIManager : public UIManager {
public:
    StandInUIManager();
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
    void HideLoadingScreen() override;
    void ShowDialog(const char* caption, const char* text, int kind, int userId) override;
    // Records the box and answers m_scriptDialogAnswer.
    int ShowScriptDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c) override;
    int m_scriptDialogAnswer = 0;
    StrategicAdvisorPanel* GetStrategicAdvisorPanel() override { return &m_advisor; }
    StandInStrategicAdvisorPanel m_advisor;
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
    int m_hintId = -1;
    int m_dialogId = -1;
    int m_blackScreen = -1;
    bool m_scoreBoard = false;
    bool m_commandBarOpen = false;
    bool m_prefersJoypad = false;
    float m_creditsLength = 2.0f;
    float m_creditsTime = 0.0f;
    float m_updateTime = 0.0f;

private:
    bool m_credits = false;
    bool m_pressAnyKey = false;
    bool m_waitForKey = false;
    qlr::Instance* m_scriptEventHandler = nullptr;
};

} // namespace gamestandins
