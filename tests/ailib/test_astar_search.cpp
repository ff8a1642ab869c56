// The A* search: optimal paths over the octile fixture maps (and the
// grid graph's answers over the same maps, reported), the path's form, the
// search's edge cases, the refusal limits, threat costs and the goal check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/PathSearchAI.h"
#include "standins/StandInNavUnit.h"
#include "standins/StandInOctileGraph.h"
#include "standins/StandInPathSearchAI.h"
#include "support/threat_fixture.h"
#include "support/nav_scenarios.h"

namespace {

using gamestandins::StandInNavUnit;
using gamestandins::StandInOctileGraph;
using gamestandins::StandInPathSearchAI;

struct Fixture {
    std::string name;
    navfixture::OctileMap map;
    std::vector<navfixture::Scenario> scenarios;
};

std::vector<Fixture> ReadFixtures()
{
    std::vector<Fixture> all;
    for (const std::string& name : navfixture::MapNames()) {
        const std::string base = std::string(QLR_TEST_DATA_DIR) + "/nav/" + name + ".map";
        all.push_back({name, navfixture::ReadMap(base), navfixture::ReadScenarios(base + ".scen")});
    }
    return all;
}

// A map from rows of text: '.' open, anything else blocked; row 0 first.
StandInOctileGraph GraphOf(const std::vector<std::string>& rows, int extraNodes = 0)
{
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    std::vector<unsigned char> open;
    for (const std::string& row : rows)
        for (char c : row)
            open.push_back(c == '.' ? 1 : 0);
    return StandInOctileGraph(width, height, open, extraNodes);
}

// A request whose estimates are the graph's own (the default one scales
// them by 1.5).
MoveRequest PlainRequest()
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    return request;
}

// Runs the search to its end; answers the number of steps.
int RunToEnd(AStarSearch& search)
{
    int steps = 1;
    while (!search.Step())
        ++steps;
    return steps;
}

// Chooses an AI for the search and gives the previous choice back.
class ChosenAI {
public:
    ChosenAI() : m_previous(PathSearchAI::Get()) { PathSearchAI::Choose(&ai); }
    ~ChosenAI() { PathSearchAI::Choose(m_previous); }
    StandInPathSearchAI ai;

private:
    PathSearchAI* m_previous;
};

// Every step of the path is a link the graph offers, and the steps add up
// to the path cost; the goal comes first and the start last.
void ExpectWellFormedPath(const NavGraph& graph, const AStarSearch& search, int start, int goal)
{
    const std::vector<NodeRef>& path = search.GetPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().nodeId, goal);
    EXPECT_EQ(path.back().nodeId, start);
    const MoveRequest request = PlainRequest();
    NeighbourLink links[NeighbourLink::kBufferSize];
    double sum = 0.0;
    for (std::size_t i = path.size() - 1; i > 0; --i) {
        const int n = graph.GetNeighbours(path[i].nodeId, links, nullptr, request);
        int found = -1;
        for (int k = 0; k < n; ++k)
            if (links[k].to.nodeId == path[i - 1].nodeId)
                found = k;
        ASSERT_GE(found, 0) << "no link from " << path[i].nodeId << " to " << path[i - 1].nodeId;
        sum += links[found].cost;
    }
    EXPECT_NEAR(sum, search.GetPathCost(), 1e-4 * std::max(1.0, sum));
}

