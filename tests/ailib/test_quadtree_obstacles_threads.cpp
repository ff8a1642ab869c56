// The quad-tree graph's worker drains obstacle jobs while the main thread
// queues more, takes shapes out at once and switches their blocking, and a
// third thread reads cell types, neighbours and the cluster graph (whose
// entrances the shapes that affect clusters rebuild): nothing races, and once
// the last queued removals have run every overlay is free again.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/ClusterGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/StampShapeLease.h"
#include "core/qlr_thread.h"
#include "quadtree_obstacle_fixture.h"

using qtobstacles::LoadedGraph;
using qtobstacles::OwnedBox;
using qtobstacles::SerialUnit;

TEST(QuadTreeObstacleThreads, MainThreadChangesWhileTheWorkerDrainsLeaveTheOverlaysConsistent)
{
    LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    const std::vector<float> free2 = g.Costs(2), free3 = g.Costs(3);
    std::vector<std::shared_ptr<OwnedBox>> shapes;
    for (int i = 0; i < 12; ++i) {
        const float x = 6.0f + 7.0f * static_cast<float>(i % 4), y = 6.0f + 9.0f * static_cast<float>(i / 4);
        // Neighbours overlap; every third belongs to unit 5, every fourth
        // rebuilds the clusters it touches.
        shapes.push_back(std::make_shared<OwnedBox>(x, y, x + 10.0f, y + 6.0f, i % 3 == 0 ? 5u : 0u, i % 4 == 0));
    }

    std::atomic<bool> done{false};
    std::thread reader([&] {
        const SerialUnit unit(5);
        const MoveRequest request;
        NeighbourLink links[NeighbourLink::kBufferSize];
        while (!done.load()) {
            for (int row = 2; row < 34; row += 3)
                for (int column = 2; column < 34; column += 3) {
                    g.graph->GetCellType(g.Cell(column, row), &unit, true);
                    g.graph->GetNeighbours(g.Cell(column, row), links, nullptr, request);
                }
            // The cluster graph's lock before the grid's, as the rebuild.
            g.graph->GetClusterGraph()->FindNode(qlr::Vector3(21, 21, 0), 0.0f, -1.0f, nullptr, false, false,
                                                 request);
        }
    });

    unsigned queued = 0;
    for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            g.graph->AddObstacle(shapes[i], 3);
            g.graph->AddObstacle(shapes[i], 2);
            queued += 2;
            switch ((i + static_cast<size_t>(round)) % 3) {
            case 0:
                // May run before or after the worker's addition of it.
                g.graph->RemoveObstacle(shapes[i], 3, true);
                break;
            case 1:
                g.graph->RemoveObstacle(shapes[i], 2, false);
                ++queued;
                break;
            default:
                g.graph->SetObstacleBlocking(*shapes[i], 3, round % 2 == 0);
                break;
            }
        }
    }
    // The last word on every shape, queued behind everything else.
    for (const std::shared_ptr<OwnedBox>& shape : shapes) {
        g.graph->RemoveObstacle(shape, 3, false);
        g.graph->RemoveObstacle(shape, 2, false);
        queued += 2;
    }
    EXPECT_TRUE(g.WaitForJobs(queued));
    done.store(true);
    reader.join();

    EXPECT_EQ(g.graph->GetWorker()->GetObstacleJobsRun(), queued);
    EXPECT_EQ(g.Costs(3), free3);
    EXPECT_EQ(g.Costs(2), free2);
    for (const std::shared_ptr<OwnedBox>& shape : shapes) {
        EXPECT_TRUE(g.graph->GetObstacleCells(*shape, 3).empty());
        EXPECT_TRUE(g.graph->GetObstacleCells(*shape, 2).empty());
    }
}

TEST(QuadTreeObstacleThreads, ShapesThatMoveAndGoWhileTheirLeasedJobsAreQueuedRaceWithNothing)
{
    LoadedGraph g;
    ASSERT_TRUE(g.graph->StartWorker());
    const std::vector<float> free3 = g.Costs(3);
    // The lock the shapes' owner holds while it moves them, as the
    // pathfinder holds its obstacle lock.
    auto guard = std::make_shared<qlr::CMutex>();
    unsigned queued = 0;
    for (int round = 0; round < 300; ++round) {
        const float x = 4.0f + 5.0f * static_cast<float>(round % 10), y = 4.0f + 7.0f * static_cast<float>(round % 7);
        auto shape = std::make_unique<OwnedBox>(x, y, x + 9.0f, y + 5.0f, round % 2 == 0 ? 3u : 0u, round % 5 == 0);
        auto lease = std::make_shared<StampShapeLease>(*shape, guard);
        g.registry.AddObstacle(lease, 3);
        ++queued;
        {
            // Moved while its stamp may be running.
            guard->Lock();
            shape->MoveTo(x + 2.0f, y + 1.0f, x + 11.0f, y + 6.0f);
            guard->Unlock();
        }
        if (round % 3 == 0) {
            g.registry.RemoveObstacle(lease, 3);
            g.registry.AddObstacle(lease, 3);
            queued += 2;
        }
        // It goes: withdrawn, its removal queued (every other one taken out
        // at once), and the shape destroyed with the jobs still queued.
        lease->Withdraw();
        const bool immediate = round % 2 == 1;
        g.registry.RemoveObstacle(lease, 3, immediate);
        queued += immediate ? 0 : 1;
        shape.reset();
    }
    EXPECT_TRUE(g.WaitForJobs(queued));
    EXPECT_EQ(g.graph->GetWorker()->GetObstacleJobsRun(), queued);
    EXPECT_EQ(g.Costs(3), free3);
}
