// The point, segment and box queries of the AI's quad trees, the quadrant
// rules they share, and the edits of the cell-type tree (types, blocked
// cells, merging) with what the files keep of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/PackedTypeQuadTree.h"
#include "AILib/Pathfinding/QuadNodeCollector.h"
#include "AILib/Pathfinding/QuadNodeFinder.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/QuadTreeQueryVisitor.h"
#include "AILib/Pathfinding/TypeQuadTree.h"
#include "support/navgraph_samples.h"

namespace {

using Node = QuadTree::Node;

struct QRect {
    float x0, y0, x1, y1;
    bool operator==(const QRect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const QRect& r)
{
    return os << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
}

struct QCell {
    int column, row;
    bool operator==(const QCell&) const = default;
    bool operator<(const QCell& o) const { return row != o.row ? row < o.row : column < o.column; }
};

std::ostream& operator<<(std::ostream& os, const QCell& c)
{
    return os << "[" << c.column << ", " << c.row << "]";
}

// The fixture tree: 8 x 8 cells of 1 unit from (0, 0), each cell a leaf of
// its own type (so that no edit merges any), 3 + column + 8 x row.
std::uint8_t CellTypeAt(int column, int row)
{
    return static_cast<std::uint8_t>(3 + column + 8 * row);
}

QCell CellOfType(int type)
{
    return {(type - 3) % 8, (type - 3) / 8};
}

std::unique_ptr<TypeQuadTree> MakeOpenTree(float cellSize = 1.0f, float size = 8.0f)
{
    auto tree = std::make_unique<TypeQuadTree>();
    tree->SetRoot(cellSize, qlr::Vector2(0, 0), qlr::Vector2(size, size));
    return tree;
}

std::unique_ptr<TypeQuadTree> MakeCellTree()
{
    auto tree = MakeOpenTree();
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            tree->SetType(qlr::Vector2(column + 0.5f, row + 0.5f), CellTypeAt(column, row));
    return tree;
}

// Records what a query hands it: the inner nodes entered, and each node
// visited with its type and rectangle. It refuses the n-th visit when told.
class QueryRecorder : public QuadTreeQueryVisitor {
public:
    explicit QueryRecorder(std::function<std::uint8_t(Node)> typeOf) : m_typeOf(std::move(typeOf)) {}
    explicit QueryRecorder(const TypeQuadTree& tree) : QueryRecorder([&tree](Node n) { return tree.GetValue(n); }) {}

    bool Enter(Node) override
    {
        ++enters;
        return enterAnswer;
    }
    bool Visit(Node node, const qlr::Vector2& min, const qlr::Vector2& max) override
    {
        types.push_back(m_typeOf(node));
        rects.push_back({min.x, min.y, max.x, max.y});
        return static_cast<int>(types.size()) != refuseVisit;
    }

    std::vector<QCell> Cells() const
    {
        std::vector<QCell> cells;
        for (int type : types)
            cells.push_back(CellOfType(type));
        return cells;
    }

