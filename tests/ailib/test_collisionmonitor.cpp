// The collision monitor: pair prediction (overlap, closest approach,
// separation in height, agents on top of one another), the pass over its
// members (31 a pass, resumed; quiet, ignored, other movement classes and
// distant agents), the flight-box probe (plane order, the ceiling left out
// straight ahead, the side probes), the probes' heading, and the avoidance
// state the warnings are stored in (most urgent, ties, expiry after 700 ms).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AILib/AvoidanceState.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/CollisionRecord.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavShape.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "support/ai_event_test_queue.h"
#include "support/ai_layers.h"
#include "support/identity.h"
#include "world/plain_world.h"

namespace {

using qlr::Vector3;
using tideai::CollisionMonitor;
using tideai::CollisionRecord;

bool AllFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A world whose box the test gives.
struct BoundedWorld : qlr::PlainWorld {
    explicit BoundedWorld(const qlr::AAB& box) { m_BoundBox = box; }
};

// One agent: its body (position and velocity), its navigation info, its
// object with a collision record, and a motion answer that plans the same
// velocity.
struct FlyingAgent {
    FlyingAgent(int type, const Vector3& position, const Vector3& velocity, float radius, float height = 10.0f,
          int movementClass = 2)
    {
        entity.position = position;
        entity.velocity = velocity;
        info.movementKind = movementClass;
        info.radius = radius;
        info.verticalExtent = height;
        info.heightLimit = 1000.0f;
        object = std::make_unique<Object>(type, &entity);
        object->SetNavigationProfile(&info);
        object->SetCollisionRecord(std::make_unique<CollisionRecord>());
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        object->AddChannel(channel);
        Plan(velocity);
    }
    ~FlyingAgent() { object->GetAvoidanceState().Release(); }

    void Plan(const Vector3& velocity)
    {
        auto& answer = static_cast<MotionOutput&>(*object->GetChannel(ControlChannel::kMotion)->GetOutput());
        answer.GetState().velocity = velocity;
        answer.Finish();
    }
    CollisionRecord& Record() { return *object->GetCollisionRecord(); }
    const CollisionWarning& Collision() const { return object->GetAvoidanceState().GetCollision(); }

    ailayers::MovingEntity entity;
    AITuningRecord info;
    std::unique_ptr<Object> object;
};

// Solid ground everywhere below z = 0: a segment from above to below hits
// it where it crosses.
struct GroundPlane : NavShape {
    void Stamp(qlr::Entity*, const qlr::AAB&, bool) override {}
    void StampEntity(qlr::Entity*, bool) override {}
    void StampEntityLowered(qlr::Entity*, float) override {}
    bool GetHeight(const Vector3&, float& height, const NavUnit*) const override
    {
        height = 0.0f;
        return true;
    }
    void IntersectSegment(SegmentHit& hit, const Vector3& from, const Vector3& to) const override
    {
        if (!(from.z > 0.0f && to.z <= 0.0f))
            return;
        hit.fraction = from.z / (from.z - to.z);
        hit.point = from + (to - from) * hit.fraction;
        hit.normal = Vector3(0.0f, 0.0f, 1.0f);
    }
    bool IsGlobal() const override { return true; }
    qlr::AAB GetWorldBox() const override { return qlr::AAB(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 0.0f); }
};

class CollisionMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { AIEventQueue::Choose(&queue); }
    void TearDown() override
    {
        // The monitor forgets its members before their objects go, and
        // the warnings, which hold the agents on one another, go first.
        monitor.reset();
        for (auto& agent : agents)
            agent->object->GetAvoidanceState().Release();
        agents.clear();
        AIEventQueue::Choose(nullptr);
    }

    FlyingAgent& Add(const Vector3& position, const Vector3& velocity, float radius = 10.0f, float height = 10.0f,
               int movementClass = 2)
    {
        agents.push_back(std::make_unique<FlyingAgent>(static_cast<int>(agents.size()) + 1, position, velocity, radius,
                                                 height, movementClass));
        FlyingAgent& agent = *agents.back();
        monitor->AddRecord(&agent.Record());
        return agent;
    }
    void MoveAll()
    {
        for (auto& agent : agents)
            agent->Record().moved = true;
        monitor->MarkDirty();
    }

