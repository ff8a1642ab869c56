// The quad-tree graph's queries for a unit: the start cell and the outward
// search of FindNode, the cell types that obstacle layers derive, the
// neighbour costs between cells of different types, and the body checks of
// its file reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapSource.h"
#include "common/qlr_stream.h"
#include "support/navgraph_samples.h"
#include "support/navspace_writer.h"
#include "support/threat_fixture.h"

namespace {

constexpr float kCell = 2.0f;

class QuadGraphAgent : public NavUnit {
public:
    explicit QuadGraphAgent(int agentId) { m_profile.agentId = agentId; }
    const AITuningRecord* GetNavigationProfile() const override { return &m_profile; }

private:
    AITuningRecord m_profile;
};

// 16 x 16 open cells of 2 units from the origin; Set gives single cells
// other types.
class Field {
public:
    Field()
    {
        EXPECT_TRUE(graph.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(32, 32, 1)), kCell, 1));
        graph.GetNodeTree()->SetRoot(kCell, qlr::Vector2(0, 0), qlr::Vector2(32, 32));
    }
    void Set(int column, int row, std::uint8_t type)
    {
        graph.GetNodeTree()->SetType(Centre(column, row), type);
    }
    void Block(int column, int row) { graph.GetNodeTree()->MarkFull(Centre(column, row)); }
    static qlr::Vector2 Centre(int column, int row) { return qlr::Vector2((column + 0.5f) * kCell, (row + 0.5f) * kCell); }
    static qlr::Vector3 At(float column, float row, float z = 0.0f) { return qlr::Vector3(column * kCell, row * kCell, z); }
    int Cell(int column, int row) const { return graph.NodeOfCell(column, row); }

    QuadTreeGraph graph;
};

TEST(QuadTreeGraphQueries, FindNodeStartsOnTheCellUnderThePointClampedOffTheBorderRows)
{
    Field f;
    struct Case {
        float column, row;
        int expectColumn, expectRow;
    };
    const Case cases[] = {
        {5.5f, 6.5f, 5, 6},     // inside
        {-40.0f, 6.5f, 2, 6},   // left of the grid
        {6.5f, -3.0f, 6, 2},    // below it
        {0.5f, 1.9f, 2, 2},     // on the outer cells
        {15.5f, 6.5f, 14, 6},   // on the last column
        {300.0f, 400.0f, 14, 14}, // beyond the far corner
        {14.99f, 13.2f, 14, 13},
    };
    const MoveRequest request;
    for (const Case& c : cases) {
        const int found = f.graph.FindNode(Field::At(c.column, c.row), 0.0f, 0.0f, nullptr, false, false, request);
        EXPECT_EQ(found, f.Cell(c.expectColumn, c.expectRow)) << c.column << ", " << c.row;
    }
}

