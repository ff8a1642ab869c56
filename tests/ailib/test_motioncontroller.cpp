// The motion controller with its planner and the waypoint steering: what
// the modifiers are handed and in which order, what an object that may not
// move gets, how the velocity and the angles are planned, where the
// waypoint steering puts the goal and when it reports a move reached, and a
// unit driven by its own plan until it arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/MotionPlanner.h"
#include "AILib/UnitAI/WaypointSteering.h"
#include "motion_test_unit.h"

namespace {

using ai_test::MotionTestUnit;

void ExpectMotionVector(const qlr::Vector3& got, const qlr::Vector3& expected, const char* what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

// Records what it was handed, then applies an edit of its own.
struct SeenByModifier {
    std::string name;
    MotionGoal goal;
    MotionFacing facing;
    qlr::Vector3 orientation;
};

struct RecordingModifier : MotionModifier {
    std::vector<SeenByModifier>* log;
    std::string name;
    float speedFactor;
    explicit RecordingModifier(std::vector<SeenByModifier>* l, std::string n, float factor = 1.0f)
        : log(l), name(std::move(n)), speedFactor(factor)
    {
    }
    void Apply(ChannelOwner&, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation, float) override
    {
        log->push_back({name, goal, facing, orientation});
        facing.speed *= speedFactor;
    }
};

// Rewrites the goal, the facing and the orientation to fixed values.
struct FixedModifier : MotionModifier {
    MotionGoal goal;
    MotionFacing facing;
    qlr::Vector3 orientation{0.0f, 0.0f, 0.0f};
    void Apply(ChannelOwner&, MotionGoal& g, MotionFacing& f, qlr::Vector3& o, float) override
    {
        g = goal;
        f = facing;
        o = orientation;
    }
};

constexpr float kPlannerTestPi = 3.14159265f;

} // namespace

TEST(MotionControllerTest, HandsTheRequestToTheModifiersInOrderAndFinishesTheAnswer)
{
    MotionTestUnit unit(1);
    std::vector<SeenByModifier> log;
    unit.Controller().GetPlanner().AddModifier(std::make_unique<RecordingModifier>(&log, "first", 0.5f));
    unit.Controller().GetPlanner().AddModifier(std::make_unique<RecordingModifier>(&log, "second"));
    unit.Controller().GetPlanner().AddModifier(nullptr);
    EXPECT_EQ(unit.Controller().GetPlanner().GetModifierCount(), 2u);
    unit.Answer().GetState().speedScale = 200.0f;

    unit.Request().SetPoint(qlr::Vector3(1000.0f, 0.0f, 0.0f));
    unit.Request().SetSpeed(0.5f);
    unit.Request().SetOrientation(qlr::Vector3(0.0f, 1.0f, 0.0f));
    unit.Request().AddBehaviour(0x24);
    unit.Step(0.1f);

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "first");
    ExpectMotionVector(log[0].goal.point, qlr::Vector3(1000.0f, 0.0f, 0.0f), "the goal starts at the destination");
    ExpectMotionVector(log[0].goal.nextPoint, qlr::Vector3(1000.0f, 0.0f, 0.0f), "with no point after it");
    ExpectMotionVector(log[0].goal.direction, qlr::Vector3(0.0f, 0.0f, 0.0f), "and no heading");
    EXPECT_FLOAT_EQ(log[0].facing.speed, 100.0f) << "the speed factor times the speed scale";
    ExpectMotionVector(log[0].orientation, qlr::Vector3(0.0f, 1.0f, 0.0f), "the requested orientation");
    EXPECT_EQ(log[1].name, "second");
    EXPECT_FLOAT_EQ(log[1].facing.speed, 50.0f) << "a later modifier sees the earlier one's edit";
    EXPECT_FLOAT_EQ(unit.Controller().GetPlanner().GetSpeed(), 100.0f);

    const MotionOutput& answer = unit.Answer();
    ExpectMotionVector(answer.GetState().velocity, qlr::Vector3(50.0f, 0.0f, 0.0f), "velocity at the facing's speed");
    EXPECT_FLOAT_EQ(answer.GetSpeed(), 50.0f);
    ExpectMotionVector(answer.GetDirection(), qlr::Vector3(1.0f, 0.0f, 0.0f), "direction");
    ExpectMotionVector(answer.GetAxis(), qlr::Vector3(0.0f, 1.0f, 0.0f), "the axis faces the orientation");
    EXPECT_EQ(answer.GetBehaviour(), 0x24u);
    EXPECT_TRUE(unit.Request().IsEmpty()) << "the channel reset its one-shot request";
}

