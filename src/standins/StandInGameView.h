// Stand-in: the game view without widgets. It records its load, the worlds
// its targets are given, the main menu's target and the world rendering.
#pragma once

#include "ZeveDed/Shell/GameView.h"

namespace gamestandins {

class StandInGameView : public GameView {
public:
    bool IsLoaded() const override { return m_loaded; }
    bool Load() override;
    void SetWorld(const char* target, qlr::BaseWorld* world, int option) override;
    void ShowMainMenu(bool show) override;
    void SetWorldRendering(bool render) override;

private:
    bool m_loaded = false;
};

} // namespace gamestandins
