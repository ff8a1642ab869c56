// What every navigation graph shares: the identifier space of attached
// sub-graphs, joining a sub-graph to its container, peer links between
// sub-graphs, the pruning update, compatibility and the agent overlays.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/AgentBlockCounts.h"
#include "AILib/Pathfinding/AgentNodeMask.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavTemplateSource.h"
#include "point_graph_fixture.h"

using navtest::PointGraph;

namespace {

std::unique_ptr<PointGraph> Points(std::vector<qlr::Vector3> points, int kind = 7,
                                   std::vector<std::pair<int, int>> edges = {})
{
    return std::make_unique<PointGraph>(std::move(points), kind, std::move(edges));
}

// 10 x 10 open cells of 10 units from the origin; node heights 1600.
std::unique_ptr<GridGraph> Container()
{
    auto grid = std::make_unique<GridGraph>();
    EXPECT_TRUE(grid->SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(100, 100, 2000)), 10, 10, 10, 10, 5, 5,
                            ENAVFLAG_PASSABLE));
    return grid;
}


// A graph told apart by what it holds: its own node count and its first
// node's position (-1 and the origin for none).
struct GraphMark {
    int ownNodes = -1;
    qlr::Vector3 first = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool operator==(const GraphMark& o) const
    {
        return ownNodes == o.ownNodes && first.x == o.first.x && first.y == o.first.y && first.z == o.first.z;
    }
};
GraphMark MarkOf(const NavGraph* graph)
{
    GraphMark mark;
    if (graph) {
        mark.ownNodes = graph->GetFirstExtraNode();
        graph->GetNodePosition(mark.first, 0);
    }
    return mark;
}
std::ostream& operator<<(std::ostream& out, const GraphMark& m)
{
    return out << m.ownNodes << " nodes from (" << m.first.x << ", " << m.first.y << ", " << m.first.z << ")";
}

} // namespace

TEST(NavGraphSubGraphs, IdentifiersFollowTheContainerAndAreNotReused)
{
    PointGraph container(PointGraph::Row(1000));
    auto sub = Points(PointGraph::Row(40));
    NavGraph* first = sub.get();
    ASSERT_EQ(container.Attach(std::move(sub)), 0);
    EXPECT_EQ(container.GetIdCount(), 1040);
    EXPECT_EQ(container.GetExtraNodeCount(), 40);
    const SubGraphRecord* record = container.FindSubGraphRecord(1039);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->firstNode, 1000);
    EXPECT_EQ(MarkOf(record->container), MarkOf(&container));
    EXPECT_EQ(container.FindSubGraphRecord(999), nullptr);
    EXPECT_EQ(container.FindSubGraphRecord(1040), nullptr);
    EXPECT_EQ(MarkOf(container.GetGraphOfNode(1020)), MarkOf(first));
    EXPECT_EQ(MarkOf(container.GetGraphOfNode(999)), MarkOf(&container));
    EXPECT_TRUE(container.IsValidNode(1039, true));
    EXPECT_FALSE(container.IsValidNode(1039, false));
    EXPECT_FALSE(container.IsValidNode(1040, true));
    EXPECT_TRUE(container.IsSubGraphId(1000));
    EXPECT_FALSE(container.IsSubGraphId(999));

    // Detached, its identifiers lead nowhere and the next one starts after them.
    container.Detach(0);
    EXPECT_EQ(container.GetSubGraphCount(), 0);
    EXPECT_EQ(container.GetIdCount(), 1040);
    EXPECT_EQ(container.GetGraphOfNode(1020), nullptr);
    auto next = Points(PointGraph::Row(5));
    // A sub-graph that holds a sub-graph brings all its identifiers along.
    next->Attach(Points(PointGraph::Row(3)));
    ASSERT_EQ(container.Attach(std::move(next)), 0);
    EXPECT_EQ(container.GetSubGraphAt(0)->firstNode, 1040);
    EXPECT_EQ(container.GetIdCount(), 1048);
    EXPECT_EQ(container.Attach(nullptr), -1);
}

