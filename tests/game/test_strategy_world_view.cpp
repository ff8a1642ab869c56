// The management screens' model preview view: the preview world it makes
// is shown in its render-target widget with the slots asked for, turns its
// models only while it exists, and is taken off the widget when the view
// lets it go (also by a second Create and by the view's end).
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/GUI/GuiWorldView.h"
#include "ZeveDed/StrategyMap/GuiWorld.h"
#include "strategy_mesh_fixture.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "world/qlr_camera.h"

namespace {

using strategymap::GuiWorld;

// The preview world the widget shows, or null.
const GuiWorld* Shown(const qlr::RenderTargetWidget& widget)
{
    return dynamic_cast<const GuiWorld*>(widget.GetWorld());
}

// The serial of an entity's parent (0: none).
qlr::uint ParentSerial(const qlr::Entity* entity)
{
    return entity->GetParent() ? entity->GetParent()->GetSerial() : 0;
}

class GuiWorldViewTest : public strategy_mesh::MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        widget.SetSize(400.0f, 200.0f, false);
    }
    void TearDown() override
    {
        widget.SetWorld(nullptr, 0, nullptr);
        MeshTest::TearDown();
    }
    qlr::RenderTargetWidget widget;
};

TEST_F(GuiWorldViewTest, CreateShowsAPreviewWorldWithItsSlotsInTheWidget)
{
    GuiWorldView view(&widget);
    view.Create(3, true);
    GuiWorld* world = view.GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(Shown(widget), nullptr);
    EXPECT_EQ(Shown(widget)->GetSlotCount(), 3);
    ASSERT_EQ(world->GetSlotCount(), 3);
    // Chained: the later slots hang under the first one's entity.
    const qlr::uint first = world->GetSlotEntity(0)->GetSerial();
    EXPECT_EQ(ParentSerial(world->GetSlotEntity(0)), 0u);
    EXPECT_EQ(ParentSerial(world->GetSlotEntity(1)), first);
    EXPECT_EQ(ParentSerial(world->GetSlotEntity(2)), first);
    // The camera took the widget's aspect.
    EXPECT_FLOAT_EQ(world->GetCamera(0).m_fFOV, 200.0f / 400.0f * 50.0f);

    view.SpinAll(0.5f);
    view.SpinFirst(1.0f);
    EXPECT_FLOAT_EQ(world->GetSpinAngle(), 1.5f * GuiWorld::SpinSpeed);
    EXPECT_FLOAT_EQ(Shown(widget)->GetSpinAngle(), 1.5f * GuiWorld::SpinSpeed);
}

TEST_F(GuiWorldViewTest, UnchainedSlotsStandAlone)
{
    GuiWorldView view(&widget);
    view.Create(2, false);
    ASSERT_EQ(view.GetWorld()->GetSlotCount(), 2);
    EXPECT_EQ(ParentSerial(view.GetWorld()->GetSlotEntity(1)), 0u);
}

TEST_F(GuiWorldViewTest, ReleaseTakesTheWorldOffTheWidgetAndNothingIsLeftToTurn)
{
    GuiWorldView view(&widget);
    view.Create(1, false);
    view.Release();
    EXPECT_EQ(view.GetWorld(), nullptr);
    EXPECT_EQ(widget.GetWorld(), nullptr);
    // Without a world these do nothing, a second release included.
    view.SpinAll(1.0f);
    view.SpinFirst(1.0f);
    view.Release();
    EXPECT_EQ(widget.GetWorld(), nullptr);
}

TEST_F(GuiWorldViewTest, ASecondCreateReplacesTheWorldAndTheViewsEndReleasesIt)
{
    {
        GuiWorldView view(&widget);
        view.Create(1, false);
        view.Create(2, false);
        ASSERT_NE(view.GetWorld(), nullptr);
        ASSERT_NE(Shown(widget), nullptr);
        EXPECT_EQ(Shown(widget)->GetSlotCount(), 2);
    }
    EXPECT_EQ(widget.GetWorld(), nullptr);
}

TEST_F(GuiWorldViewTest, AViewWithoutAWidgetStillMakesItsWorld)
{
    GuiWorldView view;
    view.Create(1, false);
    ASSERT_NE(view.GetWorld(), nullptr);
    EXPECT_EQ(view.GetWorld()->GetSlotCount(), 1);
    EXPECT_EQ(widget.GetWorld(), nullptr);
}

} // namespace