TEST(QuadTreeGraphQueries, FindNodeSearchesOutwardWithinRadiusAndHeight)
{
    Field f;
    // A blocked 7 x 7 square around (8, 8) with one cell at its rim that is
    // closed to a query without a unit but not blocked: the nearest open
    // cells are four columns or rows away.
    f.Set(8, 11, ENAVFLAG_DENY_TYPE2);
    for (int c = 5; c <= 11; ++c)
        for (int r = 5; r <= 11; ++r)
            if (c != 8 || r != 11)
                f.Block(c, r);
    const int centre = f.Cell(8, 8);
    ASSERT_EQ(f.graph.GetCellType(centre, nullptr, false), QuadTreeGraph::kCellBlocked);
    const qlr::Vector3 point = Field::At(8.5f, 8.5f);
    const MoveRequest request;
    struct Case {
        const char* name;
        float radius, tolerance, z;
        bool acceptUnblocked;
        bool found;
    };
    const Case cases[] = {
        {"no radius", 0.0f, 10.0f, 0.0f, false, false},
        {"under two cells", 1.9f * kCell, 10.0f, 0.0f, false, false},
        {"two cells and one reach only the rim", 2.0f * kCell, 10.0f, 0.0f, false, false},
        {"three cells and one reach the open ground", 3.0f * kCell, 10.0f, 0.0f, false, true},
        {"a huge radius stays bounded", 1e9f, 10.0f, 0.0f, false, true},
        {"too far above the cells", 3.0f * kCell, 1.0f, 5.0f, false, false},
        {"within the height tolerance", 3.0f * kCell, 6.0f, 5.0f, false, true},
        {"the rim cell is not blocked", 2.0f * kCell, 10.0f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        qlr::Vector3 p = point;
        p.z = c.z;
        const int found = f.graph.FindNode(p, c.radius, c.tolerance, nullptr, c.acceptUnblocked, false, request);
        if (!c.found) {
            EXPECT_EQ(found, -1) << c.name;
            continue;
        }
        ASSERT_GE(found, 0) << c.name;
        int column = 0, row = 0;
        ASSERT_TRUE(f.graph.CellOfNode(found, column, row));
        if (c.acceptUnblocked) {
            EXPECT_EQ(found, f.Cell(8, 11)) << c.name;
        } else {
            EXPECT_TRUE(column < 5 || column > 11 || row < 5 || row > 11) << c.name << ": " << column << ", " << row;
            EXPECT_GT(NavGraph::GetTraversalFactor(f.graph.GetCellValue(found), nullptr), 0.0f) << c.name;
        }
    }
}

TEST(QuadTreeGraphQueries, ObstacleLayersBlockCellsForTheQueriesThatConsultThem)
{
    Field f;
    f.Set(3, 3, 0x08);
    const int road = f.Cell(3, 3), open = f.Cell(4, 3), other = f.Cell(5, 3);
    f.graph.AddObstacleLayer(QuadTreeGraph::kSharedObstacleLayer)->SetCost(open, ObstacleLayer::kBlocked);
    f.graph.AddObstacleLayer(7)->SetCost(other, ObstacleLayer::kBlocked);
    struct Case {
        int node;
        bool allLayers;
        std::uint8_t type;
    };
    const Case cases[] = {
        {road, false, 0x08},
        {road, true, 0x08},
        {open, false, QuadTreeGraph::kCellBlocked}, // the shared layer counts for every query
        {open, true, QuadTreeGraph::kCellBlocked},
        {other, false, 0x01}, // another layer only when all are asked for
        {other, true, QuadTreeGraph::kCellBlocked},
        {-1, false, QuadTreeGraph::kCellBlocked},
        {16 * 16, true, QuadTreeGraph::kCellBlocked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.graph.GetCellType(c.node, nullptr, c.allLayers), c.type) << c.node << " all " << c.allLayers;

    // The neighbour query and the straight walk see the same blocks.
    NeighbourLink links[NeighbourLink::kBufferSize];
    MoveRequest onlyShared;
    onlyShared.SetFlag(MoveRequest::kNodeOption, false);
    auto reaches = [&](int from, int to, const MoveRequest& request) {
        const int n = f.graph.GetNeighbours(from, links, nullptr, request);
        for (int i = 0; i < n; ++i)
            if (links[i].to.nodeId == to)
                return true;
        return false;
    };
    EXPECT_FALSE(reaches(road, open, onlyShared));
    EXPECT_TRUE(reaches(f.Cell(5, 4), other, onlyShared));
    EXPECT_FALSE(reaches(f.Cell(5, 4), other, MoveRequest()));
    EXPECT_FALSE(f.graph.IsStraightPathClear(Field::At(2.5f, 3.5f), Field::At(9.5f, 3.5f), false, nullptr));
    EXPECT_TRUE(f.graph.IsStraightPathClear(Field::At(2.5f, 4.5f), Field::At(9.5f, 4.5f), false, nullptr));
}

TEST(QuadTreeGraphQueries, CellTypesFollowEveryChangeOfTheTreeAfterTheyWereAsked)
{
    Field f;
    const int cell = f.Cell(2, 2), beside = f.Cell(3, 2);
    NeighbourLink links[NeighbourLink::kBufferSize];
    auto reaches = [&](int from, int to) {
        const int n = f.graph.GetNeighbours(from, links, nullptr, MoveRequest());
        for (int i = 0; i < n; ++i)
            if (links[i].to.nodeId == to)
                return true;
        return false;
    };
    ASSERT_EQ(f.graph.GetCellType(cell, nullptr, false), 0x01);
    ASSERT_TRUE(reaches(beside, cell));
    // A run-time write of the cell's type.
    ASSERT_TRUE(f.graph.SetCellTypeAt(cell, 0x08));
    EXPECT_EQ(f.graph.GetCellType(cell, nullptr, false), 0x08);
    EXPECT_EQ(f.graph.GetCellValue(cell), 0x08);
    // An edit of the tree itself, and a search's neighbours after it.
    f.Block(2, 2);
    EXPECT_EQ(f.graph.GetCellType(cell, nullptr, false), QuadTreeGraph::kCellBlocked);
    EXPECT_FALSE(reaches(beside, cell));
    EXPECT_TRUE(reaches(beside, f.Cell(4, 2)));
    // A new grid starts with an empty tree, then a fresh open one.
    ASSERT_TRUE(f.graph.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(32, 32, 1)), kCell, 1));
    EXPECT_EQ(f.graph.GetCellType(cell, nullptr, false), 0);
    f.graph.GetNodeTree()->SetRoot(kCell, qlr::Vector2(0, 0), qlr::Vector2(32, 32));
    EXPECT_EQ(f.graph.GetCellType(cell, nullptr, false), 0x01);
    EXPECT_TRUE(reaches(beside, cell));
}

