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
//
// Over the small picture it keeps a status panel of what the player looks
// at, from the game's LiveFeedStatus: a stack of lines made from the
// layout's templates "LiveFeedTextItem" and "LiveFeedProgressItem" (cut out
// of the layout as it loads), rebuilt only when the subject changes (its
// mode, slot or the time warp) and rewritten only when their values do;
// the mission date ("DateText", twice a second), the unit number
// ("UnitNumberText"), the barque's voyage ("BarqueBarContainer" with its
// "BarqueBarSlider" over "BarqueBarSliderArea"), the resources
// ("ResourceCount", red at the limit) and the production ("ProductionRate"),
// and the current objective ("CurrentTaskText"). Every one of them is
// optional.
#pragma once

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class BaseWorld;
class IWidgetManager;
class ImageWidget;
class RenderTargetWidget;
class WidgetSource;
class WidgetStyle;
} // namespace qlr

class LiveFeedHost;
class LiveFeedStatus;
struct LiveFeedSubject;
class StatusLine;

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
    // The target shown unless a cutscene plays or the time warp is past
    // its start countdown; the frame unless the feed fills the screen.
    void UpdateVisibility();
    void Update(float timeSlice) override;
    // The status panel starts again (its lines rebuilt, every value shown
    // anew, the objective written again); the world and the state stay.
    void Reset() override;
    // After a change of language: the objective written again and the
    // lines rebuilt.
    void RefreshTexts();
    // The lines are rebuilt on the next update.
    void Refresh() { m_refresh = true; }

    // The game the feed asks (not owned; null: no time warp, real time, no
    // link noise, nobody told).
    void SetHost(LiveFeedHost* host) { m_host = host; }
    // What the status panel shows (not owned; null: no panel).
    void SetStatus(const LiveFeedStatus* status) { m_status = status; }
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
    // The seconds the last grow or shrink has run (to its end, once it
    // ended).
    float GetAnimationTime() const { return m_animationTime; }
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

    // The status lines' modes: none, the time warp, the carrier, the
    // carrier's defences, a Roridu or Rizir.
    enum StatusMode { MODE_NONE = 0, MODE_TIME_WARP, MODE_CARRIER, MODE_DEFENCES, MODE_UNIT };
    int GetStatusMode() const { return m_lastMode; }
    std::size_t GetLineCount() const { return m_lines.size(); }
    const StatusLine& GetLine(std::size_t i) const { return *m_lines[i]; }
    // The small form of an equipment icon: "Icon40..." of "set:vhgui_quellar"
    // becomes "Icon28...", an empty name the empty slot's, any other the
    // failed mark.
    static std::string SmallIcon(const std::string& icon);
    // Days, hours and minutes of a time in seconds (minutes rounded up or
    // down), with days of the given hours.
    static void SplitTime(float seconds, bool roundUp, float hoursPerDay, int& days, int& hours, int& minutes);
    // The named widget of the overlay, null when the layout lacks it.
    qlr::Widget* GetOverlayWidget(const char* name) const;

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
    void UpdateObjective(const std::string& text, float timeSlice);
    void UpdateStatus(const LiveFeedSubject& subject, float timeSlice);
    void FillLines(int mode, const LiveFeedSubject& subject, bool rebuild);
    // The line at an index: made at its position (with its icon) on a
    // rebuild, or past the existing ones when made is allowed; else the
    // existing one, or null.
    StatusLine* Line(std::size_t index, bool rebuild, bool progress, int position, const std::string& icon,
                     bool makePastEnd);
    StatusLine* MakeLine(bool progress, int position, const std::string& icon);
    void SetOverlayText(int widget, const char* text);

    enum Overlay {
        CURRENT_TASK_BACK,
        UNIT_NUMBER_BACK,
        UNIT_NUMBER_TEXT,
        CURRENT_TASK_TEXT,
        RESOURCE_COUNT,
        PRODUCTION_RATE,
        DATE_BACK,
        DATE_TEXT,
        BARQUE_CONTAINER,
        BARQUE_SLIDER,
        OVERLAY_COUNT
    };

    qlr::IWidgetManager* m_widgets;
    qlr::WidgetRef m_rootRef;
    qlr::WidgetRef m_targetRef;
    qlr::WidgetRef m_frameRef;
    qlr::Rect2D m_small;
    int m_state = STATE_SMALL;
    float m_progress = 1.0f;
    float m_animationTime = 0.0f;
    LiveFeedHost* m_host = nullptr;
    qlr::WidgetRef m_noiseRef;
    bool m_enterFlag = false;
    float m_linkNoise = 0.0f;
    bool m_noiseShown = false;
    float m_burstLeft = 0.0f;
    float m_burstLength = 0.0f;
    std::minstd_rand m_random;

    const LiveFeedStatus* m_status = nullptr;
    std::array<qlr::WidgetRef, OVERLAY_COUNT> m_overlay;
    std::unique_ptr<qlr::WidgetSource> m_textTemplate;
    std::unique_ptr<qlr::WidgetSource> m_progressTemplate;
    qlr::WidgetStyle* m_textLineStyle = nullptr;
    std::vector<std::unique_ptr<StatusLine>> m_lines;
    float m_sliderTravel = 0.0f;
    int m_lastResources = 0;
    float m_lastProduction = 0.0f;
    int m_lastUnitSlot = -1;
    int m_lastMode = MODE_NONE;
    int m_lastSlot = -1;
    int m_lastTimeWarp = -1;
    bool m_refresh = true;
    float m_dateTimer = 0.0f;
    bool m_objectiveShown = false;
    std::string m_lastObjective;
};