    bool enterAnswer = true;
    int refuseVisit = -1;
    int enters = 0;
    std::vector<int> types;
    std::vector<QRect> rects;

private:
    std::function<std::uint8_t(Node)> m_typeOf;
};

// Where a point query of a cell-type tree ends: whether the tree's own
// point finder passes (false on the full node), the type and the
// rectangle of the node it ends on, and the inner nodes passed.
struct PointEnd {
    bool open;
    int type;
    QRect rect;
    int enters;
};

PointEnd EndAt(const TypeQuadTree& tree, float x, float y)
{
    QuadNodeFinder finder(tree.GetFullNode());
    const bool open = tree.QueryPoint(qlr::Vector2(x, y), &finder);
    QueryRecorder recorder(tree);
    tree.QueryPoint(qlr::Vector2(x, y), &recorder);
    EXPECT_EQ(recorder.types.size(), 1u);
    if (recorder.types.empty())
        return {open, -1, {}, recorder.enters};
    return {open, recorder.types[0], recorder.rects[0], recorder.enters};
}

TEST(QuadTreeQueries, PointsOnCentreLinesAndMaxEdgesBelongToTheGreaterSide)
{
    const auto tree = MakeCellTree();
    const struct {
        float x, y;
        QCell cell;
    } cases[] = {
        {4, 4, {4, 4}},      // the root's centre: quadrant 0 on every level
        {3.999f, 4, {3, 4}}, // just left of the centre line
        {4, 3.999f, {4, 3}}, // just below it
        {2, 2, {2, 2}},      // the centre of quadrant 2
        {6, 2, {6, 2}},      // of quadrant 3
        {5, 7, {5, 7}},      // a cell's own lower left corner
        {8, 8, {7, 7}},      // the tree's maximum corner falls into its last cell
        {8, 0, {7, 0}},      {0, 8, {0, 7}}, {0, 0, {0, 0}}, {-3, 20, {0, 7}}, // outside: the nearest quadrants
    };
    for (const auto& c : cases) {
        const PointEnd end = EndAt(*tree, c.x, c.y);
        EXPECT_TRUE(end.open) << c.x << ", " << c.y;
        EXPECT_EQ(CellOfType(end.type), c.cell) << c.x << ", " << c.y;
        const float x0 = static_cast<float>(c.cell.column), y0 = static_cast<float>(c.cell.row);
        EXPECT_EQ(end.rect, (QRect{x0, y0, x0 + 1, y0 + 1})) << c.x << ", " << c.y;
        EXPECT_EQ(end.enters, 3) << "root, 4 and 2 units wide";
    }

    const qlr::Vector2 min(0, 0), max(8, 8);
    const struct {
        float x, y;
        int quadrant;
    } quadrants[] = {{4, 4, 0}, {3.99f, 4, 1}, {3.99f, 3.99f, 2}, {4, 3.99f, 3}, {8, 8, 0}, {0, 0, 2}, {-1, 9, 1}};
    for (const auto& q : quadrants)
        EXPECT_EQ(tree->QuadrantOf(tree->GetRoot(), min, max, qlr::Vector2(q.x, q.y)), q.quadrant)
            << q.x << ", " << q.y;
    QuadNodeFinder finder(tree->GetFullNode());
    ASSERT_TRUE(tree->QueryPoint(qlr::Vector2(1, 1), &finder));
    EXPECT_EQ(tree->QuadrantOf(finder.GetNode(), min, max, qlr::Vector2(1, 1)), -1) << "a leaf has none";

    // Child boxes of a rectangle that is not square.
    const QRect children[4] = {{4, 2, 8, 4}, {0, 2, 4, 4}, {0, 0, 4, 2}, {4, 0, 8, 2}};
    for (int q = 0; q < 4; ++q) {
        qlr::Vector2 qmin, qmax;
        QuadTree::ChildBox(qlr::Vector2(0, 0), qlr::Vector2(8, 4), q, qmin, qmax);
        EXPECT_EQ((QRect{qmin.x, qmin.y, qmax.x, qmax.y}), children[q]) << q;
    }
}

TEST(QuadTreeQueries, EmptyTreesMissingVisitorsAndRefusalsEndWithFalse)
{
    TypeQuadTree empty;
    QueryRecorder none(empty);
    EXPECT_FALSE(empty.QueryPoint(qlr::Vector2(1, 1), &none));
    EXPECT_FALSE(empty.QuerySegment(qlr::Vector3(0, 0, 0), qlr::Vector3(5, 5, 0), 0.0f, &none));
    EXPECT_FALSE(empty.TestBox(qlr::Vector2(0, 0), qlr::Vector2(5, 5), &none));
    EXPECT_EQ(none.enters, 0);
    EXPECT_TRUE(none.types.empty());

    const auto tree = MakeCellTree();
    EXPECT_FALSE(tree->QueryPoint(qlr::Vector2(1, 1), nullptr));
    EXPECT_FALSE(tree->QuerySegment(qlr::Vector3(0, 0, 0), qlr::Vector3(5, 5, 0), 0.0f, nullptr));
    EXPECT_FALSE(tree->TestBox(qlr::Vector2(0, 0), qlr::Vector2(5, 5), nullptr));

    // A visitor that refuses the root sees nothing more.
    const std::function<bool(QueryRecorder&)> queries[] = {
        [&](QueryRecorder& r) { return tree->QueryPoint(qlr::Vector2(1, 1), &r); },
        [&](QueryRecorder& r) { return tree->QuerySegment(qlr::Vector3(1, 1, 0), qlr::Vector3(7, 7, 0), 0.0f, &r); },
        [&](QueryRecorder& r) { return tree->TestBox(qlr::Vector2(0, 0), qlr::Vector2(8, 8), &r); },
    };
    for (const auto& query : queries) {
        QueryRecorder refusing(*tree);
        refusing.enterAnswer = false;
        EXPECT_FALSE(query(refusing));
        EXPECT_EQ(refusing.enters, 1);
        EXPECT_TRUE(refusing.types.empty());
    }

    // One that refuses its third cell stops the walk there.
    QueryRecorder third(*tree);
    third.refuseVisit = 3;
    EXPECT_FALSE(tree->TestBox(qlr::Vector2(0, 0), qlr::Vector2(8, 8), &third));
    EXPECT_EQ(third.types.size(), 3u);
    QueryRecorder all(*tree);
    EXPECT_TRUE(tree->TestBox(qlr::Vector2(0, 0), qlr::Vector2(8, 8), &all));
    EXPECT_EQ(all.types.size(), 64u);
}

TEST(QuadTreeQueries, SegmentsVisitTheCellsTheyCrossOrComeNear)
{
    const auto tree = MakeCellTree();
    const struct {
        const char* name;
        qlr::Vector3 from, to;
        float radius;
        std::vector<QCell> cells; // in the order visited
    } cases[] = {
        {"inside one cell: straight down", {0.5f, 0.5f, 0}, {0.7f, 0.6f, 9}, 0, {{0, 0}}},
        // Ends in different quadrants split at each level, quadrant order
        // first: the root's quadrant 2, then 3.
        {"across the tree", {1.5f, 3.5f, 0}, {6.5f, 3.5f, 0}, 0, {{3, 3}, {2, 3}, {1, 3}, {6, 3}, {5, 3}, {4, 3}}},
        {"near a border", {0.5f, 0.95f, 0}, {0.7f, 0.95f, 0}, 0, {{0, 0}}},
        // A radius grows every child's rectangle: the cell above is in reach.
        {"near a border, with a radius", {0.5f, 0.95f, 0}, {0.7f, 0.95f, 0}, 0.1f, {{0, 1}, {0, 0}}},
    };
    for (const auto& c : cases) {
        QueryRecorder recorder(*tree);
        EXPECT_TRUE(tree->QuerySegment(c.from, c.to, c.radius, &recorder)) << c.name;
        EXPECT_EQ(recorder.Cells(), c.cells) << c.name;
    }
    {
        QueryRecorder straight(*tree);
        tree->QuerySegment(qlr::Vector3(0.5f, 0.5f, 0), qlr::Vector3(0.7f, 0.6f, 0), 0.0f, &straight);
        EXPECT_EQ(straight.enters, 3);
    }

    // Every cell within the radius of the segment, each once.
    QueryRecorder wide(*tree);
    EXPECT_TRUE(tree->QuerySegment(qlr::Vector3(1.5f, 3.5f, 0), qlr::Vector3(2.5f, 3.5f, 0), 0.6f, &wide));
    std::vector<QCell> cells = wide.Cells();
    std::sort(cells.begin(), cells.end());
    std::vector<QCell> near;
    for (int row = 2; row <= 4; ++row)
        for (int column = 0; column <= 3; ++column)
            near.push_back({column, row});
    EXPECT_EQ(cells, near);

    // A missing child the segment crosses is reported as its parent, once
    // for each: a fresh tree is its root alone.
    const auto open = MakeOpenTree();
    QueryRecorder bare(*open);
    EXPECT_TRUE(open->QuerySegment(qlr::Vector3(1, 1, 0), qlr::Vector3(7, 1, 0), 0.0f, &bare));
    EXPECT_EQ(bare.types, (std::vector<int>{TypeQuadTree::kOpenValue, TypeQuadTree::kOpenValue}));
    EXPECT_EQ(bare.rects, (std::vector<QRect>{{0, 0, 8, 8}, {0, 0, 8, 8}}));

    // A blocked cell on the way fails the collector's query there.
    tree->MarkFull(qlr::Vector2(4.5f, 3.5f));
    QuadNodeCollector collector(tree->GetFullNode());
    EXPECT_FALSE(tree->QuerySegment(qlr::Vector3(1.5f, 3.5f, 0), qlr::Vector3(6.5f, 3.5f, 0), 0.0f, &collector));
    std::vector<QCell> collected;
    for (Node node : collector.GetNodes())
        collected.push_back(CellOfType(tree->GetValue(node)));
    EXPECT_EQ(collected, (std::vector<QCell>{{3, 3}, {2, 3}, {1, 3}, {6, 3}, {5, 3}}));
}

TEST(QuadTreeQueries, BoxesVisitTheCellsTheirCornersSpan)
{
    const auto tree = MakeCellTree();
    const struct {
        const char* name;
        QRect box;
        std::vector<QCell> cells;
    } cases[] = {
        {"inside one cell", {0.2f, 0.2f, 0.8f, 0.8f}, {{0, 0}}},
        {"over the root's centre", {3.5f, 3.5f, 4.5f, 4.5f}, {{4, 4}, {3, 4}, {3, 3}, {4, 3}}},
        {"minimum on the centre lines", {4, 4, 4.5f, 4.5f}, {{4, 4}}},
        {"maximum on a cell's corner", {4, 4, 5, 5}, {{5, 5}, {4, 5}, {4, 4}, {5, 4}}},
        {"two quadrants side by side", {1.5f, 0.5f, 2.5f, 0.5f}, {{1, 0}, {2, 0}}},
        {"two quadrants one above the other", {0.5f, 3.5f, 0.5f, 4.5f}, {{0, 4}, {0, 3}}},
    };
    for (const auto& c : cases) {
        QueryRecorder recorder(*tree);
        EXPECT_TRUE(tree->TestBox(qlr::Vector2(c.box.x0, c.box.y0), qlr::Vector2(c.box.x1, c.box.y1), &recorder))
            << c.name;
        EXPECT_EQ(recorder.Cells(), c.cells) << c.name;
    }

    // A missing child the box meets fails the query: one cell set, the
    // rest of the tree its root's type.
    const auto sparse = MakeOpenTree();
    sparse->SetType(qlr::Vector2(0.5f, 0.5f), 8);
    QueryRecorder one(*sparse);
    EXPECT_TRUE(sparse->TestBox(qlr::Vector2(0.2f, 0.2f), qlr::Vector2(0.8f, 0.8f), &one));
    EXPECT_EQ(one.types, (std::vector<int>{8}));
    QueryRecorder two(*sparse);
    EXPECT_FALSE(sparse->TestBox(qlr::Vector2(0.2f, 0.2f), qlr::Vector2(1.5f, 0.8f), &two));
}

TEST(TypeQuadTree, FourBlockedSiblingsCollapseIntoTheFullNodeAndTheRootStays)
{
    const auto tree = MakeOpenTree();
    const float lowerLeft[4][2] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}};
    for (int i = 0; i < 3; ++i)
        tree->MarkFull(qlr::Vector2(lowerLeft[i][0], lowerLeft[i][1]));
    PointEnd end = EndAt(*tree, 0.5f, 0.5f);
    EXPECT_FALSE(end.open);
    EXPECT_EQ(end.rect, (QRect{0, 0, 1, 1}));
    end = EndAt(*tree, 1.5f, 1.5f);
    EXPECT_TRUE(end.open);
    EXPECT_EQ(end.type, TypeQuadTree::kOpenValue);

