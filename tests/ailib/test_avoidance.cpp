// Avoidance steering: the goal turned from an obstacle or an edge, the goal
// bent around a standing and around a moving object (the speed that
// counts as standing, the side taken head-on, a unit standing still), the
// manoeuvre held for 800 ms and released after, a dead object forgotten,
// collision checking switched off, and a ground unit that keeps its goal
// where the bent one cannot be walked straight.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AvoidanceSteering.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "nav_grid_fixture.h"
#include "support/ai_event_test_queue.h"
#include "support/ai_layers.h"

namespace {

using qlr::Vector3;

void ExpectGoalNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct AvoidBody {
    AvoidBody(int type, const Vector3& position, const Vector3& velocity, int movementClass)
    {
        entity.position = position;
        entity.velocity = velocity;
        info.movementKind = movementClass;
        info.radius = 10.0f;
        object = std::make_unique<Object>(type, &entity);
        object->SetNavigationProfile(&info);
    }
    void Move(const Vector3& position, const Vector3& velocity)
    {
        entity.position = position;
        entity.velocity = velocity;
        object->RefreshSnapshot();
    }
    ailayers::MovingEntity entity;
    AITuningRecord info;
    std::unique_ptr<Object> object;
};

class AvoidanceTest : public ::testing::Test {
protected:
    void SetUp() override { AIEventQueue::Choose(&queue); }
    void TearDown() override
    {
        steering.reset();
        unit->object->GetAvoidanceState().Release();
        AIEventQueue::Choose(nullptr);
    }

    // The unit at the origin, of the movement class, steering around
    // moving and standing objects of every type.
    void Build(int movementClass, const Vector3& velocity = {0, 0, 0}, Pathfinder* pathfinder = nullptr)
    {
        unit = std::make_unique<AvoidBody>(1, Vector3(0, 0, 0), velocity, movementClass);
        auto record = std::make_unique<tideai::CollisionRecord>();
        record->defaultSteering = CollisionSteeringEntry::Timed(0, 1.0f, true, true);
        unit->object->SetCollisionRecord(std::move(record));
        steering = std::make_unique<AvoidanceSteering>(*unit->object, pathfinder);
    }
    AvoidBody& Other(const Vector3& position, const Vector3& velocity)
    {
        others.push_back(std::make_unique<AvoidBody>(2, position, velocity, unit->info.movementKind));
        return *others.back();
    }
    void WarnOf(AvoidBody& other)
    {
        CollisionWarning warning;
        warning.other = ObjectRef(other.object.get());
        warning.point = other.entity.position;
        warning.direction = (unit->entity.position - other.entity.position).Normalized();
        unit->object->GetAvoidanceState().StoreCollision(warning, queue.now);
    }
    MotionGoal Steer(const Vector3& point)
    {
        MotionGoal goal;
        goal.point = point;
        goal.nextPoint = point;
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        steering->Apply(*unit->object, goal, facing, orientation, 0.1f);
        return goal;
    }

    ai_test::TestEventQueue queue;
    std::vector<std::unique_ptr<AvoidBody>> others;
    std::unique_ptr<AvoidBody> unit;
    std::unique_ptr<AvoidanceSteering> steering;
};

} // namespace

