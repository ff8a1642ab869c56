// The game's user-interface module: it owns every screen by its kind
// number (the front-end menus under the main menu, the modal dialog and its
// queue of requests, the screen fader, the loading screen, the management
// and heads-up screens), runs the calls menus post for the end of its frame
// (never inside a widget callback), and feeds the widget manager with the
// keyboard, controller and mouse input of each frame. The shell reaches it
// through its UIManager face; the game's set-up chooses it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/InputActionTagHandler.h"
#include "ZeveDed/Control/KeyRepeat.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/PointerController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_module.h"

namespace qlr {
class BaseWorld;
class IWidgetManager;
class TextWidget;
class Widget;
class WidgetEventHandler;
class WidgetSource;
} // namespace qlr

class BalloonTip;
class RadialMenu;
class CreditsScreen;
class HintWindow;
class ScoreTable;
class HudScreen;
class LiveFeed;
class LoadingScreen;
class ModalDialog;
class MainMenu;
class MenuScreen;
class ScreenFader;
class ScreenHandler;
class MessageConsole;
class StatisticsScreen;
class StrategicAdvisorPanel;
class UIInput;

namespace frontend {

class GameHudServices;
class GameLiveFeedHost;
class GameRadialMenuServices;

// One queued question: the arguments of ModalDialog::Show.
struct DialogRequest {
    std::string caption;
    std::string text;
    std::vector<std::string> args;
    bool hasArgs = false;
    int kind = 0;
    int userId = 0;
    qlr::WidgetEventHandler* requester = nullptr;
};

class UIManagerImpl : public qlr::Module, public ::UIManager, public ::HudPanels {
    public:
    // The module's type: "UIManager", id 45678.
    static constexpr qlr::uint TYPE_ID = 45678;
    bool HasType(qlr::uint id) const override { return id == TYPE_ID || qlr::Module::HasType(id); }
    qlr::uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "UIManager"; }
    QLR_MEMORY_OPERATORS

    UIManagerImpl();
    ~UIManagerImpl() override;

    // Takes the widget manager and the input (not owned), centres the
    // pointer and creates the fader, the dialog, the main menu and the
    // loading screen; true.
    bool Init(qlr::IWidgetManager* widgets, UIInput* input);
    // A manager over the engine's widget manager and input device, with
    // the API module's frame state and loading animation; inserted into the
    // engine's modules before its Init, and removed from them as it goes.
    static UIManagerImpl* CreateForEngine();
    qlr::IWidgetManager* GetWidgetManager() const { return m_widgetManager; }
    UIInput* GetInput() const { return m_input; }
    bool IsShuttingDown() const { return m_shuttingDown; }

    // The frame, by the time slice in seconds.
    void Update(float timeSlice) override;
    // The engine's events, as the module it is inserted into: while the
    // load/save menu is the deepest open menu, the storage event refreshes
    // it and the after-render event updates its picture.
    void OnEvent(const qlr::Event& event) override;
    void ShowNetInfo(const char* hostType, const char* playerName) override;
    void HideNetInfo() override;
    // Hands the island's template name to the heads-up display.
    void SetCurrentIsland(const char* templateName) override;

