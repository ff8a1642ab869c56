// The path search shared between threads: searches on several threads over
// one graph (each writing the graph's current search cost and borrowing
// threat lists from the shared pool), and an owner that restarts a search
// while a worker steps it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/AStarSearch.h"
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

struct Loaded {
    navfixture::OctileMap map;
    std::vector<navfixture::Scenario> scenarios;
};

Loaded Load(const std::string& name)
{
    const std::string base = std::string(QLR_TEST_DATA_DIR) + "/nav/" + name + ".map";
    return {navfixture::ReadMap(base), navfixture::ReadScenarios(base + ".scen")};
}

MoveRequest PlainRequest(float threatWeight)
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    request.threatWeight = threatWeight;
    return request;
}

float Solve(AStarSearch& search, StandInOctileGraph& graph, const Loaded& fx, const navfixture::Scenario& s,
            const MoveRequest& request, NavUnit* unit)
{
    const NodeRef start(&graph, s.startX + s.startY * fx.map.width);
    const NodeRef goal(&graph, s.goalX + s.goalY * fx.map.width);
    if (search.Start(0, &request, &start, &goal, &graph, unit))
        while (!search.Step()) {
        }
    return search.GetPathCost();
}

TEST(AStarThreadsTest, SearchesOnSeveralThreadsShareOneGraph)
{
    const Loaded fx = Load("rooms");
    ASSERT_FALSE(fx.scenarios.empty());
    StandInOctileGraph graph(fx.map.width, fx.map.height, fx.map.open);
    gamestandins::StandInPathSearchAI ai;
    const auto enemy = threatfixture::PaintedSet(0.0f, 0.0f, static_cast<float>(fx.map.width),
                                                 static_cast<float>(fx.map.height), 0.5f, 20.0f, 20.0f, 40.0f,
                                                 40.0f, 3.0f);
    ai.SetThreatMap(2, enemy.get());
    PathSearchAI* previous = PathSearchAI::Get();
    PathSearchAI::Choose(&ai);

    // The answers of one thread alone, without and with threats.
    StandInNavUnit unit(1);
    std::vector<float> plain, threatened;
    {
        AStarSearch search;
        for (const navfixture::Scenario& s : fx.scenarios) {
            plain.push_back(Solve(search, graph, fx, s, PlainRequest(-1.0f), &unit));
            threatened.push_back(Solve(search, graph, fx, s, PlainRequest(20.0f), &unit));
        }
    }

    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            AStarSearch search;
            for (int round = 0; round < kRounds; ++round)
                for (std::size_t i = 0; i < fx.scenarios.size(); ++i) {
                    const bool withThreat = (i + static_cast<std::size_t>(t)) % 2 == 0;
                    const float cost = Solve(search, graph, fx, fx.scenarios[i], PlainRequest(withThreat ? 20.0f : -1.0f),
                                             &unit);
                    if (cost != (withThreat ? threatened[i] : plain[i]))
                        ++mismatches[static_cast<std::size_t>(t)];
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    PathSearchAI::Choose(previous);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
    for (std::size_t i = 0; i < fx.scenarios.size(); ++i)
        EXPECT_NEAR(plain[i], fx.scenarios[i].optimal, 1e-4 * fx.scenarios[i].optimal);
}

TEST(AStarThreadsTest, TheOwnerRestartsASearchWhileAWorkerStepsIt)
{
    const Loaded fx = Load("maze");
    ASSERT_FALSE(fx.scenarios.empty());
    StandInOctileGraph graph(fx.map.width, fx.map.height, fx.map.open);
    AStarSearch search;
    const MoveRequest request = PlainRequest(-1.0f);
    const navfixture::Scenario& first = fx.scenarios.front();
    const NodeRef start(&graph, first.startX + first.startY * fx.map.width);
    const NodeRef goal(&graph, first.goalX + first.goalY * fx.map.width);
    ASSERT_TRUE(search.Start(0, &request, &start, &goal, &graph, nullptr));

    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::thread worker([&] {
        while (!stop.load()) {
            search.Step();
            steps.fetch_add(1);
        }
    });
    // Each new start re-targets the search the worker is stepping; wait for
    // some steps between them so that both sides really interleave.
    for (const navfixture::Scenario& s : fx.scenarios) {
        const long before = steps.load();
        while (steps.load() < before + 20)
            std::this_thread::yield();
        const NodeRef from(&graph, s.startX + s.startY * fx.map.width);
        const NodeRef to(&graph, s.goalX + s.goalY * fx.map.width);
        search.Start(static_cast<int>(&s - fx.scenarios.data()), &request, &from, &to, &graph, nullptr);
    }
    stop.store(true);
    worker.join();

    // The last start's search, finished on this thread, is the optimum.
    while (!search.Step()) {
    }
    const navfixture::Scenario& last = fx.scenarios.back();
    EXPECT_EQ(search.GetRequestId(), static_cast<int>(fx.scenarios.size()) - 1);
    EXPECT_NEAR(search.GetPathCost(), last.optimal, 1e-4 * last.optimal);
    ASSERT_FALSE(search.GetPath().empty());
    EXPECT_EQ(search.GetPath().front().nodeId, last.goalX + last.goalY * fx.map.width);
}

} // namespace
