// The Roridu's pilots and its chain: the yield pilot's factor by time to
// closest approach, whom it yields to (following, head-on, crossing, the
// random value's tie-break, ignored types, slow units); the drive pilot's
// pushes and stuck report with the one flip of its life, backing up, the
// telemetry range, the arrival throttle and the slope rule, the action
// area, the probes (seen from the next update, their rays and the hit
// classification, the rear box shared by every Roridu); the chain's order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIConstantsProvider.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/CollisionRecord.h"
#include "AILib/IdleStance.h"
#include "AILib/Object.h"
#include "AILib/PathSteering.h"
#include "AILib/PilotChain.h"
#include "AILib/PilotMaker.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/RoriduDriveBody.h"
#include "AILib/RoriduDrivePilot.h"
#include "AILib/RoriduYieldPilot.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MotionPlanner.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "support/ai_event_test_queue.h"
#include "support/ai_layers.h"

// Named: the unity build joins this file with others.
namespace roridupilots {

using qlr::Vector3;

constexpr float kPi = 3.14159265f;

Vector3 Heading(float degrees)
{
    return Vector3(std::cos(degrees * kPi / 180.0f), std::sin(degrees * kPi / 180.0f), 0.0f);
}

// A unit's entity turned to its forward axis (the transform's first row),
// moving at the velocity the test gives it.
struct TurnedEntity : ailayers::MovingEntity {
    Vector3 forward{1.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        const Vector3 f = forward.Normalized();
        const Vector3 side = Vector3::Cross(Vector3(0.0f, 0.0f, 1.0f), f).Normalized();
        out[0] = f;
        out[1] = side;
        out[2] = Vector3::Cross(f, side);
        out[3] = position;
    }
};

struct Body {
    Body(int type, const Vector3& position, const Vector3& velocity, float random)
    {
        entity.position = position;
        entity.velocity = velocity;
        info.movementKind = 1;
        info.arrivalScale = 100.0f;
        object = std::make_unique<Object>(type, &entity);
        object->SetNavigationProfile(&info);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        object->AddChannel(channel);
        object->SetMaxSpeed(100.0f);
        object->SetRandomValue(random, 0.0f);
        object->RefreshSnapshot();
    }
    void Move(const Vector3& position, const Vector3& velocity, const Vector3& forward = {1, 0, 0})
    {
        entity.position = position;
        entity.velocity = velocity;
        entity.forward = forward;
        object->RefreshSnapshot();
    }
    MoveTarget& Request() { return static_cast<MoveTarget&>(*object->GetChannel(ControlChannel::kMotion)->GetInput()); }

    TurnedEntity entity;
    AITuningRecord info;
    std::unique_ptr<Object> object;
};

// The Roridu's collision record.
std::unique_ptr<tideai::CollisionRecord> RoriduRecord()
{
    auto record = std::make_unique<tideai::CollisionRecord>();
    record->defaultSteering = CollisionSteeringEntry::Timed(0, 1.0f, false, true);
    record->AddSteering(CollisionSteeringEntry::Timed(3, 5.0f, false, false));
    record->AddSteering(CollisionSteeringEntry::Ignored(2));
    record->AddSteering(CollisionSteeringEntry::Ignored(8));
    return record;
}

// ---------------------------------------------------------------------------
// Yield pilot

class RoriduYieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIEventQueue::Choose(&queue);
        unit = std::make_unique<Body>(1, Vector3(0, 0, 0), Vector3(100, 0, 0), 3.5f);
        unit->object->SetCollisionRecord(RoriduRecord());
    }
    void TearDown() override
    {
        unit->object->GetAvoidanceState().Release();
        AIEventQueue::Choose(nullptr);
    }
    // The other object, a warning of it due in the time, and the speed the
    // pilot leaves of 10.
    float SpeedWith(Body& other, float time, bool withGoal = true)
    {
        CollisionWarning warning;
        warning.other = ObjectRef(other.object.get());
        warning.point = other.entity.position;
        warning.direction = Vector3(-1, 0, 0);
        warning.time = time;
        unit->object->GetAvoidanceState().StoreCollision(warning, queue.now);
        MotionGoal goal;
        if (withGoal)
            goal.point = goal.nextPoint = Vector3(500, 0, 0);
        MotionFacing facing;
        facing.speed = 10.0f;
        Vector3 orientation;
        RoriduYieldPilot pilot(*unit->object);
        pilot.Apply(*unit->object, goal, facing, orientation, 0.1f);
        unit->object->GetAvoidanceState().Release();
        return facing.speed;
    }

    ai_test::TestEventQueue queue;
    std::unique_ptr<Body> unit;
};

