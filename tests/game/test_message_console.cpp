// The strategic map's message console: queued messages reach the console
// one every 1.5 seconds with their arguments, the panel shows only while the
// console holds a line, a burst keeps only its newest messages, a clear
// empties queue and console, and a panel without its console takes nothing.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/GUI/GameConsoleWidget.h"
#include "ZeveDed/Interface/MessageConsole.h"
#include "game_widget_fixture.h"

namespace messageconsoletest {

using namespace gamewidgettest;

namespace {

struct MessageConsoleTest : GameWidgetFixture {
    // The panel of the layout: a window holding the console (300 x 200,
    // the test font) under its name, or under another name.
    Widget* MakePanel(const char* consoleName = MessageConsole::CONSOLE)
    {
        return Create("<widget class=\"WindowWidget\" name=\"MessageConsoleRoot\">" + P("size", "300 200") +
                      "<widget class=\"GameConsoleWidget\" name=\"" + consoleName + "\">" + P("size", "300 200") +
                      P("font", "ui/text") + "</widget></widget>");
    }
    static std::string Texts(const GameConsoleWidget* console)
    {
        std::string out;
        for (const GameConsoleWidget::Line& line : console->GetLines())
            out += texttest::Narrow(line.text) + "|";
        return out;
    }
};

} // namespace

TEST_F(MessageConsoleTest, MessagesReachTheConsoleOneEveryOneAndAHalfSeconds)
{
    Widget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    MessageConsole console(manager);
    console.Attach(panel);
    GameConsoleWidget* widget = console.GetConsole();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(console.IsShown()) << "hidden while empty";

    console.Queue("CAPTURED %1", {"MEDUSA", "", "KRAKEN"});
    console.Queue("DOCKED", {});
    console.Queue("LAUNCHED", {});
    EXPECT_EQ(console.GetQueued(), 3u);
    EXPECT_TRUE(widget->IsEmpty()) << "nothing reaches it before its update";

    // The first goes at once, with its arguments up to the first empty one;
    // the next only after 1.5 seconds.
    const struct {
        float step;
        const char* shown;
        size_t queued;
    } steps[] = {
        {0.0f, "CAPTURED MEDUSA|", 2}, {1.0f, "CAPTURED MEDUSA|", 2}, {0.49f, "CAPTURED MEDUSA|", 2},
        {0.01f, "CAPTURED MEDUSA|DOCKED|", 1}, {1.5f, "CAPTURED MEDUSA|DOCKED|LAUNCHED|", 0},
    };
    for (const auto& s : steps) {
        console.Update(s.step);
        EXPECT_EQ(Texts(widget), s.shown) << s.step;
        EXPECT_EQ(console.GetQueued(), s.queued);
        EXPECT_TRUE(console.IsShown());
        EXPECT_EQ(widget->GetLines().back().colour & 0xFFFFFFu, MessageConsole::Colour & 0xFFFFFFu);
    }

    // Once every line has left, the panel hides.
    for (int i = 0; i < 2000 && !widget->IsEmpty(); ++i)
        console.Update(0.25f);
    EXPECT_TRUE(widget->IsEmpty());
    EXPECT_FALSE(console.IsShown());
}

TEST_F(MessageConsoleTest, ABurstKeepsItsNewestMessagesAndAClearDropsAll)
{
    Widget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    MessageConsole console(manager);
    console.Attach(panel);
    for (size_t i = 0; i < MessageConsole::MaxQueued + 4; ++i)
        console.Queue(("M" + std::to_string(i)).c_str(), {});
    EXPECT_EQ(console.GetQueued(), MessageConsole::MaxQueued);
    console.Update(0.0f);
    EXPECT_EQ(Texts(console.GetConsole()), "M4|") << "the oldest four were dropped";

    console.Clear();
    EXPECT_EQ(console.GetQueued(), 0u);
    EXPECT_TRUE(console.GetConsole()->IsEmpty());
    EXPECT_EQ(console.GetConsole()->GetState(), GameConsoleWidget::IDLE);
    EXPECT_FALSE(console.IsShown());
    // After a clear the next message goes at once.
    console.Queue("AGAIN", {});
    console.Update(0.1f);
    EXPECT_EQ(Texts(console.GetConsole()), "AGAIN|");
}

TEST_F(MessageConsoleTest, APanelWithoutItsConsoleTakesNothing)
{
    Widget* panel = MakePanel("Console");
    ASSERT_NE(panel, nullptr);
    MessageConsole console(manager);
    console.Attach(panel);
    EXPECT_EQ(console.GetConsole(), nullptr);
    console.Queue("LOST", {});
    console.Update(2.0f);
    EXPECT_EQ(console.GetQueued(), 0u);
    EXPECT_FALSE(console.IsShown());
    // No layout file to load: no console, and no crash on use.
    MessageConsole missing(manager);
    EXPECT_FALSE(missing.Load());
    missing.Queue("LOST", {});
    missing.Update(1.0f);
    missing.Clear();
}

} // namespace messageconsoletest
