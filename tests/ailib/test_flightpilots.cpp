// The aircraft motion controller and the flight pilots: the look-at point
// turned into a facing for a fixed gun, the point taken in any mode and the
// behaviour left behind; the Rizir's cruise climb (a drone's goal is never
// raised); the look-ahead over terrain (a drone rises to the highest probe,
// a Rizir climbs straight up, nothing ends above the ceiling) and around a
// contact; the Rizir's departure latch, its facing throttle, its carrier
// range and its action area.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AILib/AircraftMotionController.h"
#include "AILib/CruiseAltitudePilot.h"
#include "AILib/FlightLookAheadPilot.h"
#include "AILib/RizirApproachPilot.h"
#include "AILib/UnitAI/MotionPlanner.h"
#include "flight_pilot_fixture.h"
#include "support/ai_event_test_queue.h"

namespace {

using flight_test::Aircraft;
using flight_test::ExpectFlightNear;
using flight_test::Ground;
using qlr::Vector3;

class FlightPilotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIEventQueue::Choose(&queue);
        auto shape = std::make_unique<Ground>();
        ground = shape.get();
        world.manager->GetNavShapes()->Add(std::move(shape));
    }
    void TearDown() override { AIEventQueue::Choose(nullptr); }

    static MotionGoal GoalAt(const Vector3& point)
    {
        MotionGoal goal;
        goal.point = goal.nextPoint = point;
        return goal;
    }

    ai_test::TestEventQueue queue;
    ailayers::AIWorld world;
    Ground* ground = nullptr;
};

// ---------------------------------------------------------------------------
// The controller

