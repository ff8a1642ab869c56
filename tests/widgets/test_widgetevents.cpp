#include "support/log_capture.h"
#include "widget_fixture.h"

namespace widgettest {

using WidgetEvents = WidgetFixture;

TEST_F(WidgetEvents, AClickClimbsFromTheButtonThroughThePanelToTheWindow)
{
    std::vector<std::string> log;
    Widget* window = Make(nullptr, "window");
    Widget* panel = Make(window, "panel");
    Widget* button = Make(panel, "button");
    RecordingHandler onWindow("window", &log), onPanel("panel", &log), onButton("button", &log);
    window->SetHandler(&onWindow);
    panel->SetHandler(&onPanel);
    button->SetHandler(&onButton);

    EXPECT_FALSE(button->HandleEvent(WidgetEventClick(button, 3, 4, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"button:12", "panel:12", "window:12"}));

    // The panel answers: the window never sees it.
    log.clear();
    onPanel.answer = {12};
    EXPECT_TRUE(button->HandleEvent(WidgetEventClick(button, 3, 4, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"button:12", "panel:12"}));
    EXPECT_EQ(manager.GetDispatchDepth(), 0u);
}

// Records the target each widget's own click handler sees.
class ClickWidget : public Widget {
public:
    bool OnClick(const WidgetEventClick& event) override
    {
        seen.push_back(event.m_pWidget);
        return false;
    }
    std::vector<Widget*> seen;
};

TEST_F(WidgetEvents, TheParentsSeeTheRecordOfTheTargetAndTypesWithoutAnOperationGoUnhandled)
{
    auto* parent = new ClickWidget();
    manager.Insert(parent);
    Widget* child = Make(parent, "child");
    child->HandleEvent(WidgetEventClick(child, 0, 0, 1));
    ASSERT_EQ(parent->seen.size(), 1u);
    EXPECT_EQ(parent->seen[0], child);

    for (uint type : {7u, 18u, 19u, 0u}) {
        const bool handled = type == 7    ? parent->OnEvent(WidgetEventMouseButton(child, 0, 0, 0))
                             : type == 18 ? parent->OnEvent(WidgetEventSliderChange(child, 0, 0, 0.5f))
                             : type == 19 ? parent->OnEvent(WidgetEventItemSelected(child, 1, 2, 3, 4))
                                          : parent->OnEvent(WidgetEvent(child, 0, 0));
        EXPECT_FALSE(handled) << type;
    }
    EXPECT_EQ(parent->seen.size(), 1u);
}

// Destroys a widget when it sees an event.
class DestroyingHandler : public WidgetEventHandler {
public:
    bool OnEvent(const WidgetEvent&) override
    {
        if (victim)
            victim->Destroy();
        victim = nullptr;
        return false;
    }
    Widget* victim = nullptr;
};

TEST_F(WidgetEvents, AHandlerThatDestroysTheParentEndsTheClimb)
{
    std::vector<std::string> log;
    Widget* window = Make(nullptr, "window");
    Widget* panel = Make(window, "panel");
    Widget* button = Make(panel, "button");
    RecordingHandler onWindow("window", &log);
    window->SetHandler(&onWindow);
    DestroyingHandler killer;
    killer.victim = panel;
    button->SetHandler(&killer);

    manager.Lock();
    EXPECT_FALSE(button->HandleEvent(WidgetEventClick(button, 0, 0, 0)));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(manager.IsLive(panel));
    manager.Unlock();
}

// Sends the event to its widget again from inside the handler.
class NestingHandler : public WidgetEventHandler {
public:
    bool OnEvent(const WidgetEvent& event) override
    {
        ++depth;
        event.m_pWidget->HandleEvent(event);
        return true;
    }
    int depth = 0;
};

TEST_F(WidgetEvents, AHandlerFreedByItsOwnerIsTakenOffItsWidgets)
{
    std::vector<std::string> log;
    Widget* window = Make(nullptr, "window");
    Widget* button = Make(window, "button");
    auto* shared = new RecordingHandler("shared", &log);
    window->SetHandler(shared);
    button->SetHandler(shared);
    RecordingHandler kept("kept", &log);
    Widget* other = Make(nullptr, "other");
    other->SetHandler(&kept);
    // Freed by the code that made it, not by a script's delete: no widget
    // holds it afterwards, and the events climb without it.
    delete shared;
    EXPECT_EQ(window->GetHandler(), nullptr);
    EXPECT_EQ(button->GetHandler(), nullptr);
    EXPECT_NE(other->GetHandler(), nullptr);
    EXPECT_FALSE(button->HandleEvent(WidgetEventClick(button, 3, 4, 0)));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(other->HandleEvent(WidgetEventClick(other, 3, 4, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"kept:12"}));
    // A copy of a handler is on no widget: its end leaves the widgets alone.
    { RecordingHandler copy(kept); }
    EXPECT_NE(other->GetHandler(), nullptr);
}

TEST_F(WidgetEvents, ADispatchDeeperThanTheStackIsRefused)
{
    Widget* w = Make(nullptr, "w");
    NestingHandler nesting;
    w->SetHandler(&nesting);
    LogCapture capture;
    EXPECT_TRUE(w->HandleEvent(WidgetEventChange(w, 0, 0)));
    EXPECT_EQ(nesting.depth, static_cast<int>(IWidgetManager::DISPATCH_DEPTH));
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].rfind("4 ", 0), 0u);
    EXPECT_EQ(manager.GetDispatchDepth(), 0u);
}

TEST_F(WidgetEvents, RemovingAWidgetClearsItsDispatchEntries)
{
    Widget* parent = Make(nullptr, "p");
    const int at = manager.PushDispatch(parent);
    manager.PushDispatch(parent);
    manager.Remove(parent);
    EXPECT_EQ(manager.GetDispatch(at), nullptr);
    EXPECT_EQ(manager.GetDispatch(at + 1), nullptr);
    manager.PopDispatch();
    manager.PopDispatch();
    delete parent;
}

} // namespace widgettest
