// The grid graph shared by threads: node lookups with their outward search,
// neighbour queries and straight ways run on several threads at once while
// another stamps and removes obstacles elsewhere on the grid, and searches
// on every thread write the graph's current search cost.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "ailib/nav_grid_fixture.h"

namespace {

TEST(GridGraphThreads, QueriesOnSeveralThreadsWhileObstaclesComeAndGo)
{
    // The left half is a field of blocked cells with one open cell; the
    // right half is where obstacles are stamped.
    std::vector<std::string> lines(24, std::string(12, '#') + std::string(12, '.'));
    lines[24 - 1 - 3][6] = '.'; // (6, 3)
    const auto grid = navtest::MakeGrid(lines);
    ObstacleLayer* layer = grid->AddObstacleLayer(2);
    const int open = grid->NodeOfCell(6, 3);
    const qlr::Vector3 lookFrom = navtest::Centre(6, 8);
    const MoveRequest request;
    ASSERT_EQ(grid->FindNode(lookFrom, 1000.0f, -1, nullptr, false, false, request), open);

    constexpr int kReaders = 4;
    constexpr int kRounds = 300;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&, t] {
            NeighbourLink links[NeighbourLink::kBufferSize];
            for (int round = 0; round < kRounds; ++round) {
                if (grid->FindNode(lookFrom, 1000.0f, -1, nullptr, false, false, request) != open)
                    ++wrong;
                if (grid->GetNeighbours(open, links, nullptr, request) != 0)
                    ++wrong;
                grid->SetCurrentSearchCost(static_cast<float>(t * kRounds + round));
                // Over the right half: answers change as obstacles come
                // and go, and must only be read whole.
                grid->IsStraightPathClear(navtest::Centre(13, 2), navtest::Centre(21, 20), false, nullptr);
                grid->GetNeighbours(grid->NodeOfCell(17, 11), links, nullptr, request);
            }
        });
    }
    for (int round = 0; round < 60; ++round) {
        const navtest::BoxShape shape(150.0f, 50.0f + round, 200.0f, 150.0f + round);
        grid->StampObstacle(shape, 2);
        grid->StampObstacle(navtest::BoxShape(190.0f, 190.0f, 191.0f, 191.0f), 0);
        grid->RemoveObstacle(shape, 2);
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    const float last = grid->GetCurrentSearchCost();
    EXPECT_GE(last, 0.0f);
    EXPECT_LT(last, static_cast<float>(kReaders * kRounds));
    // Every layer stamp was removed again.
    for (int node = 0; node < grid->GetCellCount(); ++node)
        EXPECT_EQ(layer->GetCost(node), 1.0f) << node;
}

} // namespace
