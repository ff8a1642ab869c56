// Focus, the active window and its remembered control, the fades of the
// highlights on a stepped clock, and controller navigation: named
// neighbours, the geometric search and wrapping round a 3 x 3 grid.
#include <cmath>

#include "input_fixture.h"
#include "support/identity.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

} // namespace

TEST_F(InputFixture, FocusEventsComeInOrderAndRefusalsKeepTheFocus)
{
    auto* a = Add<InputControl>(nullptr, "a", 0, 0, 10, 10);
    auto* b = Add<InputControl>(nullptr, "b", 20, 0, 10, 10);
    auto* locked = Add<InputControl>(nullptr, "locked", 40, 0, 10, 10);
    auto* off = Add<InputControl>(nullptr, "off", 60, 0, 10, 10);
    locked->SetFlags(WF_NOFOCUS, false);
    off->SetFlags(WF_DISABLED, false);
    for (Widget* w : {a, b, locked, off})
        Record(w);
    struct Step {
        Widget* to;
        Widget* focus;
        Log events;
    } steps[] = {
        {a, a, {"a:Focus(null)"}},
        {a, a, {}},
        {b, b, {"a:FocusLost(b)", "b:Focus(a)"}},
        {locked, b, {}},
        {off, b, {}},
        {nullptr, nullptr, {"b:FocusLost(null)"}},
    };
    for (const Step& s : steps) {
        manager.SetCaptureMouse(a);
        manager.SetFocus(s.to, false);
        EXPECT_EQ(Take(), s.events) << EventLog::NameOf(s.to);
        EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(s.focus)) << EventLog::NameOf(s.to);
        // Even a refused focus lets the capture go; the same focus does not.
        EXPECT_EQ(identity::SerialOf(manager.GetCaptureMouse()),
                  identity::SerialOf(s.to == s.focus && s.events.empty() ? a : nullptr))
            << EventLog::NameOf(s.to);
    }
}

TEST_F(InputFixture, AFocusHandlerThatDestroysTheOtherWidgetEndsItsEvents)
{
    auto* a = Add<InputControl>(nullptr, "a", 0, 0, 10, 10);
    auto* b = Add<InputControl>(nullptr, "b", 20, 0, 10, 10);
    EventLog* onA = Record(a);
    Record(b);
    manager.SetFocus(a, false);
    Take();
    onA->onEvent = [&](const WidgetEvent&) { b->Destroy(); };
    manager.SetFocus(b, false);
    EXPECT_EQ(Take(), (Log{"a:FocusLost(b)"}));
    EXPECT_EQ(manager.GetFocus(), nullptr);
}

TEST_F(InputFixture, ActiveWindowsRememberTheirControl)
{
    auto* window = Add<InputWindow>(nullptr, "window", 0, 0, 300, 300);
    Widget* frame = Add(window, "frame", 0, 0, 300, 300);
    auto* first = Add<InputControl>(frame, "first", 10, 10, 50, 20);
    auto* second = Add<InputControl>(window, "second", 10, 50, 50, 20);
    auto* other = Add<InputWindow>(nullptr, "other", 400, 0, 100, 100);
    Widget* plain = Add(nullptr, "plain", 0, 400, 10, 10);

    EXPECT_FALSE(manager.SetActiveWindow(plain, false));
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    EXPECT_TRUE(manager.SetActiveWindow(window, false));
    EXPECT_FALSE(manager.SetActiveWindow(window, true)); // already active
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(first)); // depth first: inside the frame
    manager.SetFocus(second, false);
    EXPECT_TRUE(manager.SetActiveWindow(other, false));
    EXPECT_EQ(manager.GetFocus(), nullptr); // a window without controls
    EXPECT_TRUE(manager.SetActiveWindow(window, false));
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(second));
    EXPECT_TRUE(manager.SetActiveWindow(other, false));
    EXPECT_TRUE(manager.SetActiveWindow(window, true)); // searched again
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(first));

    // A remembered control that goes is forgotten by its window even while
    // another window is active.
    manager.SetFocus(second, false);
    EXPECT_TRUE(manager.SetActiveWindow(other, false));
    second->Destroy();
    EXPECT_TRUE(manager.SetActiveWindow(window, false));
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(first));
}

