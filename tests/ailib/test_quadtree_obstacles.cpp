// Obstacles on a loaded quad-tree graph: which cells a shape covers, the
// blocks its worker adds and takes out of the overlays (counted, so that
// overlapping shapes free a cell only when the last goes), the blocking
// switch, the permanent write into the type tree, the cells a unit's own
// shape leaves open for it, the moving obstacles' test, the cluster
// rebuild, and a worker stopped with jobs still queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/ClusterGraph.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavDynamicTest.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/StampShapeLease.h"
#include "AILib/Pathfinding/TimeSlicedJob.h"
#include "core/qlr_thread.h"
#include "quadtree_obstacle_fixture.h"
#include "support/log_capture.h"

using qtobstacles::LoadedGraph;
using qtobstacles::OwnedBox;
using qtobstacles::SerialUnit;

namespace {

std::vector<int> CellsOf(const LoadedGraph& g, const std::vector<std::pair<int, int>>& cells)
{
    std::vector<int> ids;
    for (const auto& [column, row] : cells)
        ids.push_back(g.Cell(column, row));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Holds the worker inside its step until released, so that the jobs queued
// meanwhile wait behind it.
class GateJob : public TimeSlicedJob {
public:
    GateJob(JobScheduler& scheduler, qlr::CEvent& entered, qlr::CEvent& release)
        : TimeSlicedJob(&scheduler), m_entered(entered), m_release(release)
    {
        MakeReady();
    }
    bool Step() override
    {
        m_entered.Set();
        qlr::CThread::WaitForSingle(m_release, 60000);
        return true;
    }

private:
    qlr::CEvent& m_entered;
    qlr::CEvent& m_release;
};

} // namespace

TEST(QuadTreeObstacles, AShapeCoversTheCellsWhoseCentreMovedHalfACellInwardItCovers)
{
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        std::vector<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {"a box over three by three cell centres",
         8,
         8,
         13.5f,
         13.5f,
         {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
        // No cell centre lies in it; each of the four test points does.
        {"a unit square on the corner of four cells", 9.5f, 9.5f, 10.5f, 10.5f, {{4, 4}, {5, 4}, {4, 5}, {5, 5}}},
        {"a square smaller than the move", 9.9f, 9.9f, 10.1f, 10.1f, {}},
        // Its rectangle clamps onto column 2, whose test point stays outside.
        {"a box left of the grid", -10, 8, -5, 13.5f, {}},
    };
    for (const Case& c : cases) {
        LoadedGraph g;
        const OwnedBox shape(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(g.graph->AddObstacleNow(shape, 3), 0) << c.what;
        EXPECT_EQ(g.graph->GetObstacleCells(shape, 3), CellsOf(g, c.cells)) << c.what;
        int blocked = 0;
        for (float cost : g.Costs(3))
            blocked += cost <= 0.0f ? 1 : 0;
        EXPECT_EQ(blocked, static_cast<int>(c.cells.size())) << c.what;
    }
}

TEST(QuadTreeObstacles, TheWorkerBlocksCellsInEachOverlayAndOverlappingShapesCount)
{
    LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    const std::vector<float> free3 = g.Costs(3);
    auto first = std::make_shared<OwnedBox>(8, 8, 13.5f, 13.5f);  // cells 4..6
    auto second = std::make_shared<OwnedBox>(12, 8, 17.5f, 9.5f); // cells 6..8 of row 4
    g.graph->AddObstacle(first, 2);
    g.graph->AddObstacle(first, 3);
    g.graph->AddObstacle(second, 3);
    ASSERT_TRUE(g.WaitForJobs(3));

    EXPECT_EQ(g.Cost(2, 5, 5), -1.0f);
    EXPECT_EQ(g.Cost(2, 7, 4), 1.0f) << "the second shape stays out of overlay 2";
    EXPECT_EQ(g.Cost(3, 5, 5), -1.0f);
    EXPECT_EQ(g.Cost(3, 6, 4), -2.0f) << "both shapes block the shared cell";
    EXPECT_EQ(g.Cost(3, 8, 4), -1.0f);
    EXPECT_EQ(g.graph->GetCellType(g.Cell(5, 5), nullptr, false), QuadTreeGraph::kCellBlocked);

    // Queued removals, in order behind the additions.
    g.graph->RemoveObstacle(first, 3, false);
    ASSERT_TRUE(g.WaitForJobs(4));
    EXPECT_EQ(g.Cost(3, 5, 5), 1.0f);
    EXPECT_EQ(g.Cost(3, 6, 4), -1.0f) << "the shared cell keeps the second shape's block";
    EXPECT_EQ(g.Cost(2, 5, 5), -1.0f) << "overlay 2 keeps the first shape";
    g.graph->RemoveObstacle(second, 3, true);
    EXPECT_EQ(g.Costs(3), free3);
    g.graph->RemoveObstacle(first, 2, false);
    ASSERT_TRUE(g.WaitForJobs(5));
    EXPECT_EQ(g.Costs(2), free3);
    EXPECT_TRUE(g.graph->GetObstacleCells(*first, 2).empty());
    EXPECT_NE(g.graph->GetCellType(g.Cell(5, 5), nullptr, true), QuadTreeGraph::kCellBlocked);

    // A removal of a shape an overlay never recorded does nothing.
    EXPECT_EQ(g.graph->RemoveObstacleNow(*second, 2), 0);
    EXPECT_EQ(g.Costs(2), free3);
}

TEST(QuadTreeObstacles, AShapeAddedAgainReplacesItsOldCells)
{
    LoadedGraph g;
    OwnedBox shape(8, 8, 9.5f, 9.5f); // cell (4, 4)
    g.graph->AddObstacleNow(shape, 3);
    shape.MoveTo(20, 20, 21.5f, 21.5f); // cell (10, 10)
    g.graph->AddObstacleNow(shape, 3);
    EXPECT_EQ(g.Cost(3, 4, 4), 1.0f) << "the old cell was freed";
    EXPECT_EQ(g.Cost(3, 10, 10), -1.0f);
    g.graph->AddObstacleNow(shape, 3);
    EXPECT_EQ(g.Cost(3, 10, 10), -1.0f) << "the same cells once, not twice";
    g.graph->RemoveObstacleNow(shape, 3);
    EXPECT_EQ(g.Cost(3, 10, 10), 1.0f);
}

TEST(QuadTreeObstacles, BlockingOffAndOnRestoresTheCounts)
{
    LoadedGraph g;
    OwnedBox shape(8, 8, 13.5f, 13.5f);
    const OwnedBox other(12, 8, 17.5f, 9.5f);
    g.graph->AddObstacleNow(shape, 3);
    g.graph->AddObstacleNow(other, 3);
    g.graph->AddObstacleNow(shape, 2);
    const std::vector<float> blocked3 = g.Costs(3), blocked2 = g.Costs(2);

    g.graph->SetObstacleBlocking(shape, 3, false);
    EXPECT_EQ(shape.switches, 1);
    EXPECT_EQ(g.Cost(3, 5, 5), 1.0f);
    EXPECT_EQ(g.Cost(3, 6, 4), -1.0f) << "the other shape still blocks";
    EXPECT_EQ(g.Costs(2), blocked2) << "only the overlay named switches";
    const std::vector<float> off3 = g.Costs(3);
    g.graph->SetObstacleBlocking(shape, 3, false);
    EXPECT_EQ(g.Costs(3), off3) << "switching to the state it has changes nothing";
    EXPECT_EQ(shape.switches, 1);

    // The shape's flag is off now, but overlay 2 still has its blocks.
    g.graph->SetObstacleBlocking(shape, 2, false);
    EXPECT_EQ(g.Cost(2, 5, 5), 1.0f);
    g.graph->SetObstacleBlocking(shape, 3, true);
    g.graph->SetObstacleBlocking(shape, 2, true);
    EXPECT_EQ(g.Costs(3), blocked3);
    EXPECT_EQ(g.Costs(2), blocked2);
    EXPECT_TRUE(shape.IsBlocking());

    // A shape switched off gives back no block it does not hold.
    g.graph->SetObstacleBlocking(shape, 3, false);
    g.graph->RemoveObstacleNow(shape, 3);
    EXPECT_EQ(g.Cost(3, 6, 4), -1.0f) << "the other shape's block stays";
    g.graph->RemoveObstacleNow(other, 3);
    EXPECT_EQ(g.Cost(3, 6, 4), 1.0f);
}

TEST(QuadTreeObstacles, TheRegistrysBlockingSwitchActsOnTheQuadTreeGraphAlone)
{
    LoadedGraph g;
    // A grid graph beside the quad-tree graph on level 0; one shape reaches
    // into both.
    auto owned = std::make_unique<GridGraph>();
    ASSERT_TRUE(owned->SetUp(qlr::AAB(qlr::Vector3(200, 0, 0), qlr::Vector3(300, 100, 10)), 10, 10, 10.0f, 10.0f,
                             5.0f, 5.0f, ENAVFLAG_PASSABLE));
    owned->AddObstacleLayer(3);
    GridGraph* grid = owned.get();
    std::unique_ptr<NavGraph> graph = std::move(owned);
    ASSERT_TRUE(g.registry.Add("GridGraph", graph, 0));
    ASSERT_EQ(g.registry.GetGraphCount(0), 2);
    auto gridCosts = [grid] {
        std::vector<float> costs;
        for (int id = 0; id < grid->GetNodeCount(); ++id)
            costs.push_back(grid->FindObstacleLayer(3)->GetCost(id));
        return costs;
    };

    auto held = std::make_shared<OwnedBox>(120, 4, 236, 30);
    OwnedBox& shape = *held;
    // The quad-tree graph queues the stamp on its worker; the grid graph
    // stamps at once.
    ASSERT_TRUE(g.graph->StartWorker());
    const unsigned ran = g.graph->GetWorker()->GetObstacleJobsRun();
    g.registry.AddObstacle(held, 3);
    ASSERT_TRUE(g.WaitForJobs(ran + 1));
    const std::vector<float> quadBlocked = g.Costs(3), gridBlocked = gridCosts();
    ASSERT_EQ(g.Cost(3, 61, 5), -1.0f);
    ASSERT_NE(std::count(gridBlocked.begin(), gridBlocked.end(), -1.0f), 0);

    g.registry.SetObstacleBlocking(shape, 3, false);
    EXPECT_EQ(g.Costs(3), std::vector<float>(qtobstacles::kSide * qtobstacles::kSide, 1.0f)) << "the quad-tree graph lets its blocks go";
    EXPECT_EQ(gridCosts(), gridBlocked) << "the grid graph keeps its blocks";
    EXPECT_FALSE(shape.IsBlocking());
    EXPECT_EQ(shape.switches, 1);

    g.registry.SetObstacleBlocking(shape, 3, true);
    EXPECT_EQ(g.Costs(3), quadBlocked);
    EXPECT_EQ(gridCosts(), gridBlocked);
    EXPECT_TRUE(shape.IsBlocking());

    // The removal still takes every block out of both.
    g.registry.RemoveObstacle(held, 3);
    ASSERT_TRUE(g.WaitForJobs(ran + 2));
    EXPECT_EQ(g.Costs(3), std::vector<float>(qtobstacles::kSide * qtobstacles::kSide, 1.0f));
    EXPECT_EQ(gridCosts(), std::vector<float>(gridBlocked.size(), 1.0f));
}

TEST(QuadTreeObstacles, AnOverlayIdWithoutAnOverlayChangesNothingAndIsLoggedOnce)
{
    LoadedGraph g;
    OwnedBox shape(8, 8, 13.5f, 13.5f);
    g.graph->AddObstacleNow(shape, 3);
    const std::vector<float> before = g.Costs(3);
    LogCapture log;
    EXPECT_EQ(g.graph->AddObstacleNow(shape, 9), -1);
    g.graph->RemoveObstacleNow(shape, 9);
    g.graph->SetObstacleBlocking(shape, 9, false);
    g.graph->SetObstacleBlocking(shape, 9, false);
    EXPECT_EQ(g.Costs(3), before);
    EXPECT_TRUE(shape.IsBlocking());
    EXPECT_EQ(shape.switches, 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("overlay 9"), std::string::npos) << log.lines[0];
}

TEST(QuadTreeObstacles, AnAdditionWithoutAnOverlayBlocksTheTypeTreeForGood)
{
    LoadedGraph g;
    OwnedBox shape(8, 8, 9.5f, 9.5f); // cell (4, 4)
    ASSERT_EQ(g.graph->GetCellValue(g.Cell(4, 4)), NavGraph::kOpenGround);
    EXPECT_EQ(g.graph->AddObstacleNow(shape, 0), 0);
    EXPECT_EQ(g.graph->GetCellValue(g.Cell(4, 4)), QuadTreeGraph::kCellBlocked);
    EXPECT_EQ(g.graph->GetCellValue(g.Cell(5, 4)), NavGraph::kOpenGround);
    EXPECT_TRUE(g.graph->GetObstacleCells(shape, 0).empty()) << "nothing is recorded";
    g.graph->RemoveObstacleNow(shape, 0);
    g.graph->SetObstacleBlocking(shape, 0, false);
    EXPECT_EQ(g.graph->GetCellValue(g.Cell(4, 4)), QuadTreeGraph::kCellBlocked);
    EXPECT_EQ(g.graph->GetCellType(g.Cell(4, 4), nullptr, false), QuadTreeGraph::kCellBlocked);
    EXPECT_FALSE(g.graph->SetCellTypeAt(-1, 1));
}

TEST(QuadTreeObstacles, AUnitsOwnShapeAloneLeavesItsCellsOpenForThatUnit)
{
    LoadedGraph g;
    const SerialUnit owner(7), stranger(8), nobody(0);
    const OwnedBox own(8, 8, 13.5f, 13.5f, 7);      // cells 4..6
    const OwnedBox others(12, 12, 13.5f, 13.5f, 8); // cell (6, 6)
    g.graph->AddObstacleNow(own, 3);
    g.graph->AddObstacleNow(others, 3);
    struct Case {
        const char* what;
        int column, row;
        const NavUnit* unit;
        bool blocked;
    };
    const Case cases[] = {
        {"its own shape alone", 5, 5, &owner, false},     {"under another unit's shape too", 6, 6, &owner, true},
        {"another unit", 5, 5, &stranger, true},          {"that unit under its own shape", 6, 6, &stranger, true},
        {"a unit without a serial", 5, 5, &nobody, true}, {"no unit", 5, 5, nullptr, true},
        {"outside both", 9, 9, &stranger, false},
    };
    for (const Case& c : cases) {
        const bool blocked =
            g.graph->GetCellType(g.Cell(c.column, c.row), c.unit, false) == QuadTreeGraph::kCellBlocked;
        EXPECT_EQ(blocked, c.blocked) << c.what;
    }
    // Two blocks on a cell are more than the unit's own shape, whatever
    // they are.
    g.graph->RemoveObstacleNow(others, 3);
    g.graph->AddObstacleNow(OwnedBox(10, 10, 11.5f, 11.5f, 8), 3); // cell (5, 5)
    EXPECT_EQ(g.graph->GetCellType(g.Cell(5, 5), &owner, false), QuadTreeGraph::kCellBlocked);
}

TEST(QuadTreeObstacles, AStoppedWorkerLeavesItsQueuedJobsUnrun)
{
    auto shape = std::make_shared<OwnedBox>(8, 8, 13.5f, 13.5f);
    {
        LoadedGraph g;
        ASSERT_TRUE(g.graph->StartWorker());
        NavWorkerThread* worker = g.graph->GetWorker();
        qlr::CEvent entered(true, false), release(true, false);
        worker->GetScheduler().AddJob(new GateJob(worker->GetScheduler(), entered, release), -10.0f, true);
        worker->Wake();
        ASSERT_EQ(qlr::CThread::WaitForSingle(entered, 60000), 0);
        for (int i = 0; i < 4; ++i)
            g.graph->AddObstacle(shape, 3);
        g.graph->RemoveObstacle(shape, 2, false);
        EXPECT_GT(shape.use_count(), 1) << "the queued jobs hold the shape";
        worker->RequestStop();
        release.Set();
        worker->Stop();
        EXPECT_FALSE(worker->IsRunning());
        EXPECT_EQ(worker->GetObstacleJobsRun(), 0u);
        EXPECT_EQ(g.Cost(3, 5, 5), 1.0f);
        // The graph goes with its jobs still queued.
    }
    EXPECT_EQ(shape.use_count(), 1) << "the jobs were destroyed with the worker";
}

TEST(QuadTreeObstacles, ShapesThatAffectClustersRebuildThemEvenWhenTheyCoverNoCell)
{
    LoadedGraph g;
    ClusterGraph* clusters = g.graph->GetClusterGraph();
    ASSERT_NE(clusters, nullptr);
    const OwnedBox tiny(9.9f, 9.9f, 10.1f, 10.1f, 0, true); // covers no test point
    const OwnedBox plain(8, 8, 13.5f, 13.5f);
    g.graph->AddObstacleNow(tiny, 3);
    g.graph->AddObstacleNow(plain, 3);
    EXPECT_TRUE(g.graph->GetObstacleCells(tiny, 3).empty());
    EXPECT_EQ(clusters->GetObstacleClusters(tiny), std::vector<int>{0});
    EXPECT_TRUE(clusters->GetObstacleClusters(plain).empty()) << "a shape that leaves the clusters alone";

    // The removal of a shape without a record has nothing to rebuild; the
    // removal of a recorded one takes its clusters back.
    g.graph->RemoveObstacleNow(tiny, 3);
    EXPECT_EQ(clusters->GetObstacleClusters(tiny), std::vector<int>{0});
    const OwnedBox wide(8, 8, 13.5f, 13.5f, 0, true);
    g.graph->AddObstacleNow(wide, 2);
    ASSERT_EQ(clusters->GetObstacleClusters(wide), std::vector<int>{0});
    g.graph->RemoveObstacleNow(wide, 2);
    EXPECT_TRUE(clusters->GetObstacleClusters(wide).empty());
}

namespace {

// Moving obstacles over one cell centre; remembers what it was asked.
class OneCellTest : public NavDynamicTest {
public:
    explicit OneCellTest(qlr::Vector3 blocked) : m_blocked(blocked) {}
    bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit, float speedRatio) const override
    {
        ++asked;
        lastUnit = unit;
        lastRatio = speedRatio;
        return !(point.x == m_blocked.x && point.y == m_blocked.y);
    }

    mutable int asked = 0;
    mutable const NavUnit* lastUnit = nullptr;
    mutable float lastRatio = -1.0f;

private:
    qlr::Vector3 m_blocked;
};

} // namespace

TEST(QuadTreeObstacles, TheDynamicTestBlocksCellsForTheQueriesThatAskForIt)
{
    LoadedGraph g;
    const int cell = g.Cell(5, 5), next = g.Cell(6, 5);
    OneCellTest test(qlr::Vector3(11, 11, 0)); // the centre of (5, 5)
    const SerialUnit unit(3);
    EXPECT_NE(g.graph->GetCellType(cell, &unit, false, true), QuadTreeGraph::kCellBlocked) << "no test set yet";
    g.graph->SetDynamicTest(&test);
    EXPECT_EQ(g.graph->GetCellType(cell, &unit, false, true), QuadTreeGraph::kCellBlocked);
    ASSERT_NE(test.lastUnit, nullptr);
    EXPECT_EQ(test.lastUnit->GetNavSerial(), 3u) << "the asking unit is handed to the test";
    EXPECT_EQ(test.lastRatio, 0.0f);
    EXPECT_EQ(g.graph->GetCellType(cell, &unit, false, false), NavGraph::kOpenGround);
    EXPECT_EQ(g.graph->GetCellType(next, &unit, false, true), NavGraph::kOpenGround);

    // The request's second option asks for it (the default does).
    auto reaches = [&](const MoveRequest& request) {
        NeighbourLink links[NeighbourLink::kBufferSize];
        const int n = g.graph->GetNeighbours(next, links, &unit, request);
        return std::any_of(links, links + n, [&](const NeighbourLink& l) { return l.to.nodeId == cell; });
    };
    MoveRequest plain;
    plain.SetFlag(MoveRequest::kWeightHeuristic, false);
    EXPECT_FALSE(reaches(MoveRequest()));
    EXPECT_TRUE(reaches(plain));
    const int asked = test.asked;
    EXPECT_EQ(g.graph->FindNode(qlr::Vector3(11, 11, 0), 0.0f, -1.0f, &unit, false, false, plain), cell);
    EXPECT_EQ(test.asked, asked) << "a query that does not ask leaves the test alone";
    EXPECT_EQ(g.graph->FindNode(qlr::Vector3(11, 11, 0), 0.0f, -1.0f, &unit, false, false, MoveRequest()), -1);
    g.graph->SetDynamicTest(nullptr);
}

TEST(QuadTreeObstacles, AnImmediateRemovalVoidsTheShapesJobsStillQueued)
{
    LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    NavWorkerThread* worker = g.graph->GetWorker();
    auto shape = std::make_shared<OwnedBox>(8, 8, 13.5f, 13.5f);
    auto other = std::make_shared<OwnedBox>(30, 30, 33.5f, 33.5f);
    qlr::CEvent entered(true, false), release(true, false);
    worker->GetScheduler().AddJob(new GateJob(worker->GetScheduler(), entered, release), -10.0f, true);
    worker->Wake();
    ASSERT_EQ(qlr::CThread::WaitForSingle(entered, 60000), 0);
    g.graph->AddObstacle(shape, 3);
    g.graph->AddObstacle(shape, 2);
    g.graph->AddObstacle(other, 3);
    // Taken out of overlay 3 before the worker came to its addition there.
    g.graph->RemoveObstacle(shape, 3, true);
    g.graph->AddObstacle(shape, 3); // queued after the removal: it stands
    g.graph->AddObstacle(other, 2);
    g.graph->RemoveObstacle(other, 2, true);
    release.Set();
    ASSERT_TRUE(g.WaitForJobs(5));
    EXPECT_EQ(g.Cost(3, 5, 5), -1.0f) << "the addition queued after the removal ran";
    EXPECT_EQ(g.Cost(2, 5, 5), -1.0f) << "another overlay's job is not voided";
    EXPECT_EQ(g.Cost(3, 15, 15), -1.0f);
    EXPECT_EQ(g.Cost(2, 15, 15), 1.0f) << "the voided addition left no block behind";
    EXPECT_TRUE(g.graph->GetObstacleCells(*other, 2).empty());
}

TEST(QuadTreeObstacles, ALeaseAnswersForItsShapeUntilWithdrawnAndThenFromWhatItCopied)
{
    auto guard = std::make_shared<qlr::CMutex>();
    OwnedBox shape(8, 8, 13.5f, 13.5f, 7, true);
    StampShapeLease lease(shape, guard);
    EXPECT_EQ(lease.GetSerial(), shape.GetSerial()) << "the graphs' records are the shape's";
    EXPECT_TRUE(lease.IsPresent());
    EXPECT_FALSE(lease.IsPointClear(qlr::Vector3(10, 10, 0), nullptr));
    EXPECT_EQ(lease.GetOwnerSerial(), 7u);
    EXPECT_TRUE(lease.AffectsClusters());
    // While the shape is there the lease follows it.
    shape.MoveTo(20, 20, 25.5f, 25.5f);
    qlr::AAB box;
    lease.GetBounds(box);
    EXPECT_EQ(box.min, shape.box.min);
    EXPECT_TRUE(lease.IsPointClear(qlr::Vector3(10, 10, 0), nullptr));

    lease.Withdraw();
    const qlr::AAB withdrawnAt = shape.box;
    shape.MoveTo(40, 40, 45.5f, 45.5f);
    EXPECT_FALSE(lease.IsPresent());
    EXPECT_TRUE(lease.IsPointClear(qlr::Vector3(22, 22, 0), nullptr)) << "clear everywhere once withdrawn";
    lease.GetBounds(box);
    EXPECT_EQ(box.min, withdrawnAt.min);
    EXPECT_EQ(box.max, withdrawnAt.max);
    EXPECT_EQ(lease.GetOwnerSerial(), 7u);
    EXPECT_TRUE(lease.AffectsClusters());
    lease.Withdraw(); // a second withdrawal changes nothing
    EXPECT_FALSE(lease.IsPresent());
    // Abandoned, a lease keeps the copies it made and never reads the
    // shape again.
    {
        auto gone = std::make_unique<OwnedBox>(2, 2, 5.5f, 5.5f, 9);
        StampShapeLease abandoned(*gone, guard);
        gone.reset();
        abandoned.Abandon();
        EXPECT_FALSE(abandoned.IsPresent());
        EXPECT_TRUE(abandoned.IsPointClear(qlr::Vector3(3, 3, 0), nullptr));
        abandoned.GetBounds(box);
        EXPECT_EQ(box.min.x, 2.0f);
        EXPECT_EQ(abandoned.GetOwnerSerial(), 9u);
    }

    // A graph adds nothing for a withdrawn lease.
    LoadedGraph g;
    const std::vector<float> free3 = g.Costs(3);
    EXPECT_EQ(g.graph->AddObstacleNow(lease, 3), 0);
    EXPECT_EQ(g.Costs(3), free3);
}

TEST(QuadTreeObstacles, QueuedJobsOutliveTheShapesTheyStampThroughTheirLeases)
{
    LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    NavWorkerThread* worker = g.graph->GetWorker();
    auto guard = std::make_shared<qlr::CMutex>();
    const std::vector<float> free3 = g.Costs(3);
    // One shape already stamped, whose removal is queued as it goes; one
    // whose stamp is still queued when it goes.
    auto standing = std::make_unique<OwnedBox>(8, 8, 13.5f, 13.5f);
    auto late = std::make_unique<OwnedBox>(30, 30, 33.5f, 33.5f);
    auto standingLease = std::make_shared<StampShapeLease>(*standing, guard);
    auto lateLease = std::make_shared<StampShapeLease>(*late, guard);
    g.registry.AddObstacle(standingLease, 3);
    ASSERT_TRUE(g.WaitForJobs(1));
    ASSERT_EQ(g.Cost(3, 5, 5), -1.0f);

    qlr::CEvent entered(true, false), release(true, false);
    worker->GetScheduler().AddJob(new GateJob(worker->GetScheduler(), entered, release), -10.0f, true);
    worker->Wake();
    ASSERT_EQ(qlr::CThread::WaitForSingle(entered, 60000), 0);
    g.registry.AddObstacle(lateLease, 3);
    standingLease->Withdraw();
    g.registry.RemoveObstacle(standingLease, 3);
    lateLease->Withdraw();
    // The owners are gone, and so are their hands on the leases: only the
    // queued jobs hold them now.
    standing.reset();
    late.reset();
    standingLease.reset();
    lateLease.reset();
    release.Set();
    ASSERT_TRUE(g.WaitForJobs(3));
    EXPECT_EQ(g.Costs(3), free3) << "the withdrawn shape's stamp came to nothing; the removal freed the other's cells";
}