TEST(QuadTreeGraphQueries, NeighbourCostsFollowTheFactorsOfBothCells)
{
    Field f;
    // Row 5: open (4), road (5), open (6); (5, 6) denies agent 2 and so
    // does (5, 7) above it; (4, 6) is blocked.
    f.Set(5, 5, 0x08);
    f.Set(5, 6, ENAVFLAG_PASSABLE | ENAVFLAG_DENY_TYPE2);
    f.Set(5, 7, ENAVFLAG_CHEAP | ENAVFLAG_DENY_TYPE2);
    f.Block(4, 6);
    const QuadGraphAgent agent2(2), agent1(1);
    struct Case {
        const char* name;
        int fromC, fromR, toC, toR;
        const NavUnit* unit;
        float cost; // below 0: no edge
    };
    const Case cases[] = {
        {"open to open", 4, 4, 4, 3, nullptr, 1.0f},
        {"open to road", 4, 5, 5, 5, nullptr, 0.15f},
        {"road to open", 5, 5, 6, 5, nullptr, 10.0f},
        {"diagonal road to open", 5, 5, 6, 4, nullptr, 14.14f},
        {"diagonal open to road", 4, 4, 5, 5, nullptr, 0.15f * 1.414f},
        {"into a blocked cell", 4, 5, 4, 6, nullptr, -1.0f},
        {"into a denied cell", 5, 5, 5, 6, &agent2, -1.0f},
        {"between two denied cells", 5, 6, 5, 7, &agent2, 1.5f},
        {"denied to open", 5, 6, 6, 6, &agent2, 0.5f}, // 0 counts as 1.5
        {"not denied to another agent", 5, 5, 5, 6, &agent1, 10.0f},
        {"cheap for another agent", 5, 6, 5, 7, &agent1, 0.15f},
    };
    NeighbourLink links[NeighbourLink::kBufferSize];
    for (const Case& c : cases) {
        const int from = f.Cell(c.fromC, c.fromR), to = f.Cell(c.toC, c.toR);
        const int n = f.graph.GetNeighbours(from, links, c.unit, MoveRequest());
        float cost = -1.0f;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(links[i].from.nodeId, from);
            if (links[i].to.nodeId == to)
                cost = links[i].cost;
        }
        if (c.cost < 0.0f)
            EXPECT_LT(cost, 0.0f) << c.name;
        else
            EXPECT_NEAR(cost, c.cost, 1e-4f) << c.name;
    }
}

TEST(QuadTreeGraphQueries, NeighboursStayInTheRequestsTileAndOnTheGrid)
{
    auto graph = std::make_unique<QuadTreeGraph>();
    ASSERT_TRUE(graph->SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(128, 64, 1)), 2.0f, 1));
    graph->GetNodeTree()->SetRoot(2.0f, qlr::Vector2(0, 0), qlr::Vector2(128, 64));
    NeighbourLink links[NeighbourLink::kBufferSize];
    MoveRequest request;
    EXPECT_EQ(graph->GetNeighbours(graph->NodeOfCell(31, 10), links, nullptr, request), 8);
    request.secondIndex = 0;
    EXPECT_EQ(graph->GetNeighbours(graph->NodeOfCell(31, 10), links, nullptr, request), 5);
    request.secondIndex = 1;
    EXPECT_EQ(graph->GetNeighbours(graph->NodeOfCell(31, 10), links, nullptr, request), 3);
    request.secondIndex = -1;
    EXPECT_EQ(graph->GetNeighbours(graph->NodeOfCell(0, 0), links, nullptr, request), 3);
    EXPECT_EQ(graph->GetNeighbours(graph->NodeOfCell(63, 31), links, nullptr, request), 3);
}