    tree->MarkFull(qlr::Vector2(1.5f, 1.5f));
    for (const auto& p : lowerLeft) {
        end = EndAt(*tree, p[0], p[1]);
        EXPECT_FALSE(end.open);
        EXPECT_EQ(end.rect, (QRect{0, 0, 2, 2})) << "one node for the square";
        EXPECT_EQ(end.enters, 2);
    }
    EXPECT_TRUE(EndAt(*tree, 2.5f, 0.5f).open);

    // The whole quadrant, then the whole tree: the root keeps four full
    // children and stays.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            tree->MarkFull(qlr::Vector2(column + 0.5f, row + 0.5f));
    end = EndAt(*tree, 3.5f, 3.5f);
    EXPECT_FALSE(end.open);
    EXPECT_EQ(end.rect, (QRect{0, 0, 4, 4}));
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            tree->MarkFull(qlr::Vector2(column + 0.5f, row + 0.5f));
    for (const auto& p : {std::pair{7.5f, 7.5f}, std::pair{0.5f, 7.5f}, std::pair{7.5f, 0.5f}}) {
        end = EndAt(*tree, p.first, p.second);
        EXPECT_FALSE(end.open);
        EXPECT_EQ(end.enters, 1);
    }
    ASSERT_NE(tree->GetRoot(), nullptr);
    EXPECT_FALSE(tree->IsLeaf(tree->GetRoot()));
    // Inside a blocked square nothing changes.
    tree->SetType(qlr::Vector2(6.5f, 6.5f), 8);
    EXPECT_FALSE(EndAt(*tree, 6.5f, 6.5f).open);
}

