// Covers: which object types a point or waypoint cover serves, where its
// slots stand, the slots a box cover lays along its edges and which of them
// shields from a threat, locking, and the natives' slot checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AILib/BoxCover.h"
#include "AILib/PointCover.h"
#include "AILib/WaypointCover.h"
#include "ailib/cover_fixture.h"

using namespace covertest;

namespace {

// The horizontal diagonal of the infantry's footprint.
const float kInfantryWidth = std::sqrt(64.0f * 64.0f * 2.0f);

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

class CoverTest : public CoverContextTest {
protected:
    void SetUp() override
    {
        CoverContextTest::SetUp();
        world.graph = &graph;
        world.templates[2] = &*infantryTemplate;
        world.templates[3] = &*vehicleTemplate;
    }
    // The probe point of direction k around a point cover at the origin.
    static Vector3 Probe(int k)
    {
        const float a = static_cast<float>(k) * 3.14159265358979f / 3.0f;
        return Vector3(std::cos(a), -std::sin(a), 0.0f) * PointCover::kProbeDistance;
    }

    TestCoverWorld world;
    OpenGraph graph;
    Agent infantryTemplate{2};
    Agent vehicleTemplate{3};
};

} // namespace

TEST_F(CoverTest, PointCoverServesATypeOnlyWithNodesInAllSixDirections)
{
    struct Row {
        const char* name;
        int blockedDirection; // -1: none
        Cover::AgentSizes sizes;
        bool withGraph;
        int type0, type1;
    };
    const AAB wide(-33.0f, -32.0f, 0.0f, 33.0f, 32.0f, 64.0f);
    const Row rows[] = {
        {"all six open", -1, {{2, kInfantry}}, true, 2, -1},
        {"direction 0 blocked", 0, {{2, kInfantry}}, true, -1, -1},
        {"direction 3 blocked", 3, {{2, kInfantry}}, true, -1, -1},
        {"direction 5 blocked", 5, {{2, kInfantry}}, true, -1, -1},
        {"a footprint wider than 64 is passed over", -1, {{3, kVehicle}, {2, kInfantry}}, true, 2, -1},
        {"66 wide in x", -1, {{2, wide}}, true, -1, -1},
        {"a type without template", -1, {{7, kInfantry}, {2, kInfantry}}, true, 2, -1},
        {"two types take both slots", -1, {{2, kInfantry}, {4, kInfantry}}, true, 2, 4},
        {"no graph", -1, {{2, kInfantry}}, false, -1, -1},
    };
    Agent fourTemplate(4);
    world.templates[4] = &*fourTemplate;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graph.blocked.clear();
        graph.asked.clear();
        if (row.blockedDirection >= 0)
            graph.blocked.push_back({Probe(row.blockedDirection), 1.0f});
        world.graph = row.withGraph ? &graph : nullptr;
        PointCover cover(world, Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(cover.Prepare(row.sizes), row.type0 >= 0);
        EXPECT_EQ(cover.GetSlotType(0), row.type0);
        EXPECT_EQ(cover.GetSlotType(1), row.type1);
        // The probes stop at the first direction without a node.
        if (row.blockedDirection >= 0)
            EXPECT_EQ(graph.asked.size(), static_cast<size_t>(row.blockedDirection + 1));
    }
    // A cover that serves no type never offers a slot.
    world.graph = &graph;
    graph.blocked = {{Probe(2), 1.0f}};
    PointCover closed(world, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(closed.Prepare({{2, kInfantry}}));
    Agent agent(2);
    Vector3 out;
    EXPECT_EQ(closed.FindSlot(*agent, Vector3(500.0f, 0.0f, 0.0f), out, -1), -1);
}

TEST_F(CoverTest, PointCoverSlotsStandBehindItAndKeepToTheirLocker)
{
    PointCover cover(world, Vector3(100.0f, 50.0f, 7.0f));
    ASSERT_TRUE(cover.Prepare({{2, kInfantry}, {3, kInfantry}}));
    Agent agent(2), other(2), driver(3), walker(5);
    const Vector3 threat(100.0f, 1050.0f, 300.0f);
    Vector3 out;
    ASSERT_EQ(cover.FindSlot(*agent, threat, out, -1), 0);
    ExpectNear(out, Vector3(100.0f, 50.0f - 128.0f, 7.0f));
    EXPECT_EQ(cover.FindSlot(*driver, threat, out, -1), 1);
    EXPECT_EQ(cover.FindSlot(*walker, threat, out, -1), -1);
    // A threat straight above gives no direction: the slot is the point.
    cover.GetSlotPosition(out, 0, Vector3(100.0f, 50.0f, 900.0f));
    ExpectNear(out, Vector3(100.0f, 50.0f, 7.0f));

    ASSERT_TRUE(cover.LockSlot(0, agent.object));
    EXPECT_EQ(cover.FindSlot(*agent, threat, out, -1), 0);
    EXPECT_EQ(cover.FindSlot(*other, threat, out, -1), -1);
    cover.Disable();
    EXPECT_EQ(cover.FindSlot(*agent, threat, out, -1), -1);
}

TEST_F(CoverTest, WaypointCoverTakesASlotOnlyWhileTheWaypointCovers)
{
    WPInst waypoint;
    // Looking along +x with a 90 degree arc; gives cover, and bit 3.
    waypoint.Init(Vector3(10.0f, 20.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 90.0f, 0.0f, 0x9u);
    graph.blocked = {{Vector3(10.0f, 20.0f, 0.0f), 0.5f}};
    WaypointCover blocked(world, waypoint);
    EXPECT_FALSE(blocked.Prepare({{2, kInfantry}}));
    graph.blocked.clear();
    WaypointCover cover(world, waypoint);
    // The vehicle's footprint is too wide for a waypoint.
    ASSERT_TRUE(cover.Prepare({{3, kVehicle}, {2, kInfantry}}));
    EXPECT_EQ(cover.GetSlotType(0), 2);
    EXPECT_EQ(cover.GetSlotType(1), -1);
    Agent agent(2);
    Vector3 out;
    EXPECT_EQ(cover.FindSlot(*agent, Vector3(500.0f, 20.0f, 0.0f), out, -1), 0);
    ExpectNear(out, waypoint.GetPosition());
    EXPECT_EQ(cover.FindSlot(*agent, Vector3(-500.0f, 20.0f, 0.0f), out, -1), -1);
}

TEST_F(CoverTest, ThreeLocksKeepAPointCoverFullUntilTwoUnlocks)
{
    PointCover cover(world, Vector3(0.0f, 0.0f, 0.0f));
    Agent agent(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cover.LockSlot(i % 2, agent.object));
    EXPECT_EQ(cover.GetLockedSlots(), 3);
    EXPECT_TRUE(cover.IsFull());
    cover.UnlockSlot(0);
    EXPECT_TRUE(cover.IsFull());
    cover.UnlockSlot(1);
    EXPECT_FALSE(cover.IsFull());
    EXPECT_EQ(cover.GetLockedSlots(), 1);
}

TEST_F(CoverTest, NativesRefuseSlotsOutsideTheCover)
{
    WorldEntity crate(Vector3(0.0f, 0.0f, 0.0f), AAB(-200.0f, -200.0f, 0.0f, 200.0f, 200.0f, 100.0f));
    PointCover point(world, Vector3(0.0f, 0.0f, 0.0f));
    BoxCover box(world, 0, *crate.get());
    Agent agent(2);
    struct Row {
        Cover* cover;
        int slot;
    };
    for (const Row row : {Row{&point, -1}, Row{&point, 2}, Row{&point, 1000000}, Row{&box, -1}, Row{&box, 48}}) {
        SCOPED_TRACE(row.slot);
        EXPECT_FALSE(row.cover->NativeLockCoverSlot(row.slot, agent.object));
        row.cover->NativeUnlockCoverSlot(row.slot);
        EXPECT_EQ(row.cover->GetLockedSlots(), 0);
        ExpectNear(row.cover->NativeGetRealCover(row.slot, Vector3(1.0f, 2.0f, 3.0f)), Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(row.cover->NativeProvidesCover(agent.object, Vector3(1.0f, 2.0f, 3.0f), row.slot));
    }
    EXPECT_TRUE(point.NativeLockCoverSlot(1, agent.object));
    EXPECT_TRUE(box.NativeLockCoverSlot(47, nullptr));
    EXPECT_EQ(point.GetLockedSlots(), 1);
    EXPECT_EQ(box.GetLockedSlots(), 1);
    // A used cover takes the world's time.
    world.time = 1234.0f;
    point.NativeNotifyUsed();
    EXPECT_FLOAT_EQ(point.GetLastUsed(), 1234.0f);
    // Only a live cover is found from its instance.
    Cover* const found = Cover::FromInstance(&point);
    ASSERT_NE(found, nullptr);
    point.SetLastUsed(4321.0f);
    EXPECT_FLOAT_EQ(found->GetLastUsed(), 4321.0f) << "the cover itself, not another";
    EXPECT_EQ(Cover::FromInstance(agent.object), nullptr);
    qlr::Instance* gone = nullptr;
    {
        PointCover dropped(world, Vector3(0.0f, 0.0f, 0.0f));
        gone = &dropped;
    }
    EXPECT_EQ(Cover::FromInstance(gone), nullptr);
}

// An edge of the given length along x from the origin, as the first edge of
// a box cover whose model is a thin wall.
TEST_F(CoverTest, EdgeSlotsFollowTheFootprintWidth)
{
    struct Row {
        const char* name;
        float widths; // the edge's length in infantry widths
        std::vector<float> along; // slot positions along x, in widths
    };
    const Row rows[] = {
        {"shorter than a width: none", 0.95f, {}},
        {"one width: one slot at its middle", 1.9f, {0.95f}},
        {"5.9 widths: three, step a third", 5.9f, {5.9f / 6.0f, 5.9f / 2.0f, 5.9f * 5.0f / 6.0f}},
        {"at most six", 30.0f, {2.5f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float length = row.widths * kInfantryWidth;
        // Tall and long enough whatever the edge: the wall's other side is
        // long.
        WorldEntity wall(Vector3(0.0f, 0.0f, 0.0f), AAB(0.0f, -2000.0f, 0.0f, length, 0.0f, 200.0f));
        BoxCover cover(world, 0, *wall.get());
        graph.asked.clear();
        cover.Prepare({{2, kInfantry}});
        // Edge 0 runs from the model's minimum along x.
        const BoxCover::Edge& edge = cover.GetEdge(0);
        ASSERT_EQ(edge.slotCount[0], static_cast<int>(row.along.size()));
        EXPECT_EQ(edge.objectType[0], 2);
        EXPECT_EQ(edge.objectType[1], -1);
        for (size_t i = 0; i < row.along.size(); ++i)
            ExpectNear(edge.slots[i].position,
                       Vector3(row.along[i] * kInfantryWidth, -2000.0f, BoxCover::kSlotRaise));
    }
}

TEST_F(CoverTest, SlotsCloserThanTheSpacingUnitAreDropped)
{
    // Two nodes 20 apart near the two points of a 3-width edge: 20 is more
    // than the square root of the spacing unit, but less than the unit.
    const float length = 3.0f * kInfantryWidth;
    const float middle = length * 0.5f;
    navtest::PointGraph snapping({Vector3(middle - 10.0f, -20.0f, 0.0f), Vector3(middle + 10.0f, -20.0f, 0.0f)});
    world.graph = &snapping;
    WorldEntity wall(Vector3(0.0f, 0.0f, 0.0f), AAB(0.0f, 0.0f, 0.0f, length, 2000.0f, 200.0f));
    BoxCover cover(world, 0, *wall.get());
    cover.Prepare({{2, kInfantry}});
    EXPECT_EQ(cover.GetEdge(0).slotCount[0], 1);
}

TEST_F(CoverTest, BoxCoverNeedsABoxLargeAndTallEnoughForTheType)
{
    struct Row {
        const char* name;
        AAB model;
        std::optional<float> ground;
        bool infantry, vehicle;
    };
    const Row rows[] = {
        {"large and tall", AAB(-300.0f, -300.0f, 0.0f, 300.0f, 300.0f, 200.0f), 0.0f, true, true},
        // Diagonal 1.5 x 110.9 = 166.3 is enough for infantry, not for
        // vehicles (1.5 x 374.6).
        {"infantry only", AAB(-60.0f, -60.0f, 0.0f, 60.0f, 60.0f, 100.0f), 0.0f, true, false},
        {"too low over the ground", AAB(-300.0f, -300.0f, 0.0f, 300.0f, 300.0f, 200.0f), 150.0f, false, false},
        {"no ground: tall enough", AAB(-300.0f, -300.0f, 0.0f, 300.0f, 300.0f, 200.0f), std::nullopt, true, true},
        {"ground below 0 counts as 0", AAB(-300.0f, -300.0f, 0.0f, 300.0f, 300.0f, 70.0f), -500.0f, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world.ground = row.ground;
        WorldEntity block(Vector3(0.0f, 0.0f, 0.0f), row.model);
        BoxCover cover(world, 0, *block.get());
        EXPECT_EQ(cover.Prepare({{2, kInfantry}, {3, kVehicle}}), row.infantry || row.vehicle);
        EXPECT_EQ(cover.GetEdge(1).slotCount[0] > 0, row.infantry);
        EXPECT_EQ(cover.GetEdge(1).slotCount[1] > 0, row.vehicle);
        EXPECT_EQ(cover.GetEdge(1).objectType[1], 3);
    }
}

TEST_F(CoverTest, EdgesWalkTheCornersOfTheUpAxis)
{
    WorldEntity block(Vector3(1000.0f, 0.0f, 0.0f), AAB(-10.0f, -20.0f, -30.0f, 10.0f, 20.0f, 30.0f));
    struct Row {
        int axis;
        Vector3 corners[4];
    };
    const Row rows[] = {
        {0, {Vector3(10, -20, 0), Vector3(10, 20, 0), Vector3(-10, 20, 0), Vector3(-10, -20, 0)}},
        {1, {Vector3(0, 20, -30), Vector3(0, 20, 30), Vector3(0, -20, 30), Vector3(0, -20, -30)}},
        {2, {Vector3(-10, 0, 30), Vector3(10, 0, 30), Vector3(10, 0, -30), Vector3(-10, 0, -30)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis);
        BoxCover cover(world, row.axis, *block.get());
        cover.Prepare({});
        const Vector3 offset(1000.0f, 0.0f, 0.0f);
        ExpectNear(cover.GetEdge(0).start, Vector3(-10.0f, -20.0f, -30.0f) + offset);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(cover.GetEdge(k).valid);
            ExpectNear(cover.GetEdge(k).end, row.corners[k] + offset);
            if (k > 0)
                ExpectNear(cover.GetEdge(k).start, row.corners[k - 1] + offset);
        }
    }
}

namespace {

// A 400 x 400 block at the origin with nodes 60 outside the middle of each
// half of each side: two infantry slots per edge, 100 from the side's
// middle.
class BoxSlotTest : public CoverTest {
protected:
    void SetUp() override
    {
        CoverTest::SetUp();
        world.graph = &nodes;
        block = std::make_unique<WorldEntity>(Vector3(0.0f, 0.0f, 0.0f),
                                              AAB(-200.0f, -200.0f, 0.0f, 200.0f, 200.0f, 100.0f));
        box = std::make_unique<BoxCover>(world, 0, *block->get());
        ASSERT_TRUE(box->Prepare({{2, kInfantry}}));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(box->GetEdge(k).slotCount[0], 2) << k;
    }
    void TearDown() override
    {
        box.reset();
        block.reset();
        CoverTest::TearDown();
    }
    navtest::PointGraph nodes{{Vector3(-100, -260, 0), Vector3(100, -260, 0), Vector3(260, -100, 0),
                               Vector3(260, 100, 0), Vector3(100, 260, 0), Vector3(-100, 260, 0),
                               Vector3(-260, 100, 0), Vector3(-260, -100, 0)}};
    std::unique_ptr<WorldEntity> block;
    std::unique_ptr<BoxCover> box;
};

} // namespace

TEST_F(BoxSlotTest, AThreatOutsideTheFirstEdgeIsAnsweredByTheNextEdgesNearestSlot)
{
    // South-west of the block: outside edge 0 (south), inside edge 1
    // (east). The agent stands north, nearer edge 2's slots; edge 1 answers
    // first, with its slot nearer the agent.
    const Vector3 threat(-1000.0f, -600.0f, 0.0f);
    Agent agent(2, Vector3(-100.0f, 400.0f, 0.0f));
    Vector3 out;
    const int slot = box->FindSlot(*agent, threat, out, -1);
    EXPECT_EQ(slot, BoxCover::SlotIndex(1, 0, 1));
    ExpectNear(out, Vector3(260.0f, 100.0f, BoxCover::kSlotRaise));
    // Without an entity the agent is measured from the threat.
    Agent unplaced(2);
    EXPECT_EQ(box->FindSlot(*unplaced, threat, out, -1), BoxCover::SlotIndex(1, 0, 0));
    // Another type, or a block without body, finds nothing.
    Agent driver(3);
    EXPECT_EQ(box->FindSlot(*driver, threat, out, -1), -1);
    block->entity->SetPhysicsController(nullptr);
    EXPECT_EQ(box->FindSlot(*agent, threat, out, -1), -1);
}

TEST_F(BoxSlotTest, ASlotShieldsOnlyWithTheThreatBetweenItsEdgesEndsAndBehindTheBody)
{
    Agent agent(2), other(2);
    const int east = BoxCover::SlotIndex(1, 0, 1); // (260, 100)
    struct Row {
        const char* name;
        Vector3 threat;
        bool shields;
    };
    const Row rows[] = {
        {"west, behind the block", Vector3(-1000.0f, 0.0f, 0.0f), true},
        {"north-west, still between the ends", Vector3(-1000.0f, 600.0f, 0.0f), true},
        {"north, outside the lines through the ends", Vector3(100.0f, 1000.0f, 0.0f), false},
        {"east, in the open", Vector3(1000.0f, 100.0f, 0.0f), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(box->Shields(east, *agent, row.threat), row.shields);
        EXPECT_EQ(box->NativeProvidesCover(agent.object, row.threat, east), row.shields);
    }
    // A slot locked by another agent shields no one else; its own locker
    // keeps it while it shields. The hint is not checked against the type.
    const Vector3 west(-1000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(box->LockSlot(east, agent.object));
    EXPECT_FALSE(box->NativeProvidesCover(other.object, west, east));
    EXPECT_TRUE(box->NativeProvidesCover(agent.object, west, east));
    Agent driver(3);
    EXPECT_FALSE(box->NativeProvidesCover(driver.object, west, east));
    box->UnlockSlot(east);
    EXPECT_TRUE(box->NativeProvidesCover(driver.object, west, east));
}

TEST_F(BoxSlotTest, PositionIsTheBoxPointNearestTheReference)
{
    Vector3 out;
    box->GetPosition(out, Vector3(1000.0f, 50.0f, 500.0f));
    ExpectNear(out, Vector3(200.0f, 50.0f, 100.0f));
    box->GetPosition(out, Vector3(10.0f, 20.0f, 30.0f));
    ExpectNear(out, Vector3(10.0f, 20.0f, 30.0f));
}
