// The game view over its layout "gui/layouts/game.layout": the render
// targets "MainMenu" (the menu world), "Bridge" (the carrier's control
// room) and "Map" (the strategy world), and the four bridge images
// "BridgeNoise", "InterlaceLine", "LeftLight" and "RightLight". The layout
// is made by the engine's widget manager; a widget the layout lacks (or
// holds as another kind) is named in the log and left unset, and what would
// use it does nothing, while the rest of the view works. The view is the
// layout root's event handler: it takes no click, and a double click of the
// first button centres the strategic camera on the pointed marker. A press
// on the shown "Map" target (with the main menu closed and no menu shown)
// goes to the session's map press, whose answer the view keeps as its press
// mark; the first button's release over the map then runs the session's map
// click when the mark is set.
#pragma once

#include "ZeveDed/Shell/GameView.h"
#include "widgets/qlr_widgeteventhandler.h"

class CGame;

namespace qlr {
class ImageWidget;
class RenderTargetWidget;
class Widget;
} // namespace qlr

class LayoutGameView : public GameView, public qlr::WidgetEventHandler {
public:
    static constexpr const char* LAYOUT = "gui/layouts/game.layout";
    // The layout root's sort among the top-level widgets: below the rest.
    static constexpr int BackSort = -1;
    // Set on the interlace line: its texture coordinates are the view's.
    static constexpr unsigned CustomUVFlag = 0x4000000;

    LayoutGameView() = default;
    ~LayoutGameView() override;
    LayoutGameView(const LayoutGameView&) = delete;
    LayoutGameView& operator=(const LayoutGameView&) = delete;

    bool IsLoaded() const override;
    bool Load() override;
    void Unload() override;
    void SetWorld(const char* target, qlr::BaseWorld* world, int option) override;
    void ShowMainMenu(bool show) override;
    void SetWorldRendering(bool render, const qlr::BaseWorld* keep) override;
    void ShowBridge(bool show) override;
    void ShowOverlay(bool show) override;
    void SetNoiseAlpha(unsigned alpha) override;
    bool IsMapUnderPointer() const override;
    bool GetMapPointer(float& x, float& y, float& width, float& height) const override;
    // Nothing while the line has no parent. The offset grows by the
    // parent's height (at least 1) x amount x 0.1; the line's texture
    // coordinates follow it (v = offset / height); past the height the
    // offset starts again at minus the line's own height.
    void ScrollInterlaceLine(float amount) override;

    // A world's drawing switched on or off, only when its state differs.
    static void SetWorldRendered(qlr::BaseWorld* world, bool render);

    bool OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event) override;
    bool OnMouseButtonDown(const qlr::WidgetEventMouseButtonDown& event) override;
    bool OnMouseButtonUp(const qlr::WidgetEventMouseButtonUp& event) override;

    float GetScrollOffset() const { return m_scrollOffset; }
    qlr::Widget* GetRoot() const { return m_root; }
    qlr::RenderTargetWidget* GetMainMenuTarget() const { return m_mainMenuTarget; }
    qlr::RenderTargetWidget* GetBridgeTarget() const { return m_bridgeTarget; }
    qlr::RenderTargetWidget* GetMapTarget() const { return m_mapTarget; }
    qlr::ImageWidget* GetBridgeNoise() const { return m_bridgeNoise; }
    qlr::ImageWidget* GetInterlaceLine() const { return m_interlaceLine; }
    qlr::ImageWidget* GetLeftLight() const { return m_leftLight; }
    qlr::ImageWidget* GetRightLight() const { return m_rightLight; }

private:
    void Forget();
    qlr::RenderTargetWidget* FindTarget(const char* name) const;
    // The "Map" target and the four images.
    void ShowMapAndImages(bool show);
    // The session when the event's widget is the "Map" target shown by the
    // session's map view, with the main menu closed and no menu shown.
    CGame* MapEventSession(const qlr::Widget* widget) const;

    qlr::Widget* m_root = nullptr;
    qlr::RenderTargetWidget* m_mainMenuTarget = nullptr;
    qlr::RenderTargetWidget* m_bridgeTarget = nullptr;
    qlr::RenderTargetWidget* m_mapTarget = nullptr;
    qlr::ImageWidget* m_bridgeNoise = nullptr;
    float m_scrollOffset = 0.0f;
    qlr::ImageWidget* m_interlaceLine = nullptr;
    qlr::ImageWidget* m_leftLight = nullptr;
    qlr::ImageWidget* m_rightLight = nullptr;
};