TEST(TypeQuadTree, CellsSetToOneTypeMergeBackIntoOneNode)
{
    const auto tree = MakeOpenTree();
    tree->SetType(qlr::Vector2(0.5f, 0.5f), TypeQuadTree::kOpenValue);
    EXPECT_EQ(EndAt(*tree, 0.5f, 0.5f).rect, (QRect{0, 0, 8, 8})) << "the type it has: nothing made";

    const float lowerLeft[4][2] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}};
    for (int i = 0; i < 3; ++i)
        tree->SetType(qlr::Vector2(lowerLeft[i][0], lowerLeft[i][1]), 8);
    EXPECT_EQ(EndAt(*tree, 0.5f, 0.5f).rect, (QRect{0, 0, 1, 1}));
    tree->SetType(qlr::Vector2(1.5f, 1.5f), 8);
    for (const auto& p : lowerLeft) {
        const PointEnd end = EndAt(*tree, p[0], p[1]);
        EXPECT_TRUE(end.open);
        EXPECT_EQ(end.type, 8);
        EXPECT_EQ(end.rect, (QRect{0, 0, 2, 2})) << "one childless node for the square";
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            tree->SetType(qlr::Vector2(column + 0.5f, row + 0.5f), 8);
    PointEnd end = EndAt(*tree, 3.5f, 0.5f);
    EXPECT_EQ(end.type, 8);
    EXPECT_EQ(end.rect, (QRect{0, 0, 4, 4}));
    EXPECT_EQ(end.enters, 2);
    EXPECT_EQ(EndAt(*tree, 4.5f, 0.5f).type, TypeQuadTree::kOpenValue);

    // A point outside the rectangle sets the nearest corner cell.
    tree->SetType(qlr::Vector2(30, -30), 16);
    end = EndAt(*tree, 7.5f, 0.5f);
    EXPECT_EQ(end.type, 16);
    EXPECT_EQ(end.rect, (QRect{7, 0, 8, 1}));
}