TEST_F(RoriduYieldTest, FollowingAUnitTheSpeedScalesByTheTimeToClosestApproach)
{
    // A unit of type 3 (time 5) 200 ahead, going the same way.
    Body other(3, Vector3(200, 0, 0), Vector3(50, 0, 0), 3.0f);
    const struct {
        float time;
        float speed;
    } cases[] = {
        {0.5f, 0.0f}, {1.5f, 0.0f}, {2.5f, 2.0f}, {4.0f, 5.0f}, {6.5f, 10.0f}, {8.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(SpeedWith(other, c.time), c.speed, 1e-4f);
    }
    // The default entry (time 1) for a type without one: 2.5 s is out.
    Body untyped(5, Vector3(200, 0, 0), Vector3(50, 0, 0), 3.0f);
    EXPECT_NEAR(SpeedWith(untyped, 2.0f), 5.0f, 1e-4f);
    EXPECT_NEAR(SpeedWith(untyped, 2.6f), 10.0f, 1e-4f);
}

TEST_F(RoriduYieldTest, WhomTheRoriduYieldsTo)
{
    // The warning is due in 4 s (factor 0.5 for type 3); the unit drives
    // along x at the origin with random value 3.5.
    const struct {
        const char* name;
        Vector3 at;
        Vector3 velocity;
        float random;
        float speed;
    } cases[] = {
        {"followed, lower random value", {200, 0, 0}, {50, 0, 0}, 3.0f, 5.0f},
        {"well ahead, crossing", {200, 20, 0}, {0, 50, 0}, 3.0f, 5.0f},
        {"head-on, lower random value", {200, 0, 0}, {-50, 0, 0}, 3.0f, 10.0f},
        {"head-on, higher random value", {200, 0, 0}, {-50, 0, 0}, 3.9f, 5.0f},
        // 60 degrees to the side: m = 0.5.
        {"to the side, same way, higher", {100, 173.2f, 0}, {50, 10, 0}, 3.9f, 5.0f},
        {"to the side, same way, lower", {100, 173.2f, 0}, {50, 10, 0}, 3.0f, 10.0f},
        {"to the side, other way, higher", {100, 173.2f, 0}, {-50, 10, 0}, 3.9f, 10.0f},
        {"abeam", {20, 200, 0}, {50, 0, 0}, 3.9f, 10.0f},
        {"behind", {-200, 0, 0}, {50, 0, 0}, 3.9f, 10.0f},
        {"as slow as 16", {200, 0, 0}, {16, 0, 0}, 3.9f, 10.0f},
        {"just faster than 16", {200, 0, 0}, {16.5f, 0, 0}, 3.9f, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Body other(3, c.at, c.velocity, c.random);
        EXPECT_NEAR(SpeedWith(other, 4.0f), c.speed, 1e-4f);
    }
}

TEST_F(RoriduYieldTest, NothingIsYieldedWhereTheRecordOrTheGoalSaySo)
{
    for (int type : {2, 8}) {
        SCOPED_TRACE(type);
        Body ignored(type, Vector3(200, 0, 0), Vector3(50, 0, 0), 3.9f);
        EXPECT_EQ(SpeedWith(ignored, 0.5f), 10.0f);
    }
    Body other(3, Vector3(200, 0, 0), Vector3(50, 0, 0), 3.9f);
    EXPECT_EQ(SpeedWith(other, 0.5f, false), 10.0f) << "no goal";
    unit->object->GetCollisionRecord()->enabled = false;
    EXPECT_EQ(SpeedWith(other, 0.5f), 10.0f) << "collision checking off";
    unit->object->GetCollisionRecord()->enabled = true;
    EXPECT_EQ(SpeedWith(other, 0.5f), 0.0f);
}

// ---------------------------------------------------------------------------
// Drive pilot

// The world as the drive pilot's probes see it, and the shoves it gives.
struct FakeBody : RoriduDriveBody {
    struct Box {
        Vector3 centre;
        Vector3 size;
    };
    struct Ray {
        Vector3 from;
        Vector3 to;
        bool front;
    };

    bool HasPhysics() const override { return physics; }
    float GetMass() const override { return mass; }
    void ApplyImpulse(const Vector3& impulse) override { impulses.push_back(impulse); }
    Vector3 GetTranslation() const override { return translation; }
    bool GetComponentPosition(int index, Vector3& out) const override
    {
        if (index < 0 || index >= componentCount)
            return false;
        out = components[index];
        return true;
    }
    bool GetCarrier(Vector3& at, float& range) const override
    {
        at = carrier;
        range = telemetry;
        return hasCarrier;
    }
    bool IsBoxFree(const Vector3& centre, const Vector3& size, const qlr::Matrix33&) override
    {
        boxes.push_back({centre, size});
        return boxFree;
    }
    bool TraceTerrains(const Vector3&, const Vector3&, Vector3& point, Vector3& normal) override
    {
        point = terrainPoint;
        normal = terrainNormal;
        return terrainBlocks;
    }
    RayHit TraceRay(const Vector3& from, const Vector3& to, bool front) override
    {
        rays.push_back({from, to, front});
        return hit;
    }

    bool physics = true;
    float mass = 2.0f;
    Vector3 translation{0, 0, 0};
    Vector3 components[2] = {{10, 20, 0}, {10, -20, 0}};
    int componentCount = 2;
    bool hasCarrier = false;
    Vector3 carrier{0, 0, 0};
    float telemetry = 0.0f;
    bool boxFree = true;
    bool terrainBlocks = false;
    Vector3 terrainPoint{0, 0, 0};
    Vector3 terrainNormal{0, 0, 1};
    RayHit hit;
    std::vector<Vector3> impulses;
    std::vector<Box> boxes;
    std::vector<Ray> rays;
};

// The stuck time of 10 s.
struct StuckTime : AIConstantsProvider {
    float GetFloat(int) override { return 0.0f; }
    std::int32_t GetInt(int kind) override { return kind == 6 ? 10 : 0; }
};

struct StuckSink : tideai::AIEventSink {
    explicit StuckSink(std::vector<int>* codes) : codes(codes) {}
    void OnStuck(Object*, int code) override { codes->push_back(code); }
    std::vector<int>* codes;
};

class RoriduDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIEventQueue::Choose(&queue);
        AIConstantsProvider::Choose(&stuckTime);
        unit = std::make_unique<Body>(1, Vector3(0, 0, 0), Vector3(0, 0, 0), 3.5f);
        unit->object->SetCollisionRecord(RoriduRecord());
        auto fake = std::make_unique<FakeBody>();
        body = fake.get();
        pilot = std::make_unique<RoriduDrivePilot>(*unit->object, std::move(fake));
    }
    void TearDown() override
    {
        pilot.reset();
        AIConstantsProvider::Choose(nullptr);
        AIEventQueue::Choose(nullptr);
    }
    struct Result {
        MotionGoal goal;
        MotionFacing facing;
        Vector3 orientation;
    };
    // One update towards the goal (next point and direction as given),
    // the facing's speed starting at 50; the probes it let through run
    // after it, as at the end of the AI update.
    Result Drive(const Vector3& point, const Vector3& next, const Vector3& nextDirection = {0, 0, 0})
    {
        Result r;
        r.goal.point = point;
        r.goal.nextPoint = next;
        r.goal.nextDirection = nextDirection;
        r.facing.speed = 50.0f;
        pilot->Apply(*unit->object, r.goal, r.facing, r.orientation, 0.1f);
        queue.RunAll();
        return r;
    }
    Result Drive(const Vector3& point) { return Drive(point, point); }
    // Updates every 100 ms until the time, standing still.
    void StandUntil(float time, const Vector3& goal)
    {
        while (queue.now < time) {
            queue.now += 100.0f;
            Drive(goal);
        }
    }

    ai_test::TestEventQueue queue;
    StuckTime stuckTime;
    std::unique_ptr<Body> unit;
    FakeBody* body = nullptr;
    std::unique_ptr<RoriduDrivePilot> pilot;
};

