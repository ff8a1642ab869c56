#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/NavPath.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "ailib/nav_grid_fixture.h"
#include "ailib/pathfinder_fixture.h"

namespace {

using pftest::At;
using pftest::GraphSetup;
using pftest::OneLevel;
using pftest::SteppedPathfinder;
using qlr::Vector3;

// Runs the search queue until the slot's search is done (bounded).
bool RunUntilDone(SteppedPathfinder& pathfinder, int slot)
{
    for (int pass = 0; pass < 100 && !pathfinder.IsSearchDone(slot); ++pass)
        pathfinder.StepSearches();
    return pathfinder.IsSearchDone(slot);
}

// Paths told apart by their serials, graphs by their sizes (-1: none).
std::int32_t SerialOf(const NavPath* path)
{
    return path ? path->GetSerial() : -1;
}

int NodeCountOf(const NavGraph* graph)
{
    return graph ? graph->GetNodeCount() : -1;
}

// The small map with rows of wall added below, for graphs of other sizes.
std::vector<std::string> TallerMap(int extraRows)
{
    std::vector<std::string> lines = pftest::SmallMap();
    for (int i = 0; i < extraRows; ++i)
        lines.push_back(std::string(lines[0].size(), '#'));
    return lines;
}

} // namespace

TEST(PathfinderSlots, SearchesThatNeedNoSlotOrFindNoNode)
{
    GraphSetup setup;
    pftest::PathAgent nearSighted(At(0, 0), 1, 5.0f);
    struct Case {
        const char* what;
        Vector3 from, to;
        Object* agent;
        int startNode, endNode;
        int answer;
    };
    const Case cases[] = {
        {"a straight walk along the open bottom row", At(0, 0), At(7, 0), nullptr, -1, -1, Pathfinder::kDirect},
        {"both ends in one cell", At(4, 3), At(4, 3) + Vector3(1, 1, 0), nullptr, -1, -1,
         Pathfinder::kDirect},
        {"one node given for both ends", At(4, 3), At(6, 3), nullptr, 27, 27, Pathfinder::kDirect},
        {"the start inside the wall, nothing open within reach", At(5, 3), At(0, 0), nearSighted.object, -1,
         -1, Pathfinder::kNoSearch},
        {"no graph", At(0, 0), At(7, 7), nullptr, -1, -1, Pathfinder::kNoSearch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedPathfinder pathfinder;
        NavGraph* graph = std::string(c.what) == "no graph" ? nullptr : setup.graph;
        EXPECT_EQ(pathfinder.StartSearch(c.from, c.to, graph, nullptr, c.agent, OneLevel(), c.startNode, c.endNode,
                                         nullptr, nullptr),
                  c.answer);
        for (int slot = 0; slot < Pathfinder::kSlotCount; ++slot)
            EXPECT_EQ(pathfinder.GetSlotState(slot), SearchSlot::kFree);
        EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
    }
}

TEST(PathfinderSlots, ThirtyTwoSearchesTakeEverySlotAndTheNextFindsNone)
{
    GraphSetup setup;
    SteppedPathfinder pathfinder;
    int start = -2, end = -2;
    for (int i = 0; i < Pathfinder::kSlotCount; ++i)
        ASSERT_EQ(pathfinder.StartSearch(At(4, 3), At(6, 3), setup.graph, nullptr, nullptr, OneLevel(), -1, -1,
                                         &start, &end),
                  i);
    EXPECT_EQ(start, setup.graph->FindNode(At(4, 3), 0.0f, -1.0f, nullptr, false, true, OneLevel()));
    EXPECT_GE(end, 0);
    EXPECT_EQ(pathfinder.GetActiveSearches(), 32);
    EXPECT_EQ(pathfinder.StartSearch(At(4, 3), At(6, 3), setup.graph, nullptr, nullptr, OneLevel(), -1, -1,
                                     nullptr, nullptr),
              Pathfinder::kNoSearch);
    // Freed by a cancel, the slot serves again once the queue dropped it.
    pathfinder.CancelSearch(7);
    EXPECT_EQ(pathfinder.GetSlotState(7), SearchSlot::kCancelled);
    EXPECT_EQ(pathfinder.StartSearch(At(4, 3), At(6, 3), setup.graph, nullptr, nullptr, OneLevel(), -1, -1,
                                     nullptr, nullptr),
              Pathfinder::kNoSearch);
    pathfinder.StepSearches();
    EXPECT_EQ(pathfinder.GetSlotState(7), SearchSlot::kFree);
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
}

TEST(PathfinderSlots, APolledSearchFromStartToTakenOrCancelledResult)
{
    GraphSetup setup;
    struct Case {
        const char* what;
        Vector3 to;
        bool cancel;
        int doneState;
        bool path;
    };
    const Case cases[] = {
        {"round the wall, taken", At(6, 3), false, SearchSlot::kFoundNodes, true},
        {"round the wall, cancelled after it finished", At(6, 3), true, SearchSlot::kFoundNodes, false},
        {"into the walled-in cell, taken", At(2, 5), false, SearchSlot::kFoundNothing, false},
        // A search that found nothing gives its slot back on a cancel too.
        {"into the walled-in cell, cancelled", At(2, 5), true, SearchSlot::kFoundNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedPathfinder pathfinder;
        const int slot = pathfinder.StartSearch(At(4, 3), c.to, setup.graph, nullptr, nullptr, OneLevel(), -1, -1,
                                                nullptr, nullptr);
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(pathfinder.GetSlotState(slot), SearchSlot::kSearching);
        EXPECT_FALSE(pathfinder.IsSearchDone(slot));
        ASSERT_TRUE(RunUntilDone(pathfinder, slot));
        EXPECT_EQ(pathfinder.GetSlotState(slot), c.doneState);
        EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
        std::unique_ptr<NavPath> path;
        if (c.cancel)
            pathfinder.CancelSearch(slot);
        else
            path.reset(pathfinder.TakeSearchResult(slot));
        EXPECT_EQ(path != nullptr, c.path);
        EXPECT_EQ(pathfinder.GetSlotState(slot), SearchSlot::kFree);
        EXPECT_EQ(pathfinder.TakeSearchResult(slot), nullptr);
    }
    SteppedPathfinder pathfinder;
    for (int invalid : {-1, 32}) {
        EXPECT_FALSE(pathfinder.IsSearchDone(invalid));
        EXPECT_EQ(pathfinder.TakeSearchResult(invalid), nullptr);
        pathfinder.CancelSearch(invalid);
    }
}

TEST(PathfinderSlots, SearchNowAnswersOnTheCallingThread)
{
    GraphSetup setup;
    const MoveRequest request = OneLevel();
    const int a = setup.graph->FindNode(At(4, 3), 0.0f, -1.0f, nullptr, false, true, request);
    const int b = setup.graph->FindNode(At(6, 3), 0.0f, -1.0f, nullptr, false, true, request);
    const int pocket = setup.graph->FindNode(At(2, 5), 0.0f, -1.0f, nullptr, false, true, request);
    std::vector<NodeRef> nodes;
    ASSERT_TRUE(Pathfinder::SearchNow(setup.graph, a, b, nullptr, nodes, request));
    EXPECT_EQ(nodes.front().nodeId, b);
    EXPECT_EQ(nodes.back().nodeId, a);
    EXPECT_GE(nodes.size(), 5u);
    nodes.clear();
    ASSERT_TRUE(Pathfinder::SearchNow(setup.graph, a, a, nullptr, nodes, request));
    EXPECT_EQ(nodes.size(), 1u);
    nodes.clear();
    EXPECT_FALSE(Pathfinder::SearchNow(setup.graph, a, pocket, nullptr, nodes, request));
    EXPECT_TRUE(nodes.empty());
}

TEST(PathfinderPaths, RequestsAreServedLastInFirstOut)
{
    GraphSetup setup;
    SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    pftest::PathAgent first(At(4, 3)), second(At(4, 2));
    NavPath* older = pathfinder.RequestPath(At(4, 3), At(6, 3), nullptr, first.object, OneLevel());
    NavPath* newer = pathfinder.RequestPath(At(4, 2), At(6, 2), nullptr, second.object, OneLevel());
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(older->IsBusy());
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 2u);
    EXPECT_LT(older->GetSerial(), newer->GetSerial());
    // Both legs need a search round the wall: the path started first takes
    // the first slot.
    pathfinder.ServeQueues();
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 0u);
    EXPECT_EQ(newer->GetSearchId(), 0);
    EXPECT_EQ(older->GetSearchId(), 1);
    // Handed back, their searches are withdrawn through state 7.
    pathfinder.ReleasePath(older);
    pathfinder.ReleasePath(newer);
    EXPECT_EQ(pathfinder.GetSlotState(0), SearchSlot::kCancelled);
    pathfinder.RunPass();
    EXPECT_EQ(pathfinder.GetSlotState(0), SearchSlot::kFree);
    EXPECT_EQ(pathfinder.GetSlotState(1), SearchSlot::kFree);
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
}