// A square of one type larger than a cell, as a merged node and as a leaf
// straight from a file: an edit of one cell leaves the rest of the square
// its type.
TEST(TypeQuadTree, EditingOneCellOfAUniformSquareKeepsTheRestOfIt)
{
    for (bool leaf : {false, true}) {
        const auto tree = MakeOpenTree();
        if (leaf) {
            auto* root = new QuadNode(false, TypeQuadTree::kOpenValue);
            root->children[2] = new QuadNode(true, 8);
            ASSERT_TRUE(tree->SetRoot(root));
        } else {
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    tree->SetType(qlr::Vector2(column + 0.5f, row + 0.5f), 8);
        }
        ASSERT_EQ(EndAt(*tree, 3.5f, 3.5f).rect, (QRect{0, 0, 4, 4})) << leaf;
        tree->MarkFull(qlr::Vector2(0.5f, 0.5f));
        tree->SetType(qlr::Vector2(2.5f, 2.5f), 16);
        tree->SetType(qlr::Vector2(3.5f, 1.5f), TypeQuadTree::kOpenValue);
        const struct {
            float x, y;
            bool open;
            int type;
        } cases[] = {
            {0.5f, 0.5f, false, -1}, {1.5f, 0.5f, true, 8}, {0.5f, 1.5f, true, 8}, {3.5f, 0.5f, true, 8},
            {2.5f, 2.5f, true, 16},  {3.5f, 3.5f, true, 8}, {2.5f, 3.5f, true, 8}, {4.5f, 4.5f, true, 1},
            {3.5f, 1.5f, true, 1},   {2.5f, 1.5f, true, 8},
        };
        for (const auto& c : cases) {
            const PointEnd end = EndAt(*tree, c.x, c.y);
            EXPECT_EQ(end.open, c.open) << leaf << " " << c.x << ", " << c.y;
            if (c.open) {
                EXPECT_EQ(end.type, c.type) << leaf << " " << c.x << ", " << c.y;
            }
            if (c.x == 2.5f && c.y == 2.5f) {
                EXPECT_EQ(end.rect, (QRect{2, 2, 3, 3})) << "split down to the cell";
            }
        }
    }
}

