// The message console: a message's life (fade in, hold, climb to its slot,
// leave 20 seconds later), the stack over full sending the oldest out, the
// least step, the faintest oldest line, a clear in mid-fade, the layout's
// two properties, and the frame and the centred lines drawn.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/GUI/GameConsoleWidget.h"
#include "game_widget_fixture.h"

namespace {

using namespace gamewidgettest;

struct GameConsole : GameWidgetFixture {
    // A console at (100, 50), 300 wide, with the test font (10 high).
    GameConsoleWidget* MakeConsole(float height = 200.0f, const std::string& more = "")
    {
        Widget* made = Create("<widget class=\"GameConsoleWidget\" name=\"GameConsole\">" + P("position", "100 50") +
                              P("size", "300 " + std::to_string(height)) + P("font", "ui/text") + more + "</widget>");
        return GameConsoleWidget::SafeCast(made);
    }
    static qlr::uint Alpha(const GameConsoleWidget::Line& line) { return line.colour >> 24; }
    // Updates by dt until the test holds (at most a bound of steps); the
    // time that took, or -1.
    template <class Test> static float RunUntil(GameConsoleWidget* console, float dt, Test test)
    {
        float time = 0.0f;
        for (int i = 0; i < 20000; ++i) {
            console->Update(dt);
            time += dt;
            if (test())
                return time;
        }
        return -1.0f;
    }
    // A message added and run through its fade and hold.
    static void Settle(GameConsoleWidget* console, const char* text)
    {
        console->AddMessage(text, 0xFF00FF00u, nullptr);
        console->Update(1.0f);
        console->Update(2.0f);
    }
};

TEST_F(GameConsole, AMessageFadesInHoldsClimbsAndLeavesTwentySecondsLater)
{
    GameConsoleWidget* console = MakeConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetLineHeight(), 10.0f);
    console->AddMessage("HELLO", 0xFF112233u, nullptr);
    ASSERT_EQ(console->GetLines().size(), 1u);
    const GameConsoleWidget::Line& line = console->GetLines()[0];
    EXPECT_EQ(line.y, 182.0f); // 200 - 8 - 10
    EXPECT_EQ(line.width, 50.0f);
    EXPECT_EQ(line.colour, 0x00112233u);
    EXPECT_EQ(console->GetState(), GameConsoleWidget::FADING_IN);

    console->Update(0.5f);
    EXPECT_EQ(Alpha(console->GetLines()[0]), 127u);
    EXPECT_EQ(console->GetLines()[0].y, 182.0f); // still while it fades
    console->Update(0.5f);
    EXPECT_EQ(Alpha(console->GetLines()[0]), 255u);
    EXPECT_EQ(console->GetState(), GameConsoleWidget::HOLDING);
    console->Update(1.5f);
    EXPECT_EQ(console->GetState(), GameConsoleWidget::HOLDING);
    console->Update(0.5f);
    EXPECT_EQ(console->GetState(), GameConsoleWidget::IDLE);
    EXPECT_EQ(console->GetDockTimer(), 0.0f);

    // It climbs to its slot, then leaves 20 seconds after its hold ended.
    const float climbed = RunUntil(console, 0.25f, [&] { return console->GetLines()[0].y == 8.0f; });
    ASSERT_GT(climbed, 0.0f);
    EXPECT_LT(climbed, 20.0f);
    EXPECT_FALSE(console->IsScrollingOut());
    const float leaves = RunUntil(console, 0.25f, [&] { return console->IsScrollingOut(); });
    EXPECT_EQ(climbed + leaves, 20.0f);
    EXPECT_GT(RunUntil(console, 0.25f, [&] { return console->IsEmpty(); }), 0.0f);
    EXPECT_FALSE(console->IsScrollingOut());
    EXPECT_EQ(console->GetDockTimer(), 0.0f);
}

TEST_F(GameConsole, TheFourthLineToSettleSendsTheOldestOut)
{
    GameConsoleWidget* console = MakeConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(console->GetDockLines(), 3);
    auto settledAll = [&] {
        const auto& lines = console->GetLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].y != 8.0f + 10.0f * float(i))
                return false;
        return true;
    };
    for (const char* text : {"A", "B", "C"}) {
        Settle(console, text);
        ASSERT_GT(RunUntil(console, 0.05f, settledAll), 0.0f) << text;
        EXPECT_FALSE(console->IsScrollingOut()) << text;
    }
    // The oldest faintest: a third, two thirds and full.
    EXPECT_EQ(Alpha(console->GetLines()[0]), 85u);
    EXPECT_EQ(Alpha(console->GetLines()[1]), 170u);
    EXPECT_EQ(Alpha(console->GetLines()[2]), 255u);
    Settle(console, "D");
    ASSERT_GT(RunUntil(console, 0.05f, [&] { return console->IsScrollingOut(); }), 0.0f);
    EXPECT_EQ(console->GetLines()[3].y, 38.0f); // it had settled
    ASSERT_GT(RunUntil(console, 0.05f, [&] { return console->GetLines().size() == 3; }), 0.0f);
    EXPECT_EQ(texttest::Narrow(console->GetLines()[0].text), "B");
    EXPECT_FALSE(console->IsScrollingOut());
}

