#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/CellCollector.h"
#include "AILib/NavPath.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/PathCursor.h"
#include "AILib/Pathfinder.h"
#include "AILib/SphereObstacleShape.h"
#include "ailib/pathfinder_fixture.h"
#include "ailib/quadtree_obstacle_fixture.h"
#include "support/ai_layers.h"

namespace {

using qlr::Vector3;

// The AI's world (an index of four cells of 500 over 0..1000) with a real
// pathfinder, not started, whose obstacle step the test runs.
struct PathfinderWorld {
    PathfinderWorld()
    {
        pathfinder = ai.GivePathfinder<pftest::SteppedPathfinder>();
        pathfinder->SetRegistry(Pathfinder::kGroundClass, &graphs.registry);
    }
    void Step(float t)
    {
        ai.SetTime(t);
        pathfinder->UpdateObstacles();
    }
    // How many cells list the shape.
    int CellsListing(const ObstacleShape* shape)
    {
        CellCollector cells;
        ai.manager->GetObjectIndex()->Query(qlr::AAB(0, 0, 0, 1000, 1000, 0), &cells);
        int count = 0;
        for (int i = 0; i < cells.GetResultCount(); ++i) {
            const auto& list = cells.GetResult(i)->GetObstacles();
            for (unsigned k = 0; k < list.Count(); ++k)
                count += list[k].shape == shape ? 1 : 0;
        }
        return count;
    }

    pftest::GraphSetup graphs;
    ailayers::AIWorld ai;
    pftest::SteppedPathfinder* pathfinder = nullptr;
};

// A circle that never finds a way round itself; counts the tries.
struct NoDetourShape : SphereObstacleShape {
    NoDetourShape(const Vector3& centre, float radius) : SphereObstacleShape(centre, radius, nullptr) {}
    void FindDetour(const Vector3&, const Vector3&, float, std::vector<Vector3>&) const override { ++detours; }
    mutable int detours = 0;
};

} // namespace