TEST(MotionControllerTest, RequestsWithoutADestinationStopTheUnit)
{
    const struct {
        const char* name;
        int mode;
        bool namesObject;
        qlr::Vector3 point;
    } cases[] = {
        {"empty request", MoveTarget::kModeNone, false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
        {"mode 0 naming an object plans toward the origin", MoveTarget::kModeNone, true,
         qlr::Vector3(500.0f, 0.0f, 0.0f)},
        {"point at the origin", MoveTarget::kModePoint, false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionTestUnit unit(1);
        unit.navPoint = qlr::Vector3(100.0f, 100.0f, 0.0f);
        std::vector<SeenByModifier> log;
        unit.Controller().GetPlanner().AddModifier(std::make_unique<RecordingModifier>(&log, "m"));
        unit.Answer().GetState().speedScale = 100.0f;
        unit.Answer().GetState().velocity = qlr::Vector3(30.0f, 0.0f, 0.0f);
        MotionTestUnit target(1);
        unit.Request().SetMode(c.mode);
        if (c.namesObject)
            unit.Request().SetTargetObject(&target);
        unit.Step(0.1f);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].goal.IsEmpty());
        ExpectMotionVector(unit.Answer().GetState().velocity, qlr::Vector3(0.0f, 0.0f, 0.0f), "velocity");
        EXPECT_EQ(unit.Answer().GetSpeed(), 0.0f);
    }
}

TEST(MotionControllerTest, AnObjectThatMayNotMoveHasNothingToSteerBy)
{
    for (const bool withInfo : {true, false}) {
        SCOPED_TRACE(withInfo ? "movement class 0" : "no navigation info");
        MotionTestUnit unit(0);
        unit.hasInfo = withInfo;
        std::vector<SeenByModifier> log;
        unit.Controller().GetPlanner().AddModifier(std::make_unique<RecordingModifier>(&log, "m"));
        unit.Answer().GetState().speedScale = 100.0f;
        unit.Request().SetPoint(qlr::Vector3(1000.0f, 0.0f, 0.0f));
        unit.Request().SetOrientation(qlr::Vector3(0.0f, 1.0f, 0.0f));
        unit.Step(0.1f);
        ASSERT_EQ(log.size(), 1u) << "the modifiers still run";
        EXPECT_TRUE(log[0].goal.IsEmpty());
        EXPECT_EQ(log[0].facing.speed, 0.0f);
        ExpectMotionVector(log[0].orientation, qlr::Vector3(0.0f, 0.0f, 0.0f), "orientation");
        EXPECT_EQ(unit.Answer().GetSpeed(), 0.0f);
        ExpectMotionVector(unit.Answer().GetAxis(), qlr::Vector3(0.0f, 0.0f, 0.0f), "no turn");
    }
}