TEST_F(RoriduDriveTest, ANearlyStuckVehicleIsPushedSixTimesThenReportedStuckAndFlipsOnce)
{
    tideai::AIManager manager(nullptr);
    AIEventQueue::Choose(&queue);
    std::vector<int> codes;
    manager.SetEventSink(std::make_unique<StuckSink>(&codes));
    const Vector3 goal(1000, 0, 0);
    queue.now = 100.0f;
    Drive(goal);
    StandUntil(7100.0f, goal);
    EXPECT_TRUE(body->impulses.empty()) << "not before 70 percent of the stuck time";
    EXPECT_FALSE(pilot->HasState(RoriduDrivePilot::kNearlyStuck));
    StandUntil(9900.0f, goal);
    EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kNearlyStuck));
    ASSERT_EQ(body->impulses.size(), 6u) << "every 200 ms, six at most";
    // Towards the goal, lifted by half the arrival radius, times mass * 64.
    const Vector3 expected = Vector3(1000, 0, 50).Normalized() * (2.0f * 64.0f);
    for (const Vector3& impulse : body->impulses) {
        EXPECT_NEAR(impulse.x, expected.x, 1e-3f);
        EXPECT_NEAR(impulse.z, expected.z, 1e-3f);
    }
    EXPECT_TRUE(codes.empty());
    StandUntil(10300.0f, goal);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], RoriduDrivePilot::kStuckCode);
    EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kStuck));
    EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kReversing)) << "forward flips to reverse";
    const float firstStuck = pilot->GetStuckSince();
    EXPECT_GT(firstStuck, 10000.0f);

    // Moving again ends it; the next stuck period reports but does not flip.
    queue.now += 100.0f;
    unit->Move({0, 0, 0}, {50, 0, 0});
    Drive(goal);
    EXPECT_FALSE(pilot->HasState(RoriduDrivePilot::kStuck));
    EXPECT_FALSE(pilot->HasSense(RoriduDrivePilot::kPushEnabled));
    unit->Move({0, 0, 0}, {0, 0, 0});
    queue.now += 2000.0f;
    Drive(goal);
    ASSERT_FALSE(pilot->HasState(RoriduDrivePilot::kReversing));
    const float start = queue.now;
    StandUntil(start + 10300.0f, goal);
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_EQ(body->impulses.size(), 12u) << "six more pushes in the new slow period";
    EXPECT_FALSE(pilot->HasState(RoriduDrivePilot::kReversing)) << "only the first stuck period flips";
    EXPECT_EQ(pilot->GetStuckSince(), firstStuck);
}