TEST(AStarSearchTest, FindsTheOptimumOfEveryFixtureScenario)
{
    const std::vector<Fixture> fixtures = ReadFixtures();
    for (const Fixture& fx : fixtures) {
        ASSERT_GT(fx.map.width, 0) << fx.name;
        ASSERT_FALSE(fx.scenarios.empty()) << fx.name;
        StandInOctileGraph graph(fx.map.width, fx.map.height, fx.map.open);
        AStarSearch search;
        const MoveRequest request = PlainRequest();
        for (const navfixture::Scenario& s : fx.scenarios) {
            const int startId = s.startX + s.startY * fx.map.width;
            const int goalId = s.goalX + s.goalY * fx.map.width;
            const NodeRef start(&graph, startId);
            const NodeRef goal(&graph, goalId);
            ASSERT_TRUE(search.Start(7, &request, &start, &goal, &graph, nullptr));
            RunToEnd(search);
            EXPECT_FALSE(search.HasFailed());
            EXPECT_NEAR(search.GetPathCost(), s.optimal, 1e-4 * s.optimal)
                << fx.name << " (" << s.startX << "," << s.startY << ")-(" << s.goalX << "," << s.goalY << ")";
            ExpectWellFormedPath(graph, search, startId, goalId);
            EXPECT_EQ(search.GetRequestId(), 7);
        }
    }
}

TEST(AStarSearchTest, ReportsTheGridGraphOverTheFixtureMaps)
{
    // The grid graph steps diagonally past corners and estimates by the
    // Manhattan distance, so its paths are not the octile optimum: the
    // figures are printed, and only that it finds a path is checked.
    const std::vector<Fixture> fixtures = ReadFixtures();
    for (const Fixture& fx : fixtures) {
        StandInOctileGraph octile(fx.map.width, fx.map.height, fx.map.open);
        GridGraph grid;
        ASSERT_TRUE(grid.SetUp(qlr::AAB(0.0f, 0.0f, 0.0f, static_cast<float>(fx.map.width),
                                        static_cast<float>(fx.map.height), 0.0f),
                               fx.map.width, fx.map.height, 1.0f, 1.0f, 0.5f, 0.5f, NavGraph::kOpenGround));
        for (int id = 0; id < fx.map.width * fx.map.height; ++id)
            if (!fx.map.open[static_cast<std::size_t>(id)])
                grid.SetCellFlags(id, NavGraph::kBlocked);
        AStarSearch onGrid;
        AStarSearch onOctile;
        const MoveRequest request = PlainRequest();
        double worst = 0.0;
        double ratioSum = 0.0;
        std::int64_t gridExpansions = 0;
        std::int64_t octileExpansions = 0;
        for (const navfixture::Scenario& s : fx.scenarios) {
            const int startId = s.startX + s.startY * fx.map.width;
            const int goalId = s.goalX + s.goalY * fx.map.width;
            const NodeRef gridStart(&grid, startId);
            const NodeRef gridGoal(&grid, goalId);
            ASSERT_TRUE(onGrid.Start(0, &request, &gridStart, &gridGoal, &grid, nullptr));
            RunToEnd(onGrid);
            ASSERT_FALSE(onGrid.GetPath().empty()) << fx.name;
            EXPECT_GT(onGrid.GetPathCost(), 0.0f);
            const NodeRef start(&octile, startId);
            const NodeRef goal(&octile, goalId);
            ASSERT_TRUE(onOctile.Start(0, &request, &start, &goal, &octile, nullptr));
            RunToEnd(onOctile);
            const double ratio = onGrid.GetPathCost() / s.optimal;
            worst = std::max(worst, ratio);
            ratioSum += ratio;
            gridExpansions += onGrid.GetExpansions();
            octileExpansions += onOctile.GetExpansions();
        }
        std::printf("grid graph on %-9s: cost / octile optimum mean %.4f, worst %.4f; expansions %lld (octile "
                    "graph %lld)\n",
                    fx.name.c_str(), ratioSum / static_cast<double>(fx.scenarios.size()), worst,
                    static_cast<long long>(gridExpansions), static_cast<long long>(octileExpansions));
    }
}

