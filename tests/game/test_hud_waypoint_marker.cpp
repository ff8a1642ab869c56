// A waypoint marker over a camera the test spells out: what a target, an
// order and a route show (the label and its distance in metres), what
// enables and disables it, what Clear keeps while a saved game loads, and
// what a deleted target and a re-bind after load do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/HUD/HudWaypointMarker.h"
#include "hud_fixture.h"
#include "hud_marker_fakes.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "world/qlr_entity.h"

namespace {

class WaypointMarkerTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        image = qlr::ImageWidget::SafeCast(widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, nullptr,
                                                                 qlr::Rect2D{0, 0, 64, 64}, 0, 0xFFFFFFFFu, 0));
        text =
            qlr::MultilineTextWidget::SafeCast(widgets->CreateWidget(qlr::WIDGETTYPE_MULTILINETEXTWIDGET, nullptr,
                                                                     qlr::Rect2D{0, 0, 100, 40}, 0, 0xFFFFFFFFu, 0));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(text, nullptr);
        marker.SetImage(image);
        marker.SetText(text);
        marker.SetContext(&view, &game);
        marker.Init();
    }
    void DropObjects() override
    {
        for (qlr::Entity* entity : entities)
            delete entity;
        entities.clear();
    }
    qlr::Entity* NewEntity()
    {
        entities.push_back(new qlr::Entity());
        return entities.back();
    }
    HudViewFake view;
    WaypointGameFake game;
    qlr::ImageWidget* image = nullptr;
    qlr::MultilineTextWidget* text = nullptr;
    HudWaypointMarker marker;
    std::vector<qlr::Entity*> entities;
};

} // namespace

TEST_F(WaypointMarkerTest, ANewMarkerIsInactiveWhiteAndShowsItsText)
{
    HudWaypointMarker fresh;
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_TRUE(fresh.GetState().showText);
    EXPECT_EQ(marker.GetColour(), 0x00FFFFFFu) << "the alpha byte comes from the fade";
    EXPECT_EQ(image->GetColor(), 0xFFFFFFFFu);
    EXPECT_NE(marker.GetMarker().GetFlags() & HudMarker::LAYOUT_IMAGE, 0u);
}