TEST_F(InputFixture, FadesRunOnTheClock)
{
    auto* a = Add<InputControl>(nullptr, "a", 0, 0, 10, 10);
    auto* b = Add<InputControl>(nullptr, "b", 100, 0, 10, 10);
    Widget* c = Add(nullptr, "c", 200, 0, 10, 10);
    manager.UpdateTransitions();
    manager.SetFocus(a, true); // immediate: no fade from before
    EXPECT_EQ(manager.GetFocusTransition(), 1.0f);
    manager.SetFocus(b, false);
    EXPECT_EQ(manager.GetFocusScale(b), 0.0f);
    EXPECT_EQ(manager.GetFocusScale(a), 1.0f);
    EXPECT_EQ(manager.GetFocusAlpha(a), 0xFF000000u);
    EXPECT_EQ(manager.GetFocusAlpha(c), 0u);

    Mouse(5, 5);
    EXPECT_EQ(identity::SerialOf(manager.GetMouseOver()), identity::SerialOf(a));
    EXPECT_EQ(manager.GetMouseOverScale(a), 0.0f);
    clock.ticks += 50; // half of a tenth of a second
    manager.UpdateTransitions();
    const float pulse = static_cast<float>(std::sin(7.0 * clock.ticks / 1000.0) * 0.2 + 0.8);
    EXPECT_FLOAT_EQ(manager.GetFocusPulse(), pulse);
    EXPECT_FLOAT_EQ(manager.GetFocusScale(b), 0.5f * pulse);
    EXPECT_FLOAT_EQ(manager.GetFocusScale(a), 0.5f);
    EXPECT_EQ(manager.GetFocusAlpha(a), 127u << 24);
    EXPECT_FLOAT_EQ(manager.GetMouseOverScale(a), 0.5f);
    clock.ticks += 500;
    manager.UpdateTransitions();
    EXPECT_EQ(manager.GetFocusTransition(), 1.0f);
    EXPECT_EQ(manager.GetMouseOverAlpha(a), 0xFF000000u);

    // Moving onto a disabled widget: the highlight fades out and nothing
    // takes it.
    c->SetFlags(WF_DISABLED, false);
    Mouse(205, 5);
    EXPECT_EQ(manager.GetMouseOver(), nullptr);
    EXPECT_EQ(identity::SerialOf(manager.GetPrevMouseOver()), identity::SerialOf(a));
    EXPECT_EQ(manager.GetMouseOverScale(a), 1.0f);
    EXPECT_EQ(manager.GetMouseOverScale(c), 0.0f);
}

// --- navigation

struct Grid : InputFixture {
    Grid()
    {
        window = Add<InputWindow>(nullptr, "window", 0, 0, 300, 300);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const std::string name = "c" + std::to_string(r) + std::to_string(c);
                cell[r][c] = Add<InputControl>(window, name.c_str(), 20.0f + 100 * c, 20.0f + 100 * r, 60, 60);
            }
        }
        Record(window, false);
        manager.SetActiveWindow(window, false);
    }
    // The direction through the controller, as a player presses it.
    void Press(uint bit)
    {
        manager.ReportControls(bit, nullptr);
        manager.ReportControls(0, nullptr);
    }
    InputWindow* window = nullptr;
    InputControl* cell[3][3] = {};
};