TEST(PathfinderPaths, TheRegistryIsPickedByMovementClass)
{
    GraphSetup ground, air(TallerMap(1)), sea(TallerMap(2));
    SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &ground.registry);
    pathfinder.SetRegistry(Pathfinder::kAirClass, &air.registry);
    pathfinder.SetRegistry(Pathfinder::kNavalClass, &sea.registry);
    const struct {
        int movementClass;
        NavGraph* graph;
    } cases[] = {{1, ground.graph}, {2, air.graph}, {3, sea.graph}, {0, nullptr}, {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movementClass);
        pftest::PathAgent unit(At(0, 0), c.movementClass);
        NavPath* path = pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, unit.object, OneLevel());
        EXPECT_EQ(NodeCountOf(path ? path->GetGraph() : nullptr), NodeCountOf(c.graph));
        pathfinder.ReleasePath(path);
    }
    // Without an object: the path registry; a point with no node: nothing.
    NavPath* path = pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, nullptr, OneLevel());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(NodeCountOf(path->GetGraph()), NodeCountOf(ground.graph));
    pathfinder.ReleasePath(path);
    pftest::PathAgent nearSighted(At(5, 3), 1, 5.0f);
    EXPECT_EQ(pathfinder.RequestPath(At(5, 3), At(0, 0), nullptr, nearSighted.object, OneLevel()), nullptr);
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 0u);
}

