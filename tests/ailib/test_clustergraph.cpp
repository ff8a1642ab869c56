// The cluster graph over the quad-tree grid: the entrances the border scan
// finds and their bits, the rebuild after an obstacle and its removal, the
// entrance search of FindNode, the neighbour edges of entrances, extra
// entrances and links, and a search over the entrances that reaches what
// the grid reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/ClusterGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavTemplateSource.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/RoadEntry.h"
#include "AILib/Pathfinding/TileGateRecord.h"
#include "nav_grid_fixture.h"
#include "point_graph_fixture.h"

// Named: the unity build joins this file with others of the folder.
namespace clustertest {

// A grid of unit cells from the origin: walls go into the type tree for
// good, obstacles into the shared obstacle layer 3 (as the worker stamps
// them), one gate layer unless asked.
class Field {
public:
    Field(int width, int height, unsigned layers = 1) : graph(std::make_unique<QuadTreeGraph>())
    {
        const qlr::AAB bounds(qlr::Vector3(0, 0, 0), qlr::Vector3(static_cast<float>(width),
                                                                  static_cast<float>(height), 10));
        EXPECT_TRUE(graph->SetUp(bounds, 1.0f, layers));
        graph->GetNodeTree()->SetRoot(1.0f, qlr::Vector2(0, 0),
                                      qlr::Vector2(static_cast<float>(width), static_cast<float>(height)));
        layer = graph->AddObstacleLayer(QuadTreeGraph::kSharedObstacleLayer);
    }

    int Cell(int column, int row) const { return graph->NodeOfCell(column, row); }
    ClusterGraph& Clusters() const { return *graph->GetClusterGraph(); }

    void Wall(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                graph->GetNodeTree()->MarkFull(qlr::Vector2(x + 0.5f, y + 0.5f));
    }
    void Obstacle(int x0, int y0, int x1, int y1, bool blocked)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                layer->SetCost(Cell(x, y), blocked ? ObstacleLayer::kBlocked : ObstacleLayer::kNormal);
    }
    // The box of the cells as an obstacle shape, a little inside them.
    static navtest::BoxShape Box(int x0, int y0, int x1, int y1)
    {
        return navtest::BoxShape(x0 + 0.1f, y0 + 0.1f, x1 + 0.9f, y1 + 0.9f);
    }

    // Every cluster's table from scratch (the tables start closed).
    void BuildAll() const
    {
        std::vector<int> all;
        for (unsigned c = 0; c < graph->GetTileCount(); ++c)
            all.push_back(static_cast<int>(c));
        Clusters().RebuildClusters(all, 0, graph->GetNodeCount() - 1);
    }

    const TileGateRecord& Slot(int cluster, unsigned layerIndex = 0) const
    {
        return *graph->GetGateEntry(layerIndex, static_cast<unsigned>(cluster));
    }
    std::vector<TileGateRecord> Table() const
    {
        std::vector<TileGateRecord> table;
        for (unsigned l = 0; l < graph->GetGateLayerCount(); ++l)
            for (unsigned c = 0; c < graph->GetTileCount(); ++c)
                table.push_back(*graph->GetGateEntry(l, c));
        return table;
    }

    std::unique_ptr<QuadTreeGraph> graph;
    ObstacleLayer* layer = nullptr;
};

qlr::Vector3 At(float x, float y)
{
    return qlr::Vector3(x, y, 0.0f);
}

struct Edge {
    int to;
    float cost;
};

std::vector<Edge> EdgesOf(const NavGraph& graph, int node, const NavUnit* unit = nullptr)
{
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int n = graph.GetNeighbours(node, links, unit, MoveRequest());
    std::vector<Edge> edges;
    for (int i = 0; i < n; ++i)
        edges.push_back({links[i].to.nodeId, links[i].cost});
    return edges;
}

void ExpectEdges(const std::vector<Edge>& got, const std::vector<Edge>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].to, want[i].to) << i;
        EXPECT_NEAR(got[i].cost, want[i].cost, 1e-4f) << i;
    }
}

