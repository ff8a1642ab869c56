// The game view as the session drives it: its layout, loaded once and let
// go with the session, its render targets ("MainMenu", "Bridge", "Map")
// that show a world, the views it shows or hides, the switch that decides
// which of its worlds draw while a world loads or a cutscene plays, and
// the map's scrolling interlace line. The session makes it through the
// game's parts and owns it.
#pragma once

namespace qlr {
class BaseWorld;
}

class GameView {
public:
    virtual ~GameView() = default;
    virtual bool IsLoaded() const = 0;
    // False, with nothing loaded, when the layout is missing or lacks one
    // of the view's widgets.
    virtual bool Load() = 0;
    // The widgets destroyed; the next Load makes them again.
    virtual void Unload() = 0;
    // Gives the target a world (null empties it) with a display option.
    virtual void SetWorld(const char* target, qlr::BaseWorld* world, int option) = 0;
    // The "MainMenu" target shown (the bridge, the map and the four bridge
    // images hidden with it) or hidden.
    virtual void ShowMainMenu(bool show) = 0;
    // Whether the worlds the "Bridge" and "Map" targets show draw (they do
    // not while the loading screen is ready or a cutscene runs); the world
    // kept (a cutscene's own, null for none) draws either way.
    virtual void SetWorldRendering(bool render, const qlr::BaseWorld* keep) = 0;
    // The "Bridge" target shown (the main menu's target hidden) or hidden;
    // the "Map" target with the four bridge images ("BridgeNoise",
    // "InterlaceLine", "LeftLight", "RightLight") shown or hidden; the
    // bridge noise's alpha (0 to 255, over white); whether the widget under
    // the pointer is the "Map" target.
    virtual void ShowBridge(bool show) = 0;
    virtual void ShowOverlay(bool show) = 0;
    virtual void SetNoiseAlpha(unsigned alpha) = 0;
    virtual bool IsMapUnderPointer() const = 0;
    // The pointer's last reported position over the "Map" target, in
    // pixels from the target's top-left corner, and the target's size in
    // pixels; false without the target or before any pointer was reported.
    virtual bool GetMapPointer(float& x, float& y, float& width, float& height) const = 0;
    // Scrolls the interlace line by the amount (time x game speed).
    virtual void ScrollInterlaceLine(float amount) = 0;
    // Written by the map's press handler on every press: 1 when the press
    // went to the pointer controller, else 0.
    int m_pressTaken = 0;
};
