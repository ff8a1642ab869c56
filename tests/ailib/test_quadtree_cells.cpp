// The quad-tree graph's cell and tile arithmetic, its tree in node and
// packed form and the gate records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/BitVector.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/QuadNodeCollector.h"
#include "AILib/Pathfinding/QuadNodeFinder.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/QuadTreeVisitor.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "support/navgraph_samples.h"

namespace {

// 128 x 96 cells of 4 units from (-100, 20): four tiles by three.
std::unique_ptr<QuadTreeGraph> MakeField()
{
    auto graph = std::make_unique<QuadTreeGraph>();
    EXPECT_TRUE(graph->SetUp(qlr::AAB(qlr::Vector3(-100, 20, 0), qlr::Vector3(412, 404, 10)), 4.0f, 1));
    return graph;
}

TEST(QuadTreeCells, OctileEstimateBetweenCellCentres)
{
    const auto graph = MakeField();
    struct Case {
        int dc, dr;
        float estimate;
    };
    const Case cases[] = {{3, 4, 5.242f}, {4, 3, 5.242f}, {0, 0, 0.0f}, {5, 0, 5.0f}, {0, 7, 7.0f}, {2, 2, 2.828f},
                          {-3, -4, 5.242f}};
    for (const Case& c : cases) {
        const NodeRef from(graph.get(), graph->NodeOfCell(10, 10));
        const NodeRef to(graph.get(), graph->NodeOfCell(10 + c.dc, 10 + c.dr));
        EXPECT_NEAR(graph->EstimateCost(from, to), c.estimate, 1e-4f) << c.dc << ", " << c.dr;
    }
}

TEST(QuadTreeCells, TileCostFactor)
{
    struct Case {
        float from, to, factor;
    };
    const Case cases[] = {{0, 0, 1.5f}, {1, 2, 20.0f}, {2, 1, 0.5f}, {4, 4, 4.0f}, {0, 1, 0.5f},
                          {1, 0, 15.0f}, {0.3f, 1, 10.0f}, {1, 0.3f, 0.15f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(QuadTreeGraph::TileCostFactor(c.from, c.to), c.factor) << c.from << " -> " << c.to;
}

TEST(QuadTreeCells, Version5LeafCodes)
{
    const int values[] = {1, 2, 4, 8, 16, 32, 64, 128};
    for (int code = 0; code < 8; ++code) {
        const std::uint8_t value = TypeQuadTree::LeafValueFromVersion5(code);
        EXPECT_EQ(value, values[code]) << code;
        // Codes other than 1 come back as written; 1 and the unknown codes
        // all mean 2.
        EXPECT_EQ(TypeQuadTree::LeafValueFromVersion5(TypeQuadTree::LeafCodeForVersion5(value)), value);
    }
    EXPECT_EQ(TypeQuadTree::LeafValueFromVersion5(9), 2);
    EXPECT_EQ(TypeQuadTree::LeafValueFromVersion5(-1), 2);
    EXPECT_EQ(TypeQuadTree::LeafCodeForVersion5(8), 3);
}

using navgraph_samples::RoundTrip;

TEST(QuadTreeCells, NodeRecordsKeepTheirValuesAndVersion5LeavesTheirCodes)
{
    TypeQuadTree tree;
    auto* root = new QuadNode(false, 0x01);
    root->children[0] = new QuadNode(true, 0x08);
    root->children[1] = tree.GetFullNode();
    auto* inner = new QuadNode(false, 0x04);
    inner->children[3] = new QuadNode(true, 0x20);
    root->children[3] = inner;
    ASSERT_TRUE(tree.SetRoot(root));
    for (int version : {5, 12, 13, 15}) {
        const auto back = RoundTrip(tree, version);
        ASSERT_NE(back, nullptr) << version;
        const QuadNode* r = back->GetRootNode();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->value, 0x01);
        ASSERT_NE(r->children[0], nullptr);
        EXPECT_TRUE(r->children[0]->isLeaf);
        EXPECT_EQ(r->children[0]->value, 0x08) << version;
        ASSERT_NE(r->children[1], nullptr);
        EXPECT_EQ(r->children[1]->isLeaf, back->GetFullNode()->isLeaf);
        EXPECT_EQ(r->children[1]->value, back->GetFullNode()->value) << version;
        EXPECT_EQ(r->children[2], nullptr);
        ASSERT_NE(r->children[3], nullptr);
        EXPECT_EQ(r->children[3]->children[3]->value, 0x20);
    }
}

TEST(QuadTreeCells, ALeafRootIsRefusedAndTheTreeKept)
{
    TypeQuadTree tree;
    auto* root = new QuadNode(false, 0x01);
    ASSERT_TRUE(tree.SetRoot(root));
    QuadNode leaf(true, 0x08);
    EXPECT_FALSE(tree.SetRoot(&leaf));
    EXPECT_FALSE(tree.SetRoot(tree.GetFullNode()));
    ASSERT_NE(tree.GetRootNode(), nullptr);
    EXPECT_EQ(tree.GetRootNode()->isLeaf, 0u);
    EXPECT_EQ(tree.GetRootNode()->value, 0x01u) << "the first root stays";
}

TEST(QuadTreeCells, Version5LeafCodeThreeReadsAsEight)
{
    // A raw version-5 tree: no rectangle, cell size, a root with one leaf of
    // code 3 and one of code 1.
    navgraph_samples::RawBody body;
    body.F32(1.0f).I16(1).I16(0x01).I16(3).I16(3).F32(0).F32(0).F32(0).F32(0).I16(3).I16(1).F32(0).F32(0).F32(0).F32(
        0).I16(0).I16(0);
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream out(&buffer);
    qlr::IFFOutput output(&out, qlr::HunkID("TEST"));
    output.BeginHunk(qlr::HunkID("TREE"));
    output.Write(body.Get().data(), static_cast<int>(body.Get().size()));
    output.EndHunk();
    output.Close();
    qlr::CBufferInputStream framed(buffer.GetData(), static_cast<int>(buffer.GetSize()));
    qlr::IFFInput framedInput;
    qlr::HunkID form, id;
    ASSERT_TRUE(framedInput.Open(&framed, form));
    NavGraphReader treeReader(framedInput, "TREE", framedInput.BeginHunk(id));
    TypeQuadTree tree;
    ASSERT_TRUE(tree.ReadBody(treeReader, 5, 8)) << treeReader.GetError();
    EXPECT_EQ(tree.GetRootNode()->children[0]->value, 8);
    EXPECT_EQ(tree.GetRootNode()->children[1]->value, 2);
    EXPECT_TRUE(treeReader.AtEnd());
}

TEST(QuadTreeCells, TreesDeeperThanTheGridAllowsAreRefused)
{
    // Depth 4 passes a cap of 4; one more level does not.
    for (int levels : {4, 5}) {
        TypeQuadTree tree;
        auto* root = new QuadNode(false, 1);
        QuadNode* at = root;
        for (int d = 2; d < levels; ++d) {
            at->children[2] = new QuadNode(false, 1);
            at = at->children[2];
        }
        at->children[0] = new QuadNode(true, 8);
        tree.SetRoot(root);
        std::string error;
        const bool back = RoundTrip(tree, 15, 4, &error) != nullptr;
        EXPECT_EQ(back, levels == 4) << levels;
        if (levels == 5) {
            EXPECT_NE(error.find("tree deeper than the grid allows"), std::string::npos) << error;
        }
    }
}

TEST(QuadTreeCells, PackedChildrenSkipTheFullNodeAndStrideByTheirForm)
{
    // Root at 5 with inner children 0 and 3 (child 2 full); the inner
    // children at 10 and 15 have leaves from 20.
    std::vector<std::uint8_t> data(24, 0);
    data[5] = 5;
    data[9] = 0x01 | 0x04 | 0x08 | 0x40;
    data[10] = 10; // to 20
    data[14] = 0x01 | 0x02;
    data[15] = 7; // to 22
    data[19] = 0x08;
    data[20] = 0x01;
    data[21] = 0x08;
    data[22] = 0x10;
    data[23] = 0x80; // not reached
    PackedTypeQuadTree tree;
    ASSERT_TRUE(tree.Assign(data, 20, 8, 4, 8));
    const QuadTree::Node root = tree.GetRoot();
    ASSERT_EQ(root, tree.GetData().data() + 5);
    EXPECT_FALSE(tree.IsLeaf(root));
    EXPECT_EQ(tree.GetChild(root, 0), tree.GetData().data() + 10);
    EXPECT_EQ(tree.GetChild(root, 1), nullptr);
    EXPECT_FALSE(tree.HasChild(root, 1));
    EXPECT_EQ(tree.GetChild(root, 2), tree.GetFullNode());
    EXPECT_TRUE(tree.HasChild(root, 2));
    EXPECT_EQ(tree.GetChild(root, 3), tree.GetData().data() + 15); // k = 1 inner node on
    const QuadTree::Node a = tree.GetChild(root, 0);
    EXPECT_EQ(tree.GetValue(tree.GetChild(a, 0)), 0x01);
    EXPECT_EQ(tree.GetValue(tree.GetChild(a, 1)), 0x08); // k = 1 leaf on
    EXPECT_TRUE(tree.IsLeaf(tree.GetChild(a, 1)));
    EXPECT_EQ(tree.GetValue(tree.GetChild(tree.GetChild(root, 3), 3)), 0x10);
    EXPECT_EQ(tree.GetValue(tree.GetFullNode()), PackedTypeQuadTree::kFullValue);

    // Unsound arrays: a child before its parent, a child past the data, a
    // leaf offset that is not where the inner nodes end, counts that do not
    // add up, and a depth over the cap.
    auto broken = [&](int at, std::uint8_t value) {
        std::vector<std::uint8_t> bad = data;
        bad[static_cast<size_t>(at)] = value;
        return bad;
    };
    PackedTypeQuadTree other;
    EXPECT_FALSE(other.Assign(broken(10, 0), 20, 8, 4, 8));   // child at itself
    EXPECT_FALSE(other.Assign(broken(15, 200), 20, 8, 4, 8)); // past the data
    EXPECT_FALSE(other.Assign(broken(5, 6), 20, 8, 4, 8));    // between inner nodes
    EXPECT_FALSE(other.Assign(data, 15, 8, 4, 8));
    EXPECT_FALSE(other.Assign(data, 20, 9, 4, 8));
    EXPECT_FALSE(other.Assign(data, 20, 8, 4, 2));
    EXPECT_TRUE(other.Assign(data, 20, 8, 4, 3));
}

TEST(QuadTreeCells, CellValuesComeFromTheTreeInBothForms)
{
    for (bool packed : {false, true}) {
        const auto graph = navgraph_samples::MakeQuadTreeGraph(packed);
        // Quadrants of the 64 x 32 cells: 0 upper right, 1 upper left, 2
        // lower left, 3 lower right.
        struct Case {
            int column, row;
            std::uint8_t nodes, packedValue;
        };
        const Case cases[] = {
            {40, 20, 0x01, 0x01}, // quadrant 0: a leaf
            {10, 20, 0x02, 0x02}, // quadrant 1: the full node
            {20, 12, 0x08, 0x08}, // quadrant 2, its quadrant 0 / a leaf
            {5, 12, 0x02, 0x08},  // quadrant 2, its quadrant 1
            {5, 3, 0x04, 0x08},   // quadrant 2, its quadrant 2: none, the inner value
            {20, 3, 0x04, 0x08},  // quadrant 2, its quadrant 3
            {40, 3, 0x01, 0x00},  // quadrant 3: none, the root's value
        };
        for (const Case& c : cases)
            EXPECT_EQ(graph->GetCellValue(graph->NodeOfCell(c.column, c.row)), packed ? c.packedValue : c.nodes)
                << packed << " " << c.column << ", " << c.row;
        EXPECT_EQ(graph->GetCellValue(-1), 0);
        EXPECT_EQ(graph->GetCellValue(graph->GetNodeCount()), 0);
    }
}

TEST(QuadTreeCells, CellsNeighboursAndTiles)
{
    const auto graph = MakeField();
    EXPECT_EQ(graph->GetWidth(), 128u);
    EXPECT_EQ(graph->GetHeightInCells(), 96u);
    EXPECT_EQ(graph->GetTilesPerRow(), 4u);
    EXPECT_EQ(graph->GetTileCount(), 12u);
    EXPECT_EQ(graph->GetNodeCount(), 128 * 96);
    EXPECT_EQ(graph->GetGraphKind(), NavGraph::kQuadTreeKind);
    const int corner = graph->NodeOfCell(127, 95);
    struct Case {
        int node, direction, expected;
    };
    const Case four[] = {
        {0, 0, 128}, {0, 1, 1}, {0, 2, -1}, {0, 3, -1}, {corner, 0, -1}, {corner, 1, -1},
        {corner, 2, corner - 128}, {corner, 3, corner - 1}, {0, 4, -1}, {-1, 0, -1},
    };
    for (const Case& c : four)
        EXPECT_EQ(graph->Neighbour4(c.node, c.direction), c.expected) << c.node << " " << c.direction;
    EXPECT_EQ(graph->Neighbour(0, 1), 129);
    EXPECT_EQ(graph->Neighbour(corner, 5), corner - 129);
    EXPECT_EQ(graph->Neighbour(corner, 1), -1);

    const Case tiles[] = {{0, 0, 0}, {graph->NodeOfCell(31, 31), 0, 0}, {graph->NodeOfCell(32, 0), 0, 1},
                          {graph->NodeOfCell(0, 32), 0, 4}, {corner, 0, 11}, {-1, 0, -1},
                          {graph->GetNodeCount(), 0, -1}};
    for (const Case& c : tiles)
        EXPECT_EQ(graph->TileOfNode(c.node), c.expected) << c.node;

    int mid[4];
    graph->TileEdgeMidpoints(5, mid); // column 1, row 1: cells from (32, 32)
    EXPECT_EQ(mid[0], graph->NodeOfCell(48, 63));
    EXPECT_EQ(mid[1], graph->NodeOfCell(63, 48));
    EXPECT_EQ(mid[2], graph->NodeOfCell(48, 32));
    EXPECT_EQ(mid[3], graph->NodeOfCell(32, 48));
    EXPECT_EQ(graph->GetMaxTreeDepth(), 9); // log2(128) + 2
}

TEST(QuadTreeCells, NodePositionsWithoutTerrainStandAtZero)
{
    const auto graph = MakeField();
    qlr::Vector3 p;
    graph->GetNodePosition(p, graph->NodeOfCell(2, 3));
    EXPECT_EQ(p, qlr::Vector3(-100 + 2.5f * 4, 20 + 3.5f * 4, 0));
    graph->GetNodePosition(p, -5);
    EXPECT_EQ(p, qlr::Vector3(0, 0, 0));
}

TEST(QuadTreeCells, EdgeCostsFollowTheTreesValues)
{
    const auto graph = navgraph_samples::MakeQuadTreeGraph(false);
    const int open = graph->NodeOfCell(40, 20), blocked = graph->NodeOfCell(10, 20), road = graph->NodeOfCell(20, 12);
    EXPECT_FLOAT_EQ(graph->EdgeCost(open, open), 1.0f);
    EXPECT_FLOAT_EQ(graph->EdgeCost(open, road), 0.15f);   // 0.3 x 0.5
    EXPECT_FLOAT_EQ(graph->EdgeCost(road, open), 10.0f);   // 1.0 x 10
    EXPECT_FLOAT_EQ(graph->EdgeCost(open, blocked), -0.5f); // -1.0 x 0.5
    EXPECT_EQ(graph->GetSubGraph(1), graph->GetClusterGraph());
    EXPECT_EQ(graph->GetSubGraph(0), nullptr);
    EXPECT_EQ(graph->GetTileOfNode(graph->NodeOfCell(40, 20)), 1);
}

TEST(QuadTreeCells, GateBitsOfFullAndPartialReach)
{
    const auto graph = MakeField();
    // Three gates: north border (outer row higher), east (outer column
    // higher), west (outer column lower).
    const int n0 = graph->NodeOfCell(16, 31), e0 = graph->NodeOfCell(31, 10), w0 = graph->NodeOfCell(32, 40);
    const std::vector<std::pair<int, int>> pairs = {
        {n0, graph->Neighbour4(n0, 0)}, {e0, graph->Neighbour4(e0, 1)}, {w0, graph->Neighbour4(w0, 3)}};
    // Side codes 2 (binary 10), 3 (11), 1 (01).
    const bool sides[6] = {true, false, true, true, false, true};

    TileGateRecord full;
    graph->BuildTileGates(pairs, {{e0, w0}, {n0}, {}}, full);
    EXPECT_EQ(full.GetBits().GetBitCount(), 7);
    EXPECT_TRUE(full.GetBits().Get(0));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(full.GetBits().Get(1 + i), sides[i]) << i;
    EXPECT_EQ(full.GetGates(), (std::vector<int>{n0, e0, w0}));

    TileGateRecord partial;
    graph->BuildTileGates(pairs, {{e0}, {}, {n0}}, partial);
    ASSERT_EQ(partial.GetBits().GetBitCount(), 13);
    EXPECT_FALSE(partial.GetBits().Get(0));
    // Per gate: two side bits, then the reach bits of the other two.
    const bool expected[13] = {false, true, false, true, false, true, true, false, false, false, true, true, false};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(partial.GetBits().Get(i), expected[i]) << i;

    // A pair off the grid takes no bits and leaves its slot empty.
    TileGateRecord holed;
    graph->BuildTileGates({pairs[0], {-1, 5}, pairs[2]}, {{}, {}, {}}, holed);
    EXPECT_EQ(holed.GetBits().GetBitCount(), 1 + 2 * (2 + 2));
    EXPECT_EQ(holed.GetGates(), (std::vector<int>{n0, -1, w0}));

    EXPECT_EQ(TileGateRecord::kNoGates, 0xFFFFFFFFu);
    EXPECT_EQ(TileGateRecord::kOpenBorders, 0x1EE71EE7u);
    EXPECT_TRUE(TileGateRecord(TileGateRecord::kOpenBorders).IsMarker());
    EXPECT_FALSE(partial.IsMarker());
    EXPECT_FLOAT_EQ(partial.GateCostFactor(0, 1), 1.0f);
    // A fresh graph's table holds the no-gates marker everywhere.
    EXPECT_EQ(graph->GetGateEntry(0, 11)->GetMarker(), TileGateRecord::kNoGates);
    EXPECT_EQ(graph->GetGateEntry(1, 0), nullptr);
    EXPECT_EQ(graph->GetGateEntry(0, 12), nullptr);
}

TEST(QuadTreeCells, BitVectorResizeKeepsBitsAndClearsTheTail)
{
    BitVector bits;
    bits.Resize(20);
    EXPECT_EQ(bits.GetByteCount(), 3);
    for (int i : {0, 7, 8, 13, 19})
        bits.Set(i);
    bits.Set(20); // out of range: ignored
    EXPECT_FALSE(bits.Get(20));
    bits.Resize(13);
    EXPECT_EQ(bits.GetByteCount(), 2);
    EXPECT_TRUE(bits.Get(8));
    EXPECT_FALSE(bits.Get(13));
    bits.Resize(20);
    EXPECT_FALSE(bits.Get(13)); // cleared when the vector shrank
    EXPECT_FALSE(bits.Get(19));
    EXPECT_TRUE(bits.Get(7));
    bits.Resize(-4);
    EXPECT_EQ(bits.GetBitCount(), 0);
    EXPECT_EQ(bits.GetByteCount(), 0);
}

TEST(QuadTreeCells, NeighboursAndNodesFollowTheCellsValues)
{
    const auto graph = navgraph_samples::MakeQuadTreeGraph(false);
    NeighbourLink links[NeighbourLink::kBufferSize];
    // Cell (31, 20) of quadrant 1's full node borders quadrant 0's open
    // leaf: from (32, 20) the three western neighbours are blocked.
    const int at = graph->NodeOfCell(32, 20);
    ASSERT_EQ(graph->GetNeighbours(at, links, nullptr, MoveRequest()), 5);
    for (int i = 0; i < 5; ++i) {
        int column = 0, row = 0;
        graph->CellOfNode(links[i].to.nodeId, column, row);
        EXPECT_GE(column, 32);
    }
    qlr::Vector3 blockedPoint;
    graph->GetNodePosition(blockedPoint, graph->NodeOfCell(10, 20));
    const MoveRequest request;
    EXPECT_EQ(graph->FindNode(blockedPoint, -1.0f, 0, nullptr, false, false, request), -1);
    qlr::Vector3 openPoint;
    graph->GetNodePosition(openPoint, graph->NodeOfCell(40, 20));
    EXPECT_EQ(graph->FindNode(openPoint, -1.0f, 0, nullptr, false, false, request), graph->NodeOfCell(40, 20));
    // From (30, 20) the nearest open cell is two columns east.
    qlr::Vector3 nearEdge;
    graph->GetNodePosition(nearEdge, graph->NodeOfCell(30, 20));
    const int found = graph->FindNode(nearEdge, 3 * graph->GetCellSize(), 0, nullptr, false, false, request);
    int column = 0, row = 0;
    ASSERT_TRUE(graph->CellOfNode(found, column, row));
    EXPECT_EQ(column, 32);
    EXPECT_TRUE(graph->IsStraightPathClear(openPoint, qlr::Vector3(120, 60, 0), false, nullptr));
    EXPECT_FALSE(graph->IsStraightPathClear(openPoint, blockedPoint, false, nullptr));
}

// The same small tree in either form over 8 x 8 cells of 1 unit: the root
// (value 0x40) holds inner node A (0x41) in quadrant 0, the full node in
// quadrant 2 and inner node B (0x42) in quadrant 3; A holds leaves 0x01 and
// 0x08 in its quadrants 0 and 1, B a leaf 0x10 in its quadrant 3.
enum class TreeForm { kNodes, kPacked, kNodesWithoutRect };

std::unique_ptr<QuadTreeGraph> MakeWalkGraph(TreeForm form)
{
    auto graph = std::make_unique<QuadTreeGraph>();
    EXPECT_TRUE(graph->SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 1)), 1.0f, 1));
    if (form == TreeForm::kPacked) {
        std::vector<std::uint8_t> data(24, 0);
        data[5] = 5; // root, its first stored child at 10
        data[8] = 0x40;
        data[9] = 0x01 | 0x04 | 0x08 | 0x40;
        data[10] = 10; // A, its leaves from 20
        data[13] = 0x41;
        data[14] = 0x01 | 0x02;
        data[15] = 7; // B, its leaf at 22
        data[18] = 0x42;
        data[19] = 0x08;
        data[20] = 0x01;
        data[21] = 0x08;
        data[22] = 0x10;
        auto tree = std::make_unique<PackedTypeQuadTree>();
        tree->SetBounds(qlr::Vector2(0, 0), qlr::Vector2(8, 8));
        EXPECT_TRUE(tree->Assign(std::move(data), 20, 8, 4, graph->GetMaxTreeDepth()));
        graph->SetPackedTree(std::move(tree));
        return graph;
    }
    TypeQuadTree& tree = *graph->GetNodeTree();
    auto* root = new QuadNode(false, 0x40);
    auto* a = new QuadNode(false, 0x41);
    a->children[0] = new QuadNode(true, 0x01);
    a->children[1] = new QuadNode(true, 0x08);
    auto* b = new QuadNode(false, 0x42);
    b->children[3] = new QuadNode(true, 0x10);
    root->children[0] = a;
    root->children[2] = tree.GetFullNode();
    root->children[3] = b;
    EXPECT_TRUE(tree.SetRoot(root));
    // Files before version 13 give the tree no rectangle: the graph's
    // bounds stand for it.
    if (form == TreeForm::kNodesWithoutRect)
        tree.SetBounds(qlr::Vector2(0, 0), qlr::Vector2(0, 0));
    return graph;
}

