// The drawing pass as the device records it: contexts handed down the
// tree, clips snapped to pixels, inherited alpha, culling, the clear of an
// empty interface in the game, and the stereo depth constant.
#include <gtest/gtest.h>

#include "draw_fixture.h"

namespace {

using namespace qlr;
using drawtest::DrawFixture;
using drawtest::DrawingWidget;
using plat::gfx9::Call;

// The engine in the game (run-time mode) or in the editor.
class ModeEngine : public render_fixture::FakeEngine {
public:
    explicit ModeEngine(bool runtime) : m_bRuntime(runtime) {}
    bool IsRuntimeMode() const override { return m_bRuntime; }

private:
    bool m_bRuntime;
};

using WidgetDrawPassTest = DrawFixture;

TEST_F(WidgetDrawPassTest, ClippingParentsGiveChildrenAPixelSnappedClip)
{
    DrawingWidget* parent = Make(10.5f, 20.25f, 100.5f, 50.5f);
    parent->SetFlags(WF_CLIPCHILDREN, false);
    DrawingWidget* child = Make(0, 0, 400, 400, parent);
    child->drawSelf = true;
    child->SetColor(0xFFFFFFFFu);
    DrawingWidget* outside = Make(200, 0, 10, 10, parent);
    outside->SetFlags(WF_CLIPCHILDREN, false);
    // The outside child's clip is its own rectangle cut by the parent's:
    // nothing is left, so it is not drawn.
    Clear();
    manager->RenderWidgets();
    ASSERT_EQ(child->seen.size(), 1u);
    const Rect2D& c = child->seen[0].clip;
    EXPECT_EQ(c.x, 10.0f);
    EXPECT_EQ(c.y, 20.0f);
    EXPECT_EQ(c.width, 100.0f);
    EXPECT_EQ(c.height, 50.0f);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->psFloat[4][0], 10.0f);
    EXPECT_EQ(draws[0]->psFloat[4][1], 20.0f);
    EXPECT_EQ(draws[0]->psFloat[4][2], 110.0f);
    EXPECT_EQ(draws[0]->psFloat[4][3], 70.0f);
    // Vertex constant 0 holds the target's size, 1 to 3 the identity.
    EXPECT_EQ(draws[0]->vsFloat[0][2], 800.0f);
    EXPECT_EQ(draws[0]->vsFloat[0][3], 600.0f);
    EXPECT_EQ(draws[0]->vsFloat[1][0], 1.0f);
    EXPECT_EQ(draws[0]->vsFloat[2][1], 1.0f);
    EXPECT_EQ(draws[0]->vsFloat[3][2], 1.0f);
    EXPECT_TRUE(outside->seen.empty());
    EXPECT_EQ(manager->GetWidgetsDrawn(), 2u);
}

TEST_F(WidgetDrawPassTest, ColoursInheritAlphaFromTheParent)
{
    DrawingWidget* parent = Make(0, 0, 100, 100);
    parent->SetColor(0x80FFFFFFu);
    DrawingWidget* inherit = Make(0, 0, 10, 10, parent);
    inherit->SetColor(0xFF112233u);
    inherit->SetFlags(WF_INHERITALPHA, false);
    DrawingWidget* own = Make(0, 0, 10, 10, parent);
    own->SetColor(0x40445566u);
    DrawingWidget* grandchild = Make(0, 0, 5, 5, inherit);
    grandchild->SetColor(0xFFFFFFFFu);
    grandchild->SetFlags(WF_INHERITALPHA, false);
    manager->RenderWidgets();
    ASSERT_EQ(inherit->seen.size(), 1u);
    EXPECT_EQ(inherit->seen[0].colour, 0x7F112233u); // 128 x 255 / 256
    EXPECT_EQ(own->seen[0].colour, 0x40445566u);
    EXPECT_EQ(grandchild->seen[0].colour, 0x7EFFFFFFu); // 127 x 255 / 256
    // Flags gather down the tree.
    EXPECT_EQ(grandchild->seen[0].flags & WF_INHERITALPHA, uint(WF_INHERITALPHA));
}