TEST(PathfinderPaths, SixtyFourReleasedPathsWaitForReuseTheNextIsDeletedOnTheThread)
{
    GraphSetup setup;
    SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    std::vector<NavPath*> paths;
    for (int i = 0; i < 65; ++i)
        paths.push_back(pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, nullptr, OneLevel()));
    EXPECT_EQ(pathfinder.GetOutstandingCount(), 65u);
    for (NavPath* path : paths)
        pathfinder.ReleasePath(path);
    // Releasing took their queued requests along.
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 0u);
    EXPECT_EQ(pathfinder.GetOutstandingCount(), 0u);
    EXPECT_EQ(pathfinder.GetRecycledCount(), 64u);
    EXPECT_EQ(pathfinder.GetQueuedDeletionCount(), 1u);
    EXPECT_TRUE(pathfinder.IsRecycled(paths[63]));
    EXPECT_FALSE(pathfinder.IsRecycled(paths[64]));
    pathfinder.RunPass();
    EXPECT_EQ(pathfinder.GetQueuedDeletionCount(), 0u);
    EXPECT_EQ(pathfinder.GetRecycledCount(), 64u);
    // A new request takes a recycled path.
    NavPath* again = pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, nullptr, OneLevel());
    EXPECT_EQ(pathfinder.GetRecycledCount(), 63u);
    EXPECT_TRUE(pathfinder.IsOutstanding(again));
    EXPECT_FALSE(again->IsStopped());
    EXPECT_TRUE(again->IsBusy());
    pathfinder.ReleasePath(again);
}

TEST(PathfinderPaths, ReuseTakesTheEstimateJustAboveTheNewOne)
{
    GraphSetup setup, other;
    const auto cost = [&](int column) {
        const MoveRequest request = OneLevel();
        const int a = setup.graph->FindNode(At(0, 0), 0.0f, -1.0f, nullptr, false, true, request);
        const int b = setup.graph->FindNode(At(column, 0), 0.0f, -1.0f, nullptr, false, true, request);
        return setup.graph->EstimateCost(NodeRef(setup.graph, a), NodeRef(setup.graph, b));
    };
    struct Case {
        const char* what;
        float cost;
        MoveRequest request;
        const NavGraph* graph;
        int winner; // index into the recycled paths (to columns 6, 2, 4), -1: none
    };
    MoveRequest twoLevels;
    const Case cases[] = {
        {"between 2 and 4: the one above", (cost(2) + cost(4)) / 2, OneLevel(), setup.graph, 2},
        {"equal to one: that one", cost(4), OneLevel(), setup.graph, 2},
        {"below all: the smallest", 0.0f, OneLevel(), setup.graph, 1},
        {"above all: the first", cost(7), OneLevel(), setup.graph, 0},
        {"another graph", cost(4), OneLevel(), other.graph, -1},
        {"another level count", cost(4), twoLevels, setup.graph, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedPathfinder pathfinder;
        pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
        std::vector<NavPath*> recycled;
        for (int column : {6, 2, 4})
            recycled.push_back(pathfinder.RequestPath(At(0, 0), At(column, 0), nullptr, nullptr, OneLevel()));
        for (NavPath* path : recycled)
            pathfinder.ReleasePath(path);
        NavPath* found = pathfinder.FindReusablePath(c.cost, c.request, c.graph);
        EXPECT_EQ(SerialOf(found), SerialOf(c.winner < 0 ? nullptr : recycled[c.winner]));
        EXPECT_EQ(pathfinder.GetRecycledCount(), c.winner < 0 ? 3u : 2u);
        delete found;
    }
}

TEST(PathfinderPaths, ASecondRepairReplacesTheFirstAndAStaleOneIsDropped)
{
    GraphSetup setup;
    SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    pftest::PathAgent unit(At(0, 0));
    NavPath* path = pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, unit.object, OneLevel());
    NavPath* other = pathfinder.RequestPath(At(0, 1), At(7, 1), nullptr, unit.object, OneLevel());
    pathfinder.RunPass();
    ASSERT_FALSE(path->IsBusy());

    pathfinder.QueueRepair(path, 0, 1, 0);
    pathfinder.QueueRepair(other, 0, 1, 0);
    pathfinder.QueueRepair(path, 0, 1, -1);
    std::vector<RepairRequest> queued = pathfinder.GetQueuedRepairs();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(SerialOf(queued[0].path), SerialOf(other));
    EXPECT_EQ(SerialOf(queued[1].path), SerialOf(path));
    EXPECT_EQ(queued[1].level, -1);

    // A repair that runs asks for a search round the wall.
    path->SetRepairEnds(At(4, 3), At(6, 3));
    other->SetRepairEnds(At(4, 2), At(6, 2));
    pathfinder.ServeQueues();
    EXPECT_EQ(pathfinder.GetActiveSearches(), 2);
    while (!pathfinder.StepSearches()) {
    }

    // Queued before the path was handed back and requested again: dropped.
    pathfinder.ReleasePath(other);
    pathfinder.QueueRepair(other, 0, 1, 0);
    ASSERT_EQ(pathfinder.GetRecycledCount(), 1u);
    NavPath* reused = pathfinder.RequestPath(At(0, 1), At(7, 1), nullptr, unit.object, OneLevel());
    ASSERT_NE(reused, nullptr);
    ASSERT_EQ(pathfinder.GetRecycledCount(), 0u) << "the released path is the one taken again";
    other->SetRepairEnds(At(4, 2), At(6, 2));
    pathfinder.ServeQueues();
    EXPECT_EQ(pathfinder.GetQueuedRepairs().size(), 0u);
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
    pathfinder.ReleasePath(path);
    pathfinder.ReleasePath(reused);
}

