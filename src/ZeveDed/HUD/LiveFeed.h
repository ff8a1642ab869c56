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

#include <random>

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class BaseWorld;
class IWidgetManager;
class ImageWidget;
class RenderTargetWidget;
} // namespace qlr

class LiveFeedHost;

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

    // The game the feed asks (not owned; null: no time warp, real time, no
    // link noise, nobody told).
    void SetHost(LiveFeedHost* host) { m_host = host; }
    // To the whole screen: at once (a running animation finished, else the
    // full state, the game told with the enter flag) or growing.
    void GoFull(bool atOnce, bool enterFlag);
    // To the corner: at once (a running animation finished, else the small
    // state, the game told) or shrinking, the game told that the switch
    // begins.
    void GoSmall(bool atOnce);
    bool IsSmall() const { return m_state == STATE_SMALL; }
    bool IsFull() const { return m_state == STATE_FULL; }
    bool IsAnimating() const { return m_state == STATE_SHRINKING || m_state == STATE_GROWING; }
    float GetProgress() const { return m_progress; }
    // Static noise over the feed, fading out over the burst's length.
    void StartBurst(float seconds);
    void StopBurst();
    float GetBurstLeft() const { return m_burstLeft; }
    // The noise image over the target (owned by the feed); null before it
    // loads.
    qlr::ImageWidget* GetNoise() const;
    // Button 0 on the target: the small feed (not during a time warp) and
    // the full feed's radar open the controlled unit on the map.
    bool OnMouseButtonDown(const qlr::WidgetEventMouseButtonDown& event) override;

    qlr::RenderTargetWidget* GetTarget() const;
    qlr::Widget* GetFrame() const;
    // The small picture's rectangle in workspace units.
    const qlr::Rect2D& GetSmallRect() const { return m_small; }

private:
    // Places the target between its small rectangle and the whole
    // workspace by the state's share, and the frame around it.
    void Layout();
    void Clear() override;
    // The grow or shrink animation's step: fast at first, a seventh of the
    // speed near the end.
    void Animate(float timeSlice);
    void FinishAnimation();
    void StepNoise(float timeSlice);

    qlr::IWidgetManager* m_widgets;
    qlr::WidgetRef m_rootRef;
    qlr::WidgetRef m_targetRef;
    qlr::WidgetRef m_frameRef;
    qlr::Rect2D m_small;
    int m_state = STATE_SMALL;
    float m_progress = 1.0f;
    LiveFeedHost* m_host = nullptr;
    qlr::WidgetRef m_noiseRef;
    bool m_enterFlag = false;
    float m_linkNoise = 0.0f;
    bool m_noiseShown = false;
    float m_burstLeft = 0.0f;
    float m_burstLength = 0.0f;
    std::minstd_rand m_random;
};
