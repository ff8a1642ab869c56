// The game's AI navigation over the test world's navigation file: the
// world's start loads the file named after its terrain into the AI's graph
// registry, and the AI's reach and path questions are answered from its
// graph (64 x 64 cells of 4 units: a ridge of rock in columns 20 to 23,
// open only at rows 28 to 31 where the road crosses it).
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/game_start.h"
#include "support/log_capture.h"
#include "support/scoped_state.h"
#include "support/game_root_copy.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class WorldNavGraphs : public ::testing::Test {
protected:
    void TearDown() override { GetGameConstants() = GameConstants(); }

    // The game started on the test world, whose load the main loop's first
    // running pass makes.
    // The log is caught from the engine's creation on (the capture goes
    // before the game).
    game::GameAIManager* Start(InProcessGame& game, std::optional<LogCapture>& log)
    {
        if (!game.Create(root, "Test.ent -nosplash -campaign none -nowaitres 1"))
            return nullptr;
        log.emplace();
        if (!game.RunStartupSequence())
            return nullptr;
        auto* ai = dynamic_cast<game::GameAIManager*>(GetAIManager());
        for (int pass = 0; ai && !ai->IsNavigationBuilt() && pass < 4; ++pass)
            game.Api().UpdateStateMachine();
        return ai;
    }

    GameRootCopy data;
    const std::string& root = data.root;
};

qlr::Vector3 CellCentre(const QuadTreeGraph& graph, int column, int row)
{
    qlr::Vector3 p;
    graph.GetNodePosition(p, graph.NodeOfCell(column, row));
    return p;
}

TEST_F(WorldNavGraphs, TheWorldsFileAnswersReachAndPathsOverTheIsland)
{
    InProcessGame game;
    std::optional<LogCapture> log;
    game::GameAIManager* ai = Start(game, log);
    ASSERT_TRUE(log.has_value());
    ASSERT_NE(ai, nullptr) << game.Message();
    const NavGraphRegistry* graphs = ai->GetNavGraphs();
    ASSERT_NE(graphs, nullptr) << "the world's navigation file was not loaded";
    ASSERT_EQ(graphs->GetMaxLevel(), 0);
    ASSERT_EQ(graphs->GetGraphCount(0), 1);
    const auto* graph = dynamic_cast<const QuadTreeGraph*>(graphs->GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(ai->HasNavigationGraph());
    EXPECT_TRUE(std::any_of(log->lines.begin(), log->lines.end(), [](const std::string& line) {
        return line == "0 AI navigation: \"worlds/Test/island.navspace\" level 0 graph 0: kind 3, bounds "
                       "(-1118 -128 -200) to (-862 128 2400)";
    })) << "the loaded graph is not told in the log";

    const qlr::Vector3 west = CellCentre(*graph, 10, 20), east = CellCentre(*graph, 40, 20);
    const qlr::Vector3 rock = CellCentre(*graph, 21, 20), gap = CellCentre(*graph, 21, 29);
    const qlr::Vector3 offIsland(-2000.0f, 0.0f, 100.0f);
    struct Row {
        const char* name;
        qlr::Vector3 from, to;
        float width;
        bool found;
    };
    const Row rows[] = {
        // No straight way across the ridge: the search goes round by the gap.
        {"across the ridge", west, east, 2.0f, true},
        {"back across it", east, west, 2.0f, true},
        {"into the gap", west, gap, 2.0f, true},
        {"onto the rock", west, rock, 2.0f, false},
        {"off the rock", rock, east, 2.0f, false},
        // A target snapped from the rock to the ground beside it.
        {"onto the rock, looking round it", west, rock, 16.0f, true},
        // Outside the graph's box the graphs know no more than the point.
        {"off the island", west, offIsland, 2.0f, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ai->CanPath(row.from, row.to, row.width, 100.0f, nullptr), row.found) << row.name;

    // The closest reachable point: the node under an open point, none in
    // the rock unless the radius reaches past it.
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ai->FindClosestReachable(west, 0.0f, 100.0f, 0, nullptr), west);
    EXPECT_EQ(ai->FindClosestReachable(rock, 0.0f, 100.0f, 0, nullptr), none);
    const qlr::Vector3 beside = ai->FindClosestReachable(rock, 16.0f, 100.0f, 0, nullptr);
    EXPECT_FALSE(beside == none);
    EXPECT_FALSE(beside.x > -1118.0f + 80.0f && beside.x < -1118.0f + 96.0f) << beside.x;
    EXPECT_EQ(ai->FindClosestReachable(offIsland, 0.0f, 100.0f, 0, nullptr), offIsland);
}

TEST_F(WorldNavGraphs, AWorldWhoseTerrainHasNoNavigationFileFailsItsSetUp)
{
    fs::remove(root + "/worlds/Test/island.navspace");
    InProcessGame game;
    std::optional<LogCapture> log;
    game::GameAIManager* ai = Start(game, log);
    ASSERT_TRUE(log.has_value());
    ASSERT_NE(ai, nullptr) << game.Message();
    EXPECT_EQ(ai->GetNavGraphs(), nullptr);
    EXPECT_FALSE(ai->IsNavigationBuilt());
    const auto has = [&](const std::string& text) {
        return std::any_of(log->lines.begin(), log->lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("worlds/Test/island.navspace: does not open")) << "the missing file is told";
    EXPECT_TRUE(has(", the navigation failed")) << "the set-up reports its failure";
    EXPECT_FALSE(has("AI threat maps: side")) << "nothing of the set-up follows a failed navigation";
    // Nothing is reachable on a world without navigation.
    const qlr::Vector3 west(-1076.0f, -46.0f, 2190.0f), east(-1000.0f, -46.0f, 2190.0f);
    EXPECT_FALSE(ai->CanPath(west, east, 2.0f, 100.0f, nullptr));
}

} // namespace
