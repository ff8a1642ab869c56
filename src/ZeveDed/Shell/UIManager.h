// The UI manager as the shell and the frame state machine use it: the
// screen fader, the loading screen's wait for a key after an island's world
// has loaded, the main menu (whether it belongs to a running game, whether
// it is open), and the API module's start splash screens and loading
// animation, which it shows through the UI manager's layouts. The
// framework's set-up makes it and its teardown deletes it.
#pragma once
#include "widgets/qlr_richtextwidget.h"

namespace qlr {
class BaseWorld;
class Entity;
class Instance;
class Vector3;
} // namespace qlr

class DialogPlayer;
class HudPanels;
class SessionFrame;
class PointerController;
class ScreenHandler;
class StrategicAdvisorPanel;

class UIManager {
public:
    virtual ~UIManager() = default;
    // The fade overlay: 1.0 black, 0 clear.
    virtual void SetFade(float value) = 0;
    virtual void SetLoadingScreenWaitForKey(bool wait) = 0;
    virtual bool LoadingScreenWaitsForKey() const = 0;
    virtual void SetMainMenuInGame(bool inGame) = 0;
    virtual bool IsMainMenuOpen() const = 0;
    // Shows the first start splash screen; false when there is none to
    // show (the start then goes straight into the game).
    virtual bool InitStartGameSplashScreens() = 0;
    // The loading animation of the frame state machine.
    virtual void BeginLoadingAnimation() = 0;
    virtual void UpdateLoadingAnimation(float step) = 0;
    virtual void EndLoadingAnimation() = 0;

    // A failed load's way back. The loading screen and its wait for a key.
    virtual bool IsLoadingScreenVisible() const { return false; }
    virtual void HideLoadingScreen() {}
    // A question box (kind 0 OK, 1 Yes/No, 2 Yes/No/Cancel) for the
    // requester's user id.
    virtual void ShowDialog(const char*, const char*, int, int) {}
    // The enemy information screen's strategic advisor panel; null without
    // one.
    virtual StrategicAdvisorPanel* GetStrategicAdvisorPanel() { return nullptr; }
    // The scripts' question box: its user id, text, caption, and the
    // interface's four values, passed on; the answer is the interface's.
    virtual int ShowScriptDialog(int, const char*, const char*, int, int, int, int) { return 0; }
    // The main menu shows the game's message at its next showing.
    virtual void RequestGameMessage() {}
    // A shown question box goes unanswered and the next queued one shows.
    virtual void CloseModalDialog() {}
    // The open main menu forgets what it saved and loses its widgets.
    virtual void DropMainMenuWidgets() {}
    // The script's widget event handler, which every screen offers each
    // widget event first (not owned).
    virtual void SetScriptEventHandler(qlr::Instance*) {}
    // The loading screen for a requested world (display flags 1 a world,
    // 2 a cutscene), the main menu, and the credits screen of that name.
    virtual void ShowLoadingScreen(unsigned) {}
    virtual void ShowMainMenu() {}
    virtual void ShowCredits(const char*) {}
    // The credits screen that ShowCredits made: whether it exists, runs
    // and scrolls, its advance by a time slice in seconds (true once it
    // has finished), the press-any-key prompt over it, and the removal of
    // both.
    virtual bool HasCredits() const { return false; }
    virtual bool IsCreditsRunning() const { return false; }
    virtual bool IsCreditsScrolling() const { return false; }
    virtual bool AdvanceCredits(float) { return true; }
    virtual bool IsPressAnyKeyShown() const { return false; }
    virtual void ShowPressAnyKey() {}
    virtual void DestroyCredits() {}
    // The screens' handler of input, switched off while the game over
    // ends.
    virtual void EnableScreenHandler(bool) {}
    // The manager's frame, by a time slice in seconds.
    virtual void Update(float) {}
    // The template name of the island the session is at.
    virtual void SetCurrentIsland(const char*) {}

    // What the session asks as it loads and leaves worlds: the interface
    // fading in over a duration in hundredths of a second, the main menu's
    // background layout, the main menu closed, the multiplayer host
    // information, the way back to the menu after a failed start, and
    // whether the loading screen is ready.
    virtual void FadeIn(float) {}
    virtual void FadeOut(float) {}
    virtual bool LoadMenuBackground(const char*) { return false; }
    virtual void DestroyMenuBackground() {}
    virtual void HideMainMenu() {}
    // The multiplayer host information while the session synchronises:
    // the host's role ("SERVER" or "CLIENT") and the controlled player's
    // name; hidden again when the synchronisation ends.
    virtual void ShowNetInfo(const char*, const char*) {}
    virtual void HideNetInfo() {}
    virtual void ReturnToMenu() {}
    virtual bool IsLoadingScreenReady() const { return false; }
    // What a saved game keeps of the interface and a load restores: the
    // menu shown by its kind (-1 none) and showing it again.
    virtual int GetCurrentMenuId() const { return -1; }
    virtual void ShowMenuOfKind(int) {}
    // The statistics screen's objectives list while that screen is the
    // menu shown: an objective joins it, and it is refreshed after an
    // objective's status changed; an objective that goes leaves it.
    virtual void AddStatisticsObjective(qlr::Instance*) {}
    virtual void RefreshStatisticsObjectives() {}
    virtual void RemoveStatisticsObjective(qlr::Instance*) {}
    // The joypad preferred.
    virtual bool PrefersJoypad() const { return false; }