TEST_F(AvoidanceTest, AnObstacleOrAnEdgeTurnsTheGoalSeventyPercentTowardItsNormal)
{
    const float r = std::sqrt(0.5f);
    const struct {
        const char* name;
        int movementClass;
        Vector3 normal;
        Vector3 expected;
    } cases[] = {
        {"ground: the normal's height is dropped", 1, {0, r, r}, {30, 70, 0}},
        {"air: turned in three dimensions", 2, {0, r, r}, {30, 70 * r, 70 * r}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.movementClass);
        unit->object->GetAvoidanceState().StoreObstacle({{50, 0, 0}, c.normal, 1.0f}, 0.0f);
        ExpectGoalNear(Steer({100, 0, 0}).point, c.expected);
        EXPECT_EQ(steering->GetOther(), nullptr);
        // No goal: nothing to turn.
        EXPECT_TRUE(Steer({0, 0, 0}).IsEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(AvoidanceTest, TheGoalBendsAroundAnObjectByItsSpeed)
{
    // The unit at the origin heads for (100, 0, 0); the other is 30 ahead.
    const struct {
        const char* name;
        Vector3 unitVelocity;
        Vector3 otherAt, otherVelocity;
        // the expected goal: exact, or bent to the side of this sign in y
        bool exact;
        Vector3 goal;
        float side;
    } cases[] = {
        // Standing, a little to the left: the goal bends right, away.
        {"a standing object beside the way", {0, 0, 0}, {30, 5, 0}, {0, 0, 0}, false, {}, -1},
        // Straight ahead: off to the unit's right (the negated second row
        // of its transform, -y).
        {"a standing object straight ahead", {0, 0, 0}, {30, 0, 0}, {0, 0, 0}, false, {}, -1},
        // 4.0 counts as standing: the same bend as standing still.
        {"an object at exactly 4.0 stands", {0, 0, 0}, {30, 5, 0}, {-4, 0, 0}, false, {}, -1},
        // Faster, it moves; the unit stands still, so the side has no
        // weight and the goal is 64 straight ahead.
        {"a moving object seen by a unit standing still", {0, 0, 0}, {30, 5, 0}, {-4.01f, 0, 0}, true, {64, 0, 0}, 0},
        // Head-on, both moving: L1 and L2 tie against D, L2 (to -y) wins.
        {"head-on", {10, 0, 0}, {50, 0, 0}, {-10, 0, 0}, false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(2, c.unitVelocity);
        AvoidBody& other = Other(c.otherAt, c.otherVelocity);
        WarnOf(other);
        const MotionGoal goal = Steer({100, 0, 0});
        ASSERT_NE(steering->GetOther(), nullptr);
        EXPECT_EQ(steering->GetOther()->GetSerial(), other.object->GetSerial());
        EXPECT_TRUE(steering->IsAvoiding());
        EXPECT_NEAR(goal.point.Length(), 64.0f, 1e-3f);
        if (c.exact) {
            ExpectGoalNear(goal.point, c.goal);
        } else {
            EXPECT_GT(goal.point.x, 0.0f);
            EXPECT_GT(goal.point.y * c.side, 1.0f) << goal.point.y;
        }
        TearDown();
        others.clear();
        SetUp();
    }
}

TEST_F(AvoidanceTest, AMovingObjectWithoutAGoalIsSteppedAsideFrom)
{
    Build(2, {0, 0, 0});
    AvoidBody& other = Other({30, 0, 0}, {-10, 0, 0});
    WarnOf(other);
    // u = (-1, 0, 0), D = (1, 0, 0): N1 and N2 tie, N2 = (0, -1, 0) wins.
    ExpectGoalNear(Steer({0, 0, 0}).point, {0, -64, 0});
    // Coming no closer than the radii: released.
    other.Move({30, 60, 0}, {-10, 0, 0});
    queue.now = 1000.0f;
    WarnOf(other);
    EXPECT_TRUE(Steer({0, 0, 0}).IsEmpty());
    EXPECT_EQ(steering->GetOther(), nullptr);
}

TEST_F(AvoidanceTest, TheManoeuvreIsHeldForEightHundredMillisecondsThenReleased)
{
    Build(2, {10, 0, 0});
    AvoidBody& other = Other({30, 0, 0}, {-10, 0, 0});
    WarnOf(other);
    Steer({100, 0, 0});
    ASSERT_TRUE(steering->IsAvoiding());
    EXPECT_EQ(steering->GetAvoidStart(), 0.0f);
    // It has passed: behind the unit, far off, moving away.
    other.Move({-200, 0, 0}, {-10, 0, 0});
    queue.now = 800.0f;
    const MotionGoal held = Steer({100, 0, 0});
    ASSERT_NE(steering->GetOther(), nullptr) << "within the grace period";
    EXPECT_EQ(steering->GetOther()->GetSerial(), other.object->GetSerial());
    ExpectGoalNear(held.point, {64, 0, 0});
    queue.now = 800.5f;
    const MotionGoal released = Steer({100, 0, 0});
    EXPECT_EQ(steering->GetOther(), nullptr);
    EXPECT_FALSE(steering->IsAvoiding());
    ExpectGoalNear(released.point, {100, 0, 0});
}

TEST_F(AvoidanceTest, ADeadObjectIsForgottenWithoutANewWarning)
{
    Build(2);
    AvoidBody& other = Other({30, 5, 0}, {0, 0, 0});
    WarnOf(other);
    Steer({100, 0, 0});
    ASSERT_NE(steering->GetOther(), nullptr);
    ASSERT_EQ(steering->GetOther()->GetSerial(), other.object->GetSerial());
    other.object->SetHealth(0.0f);
    queue.now = 701.0f; // the warning is stale
    ExpectGoalNear(Steer({100, 0, 0}).point, {100, 0, 0});
    EXPECT_EQ(steering->GetOther(), nullptr);
}

TEST_F(AvoidanceTest, CollisionCheckingSwitchedOffLeavesTheGoal)
{
    Build(2);
    AvoidBody& other = Other({30, 5, 0}, {0, 0, 0});
    WarnOf(other);
    unit->object->GetCollisionRecord()->enabled = false;
    ExpectGoalNear(Steer({100, 0, 0}).point, {100, 0, 0});
    EXPECT_EQ(steering->GetOther(), nullptr);
    unit->object->GetCollisionRecord()->enabled = true;
    EXPECT_NEAR(Steer({100, 0, 0}).point.Length(), 64.0f, 1e-3f);
}

TEST_F(AvoidanceTest, AStandingObjectOfATypeNotAvoidedIsLetBe)
{
    Build(2);
    unit->object->GetCollisionRecord()->AddSteering(CollisionSteeringEntry::Timed(2, 1.0f, true, false));
    AvoidBody& other = Other({30, 5, 0}, {0, 0, 0});
    WarnOf(other);
    ExpectGoalNear(Steer({100, 0, 0}).point, {100, 0, 0});
    EXPECT_EQ(steering->GetOther(), nullptr);
}

TEST_F(AvoidanceTest, AGroundUnitKeepsItsGoalWhereTheBentOneCannotBeWalkedStraight)
{
    // Cells of 10; the unit at (50, 50) heads for (150, 50) past a standing
    // object at (80, 55): the goal bends right to about (113, 40). A wall
    // in the cells x 100..120, y 30..40 blocks that way, not the one at
    // y 50.
    for (const bool walled : {false, true}) {
        SCOPED_TRACE(walled ? "walled" : "open");
        std::vector<std::string> lines(20, std::string(20, '.'));
        if (walled)
            for (int column : {10, 11})
                lines[static_cast<std::size_t>(19 - 3)][static_cast<std::size_t>(column)] = '#';
        NavGraphRegistry registry;
        std::unique_ptr<NavGraph> graph = navtest::MakeGrid(lines);
        ASSERT_TRUE(registry.Add("GridGraph", graph, 0));
        Pathfinder pathfinder;
        pathfinder.SetRegistry(Pathfinder::kGroundClass, &registry);
        Build(1, {0, 0, 0}, &pathfinder);
        unit->Move({50, 50, 0}, {0, 0, 0});
        AvoidBody& other = Other({80, 55, 0}, {0, 0, 0});
        WarnOf(other);
        const MotionGoal goal = Steer({150, 50, 0});
        if (walled) {
            ExpectGoalNear(goal.point, {150, 50, 0});
        } else {
            EXPECT_NEAR((goal.point - Vector3(50, 50, 0)).Length(), 64.0f, 1e-3f);
            EXPECT_LT(goal.point.y, 45.0f);
        }
        TearDown();
        others.clear();
        SetUp();
    }
}

TEST_F(AvoidanceTest, TheObjectAvoidedStaysReadableUntilItIsForgotten)
{
    Build(2);
    ailayers::MovingEntity entity;
    entity.position = {30, 5, 0};
    auto* other = new Object(2, &entity);
    AITuningRecord info;
    info.movementKind = 2;
    info.radius = 10.0f;
    other->SetNavigationProfile(&info);
    CollisionWarning warning;
    warning.other = ObjectRef(other);
    warning.point = entity.position;
    warning.direction = {-1, 0, 0};
    unit->object->GetAvoidanceState().StoreCollision(warning, 0.0f);
    warning = CollisionWarning();
    Steer({100, 0, 0});
    ASSERT_NE(steering->GetOther(), nullptr);
    ASSERT_EQ(steering->GetOther()->GetSerial(), other->GetSerial());
    // Its unit goes: the maker's reference is let go while the steering
    // still remembers it, and it dies.
    other->SetHealth(0.0f);
    other->ReleaseReference();
    queue.now = 701.0f;
    ExpectGoalNear(Steer({100, 0, 0}).point, {100, 0, 0});
    EXPECT_EQ(steering->GetOther(), nullptr);
    EXPECT_FALSE(unit->object->GetAvoidanceState().GetCollision().IsSet());
}
