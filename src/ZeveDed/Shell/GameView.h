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
};