TEST_F(FlightPilotTest, ALookAtPointBecomesAFacingTurnedByThePitchTheFixedGunLacks)
{
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 lookAt;
        Vector3 gunAxis; // null: no weapon
        bool fire;
        Vector3 expected;
    };
    const Case cases[] = {
        {"no weapon: straight at the point", {100, 0, 0}, {0, 0, 0}, false, {r, 0, -r}},
        {"a weapon that may not fire counts as none", {100, 0, 0}, {1, 0, 0}, false, {r, 0, -r}},
        // The level gun lacks 45 degrees of pitch: the facing turns by it
        // about the world's y axis.
        {"level gun, point 45 degrees down ahead", {100, 0, 0}, {1, 0, 0}, true, {0, 0, -1}},
        {"behind (x < 0) the turn is mirrored", {-100, 0, 0}, {-1, 0, 0}, true, {0, 0, -1}},
        {"a gun already pitched at the point turns nothing", {100, 0, 0}, {r, 0, -r}, true, {r, 0, -r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft unit(true, {0, 0, 100});
        AIWeapon weapon(nullptr, 100.0f, 1, nullptr);
        qlr::Matrix43 gun(true);
        gun.m[0] = c.gunAxis;
        gun.m[3] = Vector3(0, 0, 100);
        weapon.SetWeaponMatrix(&gun);
        if (!c.fire)
            weapon.EnableAutoFire(false);
        if (c.gunAxis.x != 0.0f || c.gunAxis.z != 0.0f)
            unit.face.weapons.push_back(&weapon);
        AircraftMotionController controller(*unit.object, unit.face);
        unit.Request().SetPoint({500, 0, 100});
        unit.Request().SetLookAtPoint(c.lookAt);
        controller.Process(*unit.object, unit.Request(), unit.Answer(), 0.1f);
        ExpectFlightNear(unit.Request().GetOrientation(), c.expected);
        ExpectFlightNear(controller.GetPlanner().GetOrientation(), c.expected);
        EXPECT_TRUE(MotionGoal::IsSmallVector(unit.Request().GetLookAtPoint())) << "the look-at point is used up";
    }
}

TEST_F(FlightPilotTest, TheControllerTakesThePointInAnyModeAndLeavesTheBehaviourBehind)
{
    Aircraft unit(false, {0, 0, 100});
    Aircraft other(false, {900, 0, 100});
    AircraftMotionController controller(*unit.object, unit.face);
    // A request on an object (mode 0) is not empty: its point still leads.
    unit.Request().SetPoint({500, 0, 100});
    unit.Request().SetMode(MoveTarget::kModeNone);
    unit.Request().SetTargetObject(other.object);
    unit.Request().AddBehaviour(0x40);
    ASSERT_FALSE(unit.Request().IsEmpty());
    controller.Process(*unit.object, unit.Request(), unit.Answer(), 0.1f);
    ExpectFlightNear(controller.GetPlanner().GetGoal().point, {500, 0, 100});
    EXPECT_EQ(unit.Answer().GetBehaviour(), 0u);

    // An empty request stops the planned velocity and steers nowhere.
    unit.Request().Reset();
    unit.Answer().GetState().velocity = Vector3(10, 0, 0);
    controller.Process(*unit.object, unit.Request(), unit.Answer(), 0.1f);
    EXPECT_TRUE(controller.GetPlanner().GetGoal().IsEmpty());
    ExpectFlightNear(unit.Answer().GetState().velocity, {0, 0, 0});
}

// ---------------------------------------------------------------------------
// Cruise altitude

TEST_F(FlightPilotTest, OnlyARizirOnALongFlatLegClimbsToCruiseHeight)
{
    struct Case {
        const char* name;
        bool rizir;
        bool autoLevel;
        float groundHeight;
        Vector3 at;
        Vector3 goal;
        float expectedZ;
    };
    const Case cases[] = {
        {"Rizir, level goal far away: 640 above the ground", true, true, 0, {0, 0, 100}, {2000, 0, 100}, 640},
        {"over raised ground the climb counts from it", true, true, 300, {0, 0, 400}, {2000, 0, 400}, 940},
        {"above cruise height it sinks to it", true, true, 0, {0, 0, 1000}, {3000, 0, 1000}, 640},
        {"a drone is never raised", false, true, 0, {0, 0, 100}, {2000, 0, 100}, 100},
        {"the flight level is not the pilot's to choose", true, false, 0, {0, 0, 100}, {2000, 0, 100}, 100},
        {"a steep leg (ratio 1.5 or less) keeps its height", true, true, 0, {0, 0, 100}, {300, 0, 300}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->steps = {{-1e6f, c.groundHeight}};
        Aircraft unit(c.rizir, c.at);
        unit.face.autoLevel = c.autoLevel;
        CruiseAltitudePilot pilot(*unit.object, unit.face);
        MotionGoal goal = GoalAt(c.goal);
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        EXPECT_FLOAT_EQ(goal.point.z, c.expectedZ);
        EXPECT_FLOAT_EQ(goal.point.x, c.goal.x);
    }
    // An empty goal stays empty.
    Aircraft unit(true, {0, 0, 100});
    CruiseAltitudePilot pilot(*unit.object, unit.face);
    MotionGoal goal;
    MotionFacing facing;
    Vector3 orientation(0, 0, 0);
    pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
    EXPECT_TRUE(goal.IsEmpty());
}

// ---------------------------------------------------------------------------
// Look-ahead

TEST_F(FlightPilotTest, TheLookAheadRisesOverTerrainADroneToTheHighestProbeARizirStraightUp)
{
    // The unit at (0, 0, 100) heads for (1000, 0, 100): the goal is set 640
    // ahead and the probes ask there, 1000 and 2000 further on; clearance 50.
    struct Case {
        const char* name;
        bool rizir;
        float ridgeAt;
        float ceiling;
        Vector3 expected;
    };
    const Case cases[] = {
        {"flat ground well below: 640 ahead at its height", false, 1e6f, 32000, {640, 0, 100}},
        {"flat ground, a Rizir likewise", true, 1e6f, 32000, {640, 0, 100}},
        {"drone, ridge under the look-ahead point", false, 500, 32000, {640, 0, 350}},
        {"Rizir, ridge under the look-ahead point: straight up", true, 500, 32000, {0, 0, 1100}},
        {"drone, ridge beyond (second probe)", false, 1500, 32000, {640, 0, 350}},
        {"Rizir, ridge beyond: rises like a drone", true, 1500, 32000, {640, 0, 350}},
        {"drone under a low ceiling", false, 500, 200, {640, 0, 200}},
        {"Rizir under a low ceiling", true, 500, 200, {0, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->steps = {{c.ridgeAt, 300.0f}};
        Aircraft unit(c.rizir, {0, 0, 100});
        unit.info.flightHeight = 50.0f;
        unit.info.heightLimit = c.ceiling;
        FlightLookAheadPilot pilot(*unit.object, unit.face);
        MotionGoal goal = GoalAt({1000, 0, 100});
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        ExpectFlightNear(goal.point, c.expected);
        EXPECT_LE(goal.point.z, c.ceiling);
        ExpectFlightNear(orientation, {1, 0, 0});
    }
}

TEST_F(FlightPilotTest, TheLookAheadSidestepsTheMostUrgentContactTurningOffOneMetHeadOn)
{
    struct Case {
        const char* name;
        Vector3 escape;
        float time;
        Vector3 expectedDirection;
    };
    const float wt = 1.0f - 1.0f / 5.0f;
    const Case cases[] = {
        {"from the side: bent toward the escape by 1 - t / r", {0, 1, 0}, 1.0f, Vector3(1, wt, 0).Normalized()},
        {"head-on: the escape is turned 60 degrees first",
         {-1, 0, 0},
         1.0f,
         Vector3(1 - 0.5f * wt, 0.8660254f * wt, 0).Normalized()},
        {"later than the reaction time: no sidestep", {0, 1, 0}, 6.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->steps.clear();
        Aircraft unit(false, {0, 0, 100});
        unit.object->GetAvoidanceState().StoreObstacle({{50, 0, 100}, c.escape, c.time}, queue.now);
        FlightLookAheadPilot pilot(*unit.object, unit.face);
        MotionGoal goal = GoalAt({1000, 0, 100});
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        ExpectFlightNear(goal.point, Vector3(0, 0, 100) + c.expectedDirection * 640.0f);
    }
}

TEST_F(FlightPilotTest, AContactWithAnotherObjectReactsByItsTypesTimeAndADeadOneIsPassedOver)
{
    // The other is of type 4 (a drone's object here), for which the unit
    // reacts within 2 s; the default entry would give 5 s.
    struct Case {
        const char* name;
        float health;
        float time;
        bool sidesteps;
        float weight;
    };
    const Case cases[] = {
        {"alive, within its type's time", 1.0f, 1.0f, true, 1.0f - 1.0f / 2.0f},
        {"alive, beyond its type's time (within the default's)", 1.0f, 3.0f, false, 0.0f},
        {"dead", 0.0f, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->steps.clear();
        Aircraft unit(true, {0, 0, 100});
        Aircraft other(false, {60, 0, 100});
        other.object->SetHealth(c.health);
        unit.object->GetCollisionRecord()->AddSteering(CollisionSteeringEntry::Timed(4, 2.0f, true, true));
        CollisionWarning warning;
        warning.other = ObjectRef(other.object);
        warning.point = Vector3(60, 0, 100);
        warning.direction = Vector3(0, 1, 0);
        warning.time = c.time;
        unit.object->GetAvoidanceState().StoreCollision(warning, queue.now);
        FlightLookAheadPilot pilot(*unit.object, unit.face);
        MotionGoal goal = GoalAt({1000, 0, 100});
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        const Vector3 expected = c.sidesteps ? Vector3(1, c.weight, 0).Normalized() : Vector3(1, 0, 0);
        ExpectFlightNear(goal.point, Vector3(0, 0, 100) + expected * 640.0f);
        unit.object->GetAvoidanceState().Release();
    }
}

TEST_F(FlightPilotTest, TheLookAheadLeavesTheGoalWithCollisionCheckingOffOrNoGoal)
{
    ground->steps = {{500, 300.0f}};
    Aircraft unit(false, {0, 0, 100});
    unit.object->GetCollisionRecord()->enabled = false;
    FlightLookAheadPilot pilot(*unit.object, unit.face);
    MotionGoal goal = GoalAt({1000, 0, 100});
    MotionFacing facing;
    Vector3 orientation(0, 0, 0);
    pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
    ExpectFlightNear(goal.point, {1000, 0, 100});

    unit.object->GetCollisionRecord()->enabled = true;
    MotionGoal none;
    pilot.Apply(*unit.object, none, facing, orientation, 0.1f);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(FlightPilotWithoutShapes, WithNoNavigationShapesTheLookAheadDropsToHeightZero)
{
    ai_test::TestEventQueue queue;
    AIEventQueue::Choose(&queue);
    {
        Aircraft unit(false, {0, 0, 100});
        FlightLookAheadPilot pilot(*unit.object, unit.face);
        MotionGoal goal;
        goal.point = goal.nextPoint = Vector3(1000, 0, 100);
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        ExpectFlightNear(goal.point, {640, 0, 0});
    }
    AIEventQueue::Choose(nullptr);
}

// ---------------------------------------------------------------------------
// Rizir approach

TEST_F(FlightPilotTest, AGoalStraightAboveAFastRizirLatchesADepartureUntilItSlowsOrTurnsBack)
{
    Aircraft unit(true, {0, 0, 100});
    RizirApproachPilot pilot(*unit.object, unit.face);
    struct Step {
        const char* name;
        Vector3 velocity;
        bool latched;
    };
    const Step steps[] = {
        {"128 across is not fast enough", {128, 0, 0}, false},
        {"faster than 128: departs", {200, 0, 30}, true},
        {"still above 64: keeps departing", {65, 0, 0}, true},
        {"64 or less: the latch lets go", {64, 0, 0}, false},
        {"fast again", {200, 0, 0}, true},
        {"turned back: lets go", {-150, 0, 0}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        unit.Place({0, 0, 100}, 90.0f, s.velocity);
        MotionGoal goal = GoalAt({0, 0, 600});
        MotionFacing facing;
        facing.speed = 1.0f;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        EXPECT_EQ(pilot.IsLatched(), s.latched);
        if (s.latched) {
            ExpectFlightNear(goal.point, Vector3(0, 0, 100) - pilot.GetLatchDirection() * 320.0f);
            ExpectFlightNear(orientation, {0, 1, 0}, 1e-5f);
        } else {
            ExpectFlightNear(goal.point, {0, 0, 600});
        }
        EXPECT_FLOAT_EQ(facing.speed, 1.0f) << "a vertical goal is never throttled by facing";
    }
    ExpectFlightNear(pilot.GetLatchDirection(), {1, 0, 0});
}

TEST_F(FlightPilotTest, TheThrottleFollowsHowWellTheRizirFacesItsGoalUnclamped)
{
    const float cos30 = std::cos(30.0f * 3.1415927f / 180.0f);
    struct Case {
        const char* name;
        float goalBearing; // degrees from the nose
        float nextDistance;
        float expected;
    };
    const Case cases[] = {
        {"30 degrees off within 320 of the next point: a crawl", 30, 300, 0.05f},
        {"30 degrees off beyond 320: the ramp", 30, 330, 0.05f + 0.95f * (cos30 - 0.4f) * 2.5f},
        {"dead ahead far out: 1.475, not clamped", 0, 2000, 1.475f},
        {"dead ahead near: passes 0.9", 0, 100, 1.475f},
        {"70 degrees off (k below 0.4): a crawl", 70, 2000, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft unit(true, {0, 0, 100});
        RizirApproachPilot pilot(*unit.object, unit.face);
        const float b = c.goalBearing * 3.1415927f / 180.0f;
        MotionGoal goal = GoalAt(Vector3(std::cos(b), std::sin(b), 0) * 1000.0f + Vector3(0, 0, 100));
        goal.nextPoint = Vector3(std::cos(b), std::sin(b), 0) * c.nextDistance + Vector3(0, 0, 100);
        MotionFacing facing;
        facing.speed = 1.0f;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        EXPECT_NEAR(facing.speed, c.expected, 1e-4f);
        ExpectFlightNear(orientation, {std::cos(b), std::sin(b), 0});
    }
    EXPECT_NEAR(RizirApproachPilot::FacingFactor(cos30, false), 1.157f, 1e-3f);
}

TEST_F(FlightPilotTest, AGoalLeadingOutOfTheCarriersRangeSlowsTheRizirAndFurtherOutIsDropped)
{
    // Telemetry 30: a range of 100 * 30 - 2400 = 600 about the carrier at
    // the origin; the goal is dropped 1200 beyond that.
    struct Case {
        const char* name;
        float unitX;
        float goalX;
        float expectedSpeed; // -1: goal cleared
    };
    const Case cases[] = {
        {"inside the range", 500, 2000, 1.475f},
        {"outside, leading further out: slowed", 1000, 2000, 1.475f * 0.3f},
        {"outside, leading back in: untouched", 1000, 200, 1.475f},
        {"beyond range + 1200: the goal goes", 2000, 3000, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft unit(true, {c.unitX, 0, 100});
        const float heading = c.goalX > c.unitX ? 0.0f : 180.0f;
        unit.Place({c.unitX, 0, 100}, heading);
        unit.face.hasCarrier = true;
        unit.face.telemetry = 30.0f;
        RizirApproachPilot pilot(*unit.object, unit.face);
        MotionGoal goal = GoalAt({c.goalX, 0, 100});
        MotionFacing facing;
        facing.speed = 1.0f;
        Vector3 orientation = unit.entity.matrix.m[0];
        pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
        if (c.expectedSpeed < 0.0f) {
            EXPECT_TRUE(goal.IsEmpty());
        } else {
            EXPECT_NEAR(facing.speed, c.expectedSpeed, 1e-4f);
            EXPECT_FALSE(goal.IsEmpty());
        }
    }
}

TEST_F(FlightPilotTest, AGoalOutsideTheActionAreaIsPulledOntoItsEdge)
{
    Aircraft unit(true, {0, 0, 100});
    RizirApproachPilot pilot(*unit.object, unit.face);
    MotionFacing facing;
    Vector3 orientation(1, 0, 0);
    unit.Request().SetActionArea({100, 0, 0}, 200.0f);
    MotionGoal goal = GoalAt({1000, 0, 50});
    pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
    ExpectFlightNear(goal.point, {300, 0, 50});
    // Inside, or with no area, the goal stays.
    goal = GoalAt({250, 0, 50});
    pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
    ExpectFlightNear(goal.point, {250, 0, 50});
    unit.Request().SetActionArea({0, 0, 0}, 10.0f);
    goal = GoalAt({1000, 0, 50});
    pilot.Apply(*unit.object, goal, facing, orientation, 0.1f);
    ExpectFlightNear(goal.point, {1000, 0, 50});
}

// The Rizir's chain as the planner runs it: a far level goal over flat
// ground ends 640 ahead at cruise height, and the facing throttle applies.
TEST_F(FlightPilotTest, TheRizirsPilotsTogetherSetACruiseGoalAheadAndThrottle)
{
    ground->steps = {{-1e6f, 0.0f}};
    Aircraft unit(true, {0, 0, 100});
    unit.object->SetMaxSpeed(200.0f);
    auto controller = std::make_unique<AircraftMotionController>(*unit.object, unit.face);
    controller->GetPlanner().AddModifier(std::make_unique<CruiseAltitudePilot>(*unit.object, unit.face));
    controller->GetPlanner().AddModifier(std::make_unique<FlightLookAheadPilot>(*unit.object, unit.face));
    controller->GetPlanner().AddModifier(std::make_unique<RizirApproachPilot>(*unit.object, unit.face));
    unit.Request().SetPoint({5000, 0, 100});
    controller->Process(*unit.object, unit.Request(), unit.Answer(), 0.1f);
    const Vector3 expected = Vector3(0, 0, 100) + Vector3(5000, 0, 540).Normalized() * 640.0f;
    ExpectFlightNear(controller->GetPlanner().GetGoal().point, expected, 1e-2f);
    // The look-ahead faced it level along x: k = 1, the full ramp.
    EXPECT_NEAR(controller->GetPlanner().GetFacing().speed, 200.0f * 1.475f, 1e-2f);
}

} // namespace
