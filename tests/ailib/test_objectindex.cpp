#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AddToGraphLinkList.h"
#include "AILib/AddToObjectList.h"
#include "AILib/AddToObstacleList.h"
#include "AILib/CellCollector.h"
#include "AILib/CellLocator.h"
#include "AILib/NearestWaypointSearch.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObjectIndexInner.h"
#include "AILib/ObjectRegistry.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/RemoveFromGraphLinkList.h"
#include "AILib/RemoveFromObjectList.h"
#include "AILib/RemoveFromObstacleList.h"
#include "AILib/SegmentTrace.h"
#include "AILib/WPInst.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "index_fixture.h"
#include "point_graph_fixture.h"

namespace {

using qlr::AAB;
using qlr::Vector2;
using qlr::Vector3;

constexpr float kTile = 16000.0f;

AAB Box2(float x0, float y0, float x1, float y1)
{
    return AAB(x0, y0, 0.0f, x1, y1, 0.0f);
}

AAB PointBox(float x, float y)
{
    return Box2(x, y, x, y);
}

// A world of 4 x 4 cells of 16000 units, none refined.
void BuildPlainWorld(ObjectIndex& index)
{
    index.Build(Box2(0.0f, 0.0f, 4 * kTile, 4 * kTile), {}, ObjectIndex::kWorldCellSize,
                ObjectIndex::kRefinementCellSize);
}

struct VisitedCell {
    ObjectIndexCell* cell;
    Vector2 min, max;
};

// Records the cells a query reaches and how many inner nodes it entered;
// stops after a number of cells or inner nodes when asked to.
class RecordingVisitor : public QueryVisitor {
public:
    bool Enter(const ObjectIndexInner&) override
    {
        ++entered;
        return entered != stopAtEnter;
    }
    bool Visit(ObjectIndexCell& cell, const Vector2& min, const Vector2& max) override
    {
        cells.push_back({&cell, min, max});
        return static_cast<int>(cells.size()) != stopAtCell;
    }