TEST(MotionPlannerTest, PlansVelocityAndAnglesFromWhatTheModifiersLeave)
{
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        int movementClass;
        qlr::Vector3 goalPoint;
        qlr::Vector3 facingVector;
        float facingSpeed;
        qlr::Vector3 orientation;
        float turnRate;
        float startAngle1;
        qlr::Vector3 velocity;
        float angle1;
        float angle2;
    } cases[] = {
        {"straight at the point", 2, qlr::Vector3(200.0f, 100.0f, 0.0f), zero, 10.0f, zero, 0.0f, 0.0f,
         qlr::Vector3(10.0f, 0.0f, 0.0f), 0.0f, 0.0f},
        {"slowed so one slice ends at the point", 2, qlr::Vector3(105.0f, 100.0f, 0.0f), zero, 100.0f, zero, 0.0f,
         0.0f, qlr::Vector3(50.0f, 0.0f, 0.0f), 0.0f, 0.0f},
        {"along the facing's vector", 2, qlr::Vector3(200.0f, 100.0f, 0.0f), qlr::Vector3(0.0f, 3.0f, 0.0f), 20.0f,
         zero, 0.0f, 0.0f, qlr::Vector3(0.0f, 20.0f, 0.0f), kPlannerTestPi / 2.0f, 0.0f},
        {"a negative speed stands", 2, qlr::Vector3(200.0f, 100.0f, 0.0f), zero, -5.0f, zero, 0.0f, 1.0f, zero, 1.0f,
         0.0f},
        {"faces the orientation, not the way it moves", 2, qlr::Vector3(200.0f, 100.0f, 0.0f), zero, 10.0f,
         qlr::Vector3(-1.0f, 0.0f, 0.0f), 0.0f, 0.0f, qlr::Vector3(10.0f, 0.0f, 0.0f), kPlannerTestPi, 0.0f},
        {"climbing lowers the elevation angle", 2, qlr::Vector3(100.0f, 100.0f, 100.0f), zero, 10.0f, zero, 0.0f,
         0.0f, qlr::Vector3(0.0f, 0.0f, 10.0f), 0.0f, -kPlannerTestPi / 2.0f},
        {"the turn rate limits the turn", 2, qlr::Vector3(100.0f, 200.0f, 0.0f), zero, 10.0f, zero, 2.0f, 0.0f,
         qlr::Vector3(0.0f, 10.0f, 0.0f), 0.2f, 0.0f},
        // The goal lies at -2.8 radians: from 3.1 the short way is up, past pi.
        {"turns the short way across the back", 2, qlr::Vector3(5.7778f, 66.5012f, 0.0f), zero, 10.0f, zero, 2.0f,
         3.1f, qlr::Vector3(-9.4222f, -3.3499f, 0.0f), 3.3f - 2.0f * kPlannerTestPi, 0.0f},
        {"a ground unit plans on the ground", 1, qlr::Vector3(200.0f, 100.0f, 100.0f), zero, 10.0f, zero, 0.0f,
         0.0f, qlr::Vector3(10.0f, 0.0f, 0.0f), 0.0f, 0.0f},
        {"no goal keeps the angles", 2, zero, zero, 10.0f, zero, 0.0f, 0.7f, zero, 0.7f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionTestUnit unit(c.movementClass);
        unit.navPoint = qlr::Vector3(100.0f, 100.0f, 0.0f);
        auto fixed = std::make_unique<FixedModifier>();
        fixed->goal.point = c.goalPoint;
        fixed->facing.vector = c.facingVector;
        fixed->facing.speed = c.facingSpeed;
        fixed->orientation = c.orientation;
        MotionPlanner planner;
        planner.AddModifier(std::move(fixed));
        MotionState state;
        state.speedScale = 1.0f;
        state.value0 = c.turnRate;
        state.angle1 = c.startAngle1;
        planner.Update(unit, qlr::Vector3(1.0f, 1.0f, 1.0f), qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f, state, 0.1f);
        ExpectMotionVector(state.velocity, c.velocity, "velocity", 0.02f);
        EXPECT_NEAR(state.angle1, c.angle1, 1e-3f);
        EXPECT_NEAR(state.angle2, c.angle2, 1e-3f);
    }
}