TEST_F(RoriduDriveTest, WithoutAPhysicsBodyNothingIsPushed)
{
    body->physics = false;
    const Vector3 goal(1000, 0, 0);
    queue.now = 100.0f;
    StandUntil(9900.0f, goal);
    EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kNearlyStuck));
    EXPECT_FALSE(pilot->HasSense(RoriduDrivePilot::kPushEnabled));
    EXPECT_TRUE(body->impulses.empty());
}

TEST_F(RoriduDriveTest, AGoalBehindTurnsOrBacksStraight)
{
    // Moving at 50 along x; the goal 500 away at the angle off the nose.
    const struct {
        const char* name;
        float degrees;
        bool straightBack;
        bool backing;
    } cases[] = {
        {"ahead", 0.0f, false, false},
        {"60 degrees off", 60.0f, false, false},
        // Reversing starts, and ends at once for the turn while in range.
        {"100 degrees off", 100.0f, false, false},
        {"150 degrees off", 150.0f, false, false},
        {"160 degrees off", 160.0f, true, true},
        {"behind", 180.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        unit->Move({0, 0, 0}, {50, 0, 0});
        const Vector3 goal = Heading(c.degrees) * 500.0f;
        queue.now = 1000.0f;
        const Result r = Drive(goal);
        EXPECT_EQ(pilot->HasState(RoriduDrivePilot::kStraightBack), c.straightBack);
        EXPECT_EQ(pilot->HasState(RoriduDrivePilot::kReversing), c.backing);
        if (c.degrees > 80.0f)
            EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kTurnPhase));
        if (c.backing) {
            // Backing away from the point 160 on the far side, its nose
            // towards the goal; at full speed.
            const Vector3 expected = Heading(c.degrees) * -160.0f;
            EXPECT_NEAR(r.goal.point.x, expected.x, 1e-3f);
            EXPECT_NEAR(r.goal.point.y, expected.y, 1e-3f);
            EXPECT_NEAR(r.orientation.x, Heading(c.degrees).x, 1e-4f);
            EXPECT_NEAR(r.orientation.y, Heading(c.degrees).y, 1e-4f);
            EXPECT_EQ(r.facing.speed, 100.0f);
        } else {
            EXPECT_NEAR(r.goal.point.x, goal.x, 1e-3f);
            EXPECT_NEAR(r.goal.point.y, goal.y, 1e-3f);
        }
    }
}