    std::vector<VisitedCell> cells;
    int entered = 0;
    int stopAtEnter = -1;
    int stopAtCell = -1;
};

std::vector<std::array<float, 2>> CellCorners(const RecordingVisitor& v)
{
    std::vector<std::array<float, 2>> out;
    for (const VisitedCell& c : v.cells)
        out.push_back({c.min.x / kTile, c.min.y / kTile});
    return out;
}

using indexfixture::BoxObject;

class FiledShape : public StampShape {
public:
    void GetBounds(AAB& out) const override { out = AAB(0, 0, 0, 1, 1, 1); }
    bool IsPointClear(const Vector3&, const NavUnit*) const override { return true; }
};

bool Holds(const ObjectIndexCell& cell, const Object& object)
{
    return cell.GetObjects().Find(ObjectListEntry{object.GetSerial(), nullptr}) >= 0;
}

ObjectIndexCell* CellAt(ObjectIndex& index, float x, float y)
{
    CellLocator locator;
    index.Query(PointBox(x, y), &locator);
    return locator.GetResult(0);
}

TEST(ObjectIndexBuild, CellSizesFollowRefinementAndWorldSizes)
{
    struct Case {
        const char* name;
        AAB world;
        std::vector<AAB> refinements;
        float worldCell, refineCell;
        std::map<std::pair<float, float>, int> sizes; // cell width x height -> count
    };
    const std::vector<Case> cases = {
        {"plain", Box2(0, 0, 64000, 64000), {}, 16000.0f, 7400.0f, {{{16000, 16000}, 16}}},
        // A corner refined down to 4000 (8000 is above 7400); the fill does
        // not split the refined cells and stops at 16000 elsewhere.
        {"corner refined",
         Box2(0, 0, 64000, 64000),
         {Box2(0, 0, 1000, 1000)},
         16000.0f,
         7400.0f,
         {{{4000, 4000}, 4}, {{8000, 8000}, 3}, {{16000, 16000}, 15}}},
        // A refinement box on the border at 8000 touches the quadrants on
        // both sides of it.
        {"border touches both",
         Box2(0, 0, 64000, 64000),
         {Box2(8000, 100, 8000, 200)},
         16000.0f,
         7400.0f,
         {{{4000, 4000}, 8}, {{8000, 8000}, 2}, {{16000, 16000}, 15}}},
        // One side exactly the cell size makes a cell.
        {"one side equal", Box2(0, 0, 32000, 20000), {}, 10000.0f, 7400.0f, {{{16000, 10000}, 4}}},
        {"one side shorter", Box2(0, 0, 32000, 8000), {}, 10000.0f, 7400.0f, {{{16000, 4000}, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectIndex index;
        EXPECT_TRUE(index.Build(c.world, c.refinements, c.worldCell, c.refineCell));
        RecordingVisitor all;
        EXPECT_TRUE(index.Query(c.world, &all));
        std::map<std::pair<float, float>, int> sizes;
        float area = 0.0f;
        for (const VisitedCell& v : all.cells) {
            ++sizes[{v.max.x - v.min.x, v.max.y - v.min.y}];
            area += (v.max.x - v.min.x) * (v.max.y - v.min.y);
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_FLOAT_EQ(area, (c.world.max.x - c.world.min.x) * (c.world.max.y - c.world.min.y));
    }
}

// Walks a tree through the base's operations: the leaves, and whether
// every inner node has all four children.
void CountLeaves(const QuadTree& tree, QuadTree::Node node, int& leaves, bool& full)
{
    if (tree.IsLeaf(node)) {
        ++leaves;
        return;
    }
    for (int q = 0; q < 4; ++q) {
        if (!tree.HasChild(node, q)) {
            full = false;
            continue;
        }
        CountLeaves(tree, tree.GetChild(node, q), leaves, full);
    }
}

TEST(ObjectIndexBuild, TheBaseWalkSeesEveryCellAndNoMissingQuadrant)
{
    ObjectIndex index;
    EXPECT_EQ(index.GetRoot(), nullptr);
    const std::vector<AAB> islands = {Box2(0, 0, 1000, 1000), Box2(50000, 20000, 52000, 21000)};
    index.Build(Box2(0, 0, 64000, 64000), islands, 16000.0f, 7400.0f);
    const QuadTree& tree = index;
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_FALSE(tree.IsLeaf(tree.GetRoot()));
    int leaves = 0;
    bool full = true;
    CountLeaves(tree, tree.GetRoot(), leaves, full);
    CellCollector cells;
    index.Query(Box2(0, 0, 64000, 64000), &cells);
    EXPECT_EQ(leaves, cells.GetResultCount());
    EXPECT_EQ(leaves, 22 + 6);
    EXPECT_TRUE(full);
}

TEST(ObjectIndexBuild, RebuildReplacesTheTree)
{
    ObjectIndex index;
    const std::vector<AAB> islands = {Box2(0, 0, 1000, 1000)};
    index.Build(Box2(0, 0, 64000, 64000), islands, 16000.0f, 7400.0f);
    BuildPlainWorld(index);
    CellCollector cells;
    index.Query(Box2(0, 0, 64000, 64000), &cells);
    EXPECT_EQ(cells.GetResultCount(), 16);
    EXPECT_EQ(index.GetMin().x, 0.0f);
    EXPECT_EQ(index.GetMax().y, 64000.0f);
}

TEST(ObjectIndexQuery, CellsComeInQuadrantOrder)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    RecordingVisitor all;
    EXPECT_TRUE(index.Query(Box2(0, 0, 64000, 64000), &all));
    // Upper right, upper left, lower left, lower right, at each level.
    const std::vector<std::array<float, 2>> expected = {
        {3, 3}, {2, 3}, {2, 2}, {3, 2}, {1, 3}, {0, 3}, {0, 2}, {1, 2},
        {1, 1}, {0, 1}, {0, 0}, {1, 0}, {3, 1}, {2, 1}, {2, 0}, {3, 0},
    };
    EXPECT_EQ(CellCorners(all), expected);
    EXPECT_EQ(all.entered, 5); // the root and its four quadrants
}

TEST(ObjectIndexQuery, BoxesMeetTheCellsTheyTouch)
{
    struct Case {
        const char* name;
        AAB box;
        std::vector<std::array<float, 2>> cells;
    };
    const std::vector<Case> cases = {
        {"inside one cell", Box2(100, 100, 200, 200), {{0, 0}}},
        {"across a border", Box2(31000, 1000, 33000, 1000), {{1, 0}, {2, 0}}},
        {"up to a border", Box2(15000, 1000, 16000, 1000), {{0, 0}, {1, 0}}},
        {"around the centre", Box2(31000, 31000, 33000, 33000), {{2, 2}, {1, 2}, {1, 1}, {2, 1}}},
        {"a point", PointBox(40000, 50000), {{2, 3}}},
    };
    ObjectIndex index;
    BuildPlainWorld(index);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingVisitor v;
        EXPECT_TRUE(index.Query(c.box, &v));
        EXPECT_EQ(CellCorners(v), c.cells);
    }
}

TEST(ObjectIndexQuery, AVisitorOrAMissingTreeEndsTheQuery)
{
    ObjectIndex index;
    RecordingVisitor none;
    EXPECT_FALSE(index.Query(Box2(0, 0, 1, 1), &none)); // no tree yet
    BuildPlainWorld(index);
    EXPECT_FALSE(index.Query(Box2(0, 0, 1, 1), nullptr));

    RecordingVisitor stopCell;
    stopCell.stopAtCell = 2;
    EXPECT_FALSE(index.Query(Box2(0, 0, 64000, 64000), &stopCell));
    EXPECT_EQ(stopCell.cells.size(), 2u);

    RecordingVisitor stopEnter;
    stopEnter.stopAtEnter = 3; // the root, its first quadrant, then stop
    EXPECT_FALSE(index.Query(Box2(0, 0, 64000, 64000), &stopEnter));
    EXPECT_EQ(stopEnter.cells.size(), 4u);
}

TEST(ObjectIndexVisitors, LocatorAndCollector)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    CellLocator locator;
    EXPECT_EQ(locator.GetResultCount(), 0);
    index.Query(PointBox(20000, 5000), &locator);
    ASSERT_EQ(locator.GetResultCount(), 1);
    EXPECT_EQ(locator.GetResult(7), locator.GetResult(0));
    EXPECT_EQ(locator.GetMin().x, 16000.0f);
    EXPECT_EQ(locator.GetMax().y, 16000.0f);
    EXPECT_TRUE(locator.CellHolds(Vector3(32000, 0, 0)));
    EXPECT_FALSE(locator.CellHolds(Vector3(32001, 0, 0)));

    CellCollector collector;
    index.Query(Box2(1000, 1000, 20000, 20000), &collector);
    ASSERT_EQ(collector.GetResultCount(), 4);
    EXPECT_EQ(collector.GetResult(0), CellAt(index, 20000, 20000));
    EXPECT_EQ(collector.GetResult(2), CellAt(index, 1000, 1000));
    EXPECT_EQ(collector.GetResult(4), nullptr);
    EXPECT_EQ(collector.GetResult(-1), nullptr);
}

TEST(ObjectIndexVisitors, ListsKeepOneEntryAndRemoveOnlyWhatTheyHold)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    BoxObject a(Vector3(100, 100, 0), Vector3(1, 1, 1));
    BoxObject b(Vector3(200, 100, 0), Vector3(1, 1, 1));
    const AAB here = PointBox(100, 100);
    ObjectIndexCell* cell = CellAt(index, 100, 100);

    AddToObjectList addA(&a);
    index.Query(here, &addA);
    index.Query(here, &addA);
    AddToObjectList addB(&b);
    index.Query(here, &addB);
    EXPECT_EQ(cell->GetObjects().Count(), 2u);
    RemoveFromObjectList removeB(&b);
    index.Query(here, &removeB);
    index.Query(here, &removeB);
    ASSERT_EQ(cell->GetObjects().Count(), 1u);
    ASSERT_NE(cell->GetObjects()[0].object, nullptr);
    EXPECT_EQ(cell->GetObjects()[0].object->GetSerial(), a.GetSerial());

    FiledShape s1, s2;
    AddToObstacleList addS1(&s1), addS2(&s2);
    index.Query(here, &addS2);
    index.Query(here, &addS1);
    index.Query(here, &addS1);
    ASSERT_EQ(cell->GetObstacles().Count(), 2u);
    ASSERT_NE(cell->GetObstacles()[0].shape, nullptr);
    EXPECT_EQ(cell->GetObstacles()[0].shape->GetSerial(), s1.GetSerial()); // in serial order
    RemoveFromObstacleList removeS1(&s1);
    index.Query(here, &removeS1);
    index.Query(here, &removeS1);
    ASSERT_EQ(cell->GetObstacles().Count(), 1u);
    ASSERT_NE(cell->GetObstacles()[0].shape, nullptr);
    EXPECT_EQ(cell->GetObstacles()[0].shape->GetSerial(), s2.GetSerial());

    // Graph links are appended as they come; a removal takes every copy
    // and fills each gap with the last link.
    const ShapeGraphLink l1{1, nullptr}, l2{2, nullptr}, l3{3, nullptr};
    for (const ShapeGraphLink& l : {l1, l2, l1, l3}) {
        AddToGraphLinkList add(l);
        index.Query(here, &add);
    }
    RemoveFromGraphLinkList remove(l1);
    index.Query(here, &remove);
    const qlr::Array<ShapeGraphLink>& links = cell->GetGraphLinks();
    ASSERT_EQ(links.Count(), 2u);
    EXPECT_EQ(links[0].shapeSerial, 3u);
    EXPECT_EQ(links[1].shapeSerial, 2u);
}

// How many cells of the whole world list the serial (each cell once).
int CellsFiling(ObjectIndex& index, std::uint32_t serial)
{
    RecordingVisitor all;
    index.Query(Box2(0.0f, 0.0f, 4 * kTile, 4 * kTile), &all);
    int cells = 0;
    for (const VisitedCell& c : all.cells) {
        const qlr::Array<std::uint32_t>& serials = c.cell->GetSubGraphs();
        int copies = 0;
        for (qlr::uint i = 0; i < serials.Count(); ++i)
            copies += serials[i] == serial ? 1 : 0;
        EXPECT_LE(copies, 1) << "a cell lists a record twice";
        cells += copies;
    }
    return cells;
}

std::unique_ptr<navtest::PointGraph> GraphOver(const AAB& bounds)
{
    auto graph = std::make_unique<navtest::PointGraph>(navtest::PointGraph::Row(4));
    graph->SetBounds(bounds);
    return graph;
}

TEST(ObjectIndexSubGraphs, AttachedSubGraphsAreFiledInTheCellsTheirBoundsMeetAndLeaveThem)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    {
        navtest::PointGraph container(navtest::PointGraph::Row(10));
        container.SetSubGraphFiling(&index);

        // Two cells side by side; beside it one cell; a box on the corner
        // of four cells (borders touching count).
        ASSERT_EQ(container.Attach(GraphOver(Box2(1000.0f, 1000.0f, 20000.0f, 3000.0f))), 0);
        ASSERT_EQ(container.Attach(GraphOver(Box2(40000.0f, 40000.0f, 41000.0f, 47000.0f))), 1);
        ASSERT_EQ(container.Attach(GraphOver(Box2(10000.0f, 20000.0f, 16000.0f, 32000.0f))), 2);
        const std::uint32_t wide = container.GetSubGraphAt(0)->serial;
        const std::uint32_t beside = container.GetSubGraphAt(1)->serial;
        const std::uint32_t corner = container.GetSubGraphAt(2)->serial;
        EXPECT_NE(wide, beside);
        EXPECT_NE(beside, corner);
        EXPECT_EQ(CellsFiling(index, wide), 2);
        EXPECT_EQ(CellsFiling(index, beside), 1);
        EXPECT_EQ(CellsFiling(index, corner), 4);
        ASSERT_EQ(CellAt(index, 41000.0f, 41000.0f)->GetSubGraphs().Count(), 1u);
        EXPECT_EQ(CellAt(index, 41000.0f, 41000.0f)->GetSubGraphs()[0], beside);
        EXPECT_EQ(CellAt(index, 60000.0f, 60000.0f)->GetSubGraphs().Count(), 0u);

        // A detach leaves the cells the record was filed in, even after the
        // sub-graph's bounds moved; the others stay filed.
        container.GetSubGraphAt(0)->graph->SetBounds(Box2(50000.0f, 50000.0f, 51000.0f, 51000.0f));
        container.Detach(0);
        EXPECT_EQ(CellsFiling(index, wide), 0);
        EXPECT_EQ(CellsFiling(index, beside), 1);
        EXPECT_EQ(CellsFiling(index, corner), 4);

        // One that joins standalone through AttachSubGraph is filed too.
        std::unique_ptr<NavGraph> standalone = GraphOver(Box2(20000.0f, 1000.0f, 21000.0f, 2000.0f));
        static_cast<navtest::PointGraph&>(*standalone).SetStandalone(true);
        ASSERT_TRUE(container.AttachSubGraph("standalone", standalone));
        EXPECT_EQ(CellsFiling(index, container.GetSubGraphAt(2)->serial), 1);
    }
    // The container's destruction unfiles every record it still held.
    RecordingVisitor all;
    index.Query(Box2(0.0f, 0.0f, 4 * kTile, 4 * kTile), &all);
    ASSERT_EQ(all.cells.size(), 16u);
    for (const VisitedCell& c : all.cells)
        EXPECT_EQ(c.cell->GetSubGraphs().Count(), 0u) << c.min.x << ", " << c.min.y;
}