    ai_test::TestEventQueue queue;
    BoundedWorld world{qlr::AAB(0.0f, 0.0f, -100.0f, 1000.0f, 1000.0f, 100.0f)};
    std::vector<std::unique_ptr<FlyingAgent>> agents;
    std::unique_ptr<CollisionMonitor> monitor = std::make_unique<CollisionMonitor>(&world);
};

} // namespace

TEST_F(CollisionMonitorTest, PairPredictionFindsCloseApproachesOnly)
{
    const struct {
        const char* name;
        Vector3 pA, vA, pB, vB;
        float radius, height;
        bool warned;
        // when warned: A's point, A's direction, time, B's point, B's direction
        Vector3 pointA, directionA;
        float time;
        Vector3 pointB, directionB;
    } cases[] = {
        {"overlapping agents meet at the midpoint, now, pushed apart",
         {100, 100, 0}, {0, 0, 0}, {110, 100, 0}, {0, 0, 0}, 10, 10, true,
         {105, 100, 0}, {-1, 0, 0}, 0.0f, {105, 100, 0}, {1, 0, 0}},
        {"head-on agents meet half way",
         {100, 100, 0}, {10, 0, 0}, {200, 100, 0}, {-10, 0, 0}, 5, 10, true,
         {145, 100, 0}, {-1, 0, 0}, 4.5f, {155, 100, 0}, {1, 0, 0}},
        {"agents in parallel at one velocity never close in",
         {100, 100, 0}, {10, 0, 0}, {100, 130, 0}, {10, 0, 0}, 10, 10, false, {}, {}, 0.0f, {}, {}},
        {"agents moving apart are not warned", {100, 100, 0}, {-10, 0, 0}, {200, 100, 0}, {10, 0, 0}, 10, 10, false,
         {}, {}, 0.0f, {}, {}},
        {"crossing paths pass too far apart", {100, 100, 0}, {10, 0, 0}, {200, 300, 0}, {0, -1, 0}, 5, 10, false,
         {}, {}, 0.0f, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlyingAgent a(1, c.pA, c.vA, c.radius, c.height);
        FlyingAgent b(2, c.pB, c.vB, c.radius, c.height);
        CollisionWarning forA;
        CollisionWarning forB;
        ASSERT_EQ(CollisionMonitor::PredictPair(a.Record(), b.Record(), forA, forB), c.warned);
        if (!c.warned)
            continue;
        EXPECT_EQ(identity::SerialOf(forA.other.Get()), identity::SerialOf(b.object.get()));
        EXPECT_EQ(identity::SerialOf(forB.other.Get()), identity::SerialOf(a.object.get()));
        ExpectVectorNear(forA.point, c.pointA);
        ExpectVectorNear(forA.direction, c.directionA);
        EXPECT_NEAR(forA.time, c.time, 1e-4f);
        ExpectVectorNear(forB.point, c.pointB);
        ExpectVectorNear(forB.direction, c.directionB);
        EXPECT_NEAR(forB.time, c.time, 1e-4f);
    }
}

TEST_F(CollisionMonitorTest, AVerticalSeparationBeyondBothHeightsSuppressesTheWarning)
{
    // Head-on in x, 60 apart in height, radii 50: the separation at the
    // closest approach is about 40 straight up, within the radii. Heights
    // of 10 each do not reach it; 25 each do.
    for (const float height : {10.0f, 25.0f}) {
        SCOPED_TRACE(height);
        FlyingAgent a(1, {100, 100, 0}, {10, 0, 0}, 50.0f, height);
        FlyingAgent b(2, {400, 100, 60}, {-10, 0, 0}, 50.0f, height);
        CollisionWarning forA;
        CollisionWarning forB;
        EXPECT_EQ(CollisionMonitor::PredictPair(a.Record(), b.Record(), forA, forB), height == 25.0f);
    }
}

TEST_F(CollisionMonitorTest, AgentsOnTopOfOneAnotherPartAlongAnAxisOfTheirOwn)
{
    // Closer than the monitor can tell a line between them: they part
    // along their relative velocity, else along x, never at NaN.
    const struct {
        const char* name;
        Vector3 vB;
        float radius;
        Vector3 directionA;
    } cases[] = {
        {"still, overlapping", {0, 0, 0}, 10.0f, {-1, 0, 0}},
        {"B moving in y, overlapping", {0, 5, 0}, 10.0f, {0, -1, 0}},
        {"points without radius", {0, 5, 0}, 0.0f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlyingAgent a(1, {300, 300, 0}, {0, 0, 0}, c.radius);
        FlyingAgent b(2, {300, 300, 0}, c.vB, c.radius);
        CollisionWarning forA;
        CollisionWarning forB;
        ASSERT_TRUE(CollisionMonitor::PredictPair(a.Record(), b.Record(), forA, forB));
        EXPECT_TRUE(AllFinite(forA.point) && AllFinite(forA.direction) && std::isfinite(forA.time));
        EXPECT_TRUE(AllFinite(forB.point) && AllFinite(forB.direction) && std::isfinite(forB.time));
        ExpectVectorNear(forA.point, {300, 300, 0});
        ExpectVectorNear(forA.direction, c.directionA);
        ExpectVectorNear(forB.direction, c.directionA * -1.0f);
    }
}

TEST_F(CollisionMonitorTest, APassHandlesThirtyOneMovedAgentsAndResumesWithTheRest)
{
    // Forty agents 2000 apart: no pairs, only the bookkeeping.
    for (int i = 0; i < 40; ++i)
        Add({2000.0f * float(i), 0, 0}, {1, 0, 0});
    MoveAll();
    const auto movedCount = [&] {
        int moved = 0;
        for (auto& agent : agents)
            moved += agent->Record().moved ? 1 : 0;
        return moved;
    };
    monitor->Run();
    EXPECT_EQ(movedCount(), 9);
    EXPECT_EQ(monitor->GetResumeIndex(), 31);
    EXPECT_TRUE(monitor->GetMembers().IsDirty());
    for (int i = 0; i < 31; ++i)
        EXPECT_FALSE(agents[static_cast<std::size_t>(i)]->Record().moved) << i;

    monitor->Run();
    EXPECT_EQ(movedCount(), 0);
    EXPECT_EQ(monitor->GetResumeIndex(), 0);
    EXPECT_FALSE(monitor->GetMembers().IsDirty());

    // Clean: a pass does nothing, even for a record marked moved.
    agents[0]->Record().moved = true;
    monitor->Run();
    EXPECT_TRUE(agents[0]->Record().moved);
}

TEST_F(CollisionMonitorTest, ARecordLeavingBeforeTheResumeIndexDoesNotSkipTheNext)
{
    for (int i = 0; i < 40; ++i)
        Add({2000.0f * float(i), 0, 0}, {1, 0, 0});
    MoveAll();
    monitor->Run();
    ASSERT_EQ(monitor->GetResumeIndex(), 31);
    monitor->RemoveRecord(&agents[0]->Record());
    EXPECT_EQ(agents[0]->Record().owner, nullptr);
    monitor->Run();
    for (std::size_t i = 1; i < agents.size(); ++i)
        EXPECT_FALSE(agents[i]->Record().moved) << i;
    EXPECT_FALSE(monitor->GetMembers().IsDirty());
}

TEST_F(CollisionMonitorTest, ThePassWarnsOnlyThoseWhoAskAndOnlyAboutTheirOwnKind)
{
    queue.now = 1234.0f;
    const struct {
        const char* name;
        // B's set-up
        int movementClass;
        float distance;
        bool aQuiet, bQuiet, aIgnoresB, bDisabled;
        bool aWarned, bWarned;
    } cases[] = {
        {"both warned", 2, 15, false, false, false, false, true, true},
        {"the quiet agent is not warned, the other is", 2, 15, true, false, false, false, false, true},
        {"the other quiet", 2, 15, false, true, false, false, true, false},
        {"another movement class", 1, 15, false, false, false, false, false, false},
        {"ignored", 2, 15, false, false, true, false, false, false},
        {"disabled", 2, 15, false, false, false, true, false, false},
        // Overlapping radii 1000 each, but further than 1600 apart.
        {"out of range", 2, 1601, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        monitor = std::make_unique<CollisionMonitor>(&world);
        FlyingAgent& a = Add({100, 100, 0}, {0, 0, 0}, 1000.0f);
        FlyingAgent& b = Add({100 + c.distance, 100, 0}, {0, 0, 0}, 1000.0f, 10.0f, c.movementClass);
        a.Record().quiet = c.aQuiet;
        b.Record().quiet = c.bQuiet;
        b.Record().enabled = !c.bDisabled;
        if (c.aIgnoresB)
            a.Record().Ignore(b.object->GetSerial());
        // Only A moved: its record makes the pairs.
        a.Record().moved = true;
        monitor->MarkDirty();
        monitor->Run();
        EXPECT_EQ(a.Collision().IsSet(), c.aWarned);
        EXPECT_EQ(b.Collision().IsSet(), c.bWarned);
        if (c.aWarned) {
            EXPECT_EQ(identity::SerialOf(a.Collision().other.Get()), identity::SerialOf(b.object.get()));
            EXPECT_EQ(a.object->GetAvoidanceState().GetCollisionTime(), 1234.0f);
        }
        if (c.bWarned)
            EXPECT_EQ(identity::SerialOf(b.Collision().other.Get()), identity::SerialOf(a.object.get()));
    }
}

TEST_F(CollisionMonitorTest, PairsAreFoundAcrossCellsUpToTheRangeAndTheLastPairWarnsTheMover)
{
    // Radii 1000: every pair found within range overlaps and is warned.
    const struct {
        const char* name;
        Vector3 a, b;
        bool warned;
    } cases[] = {
        {"exactly 1600 apart across a cell edge", {1599, 0, 0}, {3199, 0, 0}, true},
        {"diagonal neighbours below zero", {-1, -1, 0}, {1130, 1130, 0}, true},
        {"across a height cell", {0, 0, 1500}, {0, 0, 3100}, true},
        {"just beyond the range", {1599, 0, 0}, {3199.5f, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        monitor = std::make_unique<CollisionMonitor>(&world);
        FlyingAgent& a = Add(c.a, {0, 0, 0}, 1000.0f, 2000.0f);
        FlyingAgent& b = Add(c.b, {0, 0, 0}, 1000.0f, 2000.0f);
        a.Record().moved = true;
        monitor->MarkDirty();
        monitor->Run();
        EXPECT_EQ(a.Collision().IsSet(), c.warned);
        EXPECT_EQ(b.Collision().IsSet(), c.warned);
    }

    // Three in a heap, the first moved: each other one is warned of it, and
    // the mover keeps the warning of the last in the set's order.
    TearDown();
    SetUp();
    monitor = std::make_unique<CollisionMonitor>(&world);
    FlyingAgent& first = Add({100, 100, 0}, {0, 0, 0}, 20.0f);
    FlyingAgent& second = Add({110, 100, 0}, {0, 0, 0}, 20.0f);
    FlyingAgent& third = Add({100, 110, 0}, {0, 0, 0}, 20.0f);
    first.Record().moved = true;
    monitor->MarkDirty();
    monitor->Run();
    EXPECT_EQ(identity::SerialOf(first.Collision().other.Get()), identity::SerialOf(third.object.get()));
    EXPECT_EQ(identity::SerialOf(second.Collision().other.Get()), identity::SerialOf(first.object.get()));
    EXPECT_EQ(identity::SerialOf(third.Collision().other.Get()), identity::SerialOf(first.object.get()));
    EXPECT_EQ(monitor->GetCounts().collisions, 4u);
    // The pass after the second one moved: it is now warned of the third.
    second.Record().moved = true;
    monitor->MarkDirty();
    monitor->Run();
    EXPECT_EQ(identity::SerialOf(second.Collision().other.Get()), identity::SerialOf(third.object.get()));
    EXPECT_EQ(identity::SerialOf(first.Collision().other.Get()), identity::SerialOf(second.object.get()));
}

TEST_F(CollisionMonitorTest, TheFlightBoxProbeFindsTheFirstPlaneInOrder)
{
    // The world box is 0..1000 in x and y; the ceiling 1000; speed 10
    // looks 50 ahead.
    const struct {
        const char* name;
        Vector3 p, v;
        bool crosses;
        int plane;
        Vector3 point;
    } cases[] = {
        {"out over the high-x edge", {990, 500, 100}, {10, 0, 0}, true, 3, {1000, 500, 100}},
        {"down into the sea", {500, 500, 20}, {0, 0, -10}, true, 0, {500, 500, 0}},
        {"out of a corner: high x comes before high y", {995, 995, 100}, {10, 10, 0}, true, 3, {1000, 1000, 100}},
        {"out over the low-x edge", {10, 500, 100}, {-10, 0, 0}, true, 5, {0, 500, 100}},
        // Straight up ignores the ceiling; the first side probe, tilted
        // forward along x, crosses it.
        {"climbing through the ceiling", {500, 500, 990}, {0, 0, 10}, true, 1, {502.6795f, 500, 1000}},
        {"well inside", {500, 500, 500}, {10, 0, 0}, false, 0, {}},
        {"within the margin of the edge", {950, 500, 100}, {10, 0, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlyingAgent agent(1, c.p, c.v, 10.0f);
        BoundaryWarning warning;
        ASSERT_EQ(monitor->ProbeBoundary(agent.Record(), warning), c.crosses);
        if (!c.crosses)
            continue;
        EXPECT_EQ(warning.plane, c.plane);
        ExpectVectorNear(warning.point, c.point);
        EXPECT_NEAR(warning.time, (c.point - c.p).Length() / c.v.Length(), 1e-3f);
    }
}

TEST_F(CollisionMonitorTest, TheFlightBoxProbeNeedsAPlannedMotion)
{
    FlyingAgent slow(1, {990, 500, 100}, {0.0005f, 0, 0}, 10.0f);
    BoundaryWarning warning;
    EXPECT_FALSE(monitor->ProbeBoundary(slow.Record(), warning));
    // Its body moves, its plan does not: the plan counts.
    FlyingAgent unplanned(2, {990, 500, 100}, {10, 0, 0}, 10.0f);
    unplanned.Plan({0, 0, 0});
    EXPECT_FALSE(monitor->ProbeBoundary(unplanned.Record(), warning));
    // The pass stores what the probe finds.
    FlyingAgent& flying = Add({990, 500, 100}, {10, 0, 0});
    flying.Record().probeBoundary = true;
    queue.now = 50.0f;
    MoveAll();
    monitor->Run();
    EXPECT_TRUE(flying.object->GetAvoidanceState().GetBoundary().IsSet());
    EXPECT_EQ(flying.object->GetAvoidanceState().GetBoundary().plane, 3);
}

TEST_F(CollisionMonitorTest, ObstacleProbesLookAheadToEitherSideAndDown)
{
    NavShapeRegistry shapes(nullptr);
    shapes.Add(std::make_unique<GroundPlane>());
    monitor->SetShapeRegistry(&shapes);
    // Speed 10: 50 ahead, 13.4 to the side and down.
    const float w = CollisionMonitor::kSpread * 50.0f;
    const struct {
        const char* name;
        Vector3 p, v;
        bool hit;
        Vector3 point;
    } cases[] = {
        {"level, high enough", {100, 100, 20}, {10, 0, 0}, false, {}},
        // The left probe first: it hits where it reaches the ground.
        {"level, low", {100, 100, 10}, {10, 0, 0}, true, {100 + 50 * 10 / w, 100 + 10, 0}},
        {"diving", {100, 100, 30}, {0, 0, -10}, true, {100 - w * 0.6f, 100 + w * 0.6f, 0}},
        {"too slow to probe", {100, 100, 1}, {0.0005f, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlyingAgent agent(1, c.p, c.v, 10.0f);
        ObstacleWarning warning;
        ASSERT_EQ(monitor->ProbeObstacles(agent.Record(), warning), c.hit);
        if (!c.hit)
            continue;
        ExpectVectorNear(warning.point, c.point);
        ExpectVectorNear(warning.normal, {0, 0, 1});
        EXPECT_NEAR(warning.time, (c.point - c.p).Length() / c.v.Length(), 1e-3f);
    }
    // The pass stores what the probe finds.
    FlyingAgent& low = Add({100, 100, 10}, {10, 0, 0});
    low.Record().probeObstacles = true;
    MoveAll();
    monitor->Run();
    EXPECT_TRUE(low.object->GetAvoidanceState().GetObstacle().IsSet());
    monitor->SetShapeRegistry(nullptr);
}

TEST(CollisionMonitorHeading, ProbesTurnWithYawAndPitchWithoutRoll)
{
    const float L = 50.0f;
    const float w = 13.0f;
    const struct {
        const char* name;
        Vector3 dir, local, expected;
    } cases[] = {
        {"along x", {1, 0, 0}, {L, w, -w}, {L, w, -w}},
        {"along y", {0, 1, 0}, {L, w, -w}, {-w, L, -w}},
        {"straight up", {0, 0, 1}, {L, 0, -w}, {w, 0, L}},
        // atan2(0, -0) would turn the probes half round.
        {"straight up, x a negative zero", {-0.0f, 0, 1}, {L, 0, -w}, {w, 0, L}},
        {"straight down", {0, 0, -1}, {L, w, -w}, {-w, w, -L}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVectorNear(CollisionMonitor::HeadingRotate(c.dir, c.local), c.expected);
    }
    EXPECT_EQ(CollisionMonitor::Angle(-0.0f, -0.0f), 0.0f);
    EXPECT_EQ(CollisionMonitor::Angle(0.0f, -0.0f), 0.0f);
}

TEST(AvoidanceStateTest, TheMostUrgentWarningWinsTiesInOrderAndAgesOut)
{
    ailayers::TestEntity entity;
    auto other = std::make_unique<Object>(7, &entity);
    const unsigned held = other->GetReferences();
    const struct {
        const char* name;
        float collision, obstacle, boundary; // times; negative: not set
        const char* expected;                 // "collision", "obstacle", "boundary", "none"
    } cases[] = {
        {"nothing set", -1, -1, -1, "none"},
        {"one tie of all three goes to the collision", 1, 1, 1, "collision"},
        {"a sooner obstacle", 1, 0.5f, 1, "obstacle"},
        {"obstacle and boundary tied", 2, 0.5f, 0.5f, "obstacle"},
        {"a sooner boundary", 2, 1, 0.25f, "boundary"},
        {"only a boundary", -1, -1, 3, "boundary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AvoidanceState state;
        if (c.collision >= 0) {
            CollisionWarning w;
            w.other = ObjectRef(other.get());
            w.point = {1, 2, 3};
            w.direction = {1, 0, 0};
            w.time = c.collision;
            state.StoreCollision(w, 100.0f);
        }
        if (c.obstacle >= 0)
            state.StoreObstacle({{4, 5, 6}, {0, 1, 0}, c.obstacle}, 100.0f);
        if (c.boundary >= 0)
            state.StoreBoundary({{7, 8, 9}, {0, 0, -1}, c.boundary, 1}, 100.0f);
        const CollisionWarning result = state.GetMostUrgent(150.0f);
        const std::string kind = c.expected;
        if (kind == "none") {
            EXPECT_FALSE(result.IsSet());
            ExpectVectorNear(result.direction, {0, 0, 0});
        } else if (kind == "collision") {
            EXPECT_EQ(identity::SerialOf(result.other.Get()), identity::SerialOf(other.get()));
            ExpectVectorNear(result.point, {1, 2, 3});
        } else if (kind == "obstacle") {
            EXPECT_EQ(result.other.Get(), nullptr);
            ExpectVectorNear(result.point, {4, 5, 6});
            ExpectVectorNear(result.direction, {0, 1, 0});
            EXPECT_EQ(result.time, c.obstacle);
        } else {
            EXPECT_EQ(result.other.Get(), nullptr);
            ExpectVectorNear(result.point, {7, 8, 9});
            ExpectVectorNear(result.direction, {0, 0, -1});
            EXPECT_EQ(result.time, c.boundary);
        }
    }
    EXPECT_EQ(other->GetReferences(), held) << "every warning let its reference go";

    // 700 ms after it was stored a warning still counts; later it goes, and
    // with it the reference on the other object.
    AvoidanceState state;
    CollisionWarning w;
    w.other = ObjectRef(other.get());
    w.point = {1, 2, 3};
    w.direction = {1, 0, 0};
    state.StoreCollision(w, 1000.0f);
    state.StoreObstacle({{4, 5, 6}, {0, 1, 0}, 9.0f}, 1300.0f);
    w = CollisionWarning();
    EXPECT_EQ(other->GetReferences(), held + 1);
    EXPECT_EQ(identity::SerialOf(state.GetMostUrgent(1700.0f).other.Get()), identity::SerialOf(other.get()));
    const CollisionWarning later = state.GetMostUrgent(1700.5f);
    EXPECT_EQ(later.other.Get(), nullptr);
    ExpectVectorNear(later.point, {4, 5, 6});
    EXPECT_EQ(other->GetReferences(), held);
    EXPECT_FALSE(state.GetMostUrgent(2000.5f).IsSet());
}

TEST(AvoidanceStateTest, ANewCollisionWarningLetsTheOldOtherGo)
{
    ailayers::TestEntity entity;
    auto first = std::make_unique<Object>(1, &entity);
    auto second = std::make_unique<Object>(2, &entity);
    const unsigned held = first->GetReferences();
    AvoidanceState state;
    CollisionWarning w;
    w.point = {1, 1, 1};
    w.other = ObjectRef(first.get());
    state.StoreCollision(w, 0.0f);
    w.other = ObjectRef(second.get());
    state.StoreCollision(w, 10.0f);
    w = CollisionWarning();
    EXPECT_EQ(first->GetReferences(), held);
    EXPECT_EQ(identity::SerialOf(state.GetCollision().other.Get()), identity::SerialOf(second.get()));
    // Storing the state's own warning again keeps it.
    state.StoreCollision(state.GetCollision(), 20.0f);
    EXPECT_EQ(identity::SerialOf(state.GetCollision().other.Get()), identity::SerialOf(second.get()));
    state.Release();
    EXPECT_EQ(second->GetReferences(), held);
}

TEST(CollisionMonitorManager, TheManagersOwnMonitorWarnsUnitsThatMovedAndForgetsUnitsTakenOut)
{
    tideai::AIManager::ResetCollisionClock();
    BoundedWorld world(qlr::AAB(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 1000.0f));
    auto manager = std::make_unique<tideai::AIManager>(&world);
    manager->Init();
    manager->GetObjectIndex()->Build(qlr::AAB(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f), {}, 500.0f, 500.0f);
    auto* monitor = dynamic_cast<CollisionMonitor*>(manager->GetCollisionMonitor());
    ASSERT_NE(monitor, nullptr);

    AITuningRecord info;
    info.movementKind = AITuningRecord::kAir;
    info.radius = 10.0f;
    info.verticalExtent = 10.0f;
    ailayers::MovingEntity left;
    ailayers::MovingEntity right;
    left.position = {100, 500, 0};
    left.velocity = {10, 0, 0};
    right.position = {300, 500, 0};
    right.velocity = {-10, 0, 0};
    std::vector<Object*> units;
    for (ailayers::MovingEntity* entity : {&left, &right}) {
        auto* unit = new Object(static_cast<int>(units.size()) + 1, entity);
        unit->SetNavigationProfile(&info);
        unit->SetCollisionRecord(std::make_unique<CollisionRecord>());
        // The manager's lists hold the unit from here.
        unit->ReleaseReference();
        units.push_back(unit);
    }
    EXPECT_EQ(monitor->GetMembers().Count(), 2u);

    manager->Start();
    left.position = {110, 500, 0};
    right.position = {290, 500, 0};
    manager->Start();
    world.UpdateTimer(0.05, 250.0);
    manager->Update(1, 0.05f);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const AvoidanceState& state = units[i]->GetAvoidanceState();
        ASSERT_TRUE(state.GetCollision().IsSet());
        EXPECT_EQ(identity::SerialOf(state.GetCollision().other.Get()), identity::SerialOf(units[1 - i]));
        EXPECT_EQ(state.GetCollisionTime(), 250.0f);
        EXPECT_NEAR(state.GetCollision().time, 8.0f, 1e-3f);
    }

    manager->RemoveObject(units[0]);
    EXPECT_EQ(monitor->GetMembers().Count(), 1u);
    EXPECT_EQ(units[0]->GetCollisionRecord()->owner, nullptr);
    // Two units warned of one another go with the manager all the same.
    manager.reset();
}