TEST(AStarSearchTest, StartEqualToGoalNeedsNoSearch)
{
    StandInOctileGraph graph = GraphOf({"....", "....", "....", "...."});
    // A wider graph, so the answer shows whose reference it carries.
    StandInOctileGraph other = GraphOf({".....", ".....", ".....", "....."});
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    // The same node id through another graph's reference is the same node.
    const NodeRef start(&graph, 5);
    const NodeRef goal(&other, 5);
    EXPECT_FALSE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    ASSERT_EQ(search.GetPath().size(), 1u);
    EXPECT_EQ(search.GetPath()[0].nodeId, 5);
    ASSERT_NE(search.GetPath()[0].graph, nullptr);
    EXPECT_EQ(search.GetPath()[0].graph->GetNodeCount(), graph.GetNodeCount()) << "the start's graph, not the goal's";
    EXPECT_FLOAT_EQ(search.GetPriority(), -1.0f);
}

TEST(AStarSearchTest, AStepAfterAnAnsweredStartKeepsTheAnswer)
{
    // A search under way is given a request that needs none; a step that
    // still comes (a worker that had it queued) must not go on with the
    // previous request's nodes.
    StandInOctileGraph graph = GraphOf({"........", "........", "........", "........"});
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    const NodeRef start(&graph, 0);
    const NodeRef goal(&graph, 31);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    ASSERT_FALSE(search.Step());
    const NodeRef here(&graph, 12);
    EXPECT_FALSE(search.Start(1, &request, &here, &here, &graph, nullptr));
    EXPECT_TRUE(search.Step());
    ASSERT_EQ(search.GetPath().size(), 1u);
    EXPECT_EQ(search.GetPath()[0].nodeId, 12);

    // Without a graph: no path, and nothing to step.
    EXPECT_FALSE(search.Start(2, &request, &start, &goal, nullptr, nullptr));
    EXPECT_TRUE(search.GetPath().empty());
    EXPECT_TRUE(search.Step());
    EXPECT_TRUE(search.GetPath().empty());
}

TEST(AStarSearchTest, AStartWithoutNeighboursEndsWithoutAPath)
{
    StandInOctileGraph graph = GraphOf({".@@.", "@.@.", "@@@.", "...."});
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    const NodeRef start(&graph, 1 + 1 * 4);
    const NodeRef goal(&graph, 3 + 3 * 4);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    EXPECT_FLOAT_EQ(search.GetPriority(), -1.0f);
    EXPECT_FALSE(search.Step()); // the start is closed
    EXPECT_FLOAT_EQ(search.GetPriority(), graph.EstimateCost(start, goal));
    EXPECT_TRUE(search.Step()); // nothing is left open
    EXPECT_TRUE(search.GetPath().empty());
    EXPECT_FALSE(search.HasFailed());
    EXPECT_EQ(search.GetClosedSet().GetCount(), 1);
}

TEST(AStarSearchTest, ScaledEstimatesMakeEveryHOneAndAHalfTimesTheGraphs)
{
    StandInOctileGraph graph = GraphOf({"........", "........", "........", "........"});
    AStarSearch search;
    MoveRequest request = PlainRequest();
    request.SetFlag(MoveRequest::kWeightHeuristic, true);
    const NodeRef start(&graph, 0);
    const NodeRef goal(&graph, 7 + 3 * 8);
    const float estimate = graph.EstimateCost(start, goal);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    // The queue is laid over the scaled estimate of the start: 1.2 x 1.5 h.
    EXPECT_EQ(search.GetOpenSet().GetBucketCount(), static_cast<unsigned>(std::floor(1.2f * 1.5f * estimate)));
    ASSERT_FALSE(search.Step());
    EXPECT_FLOAT_EQ(search.GetPriority(), 1.5f * estimate);
    // Every node's h is scaled: the priority after any step is 1.5 times
    // the estimate of a node of the grid.
    for (int step = 0; step < 5; ++step) {
        ASSERT_FALSE(search.Step());
        bool matches = false;
        for (int id = 0; id < 32; ++id)
            matches = matches || std::fabs(search.GetPriority() - 1.5f * graph.EstimateCost(NodeRef(&graph, id), goal)) < 1e-5f;
        EXPECT_TRUE(matches) << "step " << step << ": priority " << search.GetPriority();
    }
}