TEST(ObjectIndexSubGraphs, WithoutAFilingNothingIsFiled)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    {
        navtest::PointGraph container(navtest::PointGraph::Row(10));
        ASSERT_EQ(container.Attach(GraphOver(Box2(1000.0f, 1000.0f, 40000.0f, 40000.0f))), 0);
        EXPECT_EQ(CellsFiling(index, container.GetSubGraphAt(0)->serial), 0);
        ASSERT_EQ(container.Attach(GraphOver(Box2(1000.0f, 1000.0f, 2000.0f, 2000.0f))), 1);
        container.Detach(0);
        // A filing set later files only what attaches from then on; the
        // record attached before leaves nothing to take out.
        container.SetSubGraphFiling(&index);
        ASSERT_EQ(container.Attach(GraphOver(Box2(1000.0f, 1000.0f, 2000.0f, 2000.0f))), 1);
        EXPECT_EQ(CellsFiling(index, container.GetSubGraphAt(1)->serial), 1);
        container.Detach(0);
        EXPECT_EQ(CellsFiling(index, container.GetSubGraphAt(0)->serial), 1);
    }
    EXPECT_EQ(CellAt(index, 1500.0f, 1500.0f)->GetSubGraphs().Count(), 0u);
}

TEST(ObjectIndexSegmentTrace, TracesEachObjectOncePerStampAndKeepsTheNearestHit)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    ObjectRegistry registry(index);
    // Spans the four cells around (16000, 16000).
    BoxObject corner(Vector3(16000, 16000, 0), Vector3(500, 500, 500));
    BoxObject further(Vector3(18000, 16000, 0), Vector3(100, 100, 100));
    BoxObject aside(Vector3(40000, 40000, 0), Vector3(100, 100, 100));
    ASSERT_TRUE(registry.Add(&further));
    ASSERT_TRUE(registry.Add(&corner));
    ASSERT_TRUE(registry.Add(&aside));
    EXPECT_FALSE(registry.Add(&corner));
    CellCollector cells;
    index.Query(corner.GetFiledBox(), &cells);
    ASSERT_EQ(cells.GetResultCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Holds(*cells.GetResult(i), corner));

    const Vector3 from(14000, 16000, 0), to(20000, 16000, 0);
    SegmentHit best;
    SegmentTrace trace(&best, index.DrawStamp(), from, to);
    EXPECT_TRUE(index.Query(AAB::FromSegment(from, to, 0.0f), &trace));
    EXPECT_EQ(corner.GetTraces(), 1);
    EXPECT_EQ(further.GetTraces(), 1);
    EXPECT_EQ(aside.GetTraces(), 0);
    ASSERT_TRUE(best.IsHit());
    EXPECT_FLOAT_EQ(best.fraction, 1500.0f / 6000.0f);
    EXPECT_FLOAT_EQ(best.point.x, 15500.0f);

    // A new stamp traces again; a nearer hit held by the caller stays.
    SegmentHit nearer;
    nearer.fraction = 0.1f;
    SegmentTrace again(&nearer, index.DrawStamp(), from, to);
    index.Query(AAB::FromSegment(from, to, 0.0f), &again);
    EXPECT_EQ(corner.GetTraces(), 2);
    EXPECT_FLOAT_EQ(nearer.fraction, 0.1f);

    // A segment that misses leaves the record as new.
    SegmentHit miss;
    SegmentTrace past(&miss, index.DrawStamp(), Vector3(14000, 20000, 0), Vector3(20000, 20000, 0));
    index.Query(AAB::FromSegment(Vector3(14000, 20000, 0), Vector3(20000, 20000, 0), 0.0f), &past);
    EXPECT_FALSE(miss.IsHit());

    EXPECT_TRUE(registry.Remove(&corner));
    EXPECT_FALSE(registry.Remove(&corner));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Holds(*cells.GetResult(i), corner));
    EXPECT_EQ(registry.GetCount(), 2);
    registry.Remove(&further);
    registry.Remove(&aside);
}