// A 4 x 4 grid graph of 2-unit cells (its own nodes 0 to 15) attached as a
// sub-graph over cells (4, 4) to (7, 7) of the field; its node 0 is a
// connection node.
int AttachBuilding(Field& f, int agentType)
{
    auto sub = std::make_unique<GridGraph>();
    EXPECT_TRUE(sub->SetUp(qlr::AAB(qlr::Vector3(8, 8, 0), qlr::Vector3(16, 16, 10)), 4, 4, 2.0f, 2.0f, 1.0f, 1.0f,
                           ENAVFLAG_PASSABLE));
    sub->SetConnectionNodes({0});
    sub->SetAgentType(agentType);
    return f.graph.Attach(std::move(sub));
}

int IndexOf(const NeighbourLink* links, int count, int to)
{
    for (int i = 0; i < count; ++i)
        if (links[i].to.nodeId == to)
            return i;
    return -1;
}

TEST(QuadTreeGraphQueries, LinksJoinCellsAndSubGraphNodesBothWays)
{
    Field f;
    const int index = AttachBuilding(f, -1);
    ASSERT_GE(index, 0);
    const int base = f.graph.GetSubGraphAt(index)->firstNode;
    ASSERT_EQ(base, 16 * 16);
    f.Block(4, 3); // the first neighbour (direction 0) of (4, 2) is not free

    const int cell = f.Cell(4, 2);
    f.graph.AddLink(cell, 0, index);
    EXPECT_EQ(f.graph.GetLinkedNode(cell), base);
    EXPECT_EQ(f.graph.GetLinkedNode(base), cell);
    // A second link on the cell goes to its first free passable neighbour
    // in the tile: direction 1, (5, 3).
    f.graph.AddLink(cell, 5, index);
    EXPECT_EQ(f.graph.GetLinkedNode(cell), base);
    EXPECT_EQ(f.graph.GetLinkedNode(f.Cell(5, 3)), base + 5);
    EXPECT_EQ(f.graph.GetLinkedNode(base + 5), f.Cell(5, 3));
    // Nodes outside the sub-graph and sub-graphs not there add nothing.
    f.graph.AddLink(cell, 16, index);
    f.graph.AddLink(cell, 0, index + 1);
    f.graph.AddLink(-1, 0, index);
    EXPECT_EQ(f.graph.GetLinkCount(), 4);

    NeighbourLink links[NeighbourLink::kBufferSize];
    // The cell's neighbours end with its link, unless the graph asks itself.
    int n = f.graph.GetNeighbours(cell, links, nullptr, MoveRequest());
    const int at = IndexOf(links, n, base);
    ASSERT_GE(at, 0);
    EXPECT_EQ(at, n - 1);
    EXPECT_FLOAT_EQ(links[at].cost, NavGraph::kRoadCost);
    MoveRequest own;
    own.SetFlag(MoveRequest::kGraphQuery, true);
    EXPECT_LT(IndexOf(links, f.graph.GetNeighbours(cell, links, nullptr, own), base), 0);

    // The sub-graph node's own neighbours in global ids, the costs in cells,
    // and the link back for the connection node only.
    NeighbourLink inner[NeighbourLink::kBufferSize];
    NavGraph& sub = *f.graph.GetSubGraphAt(index)->graph;
    const int innerCount = sub.GetNeighbours(0, inner, nullptr, MoveRequest());
    ASSERT_GE(innerCount, 1);
    n = f.graph.GetNeighbours(base, links, nullptr, MoveRequest());
    ASSERT_EQ(n, innerCount + 1);
    for (int i = 0; i < innerCount; ++i) {
        EXPECT_EQ(links[i].from.nodeId, base);
        ASSERT_NE(links[i].to.graph, nullptr);
        EXPECT_EQ(links[i].to.graph->GetGraphKind(), f.graph.GetGraphKind()) << "the owner, not the sub-graph";
        EXPECT_EQ(links[i].to.graph->GetNodeCount(), f.graph.GetNodeCount());
        EXPECT_EQ(links[i].to.nodeId, base + inner[i].to.nodeId);
        EXPECT_FLOAT_EQ(links[i].cost, inner[i].cost / kCell);
    }
    EXPECT_EQ(links[n - 1].to.nodeId, cell);
    const int m = f.graph.GetNeighbours(base + 5, links, nullptr, MoveRequest());
    EXPECT_LT(IndexOf(links, m, f.Cell(5, 3)), 0);
}

