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
    // The radial command menu: whether the UI manager has one, the game's
    // control-mode word, and the menu opened (true) or closed, giving the
    // order of its sector (false).
    virtual bool HasRadialMenu() { return false; }
    virtual unsigned GetControlModeWord() { return 0; }
    virtual void ShowRadialMenu(bool) {}
};

} // namespace control