TEST(AStarSearchTest, AnEqualCostFoundLaterKeepsTheFirstParent)
{
    // S and G apart, joined only through the extra nodes A and B, each one
    // step from both: G is reached through A first, then through B at the
    // same cost, which leaves it with A.
    StandInOctileGraph graph = GraphOf({".@@@."}, 2);
    const int first = graph.GetFirstExtraNode();
    graph.AddLink(0, 0, 0);
    graph.AddLink(4, 0, 0);
    graph.AddLink(0, 1, 0);
    graph.AddLink(4, 1, 0);
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    const NodeRef start(&graph, 0);
    const NodeRef goal(&graph, 4);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    RunToEnd(search);
    ASSERT_EQ(search.GetPath().size(), 3u);
    EXPECT_EQ(search.GetPath()[0].nodeId, 4);
    EXPECT_EQ(search.GetPath()[1].nodeId, first);
    EXPECT_EQ(search.GetPath()[2].nodeId, 0);
    EXPECT_FLOAT_EQ(search.GetPathCost(), 2.0f);
}

TEST(AStarSearchTest, RestartAndRunAsAJobGiveTheSameAnswer)
{
    const std::vector<Fixture> fixtures = ReadFixtures();
    const Fixture& fx = fixtures[4];
    const navfixture::Scenario& s = fx.scenarios.back();
    StandInOctileGraph graph(fx.map.width, fx.map.height, fx.map.open);
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    const NodeRef start(&graph, s.startX + s.startY * fx.map.width);
    const NodeRef goal(&graph, s.goalX + s.goalY * fx.map.width);
    ASSERT_TRUE(search.Start(3, &request, &start, &goal, &graph, nullptr));
    // A job without a scheduler runs to its end in one Run.
    search.MakeReady();
    EXPECT_TRUE(search.Run());
    EXPECT_TRUE(search.IsFinished());
    const std::vector<NodeRef> first = search.GetPath();
    const std::int64_t expansions = search.GetExpansions();
    EXPECT_NEAR(search.GetPathCost(), s.optimal, 1e-4 * s.optimal);

    ASSERT_TRUE(search.Restart());
    EXPECT_TRUE(search.GetPath().empty());
    RunToEnd(search);
    EXPECT_EQ(search.GetPath(), first);
    EXPECT_EQ(search.GetExpansions(), expansions);
    EXPECT_EQ(search.GetRequestId(), 3);
}

TEST(AStarSearchTest, AJobRunStopsAfterEveryStepOnceTheSliceIsSpent)
{
    // The longest search of the maze: far more steps than one hold of the
    // search's lock covers.
    const std::vector<Fixture> fixtures = ReadFixtures();
    const Fixture& fx = fixtures[5];
    ASSERT_EQ(fx.name, "maze");
    StandInOctileGraph graph(fx.map.width, fx.map.height, fx.map.open);
    const MoveRequest request = PlainRequest();
    const navfixture::Scenario* longest = nullptr;
    int longestSteps = 0;
    std::vector<NodeRef> longestPath;
    AStarSearch stepped;
    for (const navfixture::Scenario& s : fx.scenarios) {
        const NodeRef start(&graph, s.startX + s.startY * fx.map.width);
        const NodeRef goal(&graph, s.goalX + s.goalY * fx.map.width);
        ASSERT_TRUE(stepped.Start(0, &request, &start, &goal, &graph, nullptr));
        const int steps = RunToEnd(stepped);
        if (steps > longestSteps) {
            longestSteps = steps;
            longest = &s;
            longestPath = stepped.GetPath();
        }
    }
    ASSERT_GT(longestSteps, 200);
    const NodeRef start(&graph, longest->startX + longest->startY * fx.map.width);
    const NodeRef goal(&graph, longest->goalX + longest->goalY * fx.map.width);

    JobScheduler scheduler(1000.0f, false);
    AStarSearch search(&scheduler);
    // A slice that never runs out: one Run takes the search to its end.
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    search.MakeReady();
    EXPECT_TRUE(search.Run());
    EXPECT_EQ(search.GetExpansions(), longestSteps);
    EXPECT_EQ(search.GetPath(), longestPath);

    // A spent slice: every Run takes one step and gives way.
    scheduler.EndPasses(true);
    ASSERT_TRUE(search.Restart());
    search.MakeReady();
    int runs = 1;
    while (!search.Run())
        ++runs;
    EXPECT_EQ(runs, longestSteps);
    EXPECT_TRUE(search.IsFinished());
    EXPECT_EQ(search.GetPath(), longestPath);
    EXPECT_NEAR(search.GetPathCost(), longest->optimal, 1e-4 * longest->optimal);
}

