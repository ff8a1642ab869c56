// The game object's share of the defences' services: while it lives it
// answers its own share and hands the rest to the services the game's
// set-up had it make; without them it installs nothing, and once it goes the
// chosen services answer again. What the island's buildings ask of the game
// is the game object's own: its radio, its world's entity and the world
// AI's routes.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "AILib/RouteInst.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "support/ai_layers.h"

namespace {

// The share each game object was made with, while it lives.
game::StandInDefenseServices* g_madeDefense = nullptr;

class SessionServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedParts = GetSessionParts();
        previousDefense = &game::DefenseServices::Get();
        game::DefenseServices::Choose(&chosenDefense);
        // The chosen ones have a campaign that picks style 7; the game
        // object has none.
        chosenDefense.hasCampaign = true;
        chosenDefense.campaignStyle = 7;
    }
    void TearDown() override
    {
        SetSessionParts(savedParts);
        game::DefenseServices::Choose(previousDefense);
    }
    static void MakeRests(bool make)
    {
        SessionParts parts = GetSessionParts();
        parts.createDefenseServices = nullptr;
        if (make) {
            parts.createDefenseServices = []() -> game::DefenseServices* {
                return g_madeDefense = new game::StandInDefenseServices();
            };
        }
        SetSessionParts(parts);
    }
    // Whether the answers are the chosen ones': their campaign answers.
    static bool ChosenAnswer()
    {
        float skill = 0.5f;
        int style = 0;
        return game::DefenseServices::Get().AskIslandDefenseSpawn(1, 1, skill, style) && style == 7;
    }

    SessionParts savedParts;
    game::DefenseServices* previousDefense = nullptr;
    game::StandInDefenseServices chosenDefense;
};

} // namespace

TEST_F(SessionServices, TheGameAnswersItsShareAndHandsTheRestToTheServicesItMade)
{
    MakeRests(true);
    {
        CGame game;
        ASSERT_NE(g_madeDefense, nullptr);
        // The game's own share: no campaign, none of the made ones' either.
        g_madeDefense->hasCampaign = true;
        EXPECT_FALSE(ChosenAnswer());
        EXPECT_TRUE(g_madeDefense->spawnCalls.empty());

        // The rest goes to the made services, not the chosen ones.
        game::DefenseServices& defense = game::DefenseServices::Get();
        g_madeDefense->localDifficulty = 0.25f;
        g_madeDefense->transferringOwner = true;
        EXPECT_EQ(defense.GetDifficultyFactor(true), 0.25f);
        EXPECT_TRUE(defense.IsTransferringOwner());
        EXPECT_EQ(defense.RegisterMovementTuning(1, 2, 30.0f, 1.0f), 16);
        EXPECT_EQ(defense.RegisterMovementTuning(1, 2, 30.0f, 1.0f), 17);
        defense.RegisterAIUnit(nullptr);
        defense.SetHUDTarget(1.0f, 2.0f, 3.0f);
        EXPECT_EQ(g_madeDefense->tunings.size(), 2u);
        EXPECT_EQ(g_madeDefense->aiUnits.size(), 1u);
        EXPECT_EQ(g_madeDefense->hudTargets.size(), 1u);
        EXPECT_TRUE(chosenDefense.tunings.empty() && chosenDefense.aiUnits.empty() && chosenDefense.hudTargets.empty());
    }
    g_madeDefense = nullptr;
    // With the game gone the chosen services answer again.
    EXPECT_TRUE(ChosenAnswer());
    game::DefenseServices::Get().RegisterAIUnit(nullptr);
    EXPECT_EQ(chosenDefense.aiUnits.size(), 1u);
}

TEST_F(SessionServices, AGameMadeWithoutTheRestLeavesTheChosenServicesAnswering)
{
    MakeRests(false);
    CGame game;
    EXPECT_TRUE(ChosenAnswer());
}

// The island's buildings ask the running game: its radio queues a message
// once while it waits; without an action world there is no world entity,
// without the world's AI no route. Without a game nothing is queued.
TEST_F(SessionServices, TheIslandsBuildingsHearTheGamesRadioAndWorld)
{
    game::IslandBuildingGame& island = game::IslandBuildingGame::Get();
    island.QueueRadio(4);
    EXPECT_EQ(island.GetWorldEntity(), nullptr);
    EXPECT_EQ(island.GetCommandCenter(), nullptr);
    EXPECT_TRUE(island.GetTrackedBuildings().empty());
    CGame game;
    SetGame(&game);
    island.QueueRadio(4);
    island.QueueRadio(9);
    island.QueueRadio(4);
    EXPECT_EQ(game.GetRadio()->GetQueue(), (std::deque<int>{4, 9}));
    EXPECT_EQ(island.GetWorldEntity(), nullptr);
    EXPECT_TRUE(island.FindRoutesNear(qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0e9f).empty());
}

// The routes near a point are the world AI's, in its table's order, by the
// horizontal distance of their first node only.
TEST_F(SessionServices, TheRoutesNearAPointAreTheWorldAIsByTheirFirstNode)
{
    CGame game;
    SetGame(&game);
    ailayers::AIWorld ai;
    struct Route {
        const char* name;
        std::vector<qlr::Vector3> nodes;
    };
    const Route routes[] = {
        {"Far", {{1000.0f, 0.0f, 0.0f}}},
        {"High", {{300.0f, 400.0f, 900.0f}}},
        {"Edge", {{0.0f, 640.0f, 0.0f}}},
        {"Returns", {{900.0f, 900.0f, 0.0f}, {10.0f, 10.0f, 0.0f}}},
        {"Near", {{10.0f, -20.0f, 0.0f}, {5000.0f, 0.0f, 0.0f}}},
    };
    for (const Route& r : routes) {
        auto* route = new RouteInst(nullptr, r.name);
        for (const qlr::Vector3& node : r.nodes)
            route->AddNode(r.name, node);
        ASSERT_TRUE(ai.manager->AddRoute(route));
    }
    EXPECT_EQ(game::IslandBuildingGame::Get().FindRoutesNear(qlr::Vector3(0.0f, 0.0f, 0.0f), 640.0f),
              (std::vector<std::string>{"High", "Edge", "Near"}));
}