TEST(ClusterEntrances, FreeBordersGiveTheOpenMarkerWithItsFourMidpoints)
{
    // 3 x 3 clusters: only the middle one has four inner sides; the others
    // scan only their inner sides and keep one midpoint entrance on each.
    Field f(96, 96);
    f.BuildAll();
    EXPECT_EQ(f.Slot(4).GetMarker(), TileGateRecord::kOpenBorders);
    EXPECT_EQ(f.Slot(0).GetGates(), (std::vector<int>{f.Cell(31, 16), f.Cell(16, 31)}));
    EXPECT_TRUE(f.Slot(0).GetBits().Get(0));
    EXPECT_EQ(f.Slot(0).SideOf(0), 1);
    EXPECT_EQ(f.Slot(0).SideOf(1), 0);
    EXPECT_EQ(f.Slot(1).GetGateCount(), 3);

    const ClusterGraph& clusters = f.Clusters();
    const int top = f.Cell(48, 63), right = f.Cell(63, 48), bottom = f.Cell(48, 32), left = f.Cell(32, 48);
    // From the top midpoint: across the border, then the other midpoints.
    ExpectEdges(EdgesOf(clusters, top), {{f.Cell(48, 64), 1.0f},
                                         {right, std::hypot(15.0f, 15.0f)},
                                         {bottom, 31.0f},
                                         {left, std::hypot(16.0f, 15.0f)}});
    // The nearest midpoint the point reaches.
    EXPECT_EQ(clusters.FindNode(At(40.5f, 50.5f), 0.0f, -1.0f, nullptr, false, false, MoveRequest()), left);
    EXPECT_EQ(clusters.FindNode(At(47.5f, 60.5f), 0.0f, -1.0f, nullptr, false, false, MoveRequest()), top);

    EXPECT_EQ(clusters.GetGraphKind(), 5);
    EXPECT_EQ(clusters.GetPageSize(), 512);
    EXPECT_EQ(clusters.GetNodeCount(), 96 * 96);
    EXPECT_EQ(clusters.GetTileOfNode(f.Cell(70, 40)), 5);
    ASSERT_NE(f.graph->GetSubGraph(1), nullptr);
    EXPECT_EQ(f.graph->GetSubGraph(1)->GetGraphKind(), 5) << "the cluster graph is sub-graph 1";
    EXPECT_EQ(f.graph->GetSubGraph(1)->GetNodeCount(), clusters.GetNodeCount());
    // Without extra entrances or sub-graphs no edge costs less than the
    // distance it spans: the estimate is the horizontal distance (20 x 0
    // cells apart).
    const NodeRef from(nullptr, f.Cell(10, 5)), to(nullptr, f.Cell(30, 5));
    EXPECT_NEAR(clusters.EstimateCost(from, to), 20.0f, 1e-4f);
}

TEST(ClusterGraphSearch, TheEstimateStaysBelowTheCheapestEdgesOnceExtraEntrancesExist)
{
    Field f(96, 96);
    f.BuildAll();
    const ClusterGraph& clusters = f.Clusters();
    const NodeRef from(nullptr, f.Cell(10, 5)), to(nullptr, f.Cell(30, 5));
    RoadEntry extra;
    extra.key = 4;
    extra.nodes = {f.Cell(40, 40), f.Cell(50, 40)};
    extra.bits.Resize(5);
    extra.bits.Set(0);
    f.graph->GetRoads()[4] = extra;
    // Edges to and from extra entrances cost 0.3 of their distance: so
    // does the estimate, of the 3D distance.
    EXPECT_NEAR(clusters.EstimateCost(from, to), 6.0f, 1e-4f);
}

