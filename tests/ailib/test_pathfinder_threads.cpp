#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/NavPath.h"
#include "AILib/PathCursor.h"
#include "AILib/Pathfinder.h"
#include "AILib/SphereObstacleShape.h"
#include "ailib/pathfinder_fixture.h"
#include "core/qlr_thread.h"
#include "support/ai_layers.h"

namespace {

using pftest::At;
using qlr::Vector3;

// 16 x 16 inner cells with two walls that most straight legs cross.
std::vector<std::string> WalledMap()
{
    std::vector<std::string> lines;
    const std::string border(20, '#');
    lines.push_back(border);
    lines.push_back(border);
    for (int row = 15; row >= 0; --row) {
        std::string line = "##";
        for (int column = 0; column < 16; ++column) {
            const bool wall = (column == 5 && row >= 3 && row <= 13) || (column == 10 && row >= 1 && row <= 11);
            line += wall ? '#' : '.';
        }
        line += "##";
        lines.push_back(line);
    }
    lines.push_back(border);
    lines.push_back(border);
    return lines;
}

// Waits (bounded) until the thread has nothing left to do.
bool WaitIdle(const Pathfinder& pathfinder)
{
    for (int spin = 0; spin < 20000; ++spin) {
        if (pathfinder.IsIdle())
            return true;
        qlr::CThread::Sleep(1);
    }
    return pathfinder.IsIdle();
}

// A small deterministic sequence for the units' choices.
struct Sequence {
    unsigned state = 12345u;
    int Next(int range)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range));
    }
};

} // namespace

// Units request, follow, repair and hand back paths on the main thread
// while the pathfinder's thread builds them and runs their searches, and
// obstacles move, stand still long enough to be stamped and release the
// paths they block. The world's clock moves only while the thread is idle.
TEST(PathfinderThreads, UnitsRequestRepairAndReleasePathsWhileObstaclesMove)
{
    pftest::GraphSetup graphs(WalledMap());
    ailayers::AIWorld ai;
    Pathfinder* pathfinder = ai.GivePathfinder<Pathfinder>();
    pathfinder->SetRegistry(Pathfinder::kGroundClass, &graphs.registry);
    ASSERT_TRUE(pathfinder->Start(Pathfinder::kStartValue));

    constexpr int kUnits = 8;
    std::vector<std::unique_ptr<pftest::PathAgent>> units;
    std::vector<NavPath*> paths(kUnits, nullptr);
    std::vector<PathCursor> cursors;
    for (int i = 0; i < kUnits; ++i) {
        units.push_back(std::make_unique<pftest::PathAgent>(At(i, i)));
        cursors.emplace_back(units.back()->object);
    }
    // Two of them carry an obstacle that wanders and stands still in turns.
    for (int i = 0; i < 2; ++i)
        units[i]->object->AddObstacle(new SphereObstacleShape(At(i, i), 6.0f, nullptr), 2,
                                      units[i]->object->GetCurrentMode());

    Sequence choose;
    float now = 1000.0f;
    int polledSlot = -1;
    int built = 0;
    std::vector<PathPoint> points;
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < kUnits; ++i) {
            NavPath*& path = paths[i];
            if (!path) {
                path = pathfinder->RequestPath(At(choose.Next(16), choose.Next(16)),
                                               At(choose.Next(16), choose.Next(16)), nullptr, units[i]->object,
                                               pftest::OneLevel());
                cursors[i].Reset();
                continue;
            }
            if (path->IsBusy())
                continue;
            ++built;
            path->Follow(cursors[i]);
            switch (choose.Next(4)) {
            case 0:
                pathfinder->ReleasePath(path);
                path = nullptr;
                break;
            case 1:
                path->CopyPoints(0, points);
                if (!path->IsRepairing() && points.size() >= 2) {
                    path->SetRepairEnds(At(choose.Next(16), choose.Next(16)), points[1].position);
                    path->RequestRepair(0, 1, 0);
                }
                break;
            default:
                break;
            }
        }
        // The carriers wander for a while, then stand.
        if ((round / 40) % 2 == 0)
            for (int i = 0; i < 2; ++i)
                units[i]->Move(At(choose.Next(16), choose.Next(16)), Vector3(0.5f, 0.0f, 0.0f));
        pathfinder->UpdateObstacles();
        Pathfinder::IsSegmentClear(At(0, 8), At(15, 8), units[3]->object, nullptr, 0.0f);
        Pathfinder::IsPointClear(At(choose.Next(16), choose.Next(16)), units[4]->object, 100.0f, nullptr);

        // A polled search beside the paths.
        if (polledSlot < 0) {
            polledSlot = pathfinder->StartSearch(At(0, 15), At(15, 0), graphs.graph, nullptr, units[5]->object,
                                                 pftest::OneLevel(), -1, -1, nullptr, nullptr);
        } else if (pathfinder->IsSearchDone(polledSlot)) {
            delete pathfinder->TakeSearchResult(polledSlot);
            polledSlot = -1;
        } else if (choose.Next(8) == 0) {
            pathfinder->CancelSearch(polledSlot);
            polledSlot = -1;
        }

        if (round % 10 == 9) {
            ASSERT_TRUE(WaitIdle(*pathfinder));
            now += 700.0f;
            ai.SetTime(now);
        }
    }
    EXPECT_GT(built, 0);
    for (NavPath*& path : paths) {
        pathfinder->ReleasePath(path);
        path = nullptr;
    }
    if (polledSlot >= 0)
        pathfinder->CancelSearch(polledSlot);
    ASSERT_TRUE(WaitIdle(*pathfinder));
    EXPECT_EQ(pathfinder->GetOutstandingCount(), 0u);
    EXPECT_EQ(pathfinder->GetActiveSearches(), 0);
    for (int slot = 0; slot < Pathfinder::kSlotCount; ++slot)
        EXPECT_EQ(pathfinder->GetSlotState(slot), SearchSlot::kFree) << slot;
    pathfinder->Stop();
    EXPECT_FALSE(pathfinder->IsBusy());
}
