// Navigation graphs built from the path meshes of models: the nodes and
// edges a mesh gives, the walk and point tests on the mesh, node lookup,
// instances placed by their entity, edges blocked by obstacles, and the
// instances in the graph registry.
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/PathMeshGraph.h"
#include "AILib/Pathfinding/PathMeshGraphInstance.h"
#include "AILib/Pathfinding/StampShape.h"
#include "models/qlr_meshobject.h"
#include "support/log_capture.h"

// The unity batches of the program share one translation unit: the helpers
// and tests live in a namespace of their own.
namespace pathmesh_test {

using qlr::Vector3;
using Polygons = std::vector<std::uint16_t>;
constexpr std::uint16_t kNo = 0xFFFF;

// A path mesh written out table by table, as a model file gives it.
struct MeshBuilder {
    qlr::XPathMesh mesh;

    explicit MeshBuilder(int type = 2, const char* name = "deck")
    {
        mesh.name.Assign(name, static_cast<unsigned>(std::string(name).size()));
        mesh.value2 = static_cast<unsigned>(type);
    }
    MeshBuilder& Vertex(float x, float y, float z = 0.0f, unsigned flags = 0)
    {
        mesh.points.Insert(qlr::XPathPoint{x, y, z, flags});
        return *this;
    }
    MeshBuilder& Edge(std::uint16_t a, std::uint16_t b, std::uint16_t first, std::uint16_t second = kNo)
    {
        for (std::uint16_t word : {a, b, first, second})
            mesh.quads.Insert(word);
        return *this;
    }
    MeshBuilder& Polygon(std::vector<std::uint16_t> edges, unsigned flags)
    {
        mesh.links.Insert(qlr::XPathLink{static_cast<ushort>(mesh.values.Count()),
                                         static_cast<ushort>(edges.size()), flags});
        for (std::uint16_t e : edges)
            mesh.values.Insert(e);
        return *this;
    }
    // The box of the vertices grown by 1, as the model reader makes it.
    qlr::XPathMesh& Done()
    {
        Vector3 mn(1e9f, 1e9f, 1e9f), mx(-1e9f, -1e9f, -1e9f);
        for (const qlr::XPathPoint& v : mesh.points) {
            const float c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::fmin(mn[k], c[k]);
                mx[k] = std::fmax(mx[k], c[k]);
            }
        }
        mesh.box = qlr::AAB(mn - Vector3(1, 1, 1), mx + Vector3(1, 1, 1));
        return mesh;
    }
};

constexpr unsigned kArea = PathMeshGraph::kAreaPolygon;
constexpr unsigned kConnection = PathMeshGraph::kConnectionPolygon;
constexpr unsigned kCorner = PathMeshGraph::kCornerVertex;

// Three convex polygons at height 0: P0 an area polygon (0..200, 0..100)
// whose top edge is split at x = 40, P1 an area polygon (200..300, 0..100)
// beside it, and P2 a connection polygon, a door (0..40, 100..160) on top
// of P0's left end. The vertices (0, 0) and (200, 0) are marked corners.
MeshBuilder ThreePolygons(int type)
{
    MeshBuilder b(type);
    b.Vertex(0, 0, 0, kCorner).Vertex(200, 0, 0, kCorner).Vertex(200, 100).Vertex(40, 100).Vertex(0, 100);
    b.Vertex(300, 0).Vertex(300, 100).Vertex(40, 160).Vertex(0, 160);
    b.Edge(0, 1, 0).Edge(1, 2, 0, 1).Edge(2, 3, 0).Edge(3, 4, 0, 2).Edge(4, 0, 0);
    b.Edge(1, 5, 1).Edge(5, 6, 1).Edge(6, 2, 1);
    b.Edge(3, 7, 2).Edge(7, 8, 2).Edge(8, 4, 2);
    b.Polygon({0, 1, 2, 3, 4}, kArea).Polygon({5, 6, 7, 1}, kArea).Polygon({3, 8, 9, 10}, kConnection);
    return b;
}

// One square polygon of the side with its lower left corner at (x, y).
MeshBuilder Square(float x, float y, float side, unsigned flags, int type = 2)
{
    MeshBuilder b(type);
    b.Vertex(x, y).Vertex(x + side, y).Vertex(x + side, y + side).Vertex(x, y + side);
    b.Edge(0, 1, 0).Edge(1, 2, 0).Edge(2, 3, 0).Edge(3, 0, 0);
    b.Polygon({0, 1, 2, 3}, flags);
    return b;
}