TEST_F(WidgetDrawPassTest, HiddenOrRefusingWidgetsHideTheirSubtree)
{
    DrawingWidget* hidden = Make(0, 0, 100, 100);
    DrawingWidget* underHidden = Make(0, 0, 10, 10, hidden);
    hidden->ClearFlags(WF_VISIBLE);
    DrawingWidget* refusing = Make(0, 0, 100, 100);
    refusing->answerBefore = false;
    DrawingWidget* underRefusing = Make(0, 0, 10, 10, refusing);
    DrawingWidget* offscreen = Make(900, 0, 10, 10);
    offscreen->SetFlags(WF_CLIPCHILDREN, false);
    DrawingWidget* transformed = Make(900, 0, 10, 10);
    transformed->SetFlags(WF_CLIPCHILDREN | WF_TRANSFORM, false);
    manager->RenderWidgets();
    EXPECT_TRUE(hidden->seen.empty());
    EXPECT_TRUE(underHidden->seen.empty());
    EXPECT_TRUE(refusing->seen.empty());
    EXPECT_TRUE(underRefusing->seen.empty());
    EXPECT_TRUE(offscreen->seen.empty());
    // A transformed widget is never culled and does not make its clip the
    // current one.
    ASSERT_EQ(transformed->seen.size(), 1u);
    EXPECT_EQ(transformed->seen[0].clip.width, 0.0f);
    EXPECT_NE(manager->GetClipRect().x, 900.0f);
}

TEST_F(WidgetDrawPassTest, TransformsComposeDownTheTree)
{
    DrawingWidget* parent = Make(0, 0, 100, 100);
    DrawingWidget* child = Make(0, 0, 10, 10, parent);
    child->drawSelf = true;
    parent->SetRotation(50, 40, 0.5f);
    child->SetRotation(5, 5, 0.25f);
    parent->SetFlags(WF_TRANSFORM, false);
    child->SetFlags(WF_TRANSFORM, false);
    manager->RenderWidgets();
    ASSERT_EQ(child->seen.size(), 1u);
    const auto& t = child->transforms[0];
    for (uint i = 0; i < 3; ++i)
        for (uint j = 0; j < 4; ++j) {
            float sum = 0;
            for (uint k = 0; k < 3; ++k)
                sum += parent->GetTransform(i, k) * child->GetTransform(k, j);
            if (j == 3)
                sum += parent->GetTransform(i, 3);
            EXPECT_FLOAT_EQ(t[i * 4 + j], sum) << i << "," << j;
        }
}

TEST_F(WidgetDrawPassTest, AnEmptyInterfaceInTheGameClearsTheTarget)
{
    device()->SetCallLogCapacity(256);
    struct Case {
        bool runtime, clearFlag, widget;
        int clears;
    } cases[] = {
        {true, false, false, 1},  // the game, nothing drawn: cleared after the pass
        {false, false, false, 0}, // the editor leaves it
        {true, false, true, 0},   // a widget drawn
        {true, true, false, 1},   // the clear flag clears first and counts as drawn
    };
    for (const Case& c : cases) {
        ModeEngine engine(c.runtime);
        manager->EnableRenderTargetClear(c.clearFlag);
        DrawingWidget* w = c.widget ? Make(0, 0, 10, 10) : nullptr;
        device()->ClearRecords();
        manager->RenderWidgets();
        int clears = 0;
        for (const auto& call : device()->GetCallLog())
            if (call.call == Call::Clear) {
                ++clears;
                EXPECT_EQ(call.args[1] & plat::gfx9::CLEAR_TARGET, uint(plat::gfx9::CLEAR_TARGET));
                EXPECT_EQ(call.args[2], 0u); // black
            }
        EXPECT_EQ(clears, c.clears) << c.runtime << c.clearFlag << c.widget;
        if (w)
            w->Destroy();
    }
}

TEST_F(WidgetDrawPassTest, StereoDepthOnlyWhenTheRendererDrawsInStereo)
{
    DrawingWidget* near = Make(0, 0, 10, 10);
    near->SetPosViewDist(0, 0, 10.0f, true);
    near->drawSelf = true;
    DrawingWidget* plain = Make(0, 0, 10, 10);
    plain->drawSelf = true;
    EXPECT_FALSE(renderer->IsStereoEnabled());
    manager->RenderWidgets();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->vsFloat[4][0], 0.0f);
    EXPECT_EQ(draws[1]->vsFloat[4][0], 0.0f);

    renderer->SetStereoEnabled(true);
    manager->SetDefaultViewZ(4.0f);
    Clear();
    manager->RenderWidgets();
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(draws[0]->vsFloat[4][i], 5.0f); // its view distance x 0.5
    EXPECT_EQ(draws[1]->vsFloat[4][0], 2.0f);     // the default view depth x 0.5
    renderer->SetStereoEnabled(false);
}

} // namespace