TEST(ClusterEntrances, EachRunOfOpenCrossingsGivesOneEntranceAtItsMiddle)
{
    // Two clusters side by side; cells blocked on either side of their
    // shared border (cluster 0's column 31, cluster 1's column 32).
    struct Case {
        std::vector<int> rows31, rows32;
        std::vector<int> entranceRows; // none: both closed
    };
    const Case cases[] = {
        {{10, 11, 12}, {}, {4, 22}},
        {{}, {}, {16}},
        {{0}, {}, {16}},
        {{31}, {}, {15}},
        {{}, {5}, {2, 19}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, {24}},
        {{}, {3, 7}, {1, 5, 20}},
    };
    for (const Case& c : cases) {
        Field f(64, 32);
        for (int row : c.rows31)
            f.Wall(31, row, 31, row);
        for (int row : c.rows32)
            f.Wall(32, row, 32, row);
        f.BuildAll();
        std::vector<int> left, right;
        for (int row : c.entranceRows) {
            left.push_back(f.Cell(31, row));
            right.push_back(f.Cell(32, row));
        }
        EXPECT_EQ(f.Slot(0).GetGates(), left) << c.entranceRows.size();
        EXPECT_EQ(f.Slot(1).GetGates(), right) << c.entranceRows.size();
        for (int k = 0; k < f.Slot(0).GetGateCount(); ++k) {
            EXPECT_EQ(f.Slot(0).SideOf(k), 1);
            EXPECT_EQ(f.Slot(1).SideOf(k), 3);
        }
    }

    Field closed(64, 32);
    closed.Wall(31, 0, 31, 31);
    closed.BuildAll();
    EXPECT_EQ(closed.Slot(0).GetMarker(), TileGateRecord::kNoGates);
    EXPECT_EQ(closed.Slot(1).GetMarker(), TileGateRecord::kNoGates);
}