std::shared_ptr<PathMeshGraph> Build(const qlr::XPathMesh& mesh)
{
    auto graph = std::make_shared<PathMeshGraph>();
    EXPECT_TRUE(PathMeshGraph::BuildFromPathMesh(mesh, *graph, "model"));
    return graph;
}

qlr::Matrix43 At(const Vector3& position)
{
    qlr::Matrix43 m;
    m.SetIdentity();
    m[3] = position;
    return m;
}

// Which placed graph a link reaches, told by where the graph stands (an
// instance's placement); far off for a graph that is not a placed mesh.
Vector3 PlacedAt(const NavGraph* graph)
{
    const auto* instance = dynamic_cast<const PathMeshGraphInstance*>(graph);
    return instance ? instance->GetMatrix()[3] : Vector3(-1.0e9f, -1.0e9f, -1.0e9f);
}

std::vector<std::pair<int, int>> Edges(const PathMeshGraph& graph)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& e : graph.GetEdges())
        out.emplace_back(e.first, e.second);
    return out;
}

// A unit of the navigation type.
struct TypedUnit : NavUnit {
    AITuningRecord profile;
    explicit TypedUnit(int type) { profile.agentId = type; }
    const AITuningRecord* GetNavigationProfile() const override { return &profile; }
};

// An obstacle over a box in the plane; segments that meet the box are
// blocked.
struct BoxShape : StampShape {
    qlr::AAB box;
    explicit BoxShape(const qlr::AAB& b) : box(b) {}
    void GetBounds(qlr::AAB& out) const override { out = box; }
    bool IsPointClear(const Vector3& p, const NavUnit*) const override
    {
        return !(p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y);
    }
    bool IsSegmentClear(const Vector3& from, const Vector3& to, const NavUnit*) const override
    {
        return !SegmentCrossesBox(qlr::Vector2(from.x, from.y), qlr::Vector2(to.x, to.y),
                                  qlr::Vector2(box.min.x, box.min.y), qlr::Vector2(box.max.x, box.max.y));
    }
};

std::vector<int> NeighbourIds(const NavGraph& graph, int node)
{
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int n = graph.GetNeighbours(node, links, nullptr, MoveRequest());
    std::vector<int> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(links[i].to.nodeId);
    return ids;
}

TEST(PathMeshGraphBuild, ThreePolygonsGiveCornerCentreAreaAndSampleNodesJoinedWhereTheWalkStaysOnTheMesh)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    // Corners (the shared one in both its polygons), the door's centre,
    // each area polygon's centre, and P0's one sample 96 to the right of
    // its centre (88, 60); P1 is too narrow for samples.
    struct Node {
        Vector3 position;
        Polygons polygons;
    };
    const Node expected[] = {
        {{0, 0, 0}, {0}}, {{200, 0, 0}, {0, 1}}, {{20, 130, 0}, {2}},
        {{88, 60, 0}, {0}}, {{184, 60, 0}, {0}}, {{250, 50, 0}, {1}},
    };
    ASSERT_EQ(graph->GetNodeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const PathMeshNode& node = graph->GetNodes()[static_cast<std::size_t>(i)];
        EXPECT_EQ(node.position, expected[i].position) << "node " << i;
        EXPECT_EQ(Polygons(node.polygons.begin(), node.polygons.end()), expected[i].polygons) << "node " << i;
    }
    EXPECT_EQ(graph->GetConnectionNodes(), std::vector<int>({2}));
    EXPECT_EQ(graph->GetAreaNodes(), std::vector<int>({3, 4, 5}));
    EXPECT_EQ(graph->GetAgentType(), 1);
    EXPECT_EQ(graph->GetGraphKind(), NavGraph::kPathMeshKind);

    // Everything on P0 and P1 sees everything else there; the door's centre
    // sees only what lies below the door's opening.
    const std::vector<std::pair<int, int>> edges = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 3},
                                                    {1, 4}, {1, 5}, {3, 4}, {3, 5}, {4, 5}};
    EXPECT_EQ(Edges(*graph), edges);
    EXPECT_EQ(graph->GetNodes()[2].edges, (std::set<std::int16_t>{1}));
    EXPECT_EQ(graph->GetNodes()[0].edges, (std::set<std::int16_t>{0, 1, 2, 3, 4}));

    // Neighbours along the edges at 0.3 of their length.
    NeighbourLink links[NeighbourLink::kBufferSize];
    ASSERT_EQ(graph->GetNeighbours(2, links, nullptr, MoveRequest()), 1);
    EXPECT_EQ(links[0].to.nodeId, 0);
    EXPECT_FLOAT_EQ(links[0].cost, std::sqrt(20.0f * 20.0f + 130.0f * 130.0f) * 0.3f);
    EXPECT_EQ(NeighbourIds(*graph, 0), std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(graph->GetNeighbours(6, links, nullptr, MoveRequest()), 0);
    EXPECT_EQ(graph->GetNeighbours(-1, links, nullptr, MoveRequest()), 0);
    EXPECT_FLOAT_EQ(graph->EstimateCost(NodeRef(graph.get(), 0), NodeRef(graph.get(), 5)),
                    std::sqrt(250.0f * 250.0f + 50.0f * 50.0f));
}

