// What the action dispatcher asks of the game beyond what the controller
// sees of it: the controlled player and the entity the game controls
// directly, whether the game has direct control, the screen handler and the
// main menu's sub-menu, the developer setting and the network session, the
// switch between the map and the action view, the
// tele-control's context menu, the radial command menu, and the HUD's
// god-mode line. The answers
// default to a game with nothing to act on; the game object implements it.
#pragma once

namespace qlr {
class Entity;
}

class VHPlayer;

namespace control {

class DispatchServices {
public:
    virtual ~DispatchServices() = default;

    virtual VHPlayer* GetDispatchPlayer() { return nullptr; }
    virtual qlr::Entity* GetDirectEntity() { return nullptr; }
    virtual bool HasDirectControl() { return false; }
    // A screen handler of the UI manager holds the input.
    virtual bool IsScreenHandlerShown() { return false; }
    virtual bool IsMainMenuSubMenuSet() { return false; }
    virtual bool IsModalDialogShown() { return false; }
    virtual bool AllowsDeveloperActions() { return false; }
    virtual bool IsNetworkSession() { return false; }
    // The tele-control's map step with the view target: the map or the
    // action view.
    virtual void SwitchMapView(qlr::Entity*) {}
    virtual void SetContextMenu(bool) {}
    virtual void ContextMenuHideAttempt(qlr::Entity*) {}

    // ---- the game's steps the other actions call
    // "cancel": the multiplayer score table shown and ready (and hiding
    // it), the game manager's quit to the menu, the cutscene's skip, the
    // overlay screen's close, the main menu's back step, the game over, the
    // shown menu's close and the in-game menu.
    virtual bool IsScoreTableReady() { return false; }
    virtual void HideScoreTable() {}
    virtual void QuitToMenu() {}
    virtual bool CanSkipCutscene() { return false; }
    virtual void SkipCutscene() {}
    virtual void CloseOverlayScreen() {}
    virtual void MainMenuBack() {}
    virtual bool IsGameOver() { return false; }
    virtual void CloseMenu() {}
    virtual void ToggleInGameMenu() {}
    // "dbg_skipcutscene": the game has a player entity; the message panel
    // and the world-view screen, closed when shown (true then).
    virtual bool HasPlayerEntity() { return false; }
    virtual bool CloseMessagePanel() { return false; }
    virtual bool CloseWorldView() { return false; }
    // The game's stop order for the current unit, its naval map step, its
    // map click and click release, the player's click step.
    virtual void StopCurrentUnit() {}
    virtual void NavalMapStep() {}
    virtual void MapClick() {}
    virtual void ClickRelease() {}
    virtual void PlayerClick() {}
    virtual bool IsTimeWarp() { return false; }
    virtual bool IsControlModeFull() { return false; }
    // The time warp takes the pad's left button: it stops (state 5 with
    // the player's flag) or runs faster than 1.
    virtual bool TimeWarpTakesButton() { return false; }
    // The management screens: whether one may open now (no cutscene, no
    // modal dialog, the command bar ready, the UI's stage at most 2);
    // whether the menu (with the tab) is shown; whether the action's own
    // condition holds; the menu opened on its tab with the command bar's
    // button selected.
    virtual bool CanOpenManagementScreen() { return false; }
    virtual bool IsManagementMenuShown(int, int) { return false; }
    virtual bool ManagementScreenAvailable(int) { return false; }
    virtual void OpenManagementScreen(int, int, int) {}
    // "s_dock": the tele-control's dock step over the current unit's
    // owner's units (its recall order).
    virtual void DockUnits() {}
    // The left click: the radial menu is shown and not closing; the pointer
    // is over the command bar's widgets; over the HUD's circular display.
    virtual bool IsRadialMenuOpen() { return false; }
    virtual bool IsPointerOverCommandBar() { return false; }
    virtual bool IsPointerInCircularDisplay() { return false; }
    // The radial command menu: whether the UI manager has one, the game's
    // control-mode word, and the menu opened (true) or closed, giving the
    // order of its sector (false).
    virtual bool HasRadialMenu() { return false; }
    virtual unsigned GetControlModeWord() { return 0; }
    virtual void ShowRadialMenu(bool) {}
};

} // namespace control