TEST(QuadTreeGraphQueries, ALinkIntoASubGraphOfOneNavigationTypeServesOnlyThatType)
{
    Field f;
    const int index = AttachBuilding(f, 2);
    const int base = f.graph.GetSubGraphAt(index)->firstNode;
    const int cell = f.Cell(4, 2);
    f.graph.AddLink(cell, 0, index);
    NeighbourLink links[NeighbourLink::kBufferSize];
    const QuadGraphAgent agent1(1), agent2(2);
    struct Case {
        const NavUnit* unit;
        bool linked;
    };
    const Case cases[] = {{nullptr, true}, {&agent2, true}, {&agent1, false}};
    for (const Case& c : cases) {
        const int n = f.graph.GetNeighbours(cell, links, c.unit, MoveRequest());
        EXPECT_EQ(IndexOf(links, n, base) >= 0, c.linked) << (c.unit ? "agent" : "no agent");
    }
}

TEST(QuadTreeGraphQueries, LineCostsAverageTheFactorsOfTheCellsOnTheLine)
{
    Field f;
    // Row 3: open (4), road (5), blocked (6), open (7), denying agent 2 (8),
    // open (9). Row 5: the shared layer blocks (10), layer 7 blocks (12).
    f.Set(5, 3, ENAVFLAG_CHEAP);
    f.Block(6, 3);
    f.Set(8, 3, ENAVFLAG_PASSABLE | ENAVFLAG_DENY_TYPE2);
    f.graph.AddObstacleLayer(QuadTreeGraph::kSharedObstacleLayer)->SetCost(f.Cell(10, 5), ObstacleLayer::kBlocked);
    f.graph.AddObstacleLayer(7)->SetCost(f.Cell(12, 5), ObstacleLayer::kBlocked);
    const int index = AttachBuilding(f, -1);
    ASSERT_GE(index, 0);
    const int base = f.graph.GetSubGraphAt(index)->firstNode;

    const QuadGraphAgent agent1(1), agent2(2);
    MoveRequest sharedOnly;
    sharedOnly.SetFlag(MoveRequest::kNodeOption, false);
    const MoveRequest all;
    struct Case {
        const char* name;
        int from, to;
        const NavUnit* unit;
        const MoveRequest* request;
        float cost;
    };
    const Case cases[] = {
        {"open ground", f.Cell(1, 1), f.Cell(4, 1), nullptr, &all, 1.0f},
        {"open, road, blocked, open", f.Cell(4, 3), f.Cell(7, 3), nullptr, &all, (1.0f + 0.3f + 2.0f + 1.0f) / 4},
        {"the same line backwards", f.Cell(7, 3), f.Cell(4, 3), nullptr, &all, (1.0f + 0.3f + 2.0f + 1.0f) / 4},
        {"a diagonal over the road", f.Cell(3, 1), f.Cell(5, 3), nullptr, &all, (1.0f + 1.0f + 0.3f) / 3},
        {"a cell denied to the agent", f.Cell(7, 3), f.Cell(9, 3), &agent2, &all, (1.0f + 2.0f + 1.0f) / 3},
        {"the same cell for another agent", f.Cell(7, 3), f.Cell(9, 3), &agent1, &all, 1.0f},
        {"the shared layer always counts", f.Cell(9, 5), f.Cell(11, 5), nullptr, &sharedOnly, 4.0f / 3},
        {"another layer when all are asked", f.Cell(11, 5), f.Cell(13, 5), nullptr, &all, 4.0f / 3},
        {"another layer otherwise not", f.Cell(11, 5), f.Cell(13, 5), nullptr, &sharedOnly, 1.0f},
        {"equal ends on open ground", f.Cell(2, 2), f.Cell(2, 2), nullptr, &all, 1.0f},
        {"equal ends on the road", f.Cell(5, 3), f.Cell(5, 3), nullptr, &all, 0.3f},
        // A blocked cell costs as it does on a longer line, not its factor
        // (which would make it the cheapest line of all).
        {"equal ends on a blocked cell", f.Cell(6, 3), f.Cell(6, 3), nullptr, &all, 2.0f},
        {"equal ends on a denied cell", f.Cell(8, 3), f.Cell(8, 3), &agent2, &all, 2.0f},
        {"from a sub-graph node", base, f.Cell(7, 3), nullptr, &all, 1.0f},
        {"to a sub-graph node", f.Cell(6, 3), base + 3, nullptr, &all, 1.0f},
        {"a sub-graph node to itself", base, base, nullptr, &all, 1.0f},
        {"from no node", -1, f.Cell(4, 3), nullptr, &all, 0.0f},
        {"to no node", f.Cell(4, 3), base + 16, nullptr, &all, 0.0f},
        {"no node to itself", -1, -1, nullptr, &all, 0.0f},
    };
    const ClusterGraph* clusters = f.graph.GetClusterGraph();
    ASSERT_NE(clusters, nullptr);
    for (const Case& c : cases) {
        EXPECT_NEAR(f.graph.GetLineCost(c.from, c.to, c.unit, *c.request), c.cost, 1e-5f) << c.name;
        EXPECT_EQ(clusters->GetLineCost(c.from, c.to, c.unit, *c.request),
                  f.graph.GetLineCost(c.from, c.to, c.unit, *c.request))
            << "the cluster graph answers with the grid's: " << c.name;
    }

    // A graph without costs of its own answers 1.0 for any line, over
    // blocked cells too.
    const NavGraph& building = *f.graph.GetSubGraphAt(index)->graph;
    GridGraph closed;
    ASSERT_TRUE(closed.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 10)), 4, 4, 2.0f, 2.0f, 1.0f, 1.0f,
                             ENAVFLAG_BLOCKED));
    for (const NavGraph* graph : {&building, static_cast<const NavGraph*>(&closed)}) {
        EXPECT_EQ(graph->GetLineCost(0, 15, nullptr, all), 1.0f);
        EXPECT_EQ(graph->GetLineCost(3, 3, &agent2, all), 1.0f);
        EXPECT_EQ(graph->GetLineCost(-1, 99, nullptr, all), 1.0f);
    }
}