TEST(PathMeshGraphBuild, TheMeshTypeGivesTheNavigationTypeAndTheSampleSpacing)
{
    struct Case {
        int type;
        int agentType;
        int nodes;
    };
    // Every 48 units: P0 has 7 samples round (88, 60), P1 8 round (250, 50).
    const Case cases[] = {{0, 0, 20}, {1, 0, 20}, {2, 1, 6}, {5, -1, 5}, {-1, -1, 5}};
    for (const Case& c : cases) {
        MeshBuilder b = ThreePolygons(c.type);
        auto graph = Build(b.Done());
        EXPECT_EQ(graph->GetAgentType(), c.agentType) << "type " << c.type;
        EXPECT_EQ(graph->GetNodeCount(), c.nodes) << "type " << c.type;
    }
    // Spacing 48: the sample of P1's lower left corner sits at (202, 2),
    // outside P0 by more than the slack.
    MeshBuilder b = ThreePolygons(0);
    auto graph = Build(b.Done());
    bool found = false;
    for (const PathMeshNode& node : graph->GetNodes())
        found = found || (node.position == Vector3(202, 2, 0) && node.polygons == std::set<std::uint16_t>{1});
    EXPECT_TRUE(found);
}

TEST(PathMeshGraphBuild, ASampleWhoseFirstPolygonIsAnOverlappingOneIsNotAdded)
{
    // Q0 (0..50, 0..50), no area, comes first; the area polygon Q1 (0..200,
    // 0..200) lies over it. Q1's grid round (100, 100) every 96 has nine
    // points: the centre is its own node and (4, 4) lies in Q0 first.
    MeshBuilder b(2);
    b.Vertex(0, 0).Vertex(50, 0).Vertex(50, 50).Vertex(0, 50);
    b.Vertex(0, 0, 0.0f).Vertex(200, 0).Vertex(200, 200).Vertex(0, 200);
    b.Edge(0, 1, 0).Edge(1, 2, 0).Edge(2, 3, 0).Edge(3, 0, 0);
    b.Edge(4, 5, 1).Edge(5, 6, 1).Edge(6, 7, 1).Edge(7, 4, 1);
    b.Polygon({0, 1, 2, 3}, 0).Polygon({4, 5, 6, 7}, kArea);
    auto graph = Build(b.Done());
    ASSERT_EQ(graph->GetNodeCount(), 8);
    EXPECT_EQ(graph->GetNodes()[0].position, Vector3(100, 100, 0));
    for (const PathMeshNode& node : graph->GetNodes()) {
        EXPECT_FALSE(node.position.x == 4.0f && node.position.y == 4.0f);
        EXPECT_EQ(node.polygons, std::set<std::uint16_t>{1});
    }
    // One convex polygon: every pair is joined.
    EXPECT_EQ(graph->GetEdges().size(), 28u);
}