    // Screens by kind.
    ScreenHandler* GetScreen(int kind) const;
    ScreenHandler* ShowMenu(int kind);
    void CloseMenu(bool deselectCommandBar, bool activateCommandBar);
    ScreenHandler* GetCurrentMenu() const { return GetScreen(m_currentMenuId); }
    int GetCurrentMenuId() const override { return m_currentMenuId; }
    void ShowMenuOfKind(int kind) override { ShowMenu(kind); }
    bool HasCurrentMenu() const { return GetCurrentMenu() != nullptr; }
    bool IsMenuShown() const override { return HasCurrentMenu(); }
    bool IsCurrentMenu(const ScreenHandler* screen) const override { return screen && GetCurrentMenu() == screen; }
    void CloseShownMenu() override { CloseMenu(false, false); }
    bool IsCurrentMenuStatistics() const { return m_currentMenuId == 4; }
    // The statistics screen's lists while it is the menu shown (null
    // otherwise): made as it shows, gone as it closes. Objectives join its
    // list and their status changes refresh it only then.
    StatisticsScreen* GetStatisticsLists() const
    {
        return IsCurrentMenuStatistics() ? m_statisticsLists.get() : nullptr;
    }
    void AddStatisticsObjective(qlr::Instance* objective) override;
    void RefreshStatisticsObjectives() override;
    void RemoveStatisticsObjective(qlr::Instance* objective) override;
    // The strategic map's message console, made and loaded when first
    // asked for (null without a widget manager or its layout).
    MessageConsole* GetMessageConsole();
    void ShowConsoleMessage(const char* text, const std::vector<std::string>& args) override;
    void ClearMessageConsole() override;
    // Makes the heads-up screens (kinds 8, 9, 11, 12, 15, 16) and the HUD
    // object (made and loaded once, kept until the manager goes).
    void CreateHUDScreens();
    HudScreen* GetHud() const { return m_hud.get(); }
    // The HUD object, made and loaded when first needed (the game's first
    // frame of an action world, or the first panel a unit selects); null
    // without a widget manager.
    HudScreen* EnsureHud();
    // The panel of a CameraHud id selected (-1 none).
    void SelectHudPanel(int id) override;
    void RefreshHudSuppression() override;
    void SetHudCursor(int kind, unsigned flags) override;
    void SelectHudCursorSet(int key) override;
    void HudEntityRemoved(qlr::Entity* entity) override;
    void SetHudUnit(qlr::Entity* unit) override;
    void ShowHudItem(int weaponId) override;
    void RefreshHudCourse() override;
    void SetHudNavalValues(qlr::Entity* unit, float left, float right, float steering, float collision,
                           float depth) override;
    void SetHudMotion(const qlr::Vector3& angles, float speed, float second, float reference, float elevation,
                      float heat) override;
    void ShowHudLockWarning() override;
    void ShowHudHit(float bearing) override;
    void AimHud(qlr::Entity* target, float assist, float timeSlice, float depth) override;
    void CentreHudAim(float depth) override;
    // The hint window (kind 11) and the balloon tip (kind 12).
    HudPanels* GetHudPanels() const override { return const_cast<UIManagerImpl*>(this); }
    int ShowHint(const char* text, const char* image, float displayTime, float width,
                 const std::vector<std::string>& args) override;
    void HideHint() override;
    bool IsHintVisible(int id) const override;
    bool SetBalloonTipText(const char* text, const std::vector<std::string>& args) override;
    bool HasRadialMenu() const override;
    void ShowRadialMenu(bool open) override;
    bool IsRadialMenuSteerable() const override;
    void SteerRadialMenu(int sector) override;
    bool BeginLiveFeedChange(bool toMap) override;
    int GetLiveFeedViewState() const override { return GetLiveFeedState(); }
    // While the score table is shown; the numbers only (full false) only
    // while it is ready.
    void RefreshScoreTable(bool full) override;
    void ShowScoreTable(bool show) override;
    // The hint window, the balloon tip, the score table and the radial
    // menu (kinds 11, 12, 16 and 15), made and loaded when first asked for;
    // null without a widget manager.
    HintWindow* GetHintWindow();
    BalloonTip* GetBalloonTip();
    ScoreTable* GetScoreTable();
    RadialMenu* GetRadialMenu();
    // The pointer in workspace units.
    void GetPointerPosition(float& x, float& y) const
    {
        x = m_pointerX;
        y = m_pointerY;
    }
    // The live feed's state; 0 without one.
    int GetLiveFeedState() const;
    // Deletes the screens of kinds 0-4 and 21 and the heads-up screens; the
    // HUD object goes back to no panel.
    void DestroySessionScreens();
    // The live feed (kind 9), read from its layout when it is not there
    // yet; null when its layout does not load.
    LiveFeed* GetLiveFeed();
    const LiveFeed* FindLiveFeed() const;
    void ShowMainWorld(qlr::BaseWorld* world) override;
    void SetMainWorldFull(bool full) override;
    MenuScreen* FindLoadSaveMenu() const;

