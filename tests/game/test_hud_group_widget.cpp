// The HUD group frame: its four corners placed by the right-top width and
// the right-bottom height, nothing drawn without a style while its children
// still draw, and a rectangle of negative extent clipping them to nothing.
#include <gtest/gtest.h>

#include "ZeveDed/GUI/HUDGroupWidget.h"
#include "game_widget_fixture.h"

namespace {

using namespace gamewidgettest;

struct HUDGroup : GameWidgetFixture {
    HUDGroupWidget* MakeGroup(const std::string& rect, bool styled)
    {
        const std::string style = styled ? P("style", "corners") : "";
        Widget* made = Create("<widget class=\"HUDGroupWidget\" name=\"group\">" + rect + style + "</widget>");
        return HUDGroupWidget::SafeCast(made);
    }
    drawtest::DrawingWidget* AddChild(Widget* parent)
    {
        auto* child = static_cast<drawtest::DrawingWidget*>(manager->Create(drawtest::DrawingWidget::TYPE_ID));
        child->SetFlags(WF_VISIBLE, false);
        child->SetPos(Rect2D{0, 0, 20, 20}, false);
        parent->AddChild(child, true);
        return child;
    }
};

TEST_F(HUDGroup, CornersSitByTheRightTopWidthAndTheRightBottomHeight)
{
    LoadStyles();
    struct Case {
        const char* what;
        const char* position;
        const char* size;
        std::vector<Quad> corners; // left top, right top, left bottom, right bottom
    } cases[] = {
        {"wide", "100 50", "200 100",
         {{100, 50, 110, 56}, {288, 50, 300, 56}, {100, 142, 110, 149}, {288, 142, 302, 150}}},
        // Narrower and lower than the corners: the right and bottom ones
        // start left of and above the others and overlap them; none is
        // clipped or left out.
        {"narrow", "0 0", "15 6",
         {{0, 0, 10, 6}, {3, 0, 15, 6}, {0, -2, 10, 5}, {3, -2, 17, 6}}},
    };
    for (const Case& c : cases) {
        HUDGroupWidget* group = MakeGroup(P("position", c.position) + P("size", c.size), true);
        ASSERT_NE(group, nullptr) << c.what;
        ASSERT_NE(group->GetStyle(), nullptr) << c.what;
        EXPECT_EQ(Quads(group, 0xFF336699u), c.corners) << c.what;
        EXPECT_EQ(Quads(group, 0xFF336699u).front().colour, 0xFF336699u) << c.what;
        root->DestroyWithChildren();
        root = nullptr;
        source->Release();
        source = nullptr;
    }
}

TEST_F(HUDGroup, WithoutAStyleItDrawsNothingAndItsChildrenStillDraw)
{
    HUDGroupWidget* group = MakeGroup(P("position", "10 10") + P("size", "100 100"), false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetStyle(), nullptr);
    drawtest::DrawingWidget* child = AddChild(group);
    EXPECT_TRUE(Quads(group).empty());
    manager->RenderWidgets();
    EXPECT_EQ(child->seen.size(), 1u);
}

TEST_F(HUDGroup, ANegativeExtentClipsTheChildrenToNothing)
{
    struct Case {
        const char* size;
        Rect2D clip;
        bool childDrawn;
    } cases[] = {
        {"-10 40", {10, 10, 0, 40}, false},
        {"40 -10", {10, 10, 40, 0}, false},
        {"40 40", {10, 10, 40, 40}, true},
    };
    for (const Case& c : cases) {
        HUDGroupWidget* group = MakeGroup(P("position", "10 10") + P("size", c.size), false);
        ASSERT_NE(group, nullptr) << c.size;
        ASSERT_TRUE(group->IsFlagSet(WF_CLIPCHILDREN));
        const Rect2D clip = group->GetClippingRectangle();
        EXPECT_EQ(clip.x, c.clip.x) << c.size;
        EXPECT_EQ(clip.y, c.clip.y) << c.size;
        EXPECT_EQ(clip.width, c.clip.width) << c.size;
        EXPECT_EQ(clip.height, c.clip.height) << c.size;
        drawtest::DrawingWidget* child = AddChild(group);
        manager->RenderWidgets();
        EXPECT_EQ(child->seen.size(), c.childDrawn ? 1u : 0u) << c.size;
        root->DestroyWithChildren();
        root = nullptr;
        source->Release();
        source = nullptr;
    }
}

} // namespace