std::uint8_t ValueOf(const QuadTreeGraph& graph, QuadTree::Node node)
{
    if (const PackedTypeQuadTree* packed = graph.GetPackedTree())
        return packed->GetValue(node);
    return static_cast<const TypeQuadTree*>(graph.GetTree())->GetValue(node);
}

// Tells what the walk hands it, and goes on everywhere.
class WalkRecorder : public QuadTreeVisitor {
public:
    explicit WalkRecorder(const QuadTreeGraph& graph) : m_graph(graph) {}
    bool Visit(QuadTree::Node node) override
    {
        visited.push_back(ValueOf(m_graph, node));
        return QuadTreeVisitor::Visit(node);
    }
    void Leave(QuadTree::Node node) override
    {
        left.push_back(ValueOf(m_graph, node));
        QuadTreeVisitor::Leave(node);
    }
    std::vector<int> visited, left;

private:
    const QuadTreeGraph& m_graph;
};

class QuadTreeWalk : public ::testing::TestWithParam<TreeForm> {};

TEST_P(QuadTreeWalk, VisitsNodesMeetingTheBoxDepthFirstInQuadrantOrder)
{
    const auto graph = MakeWalkGraph(GetParam());
    WalkRecorder all(*graph);
    graph->TraverseTree(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 0)), all);
    // The plain visitor goes on below every node, the full node (0x02)
    // included, and is told of each node once its children are done.
    EXPECT_EQ(all.visited, (std::vector<int>{0x40, 0x41, 0x01, 0x08, 0x02, 0x42, 0x10}));
    EXPECT_EQ(all.left, (std::vector<int>{0x01, 0x08, 0x41, 0x02, 0x10, 0x42, 0x40}));

    // The finder ends on the deepest node that is not the full node, the
    // collector lists every such node the box meets.
    const struct {
        float x0, y0, x1, y1;
        std::vector<int> listed;
        int found; // -1: none
    } cases[] = {
        {0, 0, 8, 8, {0x40, 0x41, 0x01, 0x08, 0x42, 0x10}, 0x10},
        {7, 7, 7, 7, {0x40, 0x41, 0x01}, 0x01},
        {5, 7, 5, 7, {0x40, 0x41, 0x08}, 0x08},
        {7, 1, 7, 1, {0x40, 0x42, 0x10}, 0x10},
        {5, 5, 5, 5, {0x40, 0x41}, 0x41},         // no child of A there
        {1, 1, 2, 3, {0x40}, 0x40},               // the full node is passed over
        {4, 4, 4, 4, {0x40, 0x41, 0x42}, 0x42},   // the centre touches every quadrant
        {6.5f, 2, 7, 6, {0x40, 0x41, 0x01, 0x42, 0x10}, 0x10}, // borders touching count
        {10, 10, 12, 12, {}, -1},
    };
    for (const auto& c : cases) {
        const qlr::AAB box(qlr::Vector3(c.x0, c.y0, 0), qlr::Vector3(c.x1, c.y1, 0));
        QuadNodeCollector collector(graph->GetTreeFullNode());
        graph->TraverseTree(box, collector);
        std::vector<int> listed;
        for (QuadTree::Node node : collector.GetNodes())
            listed.push_back(ValueOf(*graph, node));
        EXPECT_EQ(listed, c.listed) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
        QuadNodeFinder finder(graph->GetTreeFullNode());
        graph->TraverseTree(box, finder);
        EXPECT_EQ(finder.GetNode() ? ValueOf(*graph, finder.GetNode()) : -1, c.found)
            << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, QuadTreeWalk,
                         ::testing::Values(TreeForm::kNodes, TreeForm::kPacked, TreeForm::kNodesWithoutRect));

TEST(QuadTreeCells, AWalkOfAnEmptyTreeVisitsNothingAndOneOfADeepChainStopsAtTheCap)
{
    QuadTreeGraph graph;
    ASSERT_TRUE(graph.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 1)), 1.0f, 1));
    const qlr::AAB all(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 0));
    WalkRecorder recorder(graph);
    graph.TraverseTree(all, recorder);
    EXPECT_TRUE(recorder.visited.empty());
    EXPECT_TRUE(recorder.left.empty());

    // A tree made in memory may be deeper than any file allows: the walk
    // stops at its cap and still leaves every node it entered.
    auto* root = new QuadNode(false, 1);
    QuadNode* at = root;
    for (int depth = 2; depth <= QuadTree::kMaxWalkDepth + 6; ++depth) {
        at->children[0] = new QuadNode(false, 1);
        at = at->children[0];
    }
    ASSERT_TRUE(graph.GetNodeTree()->SetRoot(root));
    WalkRecorder deep(graph);
    graph.TraverseTree(all, deep);
    EXPECT_EQ(deep.visited.size(), size_t(QuadTree::kMaxWalkDepth));
    EXPECT_EQ(deep.left.size(), size_t(QuadTree::kMaxWalkDepth));
}

} // namespace