TEST(PathfinderPaths, AnObjectThatLeavesTakesItsRequestsAndSearchesAlong)
{
    GraphSetup setup;
    SteppedPathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    pftest::PathAgent leaving(At(4, 3)), staying(At(4, 2));
    NavPath* queued = pathfinder.RequestPath(At(4, 3), At(6, 3), nullptr, leaving.object, OneLevel());
    NavPath* kept = pathfinder.RequestPath(At(4, 2), At(6, 2), nullptr, staying.object, OneLevel());
    const int polled = pathfinder.StartSearch(At(4, 3), At(6, 3), setup.graph, nullptr, leaving.object,
                                              OneLevel(), -1, -1, nullptr, nullptr);
    ASSERT_GE(polled, 0);
    pathfinder.ForgetObject(leaving.object);
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 1u);
    EXPECT_TRUE(queued->IsStopped());
    EXPECT_FALSE(kept->IsStopped());
    EXPECT_EQ(pathfinder.GetSlotState(polled), SearchSlot::kCancelled);
    pathfinder.RunPass();
    EXPECT_EQ(pathfinder.GetSlotState(polled), SearchSlot::kFree);
    // The follower still hands its path back.
    pathfinder.ReleasePath(queued);
    EXPECT_TRUE(pathfinder.IsRecycled(queued));
    pathfinder.ReleasePath(kept);
}

TEST(PathfinderPaths, PathsStillHandedOutOutliveThePathfinder)
{
    GraphSetup setup;
    pftest::PathAgent unit(At(4, 3));
    NavPath* queued = nullptr;
    NavPath* searching = nullptr;
    NavPath* repairing = nullptr;
    {
        SteppedPathfinder pathfinder;
        pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
        searching = pathfinder.RequestPath(At(4, 3), At(6, 3), nullptr, unit.object, OneLevel());
        repairing = pathfinder.RequestPath(At(0, 0), At(7, 0), nullptr, unit.object, OneLevel());
        pathfinder.ServeQueues();
        ASSERT_GE(searching->GetSearchId(), 0);
        pathfinder.QueueRepair(repairing, 0, 1, 0);
        queued = pathfinder.RequestPath(At(0, 1), At(7, 1), nullptr, unit.object, OneLevel());
        // Recycled ones go with it.
        pathfinder.ReleasePath(pathfinder.RequestPath(At(0, 2), At(7, 2), nullptr, nullptr, OneLevel()));
    }
    // Named by a slot, a repair and a request, they are still their
    // follower's: it deletes them, and they ask no pathfinder.
    for (NavPath* path : {queued, searching, repairing}) {
        EXPECT_EQ(path->GetPathfinder(), nullptr);
        path->Release();
        delete path;
    }
}