    // What the session's views ask: an overlay screen up, a menu shown and
    // its closing, the menus' pointer shape, and the pointer controller the
    // manager owns (null without one).
    virtual bool IsOverlayScreenActive() const { return false; }
    virtual bool IsCursorMode() const { return false; }
    virtual bool IsMenuShown() const { return false; }
    // Whether that screen is the menu shown.
    virtual bool IsCurrentMenu(const ScreenHandler*) const { return false; }
    virtual void CloseShownMenu() {}
    virtual int GetMenuPointerShape() const { return 0; }
    virtual PointerController* GetPointerController() const { return nullptr; }
    // The dialog player the scripts' dialogs play on (null without one).
    virtual DialogPlayer* GetDialogPlayer() const { return nullptr; }
    // The hint window and the balloon tip; null without them.
    virtual HudPanels* GetHudPanels() const { return nullptr; }
    // The translator of the game's own rich-text tags that the list rows'
    // messages use (null without one).
    virtual qlr::RichTextWidget::TagTranslator* GetRichTextTagTranslator() const { return nullptr; }

    // The live feed, the heads-up display's view of the action world: the
    // world it draws (null detaches it), and whether it fills the screen
    // (the action view) or sits in its corner (the strategic map).
    virtual void ShowMainWorld(qlr::BaseWorld*) {}
    virtual void SetMainWorldFull(bool) {}
    // The heads-up display's panel of a CameraHud id (-1 none): the camera
    // a unit takes, or none as control is released.
    virtual void SelectHudPanel(int) {}
    // The heads-up display hidden or shown at once as the map opens or
    // closes, without waiting for its next step.
    virtual void RefreshHudSuppression() {}
    // The camera cursors: the kind the command mode shows with its blink
    // flags, and the sight of a camera's CameraCursor row.
    virtual void SetHudCursor(int /*kind*/, unsigned /*flags*/) {}
    virtual void SelectHudCursorSet(int /*key*/) {}
    // An entity that goes: the heads-up display lets go of it.
    virtual void HudEntityRemoved(qlr::Entity*) {}
    // The unit the player takes control of (null: the one released), and
    // the Weapon row of its current item (-1 none), whose name and slot the
    // heads-up display writes again.
    virtual void SetHudUnit(qlr::Entity*) {}
    virtual void ShowHudItem(int /*weaponId*/) {}
    // The heads-up display's course display: the controlled unit's values
    // read again at its next step.
    virtual void RefreshHudCourse() {}
    // A ship's engine gauges, steering (each 0 to 1), the distance to
    // collision ahead and the depth under the keel, for the panel; the unit
    // may be null.
    virtual void SetHudNavalValues(qlr::Entity* /*unit*/, float /*left*/, float /*right*/, float /*steering*/,
                                   float /*collision*/, float /*depth*/)
    {
    }
    // The controlled unit's motion for the heads-up display's panel:
    // angles in degrees (heading, pitch, roll), the second readout in world
    // units with the reference below which it warns.
    virtual void SetHudMotion(const qlr::Vector3&, float /*speed*/, float /*second*/, float /*reference*/,
                              float /*elevation*/, float /*heat*/)
    {
    }
    // The aim cursor: towards a target (none: back to the centre) by the
    // assist, or held at the centre; depths in world units.
    virtual void AimHud(qlr::Entity* /*target*/, float /*assist*/, float /*timeSlice*/, float /*depth*/) {}
    virtual void CentreHudAim(float /*depth*/) {}
    // A weapon holds a lock on the controlled unit: each call keeps the
    // heads-up display's incoming-missile warning up a while longer.
    virtual void ShowHudLockWarning() {}
    // The controlled unit was hit from that bearing (degrees): the heads-up
    // display's damage indicator points there.
    virtual void ShowHudHit(float /*bearing*/) {}
};

// The UI manager; null while none exists.
UIManager* GetUIManager();
void SetUIManager(UIManager* manager);

// The screen goes black (when there is a UI manager) and the game, when
// there is one, fades in over 200 hundredths of a second.
void FadeInFromBlack(SessionFrame* game);
