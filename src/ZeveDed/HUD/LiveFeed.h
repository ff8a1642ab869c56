// The live feed: the view of the action world that the heads-up display
// shows, a picture in the corner while the strategic map is shown and the
// whole screen in the action view. Its layout "gui/layouts/livefeed.layout"
// gives the render target "LiveFeed" (its rectangle there is the small
// picture's) and the frame "LiveFeedFrame" around it; both are taken out of
// the layout's root and become top-level widgets of the workspace, so that
// they draw whether the root is shown or not. The feed draws the world it
// is given through the target's camera; the target is hidden while a
// cutscene plays and the frame while the feed fills the screen. A layout
// that is missing, or lacks the target, leaves the feed unbuilt: it then
// draws nothing and its operations do nothing.
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class BaseWorld;
class IWidgetManager;
class RenderTargetWidget;
} // namespace qlr

class LiveFeed : public ScreenHandler {
public:
    static constexpr int KIND = 9;
    static constexpr const char* LAYOUT = "gui/layouts/livefeed.layout";

    // 1 small (the map), 2 the whole screen (the action view), 3 shrinking,
    // 4 growing.
    enum State { STATE_SMALL = 1, STATE_FULL = 2, STATE_SHRINKING = 3, STATE_GROWING = 4 };

    explicit LiveFeed(qlr::IWidgetManager* widgets);
    ~LiveFeed() override;
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Reads the layout; false (with a line) when it is missing or has no
    // render target.
    bool Load() override;
    bool IsBuilt() const override;
    // The world the target draws; null detaches it.
    void SetWorld(qlr::BaseWorld* world);
    qlr::BaseWorld* GetWorld() const;
    // The state, its progress (0 small, else 1) and the layout that
    // follows from them.
    void SetState(int state);
    int GetState() const { return m_state; }
    // The target shown unless a cutscene plays; the frame unless the feed
    // fills the screen.
    void UpdateVisibility();
    void Update(float timeSlice) override;
    // Leaves the world and the state as they are.
    void Reset() override {}

    qlr::RenderTargetWidget* GetTarget() const;
    qlr::Widget* GetFrame() const;
    // The small picture's rectangle in workspace units.
    const qlr::Rect2D& GetSmallRect() const { return m_small; }

private:
    // Places the target between its small rectangle and the whole
    // workspace by the state's share, and the frame around it.
    void Layout();
    void Clear() override;

    qlr::IWidgetManager* m_widgets;
    qlr::WidgetRef m_rootRef;
    qlr::WidgetRef m_targetRef;
    qlr::WidgetRef m_frameRef;
    qlr::Rect2D m_small;
    int m_state = STATE_SMALL;
    float m_progress = 1.0f;
};