TEST(PathfinderObstacles, AShapeStillFor2500MsIsStampedAndMovingLiftsItOut)
{
    struct Case {
        const char* what;
        Vector3 drift;
        bool stamped;
    };
    const Case cases[] = {
        {"standing", Vector3(0, 0, 0), true},
        {"drifting 8 units", Vector3(8, 0, 0), true},
        {"moving 8.1 units", Vector3(8.1f, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathfinderWorld w;
        SphereObstacleShape shape(Vector3(40, 40, 0), 5.0f, nullptr);
        w.pathfinder->AddObstacle(&shape);
        w.Step(1000.0f); // first sight: filed where it is
        w.Step(1100.0f); // the stand-still starts
        shape.SetCentre(Vector3(40, 40, 0) + c.drift);
        w.Step(3599.0f);
        EXPECT_FALSE(w.pathfinder->FindObstacle(&shape)->applied);
        w.Step(3600.0f);
        EXPECT_EQ(w.pathfinder->FindObstacle(&shape)->applied, c.stamped);
        // Stamped, the graphs carry it: the dynamic tests pass it over.
        EXPECT_EQ(shape.IsBlocking(), !c.stamped);
        EXPECT_EQ(Pathfinder::IsPointClear(Vector3(40, 40, 0) + c.drift, nullptr, 0.0f, nullptr), c.stamped);
        // Moving again lifts it out of the graphs.
        shape.SetCentre(Vector3(60, 40, 0));
        w.Step(3700.0f);
        EXPECT_FALSE(w.pathfinder->FindObstacle(&shape)->applied);
        EXPECT_TRUE(shape.IsBlocking());
        EXPECT_FALSE(Pathfinder::IsPointClear(Vector3(60, 40, 0), nullptr, 0.0f, nullptr));
        EXPECT_EQ(w.pathfinder->RemoveObstacle(&shape), 0);
    }
}

TEST(PathfinderObstacles, AStampedShapeReleasesThePathsOfOthersThatItBlocks)
{
    PathfinderWorld w;
    using pftest::At;
    pftest::PathAgent owner(At(3, 0)), other(At(0, 0)), same(At(0, 7));
    auto* shape = new SphereObstacleShape(At(3, 0), 5.0f, nullptr);
    owner.object->AddObstacle(shape, 2, owner.object->GetCurrentMode());
    // Straight along the bottom row through the shape: one path of another
    // unit, one of the shape's owner; a third path passes far from it.
    NavPath* blocked = w.pathfinder->RequestPath(At(0, 0), At(7, 0), nullptr, other.object,
                                                 pftest::OneLevel());
    NavPath* own = w.pathfinder->RequestPath(At(0, 0), At(7, 0), nullptr, owner.object,
                                             pftest::OneLevel());
    NavPath* clear = w.pathfinder->RequestPath(At(0, 7), At(7, 7), nullptr, same.object,
                                               pftest::OneLevel());
    w.pathfinder->RunPass();
    ASSERT_FALSE(blocked->IsBusy());
    w.Step(1000.0f);
    w.Step(1100.0f);
    w.Step(3600.0f);
    ASSERT_TRUE(w.pathfinder->FindObstacle(shape)->applied);
    EXPECT_TRUE(blocked->IsStopped());
    EXPECT_FALSE(own->IsStopped());
    EXPECT_FALSE(clear->IsStopped());
    PathCursor cursor(other.object);
    EXPECT_FALSE(blocked->Follow(cursor));
    for (NavPath* path : {blocked, own, clear})
        w.pathfinder->ReleasePath(path);
}

TEST(PathfinderObstacles, ARemovedShapeLeavesTheCellsItWasFiledIn)
{
    PathfinderWorld w;
    // Far from the origin, removed before any obstacle step.
    SphereObstacleShape shape(Vector3(700, 700, 0), 10.0f, nullptr);
    w.pathfinder->AddObstacle(&shape);
    EXPECT_EQ(w.CellsListing(&shape), 1);
    EXPECT_EQ(w.pathfinder->RemoveObstacle(&shape), 0);
    EXPECT_EQ(w.CellsListing(&shape), 0);
    EXPECT_EQ(w.pathfinder->RemoveObstacle(&shape), -1);

    // Moved across a cell border: refiled, and removed from both.
    SphereObstacleShape moving(Vector3(480, 100, 0), 10.0f, nullptr);
    w.pathfinder->AddObstacle(&moving);
    w.Step(100.0f);
    EXPECT_EQ(w.CellsListing(&moving), 1);
    moving.SetCentre(Vector3(495, 100, 0));
    w.Step(200.0f);
    EXPECT_EQ(w.CellsListing(&moving), 2);
    moving.SetCentre(Vector3(700, 100, 0));
    w.Step(300.0f);
    EXPECT_EQ(w.CellsListing(&moving), 1);
    w.pathfinder->RemoveObstacle(&moving);
    EXPECT_EQ(w.CellsListing(&moving), 0);
}

TEST(PathfinderObstacles, TheClearanceQueriesAnswerForTheAskingObject)
{
    PathfinderWorld w;
    pftest::PathAgent owner(Vector3(100, 100, 0)), asking(Vector3(10, 100, 0));
    auto* shape = new SphereObstacleShape(Vector3(100, 100, 0), 10.0f, nullptr);
    owner.object->AddObstacle(shape, 2, owner.object->GetCurrentMode());
    const Vector3 west(60, 100, 0), east(140, 100, 0);
    EXPECT_FALSE(Pathfinder::IsPointClear(Vector3(100, 100, 0), asking.object, 0.0f, nullptr));
    EXPECT_TRUE(Pathfinder::IsPointClear(Vector3(100, 100, 0), owner.object, 0.0f, nullptr));
    std::pair<Vector3, Vector3> hits;
    EXPECT_FALSE(Pathfinder::IsSegmentClear(west, east, asking.object, &hits, 0.0f));
    EXPECT_NEAR(hits.first.x, 90.0f, 0.5f);
    EXPECT_NEAR(hits.second.x, 110.0f, 0.5f);
    EXPECT_TRUE(Pathfinder::IsSegmentClear(west, east, owner.object, nullptr, 0.0f));
    EXPECT_TRUE(Pathfinder::IsSegmentClear(Vector3(60, 150, 0), Vector3(140, 150, 0), asking.object, nullptr, 0.0f));

    // A dead object's segment is clear.
    asking.object->SetHealth(0.0f);
    EXPECT_TRUE(Pathfinder::IsSegmentClear(west, east, asking.object, nullptr, 0.0f));
    asking.object->SetHealth(1.0f);

    // A moving owner's shape is tested where it will be: after 10 ms at 3
    // units per ms it stands 30 units further east.
    owner.Move(Vector3(100, 100, 0), Vector3(3, 0, 0));
    EXPECT_TRUE(Pathfinder::IsPointClear(Vector3(100, 100, 0), asking.object, 10.0f, nullptr));
    EXPECT_FALSE(Pathfinder::IsPointClear(Vector3(130, 100, 0), asking.object, 10.0f, nullptr));
    // Cells given: only they are looked at.
    std::vector<ObjectIndexCell*> none;
    EXPECT_TRUE(Pathfinder::IsPointClear(Vector3(130, 100, 0), asking.object, 10.0f, &none));
}

TEST(PathfinderObstacles, FixPathDropsPointsInsideShapesAndDetoursEachShapeOnce)
{
    PathfinderWorld w;
    pftest::PathAgent asking(Vector3(10, 10, 0));
    SphereObstacleShape first(Vector3(100, 100, 0), 10.0f, nullptr);
    SphereObstacleShape second(Vector3(300, 100, 0), 10.0f, nullptr);
    w.pathfinder->AddObstacle(&first);
    w.pathfinder->AddObstacle(&second);

    // Points inside a shape go; the others keep their order.
    std::vector<Vector3> points = {Vector3(100, 50, 0), Vector3(100, 100, 0), Vector3(200, 50, 0),
                                   Vector3(300, 101, 0), Vector3(400, 50, 0)};
    Pathfinder::FixPath(points, asking.object);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 100.0f);
    EXPECT_EQ(points[1].x, 200.0f);
    EXPECT_EQ(points[2].x, 400.0f);

    // A leg through both shapes: a detour round each, the ends kept, and
    // every new leg clear of both.
    points = {Vector3(0, 100, 0), Vector3(400, 100, 0)};
    Pathfinder::FixPath(points, asking.object);
    ASSERT_GT(points.size(), 2u);
    EXPECT_EQ(points.front().x, 0.0f);
    EXPECT_EQ(points.back().x, 400.0f);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        EXPECT_TRUE(Pathfinder::IsSegmentClear(points[i], points[i + 1], asking.object, nullptr, 0.0f)) << i;
    w.pathfinder->RemoveObstacle(&first);
    w.pathfinder->RemoveObstacle(&second);

    // A shape that finds no way round is asked once: the leg stays as it
    // is and the walk moves on.
    NoDetourShape stubborn(Vector3(100, 100, 0), 10.0f);
    w.pathfinder->AddObstacle(&stubborn);
    points = {Vector3(0, 100, 0), Vector3(200, 100, 0), Vector3(200, 200, 0)};
    Pathfinder::FixPath(points, asking.object);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(stubborn.detours, 1);
    w.pathfinder->RemoveObstacle(&stubborn);
}

TEST(PathfinderObstacles, ShapesAreTestedOnlyWhileBlocking)
{
    PathfinderWorld w;
    SphereObstacleShape shape(Vector3(100, 100, 0), 10.0f, nullptr);
    w.pathfinder->AddObstacle(&shape);
    EXPECT_FALSE(Pathfinder::IsPointClear(Vector3(100, 100, 0), nullptr, 0.0f, nullptr));
    shape.SetBlocking(false);
    EXPECT_FALSE(w.pathfinder->FindObstacle(&shape)->blocking);
    EXPECT_TRUE(Pathfinder::IsPointClear(Vector3(100, 100, 0), nullptr, 0.0f, nullptr));
    // Switched off, it is not timed for stamping either.
    w.Step(100.0f);
    w.Step(200.0f);
    w.Step(5000.0f);
    EXPECT_FALSE(w.pathfinder->FindObstacle(&shape)->applied);
    shape.SetBlocking(true);
    EXPECT_FALSE(Pathfinder::IsPointClear(Vector3(100, 100, 0), nullptr, 0.0f, nullptr));
    w.pathfinder->RemoveObstacle(&shape);
    EXPECT_TRUE(Pathfinder::IsPointClear(Vector3(100, 100, 0), nullptr, 0.0f, nullptr));
}

TEST(PathfinderObstacles, TheGraphsWorkerRunsTheStampsOfStillShapesAndTheirRemovalsRestoreTheCells)
{
    qtobstacles::LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    const NavWorkerThread* worker = g.graph->GetWorker();
    ailayers::AIWorld ai;
    auto* pathfinder = ai.GivePathfinder<pftest::SteppedPathfinder>();
    pathfinder->SetRegistry(Pathfinder::kGroundClass, &g.registry);
    auto step = [&](float t) {
        ai.SetTime(t);
        pathfinder->UpdateObstacles();
    };
    const std::vector<float> free2 = g.Costs(2);
    auto shape = std::make_unique<SphereObstacleShape>(Vector3(40, 40, 0), 5.0f, nullptr);
    pathfinder->AddObstacle(shape.get());
    step(1000.0f);
    step(1100.0f);
    step(3600.0f);
    ASSERT_TRUE(pathfinder->FindObstacle(shape.get())->applied);
    ASSERT_TRUE(g.WaitForJobs(1));
    EXPECT_EQ(g.Cost(2, 20, 20), -1.0f) << "stamped on the worker into the overlay of agent 2";
    EXPECT_EQ(g.Cost(3, 20, 20), 1.0f);

    // Moving lifts it out (a queued removal), standing again stamps it anew.
    shape->SetCentre(Vector3(60, 40, 0));
    step(3700.0f);
    ASSERT_TRUE(g.WaitForJobs(2));
    EXPECT_EQ(g.Costs(2), free2);
    step(3800.0f);
    step(6300.0f);
    ASSERT_TRUE(g.WaitForJobs(3));
    EXPECT_EQ(g.Cost(2, 30, 20), -1.0f);
    EXPECT_EQ(g.Cost(2, 20, 20), 1.0f);

    // Unregistered, the shape leaves the graphs at once, before it goes.
    EXPECT_EQ(pathfinder->RemoveObstacle(shape.get()), 0);
    EXPECT_EQ(g.Costs(2), free2);
    shape.reset();
    EXPECT_EQ(worker->GetObstacleJobsPosted(), 3u);
    EXPECT_EQ(worker->GetObstacleJobsRun(), 3u);
}
