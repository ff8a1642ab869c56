// A UI manager for the session's tests: it records in the step log what the
// session asks of the interface (fades, the loading screen, the main menu,
// the dialogs, the credits) and answers as the test sets it; its dialog
// player records the scripts' dialogs. No splash screen is defined and the
// main menu is open only as the test sets it.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Shell/PointerController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "standins/GameStandIns.h"
#include "standins/StandInStrategicAdvisorPanel.h"
#include "support/recording_dialog_player.h"

class RecordingUIManager : public UIManager {
public:
    RecordingUIManager() { gamestandins::StepLog().push_back("CreateUIManager"); }
    void SetFade(float value) override;
    void SetLoadingScreenWaitForKey(bool wait) override;
    bool LoadingScreenWaitsForKey() const override { return m_waitForKey; }
    void SetMainMenuInGame(bool inGame) override;
    bool IsMainMenuOpen() const override { return m_mainMenuOpen; }
    bool m_mainMenuOpen = false;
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
    void ReturnToMenu() override;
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
    bool PrefersJoypad() const override { return m_prefersJoypad; }
    DialogPlayer* GetDialogPlayer() const override { return &m_dialogs; }
    mutable RecordingDialogPlayer m_dialogs;
    // The strategic map's questions, answered as the test sets them.
    bool IsOverlayScreenActive() const override { return m_overlayScreen; }
    bool IsCursorMode() const override { return m_cursorMode; }
    bool IsMenuShown() const override { return m_menuShown; }
    void CloseShownMenu() override
    {
        m_menuShown = false;
        ++m_menusClosed;
    }
    // The screen the test shows as the current menu.
    bool IsCurrentMenu(const ScreenHandler* screen) const override { return m_menuShown && screen == m_currentMenu; }
    const ScreenHandler* m_currentMenu = nullptr;
    int m_menusClosed = 0;
    int GetMenuPointerShape() const override { return m_menuPointerShape; }
    // The pointer controller's answers as the test sets them, or, when the
    // test gives one, those of that controller (presses and resets are
    // counted either way). Without a controller of the test's it never
    // follows, and its click step takes the click as m_pointerTakesClick
    // says.
    PointerController* GetPointerController() const override { return &m_pointerFace; }
    int GetPointerControllerState() const { return PointerController::StateOf(GetPointerController()); }
    int GetPointerControllerIndex() const { return PointerController::IndexOf(GetPointerController()); }
    void PointerControllerPress() { GetPointerController()->Press(); }
    bool PointerControllerTakesClick() { return PointerController::TakesClick(GetPointerController()); }
    bool PointerControllerFollows() const { return GetPointerController()->Follows(); }
    PointerController* m_pointer = nullptr;
    bool m_overlayScreen = false;
    bool m_cursorMode = false;
    bool m_menuShown = false;
    int m_menuPointerShape = 0;
    int m_pointerState = 0;
    int m_pointerIndex = 0;
    int m_pointerPresses = 0;
    bool m_pointerTakesClick = false;
    int m_pointerResets = 0;
    bool m_prefersJoypad = false;
    float m_creditsLength = 2.0f;
    float m_creditsTime = 0.0f;
    float m_updateTime = 0.0f;
    bool m_loadingScreenReady = false;

private:
    class PointerFace : public PointerController {
    public:
        explicit PointerFace(RecordingUIManager& ui) : m_ui(ui) {}
        void SetShape(int shape) override
        {
            m_shape = shape;
            if (m_ui.m_pointer)
                m_ui.m_pointer->SetShape(shape);
        }
        int GetShape() const override { return m_ui.m_pointer ? m_ui.m_pointer->GetShape() : m_shape; }
        void Update(float timeSlice) override
        {
            if (m_ui.m_pointer)
                m_ui.m_pointer->Update(timeSlice);
        }
        int GetState() const override { return m_ui.m_pointer ? m_ui.m_pointer->GetState() : m_ui.m_pointerState; }
        int GetIndex() const override { return m_ui.m_pointer ? m_ui.m_pointer->GetIndex() : m_ui.m_pointerIndex; }
        bool Follows() const override { return m_ui.m_pointer && m_ui.m_pointer->Follows(); }
        bool IsPressed() const override { return m_ui.m_pointer ? m_ui.m_pointer->IsPressed() : m_ui.m_pointerTakesClick; }
        void Press() override
        {
            ++m_ui.m_pointerPresses;
            if (m_ui.m_pointer)
                m_ui.m_pointer->Press();
        }
        bool Click() override { return m_ui.m_pointer ? m_ui.m_pointer->Click() : m_ui.m_pointerTakesClick; }
        void Follow() override
        {
            if (m_ui.m_pointer)
                m_ui.m_pointer->Follow();
        }
        void Reset() override
        {
            ++m_ui.m_pointerResets;
            if (m_ui.m_pointer)
                m_ui.m_pointer->Reset();
        }

    private:
        RecordingUIManager& m_ui;
        int m_shape = IndexNone;
    };

    mutable PointerFace m_pointerFace{*this};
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

inline void RecordingUIManager::ReturnToMenu()
{
    gamestandins::StepLog().push_back("ReturnToMenu");
}
