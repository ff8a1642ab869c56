// What the player controller asks of the game once a frame: what is shown
// (cutscene, menus, the strategic map, the radial menu), what the player
// controls, the screen's pointer and the network host of a client. The
// game answers through its own implementation; the defaults describe a
// game with nothing shown, no unit and no network.
#pragma once

namespace qlr {
class NetHost;
}

namespace control {

class ControllerContext {
public:
    virtual ~ControllerContext() = default;
    virtual bool IsCutscenePlaying() const { return false; }
    virtual bool IsMainMenuOpen() const { return false; }
    // A modal dialog or the UI manager's overlay screen is up.
    virtual bool IsOverlayActive() const { return false; }
    virtual bool IsMenuShown() const { return false; }
    virtual bool IsMapShown() const { return false; }
    virtual bool IsActionViewShown() const { return false; }
    virtual bool HasControlledUnit() const { return false; }
    virtual bool IsCommandBarOpen() const { return false; }
    // The controlled unit's control kind: 2 ground, 3 aircraft in flight,
    // 4 naval.
    virtual int GetControlKind() const { return 2; }
    // The controlled player's identifier (the network slot).
    virtual int GetControlledPlayerId() const { return 0; }
    // The host of a network client; null when the game is not one.
    virtual qlr::NetHost* GetClientHost() const { return nullptr; }
    // The radial menu: shown and not closing, and the sector it is steered to.
    virtual bool IsRadialMenuSteerable() const { return false; }
    virtual void SteerRadialMenu(int) {}
    // The screen and the pointer in pixels; a drag of the pointer cursor.
    virtual void GetScreenSize(float& width, float& height) const
    {
        width = 1024.0f;
        height = 768.0f;
    }
    virtual void GetPointer(float& x, float& y) const
    {
        x = 0.0f;
        y = 0.0f;
    }
    virtual void SetPointer(float, float) {}
    virtual bool IsPointerDragging() const { return false; }
};

} // namespace control