TEST(PathMeshGraphBuild, MeshesThatDoNotHoldTogetherAreRefusedWithAWarning)
{
    struct Case {
        const char* what;
        void (*spoil)(qlr::XPathMesh&);
    };
    const Case cases[] = {
        {"a polygon of two edges", [](qlr::XPathMesh& m) { m.links[0].b = 2; }},
        {"a polygon past the edge index list", [](qlr::XPathMesh& m) { m.links[1].a = 60000; }},
        {"an edge index past the edge table", [](qlr::XPathMesh& m) { m.values[2] = 11; }},
        {"no vertex where the loop needs one", [](qlr::XPathMesh& m) { m.quads[4 * 3 + 0] = 0xFFFF; }},
        {"a vertex past the vertex table", [](qlr::XPathMesh& m) { m.quads[4 * 5 + 1] = 9; }},
        {"a polygon past the polygon table", [](qlr::XPathMesh& m) { m.quads[4 * 6 + 3] = 3; }},
        {"an edge table ending inside an edge", [](qlr::XPathMesh& m) { m.quads.Insert(0); }},
        {"a vertex at no finite place", [](qlr::XPathMesh& m) { m.points[3].x = INFINITY; }},
    };
    for (const Case& c : cases) {
        MeshBuilder b = ThreePolygons(2);
        qlr::XPathMesh& mesh = b.Done();
        c.spoil(mesh);
        LogCapture log;
        PathMeshGraph graph;
        EXPECT_FALSE(PathMeshGraph::BuildFromPathMesh(mesh, graph, "hull")) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].rfind("3 WARNING: Failed to build navigation graph from mesh hull(deck)!", 0), 0u)
            << log.lines[0];
        EXPECT_EQ(graph.GetNodeCount(), 0) << c.what;
        EXPECT_EQ(graph.GetMesh(), nullptr) << c.what;
    }
}

TEST(PathMeshGraphBuild, NodeAndEdgeCountsBeyondSixteenBitIndicesAreRefused)
{
    struct Case {
        float side;
        bool built;
    };
    // Spacing 48 on one square: 2 * floor(side / 96) + 1 samples a row.
    // 700: 225 nodes, 25,200 edges; 800: 289 nodes, 41,616 edges; 8,800:
    // 183 x 183 nodes.
    const Case cases[] = {{700.0f, true}, {800.0f, false}, {8800.0f, false}};
    for (const Case& c : cases) {
        MeshBuilder b = Square(0, 0, c.side, kArea, 0);
        LogCapture log;
        PathMeshGraph graph;
        EXPECT_EQ(PathMeshGraph::BuildFromPathMesh(b.Done(), graph, "m"), c.built) << c.side;
        EXPECT_EQ(log.lines.size(), c.built ? 0u : 1u) << c.side;
        if (c.built)
            EXPECT_EQ(graph.GetEdges().size(), 25200u);
    }
}

TEST(PathMeshGraphQueries, PointsLieInThePolygonsAroundThemWithinTheSlackAndTheProbeHeight)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    struct Case {
        Vector3 point;
        Polygons polygons;
    };
    const Case cases[] = {
        {{100, 50, 0}, {0}},
        {{250, 50, 0}, {1}},
        {{20, 130, 0}, {2}},
        // The shared edge and vertex belong to both sides.
        {{200, 50, 0}, {0, 1}},
        {{20, 100, 0}, {0, 2}},
        // Within 0.3125 outside a border; beyond it.
        {{300.3f, 50, 0}, {1}},
        {{300.4f, 50, 0}, {}},
        {{60, 120, 0}, {}},
        // The vertical probe reaches 32 up and down.
        {{100, 50, 31}, {0}},
        {{100, 50, -31}, {0}},
        {{100, 50, 33}, {}},
    };
    std::vector<std::uint16_t> out;
    for (const Case& c : cases) {
        EXPECT_EQ(graph->FindPolygonsAt(c.point, out), static_cast<int>(c.polygons.size()));
        EXPECT_EQ(out, c.polygons) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
    std::vector<Vector3> loop;
    graph->GetPolygonLoop(2, loop);
    EXPECT_EQ(loop, (std::vector<Vector3>{{0, 100, 0}, {40, 100, 0}, {40, 160, 0}, {0, 160, 0}}));
    graph->GetPolygonLoop(3, loop);
    EXPECT_TRUE(loop.empty());
}