// A target activates the marker, which then follows it with its planar
// distance from the player in metres (world units / 32).
TEST_F(WaypointMarkerTest, ATargetShowsItsDistanceFromThePlayer)
{
    qlr::Entity* target = NewEntity();
    game.positions[target->GetSerial()] = qlr::Vector3(600, 360, 0.5f);
    game.player = qlr::Vector3(600 - 320, 360, 900);
    marker.SetEnabled(true);
    marker.SetTarget(target);
    EXPECT_TRUE(marker.IsActive());
    EXPECT_EQ(marker.GetTarget(), target);
    EXPECT_EQ(marker.GetState().position, qlr::Vector3(600, 360, 0.5f));
    EXPECT_EQ(marker.GetDistance(), 10) << "height does not count";
    EXPECT_NE(text->GetFlags() & HudWaypointMarker::TEXT_FLAG, 0u);
    EXPECT_TRUE(text->IsVisible());
    EXPECT_FLOAT_EQ(marker.GetMarker().GetScreenPosition().x, 600.0f);

    // A target without a position of its own is followed at its HUD point.
    qlr::Entity* other = NewEntity();
    game.hudPoint = qlr::Vector3(100, 200, 0.5f);
    game.player = qlr::Vector3(100, 200 + 64 + 31, 0);
    marker.SetTarget(other);
    EXPECT_EQ(marker.GetState().position, qlr::Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(marker.GetMarker().GetScreenPosition().y, 200.0f);
    EXPECT_EQ(marker.GetDistance(), 2) << "truncated";

    // Behind the camera it stays on screen at the bottom centre.
    game.positions[other->GetSerial()] = qlr::Vector3(100, 200, 3.0f);
    marker.SetTarget(other);
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(marker.GetMarker().GetScreenPosition(), qlr::Vector3(640, 720 - 125, 3.0f));
}

// The label and the image take the marker's fade as it stood before the
// projection, unless the colour mask fixes the alpha.
TEST_F(WaypointMarkerTest, TheColourMaskCanFixTheAlpha)
{
    qlr::Entity* target = NewEntity();
    game.positions[target->GetSerial()] = qlr::Vector3(600, 360, 0.5f);
    marker.SetColour(0xFF102030u);
    marker.SetTarget(target);
    marker.Refresh();
    EXPECT_EQ(text->GetColor(), 0xFF102030u) << "a snapped marker is fully faded in";
    marker.GetMarker().SetFade(0.0f);
    marker.Refresh();
    EXPECT_EQ(text->GetColor(), 0x00102030u);
    EXPECT_EQ(image->GetColor() >> 24, 0u);

    HudWaypointMarker measuring;
    measuring.SetImage(image);
    measuring.SetText(text);
    measuring.SetContext(&view, &game);
    measuring.SetColourMask(0xFF000000u);
    measuring.Init();
    measuring.SetTarget(target);
    measuring.GetMarker().SetFade(0.0f);
    measuring.Refresh();
    EXPECT_EQ(text->GetColor(), 0xFF000000u);
    EXPECT_EQ(image->GetColor() >> 24, 0xFFu);
}

// An order is labelled by its kind, its distance taken from the unit's AI
// object; an order without a point, or none at all, hides the marker.
TEST_F(WaypointMarkerTest, AnOrderIsLabelledByItsKind)
{
    const std::pair<int, const char*> kinds[] = {{1, "#waypoint_action_moveto"}, {2, "#waypoint_action_attack"},
                                                 {3, "#waypoint_action_dock"},   {4, "#waypoint_action_unit"},
                                                 {5, "#waypoint_action_assist"}, {0, "#waypoint_action_unit"}};
    for (const auto& [kind, label] : kinds) {
        HudWaypointMarker::Order order;
        order.kind = kind;
        order.target = qlr::Vector3(300, 300, 0.5f);
        order.agentPosition = qlr::Vector3(300, 300 + 64, 50);
        marker.SetOrder(&order);
        EXPECT_EQ(marker.GetLabel(), label) << kind;
        EXPECT_EQ(marker.GetDistance(), 2);
        EXPECT_TRUE(text->IsVisible());
    }
    EXPECT_TRUE(marker.IsActive());

    HudWaypointMarker::Order nowhere;
    marker.SetOrder(&nowhere);
    EXPECT_FALSE(image->IsVisible());
    EXPECT_FALSE(text->IsVisible());
    marker.SetOrder(nullptr);
    EXPECT_FALSE(image->IsVisible());

    HudWaypointMarker idle;
    idle.SetImage(image);
    idle.SetContext(&view, &game);
    image->Show(true);
    idle.SetOrder(nullptr);
    EXPECT_TRUE(image->IsVisible()) << "an inactive marker without an order is left alone";
}

// A route of two points enables the path marker at the second point, its
// distance in map units (a hundredth of world units); a route of one point
// disables and hides it.
TEST_F(WaypointMarkerTest, ARouteOfOnePointDisablesThePathMarker)
{
    marker.Show(true);
    EXPECT_FALSE(marker.IsShown()) << "inactive and disabled";
    const std::vector<qlr::Vector2> route = {qlr::Vector2(400, 300), qlr::Vector2(400, 303.2f)};
    marker.SetRoute(route);
    EXPECT_TRUE(marker.IsActive());
    EXPECT_TRUE(marker.GetState().enabled);
    EXPECT_TRUE(marker.IsShown()) << "requested before, shown now";
    EXPECT_EQ(marker.GetLabel(), "#waypoint_action_custom");
    EXPECT_EQ(marker.GetDistance(), 10);
    EXPECT_FLOAT_EQ(marker.GetMarker().GetScreenPosition().y, 303.2f);

    const std::vector<qlr::Vector2> single = {qlr::Vector2(400, 300)};
    marker.SetRoute(single);
    EXPECT_FALSE(marker.GetState().enabled);
    EXPECT_FALSE(marker.IsShown());
    EXPECT_FALSE(image->IsVisible());
    EXPECT_FALSE(text->IsVisible());

    marker.SetRoute({});
    EXPECT_FALSE(marker.GetState().enabled);
}

// Clear drops the target and hides the marker, except while a saved game
// loads; a deleted entity clears only the marker that points at it.
TEST_F(WaypointMarkerTest, ClearKeepsTheLoadedMarker)
{
    qlr::Entity* target = NewEntity();
    game.positions[target->GetSerial()] = qlr::Vector3(600, 360, 0.5f);
    marker.SetEnabled(true);
    marker.SetTarget(target);
    marker.Show(true);
    ASSERT_TRUE(marker.IsShown());

    game.loading = true;
    marker.Clear();
    EXPECT_TRUE(marker.IsActive());
    EXPECT_EQ(marker.GetTarget(), target);
    EXPECT_TRUE(image->IsVisible());

    game.loading = false;
    marker.OnEntityDeleted(NewEntity());
    EXPECT_EQ(marker.GetTarget(), target);
    marker.OnEntityDeleted(target);
    EXPECT_FALSE(marker.IsActive());
    EXPECT_EQ(marker.GetTarget(), nullptr);
    EXPECT_FALSE(marker.IsShown());
    EXPECT_FALSE(image->IsVisible());
    EXPECT_EQ(marker.GetState().position, qlr::Vector3(0, 0, 0));
}

// After a load an active marker finds its target again by the saved
// identifier and shows; an inactive one is left alone.
TEST_F(WaypointMarkerTest, ARebindFindsTheTargetBySavedIdentifier)
{
    qlr::Entity* target = NewEntity();
    game.byId[77] = target;
    game.positions[target->GetSerial()] = qlr::Vector3(600, 360, 0.5f);
    HudWaypointMarker::State saved;
    saved.name = "Home";
    saved.reserved = 77;
    saved.active = saved.enabled = true;
    marker.Restore(saved);
    marker.Rebind();
    EXPECT_EQ(marker.GetTarget(), target);
    EXPECT_TRUE(marker.IsShown());
    EXPECT_EQ(marker.GetState().name, "Home");

    HudWaypointMarker::State asleep = saved;
    asleep.active = false;
    HudWaypointMarker other;
    other.SetContext(&view, &game);
    other.Restore(asleep);
    other.Rebind();
    EXPECT_EQ(other.GetTarget(), nullptr);
    EXPECT_FALSE(other.IsShown());
}