TEST(ObjectIndexRefiling, MovedObjectsAreFiledWhereTheyAre)
{
    struct Case {
        const char* name;
        Vector3 move;
        bool alive;
        bool moved;
        int refiled;
        bool inNewCell;
    };
    // From (15000, 1000, 0) in the cell [0, 16000] x [0, 16000].
    const std::vector<Case> cases = {
        {"exactly 8 units", Vector3(0, 0, 8), true, false, 0, false},
        {"just over 8 units upwards", Vector3(0, 0, 8.01f), true, true, 0, false},
        {"within the cell", Vector3(900, 3000, 0), true, true, 0, false},
        {"onto the cell's border", Vector3(1000, 0, 0), true, true, 0, false},
        {"into the next cell", Vector3(2000, 0, 0), true, true, 1, true},
        {"dead, into the next cell", Vector3(2000, 0, 0), false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectIndex index;
        BuildPlainWorld(index);
        ObjectRegistry registry(index);
        const Vector3 start(15000, 1000, 0);
        BoxObject agent(start, Vector3(10, 10, 10));
        registry.Add(&agent);
        EXPECT_FALSE(agent.HasMovedFromFiledPoint());
        agent.SetPositionLocked(start + c.move);
        agent.SetHealth(c.alive ? 1.0f : 0.0f);
        EXPECT_EQ(agent.HasMovedFromFiledPoint(), c.moved);
        EXPECT_EQ(registry.RefileMoved(), c.refiled);
        const bool filedAnew = c.moved && c.alive;
        const Vector3 filed = agent.GetFiledPoint();
        EXPECT_EQ(filed.x, filedAnew ? start.x + c.move.x : start.x);
        EXPECT_EQ(filed.z, filedAnew ? start.z + c.move.z : start.z);
        EXPECT_EQ(Holds(*CellAt(index, 1000, 1000), agent), !c.inNewCell);
        EXPECT_EQ(Holds(*CellAt(index, 17000, 1000), agent), c.inNewCell);
        registry.Remove(&agent);
        EXPECT_FALSE(Holds(*CellAt(index, 1000, 1000), agent));
        EXPECT_FALSE(Holds(*CellAt(index, 17000, 1000), agent));
    }
}

TEST(ObjectIndexRefiling, AnObjectThatStaysInItsCellIsRemovedFromEveryCellItWasFiledIn)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    ObjectRegistry registry(index);
    // Its box reaches over the border at x = 16000 into the next cell.
    BoxObject agent(Vector3(15950, 1000, 0), Vector3(100, 10, 10));
    registry.Add(&agent);
    ASSERT_TRUE(Holds(*CellAt(index, 17000, 1000), agent));
    // Twenty units back: further than the refile distance, still in its
    // cell, and its box no longer reaches the next cell.
    agent.SetPositionLocked(Vector3(15880, 1000, 0));
    EXPECT_EQ(registry.RefileMoved(), 0);
    EXPECT_EQ(agent.GetFiledPoint().x, 15880.0f);
    registry.Remove(&agent);
    EXPECT_FALSE(Holds(*CellAt(index, 1000, 1000), agent));
    EXPECT_FALSE(Holds(*CellAt(index, 17000, 1000), agent));
}