TEST(PathMeshGraphQueries, TheInsideSlackReachesFarBeyondASharpTip)
{
    // A thin triangle whose tip at (1000, 10) is so sharp that the slack of
    // its two long edges meets 31 units beyond it, and a square far off so
    // that the mesh spans more than the triangle.
    MeshBuilder b(5);
    b.Vertex(0, 0).Vertex(1000, 10).Vertex(0, 20);
    b.Vertex(-3000, -3000).Vertex(-2900, -3000).Vertex(-2900, -2900).Vertex(-3000, -2900);
    b.Edge(0, 1, 0).Edge(1, 2, 0).Edge(2, 0, 0);
    b.Edge(3, 4, 1).Edge(4, 5, 1).Edge(5, 6, 1).Edge(6, 3, 1);
    b.Polygon({0, 1, 2}, kArea).Polygon({3, 4, 5, 6}, kArea);
    auto graph = Build(b.Done());
    struct Case {
        Vector3 point;
        Polygons polygons;
    };
    const Case cases[] = {
        {{500, 10, 0}, {0}},    {{1030, 10, 0}, {0}},        {{1032, 10, 0}, {}},
        {{1000, 10.2f, 0}, {0}}, {{-2950, -2950, 0}, {1}},    {{-2899.8f, -2950, 0}, {1}},
        {{-2899.6f, -2950, 0}, {}}, {{1e30f, 0, 0}, {}},
    };
    std::vector<std::uint16_t> out;
    for (const Case& c : cases) {
        graph->FindPolygonsAt(c.point, out);
        EXPECT_EQ(out, c.polygons) << c.point.x << " " << c.point.y;
    }
}

TEST(PathMeshGraphQueries, WalksInTheMeshStopAtBordersAndEndOnTheirVertices)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    struct Case {
        const char* what;
        Vector3 from;
        Polygons fromPolygons;
        Vector3 to;
        Polygons toPolygons;
        bool walks;
    };
    const Case cases[] = {
        {"one first polygon: no edge is tested", {10, 10, 0}, {0}, {10, 500, 0}, {0, 2}, true},
        {"across the shared edge", {100, 50, 0}, {0}, {250, 50, 0}, {1}, true},
        {"through the door's opening", {20, 150, 0}, {2}, {10, 10, 0}, {0}, true},
        {"out through the door's side", {20, 130, 0}, {2}, {150, 50, 0}, {0}, false},
        {"across a border into nothing", {100, 50, 0}, {0}, {100, 150, 0}, {2}, false},
        // The goal is not reached by polygon, yet the walk ends on the
        // border's vertex (40, 100).
        {"ending on a border vertex", {100, 50, 0}, {0}, {40, 100, 0}, {2}, true},
        {"along a border to its vertex", {50, 0, 0}, {0}, {200, 0, 0}, {2}, true},
        {"no start polygon", {100, 50, 0}, {}, {250, 50, 0}, {1}, false},
        {"no goal polygon", {100, 50, 0}, {0}, {250, 50, 0}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graph->CanWalkInMesh(c.from, c.fromPolygons, c.to, c.toPolygons), c.walks) << c.what;

    // Straight walks find the polygons at both ends themselves.
    EXPECT_FALSE(graph->CanWalkStraight({20, 150, 0}, {280, 10, 0}));
    EXPECT_TRUE(graph->CanWalkStraight({1, 108, 0}, {281, 38, 0}));
    EXPECT_FALSE(graph->CanWalkStraight({100, 50, 0}, {400, 50, 0}));
    EXPECT_TRUE(graph->IsStraightPathClear({1, 108, 0}, {281, 38, 0}, false, nullptr));
}

TEST(PathMeshGraphQueries, VisibleNodesAreTheNearestThatAStraightWalkReachesForTheGraphsAgentType)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    EXPECT_EQ(graph->FindVisibleNode({20, 130, 0}, nullptr), 2);
    // From (190, 90) the nearest node is (184, 60).
    EXPECT_EQ(graph->FindVisibleNode({190, 90, 0}, nullptr), 4);
    // From (45, 99) the door's centre is nearest, but the walk there leaves
    // P0 beside the door's opening: the next nearest, (88, 60), answers.
    EXPECT_EQ(graph->FindVisibleNode({45, 99, 0}, nullptr), 3);
    EXPECT_EQ(graph->FindVisibleNode({500, 500, 0}, nullptr), -1);
    TypedUnit large(1), small(0);
    NavUnit* none = nullptr;
    EXPECT_EQ(graph->FindVisibleNode({190, 90, 0}, &large), 4);
    EXPECT_EQ(graph->FindVisibleNode({190, 90, 0}, &small), -1);
    EXPECT_EQ(graph->FindVisibleNode({190, 90, 0}, none), 4);
}