TEST(NavGraphSubGraphs, AStandaloneGraphJoinsWithoutNodesAndAnEmptyOneIsRefused)
{
    PointGraph container(PointGraph::Row(4));
    auto standalone = Points({});
    standalone->SetStandalone(true);
    std::unique_ptr<NavGraph> sub = std::move(standalone);
    EXPECT_TRUE(container.AttachSubGraph("standalone", sub));
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(container.GetSubGraphCount(), 1);

    // Not standalone, with neither connection nor area nodes: the caller keeps it.
    sub = Points(PointGraph::Row(3));
    EXPECT_FALSE(container.AttachSubGraph("empty", sub));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(container.GetSubGraphCount(), 1);
}

TEST(NavGraphSubGraphs, ConnectionNodesLinkToTheCellsProbesFindOutwards)
{
    struct Case {
        const char* what;
        // The connection node 0; node 1 and 2 (when set) its neighbours; node
        // 3 pulls the bounds' centre down in y.
        std::vector<qlr::Vector3> points;
        std::vector<std::pair<int, int>> edges;
        std::vector<std::pair<int, int>> blockedCells;
        int linkedColumn, linkedRow; // -1: refused
    };
    const std::vector<Case> cases = {
        {"the first probe, at the node", {{25, 45, 0}, {15, 45, 0}}, {{0, 1}}, {}, 2, 4},
        // Away from the neighbour (+x): the second probe, 51.2 on, finds the
        // cell the grid keeps two cells inside its border.
        {"the second probe outwards", {{25, 45, 0}, {15, 45, 0}}, {{0, 1}}, {{2, 4}}, 7, 4},
        // Neighbours on both sides: the dominant axis away from the centre.
        {"away from the centre",
         {{25, 45, 0}, {15, 45, 0}, {35, 45, 0}, {25, 5, 0}},
         {{0, 1}, {0, 2}},
         {{2, 4}},
         2,
         8},
        // The cell under the node is open but every cell around it is
        // blocked: a link there would lead nowhere, the next probe links.
        {"a walled-in cell passed over",
         {{25, 45, 0}, {15, 45, 0}},
         {{0, 1}},
         {{1, 3}, {2, 3}, {3, 3}, {1, 4}, {3, 4}, {1, 5}, {2, 5}, {3, 5}},
         7,
         4},
        {"every probe on blocked cells", {{25, 45, 0}, {15, 45, 0}}, {{0, 1}}, {{2, 4}, {7, 4}, {8, 4}}, -1, -1},
        // The probe lies 96 above the container's node (heights 1600).
        {"too far above the cell", {{25, 45, 1696}, {15, 45, 1696}}, {{0, 1}}, {}, -1, -1},
        {"without neighbours", {{25, 45, 0}}, {}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto grid = Container();
        for (const auto& [column, row] : c.blockedCells)
            grid->SetCellFlags(grid->NodeOfCell(column, row), ENAVFLAG_BLOCKED);
        auto points = Points(c.points, 7, c.edges);
        points->SetConnectionNodes({0});
        std::unique_ptr<NavGraph> sub = std::move(points);
        const bool joined = grid->AttachSubGraph("sub", sub);
        ASSERT_EQ(joined, c.linkedColumn >= 0);
        if (!joined) {
            EXPECT_NE(sub, nullptr);
            EXPECT_EQ(grid->GetSubGraphCount(), 0);
            continue;
        }
        const int cell = grid->NodeOfCell(c.linkedColumn, c.linkedRow);
        EXPECT_EQ(grid->GetLinkedNode(cell), 100); // the sub-graph's node 0
        EXPECT_EQ(grid->GetLinkedNode(100), cell);
    }
}

TEST(NavGraphSubGraphs, ProbesUseTheTemplateAgentOfTheSubGraphsType)
{
    struct Templates : NavTemplateSource {
        navtest::ProfileUnit agent{2};
        mutable std::vector<int> asked;
        const NavUnit* GetTemplateUnit(int type) const override
        {
            asked.push_back(type);
            return type == 2 ? &agent : nullptr;
        }
    } templates;
    const auto grid = Container();
    grid->SetTemplateSource(&templates);
    // The cell under the node is closed to agents of type 2 only.
    grid->SetCellFlags(grid->NodeOfCell(2, 4), ENAVFLAG_PASSABLE | ENAVFLAG_DENY_TYPE2);
    for (int type : {-1, 2}) {
        auto points = Points({{25, 45, 0}, {15, 45, 0}}, 7, {{0, 1}});
        points->SetConnectionNodes({0});
        points->SetAgentType(type);
        std::unique_ptr<NavGraph> sub = std::move(points);
        ASSERT_TRUE(grid->AttachSubGraph("sub", sub)) << type;
    }
    EXPECT_EQ(templates.asked, std::vector<int>{2});
    // Without an agent the first probe links (2, 4); the type-2 probe passes on to (7, 4).
    EXPECT_EQ(grid->GetLinkedNode(grid->NodeOfCell(2, 4)), 100);
    EXPECT_EQ(grid->GetLinkedNode(grid->NodeOfCell(7, 4)), 102);
}

TEST(NavGraphPeers, AreaNodesLinkByDistanceAndKind)
{
    struct Case {
        int kindA, kindB;
        float dx, dz;
        bool linked;
    };
    const Case cases[] = {
        // Two path-mesh graphs: 48 apart in the plane, 32 in height.
        {2, 2, 40, 30, true},
        {2, 2, 40, 33, false},
        {2, 2, 48, 32, true},
        {2, 2, 48.5f, 0, false},
        // Any other pair: 64 apart, whatever the height.
        {2, 0, 60, 500, true},
        {7, 7, 64, -900, true},
        {0, 2, 64.5f, 0, false},
    };
    for (const Case& c : cases) {
        PointGraph a({{0, 0, 0}}, c.kindA), b({{c.dx, 0, c.dz}}, c.kindB);
        a.SetAreaNodes({0});
        b.SetAreaNodes({0});
        a.ConnectPeer(b);
        SCOPED_TRACE(testing::Message() << c.kindA << "/" << c.kindB << " at " << c.dx << ", " << c.dz);
        EXPECT_EQ(MarkOf(a.GetPeerLink(0).graph), MarkOf(c.linked ? &b : nullptr));
        EXPECT_EQ(MarkOf(b.GetPeerLink(0).graph), MarkOf(c.linked ? &a : nullptr));
    }
}

TEST(NavGraphPeers, TheFirstLinkOfANodeStays)
{
    PointGraph a({{0, 0, 0}, {500, 0, 0}}), b({{10, 0, 0}, {20, 0, 0}}), c({{5, 0, 0}});
    a.SetAreaNodes({0, 1});
    b.SetAreaNodes({0, 1});
    c.SetAreaNodes({0});
    a.ConnectPeer(b);
    EXPECT_EQ(MarkOf(a.GetPeerLink(0).graph), MarkOf(&b));
    EXPECT_EQ(a.GetPeerLink(0).node, 0);
    EXPECT_EQ(a.GetPeerLink(1).graph, nullptr);
    EXPECT_EQ(b.GetPeerLink(1).node, 0);
    a.ConnectPeer(c);
    EXPECT_EQ(MarkOf(a.GetPeerLink(0).graph), MarkOf(&b));
    EXPECT_EQ(MarkOf(c.GetPeerLink(0).graph), MarkOf(&a));
    // Without area nodes on one side nothing links.
    PointGraph none({{0, 0, 0}});
    none.ConnectPeer(a);
    EXPECT_EQ(none.GetPeerLinkCount(), 0);
}

TEST(NavGraphPeers, CompatibleSubGraphsPeerAsTheyJoinAndUpdatePrunesTheLonelyOnes)
{
    EXPECT_TRUE(PointGraph({}).IsCompatible(PointGraph({})));
    struct Typed {
        int a, b;
        bool compatible;
    };
    for (const Typed& t : {Typed{-1, 3, true}, Typed{3, -1, true}, Typed{0, 1, false}, Typed{2, 2, true}}) {
        PointGraph a({}), b({});
        a.SetAgentType(t.a);
        b.SetAgentType(t.b);
        EXPECT_EQ(a.IsCompatible(b), t.compatible) << t.a << " " << t.b;
    }

    PointGraph container(PointGraph::Row(4));
    auto join = [&](qlr::Vector3 at, int type, bool standalone = false) {
        auto sub = Points({at});
        sub->SetAreaNodes({0});
        sub->SetAgentType(type);
        sub->SetStandalone(standalone);
        PointGraph* raw = sub.get();
        std::unique_ptr<NavGraph> owned = std::move(sub);
        EXPECT_TRUE(container.AttachSubGraph("area", owned));
        return raw;
    };
    PointGraph* type0 = join({1000, 0, 0}, 0);
    PointGraph* type1 = join({1010, 0, 0}, 1);
    EXPECT_EQ(type0->GetPeerLinkCount(), 0); // types 0 and 1 do not mix
    PointGraph* any = join({1020, 0, 0}, -1);
    EXPECT_EQ(MarkOf(any->GetPeerLink(0).graph), MarkOf(type0)); // the first link wins
    EXPECT_EQ(MarkOf(type0->GetPeerLink(0).graph), MarkOf(any));
    EXPECT_EQ(MarkOf(type1->GetPeerLink(0).graph), MarkOf(any));
    join({5000, 0, 0}, -1);       // area nodes alone, no peer near
    join({9000, 0, 0}, -1, true); // standalone: kept without links
    ASSERT_EQ(container.GetSubGraphCount(), 5);
    EXPECT_EQ(container.GetIdCount(), 9);

    container.Update();
    ASSERT_EQ(container.GetSubGraphCount(), 4);
    EXPECT_EQ(container.GetGraphOfNode(7), nullptr); // the lonely one's identifier
    EXPECT_EQ(container.GetIdCount(), 9);
    for (int i = 0; i < container.GetSubGraphCount(); ++i)
        EXPECT_EQ(static_cast<PointGraph*>(container.GetSubGraphAt(i)->graph.get())->updates, 1) << i;
    EXPECT_EQ(container.FindSubGraphRecord(8)->firstNode, 8);

    // A detached graph takes its peers' links to it along.
    container.Detach(2);
    EXPECT_EQ(type0->GetPeerLinkCount(), 0);
    EXPECT_EQ(type1->GetPeerLinkCount(), 0);
    container.Update();
    EXPECT_EQ(container.GetSubGraphCount(), 1); // only the standalone one is left
}

TEST(NavGraphAgents, OverlaysBlockByCountOrByMask)
{
    AgentBlockCounts counts;
    EXPECT_EQ(counts.GetFactor(4), 1.0f);
    counts.SetFactor(4, 2.0f); // no block to take away
    EXPECT_TRUE(counts.IsEmpty());
    counts.SetFactor(4, 0.0f);
    counts.SetFactor(4, -1.0f);
    EXPECT_EQ(counts.GetFactor(4), -2.0f);
    counts.SetFactor(4, 1.0f);
    EXPECT_EQ(counts.GetFactor(4), -1.0f);
    AgentBlockCounts copy;
    counts.CopyTo(copy);
    EXPECT_EQ(copy.GetBlockCount(4), 1);
    counts.SetFactor(4, 1.0f);
    EXPECT_EQ(counts.GetFactor(4), 1.0f);
    EXPECT_TRUE(counts.IsEmpty());
    EXPECT_EQ(copy.GetFactor(4), -1.0f);

    AgentNodeMask mask(10);
    EXPECT_EQ(mask.GetFactor(9), 1.0f);
    mask.SetFactor(9, 0.0f);
    EXPECT_EQ(mask.GetFactor(9), 0.0f);
    mask.SetFactor(9, 0.5f);
    EXPECT_EQ(mask.GetFactor(9), 1.0f);
    EXPECT_EQ(mask.GetFactor(10), 0.0f); // outside the mask
    mask.SetFactor(10, 1.0f);
    EXPECT_EQ(mask.GetNodeCount(), 10);

    PointGraph graph(PointGraph::Row(3));
    std::unique_ptr<AgentOverlay> overlay = std::make_unique<AgentBlockCounts>();
    ASSERT_TRUE(graph.AddAgent(2, overlay));
    EXPECT_EQ(overlay, nullptr);
    EXPECT_NE(dynamic_cast<AgentBlockCounts*>(graph.FindAgent(2)), nullptr) << "the graph keeps the overlay given";
    ASSERT_EQ(graph.added.size(), 1u);
    EXPECT_NE(dynamic_cast<AgentBlockCounts*>(graph.added[0]), nullptr) << "and tells itself of it";
    // A second overlay for the same agent stays with the caller.
    overlay = std::make_unique<AgentNodeMask>(3);
    EXPECT_FALSE(graph.AddAgent(2, overlay));
    EXPECT_NE(overlay, nullptr);
    EXPECT_EQ(graph.FindAgent(3), nullptr);
}