// Waypoints around (8000, 8000) in one cell, the threat to the north.
class WaypointSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildPlainWorld(index);
        // name, position, yaw, flags; filed in this order.
        Place(w4, Vector3(8000, 8150, 0), 270.0f, WPInst::kCover); // faces away from the threat
        Place(w2, Vector3(7800, 8000, 0), 90.0f, WPInst::kCover | WPInst::kSnipe);
        w2.Lock();
        Place(w3, Vector3(8000, 7750, 0), 90.0f, WPInst::kSnipe);
        Place(w1, Vector3(8300, 8000, 0), 90.0f, WPInst::kCover);
        Place(w6, Vector3(8000, 7700, 0), 90.0f, WPInst::kCover); // as far as w1, filed after it
        Place(w7, Vector3(16100, 8000, 0), 90.0f, WPInst::kCover); // in the next cell
    }

    void Place(WPInst& w, const Vector3& at, float yaw, std::uint32_t flags)
    {
        w.SetUp(at, yaw, 90.0f, 100.0f, flags);
        CellLocator locator;
        index.Query(AAB(at, at), &locator);
        locator.GetResult(0)->GetWaypoints().Insert(&w);
    }

    ObjectIndex index;
    WPInst w1, w2, w3, w4, w6, w7;
    const Vector3 centre = Vector3(8000, 8000, 0);
    const Vector3 threat = Vector3(8000, 12000, 0);
};