TEST(PathMeshGraphQueries, TheNearestNodeIsFoundWithTiesGoingToTheLowerIndex)
{
    // One square of side 400 sampled every 48: 81 nodes, every one
    // reachable from anywhere on it, so the visible node is the nearest.
    MeshBuilder b = Square(0, 0, 400, kArea, 0);
    auto graph = Build(b.Done());
    ASSERT_EQ(graph->GetNodeCount(), 81);
    // Midway between (8, 8) and (56, 8), and between the centre and
    // (248, 200): the lower index.
    EXPECT_EQ(graph->GetNodes()[1].position, Vector3(8, 8, 0));
    EXPECT_EQ(graph->FindVisibleNode({32, 8, 0}, nullptr), 1);
    EXPECT_EQ(graph->FindVisibleNode({224, 200, 0}, nullptr), 0);
    // Over a lattice of points on the square, against every node in turn.
    for (float x = 0.5f; x < 400.0f; x += 13.0f)
        for (float y = 0.25f; y < 400.0f; y += 17.0f) {
            int best = -1;
            float bestDistance = 0.0f;
            for (int n = 0; n < 81; ++n) {
                const Vector3& p = graph->GetNodes()[static_cast<std::size_t>(n)].position;
                const float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
                if (best < 0 || d < bestDistance) {
                    best = n;
                    bestDistance = d;
                }
            }
            EXPECT_EQ(graph->FindVisibleNode({x, y, 0}, nullptr), best) << x << " " << y;
        }
}

TEST(PathMeshGraphQueries, FindNodeProbesOutwardEverySixtyFourUnitsTurningAQuarterEachStep)
{
    // One small area polygon round the offset; the query stands at the
    // origin, off the mesh.
    struct Case {
        Vector3 offset;
        float radius;
        bool found;
    };
    const Case cases[] = {
        {{64, 0, 0}, 200, true},    // 64 at 0 degrees
        {{0, 128, 0}, 200, true},   // 128 at 90 degrees
        {{-192, 0, 0}, 200, true},  // 192 at 180 degrees
        {{-192, 0, 0}, 192, false}, // the probe must lie closer than the radius
        {{0, 64, 0}, 200, false},   // 90 degrees is probed only at 128
        {{128, 0, 0}, 200, false},
        {{0, -256, 0}, 300, true},  // 256 at 270 degrees
        {{64, 0, 0}, 0, false},
        {{64, 0, 0}, -1, false},
    };
    for (const Case& c : cases) {
        MeshBuilder b = Square(c.offset.x - 4, c.offset.y - 4, 8, kArea);
        auto graph = Build(b.Done());
        const int node = graph->FindNode({0, 0, 0}, c.radius, -1, nullptr, false, false, MoveRequest());
        EXPECT_EQ(node, c.found ? 0 : -1) << c.offset.x << " " << c.offset.y << " radius " << c.radius;
    }
}

TEST(PathMeshGraphInstances, NodesFollowTheEntityWhileTheBoundsStayWhereTheyWereMade)
{
    MeshBuilder b = ThreePolygons(2);
    const qlr::XPathMesh& mesh = b.Done();
    auto graph = Build(mesh);
    qlr::Matrix43 matrix = At({1000, 500, 20});
    // A quarter turn about z: model x runs along world y.
    matrix[0] = Vector3(0, 1, 0);
    matrix[1] = Vector3(-1, 0, 0);
    auto instance = PathMeshGraphInstance::CreateInstance(graph, &matrix);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetNodeCount(), 6);
    EXPECT_EQ(instance->GetAgentType(), 1);
    EXPECT_EQ(instance->GetConnectionNodes(), graph->GetConnectionNodes());
    EXPECT_EQ(instance->GetAreaNodes(), graph->GetAreaNodes());
    EXPECT_EQ(instance->GetGraphKind(), NavGraph::kPathMeshKind);
    // The mesh box (-1..301, -1..161, -1..1) turned: x -161..1, y -1..301.
    const qlr::AAB made(Vector3(1000 - 161 - 24, 500 - 1 - 24, 20 - 1 - 32),
                        Vector3(1000 + 1 + 24, 500 + 301 + 24, 20 + 1 + 96));
    EXPECT_EQ(instance->GetBounds().min, made.min);
    EXPECT_EQ(instance->GetBounds().max, made.max);

    Vector3 p;
    instance->GetNodePosition(p, 5);
    EXPECT_EQ(p, Vector3(1000 - 50, 500 + 250, 20));
    EXPECT_EQ(instance->FindNode({1000 - 60, 500 + 190, 20}, 0, -1, nullptr, false, false, MoveRequest()), 4);

    matrix[3] = Vector3(-3000, 0, 0);
    EXPECT_EQ(instance->GetBounds().min, made.min);
    EXPECT_EQ(instance->GetBounds().max, made.max);
    instance->GetNodePosition(p, 5);
    EXPECT_EQ(p, Vector3(-3000 - 50, 250, 0));
    EXPECT_EQ(instance->FindNode({-3000 - 60, 190, 0}, 0, -1, nullptr, false, false, MoveRequest()), 4);
    EXPECT_EQ(instance->FindNode({1000 - 60, 500 + 190, 20}, 0, -1, nullptr, false, false, MoveRequest()), -1);
    EXPECT_TRUE(instance->CanWalkStraight({-3000 - 50, 250, 0}, {-3000 - 60, 190, 0}));
    EXPECT_FALSE(instance->CanWalkStraight({1000 - 50, 500 + 250, 20}, {1000 - 60, 500 + 190, 20}));
    // One node is always walkable to itself.
    EXPECT_TRUE(instance->CanWalkBetween({1e6f, 0, 0}, {-1e6f, 0, 0}, 3, 3));
    EXPECT_FALSE(instance->CanWalkBetween({1e6f, 0, 0}, {-1e6f, 0, 0}, 3, 4));
    EXPECT_FLOAT_EQ(instance->GetEdgeLength(3, 4), 96.0f);

    // The instance holds the shared graph.
    std::weak_ptr<PathMeshGraph> held = graph;
    graph.reset();
    EXPECT_FALSE(held.expired());
    instance.reset();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(PathMeshGraphInstance::CreateInstance(nullptr, &matrix), nullptr);
}