TEST(TypeQuadTree, EditsGoNoDeeperThanTheWalkCap)
{
    // A cell size of 0 would split to the float's last bit, and an endless
    // rectangle forever.
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float cellSize;
        qlr::Vector2 max;
    } cases[] = {{0.0f, qlr::Vector2(8, 8)}, {1.0f, qlr::Vector2(infinity, infinity)}};
    for (const auto& c : cases) {
        TypeQuadTree tree;
        tree.SetRoot(c.cellSize, qlr::Vector2(0, 0), c.max);
        tree.MarkFull(qlr::Vector2(1, 1));
        tree.SetType(qlr::Vector2(1, 1), 8);
        tree.SetType(qlr::Vector2(1.5f, 1), 8);
        QueryRecorder recorder(tree);
        tree.QueryPoint(qlr::Vector2(1, 1), &recorder);
        EXPECT_LE(recorder.enters, QuadTree::kMaxWalkDepth) << c.cellSize;
        QuadNodeFinder finder(tree.GetFullNode());
        EXPECT_FALSE(tree.QueryPoint(qlr::Vector2(1, 1), &finder)) << c.cellSize;
    }
}

TEST(TypeQuadTree, AnEditedTreeReadsBackAsItWasWritten)
{
    const auto tree = MakeOpenTree();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            tree->SetType(qlr::Vector2(column + 0.5f, row + 0.5f), 8); // merged
    for (int column = 4; column < 6; ++column)
        for (int row = 4; row < 6; ++row)
            tree->MarkFull(qlr::Vector2(column + 0.5f, row + 0.5f)); // collapsed
    tree->MarkFull(qlr::Vector2(7.5f, 0.5f));
    tree->SetType(qlr::Vector2(6.5f, 7.5f), 32);
    const auto back = navgraph_samples::RoundTrip(*tree, 15);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCellSize(), 1.0f);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const PointEnd a = EndAt(*tree, column + 0.5f, row + 0.5f);
            const PointEnd b = EndAt(*back, column + 0.5f, row + 0.5f);
            EXPECT_EQ(b.open, a.open) << column << ", " << row;
            EXPECT_EQ(b.rect, a.rect) << column << ", " << row;
            EXPECT_EQ(b.enters, a.enters) << column << ", " << row;
            if (a.open) {
                EXPECT_EQ(b.type, a.type) << column << ", " << row;
            }
        }
    // The tree read back takes further edits.
    back->MarkFull(qlr::Vector2(6.5f, 6.5f));
    EXPECT_FALSE(EndAt(*back, 6.5f, 6.5f).open);
    EXPECT_EQ(EndAt(*back, 6.5f, 7.5f).type, 32);
}