    // Front end and dialogs.
    MainMenu* GetMainMenu() const { return m_mainMenu.get(); }
    // The same menu as the root of the menu chain.
    MenuScreen* GetMainMenuScreen() const;
    ModalDialog* GetDialog() const { return m_dialog.get(); }
    bool IsMainMenuOpen() const override;
    bool HasModalDialog() const;
    bool IsOverlayScreenActive() const override;
    // The pointer controller's shape: 18 (no pointer) without one.
    bool IsCursorMode() const override { return GetPointerShape() != 18; }
    int GetPointerShape() const { return m_pointer ? m_pointer->GetShape() : 18; }
    void SetScriptEventHandler(qlr::Instance* handler) override;
    qlr::WidgetEventHandler* GetScriptEventHandler() const { return m_scriptEventHandler; }
    void CancelDialog();
    // Queues a question; args null for none. The requester's OnModalResult
    // gets the answer.
    void ShowDialog(const char* caption, const char* text, const std::vector<std::string>* args, int kind,
                    int userId, qlr::WidgetEventHandler* requester);
    void ShowDialog(const char* caption, const char* text, int kind, int userId) override;
    void ShowNextDialog();
    // The scripts' question: the dialog answers into the scripts itself.
    int ShowScriptDialog(int userId, const char* text, const char* caption, int kind, int, int, int) override;
    // The enemy information screen's advisor panel.
    StrategicAdvisorPanel* GetStrategicAdvisorPanel() override { return m_advisorPanel.get(); }
    size_t GetDialogQueueLength() const { return m_dialogQueue.size(); }
    // A call run at the end of the frame, under the key of the screen that
    // posted it; exclusive drops the key's calls posted before. A screen
    // that goes takes its calls with it (DropDeferredCalls).
    void PostDeferredCall(std::function<void()> call, const void* key, bool exclusive);
    void DropDeferredCalls(const void* key);
    size_t GetDeferredCallCount() const { return m_deferredCalls.size(); }
    void ShowInGameMenu();
    void ShowMainMenu() override { ShowInGameMenu(); }
    void HideInGameMenu();
    void HideMainMenu() override { HideInGameMenu(); }
    void SetMainMenuInGame(bool inGame) override;
    void RequestGameMessage() override;
    void CloseModalDialog() override;
    void DropMainMenuWidgets() override;
    // The layout's widget source (the caller releases it), or null with
    // "Cannot open layout '%s'" or "Cannot load layout '%s'" logged.
    qlr::WidgetSource* LoadLayout(const char* path);
    // A layout's widgets, or null when the file does not open or read.
    qlr::Widget* CreateLayout(const char* path);
    void SetVersionText(qlr::TextWidget* widget);
    void RefreshScreens();
    // Behind the busy screen: the framework loads the language of that
    // index and every screen is refreshed; the controller hints are
    // refreshed.
    void ApplyLanguageWithBusyScreen(int language);
    void RefreshControlHintsWithBusyScreen();
    bool IsHUDInputFree() const;

    // Pointer and input.
    bool IsJoystickConnected() const;
    bool PrefersJoypad() const override { return m_joystickConnected; }
    int GetMenuPointerShape() const override { return m_menuPointerShape; }
    void SetMenuPointerShape(int shape) { m_menuPointerShape = shape; }
    // The control word given to the widget manager this frame.
    unsigned GetLastControlWord() const { return m_lastControls; }
    bool PadUp() const { return m_padUp; }
    bool PadDown() const { return m_padDown; }
    bool PadLeft() const { return m_padLeft; }
    bool PadRight() const { return m_padRight; }
    InputActionTagHandler* GetInputActionTag() const { return m_inputActionTag.get(); }
    qlr::RichTextWidget::TagTranslator* GetRichTextTagTranslator() const override { return m_inputActionTag.get(); }
    // The subtitles' screen is the game's dialog player (null without a
    // game).
    DialogPlayer* GetDialogPlayer() const override;

    // The pointer controller, made by Init through the game's parts (null
    // when none is chosen); it holds the shape chosen each frame.
    PointerController* GetPointerController() const override { return m_pointer.get(); }

    // The screen fader (hundredths of a second).
    float GetFade() const;
    void SetFade(float alpha) override;
    void FadeIn(float duration) override;
    void FadeOut(float duration) override;
    ScreenFader* GetFader() const { return m_fader.get(); }

