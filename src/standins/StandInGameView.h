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
    void ShowBridge(bool show) override { m_bridge = show; }
    void ShowOverlay(bool show) override { m_overlay = show; }
    void SetNoiseAlpha(unsigned alpha) override { m_noiseAlpha = alpha; }
    bool IsMapUnderPointer() const override { return m_mapUnderPointer; }
    bool m_bridge = false;
    bool m_overlay = false;
    unsigned m_noiseAlpha = 0;
    bool m_mapUnderPointer = false;

private:
    bool m_loaded = false;
};

} // namespace gamestandins