TEST_F(Grid, NavigationWrapsRoundTheWindow)
{
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[0][0]));
    enum : uint { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8 };
    struct Case {
        int r, c;
        uint press;
        int toR, toC;
    } cases[] = {
        {1, 1, RIGHT, 1, 2}, {1, 1, LEFT, 1, 0}, {1, 1, UP, 0, 1},   {1, 1, DOWN, 2, 1},
        {0, 2, RIGHT, 0, 0}, {1, 0, LEFT, 1, 2}, {2, 1, DOWN, 0, 1}, {0, 1, UP, 2, 1},
    };
    for (const Case& k : cases) {
        manager.SetFocus(cell[k.r][k.c], false);
        Press(k.press);
        EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[k.toR][k.toC])) << k.r << k.c << " " << k.press;
    }
    // Disabled, hidden and no-focus controls are passed over.
    cell[1][1]->SetFlags(WF_DISABLED, false);
    manager.SetFocus(cell[1][0], false);
    Press(RIGHT);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[1][2]));
    // With the row empty the loose pass takes the diagonals: each candidate
    // better aligned or nearer than the best so far replaces it, so the
    // last of c01 (0.71), c02 (0.96), c21 (0.71, nearer), c22 (0.96) wins.
    cell[1][2]->ClearFlags(WF_VISIBLE);
    manager.SetFocus(cell[1][0], false);
    Press(RIGHT);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[2][2]));
    cell[2][2]->SetFlags(WF_NOFOCUS, false);
    manager.SetFocus(cell[1][0], false);
    Press(RIGHT);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[2][1]));
    // Only the active window moves the focus.
    manager.SetActiveWindow(nullptr, false);
    manager.SetFocus(cell[1][0], false);
    Press(RIGHT);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[1][0]));
}

TEST_F(Grid, NamedNeighboursComeFirstAndEndOnLoops)
{
    cell[0][0]->next[1] = "c22";
    manager.SetFocus(cell[0][0], false);
    Press(2);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(cell[2][2]));

    // A disabled neighbour hands on to its own neighbour.
    cell[0][0]->next[1] = "c11";
    cell[1][1]->next[1] = "c20";
    cell[1][1]->SetFlags(WF_DISABLED, false);
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, cell[0][0], 1, 0)), identity::SerialOf(cell[2][0]));
    // A name nobody has, or a chain back to the start: the geometric search.
    cell[0][0]->next[1] = "nobody";
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, cell[0][0], 1, 0)), identity::SerialOf(cell[0][1]));
    cell[0][0]->next[1] = "c11";
    cell[1][1]->next[1] = "c00";
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, cell[0][0], 1, 0)), identity::SerialOf(cell[0][1]));
    // A loop that never comes back to the start ends with no neighbour.
    cell[1][1]->next[1] = "c21";
    cell[2][1]->next[1] = "c11";
    cell[2][1]->SetFlags(WF_DISABLED, false);
    EXPECT_EQ(manager.FindNeighborWidget(window, cell[0][0], 1, 0), nullptr);
}

TEST_F(InputFixture, TheGeometricSearchPrefersAlignmentThenNearness)
{
    auto* window = Add<InputWindow>(nullptr, "window", 0, 0, 600, 600);
    auto* from = Add<InputControl>(window, "from", 0, 0, 10, 10);
    // Both fail the strict alignment; the later one is nearer though less
    // aligned, and replaces the earlier.
    auto* far = Add<InputControl>(window, "far", 200, 20, 10, 10);
    auto* near = Add<InputControl>(window, "near", 40, 25, 10, 10);
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, from, 1, 0)), identity::SerialOf(near));
    // A control straight in line wins the strict pass, however far.
    auto* inline_ = Add<InputControl>(window, "inline", 500, 2, 10, 10);
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, from, 1, 0)), identity::SerialOf(inline_));
    EXPECT_EQ(identity::SerialOf(manager.FindNeighborWidget(window, far, -1, 0)), identity::SerialOf(near));
    EXPECT_EQ(manager.FindNeighborWidget(window, from, 0, 0), nullptr);
}

} // namespace inputtest
