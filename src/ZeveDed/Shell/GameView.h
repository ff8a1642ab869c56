// The game view as the session drives it: its layout, loaded once, and its
// render targets ("MainMenu", "Bridge", "Map") that show a world, the main
// menu's target shown or hidden, and the switch that decides which worlds
// draw while a world loads or a cutscene plays. The session makes it
// through the game's parts and owns it.
#pragma once

namespace qlr {
class BaseWorld;
}

class GameView {
public:
    virtual ~GameView() = default;
    virtual bool IsLoaded() const = 0;
    virtual bool Load() = 0;
    // Gives the target a world (null empties it) with a display option.
    virtual void SetWorld(const char* target, qlr::BaseWorld* world, int option) = 0;
    virtual void ShowMainMenu(bool show) = 0;
    // Whether the action, strategy and bridge worlds draw; they do not
    // while the loading screen is ready or a cutscene runs.
    virtual void SetWorldRendering(bool render) = 0;
    // The bridge view ("Bridge" shown, "MainMenu", "Map" and the four
    // bridge images hidden) or hidden; the "Map" target with the four
    // images; the bridge noise's alpha (0 to 255); whether the widget under
    // the pointer is the "Map" target.
    virtual void ShowBridge(bool) {}
    virtual void ShowOverlay(bool) {}
    virtual void SetNoiseAlpha(unsigned) {}
    virtual bool IsMapUnderPointer() const { return false; }
    // Written by the map's press handler on every press: 1 when the press
    // went to the pointer controller, else 0.
    int m_pressTaken = 0;
};