// Where a found waypoint stands ("none" for no waypoint): the fixture's
// waypoints all stand apart.
std::string Where(const WPInst* w)
{
    if (!w)
        return "none";
    const Vector3 at = w->GetPosition();
    return std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z);
}

TEST_F(WaypointSearchTest, EachModeFindsTheNearestFittingWaypoint)
{
    struct Case {
        const char* name;
        int mode;
        float radius;
        const WPInst* excluded;
        const WPInst* expected;
    };
    const std::vector<Case> cases = {
        {"any: the nearest, whatever it faces", NearestWaypointSearch::kAnyWaypoint, 1000, nullptr, &w4},
        {"any: a locked one too", NearestWaypointSearch::kAnyWaypoint, 1000, &w4, &w2},
        {"snipe: unlocked and facing the threat", NearestWaypointSearch::kSnipePoint, 1000, nullptr, &w3},
        {"cover: of two as far, the later", NearestWaypointSearch::kCoverPoint, 1000, nullptr, &w6},
        {"cover: the other one when that is excluded", NearestWaypointSearch::kCoverPoint, 1000, &w6, &w1},
        {"cover: exactly at the limit", NearestWaypointSearch::kCoverPoint, 300, nullptr, &w6},
        {"cover: just outside the limit", NearestWaypointSearch::kCoverPoint, 299.9f, nullptr, nullptr},
        {"another mode is cover", 7, 1000, nullptr, &w6},
        {"snipe: none within reach", NearestWaypointSearch::kSnipePoint, 240, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Where(NearestWaypointSearch::Find(index, centre, threat, c.mode, c.radius, c.excluded)),
                  Where(c.expected));
    }
    // Unlocked, the nearer snipe point wins.
    w2.Unlock();
    EXPECT_EQ(Where(NearestWaypointSearch::Find(index, centre, threat, NearestWaypointSearch::kSnipePoint, 1000,
                                                nullptr)),
              Where(&w2));
}

