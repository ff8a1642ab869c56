// What the local player's controller sees of the session each frame: the
// cutscene, the UI manager's menus and overlays, the strategic map, the
// controlled player's current unit and its control kind, the command bar,
// on a network client the host its input goes to, and the pointer over the
// game view's map with the map's size (whose edges scroll the map).
#pragma once

#include "ZeveDed/Control/ControllerContext.h"

class CGame;

class GameControllerContext : public control::ControllerContext {
public:
    explicit GameControllerContext(const CGame& game) : m_game(game) {}

    bool IsCutscenePlaying() const override;
    bool IsMainMenuOpen() const override;
    bool IsOverlayActive() const override;
    bool IsMenuShown() const override;
    bool IsMapShown() const override;
    bool IsActionViewShown() const override;
    bool HasControlledUnit() const override;
    bool IsCommandBarOpen() const override;
    int GetControlKind() const override;
    int GetControlledPlayerId() const override;
    qlr::NetHost* GetClientHost() const override;
    // The map view's size and the pointer in its pixels; before a pointer
    // was reported, the context's own screen and its middle.
    void GetScreenSize(float& width, float& height) const override;
    void GetPointer(float& x, float& y) const override;
    // The UI manager's radial menu, steered while it is shown and not
    // closing.
    bool IsRadialMenuSteerable() const override;
    void SteerRadialMenu(int sector) override;

private:
    const CGame& m_game;
};