// The sides' threat map sets by the agent of each side; counts the asks.
struct SideThreats : ThreatMapSource {
    void CollectThreatMaps(const NavUnit* agent, std::vector<const ThreatMapSet*>& out) const override
    {
        ++asked;
        for (const auto& [side, set] : sets)
            if (side != agent)
                out.push_back(set);
    }
    std::vector<std::pair<const NavUnit*, const ThreatMapSet*>> sets;
    mutable int asked = 0;
};

TEST(QuadTreeGraphQueries, TheStraightWalkKeepsToOneTypeAndUnderTheOtherSidesThreat)
{
    Field f;
    // Threat maps in cells of 4 (centres on the multiples of 4). The other
    // side's threat 5 at (16, 8) lies over cells (7, 3) and (8, 3); the
    // agent's own threat 10 over row 10.
    const QuadGraphAgent agent(1), enemy(2);
    const auto theirs = threatfixture::PaintedSet(0, 0, 32, 32, 4.0f, 14, 6, 18, 10, 5.0f);
    const auto ours = threatfixture::PaintedSet(0, 0, 32, 32, 4.0f, 0, 19, 32, 21, 10.0f);
    SideThreats threats;
    threats.sets = {{&enemy, theirs.get()}, {&agent, ours.get()}};
    f.graph.SetThreatSource(&threats);
    // Row 12 changes to road at column 5; row 13 is blocked at column 6.
    f.Set(5, 12, ENAVFLAG_CHEAP);
    f.Block(6, 13);
    // Under the building at (8, 8) to (16, 16) the grid is blocked at (5, 5).
    f.Block(5, 5);
    ASSERT_GE(AttachBuilding(f, -1), 0);

    struct Case {
        const char* name;
        qlr::Vector3 from, to;
        bool quick;
        const NavUnit* agent;
        float limit;
        bool subGraphs;
        bool walkable;
        bool asks;
    };
    const qlr::Vector3 row3a = Field::At(3.5f, 3.5f), row3b = Field::At(12.5f, 3.5f);
    const qlr::Vector3 row10a = Field::At(3.5f, 10.5f), row10b = Field::At(12.5f, 10.5f);
    const qlr::Vector3 inside(9, 9, 0), insideFar(15, 15, 0);
    const Case cases[] = {
        {"no threat limit asks no map", row3a, row3b, false, &agent, -1.0f, true, true, false},
        {"a limit below the threat", row3a, row3b, false, &agent, 4.9f, true, false, true},
        {"a limit at the threat", row3a, row3b, false, &agent, 5.0f, true, true, true},
        {"the same line backwards", row3b, row3a, false, &agent, 4.9f, true, false, true},
        {"a line beside the threat", Field::At(3.5f, 6.5f), Field::At(12.5f, 6.5f), false, &agent, 0.0f, true, true,
         true},
        {"the agent's own side does not count", row10a, row10b, false, &agent, 1.0f, true, true, true},
        {"the other side's agent meets it", row10a, row10b, false, &enemy, 1.0f, true, false, true},
        {"no agent, no limit", row3a, row3b, false, nullptr, 0.0f, true, true, false},
        {"the quick walk weighs no threat", row3a, row3b, true, &agent, 0.0f, true, true, false},
        {"a change of type stops the slow walk", Field::At(3.5f, 12.5f), Field::At(8.5f, 12.5f), false, &agent,
         -1.0f, true, false, false},
        {"the quick walk crosses it", Field::At(3.5f, 12.5f), Field::At(8.5f, 12.5f), true, &agent, -1.0f, true,
         true, false},
        {"from the road onto open ground", Field::At(5.5f, 12.5f), Field::At(8.5f, 12.5f), false, &agent, -1.0f,
         true, false, false},
        {"a blocked cell stops the slow walk", Field::At(3.5f, 13.5f), Field::At(9.5f, 13.5f), false, &agent, -1.0f,
         true, false, false},
        {"and the quick one", Field::At(3.5f, 13.5f), Field::At(9.5f, 13.5f), true, &agent, -1.0f, true, false,
         false},
        {"from a blocked cell", Field::At(6.5f, 13.5f), Field::At(9.5f, 13.5f), false, &agent, -1.0f, true, false,
         false},
        {"one cell", row3a, row3a + qlr::Vector3(0.5f, 0.5f, 0), false, &agent, 0.0f, true, true, false},
        {"two nodes of one sub-graph", inside, insideFar, false, &agent, -1.0f, true, true, false},
        {"a sub-graph node and a cell", inside, row3a, false, &agent, -1.0f, true, false, false},
        {"the same points on the grid", inside, insideFar, false, &agent, -1.0f, false, false, false},
    };
    for (const Case& c : cases) {
        MoveRequest request;
        request.SetFlag(MoveRequest::kNodeOption, c.subGraphs);
        request.threatWeight = c.limit;
        threats.asked = 0;
        EXPECT_EQ(f.graph.CanWalkStraight(c.from, c.to, c.quick, c.agent, request), c.walkable) << c.name;
        EXPECT_EQ(threats.asked > 0, c.asks) << c.name;
    }
    // Without a source no limit applies.
    f.graph.SetThreatSource(nullptr);
    MoveRequest request;
    request.threatWeight = 0.0f;
    EXPECT_TRUE(f.graph.CanWalkStraight(row3a, row3b, false, &agent, request));
}