TEST(ClusterEntrances, ConnectedEntrancesUseTwoBitsEachOthersARowEach)
{
    // Closed crossings 10 to 12 and a wall across row 16 of cluster 0:
    // entrances at rows 4 and 14 below the wall, 24 above it. Cluster 1 is
    // free inside: its three entrances reach each other.
    Field f(64, 32);
    f.Wall(31, 10, 31, 12);
    f.Wall(0, 16, 31, 16);
    f.BuildAll();
    const TileGateRecord& walled = f.Slot(0);
    ASSERT_EQ(walled.GetGates(), (std::vector<int>{f.Cell(31, 4), f.Cell(31, 14), f.Cell(31, 24)}));
    // Per entrance: side code 3 (right, high bit first), then one bit per
    // other entrance.
    const std::string rows = "0" "1110" "1110" "1100";
    ASSERT_EQ(walled.GetBits().GetBitCount(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(walled.GetBits().Get(i), rows[static_cast<size_t>(i)] == '1') << i;
    EXPECT_TRUE(walled.Connected(0, 1));
    EXPECT_TRUE(walled.Connected(1, 0));
    EXPECT_FALSE(walled.Connected(0, 2));
    EXPECT_FALSE(walled.Connected(2, 1));
    EXPECT_TRUE(walled.Connected(2, 2));

    const TileGateRecord& free = f.Slot(1);
    ASSERT_EQ(free.GetGateCount(), 3);
    const std::string hub = "1" "01" "01" "01";
    ASSERT_EQ(free.GetBits().GetBitCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(free.GetBits().Get(i), hub[static_cast<size_t>(i)] == '1') << i;
    EXPECT_TRUE(free.Connected(0, 2));

    // The cluster graph's edges follow the bits: the entrance at row 4
    // reaches row 14 and its cell across, not row 24.
    ExpectEdges(EdgesOf(f.Clusters(), f.Cell(31, 4)), {{f.Cell(31, 14), 10.0f}, {f.Cell(32, 4), 1.0f}});
    ExpectEdges(EdgesOf(f.Clusters(), f.Cell(32, 4)),
                {{f.Cell(32, 14), 10.0f}, {f.Cell(32, 24), 20.0f}, {f.Cell(31, 4), 1.0f}});
}

TEST(ClusterGraphFindNode, AnswersTheNearestEntranceTheNodeReaches)
{
    Field f(64, 32);
    f.Wall(31, 10, 31, 12);
    f.Wall(0, 16, 31, 16);
    // A walled room in cluster 1, free inside.
    f.Wall(40, 4, 50, 4);
    f.Wall(40, 12, 50, 12);
    f.Wall(40, 4, 40, 12);
    f.Wall(50, 4, 50, 12);
    f.BuildAll();
    const ClusterGraph& clusters = f.Clusters();
    struct Case {
        float x, y, radius;
        int expected; // -1: none
    };
    const Case cases[] = {
        {28.5f, 5.5f, 0.0f, f.Cell(31, 4)},
        // Row 14 is nearer, but the wall at row 16 parts it from the point.
        {30.5f, 17.5f, 0.0f, f.Cell(31, 24)},
        {5.5f, 14.5f, 0.0f, f.Cell(31, 14)},
        // Free cells whose cluster's entrances are all walled off.
        {45.5f, 8.5f, 0.0f, -1},
        {41.5f, 5.5f, 0.0f, -1},
        // A blocked cell without a radius to look further.
        {20.5f, 16.5f, 0.0f, -1},
        // The same with room to look: the free cell above it (the first
        // direction), which reaches only the entrance at row 24.
        {20.5f, 16.5f, 3.0f, f.Cell(31, 24)},
        {33.5f, 20.5f, 0.0f, f.Cell(32, 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clusters.FindNode(At(c.x, c.y), c.radius, 100.0f, nullptr, false, false, MoveRequest()), c.expected)
            << c.x << ", " << c.y;
    // The grid itself has the walled cell.
    EXPECT_EQ(f.graph->FindNode(At(45.5f, 8.5f), 0.0f, -1.0f, nullptr, false, false, MoveRequest()), f.Cell(45, 8));
}

TEST(ClusterRebuild, AnObstacleRebuildsItsClustersAndItsRemovalRestoresThem)
{
    struct Case {
        int x0, y0, x1, y1;
        std::vector<int> clusters;
    };
    const Case cases[] = {
        // Across cluster 4's top border (cells 40 to 44 of row 63).
        {40, 60, 44, 63, {4}},
        // Inside cluster 4, touching no border: only the connectivity.
        {36, 36, 60, 40, {4}},
        // Over the corner of four clusters.
        {60, 60, 67, 67, {4, 5, 7, 8}},
        // Along the grid's left edge, across two clusters.
        {0, 20, 5, 40, {0, 3}},
    };
    for (const Case& c : cases) {
        Field f(96, 96);
        f.Wall(10, 50, 80, 50); // a wall of cluster 3, 4 and 5 with gaps at both ends
        f.BuildAll();
        const std::vector<TileGateRecord> before = f.Table();
        const navtest::BoxShape box = Field::Box(c.x0, c.y0, c.x1, c.y1);
        f.Obstacle(c.x0, c.y0, c.x1, c.y1, true);
        f.Clusters().StampObstacle(box, QuadTreeGraph::kSharedObstacleLayer);
        EXPECT_EQ(f.Clusters().GetObstacleClusters(box), c.clusters);

        // What a build from scratch gives with the obstacle in place.
        Field fresh(96, 96);
        fresh.Wall(10, 50, 80, 50);
        fresh.Obstacle(c.x0, c.y0, c.x1, c.y1, true);
        fresh.BuildAll();
        EXPECT_TRUE(f.Table() == fresh.Table()) << c.x0;

        f.Obstacle(c.x0, c.y0, c.x1, c.y1, false);
        f.Clusters().RemoveObstacle(box, QuadTreeGraph::kSharedObstacleLayer);
        EXPECT_EQ(f.Clusters().GetObstacleRecordCount(), 0);
        EXPECT_TRUE(f.Table() == before) << c.x0;
        // A second removal has no record to act on.
        f.Wall(0, 0, 95, 0);
        f.Clusters().RemoveObstacle(box, QuadTreeGraph::kSharedObstacleLayer);
        EXPECT_TRUE(f.Table() == before) << c.x0;
    }

    // The crossings the box blocks on cluster 4's top border part its
    // entrance there in two, for both clusters of the border.
    Field f(96, 96);
    f.BuildAll();
    f.Obstacle(40, 60, 44, 63, true);
    f.Clusters().StampObstacle(Field::Box(40, 60, 44, 63), QuadTreeGraph::kSharedObstacleLayer);
    EXPECT_EQ(f.Slot(4).GetGates(),
              (std::vector<int>{f.Cell(48, 32), f.Cell(32, 48), f.Cell(63, 48), f.Cell(35, 63), f.Cell(54, 63)}));
    EXPECT_EQ(f.Slot(7).GetGates(),
              (std::vector<int>{f.Cell(35, 64), f.Cell(54, 64), f.Cell(32, 80), f.Cell(63, 80)}));
}

TEST(ClusterRebuild, AKeptSideCountsAsOpenOnlyWhenEveryCrossingIs)
{
    // Cluster 4's top border closed wholly, or at its first crossing only
    // (a run that still centres on the midpoint). An obstacle inside the
    // cluster keeps the sides as they were; the cluster must not become
    // wholly open, nor its top border crossable where it is closed.
    struct Case {
        int x0, x1;
    };
    for (const Case c : {Case{32, 63}, Case{32, 32}}) {
        Field f(96, 96);
        f.Wall(c.x0, 63, c.x1, 63);
        f.BuildAll();
        const TileGateRecord before = f.Slot(4);
        ASSERT_FALSE(before.IsMarker());
        f.Obstacle(40, 40, 42, 42, true);
        f.Clusters().StampObstacle(Field::Box(40, 40, 42, 42), QuadTreeGraph::kSharedObstacleLayer);
        EXPECT_FALSE(f.Slot(4).IsMarker()) << c.x1;
        EXPECT_EQ(f.Slot(4), before) << c.x1;
        if (c.x1 == 63) {
            for (const Edge& e : EdgesOf(f.Clusters(), f.Cell(32, 48)))
                EXPECT_NE(e.to, f.Cell(48, 63));
        }
    }
}

TEST(ClusterRebuild, EachNavigationTypeGetsItsOwnTableFromItsTemplateUnit)
{
    // Row 20 of cluster 0's right border is barred to agents of type 1.
    struct Templates : NavTemplateSource {
        navtest::ProfileUnit zero{0}, one{1};
        const NavUnit* GetTemplateUnit(int type) const override
        {
            return type == 0 ? &zero : type == 1 ? &one : nullptr;
        }
    } templates;
    Field f(64, 32, 2);
    f.graph->SetTemplateSource(&templates);
    f.graph->GetNodeTree()->SetType(qlr::Vector2(31.5f, 20.5f), ENAVFLAG_PASSABLE | ENAVFLAG_DENY_TYPE1);
    f.BuildAll();
    EXPECT_EQ(f.Slot(0, 0).GetGates(), std::vector<int>{f.Cell(31, 16)});
    EXPECT_EQ(f.Slot(0, 1).GetGates(), (std::vector<int>{f.Cell(31, 9), f.Cell(31, 26)}));
    // A unit's node search reads its own type's table.
    EXPECT_EQ(f.Clusters().FindNode(At(30.5f, 12.5f), 0.0f, -1.0f, &templates.one, false, false, MoveRequest()),
              f.Cell(31, 9));
    EXPECT_EQ(f.Clusters().FindNode(At(30.5f, 12.5f), 0.0f, -1.0f, &templates.zero, false, false, MoveRequest()),
              f.Cell(31, 16));
}

TEST(ClusterGraphNeighbours, ExtraEntrancesAndLinkedNodes)
{
    Field f(96, 96);
    f.BuildAll();
    const int x0 = f.Cell(40, 40), x1 = f.Cell(50, 40);
    const int top = f.Cell(48, 63), right = f.Cell(63, 48), bottom = f.Cell(48, 32), left = f.Cell(32, 48);
    // Two extra entrances of cluster 4 that reach each other, both on the
    // bottom side code (00).
    RoadEntry extra;
    extra.key = 4;
    extra.nodes = {x0, x1};
    extra.bits.Resize(5);
    extra.bits.Set(0);
    f.graph->GetRoads()[4] = extra;
    const ClusterGraph& clusters = f.Clusters();
    auto d = [&](int a, int b) { return clusters.PlanarDistance(a, b); };

    // An extra entrance: the other one and its cell across at 0.3, then the
    // open cluster's midpoints at their distance.
    ExpectEdges(EdgesOf(clusters, x0), {{f.Cell(40, 39), 0.3f},
                                        {x1, 3.0f},
                                        {top, d(x0, top)},
                                        {right, d(x0, right)},
                                        {bottom, d(x0, bottom)},
                                        {left, d(x0, left)}});
    // A midpoint reaches both extra entrances at 0.3 before its own edges.
    const std::vector<Edge> fromTop = EdgesOf(clusters, top);
    ASSERT_EQ(fromTop.size(), 6u);
    ExpectEdges({fromTop[0], fromTop[1], fromTop[2]},
                {{x0, d(top, x0) * 0.3f}, {x1, d(top, x1) * 0.3f}, {f.Cell(48, 64), 1.0f}});

    // A sub-graph node linked to a cell of cluster 4.
    std::unique_ptr<NavGraph> sub = std::make_unique<navtest::PointGraph>(
        std::vector<qlr::Vector3>{qlr::Vector3(44.5f, 44.5f, 0.0f), qlr::Vector3(45.5f, 44.5f, 0.0f)}, 2,
        std::vector<std::pair<int, int>>{{0, 1}});
    const int index = f.graph->Attach(std::move(sub));
    ASSERT_GE(index, 0);
    const int linkCell = f.Cell(44, 44);
    f.graph->AddLink(linkCell, 0, index);
    const int far = f.graph->GetLinkedNode(linkCell);
    ASSERT_GE(far, 96 * 96);
    ExpectEdges(EdgesOf(clusters, far), {{far + 1, 1.0f},
                                         {top, d(far, top)},
                                         {right, d(far, right)},
                                         {bottom, d(far, bottom)},
                                         {left, d(far, left)},
                                         {x0, d(far, x0) * 0.3f},
                                         {x1, d(far, x1) * 0.3f}});
    // Entrances lead to the linked node as well.
    ExpectEdges({EdgesOf(clusters, top).back()}, {{far, d(top, far)}});

    // A closed cluster counts as one without entrances: the extra entrances
    // and the link still join, no entrance does.
    f.graph->GetGateEntry(0, 4)->SetMarker(TileGateRecord::kNoGates);
    ExpectEdges(EdgesOf(clusters, x0), {{f.Cell(40, 39), 0.3f}, {x1, 3.0f}, {far, d(x0, far)}});
    ExpectEdges(EdgesOf(clusters, far), {{far + 1, 1.0f}, {x0, d(far, x0) * 0.3f}, {x1, d(far, x1) * 0.3f}});
}

TEST(ClusterGraphNeighbours, LinkReachBitsFollowTheClustersEntrances)
{
    struct Templates : NavTemplateSource {
        navtest::ProfileUnit zero{0};
        const NavUnit* GetTemplateUnit(int type) const override { return type == 0 ? &zero : nullptr; }
    } templates;
    // Cluster 0 of two: a wall at row 16 parts its entrances at rows 4 and
    // 14 from the one at row 24.
    Field f(64, 32);
    f.graph->SetTemplateSource(&templates);
    f.Wall(31, 10, 31, 12);
    f.Wall(0, 16, 31, 16);
    f.BuildAll();
    std::unique_ptr<NavGraph> sub = std::make_unique<navtest::PointGraph>(
        std::vector<qlr::Vector3>{qlr::Vector3(10.5f, 20.5f, 0.0f)}, 2);
    const int index = f.graph->Attach(std::move(sub));
    f.graph->AddLink(f.Cell(10, 20), 0, index);
    const int far = f.graph->GetLinkedNode(f.Cell(10, 20));
    EXPECT_EQ(f.graph->GetLinkReach(far, 0, 0), 0);
    EXPECT_EQ(f.graph->GetLinkReach(far, 0, 1), 0);
    EXPECT_EQ(f.graph->GetLinkReach(far, 0, 2), 1);
    const int above = f.Cell(31, 24), below = f.Cell(31, 4);
    ExpectEdges(EdgesOf(f.Clusters(), far, &templates.zero), {{above, f.Clusters().PlanarDistance(far, above)}});
    // Only the entrance the link reaches leads to it.
    bool fromBelow = false, fromAbove = false;
    for (const Edge& e : EdgesOf(f.Clusters(), below, &templates.zero))
        fromBelow = fromBelow || e.to == far;
    for (const Edge& e : EdgesOf(f.Clusters(), above, &templates.zero))
        fromAbove = fromAbove || e.to == far;
    EXPECT_FALSE(fromBelow);
    EXPECT_TRUE(fromAbove);
    std::vector<int> linked;
    f.graph->LinksInCluster(0, linked);
    EXPECT_EQ(linked, std::vector<int>{far});
    linked.clear();
    f.graph->LinksInCluster(1, linked);
    EXPECT_TRUE(linked.empty());
}

TEST(ClusterGraphSearch, GridSearchesAnswerPastThePagesOneSearchMayHold)
{
    // 32 x 16 clusters of open ground (node records in pages of 16 x 16
    // cells, 2,048 pages): a search kept inside each cluster in turn. The
    // grid's borrowed search touches four new pages per cluster, past the
    // 1,024 that one search object may hold at a time; every cluster still
    // has its path.
    Field f(1024, 512);
    MoveRequest request;
    int found = 0;
    for (int c = 0; c < 512; ++c) {
        const int x0 = (c % 32) * 32, y0 = (c / 32) * 32;
        request.secondIndex = c;
        if (f.graph->HasPath(f.Cell(x0, y0), f.Cell(x0 + 31, y0 + 31), nullptr, request))
            ++found;
    }
    EXPECT_EQ(found, 512);
}

// A path over the entrances, then the grid between each two of its nodes:
// whether the goal is reached that way.
bool ReachesOverClusters(const QuadTreeGraph& grid, int from, int to)
{
    ClusterGraph& clusters = *grid.GetClusterGraph();
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    const int cluster = grid.TileOfNode(from);
    if (cluster == grid.TileOfNode(to)) {
        MoveRequest within = request;
        within.secondIndex = cluster;
        if (grid.HasPath(from, to, nullptr, within))
            return true;
    }
    qlr::Vector3 a, b;
    grid.GetNodePosition(a, from);
    grid.GetNodePosition(b, to);
    const int s = clusters.FindNode(a, 0.0f, -1.0f, nullptr, false, false, request);
    const int g = clusters.FindNode(b, 0.0f, -1.0f, nullptr, false, false, request);
    if (s < 0 || g < 0)
        return false;
    AStarSearch search;
    const NodeRef start(&clusters, s), goal(&clusters, g);
    if (search.Start(0, &request, &start, &goal, &clusters, nullptr)) {
        search.MakeReady();
        search.Run();
    }
    const std::vector<NodeRef>& path = search.GetPath();
    if (path.empty())
        return false;
    // The legs: from the start to the first entrance, between the path's
    // nodes (goal first in the path), and on to the goal, each on the grid.
    std::vector<int> points = {from};
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        points.push_back(it->nodeId);
    points.push_back(to);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        MoveRequest leg = request;
        if (grid.TileOfNode(points[i]) == grid.TileOfNode(points[i + 1]))
            leg.secondIndex = grid.TileOfNode(points[i]);
        EXPECT_TRUE(grid.HasPath(points[i], points[i + 1], nullptr, leg)) << points[i] << " -> " << points[i + 1];
    }
    return true;
}

// The grid's own regions: cells that reach each other over the grid's
// neighbour edges share a label.
std::vector<int> GridRegions(const QuadTreeGraph& grid)
{
    std::vector<int> region(static_cast<size_t>(grid.GetFirstExtraNode()), -1);
    NeighbourLink links[NeighbourLink::kBufferSize];
    const MoveRequest request;
    for (int seed = 0; seed < static_cast<int>(region.size()); ++seed) {
        if (region[static_cast<size_t>(seed)] >= 0)
            continue;
        region[static_cast<size_t>(seed)] = seed;
        std::vector<int> queue = {seed};
        for (size_t next = 0; next < queue.size(); ++next) {
            const int n = grid.GetNeighbours(queue[next], links, nullptr, request);
            for (int k = 0; k < n; ++k) {
                const int to = links[k].to.nodeId;
                if (to >= 0 && to < static_cast<int>(region.size()) && region[static_cast<size_t>(to)] < 0) {
                    region[static_cast<size_t>(to)] = seed;
                    queue.push_back(to);
                }
            }
        }
    }
    return region;
}

TEST(ClusterGraphSearch, ReachesWhatTheGridAloneReaches)
{
    // Walls with gaps, rooms and a sealed-off pocket over 5 x 4 clusters.
    struct Wall {
        int x0, y0, x1, y1;
    };
    const std::vector<std::vector<Wall>> fixtures = {
        {{0, 40, 100, 40}, {110, 40, 159, 40}, {70, 0, 70, 38}, {70, 42, 70, 127}, {20, 90, 140, 90}},
        {{50, 10, 50, 120}, {10, 10, 49, 10}, {51, 60, 150, 60}, {100, 61, 100, 100}, {101, 100, 130, 100},
         {130, 70, 130, 99}, {0, 100, 20, 100}, {22, 100, 49, 100}},
        // A pocket sealed inside one cluster, a room over a cluster border
        // open only on one side.
        {{10, 10, 20, 10}, {10, 20, 20, 20}, {10, 10, 10, 20}, {20, 10, 20, 20}, {60, 70, 90, 70}, {60, 85, 90, 85},
         {60, 70, 60, 85}, {90, 70, 90, 80}, {0, 50, 159, 50}},
    };
    std::mt19937 random(164);
    int reached = 0, pairs = 0;
    for (size_t fixture = 0; fixture < fixtures.size(); ++fixture) {
        Field f(160, 128);
        for (const Wall& w : fixtures[fixture])
            f.Wall(w.x0, w.y0, w.x1, w.y1);
        f.BuildAll();
        const std::vector<int> regions = GridRegions(*f.graph);
        std::uniform_int_distribution<int> column(0, 159), row(0, 127);
        const int until = pairs + 100;
        while (pairs < until) {
            const int a = f.Cell(column(random), row(random)), b = f.Cell(column(random), row(random));
            if (!QuadTreeGraph::IsPassable(nullptr, f.graph->GetCellType(a, nullptr, true)) ||
                !QuadTreeGraph::IsPassable(nullptr, f.graph->GetCellType(b, nullptr, true)))
                continue;
            ++pairs;
            const bool grid = regions[static_cast<size_t>(a)] == regions[static_cast<size_t>(b)];
            EXPECT_EQ(ReachesOverClusters(*f.graph, a, b), grid) << "fixture " << fixture << ": " << a << " -> " << b;
            reached += grid ? 1 : 0;
        }
    }
    // Both answers occur.
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, pairs);
}

} // namespace clustertest