    // The loading screen.
    LoadingScreen* GetLoadingScreen() const { return m_loadingScreen.get(); }
    bool IsLoadingScreenVisible() const override;
    void ShowLoadingScreen(unsigned flags) override;
    void HideLoadingScreen() override;
    bool IsLoadingScreenReady() const override;
    void SetLoadingScreenWaitForKey(bool wait) override;
    bool LoadingScreenWaitsForKey() const override;

    // The credits screen and the press-any-key screen.
    void ShowCredits(const char* message) override;
    bool HasCredits() const override { return m_credits != nullptr; }
    CreditsScreen* GetCredits() const { return m_credits.get(); }
    bool IsCreditsRunning() const override;
    bool IsCreditsScrolling() const override;
    bool AdvanceCredits(float seconds) override;
    void DestroyCredits() override;
    void ShowPressAnyKey() override;
    bool IsPressAnyKeyShown() const override { return m_pressAnyKey != nullptr; }

    // The splash screens and the loading animation are the API module's.
    bool InitStartGameSplashScreens() override;
    void BeginLoadingAnimation() override;
    void UpdateLoadingAnimation(float step) override;
    void EndLoadingAnimation() override;

private:
    void ChoosePointerShape();
    void SetPointerShape(int shape);
    // The input keeps the hardware pointer at the centre only while no
    // pointer is shown; told when that changes.
    void CaptureCursorWhenHidden();
    void ReportControls(float timeSlice);
    void ReportMouse();
    void ReadHatSwitch();
    void RunDialogRequest(const DialogRequest& request);
    void RunDeferredCalls();
    std::unique_ptr<ScreenHandler>* Slot(int kind);
    const std::unique_ptr<ScreenHandler>* Slot(int kind) const;

    struct DeferredCall {
        std::function<void()> call;
        const void* key;
    };

    std::vector<std::unique_ptr<DialogRequest>> m_dialogQueue;
    std::vector<DeferredCall> m_deferredCalls;
    std::unique_ptr<ScreenHandler> m_equipmentScreen, m_repairScreen, m_productionScreen, m_suppliesScreen,
        m_statisticsScreen, m_islandPropertiesScreen;
    std::unique_ptr<StatisticsScreen> m_statisticsLists;
    std::unique_ptr<MessageConsole> m_messageConsole;
    bool m_messageConsoleTried = false;
    std::unique_ptr<ScreenHandler> m_commandBar, m_liveFeed, m_hintWindow, m_balloonTip,
        m_radialMenu, m_netStats, m_netInfo;
    std::unique_ptr<GameHudServices> m_hudServices;
    std::unique_ptr<GameRadialMenuServices> m_radialServices;
    std::unique_ptr<GameLiveFeedHost> m_liveFeedHost;
    std::unique_ptr<HudScreen> m_hud;
    std::unique_ptr<ScreenFader> m_fader;
    std::unique_ptr<ModalDialog> m_dialog;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<LoadingScreen> m_loadingScreen;
    std::unique_ptr<CreditsScreen> m_credits;
    std::unique_ptr<ScreenHandler> m_pressAnyKey;
    int m_currentMenuId = -1;
    std::unique_ptr<PointerController> m_pointer;
    // Whether the input was last told to hold the hardware pointer (-1 not
    // told yet).
    int m_cursorCaptured = -1;
    qlr::IWidgetManager* m_widgetManager = nullptr;
    UIInput* m_input = nullptr;
    std::unique_ptr<UIInput> m_ownedInput;
    bool m_joystickConnected = false;
    bool m_shuttingDown = false;
    bool m_pointerValid = false;
    float m_pointerX = 0.0f, m_pointerY = 0.0f;
    bool m_padLeft = false, m_padRight = false, m_padUp = false, m_padDown = false;
    control::KeyRepeat m_repeatLeft, m_repeatRight, m_repeatUp, m_repeatDown;
    int m_menuPointerShape = 0;
    unsigned m_lastControls = 0;
    qlr::WidgetEventHandler* m_scriptEventHandler = nullptr;
    std::unique_ptr<InputActionTagHandler> m_inputActionTag;
    std::unique_ptr<StrategicAdvisorPanel> m_advisorPanel;
};

// The manager the game's set-up made, or null.
UIManagerImpl* GetFrontEnd();

} // namespace frontend