TEST(PackedTypeQuadTree, QueriesReadWhatTheWriterWrote)
{
    // Over 8 x 8: the root's quadrant 0 a leaf 0x01, 1 the full node, 2 a
    // leaf 0x08, 3 missing (the root's type, 0).
    const qlr::AAB bounds(qlr::Vector3(0, 0, 0), qlr::Vector3(8, 8, 1));
    const auto packed = navgraph_samples::MakePackedTree(bounds, 8);
    std::string error;
    const auto back = navgraph_samples::RoundTrip(*packed, 8, &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->GetData(), packed->GetData());
    EXPECT_EQ(back->GetMax().x, 8.0f);
    const struct {
        float x, y;
        bool open;
        int type;
        QRect rect;
    } cases[] = {
        {6, 6, true, 0x01, {4, 4, 8, 8}},       {4, 4, true, 0x01, {4, 4, 8, 8}}, {1, 6, false, 0x02, {0, 4, 4, 8}},
        {3.9f, 3.9f, true, 0x08, {0, 0, 4, 4}}, {6, 1, true, 0x00, {0, 0, 8, 8}},
    };
    for (const PackedTypeQuadTree* tree : {packed.get(), back.get()}) {
        for (const auto& c : cases) {
            QuadNodeFinder finder(tree->GetFullNode());
            EXPECT_EQ(tree->QueryPoint(qlr::Vector2(c.x, c.y), &finder), c.open) << c.x << ", " << c.y;
            QueryRecorder recorder([tree](Node n) { return tree->GetValue(n); });
            tree->QueryPoint(qlr::Vector2(c.x, c.y), &recorder);
            ASSERT_EQ(recorder.types.size(), 1u);
            EXPECT_EQ(recorder.types[0], c.type) << c.x << ", " << c.y;
            EXPECT_EQ(recorder.rects[0], c.rect) << c.x << ", " << c.y;
        }
        QuadNodeCollector collector(tree->GetFullNode());
        EXPECT_FALSE(tree->QuerySegment(qlr::Vector3(6, 6, 0), qlr::Vector3(1, 6, 0), 0.0f, &collector));
        ASSERT_EQ(collector.GetNodes().size(), 1u) << "the open leaf, then the full node";
        EXPECT_EQ(tree->GetValue(collector.GetNodes()[0]), 0x01);
    }
}

// Two graphs, each with cells blocked through its own tree: each one's
// queries fail at its own blocked cells only, in memory and once both are
// written to one file and loaded again.
TEST(TypeQuadTree, TwoGraphsEachRecogniseTheirOwnBlockedCells)
{
    const qlr::AAB bounds(qlr::Vector3(0, 0, 0), qlr::Vector3(64, 64, 10));
    std::unique_ptr<QuadTreeGraph> graphs[2];
    const int blocked[2][2] = {{3, 5}, {40, 60}};
    for (int i = 0; i < 2; ++i) {
        graphs[i] = std::make_unique<QuadTreeGraph>();
        ASSERT_TRUE(graphs[i]->SetUp(bounds, 1.0f, 1));
        TypeQuadTree& tree = *graphs[i]->GetNodeTree();
        tree.SetRoot(1.0f, qlr::Vector2(0, 0), qlr::Vector2(64, 64));
        tree.MarkFull(qlr::Vector2(blocked[i][0] + 0.5f, blocked[i][1] + 0.5f));
    }
    auto check = [&](const QuadTreeGraph& graph, int own, const char* where) {
        for (int i = 0; i < 2; ++i) {
            const int column = blocked[i][0], row = blocked[i][1];
            QuadNodeFinder finder(graph.GetTreeFullNode());
            EXPECT_EQ(graph.GetTree()->QueryPoint(qlr::Vector2(column + 0.5f, row + 0.5f), &finder), i != own)
                << where << " graph " << own << ", cell of " << i;
            EXPECT_EQ(graph.GetCellValue(graph.NodeOfCell(column, row)),
                      i == own ? TypeQuadTree::kFullValue : TypeQuadTree::kOpenValue)
                << where << " graph " << own << ", cell of " << i;
        }
    };
    for (int i = 0; i < 2; ++i)
        check(*graphs[i], i, "in memory");
    const navgraph_samples::Bytes file = navgraph_samples::WriteFile({{graphs[0].get(), graphs[1].get()}}, 15);
    NavGraphFile::Loaded loaded;
    ASSERT_TRUE(navgraph_samples::Load(file, loaded));
    ASSERT_EQ(loaded.levels.size(), 1u);
    ASSERT_EQ(loaded.levels[0].size(), 2u);
    for (int i = 0; i < 2; ++i)
        check(static_cast<const QuadTreeGraph&>(*loaded.levels[0][static_cast<size_t>(i)]), i, "loaded");
}

} // namespace