TEST(AStarSearchTest, TheTestGraphsLinksFollowItsCellsAsTheyChange)
{
    // A small map whose cells are opened and blocked after it is built, the
    // edges and corners included: every cell's links are the open cells
    // around it, a diagonal only past two open cells, in direction order.
    const int width = 7;
    const int height = 5;
    std::vector<unsigned char> open(static_cast<std::size_t>(width * height), 1);
    for (int i = 0; i < width * height; i += 3)
        open[static_cast<std::size_t>(i)] = 0;
    StandInOctileGraph graph(width, height, open);
    const struct {
        int column, row;
        bool open;
    } changes[] = {{0, 0, false}, {3, 2, false}, {3, 2, true}, {6, 4, false}, {1, 1, true},  {5, 3, true},
                   {2, 0, true},  {0, 4, false}, {6, 0, true},  {4, 1, false}, {4, 1, true}, {2, 2, false}};
    constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const MoveRequest request = PlainRequest();
    NeighbourLink links[NeighbourLink::kBufferSize];
    for (const auto& change : changes) {
        graph.SetOpen(change.column, change.row, change.open);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                std::vector<int> expected;
                for (int dir = 0; dir < 8; ++dir) {
                    const int x = column + kDx[dir];
                    const int y = row + kDy[dir];
                    const bool diagonal = kDx[dir] != 0 && kDy[dir] != 0;
                    if (graph.IsOpen(x, y) &&
                        (!diagonal || (graph.IsOpen(x, row) && graph.IsOpen(column, y))))
                        expected.push_back(x + y * width);
                }
                const int n = graph.GetNeighbours(column + row * width, links, nullptr, request);
                std::vector<int> got;
                for (int k = 0; k < n; ++k)
                    got.push_back(links[k].to.nodeId);
                EXPECT_EQ(got, expected) << "cell (" << column << ", " << row << ") after setting (" << change.column
                                         << ", " << change.row << ")";
            }
    }
}

TEST(AStarSearchTest, EndsWithoutAPathWhenTheClosedSetIsFull)
{
    // An open field whose far corner is walled off: the search closes nodes
    // until the set refuses the one after its 100001st.
    const int side = 400;
    std::vector<unsigned char> open(static_cast<std::size_t>(side * side), 1);
    StandInOctileGraph graph(side, side, open);
    graph.SetOpen(side - 2, side - 1, false);
    graph.SetOpen(side - 1, side - 2, false);
    graph.SetOpen(side - 2, side - 2, false);
    AStarSearch search;
    const MoveRequest request = PlainRequest();
    const NodeRef start(&graph, 0);
    const NodeRef goal(&graph, side * side - 1);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
    RunToEnd(search);
    EXPECT_TRUE(search.GetPath().empty());
    EXPECT_FALSE(search.HasFailed());
    EXPECT_EQ(search.GetClosedSet().GetCount(), AStarClosedSet::kMaxNodes + 1);
    // Nodes reopened by a cheaper way were expanded twice.
    EXPECT_GE(search.GetExpansions(), AStarClosedSet::kMaxNodes + 2);
}

