// The widget manager's focus: the focused control and the one before it,
// the active window that remembers its control, the modal widget, the fades
// of the focus and mouse-over highlights, and the search for the control
// to move to with the controller.
#include <cfloat>
#include <cmath>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetlock.h"

namespace qlr {

namespace {

constexpr float kPulseSpeed = 7.0f;
constexpr float kPulseDepth = 0.2f;
constexpr float kPulseBase = 0.8f;
constexpr float kStrictAlignment = 0.999f;
constexpr float kLooseAlignment = 0.7f;

uint AlphaOnly(float scale)
{
    const float value = scale * 255.0f;
    const uint alpha = value > 0.0f ? (value >= 255.0f ? 255u : static_cast<uint>(value)) : 0u;
    return alpha << 24;
}

bool TakesFocus(const Widget* w)
{
    return w->IsVisibleHierarchy() && !w->IsFlagSet(WF_DISABLED) && !w->IsFlagSet(WF_NOFOCUS);
}

// The gap between two ranges: 0 when they overlap, else the distance,
// negative when the candidate's range lies before the reference's.
float RangeGap(float candidateLow, float candidateHigh, float low, float high)
{
    if (candidateHigh <= low)
        return candidateHigh - low;
    if (candidateLow >= high)
        return candidateLow - high;
    return 0.0f;
}

} // namespace

struct IWidgetManager::NeighborSearch {
    float left = 0, right = 0, top = 0, bottom = 0;
    const Widget* skip = nullptr;
    int dx = 0, dy = 0;
    float dirX = 0, dirY = 0;
    float threshold = 0;
    Widget* best = nullptr;
    float bestAlignment = -FLT_MAX;
    float bestGapX = FLT_MAX, bestGapY = FLT_MAX;
};

// --- focus and windows

void IWidgetManager::SetFocus(Widget* widget, bool immediate)
{
    WidgetLock scope(m_Mutex);
    if (widget == m_pFocus)
        return;
    m_pCapture = nullptr;
    if (widget && (widget->IsFlagSet(WF_NOFOCUS) || widget->IsFlagSet(WF_DISABLED)))
        return;
    Widget* old = m_pFocus;
    const int oldEntry = PushDispatch(old);
    if (oldEntry < 0)
        return;
    const int newEntry = PushDispatch(widget);
    if (newEntry < 0) {
        PopDispatch();
        return;
    }
    m_pFocus = widget;
    m_pPrevFocus = immediate ? widget : old;
    m_fFocusTransition = (m_pPrevFocus && m_pPrevFocus != m_pFocus) ? 0.0f : 1.0f;
    if (old)
        SendTo(oldEntry, WidgetEventFocusLost(GetDispatch(oldEntry), 0, 0, GetDispatch(newEntry)));
    if (GetDispatch(newEntry))
        SendTo(newEntry, WidgetEventFocus(GetDispatch(newEntry), 0, 0, GetDispatch(oldEntry)));
    if (m_pActiveWindow && old && m_pActiveWindow->m_pRememberedControl == old) {
        m_pActiveWindow->m_pRememberedControl = GetDispatch(newEntry);
        if (m_pActiveWindow->m_pRememberedControl)
            s_bControlRemembered.store(true, std::memory_order_relaxed);
    }
    PopDispatch();
    PopDispatch();
}

bool IWidgetManager::SetActiveWindow(Widget* widget, bool searchAgain)
{
    WidgetLock scope(m_Mutex);
    if (widget == m_pActiveWindow)
        return false;
    if (!widget) {
        m_pCapture = nullptr;
        m_pActiveWindow = nullptr;
        SetFocus(nullptr, false);
        return true;
    }
    if (!widget->IsWindowClass())
        return false;
    m_pCapture = nullptr;
    Widget* control = widget->m_pRememberedControl;
    if (searchAgain || !control)
        control = FindControlWidget(widget->m_pChildren);
    m_pActiveWindow = widget;
    widget->m_pRememberedControl = control;
    if (control)
        s_bControlRemembered.store(true, std::memory_order_relaxed);
    SetFocus(control, false);
    return true;
}

Widget* IWidgetManager::SetModal(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    Widget* before = m_pModal;
    m_pModal = widget;
    if (widget)
        SetActiveWindow(widget, false);
    return before;
}

Widget* IWidgetManager::FindControlWidget(Widget* widget)
{
    for (Widget* w = widget; w; w = w->m_pSibling) {
        if (w->IsControlClass())
            return w;
        if (Widget* inner = FindControlWidget(w->m_pChildren))
            return inner;
    }
    return nullptr;
}

// --- fades

float IWidgetManager::GetFocusScale(const Widget* widget) const
{
    if (!widget)
        return 0.0f;
    if (widget == m_pFocus)
        return m_fFocusTransition * m_fFocusPulse;
    if (widget == m_pPrevFocus)
        return 1.0f - m_fFocusTransition;
    return 0.0f;
}

uint IWidgetManager::GetFocusAlpha(const Widget* widget) const
{
    return AlphaOnly(GetFocusScale(widget));
}

float IWidgetManager::GetMouseOverScale(const Widget* widget) const
{
    if (!widget)
        return 0.0f;
    if (widget == m_pMouseOver)
        return m_fMouseOverTransition;
    if (widget == m_pPrevMouseOver)
        return 1.0f - m_fMouseOverTransition;
    return 0.0f;
}

uint IWidgetManager::GetMouseOverAlpha(const Widget* widget) const
{
    return AlphaOnly(GetMouseOverScale(widget));
}

void IWidgetManager::UpdateTransitions()
{
    WidgetLock scope(m_Mutex);
    const uint64 now = m_pClock->GetTicks();
    const uint64 frequency = m_pClock->GetFrequency();
    if (!frequency)
        return;
    const double seconds = static_cast<double>(now) / static_cast<double>(frequency);
    m_fFocusPulse = static_cast<float>(std::sin(kPulseSpeed * seconds) * kPulseDepth + kPulseBase);
    double dt = 0.0;
    if (m_bTransitionsStarted && now >= m_iLastTransitionTicks)
        dt = static_cast<double>(now - m_iLastTransitionTicks) / static_cast<double>(frequency);
    m_iLastTransitionTicks = now;
    m_bTransitionsStarted = true;
    const double step = dt * m_iTransitionSpeed;
    m_fFocusTransition = static_cast<float>(std::fmin(1.0, m_fFocusTransition + step));
    m_fMouseOverTransition = static_cast<float>(std::fmin(1.0, m_fMouseOverTransition + step));
}

// --- navigation

Widget* IWidgetManager::FindNeighborWidget(Widget* root, Widget* from, int dx, int dy)
{
    WidgetLock scope(m_Mutex);
    if (!root || !from)
        return nullptr;
    // Named neighbours: followed past widgets that cannot take the focus.
    // Names may form a loop that never returns to the start; no walk is
    // longer than the number of widgets, and a walk that reaches its bound
    // ends with no neighbour.
    if (dx != 0 || dy != 0) {
        Widget* w = from;
        for (uint steps = 0;; ++steps) {
            if (steps > m_Live.Count())
                return nullptr;
            const CStr name = dx < 0   ? w->GetNextLeft()
                              : dx > 0 ? w->GetNextRight()
                              : dy < 0 ? w->GetNextUp()
                                       : w->GetNextDown();
            if (name.IsEmpty())
                break;
            Widget* found = root->FindAnyWidget(name);
            if (!found || found == from || found == w)
                break;
            if (TakesFocus(found))
                return found;
            w = found;
        }
    }

    NeighborSearch search;
    const Rect2D& r = from->m_PhysicalRect;
    search.left = r.x;
    search.right = r.x + r.width;
    search.top = r.y;
    search.bottom = r.y + r.height;
    search.skip = from;
    search.dx = dx;
    search.dy = dy;
    const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    search.dirX = length > 0.0f ? static_cast<float>(dx) / length : 0.0f;
    search.dirY = length > 0.0f ? static_cast<float>(dy) / length : 0.0f;
    for (float threshold : {kStrictAlignment, kLooseAlignment}) {
        search.threshold = threshold;
        r_ScoreNeighbors(root->m_pChildren, search);
        if (search.best)
            return search.best;
    }
    // Round the edge: the reference becomes a line at root's opposite edge.
    const Rect2D& edge = root->m_PhysicalRect;
    if (dy < 0)
        search.top = search.bottom = edge.y + edge.height;
    else if (dy > 0)
        search.top = search.bottom = edge.y;
    if (dx < 0)
        search.left = search.right = edge.x + edge.width;
    else if (dx > 0)
        search.left = search.right = edge.x;
    r_ScoreNeighbors(root->m_pChildren, search);
    return search.best;
}

void IWidgetManager::r_ScoreNeighbors(Widget* widget, NeighborSearch& search) const
{
    for (Widget* w = widget; w; w = w->m_pSibling) {
        if (!w->IsVisibleHierarchy() || w->IsFlagSet(WF_DISABLED))
            continue;
        if (w != search.skip && w->IsControlClass() && !w->IsFlagSet(WF_NOFOCUS)) {
            const Rect2D& c = w->m_PhysicalRect;
            if ((search.dx < 0 && !(c.x < search.left)) || (search.dx > 0 && !(c.x > search.left)) ||
                (search.dy < 0 && !(c.y < search.top)) || (search.dy > 0 && !(c.y > search.top)))
                continue;
            const float gapY = RangeGap(c.y, c.y + c.height, search.top, search.bottom);
            const float gapX = RangeGap(c.x, c.x + c.width, search.left, search.right);
            const double distance = std::sqrt(static_cast<double>(gapX) * gapX + static_cast<double>(gapY) * gapY);
            const float alignment =
                distance == 0.0 ? 1.0f
                                : static_cast<float>((gapX * search.dirX + gapY * search.dirY) / distance);
            if (alignment < search.threshold)
                continue;
            const double bestDistance = std::sqrt(static_cast<double>(search.bestGapX) * search.bestGapX +
                                                  static_cast<double>(search.bestGapY) * search.bestGapY);
            if (alignment > search.bestAlignment || distance < bestDistance) {
                search.best = w;
                search.bestAlignment = alignment;
                search.bestGapX = std::fabs(gapX);
                search.bestGapY = std::fabs(gapY);
            }
        }
        r_ScoreNeighbors(w->m_pChildren, search);
    }
}

} // namespace qlr