TEST_F(WaypointSearchTest, TheSearchBoxReachesIntoNeighbouringCells)
{
    const Vector3 nearBorder(15950, 8000, 0);
    NearestWaypointSearch search(nearBorder, threat, NearestWaypointSearch::kAnyWaypoint, 200 * 200, nullptr);
    EXPECT_TRUE(index.Query(AAB(nearBorder - Vector3(200, 200, 200), nearBorder + Vector3(200, 200, 200)), &search));
    EXPECT_EQ(Where(search.GetResult()), Where(&w7));
    EXPECT_FLOAT_EQ(search.GetBestDistance(), 150.0f * 150.0f);
}

TEST(ObjectIndexFile, BoundsRoundTripAsFourLittleEndianFloats)
{
    ObjectIndex index;
    index.Build(Box2(-1500.5f, 2.25f, 64000, 30000), {}, 16000.0f, 7400.0f);
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::IFFOutput out(&stream, "AIDX");
    out.BeginHunk("BNDS");
    index.Write(out);
    out.EndHunk();
    out.Close();

    qlr::CMemoryInputStream source(&buffer);
    source.Seek(0);
    qlr::HunkID form;
    qlr::IFFInput in(&source, form);
    qlr::HunkID id;
    ASSERT_EQ(in.BeginHunk(id), QuadTree::kBoundsBytes);
    const int at = in.GetCurrentPosition();
    std::uint8_t bytes[QuadTree::kBoundsBytes];
    ASSERT_EQ(in.Read(bytes, QuadTree::kBoundsBytes), QuadTree::kBoundsBytes);
    const std::uint8_t minX[4] = {0x00, 0x90, 0xBB, 0xC4}; // -1500.5f
    EXPECT_EQ(std::memcmp(bytes, minX, 4), 0);
    in.Seek(at);
    ObjectIndex back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetMin().x, -1500.5f);
    EXPECT_EQ(back.GetMin().y, 2.25f);
    EXPECT_EQ(back.GetMax().x, 64000.0f);
    EXPECT_EQ(back.GetMax().y, 30000.0f);

    // Cut short, the reader leaves the bounds as they were.
    in.Seek(at + 8);
    EXPECT_FALSE(back.Read(in));
    EXPECT_EQ(back.GetMin().x, -1500.5f);
}

} // namespace