TEST(AStarSearchTest, EndsWithoutAPathWhenThePagesRunOut)
{
    // A corridor one cell high: every 16 cells need a page of their own,
    // and the goal lies beyond the 1024th. Below the corridor, blocked rows
    // make the graph large enough to keep its records in pages.
    const int width = 16 * (SearchPages::kMaxPages + 8);
    for (int rows : {1, 5}) {
        std::vector<unsigned char> open(static_cast<std::size_t>(width * rows), 0);
        std::fill(open.begin(), open.begin() + width, 1);
        StandInOctileGraph graph(width, rows, open);
        ASSERT_EQ(width * rows > SearchPages::kMaxFlatNodes, rows > 1);
        AStarSearch search;
        const MoveRequest request = PlainRequest();
        const NodeRef start(&graph, 0);
        const NodeRef goal(&graph, width - 1);
        ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
        RunToEnd(search);
        EXPECT_TRUE(search.GetPath().empty()) << rows;
        EXPECT_FALSE(search.HasFailed()) << rows;
        EXPECT_EQ(search.GetOpenSet().GetPageCount(), SearchPages::kMaxPages) << rows;
        EXPECT_EQ(search.GetExpansions(), 16 * SearchPages::kMaxPages) << rows;

        // A goal within the pages is reached.
        const NodeRef near(&graph, 16 * SearchPages::kMaxPages - 1);
        ASSERT_TRUE(search.Start(0, &request, &start, &near, &graph, nullptr));
        RunToEnd(search);
        EXPECT_FLOAT_EQ(search.GetPathCost(), static_cast<float>(16 * SearchPages::kMaxPages - 1)) << rows;
    }
}

TEST(AStarSearchTest, PagesKeptFromEarlierSearchesGiveWayToANewOne)
{
    // A search that filled every page it may hold leaves them kept for the
    // next searches; a search elsewhere at once after it still takes pages
    // of its own instead of ending without a path.
    const int width = 16 * (SearchPages::kMaxPages + 64);
    for (int rows : {1, 5}) {
        std::vector<unsigned char> open(static_cast<std::size_t>(width * rows), 0);
        std::fill(open.begin(), open.begin() + width, 1);
        StandInOctileGraph graph(width, rows, open);
        AStarSearch search;
        const MoveRequest request = PlainRequest();
        const NodeRef start(&graph, 0);
        const NodeRef far(&graph, 16 * SearchPages::kMaxPages - 1);
        ASSERT_TRUE(search.Start(0, &request, &start, &far, &graph, nullptr));
        RunToEnd(search);
        ASSERT_FALSE(search.GetPath().empty()) << rows;
        ASSERT_EQ(search.GetOpenSet().GetPageCount(), SearchPages::kMaxPages) << rows;

        // Beyond the pages the first search used: 40 pages of corridor.
        const NodeRef from(&graph, width - 1);
        const NodeRef to(&graph, width - 1 - 16 * 40);
        ASSERT_TRUE(search.Start(0, &request, &from, &to, &graph, nullptr));
        RunToEnd(search);
        EXPECT_FALSE(search.GetPath().empty()) << rows;
        EXPECT_FLOAT_EQ(search.GetPathCost(), static_cast<float>(16 * 40)) << rows;
        EXPECT_LE(search.GetOpenSet().GetPageCount(), SearchPages::kMaxPages) << rows;

        // The first way is found again with the pages it needs.
        ASSERT_TRUE(search.Start(0, &request, &start, &far, &graph, nullptr));
        RunToEnd(search);
        EXPECT_FLOAT_EQ(search.GetPathCost(), static_cast<float>(16 * SearchPages::kMaxPages - 1)) << rows;
    }
}