TEST(PathMeshGraphInstances, AnEdgeBlockedByTwoObstaclesOpensOnlyWhenBothAreGone)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    qlr::Matrix43 matrix = At({0, 0, 0});
    auto instance = PathMeshGraphInstance::CreateInstance(graph, &matrix);
    // Both boxes lie across the edge (3, 4) from (88, 60) to (184, 60) and
    // nowhere near node 5's edges from the lower nodes.
    BoxShape first(qlr::AAB(170, 59, -10, 175, 61, 10)), second(qlr::AAB(150, 58, -10, 152, 62, 10));
    const int edge = 8;
    ASSERT_EQ(Edges(*graph)[edge], std::make_pair(3, 4));
    instance->StampObstacle(first, 0);
    instance->StampObstacle(second, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 2);
    EXPECT_EQ(NeighbourIds(*instance, 3), std::vector<int>({0, 1, 5}));
    instance->RemoveObstacle(first, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 1);
    EXPECT_EQ(NeighbourIds(*instance, 3), std::vector<int>({0, 1, 5}));
    instance->RemoveObstacle(second, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 0);
    EXPECT_EQ(NeighbourIds(*instance, 3), std::vector<int>({0, 1, 4, 5}));
    // The shared graph never sees the blocks.
    EXPECT_EQ(NeighbourIds(*graph, 3), std::vector<int>({0, 1, 4, 5}));

    // A shape stamped twice blocks once; one that moved before its removal
    // still takes its blocks away.
    instance->StampObstacle(first, 0);
    instance->StampObstacle(first, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 1);
    first.box = qlr::AAB(5000, 5000, 0, 5001, 5001, 1);
    instance->RemoveObstacle(first, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 0);
    // The obstacles follow the entity's placement.
    matrix[3] = Vector3(0, 1000, 0);
    instance->StampObstacle(second, 0);
    EXPECT_EQ(instance->GetBlockCount(edge), 0);
}

