// The unit's lines on the strategic map: the simplification of a map line,
// the route line whose waypoints the unit consumes, and the plan line
// through its actions' route points.
#include <gtest/gtest.h>

#include "AILib/UnitAI/UnitAction.h"
#include "support/identity.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

class PlanPathTest : public UnitTest {
protected:
    static std::vector<qlr::Vector3> Simplified(std::vector<qlr::Vector3> points,
                                                const std::vector<qlr::Vector3>& obstacles = {})
    {
        game::Unit::SimplifyMapPath(points, 3.2f, obstacles);
        return points;
    }
};

TEST_F(PlanPathTest, SimplifyingKeepsTurnsShortRoutesAndPointsNearObstacles)
{
    using V = qlr::Vector3;
    const struct {
        const char* what;
        std::vector<V> points;
        std::vector<V> obstacles;
        std::size_t kept;
    } cases[] = {
        {"two points", {V(0, 0, 0), V(0.1f, 0, 0)}, {}, 2},
        {"near-collinear, far apart", {V(0, 0, 0), V(50, 1, 0), V(100, 0, 0)}, {}, 2},
        {"a right angle", {V(0, 0, 0), V(50, 0, 0), V(50, 50, 0)}, {}, 3},
        {"collinear beside an obstacle", {V(0, 0, 0), V(50, 1, 0), V(100, 0, 0)}, {V(5030, 140, 0)}, 3},
        {"collinear, the obstacle too far", {V(0, 0, 0), V(50, 1, 0), V(100, 0, 0)}, {V(5060, 160, 0)}, 2},
        {"a short leg", {V(0, 0, 0), V(1, 0, 0), V(1, 50, 0)}, {}, 2},
        {"two passes", {V(0, 0, 0), V(0, 40, 0), V(40, 40, 0), V(40, 80, 0), V(41, 80, 0)}, {}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Simplified(c.points, c.obstacles).size(), c.kept) << c.what;

    // Zoomed in, shorter legs survive.
    Services().zoomRatio = 0.1f;
    EXPECT_EQ(Simplified({V(0, 0, 0), V(1, 0, 0), V(1, 50, 0)}).size(), 3u);
}

TEST_F(PlanPathTest, TheRouteLineTracksTheUnitAndConsumesItsWaypoints)
{
    auto unit = MakeUnit();
    game::EntityBasic* record = unit->GetOwner();
    record->SetFlags(game::EntityBasic::FlagActive);
    auto& line = record->MakePathLine();
    line.points = {qlr::Vector3(0, 0, 0), qlr::Vector3(1, 0, 0), qlr::Vector3(5, 0, 0)};
    line.points[0] = qlr::Vector3(3, 3, 0);
    unit->SetOrigin(qlr::Vector3(20.0f, 0.0f, 0.0f));
    unit->UpdateStrategicPath(48.0f);
    // The record's line is the one made: a point added through the record
    // is seen in it.
    ASSERT_NE(record->GetPathLine(), nullptr);
    const std::size_t count = line.points.size();
    record->GetPathLine()->points.push_back(qlr::Vector3(7.0f, 7.0f, 7.0f));
    ASSERT_EQ(line.points.size(), count + 1);
    line.points.pop_back();
    EXPECT_EQ(line.points.size(), 3u) << "80 from the next waypoint";
    EXPECT_NEAR(line.points[0].x, 0.2f, 1e-5f) << "the line starts at the unit";
    EXPECT_NEAR(line.points[0].y, 0.0f, 1e-5f);
    unit->SetOrigin(qlr::Vector3(60.0f, 0.0f, 0.0f));
    unit->UpdateStrategicPath(48.0f);
    ASSERT_EQ(line.points.size(), 2u);
    unit->SetOrigin(qlr::Vector3(480.0f, 0.0f, 0.0f));
    unit->UpdateStrategicPath(48.0f);
    ASSERT_NE(record->GetPathLine(), nullptr);
    unit->UpdateStrategicPath(48.0f);
    EXPECT_EQ(record->GetPathLine(), nullptr) << "the last waypoint reached deletes the line";
}

TEST_F(PlanPathTest, ThePlanLineRunsThroughTheActionsWhileTheMapShowsPlans)
{
    game.players[1]->local = true;
    auto unit = MakeUnit();
    auto& slot = game.players[1]->storage[3];
    slot = std::make_unique<game::EntityBasic>();
    slot->SetSlot(3);
    slot->BindPlayer(game.players[1].get());
    slot->Adopt(unit.get());
    ASSERT_TRUE(unit->CreateAI(false));
    unit->GoTo(qlr::Vector3(1000.0f, 0.0f, 0.0f), 1);
    unit->GoTo(qlr::Vector3(1000.0f, 1000.0f, 0.0f), 1);
    game.deferred.Execute();

    unit->UpdatePlanPathDisplay();
    EXPECT_EQ(slot->GetPathLine(), nullptr) << "the map is not shown";
    Services().mapShown = true;
    Services().planPaths = true;
    unit->UpdatePlanPathDisplay();
    ASSERT_NE(slot->GetPathLine(), nullptr);
    const auto& line = *slot->GetPathLine();
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_NEAR(line.points[2].y, 10.0f, 1e-5f);
    EXPECT_EQ(line.colour >> 24, 255u);
    EXPECT_EQ(line.refreshes, 1u);
    unit->PlanSuspend();
    unit->UpdatePlanPathDisplay();
    EXPECT_EQ(slot->GetPathLine()->colour >> 24, 95u) << "a suspended plan is faint";
    unit->PlanClear();
    unit->UpdatePlanPathDisplay();
    EXPECT_EQ(slot->GetPathLine(), nullptr);
}

TEST_F(PlanPathTest, TheShownActionFollowsThePlan)
{
    game.players[1]->local = true;
    auto unit = MakeUnit();
    game.localUnit = unit.get();
    ASSERT_TRUE(unit->CreateAI(false));
    unit->GoTo(qlr::Vector3(100.0f, 0.0f, 0.0f), 2);
    unit->Wait(2.0f, 2);
    game.deferred.Execute();
    unit->UpdateStrategicPath(32.0f);
    game::EntityAI* ai = unit->GetAI();
    // Both run at once, each ahead of what was planned: the wait first,
    // then the move. The wait and the move differ in kind.
    const std::vector<UnitAction*> plan = ai->GetActions();
    ASSERT_EQ(plan.size(), 2u);
    ASSERT_NE(plan[0]->GetKind(), plan[1]->GetKind());
    ASSERT_NE(unit->GetDisplayedAction(), nullptr);
    EXPECT_EQ(unit->GetDisplayedAction()->GetKind(), UnitAction::KIND_GENERAL);
    // The one shown is the displayed one: of the plan's two, the one of its kind.
    ASSERT_FALSE(Services().shownActions.empty());
    ASSERT_NE(Services().shownActions.back().second, nullptr);
    EXPECT_EQ(Services().shownActions.back().second->GetKind(), UnitAction::KIND_GENERAL);
    // The wait is done and leaves the plan: the move is shown.
    ai->StopCurrentAction();
    unit->UpdateStrategicPath(32.0f);
    ASSERT_NE(unit->GetDisplayedAction(), nullptr);
    EXPECT_EQ(unit->GetDisplayedAction()->GetKind(), UnitAction::KIND_MOVEMENT);
    EXPECT_EQ(const_cast<UnitAction*>(unit->GetDisplayedAction())->GetDestination(),
              qlr::Vector3(100.0f, 0.0f, 0.0f));
    ai->ClearAllActions();
    unit->UpdateStrategicPath(32.0f);
    EXPECT_EQ(unit->GetDisplayedAction(), nullptr);
    ASSERT_FALSE(Services().shownActions.empty());
    EXPECT_EQ(Services().shownActions.back().second, nullptr);
}

} // namespace