TEST(QuadTreeGraphFiles, BodiesWhoseGridOrTileCountDoesNotFitAreRefused)
{
    using navgraph_samples::Bytes;
    auto load = [](const Bytes& file, std::string& message) {
        NavGraphFile::Loaded loaded;
        EXPECT_TRUE(navgraph_samples::Load(file, loaded));
        message = loaded.messages.empty() ? std::string() : loaded.messages[0];
        return loaded.discarded == 0;
    };
    std::string message;

    QuadTreeGraph small;
    ASSERT_TRUE(small.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(6, 40, 1)), 2.0f, 1));
    EXPECT_FALSE(load(navgraph_samples::WriteFile({{&small}}, 15), message));
    EXPECT_NE(message.find("grid smaller than 4 x 4"), std::string::npos) << message;

    QuadTreeGraph wide;
    ASSERT_TRUE(wide.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(128, 64, 1)), 2.0f, 1));
    const Bytes file = navgraph_samples::WriteFile({{&wide}}, 15);
    ASSERT_TRUE(load(file, message)) << message;
    // The graph's body after the frame; it ends in the tile count, its two
    // marker words and the road count.
    const Bytes body(file.begin() + 12 + 16 + 8 + 8, file.end());
    const size_t at = body.size() - 16;
    ASSERT_EQ(Bytes(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at) + 4),
              (Bytes{2, 0, 0, 0}));
    ASSERT_TRUE(load(navgraph_samples::RawFile(15, {body}), message)) << message;
    // One tile fewer or more, the table sized to match.
    for (const std::uint8_t tiles : {1, 3}) {
        Bytes bad = body;
        bad[at] = tiles;
        if (tiles == 1)
            bad.erase(bad.begin() + static_cast<long>(at) + 4, bad.begin() + static_cast<long>(at) + 8);
        else
            bad.insert(bad.begin() + static_cast<long>(at) + 4, {0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_FALSE(load(navgraph_samples::RawFile(15, {bad}), message)) << int(tiles);
        EXPECT_NE(message.find("tile count is not the grid's"), std::string::npos) << message;
    }
}

} // namespace