TEST(PathMeshGraphInstances, InstancesAttachToTheTerrainGridAndPeerWithEachOther)
{
    MeshBuilder b = ThreePolygons(2);
    auto graph = Build(b.Done());
    NavGraphRegistry registry;
    std::unique_ptr<NavGraph> grid = std::make_unique<GridGraph>();
    ASSERT_TRUE(static_cast<GridGraph*>(grid.get())
                    ->SetUp(qlr::AAB(Vector3(-1000, -1000, 0), Vector3(1000, 1000, 2000)), 20, 20, 100, 100, 50,
                            50, ENAVFLAG_PASSABLE));
    NavGraph* main = grid.get();
    ASSERT_TRUE(registry.Add("GridGraph", grid, 0));

    // The second deck stands 100 further along x: its area nodes (188, 60)
    // and (284, 60) lie 4 and about 35 from the first's (184, 60) and
    // (250, 50). A third, 33 higher, is too high for any.
    qlr::Matrix43 first = At({0, 0, 0}), second = At({100, 0, 0}), high = At({100, 0, 33});
    std::unique_ptr<NavGraph> a = PathMeshGraphInstance::CreateInstance(graph, &first);
    std::unique_ptr<NavGraph> c = PathMeshGraphInstance::CreateInstance(graph, &second);
    std::unique_ptr<NavGraph> h = PathMeshGraphInstance::CreateInstance(graph, &high);
    NavGraph* deckA = a.get();
    NavGraph* deckB = c.get();
    NavGraph* deckH = h.get();
    ASSERT_TRUE(registry.Add("Entity", a, 0));
    ASSERT_TRUE(registry.Add("Entity", c, 0));
    ASSERT_TRUE(registry.Add("Entity", h, 0));
    EXPECT_EQ(main->GetSubGraphCount(), 3);
    EXPECT_EQ(main->GetIdCount(), 400 + 3 * 6);

    EXPECT_EQ(PlacedAt(deckA->GetPeerLink(4).graph), second[3]);
    EXPECT_EQ(deckA->GetPeerLink(4).node, 3);
    EXPECT_EQ(PlacedAt(deckA->GetPeerLink(5).graph), second[3]);
    EXPECT_EQ(deckA->GetPeerLink(5).node, 4);
    EXPECT_EQ(deckA->GetPeerLink(3).graph, nullptr);
    EXPECT_EQ(PlacedAt(deckB->GetPeerLink(3).graph), first[3]);
    EXPECT_EQ(deckH->GetPeerLinkCount(), 0);

    // The peer link follows the edges, costed between the world positions.
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int n = deckA->GetNeighbours(4, links, nullptr, MoveRequest());
    ASSERT_EQ(n, 5);
    EXPECT_EQ(PlacedAt(links[4].from.graph), first[3]);
    EXPECT_EQ(PlacedAt(links[4].to.graph), second[3]);
    EXPECT_EQ(links[4].to.nodeId, 3);
    EXPECT_FLOAT_EQ(links[4].cost, 4.0f * 0.3f);
}

TEST(PathMeshGraphInstances, ANodeWithSixtyFourEdgesKeepsItsPeerLinkAndDropsItsLastEdge)
{
    // One square of side 400 every 48: 81 nodes, every one joined to the 80
    // others. The second square lies 420 along x, its left column 36 from
    // the first's right column.
    MeshBuilder b = Square(0, 0, 400, kArea, 0);
    auto graph = Build(b.Done());
    ASSERT_EQ(graph->GetNodeCount(), 81);
    qlr::Matrix43 left = At({0, 0, 0}), right = At({420, 0, 0});
    auto a = PathMeshGraphInstance::CreateInstance(graph, &left);
    auto c = PathMeshGraphInstance::CreateInstance(graph, &right);
    a->ConnectPeer(*c);
    int linked = -1, unlinked = -1;
    for (int i = 0; i < 81; ++i)
        (a->GetPeerLink(i).graph ? linked : unlinked) = i;
    ASSERT_GE(linked, 0);
    ASSERT_GE(unlinked, 0);

    NeighbourLink links[NeighbourLink::kBufferSize];
    ASSERT_EQ(a->GetNeighbours(linked, links, nullptr, MoveRequest()), NeighbourLink::kBufferSize);
    EXPECT_EQ(PlacedAt(links[63].to.graph), right[3]);
    EXPECT_EQ(links[63].to.nodeId, a->GetPeerLink(linked).node);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(PlacedAt(links[i].to.graph), left[3]) << i;
    // The 63 kept edges are the node's first in edge order.
    const PathMeshNode& node = graph->GetNodes()[static_cast<std::size_t>(linked)];
    auto edge = node.edges.begin();
    for (int i = 0; i < 63; ++i, ++edge) {
        const auto& ends = graph->GetEdges()[static_cast<std::size_t>(*edge)];
        EXPECT_EQ(links[i].to.nodeId, ends.first == linked ? ends.second : ends.first);
    }
    ASSERT_EQ(a->GetNeighbours(unlinked, links, nullptr, MoveRequest()), NeighbourLink::kBufferSize);
    EXPECT_EQ(PlacedAt(links[63].to.graph), left[3]);
}

} // namespace pathmesh_test
