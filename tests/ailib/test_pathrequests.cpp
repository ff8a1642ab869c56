// The path request manager's stand-in: its answers (a free straight line,
// no path, a running search), its 32 slots, searches stepped on the
// navigation worker while the caller polls, cancelled or re-used slots
// whose queued jobs must not touch them, the refinement of a segment and
// the bounds test.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "standins/StandInOctileGraph.h"
#include "standins/StandInPathRequestManager.h"

namespace {

using gamestandins::StandInOctileGraph;
using gamestandins::StandInPathRequestManager;

// 10 x 10 cells with a wall down column 5 from row 0 to row 8: the way
// from the left half to the right half goes round its end in row 9.
std::unique_ptr<StandInOctileGraph> WalledGraph()
{
    std::vector<unsigned char> open(100, 1);
    for (int row = 0; row <= 8; ++row)
        open[std::size_t(5 + row * 10)] = 0;
    return std::make_unique<StandInOctileGraph>(10, 10, open);
}

const qlr::Vector3 kLeft(1.5f, 1.5f, 0.0f);
const qlr::Vector3 kRight(8.5f, 1.5f, 0.0f);

// Polls until the search has ended; bounded, so a search that never ends
// fails the test instead of holding it.
bool PollUntilDone(const StandInPathRequestManager& manager, int id)
{
    for (int i = 0; i < 20000; ++i) {
        if (manager.IsDone(id))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The path leads from the start's cell to the goal's through open cells,
// one step (straight or diagonal) at a time.
void ExpectWalk(const StandInOctileGraph& graph, const std::vector<qlr::Vector3>& points, const qlr::Vector3& from,
                const qlr::Vector3& to)
{
    ASSERT_GE(points.size(), 2u);
    EXPECT_FLOAT_EQ(points.front().x, from.x);
    EXPECT_FLOAT_EQ(points.front().y, from.y);
    EXPECT_FLOAT_EQ(points.back().x, to.x);
    EXPECT_FLOAT_EQ(points.back().y, to.y);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(graph.IsOpen(int(std::floor(points[i].x)), int(std::floor(points[i].y)))) << "point " << i;
        if (i > 0) {
            EXPECT_LE(std::fabs(points[i].x - points[i - 1].x), 1.0f) << "step " << i;
            EXPECT_LE(std::fabs(points[i].y - points[i - 1].y), 1.0f) << "step " << i;
        }
    }
}

TEST(PathRequestManager, TheAnswersOfARequest)
{
    auto graph = WalledGraph();
    StandInPathRequestManager manager(graph.get(), nullptr);
    const MoveRequest request;
    struct Case {
        const char* what;
        qlr::Vector3 from, to;
        int answer; // -2, -1, or 0 for a search
    } cases[] = {
        {"a free straight line", kLeft, qlr::Vector3(1.5f, 8.5f, 0.0f), PathRequestManager::kStraightLineFree},
        {"a goal in the wall", kLeft, qlr::Vector3(5.5f, 3.5f, 0.0f), PathRequestManager::kNoPath},
        {"a start off the graph", qlr::Vector3(-4.0f, 1.5f, 0.0f), kRight, PathRequestManager::kNoPath},
        {"round the wall", kLeft, kRight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = manager.RequestPath(c.from, c.to, nullptr, request);
        if (c.answer < 0) {
            EXPECT_EQ(id, c.answer);
            continue;
        }
        ASSERT_GE(id, 0);
        ASSERT_TRUE(manager.IsDone(id));
        const std::vector<qlr::Vector3> points = manager.GetPathPoints(id);
        ExpectWalk(*graph, points, c.from, c.to);
        // It went round the wall's end.
        bool roundTheEnd = false;
        for (const qlr::Vector3& point : points)
            roundTheEnd = roundTheEnd || point.y > 9.0f;
        EXPECT_TRUE(roundTheEnd);
        manager.Release(id);
        EXPECT_FALSE(manager.IsDone(id));
        EXPECT_TRUE(manager.GetPathPoints(id).empty());
    }
    EXPECT_EQ(manager.GetTakenSlots(), 0);

    StandInPathRequestManager noGraph(nullptr, nullptr);
    EXPECT_EQ(noGraph.RequestPath(kLeft, kRight, nullptr, request), PathRequestManager::kNoPath);
}

TEST(PathRequestManager, ThirtyTwoSlotsAreTakenUntilReleasedOrCancelled)
{
    auto graph = WalledGraph();
    StandInPathRequestManager manager(graph.get(), nullptr);
    const MoveRequest request;
    std::vector<int> ids;
    for (int i = 0; i < StandInPathRequestManager::kSlots; ++i)
        ids.push_back(manager.RequestPath(kLeft, kRight, nullptr, request));
    for (int i = 0; i < StandInPathRequestManager::kSlots; ++i)
        EXPECT_EQ(ids[std::size_t(i)], i);
    EXPECT_EQ(manager.RequestPath(kLeft, kRight, nullptr, request), PathRequestManager::kNoPath);
    manager.Release(7);
    manager.Cancel(20);
    EXPECT_EQ(manager.GetTakenSlots(), 30);
    EXPECT_EQ(manager.RequestPath(kLeft, kRight, nullptr, request), 7);
    EXPECT_EQ(manager.RequestPath(kLeft, kRight, nullptr, request), 20);
    // Ids that name no slot are nobody's.
    for (int id : {-1, -2, 32, 1000}) {
        EXPECT_FALSE(manager.IsDone(id));
        manager.Release(id);
        manager.Cancel(id);
    }
    EXPECT_EQ(manager.GetTakenSlots(), 32);
}

// Searches stepped on the worker while the main thread polls: each comes
// back as the search made at once would, however the threads run.
TEST(PathRequestManager, SearchesRunOnTheWorkerAndArePolled)
{
    auto graph = WalledGraph();
    NavWorkerThread worker(graph.get());
    ASSERT_TRUE(worker.StartWorker());
    const MoveRequest request;
    std::vector<qlr::Vector3> expected;
    {
        StandInPathRequestManager direct(graph.get(), nullptr);
        const int id = direct.RequestPath(kLeft, kRight, nullptr, request);
        ASSERT_GE(id, 0);
        expected = direct.GetPathPoints(id);
    }
    {
        StandInPathRequestManager manager(graph.get(), &worker);
        std::vector<int> ids;
        for (int i = 0; i < 6; ++i)
            ids.push_back(manager.RequestPath(kLeft, kRight, nullptr, request));
        for (int id : ids) {
            ASSERT_GE(id, 0);
            ASSERT_TRUE(PollUntilDone(manager, id)) << id;
            const std::vector<qlr::Vector3> points = manager.GetPathPoints(id);
            ASSERT_EQ(points.size(), expected.size()) << id;
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << id;
                EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << id;
            }
            manager.Release(id);
        }

        // A slot cancelled while its search may still be queued and taken
        // again at once answers the new search, not the old one.
        const qlr::Vector3 low(1.5f, 8.5f, 0.0f);
        for (int round = 0; round < 20; ++round) {
            const int first = manager.RequestPath(kLeft, kRight, nullptr, request);
            ASSERT_GE(first, 0);
            manager.Cancel(first);
            const int again = manager.RequestPath(low, kRight, nullptr, request);
            ASSERT_EQ(again, first);
            ASSERT_TRUE(PollUntilDone(manager, again));
            ExpectWalk(*graph, manager.GetPathPoints(again), low, kRight);
            manager.Release(again);
        }
        // The manager goes with searches still queued: their jobs find
        // their slots gone stale and end.
        for (int i = 0; i < 8; ++i)
            manager.RequestPath(kLeft, kRight, nullptr, request);
    }
    worker.Stop();
}

TEST(PathRequestManager, ASegmentIsRefinedIntoGraphPoints)
{
    auto graph = WalledGraph();
    const StandInPathRequestManager manager(graph.get(), nullptr);
    const qlr::Vector3 low(1.5f, 8.5f, 0.0f);
    std::vector<qlr::Vector3> free = manager.RefineSegment(kLeft, low, nullptr);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_FLOAT_EQ(free[1].y, low.y);
    // Round the wall: the segment's own ends first and last.
    const qlr::Vector3 a(1.2f, 1.7f, 0.0f), b(8.9f, 1.1f, 0.0f);
    ExpectWalk(*graph, manager.RefineSegment(a, b, nullptr), a, b);
    // Into the wall, or without a graph: nothing to give.
    EXPECT_TRUE(manager.RefineSegment(kLeft, qlr::Vector3(5.5f, 2.5f, 0.0f), nullptr).empty());
    EXPECT_TRUE(StandInPathRequestManager(nullptr, nullptr).RefineSegment(kLeft, kRight, nullptr).empty());
}

TEST(PathRequestManager, TheBoundsTestIsOnTheGroundPlane)
{
    auto graph = WalledGraph();
    const StandInPathRequestManager manager(graph.get(), nullptr);
    struct Case {
        qlr::Vector3 point;
        bool inside;
    } cases[] = {{qlr::Vector3(0.0f, 0.0f, 0.0f), true},      {qlr::Vector3(10.0f, 10.0f, 500.0f), true},
                 {qlr::Vector3(5.0f, 5.0f, -3.0f), true},     {qlr::Vector3(-0.1f, 5.0f, 0.0f), false},
                 {qlr::Vector3(5.0f, 10.5f, 0.0f), false}};
    for (const Case& c : cases)
        EXPECT_EQ(manager.IsInsideGraph(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_FALSE(StandInPathRequestManager(nullptr, nullptr).IsInsideGraph(kLeft));
}

} // namespace