#ifdef TIDEGAME_DIR
namespace {

// The test world's file as the build writes it into the data root, from the
// island's grid (64 x 64 cells of 4 units from (-1118, -128): a ring of
// shallow sea, a ridge of rock in columns 20 to 23 with a gap at rows 28 to
// 31, and a road along row 30).
TEST(QuadTreeGraphFiles, TheTestWorldsFileLoadsIntoTheRegistryAndWritesBackTheSame)
{
    std::ifstream in(std::string(TIDEGAME_DIR) + "/worlds/Test/island.navspace", std::ios::binary);
    ASSERT_TRUE(in) << "the data root has no island.navspace";
    const navgraph_samples::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NavGraphRegistry registry;
    qlr::CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    ASSERT_TRUE(registry.Load(stream, "island.navspace")) << registry.GetError();
    ASSERT_EQ(registry.GetMaxLevel(), 0);
    ASSERT_EQ(registry.GetGraphCount(0), 1);
    auto* graph = dynamic_cast<QuadTreeGraph*>(registry.GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetWidth(), 64u);
    EXPECT_EQ(graph->GetHeightInCells(), 64u);
    EXPECT_FLOAT_EQ(graph->GetCellSize(), 4.0f);
    EXPECT_EQ(graph->GetTileCount(), 4u);

    EXPECT_EQ(graph->GetCellValue(graph->NodeOfCell(2, 2)), NavGraph::kMarked);
    EXPECT_EQ(graph->GetCellValue(graph->NodeOfCell(30, 30)), NavGraph::kRoad);
    EXPECT_EQ(graph->GetCellValue(graph->NodeOfCell(30, 20)), NavGraph::kOpenGround);
    EXPECT_FALSE(NavGraph::IsPassable(nullptr, graph->GetCellValue(graph->NodeOfCell(21, 20))));
    EXPECT_TRUE(NavGraph::IsPassable(nullptr, graph->GetCellValue(graph->NodeOfCell(21, 29))));

    // Across the ridge no straight way, around it through the gap a path.
    auto centre = [&](int column, int row) {
        qlr::Vector3 p;
        graph->GetNodePosition(p, graph->NodeOfCell(column, row));
        return p;
    };
    EXPECT_FALSE(graph->IsStraightPathClear(centre(10, 20), centre(40, 20), false, nullptr));
    EXPECT_TRUE(graph->IsStraightPathClear(centre(10, 29), centre(40, 29), false, nullptr));
    AStarSearch search;
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    const NodeRef from(graph, graph->NodeOfCell(10, 20)), to(graph, graph->NodeOfCell(40, 20));
    ASSERT_TRUE(search.Start(0, &request, &from, &to, graph, nullptr));
    search.MakeReady();
    search.Run();
    // Longer than the 30 cells of the straight line: the way goes round.
    EXPECT_GT(search.GetPathCost(), 30.0f);
    EXPECT_TRUE(registry.CanReach(centre(10, 20), centre(40, 20), 8.0f, 100.0f, nullptr));

    EXPECT_EQ(navspace_writer::WriteFile({{graph}}, NavGraph::kFileVersion), file);
}

TEST(QuadTreeGraphFiles, AGridWithoutTilesKeepsItsLayerCountThroughWriteAndRead)
{
    // A grid of 4 x 4 cells has no whole tile, so no gate entry follows its
    // layer count: it loads with all the layers a graph may keep, and what
    // it writes loads again the same.
    QuadTreeGraph graph;
    ASSERT_TRUE(graph.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 1)), 2.0f,
                            QuadTreeGraph::kMaxGateLayers));
    EXPECT_FALSE(QuadTreeGraph().SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 1)), 2.0f,
                                       QuadTreeGraph::kMaxGateLayers + 1));
    const navgraph_samples::Bytes file = navgraph_samples::WriteFile({{&graph}}, 15);
    NavGraphFile::Loaded loaded;
    ASSERT_TRUE(navgraph_samples::Load(file, loaded));
    ASSERT_EQ(loaded.discarded, 0) << (loaded.messages.empty() ? std::string() : loaded.messages[0]);
    ASSERT_EQ(loaded.levels.size(), 1u);
    ASSERT_EQ(loaded.levels[0].size(), 1u);
    EXPECT_EQ(navgraph_samples::WriteFile({{loaded.levels[0][0].get()}}, 15), file);
}

} // namespace
#endif