TEST_F(GameConsole, EveryStepIsATenthOfAPixelAtLeast)
{
    GameConsoleWidget* console = MakeConsole();
    ASSERT_NE(console, nullptr);
    Settle(console, "HI");
    const float before = console->GetLines()[0].y;
    console->Update(0.000001f);
    EXPECT_FLOAT_EQ(console->GetLines()[0].y, before - 0.1f);
    EXPECT_GT(RunUntil(console, 0.000001f, [&] { return console->GetLines()[0].y == 8.0f; }), 0.0f);
}

TEST_F(GameConsole, ALineAboveItsSlotDropsOntoItAtOnce)
{
    // A panel one line high starts its lines above their slot.
    GameConsoleWidget* console = MakeConsole(10.0f);
    ASSERT_NE(console, nullptr);
    Settle(console, "HI");
    EXPECT_EQ(console->GetLines()[0].y, -8.0f);
    console->Update(0.05f);
    EXPECT_EQ(console->GetLines()[0].y, 8.0f);
}

TEST_F(GameConsole, AClearInMidFadeLeavesAnIdleConsole)
{
    GameConsoleWidget* console = MakeConsole();
    ASSERT_NE(console, nullptr);
    Settle(console, "A");
    console->AddMessage("B", 0xFFFFFFFFu, nullptr);
    console->Update(0.3f);
    console->Clear();
    EXPECT_TRUE(console->IsEmpty());
    EXPECT_EQ(console->GetState(), GameConsoleWidget::IDLE);
    EXPECT_EQ(console->GetStateTimer(), 0.0f);
    EXPECT_EQ(console->GetDockTimer(), 0.0f);
    EXPECT_FALSE(console->IsScrollingOut());
    console->Update(1.0f);
    EXPECT_TRUE(console->IsEmpty());
    // The next message starts its life afresh.
    console->AddMessage("C %1", 0xFFFFFFFFu, (const char* const[]){"D", nullptr});
    EXPECT_EQ(texttest::Narrow(console->GetLines()[0].text), "C D");
    EXPECT_EQ(console->GetState(), GameConsoleWidget::FADING_IN);
}

TEST_F(GameConsole, TheLayoutGivesDockLinesAndScrollSpeed)
{
    struct Case {
        std::string properties;
        int dockLines;
        qlr::uint speed;
    } cases[] = {
        {"", 3, 900},
        {P("dock lines", "1") + P("scroll speed", "450"), 1, 450},
    };
    for (const Case& c : cases) {
        GameConsoleWidget* console = MakeConsole(200.0f, c.properties);
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(console->GetDockLines(), c.dockLines);
        EXPECT_EQ(console->GetScrollSpeed(), c.speed);
        EXPECT_EQ(console->GetClassTypeID(), 3011u);
        root->DestroyWithChildren();
        root = nullptr;
        source->Release();
        source = nullptr;
    }
    // One resting line is enough when the layout docks one.
    GameConsoleWidget* console = MakeConsole(200.0f, P("dock lines", "1"));
    Settle(console, "A");
    ASSERT_GT(RunUntil(console, 0.05f, [&] { return console->GetLines()[0].y == 8.0f; }), 0.0f);
    Settle(console, "B");
    EXPECT_GT(RunUntil(console, 0.05f, [&] { return console->IsScrollingOut(); }), 0.0f);
}

TEST_F(GameConsole, TheFrameFollowsTheStateAndTheLinesAreCentred)
{
    LoadStyles();
    GameConsoleWidget* console = MakeConsole(200.0f, P("style", "panel"));
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->GetStyle(), nullptr);
    // Normal: the 10 x 6 left-top piece, the others 4 x 4.
    std::vector<Quad> frame = Quads(console);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0], (Quad{100, 50, 110, 56, 0}));
    EXPECT_EQ(frame[1], (Quad{396, 50, 400, 54, 0})); // right top
    console->SetFlags(WF_DISABLED, false);
    frame = Quads(console);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0], (Quad{100, 50, 106, 56, 0}));
    console->ClearFlags(WF_DISABLED);

    console->AddMessage("HELLO", 0xFF808080u, nullptr);
    console->Update(1.0f);
    const std::vector<texttest::Glyph> glyphs = Drawn(console);
    ASSERT_EQ(glyphs.size(), 5u);
    // Centred in the width, shifted right by the left-top piece (a glyph's
    // quad starts half a pixel right of and above the pen).
    EXPECT_EQ(glyphs[0].left, 100.0f + 10.0f + (300.0f - 50.0f) * 0.5f + 0.5f);
    EXPECT_EQ(glyphs[0].top, 50.0f + 182.0f - 0.5f);
    EXPECT_EQ(glyphs[0].colour, 0xFF808080u);
}

} // namespace