TEST_F(RoriduDriveTest, BeforeTheFirstProbesTheWayAheadAndBehindCountAsClear)
{
    EXPECT_TRUE(pilot->HasSense(RoriduDrivePilot::kFrontClear));
    EXPECT_TRUE(pilot->HasSense(RoriduDrivePilot::kRearClear));
    // Backing straight on the first update goes somewhere: no stop.
    unit->Move({0, 0, 0}, {50, 0, 0});
    Result r;
    r.goal.point = r.goal.nextPoint = Vector3(-500, 0, 0);
    pilot->Apply(*unit->object, r.goal, r.facing, r.orientation, 0.1f);
    EXPECT_NEAR(r.goal.point.x, 160.0f, 1e-3f);
}

TEST_F(RoriduDriveTest, ABlockedWayBehindStopsTheBacking)
{
    // The rear box finds something and the ray meets a wall.
    body->boxFree = false;
    body->hit.fraction = 0.5f;
    body->hit.point = Vector3(-150, 0, 16);
    body->hit.kind = RoriduDriveBody::HitKind::Other;
    unit->Move({0, 0, 0}, {50, 0, 0});
    queue.now = 1000.0f;
    Drive(Vector3(-500, 0, 0));
    // The rear probe ran after this update.
    EXPECT_FALSE(pilot->HasSense(RoriduDrivePilot::kRearClear));
    queue.now = 1100.0f;
    const Result r = Drive(Vector3(-500, 0, 0));
    EXPECT_TRUE(r.goal.IsEmpty()) << "backing with the way behind blocked stops";
}

