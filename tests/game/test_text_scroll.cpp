// The ticker text: the width measured when the text is set through the
// string table (4 pixels over the text), the gap to its second copy, the
// cycle of 40 pixels a second with its pauses, the rewind, and the copies
// drawn.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/GUI/TextScrollWidget.h"
#include "game_widget_fixture.h"
#include "materials/material_identity.h"

namespace {

using namespace gamewidgettest;

struct TextScroll : GameWidgetFixture {
    // A ticker of that width (and 20 high) at (100, 40) with the test font,
    // drawing past its rectangle.
    TextScrollWidget* MakeTicker(float width)
    {
        Widget* made = Create("<widget class=\"TextScrollWidget\" name=\"ticker\">" + P("position", "100 40") +
                              P("size", std::to_string(width) + " 20") + P("font", "ui/text") +
                              P("clipchildren", "false") + "</widget>");
        return TextScrollWidget::SafeCast(made);
    }
    // Runs the ticker by dt until its offset snaps back (at most a bound of
    // steps); the time that took.
    static float Cycle(TextScrollWidget* ticker, float dt)
    {
        float time = 0.0f;
        for (int i = 0; i < 100000; ++i) {
            ticker->Update(dt);
            time += dt;
            if (ticker->GetScrollOffset() == 0.0f)
                return time;
        }
        return -1.0f;
    }
};

TEST_F(TextScroll, AWideTextRunsItsCycleAndPauses)
{
    TextScrollWidget* ticker = MakeTicker(300);
    ASSERT_NE(ticker, nullptr);
    ASSERT_EQ(ticker->GetPhysicalRect().width, 300.0f);
    ticker->SetTextEx(std::string(50, 'A').c_str(), nullptr);
    EXPECT_EQ(ticker->GetTextWidth(), 504.0f);
    EXPECT_FALSE(ticker->FitsWidth());
    EXPECT_EQ(ticker->GetGap(), 30.0f);
    // A short wait before the first run.
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    EXPECT_EQ(ticker->GetPauseTime(), 0.5f);
    ticker->Update(0.25f);
    ticker->Update(0.25f);
    EXPECT_EQ(ticker->GetPauseTime(), 0.0f);
    EXPECT_EQ(ticker->GetScrollOffset(), 0.0f);
    // 534 pixels in 13.35 seconds, then back to the start for 2 seconds.
    ticker->Update(13.0f);
    EXPECT_EQ(ticker->GetScrollOffset(), -520.0f);
    ticker->Update(0.35f);
    EXPECT_EQ(ticker->GetScrollOffset(), 0.0f);
    EXPECT_EQ(ticker->GetPauseTime(), 2.0f);
    ticker->Update(1.5f);
    EXPECT_EQ(ticker->GetScrollOffset(), 0.0f);
    ticker->Update(0.75f);
    EXPECT_EQ(ticker->GetPauseTime(), 0.0f); // never below 0
    ticker->Update(0.25f);
    EXPECT_EQ(ticker->GetScrollOffset(), -10.0f);
    // Switched on again while running: no new wait.
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    EXPECT_EQ(ticker->GetPauseTime(), 0.0f);
}

TEST_F(TextScroll, ANarrowTextShowsOneCopyAndStillCyclesByItsWidthAndTheGap)
{
    TextScrollWidget* ticker = MakeTicker(300);
    ASSERT_NE(ticker, nullptr);
    ticker->SetTextEx("ABCDE", nullptr);
    EXPECT_EQ(ticker->GetTextWidth(), 54.0f);
    EXPECT_TRUE(ticker->FitsWidth());
    EXPECT_EQ(ticker->GetGap(), 246.0f);
    EXPECT_EQ(Drawn(ticker).size(), 5u);
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    ticker->Update(0.5f);
    // 300 pixels at 40 a second.
    EXPECT_EQ(Cycle(ticker, 0.25f), 7.5f);
    EXPECT_EQ(ticker->GetPauseTime(), 2.0f);
}

TEST_F(TextScroll, TheSecondCopyFollowsAtTheGap)
{
    TextScrollWidget* ticker = MakeTicker(300);
    ASSERT_NE(ticker, nullptr);
    ticker->SetTextEx(std::string(50, 'B').c_str(), nullptr);
    const float start = Drawn(ticker).at(0).left;
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    ticker->Update(0.5f);
    ticker->Update(0.5f);
    const std::vector<texttest::Glyph> glyphs = Drawn(ticker, 0xFF204060u);
    ASSERT_EQ(glyphs.size(), 100u);
    EXPECT_EQ(glyphs[0].left, start - 20.0f); // 20 pixels run
    EXPECT_EQ(glyphs[0].colour, 0xFF204060u);
    EXPECT_EQ(glyphs[50].left, glyphs[0].left + 504.0f + 30.0f);
}

TEST_F(TextScroll, RewindStopsAtTheStartAndSetTextKeepsTheMeasurement)
{
    TextScrollWidget* ticker = MakeTicker(300);
    ASSERT_NE(ticker, nullptr);
    ticker->SetTextEx(std::string(50, 'C').c_str(), nullptr);
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    ticker->Update(0.5f);
    ticker->Update(2.0f);
    ASSERT_EQ(ticker->GetScrollOffset(), -80.0f);
    ticker->SetScrollMode(TextScrollWidget::REWIND);
    ticker->Update(0.1f);
    EXPECT_EQ(ticker->GetScrollOffset(), 0.0f);
    EXPECT_EQ(ticker->GetPauseTime(), 0.0f);
    EXPECT_EQ(ticker->GetScrollMode(), TextScrollWidget::STILL);
    ticker->Update(5.0f);
    EXPECT_EQ(ticker->GetScrollOffset(), 0.0f);

    // The text shown changes; the width and the cycle are still those of
    // the last measured text.
    ticker->SetText("AB");
    EXPECT_EQ(texttest::Narrow(ticker->GetText()), "AB");
    EXPECT_EQ(ticker->GetTextWidth(), 504.0f);
    EXPECT_FALSE(ticker->FitsWidth());
    EXPECT_EQ(Drawn(ticker).size(), 4u); // both copies of the short text
    ticker->SetScrollMode(TextScrollWidget::SCROLLING);
    ticker->Update(0.5f);
    EXPECT_EQ(Cycle(ticker, 0.25f), 13.5f); // 534 pixels, in steps of 10
    ticker->Clear();
    EXPECT_TRUE(ticker->GetText().IsEmpty());
    EXPECT_EQ(ticker->GetTextWidth(), 504.0f);
}

TEST_F(TextScroll, TheLayoutGivesTextAndFontAndTheConsolePropertiesChangeNothing)
{
    struct Case {
        const char* what;
        std::string properties;
        const char* text;
        float width;
        std::vector<std::string> errors;
    } cases[] = {
        {"text and font", P("text", "HELLO") + P("font", "ui/text"), "HELLO", 54.0f, {}},
        {"console properties too", P("text", "HELLO") + P("font", "ui/text") + P("scroll speed", "5") +
                                       P("dock lines", "9"),
         "HELLO", 54.0f, {}},
        {"a property the class lacks", P("text", "HELLO") + P("font", "ui/text") + P("scrollspeed", "5"), "HELLO",
         54.0f, {"2 scrollspeed"}},
        {"a parameter left empty", P("text", "%1 X") + P("font", "ui/text"), " X", 19.0f, {}},
        // A font that cannot be loaded leaves the manager's default.
        {"missing font", P("text", "HELLO") + P("font", "ui/none"), "HELLO", -1.0f, {}},
    };
    for (const Case& c : cases) {
        Widget* made = Create("<widget class=\"TextScrollWidget\" name=\"t\">" + P("size", "300 20") +
                              c.properties + "</widget>");
        auto* ticker = TextScrollWidget::SafeCast(made);
        ASSERT_NE(ticker, nullptr) << c.what;
        EXPECT_EQ(loadErrors.errors, c.errors) << c.what;
        EXPECT_EQ(ticker->GetClassTypeID(), 3026u);
        EXPECT_EQ(texttest::Narrow(ticker->GetText()), c.text) << c.what;
        if (c.width >= 0.0f) {
            EXPECT_EQ(ticker->GetTextWidth(), c.width) << c.what;
            EXPECT_TRUE(material_identity::SameCounted(ticker->GetFont(), font)) << c.what;
        }
        EXPECT_EQ(ticker->GetScrollMode(), TextScrollWidget::STILL) << c.what;
        EXPECT_EQ(ticker->GetScrollOffset(), 0.0f) << c.what;
        EXPECT_EQ(ticker->GetPauseTime(), 0.0f) << c.what;
        root->DestroyWithChildren();
        root = nullptr;
        source->Release();
        source = nullptr;
    }
}

} // namespace