TEST(AStarSearchTest, RecordsInOneBlockOrInPagesGiveTheSameSearch)
{
    // Each fixture map as it is (its records in one block) and with blocked
    // rows below it, enough to keep the records in pages: the nodes of the
    // map keep their ids, so both searches must take the same nodes in the
    // same order and find the same path, with the estimates plain or scaled.
    const std::vector<Fixture> fixtures = ReadFixtures();
    for (const Fixture& fx : fixtures) {
        const int rows = SearchPages::kMaxFlatNodes / fx.map.width + 1;
        ASSERT_GT(rows, fx.map.height);
        std::vector<unsigned char> tall(static_cast<std::size_t>(fx.map.width * rows), 0);
        std::copy(fx.map.open.begin(), fx.map.open.end(), tall.begin());
        StandInOctileGraph small(fx.map.width, fx.map.height, fx.map.open);
        StandInOctileGraph large(fx.map.width, rows, tall);
        AStarSearch inBlock;
        AStarSearch inPages;
        for (bool scaled : {false, true}) {
            MoveRequest request = PlainRequest();
            request.SetFlag(MoveRequest::kWeightHeuristic, scaled);
            for (const navfixture::Scenario& s : fx.scenarios) {
                const int startId = s.startX + s.startY * fx.map.width;
                const int goalId = s.goalX + s.goalY * fx.map.width;
                const NodeRef smallStart(&small, startId);
                const NodeRef smallGoal(&small, goalId);
                const NodeRef largeStart(&large, startId);
                const NodeRef largeGoal(&large, goalId);
                ASSERT_TRUE(inBlock.Start(0, &request, &smallStart, &smallGoal, &small, nullptr));
                ASSERT_TRUE(inPages.Start(0, &request, &largeStart, &largeGoal, &large, nullptr));
                ASSERT_LE(inBlock.GetPages().GetNodeCount(), SearchPages::kMaxFlatNodes);
                ASSERT_GT(inPages.GetPages().GetNodeCount(), SearchPages::kMaxFlatNodes);
                bool blockDone = false;
                bool pagesDone = false;
                int step = 0;
                while (!blockDone) {
                    blockDone = inBlock.Step();
                    pagesDone = inPages.Step();
                    ASSERT_EQ(blockDone, pagesDone) << fx.name << " step " << step;
                    // The h of the node each took off its open set.
                    ASSERT_EQ(inBlock.GetPriority(), inPages.GetPriority()) << fx.name << " step " << step;
                    ++step;
                }
                EXPECT_EQ(inBlock.GetExpansions(), inPages.GetExpansions()) << fx.name;
                EXPECT_EQ(inBlock.GetPath(), inPages.GetPath()) << fx.name;
                EXPECT_EQ(inBlock.GetPathCost(), inPages.GetPathCost()) << fx.name;
                EXPECT_EQ(inBlock.GetClosedSet().GetCount(), inPages.GetClosedSet().GetCount()) << fx.name;
                EXPECT_EQ(inBlock.GetOpenSet().GetPageCount(), inPages.GetOpenSet().GetPageCount()) << fx.name;
            }
        }
    }
}

