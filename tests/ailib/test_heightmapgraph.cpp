#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../support/flat_terrain.h"
#include "../support/threat_fixture.h"
#include "AILib/NavPath.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/HeightGrid.h"
#include "AILib/Pathfinding/HeightMapGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/ThreatMapSource.h"
#include "ailib/pathfinder_fixture.h"

namespace heightmaptest {

using qlr::AAB;
using qlr::Vector3;

// Heights as a function of the point, recording every point asked.
class HeightField : public NavHeightSource {
public:
    // By default no shape answers anywhere.
    explicit HeightField(std::function<float(float, float)> surface = [](float, float) { return -1.0e30f; })
        : m_surface(std::move(surface))
    {
    }
    float GetHeight(const Vector3& point, float start, const NavUnit*, bool) override
    {
        asked.push_back(point);
        return std::max(start, m_surface(point.x, point.y));
    }
    std::vector<Vector3> asked;

private:
    std::function<float(float, float)> m_surface;
};

const AAB kWorld(0.0f, 0.0f, -100.0f, 10000.0f, 5000.0f, 100.0f);

// The centre of cell (column, row) of a graph over kWorld.
Vector3 Centre(int column, int row)
{
    return Vector3(column * 512.0f + 256.0f, row * 512.0f + 256.0f, 0.0f);
}

TEST(HeightMapGraph, TheWorldBoxGivesWholeCellsAndNeighboursStayInTheGrid)
{
    HeightField field;
    HeightMapGraph graph(&field, kWorld);
    EXPECT_EQ(graph.GetColumns(), 19);
    EXPECT_EQ(graph.GetRows(), 9);
    EXPECT_EQ(graph.GetNodeCount(), 171);
    EXPECT_EQ(graph.GetGraphKind(), 4);
    int column = -1, row = -1;
    ASSERT_TRUE(graph.NodeToCell(170, column, row));
    EXPECT_EQ(column, 18);
    EXPECT_EQ(row, 8);
    EXPECT_FALSE(graph.NodeToCell(171, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    Vector3 at;
    graph.GetNodePosition(at, 170);
    EXPECT_EQ(at, Vector3(9472.0f, 4352.0f, 0.0f)) << "the last cell ends 272 and 392 short of the box";
    graph.GetNodePosition(at, -1);
    EXPECT_EQ(at, Vector3(0.0f, 0.0f, 0.0f));

    const int lastColumn = 2 * 19 + 18, lastRow = 8 * 19 + 5, inner = 3 * 19 + 4;
    const struct {
        int node;
        int expected[8];
    } cases[] = {
        {inner, {inner + 19, inner + 20, inner + 1, inner - 18, inner - 19, inner - 20, inner - 1, inner + 18}},
        {lastColumn, {lastColumn + 19, -1, -1, -1, lastColumn - 19, lastColumn - 20, lastColumn - 1, lastColumn + 18}},
        {lastRow, {-1, -1, lastRow + 1, lastRow - 18, lastRow - 19, lastRow - 20, lastRow - 1, -1}},
        {0, {19, 20, 1, -1, -1, -1, -1, -1}},
        {171, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {-1, {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases)
        for (int d = 0; d < 8; ++d)
            EXPECT_EQ(graph.GetNeighbourCell(c.node, d), c.expected[d]) << "node " << c.node << " direction " << d;
    EXPECT_EQ(graph.GetNeighbourCell(inner, 8), -1);
    EXPECT_EQ(graph.GetNeighbourCell(inner, -1), -1);
}

TEST(HeightMapGraph, HeightsComeFromTheShapesWithTheirOwnStartValues)
{
    HeightField field;
    HeightMapGraph graph(&field, kWorld);
    EXPECT_EQ(graph.HeightAt(100.0f, 100.0f, nullptr), -3200.0f);
    EXPECT_EQ(graph.GetHeight(100.0f, 100.0f), -32000.0f);
    HeightField hill([](float x, float) { return x; });
    HeightMapGraph over(&hill, kWorld);
    EXPECT_EQ(over.HeightAt(700.0f, 100.0f, nullptr), 700.0f);
    EXPECT_EQ(over.GetHeight(700.0f, 100.0f), 700.0f);
    EXPECT_FLOAT_EQ(over.EstimateCost(NodeRef(&over, 0), NodeRef(&over, 3 * 19 + 4)), 5.0f * 1.5f);
}

// An agent of a movement kind under a height limit, with a margin.
struct FlyingAgent : NavUnit {
    FlyingAgent(int kind, float limit, float margin = 0.0f)
    {
        profile.movementKind = kind;
        profile.heightLimit = limit;
        profile.flightHeight = margin;
    }
    const AITuningRecord* GetNavigationProfile() const override { return &profile; }
    AITuningRecord profile;
};

TEST(HeightMapGraph, FindNodeTakesAnOpenCellOrSearchesOnlyWithinItsReach)
{
    // Everything is 1000 high except the open cells listed.
    std::vector<Vector3> open;
    HeightField field([&open](float x, float y) {
        for (const Vector3& p : open)
            if (std::fabs(p.x - x) < 1.0f && std::fabs(p.y - y) < 1.0f)
                return 0.0f;
        return 1000.0f;
    });
    HeightMapGraph graph(&field, kWorld);
    const FlyingAgent agent(3, 900.0f);
    const MoveRequest request;
    const Vector3 point(4 * 512 + 256, 4 * 512 + 256, 0);
    const int cell = 4 * 19 + 4;
    EXPECT_EQ(graph.FindNode(point, 5000.0f, -1.0f, &agent, false, true, request), -1) << "nothing open";
    open.push_back(point);
    EXPECT_EQ(graph.FindNode(point, 0.0f, -1.0f, &agent, false, true, request), cell);
    // The margin counts against the limit.
    const FlyingAgent careful(3, 900.0f, 950.0f);
    EXPECT_EQ(graph.FindNode(point, 0.0f, -1.0f, &careful, false, true, request), -1);

    open = {Centre(5, 4)};
    const struct {
        float radius;
        int expected;
    } reaches[] = {{0.0f, -1}, {-5.0f, -1}, {1000.0f, -1}, {1023.0f, -1}, {1024.0f, 4 * 19 + 5}};
    for (const auto& r : reaches)
        EXPECT_EQ(graph.FindNode(point, r.radius, -1.0f, &agent, false, true, request), r.expected) << r.radius;
    // Two cells away: within the search's reach of radius + 512.
    open = {Centre(6, 6)};
    EXPECT_EQ(graph.FindNode(point, 1100.0f, -1.0f, &agent, false, true, request), 6 * 19 + 6);
    open = {Centre(8, 4)};
    EXPECT_EQ(graph.FindNode(point, 1100.0f, -1.0f, &agent, false, true, request), -1) << "beyond the reach";

    // Beside the grid: the clamped border cell only when the point is open.
    const Vector3 margin(9800.0f, 100.0f, 0.0f), outside(-300.0f, 4600.0f, 0.0f);
    open = {margin, Centre(17, 0), Centre(0, 7)};
    EXPECT_EQ(graph.FindNode(margin, 5000.0f, -1.0f, &agent, false, true, request), 18);
    EXPECT_EQ(graph.FindNode(outside, 5000.0f, -1.0f, &agent, false, true, request), -1) << "no search outside";
    open.push_back(outside);
    EXPECT_EQ(graph.FindNode(outside, 0.0f, -1.0f, &agent, false, true, request), 8 * 19);
}

TEST(HeightMapGraph, NeighboursAreTheOpenProbesAtTheirStepCosts)
{
    // A wall of 1000 along x = 2816 (column 5's centre).
    HeightField field([](float x, float) { return std::fabs(x - 2816.0f) < 1.0f ? 1000.0f : 0.0f; });
    HeightMapGraph graph(&field, kWorld);
    const FlyingAgent agent(2, 900.0f);
    const MoveRequest request;
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int inner = 3 * 19 + 4;
    ASSERT_EQ(graph.GetNeighbours(inner, links, nullptr, request), 8) << "no agent: every neighbour";
    EXPECT_EQ(links[0].to.nodeId, inner + 19);
    EXPECT_EQ(links[1].to.nodeId, inner + 20);
    EXPECT_FLOAT_EQ(links[0].cost, 1.0f);
    EXPECT_NEAR(links[1].cost, 1.41421f, 1e-4f);
    EXPECT_EQ(links[0].from.nodeId, inner);
    ASSERT_NE(links[0].to.graph, nullptr);
    EXPECT_EQ(links[0].to.graph->GetGraphKind(), graph.GetGraphKind());
    EXPECT_EQ(links[0].to.graph->GetNodeCount(), graph.GetNodeCount());
    // The agent cannot cross the wall: directions 1, 2 and 3 are shut.
    ASSERT_EQ(graph.GetNeighbours(inner, links, &agent, request), 5);
    const int expected[] = {inner + 19, inner - 19, inner - 20, inner - 1, inner + 18};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(links[i].to.nodeId, expected[i]);
    EXPECT_EQ(graph.GetNeighbours(0, links, nullptr, request), 3) << "a corner";
    EXPECT_EQ(graph.GetNeighbours(171, links, nullptr, request), 0);
}

// The other sides' threat maps, each set evenly threatening, counting the
// collections.
class SideThreats : public ThreatMapSource {
public:
    void Add(float threat)
    {
        m_sets.push_back(threatfixture::PaintedSet(0, 0, 10000, 5000, 2048, 0, 0, 10000, 5000, threat));
    }
    void CollectThreatMaps(const NavUnit*, std::vector<const ThreatMapSet*>& out) const override
    {
        ++collected;
        for (const auto& set : m_sets)
            out.push_back(set.get());
    }
    mutable int collected = 0;

private:
    std::vector<std::unique_ptr<ThreatMapSet>> m_sets;
};

TEST(HeightMapGraph, StraightMovesProbeEvery480From240)
{
    HeightField field;
    HeightMapGraph graph(&field, kWorld);
    const FlyingAgent agent(3, 900.0f);
    const MoveRequest request;
    const Vector3 from(1000.0f, 1000.0f, 0.0f);
    const struct {
        float length;
        std::vector<float> probes;
    } cases[] = {{480.0f, {240.0f}}, {240.0f, {}}, {100.0f, {}}, {1000.0f, {240.0f, 720.0f}}, {1200.0f, {240.0f, 720.0f}}};
    for (const auto& c : cases) {
        field.asked.clear();
        EXPECT_TRUE(graph.CanWalkStraight(from, from + Vector3(0.0f, c.length, 0.0f), &agent, request));
        ASSERT_EQ(field.asked.size(), c.probes.size()) << c.length;
        for (std::size_t i = 0; i < c.probes.size(); ++i) {
            EXPECT_EQ(field.asked[i].x, from.x);
            EXPECT_EQ(field.asked[i].y, from.y + c.probes[i]);
        }
    }
}

TEST(HeightMapGraph, StraightMovesFailOverTheLimitOrThroughThreat)
{
    // A ridge of 1000 between x 1600 and 1800, under the second probe east.
    HeightField field([](float x, float) { return x > 1600.0f && x < 1800.0f ? 1000.0f : 0.0f; });
    HeightMapGraph graph(&field, kWorld);
    SideThreats ai;
    ai.Add(2.0f);
    ai.Add(6.0f);
    graph.SetThreatSource(&ai);
    const Vector3 from(1000.0f, 1000.0f, 0.0f), across(3000.0f, 1000.0f, 0.0f), along(1000.0f, 3000.0f, 0.0f);
    MoveRequest calm;
    MoveRequest bold;
    bold.threatWeight = 6.0f;
    MoveRequest timid;
    timid.threatWeight = 5.5f;
    const struct {
        const char* what;
        FlyingAgent agent;
        Vector3 to;
        const MoveRequest* request;
        bool clear;
    } cases[] = {
        {"over the ridge", FlyingAgent(3, 900.0f), across, &calm, false},
        {"high enough", FlyingAgent(2, 1000.0f), across, &calm, true},
        {"the margin does not count here", FlyingAgent(3, 1000.0f, 500.0f), across, &calm, true},
        {"a ground unit is not held by heights", FlyingAgent(1, 900.0f), across, &calm, true},
        {"along the ridge", FlyingAgent(3, 900.0f), along, &calm, true},
        {"the highest threat is within the limit", FlyingAgent(3, 900.0f), along, &bold, true},
        {"the highest threat exceeds it", FlyingAgent(3, 900.0f), along, &timid, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graph.CanWalkStraight(from, c.to, &c.agent, *c.request), c.clear) << c.what;
    EXPECT_EQ(ai.collected, 2) << "a threat limit of -1 never consults the maps";
    EXPECT_FALSE(graph.IsStraightPathClear(from, across, false, &cases[0].agent));
    EXPECT_TRUE(graph.IsStraightPathClear(from, along, false, &cases[6].agent)) << "no threat limit";
    EXPECT_EQ(ai.collected, 2);
    EXPECT_TRUE(graph.CanWalkStraight(from, along, nullptr, timid)) << "no agent: no maps";
    EXPECT_EQ(ai.collected, 2);
}

// A terrain of 128 x 64 quads of 64 units (8192 x 4096) at 10 high with a
// ridge of 2000 across x 3840 to 4352 that leaves a gap of low ground at
// y 3072 and above.
qlr_test::TerrainPtr RidgeTerrain()
{
    const unsigned width = 128, height = 64;
    qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(nullptr, Vector3(0, 0, 0), width, height, 64.0f));
    if (!terrain)
        return terrain;
    std::vector<std::uint16_t> samples;
    for (unsigned r = 0; r <= height; ++r)
        for (unsigned c = 0; c <= width; ++c) {
            const bool ridge = c >= 60 && c <= 68 && r < 40;
            samples.push_back(static_cast<std::uint16_t>((ridge ? 2000 : 10) + qlr::Terrain::SAMPLE_ZERO));
        }
    terrain->SetHeights(samples.data());
    return terrain;
}

TEST(HeightMapGraph, ANavalPathGoesRoundTheRidgeThroughThePathfinder)
{
    qlr_test::TerrainPtr terrain = RidgeTerrain();
    ASSERT_NE(terrain, nullptr);
    const AAB world(0.0f, 0.0f, -100.0f, 8192.0f, 4096.0f, 3000.0f);
    ObjectIndex index;
    index.Build(world, {}, ObjectIndex::kWorldCellSize, ObjectIndex::kRefinementCellSize);
    NavShapeRegistry shapes(&index);
    auto grid = std::make_unique<HeightGrid>(terrain->GetBoundingBox(), HeightGrid::kTerrainCellSize,
                                             HeightGrid::kTerrainHeightScale);
    grid->BuildFromTerrain(*terrain);
    shapes.Add(std::move(grid));
    NavGraphRegistry flight;
    std::unique_ptr<NavGraph> made = std::make_unique<HeightMapGraph>(&shapes, world);
    ASSERT_TRUE(flight.Add("HeightMapGraph", made, 0));
    auto* graph = static_cast<HeightMapGraph*>(flight.GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);

    pftest::PathAgent ship(Centre(2, 2), 3);
    ship.info.heightLimit = 500.0f;
    const MoveRequest request = pftest::OneLevel();
    const Vector3 west = Centre(2, 2), east = Centre(13, 2);
    EXPECT_FALSE(graph->CanWalkStraight(west, east, ship.object, request));
    const int start = graph->FindNode(west, 0.0f, -1.0f, ship.object, false, true, request);
    const int goal = graph->FindNode(east, 0.0f, -1.0f, ship.object, false, true, request);
    ASSERT_GE(start, 0);
    ASSERT_GE(goal, 0);
    std::vector<NodeRef> nodes;
    ASSERT_TRUE(Pathfinder::SearchNow(graph, start, goal, ship.object, nodes, request));
    EXPECT_EQ(nodes.front().nodeId, goal);
    EXPECT_EQ(nodes.back().nodeId, start);
    bool throughGap = false;
    for (const NodeRef& node : nodes) {
        Vector3 at;
        graph->GetNodePosition(at, node.nodeId);
        EXPECT_LE(graph->HeightAt(at.x, at.y, ship.object), 500.0f) << node.nodeId;
        throughGap = throughGap || (at.x > 3800.0f && at.x < 4400.0f && at.y > 2500.0f);
    }
    EXPECT_TRUE(throughGap);

    // The path finder picks the flight registry for class 3.
    pftest::SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kNavalClass, &flight);
    NavPath* path = pathfinder.RequestPath(west, east, nullptr, ship.object, request);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->GetGraph(), nullptr);
    EXPECT_EQ(path->GetGraph()->GetGraphKind(), graph->GetGraphKind());
    EXPECT_EQ(path->GetGraph()->GetNodeCount(), graph->GetNodeCount());
    pathfinder.ReleasePath(path);
}

} // namespace heightmaptest