TEST(WaypointSteeringTest, LooksAheadOutOfRangeAndArrivesWithinIt)
{
    const qlr::Vector3 from(1000.0f, 1000.0f, 0.0f);
    // Arrival radius 100: the range is 150.
    const struct {
        const char* name;
        int movementClass;
        qlr::Vector3 destination;
        std::vector<qlr::Vector3> waypoints;
        int moveId;
        qlr::Vector3 goal;
        bool reached;
    } cases[] = {
        {"far: 640 toward the destination", 1, qlr::Vector3(4000.0f, 1000.0f, 0.0f), {}, 3,
         qlr::Vector3(1640.0f, 1000.0f, 0.0f), false},
        {"far and diagonal: still exactly 640", 1, qlr::Vector3(4000.0f, 5000.0f, 0.0f), {}, 3,
         from + qlr::Vector3(384.0f, 512.0f, 0.0f), false},
        {"within range: the destination itself, reached", 1, qlr::Vector3(1100.0f, 1100.0f, 0.0f), {}, 3,
         qlr::Vector3(1100.0f, 1100.0f, 0.0f), true},
        {"on the range's edge counts as inside", 1, qlr::Vector3(1150.0f, 1000.0f, 0.0f), {}, 3,
         qlr::Vector3(1150.0f, 1000.0f, 0.0f), true},
        {"within range without a ticket", 1, qlr::Vector3(1100.0f, 1000.0f, 0.0f), {}, -1,
         qlr::Vector3(1100.0f, 1000.0f, 0.0f), false},
        {"class 1 ignores height", 1, qlr::Vector3(1000.0f, 1100.0f, 5000.0f), {}, 3,
         qlr::Vector3(1000.0f, 1100.0f, 5000.0f), true},
        {"class 2 measures height too", 2, qlr::Vector3(1000.0f, 1000.0f, 5000.0f), {}, 3,
         qlr::Vector3(1000.0f, 1000.0f, 640.0f), false},
        {"steers 640 toward the first waypoint", 1, qlr::Vector3(5000.0f, 1000.0f, 0.0f),
         {qlr::Vector3(1000.0f, 3000.0f, 0.0f), qlr::Vector3(3000.0f, 3000.0f, 0.0f)}, 3,
         qlr::Vector3(1000.0f, 1640.0f, 0.0f), false},
        {"at a waypoint far from the destination: not reached", 1, qlr::Vector3(5000.0f, 1000.0f, 0.0f),
         {qlr::Vector3(1050.0f, 1000.0f, 0.0f)}, 3, qlr::Vector3(1640.0f, 1000.0f, 0.0f), false},
        {"near the destination the waypoint is the goal, reached", 1, qlr::Vector3(1100.0f, 1000.0f, 0.0f),
         {qlr::Vector3(2000.0f, 1000.0f, 0.0f)}, 3, qlr::Vector3(2000.0f, 1000.0f, 0.0f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionTestUnit unit(c.movementClass, 100.0f);
        unit.navPoint = from;
        unit.moves[3] = false;
        unit.Request().SetMoveId(c.moveId);
        qlr::Array<qlr::Vector3> waypoints;
        for (const qlr::Vector3& w : c.waypoints)
            waypoints.Insert(w);
        unit.Request().AppendWaypoints(waypoints);
        WaypointSteering steering(unit);
        MotionGoal goal;
        goal.point = c.destination;
        MotionFacing facing;
        qlr::Vector3 orientation(0.0f, 0.0f, 0.0f);
        steering.Apply(unit, goal, facing, orientation, 0.1f);
        ExpectMotionVector(goal.point, c.goal, "goal point");
        ExpectMotionVector(goal.nextPoint, c.goal, "next point");
        ExpectMotionVector(goal.direction, c.goal - from, "direction");
        ExpectMotionVector(goal.nextDirection, c.goal - from, "next direction");
        EXPECT_EQ(unit.IsReached(3), c.reached);
    }
}

TEST(WaypointSteeringTest, LeavesTheGoalAloneWhenItHasNothingToSteerBy)
{
    const struct {
        const char* name;
        int movementClass;
        bool withChannel;
        qlr::Vector3 destination;
    } cases[] = {
        {"movement class 3", 3, true, qlr::Vector3(4000.0f, 0.0f, 0.0f)},
        {"movement class 0", 0, true, qlr::Vector3(4000.0f, 0.0f, 0.0f)},
        {"no motion channel", 1, false, qlr::Vector3(4000.0f, 0.0f, 0.0f)},
        {"empty goal", 1, true, qlr::Vector3(0.0005f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionTestUnit unit(c.movementClass, 100.0f, c.withChannel);
        unit.moves[3] = false;
        if (c.withChannel)
            unit.Request().SetMoveId(3);
        WaypointSteering steering(unit);
        MotionGoal goal;
        goal.point = c.destination;
        goal.nextPoint = qlr::Vector3(7.0f, 7.0f, 7.0f);
        MotionFacing facing;
        qlr::Vector3 orientation(0.0f, 0.0f, 0.0f);
        steering.Apply(unit, goal, facing, orientation, 0.1f);
        ExpectMotionVector(goal.point, c.destination, "point untouched", 1e-6f);
        ExpectMotionVector(goal.nextPoint, qlr::Vector3(7.0f, 7.0f, 7.0f), "next point untouched", 1e-6f);
        EXPECT_FALSE(unit.IsReached(3));
    }
}

TEST(WaypointSteeringTest, AUnitFollowsItsWaypointsAndArrives)
{
    MotionTestUnit unit(1, 64.0f);
    unit.Controller().GetPlanner().AddModifier(std::make_unique<WaypointSteering>(unit));
    unit.Answer().GetState().speedScale = 400.0f;
    unit.moves[7] = false;
    const qlr::Vector3 destination(3000.0f, 2000.0f, 0.0f);
    std::vector<qlr::Vector3> route = {qlr::Vector3(3000.0f, 0.0f, 0.0f), destination};
    bool passedCorner = false;
    int updates = 0;
    for (; updates < 400 && !unit.IsReached(7); ++updates) {
        // A route follower's part: a waypoint within reach is dropped.
        if (route.size() > 1 && qlr::Vector3::Distance(unit.navPoint, route.front()) < 64.0f) {
            route.erase(route.begin());
            passedCorner = true;
        }
        unit.Request().SetPoint(destination);
        unit.Request().SetMoveId(7);
        qlr::Array<qlr::Vector3> waypoints;
        for (const qlr::Vector3& w : route)
            waypoints.Insert(w);
        unit.Request().AppendWaypoints(waypoints);
        unit.Step(0.1f);
    }
    EXPECT_TRUE(unit.IsReached(7));
    EXPECT_TRUE(passedCorner) << "it went by the corner, not straight";
    EXPECT_LE(qlr::Vector3::Distance(unit.navPoint, destination), 1.5f * 64.0f + 1e-3f);
    EXPECT_GT(updates, 110) << "5000 units at 400 a second take some 125 updates";
}