TEST_F(RoriduDriveTest, AGoalBeyondTheTelemetryRangeBacksOffOrIsDropped)
{
    // Range 30 (3000) less 1280: 1720 around the carrier at the origin.
    const struct {
        const char* name;
        Vector3 at;
        Vector3 forward;
        Vector3 goal;
        bool outOfRange;
        bool cleared;
        Vector3 point;
    } cases[] = {
        {"goal within range", {1000, 0, 0}, {1, 0, 0}, {1700, 0, 0}, false, false, {1700, 0, 0}},
        {"goal beyond range", {1000, 0, 0}, {1, 0, 0}, {1800, 0, 0}, true, false, {360, 0, 0}},
        {"unit beyond, backing inwards", {2000, 0, 0}, {1, 0, 0}, {2500, 0, 0}, true, false, {1360, 0, 0}},
        {"unit beyond, backing outwards", {2000, 0, 0}, {-1, 0, 0}, {2500, 0, 0}, true, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        body->hasCarrier = true;
        body->telemetry = 30.0f;
        body->translation = c.at;
        unit->Move(c.at, c.forward * 50.0f, c.forward);
        queue.now = 1000.0f;
        const Result r = Drive(c.goal);
        EXPECT_EQ(pilot->HasState(RoriduDrivePilot::kOutOfRange), c.outOfRange);
        EXPECT_EQ(r.goal.IsEmpty(), c.cleared);
        EXPECT_NEAR(r.goal.point.x, c.point.x, 1e-2f);
        EXPECT_NEAR(r.goal.point.y, c.point.y, 1e-2f);
        if (c.outOfRange && !c.cleared) {
            EXPECT_NEAR(r.orientation.x, c.forward.x, 1e-4f) << "nose kept, backing";
        }
    }
}

TEST_F(RoriduDriveTest, ArrivingTheThrottleEasesFromTheTurnAtTheNextPoint)
{
    // Moving at 10 of a top speed of 100 (speed ratio 0.1) on flat ground;
    // the next point lies ratio * 10 away. Flat ground takes the descending
    // rule: the factor times (0.75 * alignment) squared.
    const float flat = 0.75f * 0.75f;
    const struct {
        const char* name;
        float ratio;
        Vector3 nextDirection;
        bool arriving;
        float speed;
    } cases[] = {
        {"no next heading, halfway", 4.0f, {0, 0, 0}, true, 25.0f},
        {"no next heading, at the point", 0.0f, {0, 0, 0}, true, 0.0f},
        {"sharp turn, at the point", 0.0f, {0, 1, 0}, true, 50.0f * 0.3f * flat},
        {"sharp turn, halfway", 4.0f, {0, 1, 0}, true, 50.0f * 0.65f * flat},
        {"sharp turn, 8 to go", 8.0f, {0, 1, 0}, true, 50.0f * flat},
        {"straight on", 2.0f, {1, 0, 0}, true, 50.0f * flat},
        {"45 degrees", 0.0f, {1, 1, 0}, true, 50.0f * (0.3f + 0.7f * (0.70711f - 0.17365f) / (0.98481f - 0.17365f)) * flat},
        {"further than 8", 9.0f, {0, 1, 0}, false, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        unit->Move({0, 0, 0}, {10, 0, 0});
        queue.now = 1000.0f;
        const Vector3 point(5, 0, 0);
        const Vector3 next(c.ratio * 10.0f, 0, 0);
        const Result r = Drive(point, next, c.nextDirection);
        EXPECT_EQ(pilot->HasSense(RoriduDrivePilot::kArriving), c.arriving);
        EXPECT_NEAR(r.facing.speed, c.speed, 1e-3f);
        if (c.arriving)
            EXPECT_NEAR(r.facing.vector.x, 1.0f, 1e-5f);
        else
            EXPECT_EQ(r.facing.vector.x, 0.0f);
    }
}

TEST_F(RoriduDriveTest, TheSlopeRuleCutsTheThrottle)
{
    // Arriving straight on at ratio 8 (factor 1 before the rule), nose 0.1
    // up or down: the alignment is 0.995.
    const float e = 1.0f / std::sqrt(1.01f);
    const float down = (0.75f * e) * (0.75f * e);
    const float up = 1.0f - down;
    const struct {
        const char* name;
        float pitch;
        float speedRatio;
        float factor;
    } cases[] = {
        {"descending, slow", -0.1f, 0.9f, down},
        // 1.7 * 0.557 = 0.947.
        {"descending, faster than 1.7 times the factor", -0.1f, 0.95f, 0.0f},
        {"climbing, 1.2 times the factor above the speed", 0.1f, 0.5f, 1.0f},
        {"climbing, fast", 0.1f, 0.6f, up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const float v = c.speedRatio * 100.0f;
        unit->Move({0, 0, 0}, {v, 0, 0}, Vector3(1, 0, c.pitch));
        queue.now = 1000.0f;
        const Result r = Drive(Vector3(5, 0, 0), Vector3(8.0f * v, 0, 0), Vector3(1, 0, 0));
        EXPECT_NEAR(r.facing.speed, 50.0f * c.factor, 1e-3f);
    }
}

TEST_F(RoriduDriveTest, TheGoalIsKeptInsideTheActionArea)
{
    unit->Move({0, 0, 0}, {50, 0, 0});
    unit->Request().SetActionArea(Vector3(100, 100, 0), 200.0f);
    queue.now = 1000.0f;
    Result r = Drive(Vector3(500, 100, 0));
    EXPECT_NEAR(r.goal.point.x, 300.0f, 1e-3f);
    EXPECT_NEAR(r.goal.point.y, 100.0f, 1e-3f);
    // A goal above the centre keeps its height and comes within the area.
    r = Drive(Vector3(100, 500, 30));
    EXPECT_EQ(r.goal.point.z, 30.0f);
    EXPECT_NEAR(r.goal.point.x, 100.0f, 1e-3f);
    EXPECT_GT(r.goal.point.y, 290.0f);
    EXPECT_LE(r.goal.point.y, 300.0f);
    r = Drive(Vector3(250, 100, 30));
    EXPECT_NEAR(r.goal.point.x, 250.0f, 1e-3f) << "inside the circle it stays";
}

TEST_F(RoriduDriveTest, AnObstacleFoundAheadIsSeenFromTheNextUpdateAndEscaped)
{
    body->boxFree = false;
    body->hit.fraction = 0.5f;
    body->hit.point = Vector3(150, 0, 32);
    body->hit.kind = RoriduDriveBody::HitKind::Interactive;
    body->hit.isUnit = true;
    unit->Move({0, 0, 0}, {0, 0, 0});
    queue.now = 1000.0f;
    // 60 degrees off the nose: not enough to drive on regardless.
    const Vector3 goal = Heading(60.0f) * 500.0f;
    Result r = Drive(goal);
    EXPECT_FALSE(pilot->HasState(RoriduDrivePilot::kEscaping)) << "the probe ran after the update";
    EXPECT_FALSE(pilot->HasSense(RoriduDrivePilot::kFrontClear));
    EXPECT_TRUE(pilot->HasSense(RoriduDrivePilot::kBodyIsUnit));
    EXPECT_NEAR(pilot->GetFrontHitPoint().x, 150.0f, 1e-4f);
    queue.now = 1100.0f;
    r = Drive(goal);
    EXPECT_TRUE(pilot->HasState(RoriduDrivePilot::kEscaping));
    // Away from the goal's heading, latched.
    const Vector3 away = Heading(60.0f) * -160.0f;
    EXPECT_NEAR(r.goal.point.x, away.x, 1e-3f);
    EXPECT_NEAR(r.goal.point.y, away.y, 1e-3f);
    EXPECT_NEAR(pilot->GetEscapeDirection().y, Heading(60.0f).y, 1e-5f);
}

TEST_F(RoriduDriveTest, TheFrontProbeCastsOneRayAPhase)
{
    body->boxFree = false;
    body->hit.fraction = 1.0f;
    // Standing: reach 72. Lateral is the transform's second row (+y here).
    const struct {
        Vector3 from;
        float length;
    } phases[] = {
        {{100, 0, 32}, 72.0f},  {{100, 0, 64}, 72.0f},       {{10, 20, 16}, 43.2f},
        {{10, -20, 16}, 43.2f}, {{100, 64, 48}, 57.6f}, {{100, -64, 48}, 57.6f},
    };
    unit->Move({0, 0, 0}, {0, 0, 0});
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pilot->GetProbePhase(), i);
        pilot->ProbeFront();
        ASSERT_EQ(body->rays.size(), i + 1);
        const FakeBody::Ray& ray = body->rays.back();
        EXPECT_TRUE(ray.front);
        EXPECT_NEAR(ray.from.x, phases[i].from.x, 1e-4f);
        EXPECT_NEAR(ray.from.y, phases[i].from.y, 1e-4f);
        EXPECT_NEAR(ray.from.z, phases[i].from.z, 1e-4f);
        EXPECT_NEAR(ray.to.x - ray.from.x, phases[i].length, 1e-3f);
    }
    EXPECT_EQ(pilot->GetProbePhase(), 0u);
    // The box ahead: reach long, centred 0.5 reach + 100 ahead, 24 up.
    ASSERT_FALSE(body->boxes.empty());
    EXPECT_NEAR(body->boxes[0].centre.x, 136.0f, 1e-4f);
    EXPECT_NEAR(body->boxes[0].centre.z, 24.0f, 1e-4f);
    EXPECT_NEAR(body->boxes[0].size.x, 72.0f, 1e-4f);
    EXPECT_NEAR(body->boxes[0].size.y, 108.0f, 1e-4f);
    EXPECT_NEAR(body->boxes[0].size.z, 320.0f, 1e-4f);
}

TEST_F(RoriduDriveTest, WhatARayMeetsDecidesWhetherTheWayBehindIsClear)
{
    unit->object->GetCollisionRecord()->Ignore(77);
    using Kind = RoriduDriveBody::HitKind;
    const struct {
        const char* name;
        float fraction;
        Kind kind;
        Vector3 normal;
        std::uint32_t serial;
        bool clear;
        std::size_t rays;
    } cases[] = {
        {"nothing", 1.0f, Kind::Other, {0, 0, 1}, 0, true, 3},
        {"gentle terrain", 0.5f, Kind::Terrain, {0, 0.5f, 0.866f}, 0, true, 3},
        {"steep terrain", 0.5f, Kind::Terrain, {0, 0.8f, 0.6f}, 0, false, 1},
        {"a model in nobody's way", 0.5f, Kind::NoObstacle, {1, 0, 0}, 0, true, 3},
        {"an ignored unit", 0.5f, Kind::Interactive, {1, 0, 0}, 77, true, 3},
        {"another unit, no sub-graph", 0.5f, Kind::Interactive, {1, 0, 0}, 78, false, 1},
        {"a wall", 0.5f, Kind::Other, {1, 0, 0}, 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        body->boxFree = false;
        body->rays.clear();
        body->hit.fraction = c.fraction;
        body->hit.kind = c.kind;
        body->hit.normal = c.normal;
        body->hit.aiSerial = c.serial;
        pilot->ProbeRear();
        EXPECT_EQ(pilot->HasSense(RoriduDrivePilot::kRearClear), c.clear);
        EXPECT_EQ(body->rays.size(), c.rays) << "the next ray only while clear";
        EXPECT_FALSE(body->rays.front().front);
    }
    // A free box: the terrain behind decides by its slope.
    body->boxFree = true;
    body->terrainBlocks = true;
    body->terrainNormal = Vector3(0, 0.8f, 0.6f);
    pilot->ProbeRear();
    EXPECT_FALSE(pilot->HasSense(RoriduDrivePilot::kRearClear));
    body->terrainNormal = Vector3(0, 0, 1);
    pilot->ProbeRear();
    EXPECT_TRUE(pilot->HasSense(RoriduDrivePilot::kRearClear));
}

TEST_F(RoriduDriveTest, EveryRoriduKeepsTheRearBoxOfTheFirstRearProbe)
{
    // Backing at 200 makes a reach of 280; the box keeps the first length.
    unit->Move({0, 0, 0}, {-200, 0, 0});
    pilot->ProbeRear();
    const float length = RoriduDrivePilot::GetRearBoxLength();
    ASSERT_GT(length, 0.0f);
    auto other = std::make_unique<FakeBody>();
    FakeBody* otherBody = other.get();
    Body second(1, Vector3(0, 0, 0), Vector3(0, 0, 0), 3.0f);
    RoriduDrivePilot secondPilot(*second.object, std::move(other));
    secondPilot.ProbeRear();
    ASSERT_EQ(body->boxes.size(), 1u);
    ASSERT_EQ(otherBody->boxes.size(), 1u);
    EXPECT_EQ(body->boxes[0].size.x, length);
    EXPECT_EQ(otherBody->boxes[0].size.x, length);
    // The box's centre still follows each probe's own reach.
    EXPECT_NEAR(body->boxes[0].centre.x, -240.0f, 1e-3f);
    EXPECT_NEAR(otherBody->boxes[0].centre.x, -136.0f, 1e-3f);
}

// ---------------------------------------------------------------------------
// The chain

struct RecordingMaker : PilotMaker {
    std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& object) override
    {
        asked.push_back(kind);
        if (kind == PilotKind::RoriduYield)
            return std::make_unique<RoriduYieldPilot>(object);
        if (kind == PilotKind::RoriduDrive && drive)
            return std::make_unique<RoriduDrivePilot>(object, std::make_unique<FakeBody>());
        return nullptr;
    }
    bool drive = true;
    std::vector<PilotKind> asked;
};

TEST(RoriduPilotChainTest, TheRoriduChainIsBuiltInOrderOrNotAtAll)
{
    ai_test::TestEventQueue queue;
    AIEventQueue::Choose(&queue);
    Body unit(1, Vector3(0, 0, 0), Vector3(0, 0, 0), 3.5f);
    RecordingMaker maker;
    MotionPlanner planner;
    ASSERT_TRUE(PilotChain::Build(PilotedUnit::Roridu, *unit.object, maker, planner));
    ASSERT_EQ(planner.GetModifierCount(), 3u);
    EXPECT_NE(dynamic_cast<PathSteering*>(planner.GetModifier(0)), nullptr);
    EXPECT_NE(dynamic_cast<RoriduYieldPilot*>(planner.GetModifier(1)), nullptr);
    EXPECT_NE(dynamic_cast<RoriduDrivePilot*>(planner.GetModifier(2)), nullptr);
    EXPECT_EQ(PilotChain::IndexOf(PilotedUnit::Roridu, PilotKind::PathSteering), 0);
    EXPECT_EQ(PilotChain::IndexOf(PilotedUnit::Roridu, PilotKind::CruiseAltitude), -1);
    EXPECT_FALSE(PilotChain::UsesAircraftController(PilotedUnit::Roridu));
    EXPECT_TRUE(PilotChain::UsesAircraftController(PilotedUnit::Rizir));

    // A maker without one of the pilots leaves the planner as it was.
    RecordingMaker lacking;
    lacking.drive = false;
    MotionPlanner empty;
    EXPECT_FALSE(PilotChain::Build(PilotedUnit::Roridu, *unit.object, lacking, empty));
    EXPECT_EQ(empty.GetModifierCount(), 0u);
    // The aircraft and character chains ask for their pilots in order.
    RecordingMaker rizir;
    EXPECT_FALSE(PilotChain::Build(PilotedUnit::Rizir, *unit.object, rizir, empty));
    ASSERT_EQ(rizir.asked.size(), 1u);
    EXPECT_EQ(rizir.asked[0], PilotKind::CruiseAltitude);
    EXPECT_EQ(empty.GetModifierCount(), 0u);
    AIEventQueue::Choose(nullptr);
}

TEST(RoriduIdleStanceTest, FiledUnderItsIdentifierAndHeldWithoutEffect)
{
    Body unit(1, Vector3(0, 0, 0), Vector3(0, 0, 0), 3.5f);
    auto* stance = new IdleStance(*unit.object, IdleStance::kIdentifier);
    unit.object->AddStance(stance, true);
    ASSERT_EQ(unit.object->GetCurrentStance(), stance);
    EXPECT_EQ(unit.object->GetCurrentStance()->GetIdentifier(), 2);
}

} // namespace roridupilots