TEST(AStarSearchTest, ThreatsOfOtherPlayersRaiseTheCostOfSteps)
{
    // A corridor of five cells; the middle one lies under the threat maps.
    struct Case {
        const char* what;
        bool withUnit;
        float weight;
        float threat2;  // player 2's map at the middle cell
        float threat3;  // player 3's map
        float own;      // the unit's own player (1)
        float expected; // path cost
    };
    const Case cases[] = {
        {"threats ignored by default", true, -1.0f, 2.0f, 0.0f, 1.0f, 4.0f},
        {"no unit, no threats", false, 50.0f, 2.0f, 0.0f, 1.0f, 4.0f},
        {"own map offsets 0.3 of its threat", true, 50.0f, 2.0f, 0.0f, 1.0f, 3.0f + (1.7f / 50.0f * 100.0f + 1.0f)},
        {"weight 0 stands for 0.01", true, 0.0f, 2.0f, 0.0f, 1.0f, 3.0f + (1.7f / 0.01f * 100.0f + 1.0f)},
        {"other players summed", true, 100.0f, 1.0f, 1.0f, 0.0f, 3.0f + 3.0f},
        {"each map clamped to 10", true, 100.0f, 25.0f, 0.0f, 0.0f, 3.0f + 11.0f},
        {"own threat outweighs", true, 100.0f, 2.0f, 0.0f, 10.0f, 4.0f},
        {"no threat where the others have none", true, 100.0f, 0.0f, 0.0f, 5.0f, 4.0f},
    };
    for (const Case& c : cases) {
        ChosenAI chosen;
        // Node centres lie on the half-cell grid of maps of cell size 0.5.
        const auto own = threatfixture::PaintedSet(0, 0, 5, 1, 0.5f, 2, 0, 3, 1, c.own);
        const auto second = threatfixture::PaintedSet(0, 0, 5, 1, 0.5f, 2, 0, 3, 1, c.threat2);
        const auto third = threatfixture::PaintedSet(0, 0, 5, 1, 0.5f, 2, 0, 3, 1, c.threat3);
        chosen.ai.SetThreatMap(1, own.get());
        chosen.ai.SetThreatMap(2, second.get());
        chosen.ai.SetThreatMap(3, third.get());
        StandInOctileGraph graph = GraphOf({"....."});
        StandInNavUnit unit(1);
        AStarSearch search;
        MoveRequest request = PlainRequest();
        request.threatWeight = c.weight;
        const NodeRef start(&graph, 0);
        const NodeRef goal(&graph, 4);
        ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, c.withUnit ? &unit : nullptr));
        RunToEnd(search);
        EXPECT_NEAR(search.GetPathCost(), c.expected, 1e-3f * c.expected) << c.what;
        EXPECT_EQ(search.GetPath().size(), 5u) << c.what;
    }
}

TEST(AStarSearchTest, ThreatsTurnThePathAside)
{
    ChosenAI chosen;
    // Threat over the straight way's middle cells.
    const auto enemy = threatfixture::PaintedSet(0, 0, 8, 4, 0.5f, 2, 1, 5, 2, 5.0f);
    chosen.ai.SetThreatMap(2, enemy.get());
    StandInOctileGraph graph = GraphOf({"........", "........", "........", "........"});
    StandInNavUnit unit(1);
    AStarSearch search;
    MoveRequest request = PlainRequest();
    request.threatWeight = 10.0f;
    const NodeRef start(&graph, 0 + 1 * 8);
    const NodeRef goal(&graph, 7 + 1 * 8);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, &unit));
    RunToEnd(search);
    for (const NodeRef& step : search.GetPath()) {
        const int column = step.nodeId % 8;
        const int row = step.nodeId / 8;
        EXPECT_FALSE(row == 1 && column >= 2 && column <= 4) << "the path crosses the threat at " << step.nodeId;
    }
    // The detour above or below the threat: 7 steps with two diagonals.
    EXPECT_NEAR(search.GetPathCost(), 5.0f + 2.0f * StandInOctileGraph::kDiagonal, 1e-4f);
}

TEST(AStarSearchTest, TheGoalCheckEndsASearchForAGoalTheUnitCannotReach)
{
    // The goal cell is blocked: the graph finds no node at its position.
    struct Case {
        const char* what;
        bool manager;
        bool noCheckFlag;
        bool failed;
        int steps;
    };
    const Case cases[] = {
        {"checked once the path request manager exists", true, false, true, 1},
        {"not checked without a path request manager", false, false, false, 16},
        {"not checked when the request says so", true, true, false, 16},
    };
    for (const Case& c : cases) {
        ChosenAI chosen;
        chosen.ai.SetPathRequestManager(c.manager);
        StandInOctileGraph graph = GraphOf({"....", "....", "....", "...@"});
        AStarSearch search;
        MoveRequest request = PlainRequest();
        request.SetFlag(MoveRequest::kSkipGoalCheck, c.noCheckFlag);
        const NodeRef start(&graph, 0);
        const NodeRef goal(&graph, 15);
        ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));
        EXPECT_EQ(RunToEnd(search), c.steps) << c.what;
        EXPECT_EQ(search.HasFailed(), c.failed) << c.what;
        EXPECT_TRUE(search.GetPath().empty()) << c.what;
    }
}

} // namespace
