// The game object's share of the defences' and the island buildings'
// services: while it lives it answers its own share and hands the rest to
// the services the game's set-up had it make; without them it installs
// nothing, and once it goes the chosen services answer again.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "AILib/RouteInst.h"
#include "ZeveDed/Entities/IslandBuildingServices.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"
#include "ZeveDed/Entities/StandIns/StandInIslandBuildingServices.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "support/ai_layers.h"

namespace {

// The share each game object was made with, while it lives.
game::StandInDefenseServices* g_madeDefense = nullptr;
game::StandInIslandBuildingServices* g_madeIsland = nullptr;

class SessionServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedParts = GetSessionParts();
        previousDefense = &game::DefenseServices::Get();
        previousIsland = &game::IslandBuildingServices::Get();
        game::DefenseServices::Choose(&chosenDefense);
        game::IslandBuildingServices::Choose(&chosenIsland);
        // The chosen ones have a campaign that picks style 7; the game
        // object has none.
        chosenDefense.hasCampaign = true;
        chosenDefense.campaignStyle = 7;
        chosenIsland.hasCampaign = true;
    }
    void TearDown() override
    {
        SetSessionParts(savedParts);
        game::DefenseServices::Choose(previousDefense);
        game::IslandBuildingServices::Choose(previousIsland);
    }
    static void MakeRests(bool make)
    {
        SessionParts parts = GetSessionParts();
        parts.createDefenseServices = nullptr;
        parts.createIslandBuildingServices = nullptr;
        if (make) {
            parts.createDefenseServices = []() -> game::DefenseServices* {
                return g_madeDefense = new game::StandInDefenseServices();
            };
            parts.createIslandBuildingServices = []() -> game::IslandBuildingServices* {
                return g_madeIsland = new game::StandInIslandBuildingServices();
            };
        }
        SetSessionParts(parts);
    }
    // Whether the answers are the chosen ones': their campaign answers.
    static bool ChosenAnswer()
    {
        float skill = 0.5f;
        int style = 0;
        const bool defense = game::DefenseServices::Get().AskIslandDefenseSpawn(1, 1, skill, style) && style == 7;
        const bool island = game::IslandBuildingServices::Get().RaiseUniPostEvent(nullptr, 1, 2, 3);
        EXPECT_EQ(defense, island);
        return defense && island;
    }

    SessionParts savedParts;
    game::DefenseServices* previousDefense = nullptr;
    game::IslandBuildingServices* previousIsland = nullptr;
    game::StandInDefenseServices chosenDefense;
    game::StandInIslandBuildingServices chosenIsland;
};

} // namespace

TEST_F(SessionServices, TheGameAnswersItsShareAndHandsTheRestToTheServicesItMade)
{
    MakeRests(true);
    {
        CGame game;
        ASSERT_NE(g_madeDefense, nullptr);
        ASSERT_NE(g_madeIsland, nullptr);
        // The game's own share: no campaign, none of the made ones' either.
        g_madeDefense->hasCampaign = true;
        g_madeIsland->hasCampaign = true;
        EXPECT_FALSE(ChosenAnswer());
        EXPECT_TRUE(g_madeDefense->spawnCalls.empty());
        EXPECT_TRUE(g_madeIsland->postEvents.empty());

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

        // The radio is the game's own: a message waiting is not queued twice.
        game::IslandBuildingServices& island = game::IslandBuildingServices::Get();
        island.QueueRadio(4);
        island.QueueRadio(9);
        island.QueueRadio(4);
        EXPECT_EQ(game.GetRadio()->GetQueue(), (std::deque<int>{4, 9}));
        EXPECT_TRUE(g_madeIsland->radio.empty());
        // So are its action world's entity and the world AI's routes: none
        // without them.
        EXPECT_EQ(island.GetWorldEntity(), nullptr);
        EXPECT_TRUE(island.FindRoutesNear(qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0e9f).empty());
        EXPECT_EQ(g_madeIsland->routeQueries, 0u);
        g_madeIsland->hasIsland = true;
        g_madeIsland->uniPostType = 3;
        int type = 0;
        EXPECT_TRUE(island.GetUniPostType(type));
        EXPECT_EQ(type, 3);
        EXPECT_EQ(island.CountPosts(), 0);

        EXPECT_TRUE(chosenDefense.tunings.empty() && chosenDefense.aiUnits.empty() && chosenDefense.hudTargets.empty());
        EXPECT_TRUE(chosenIsland.radio.empty());
    }
    g_madeDefense = nullptr;
    g_madeIsland = nullptr;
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
    game::IslandBuildingServices::Get().QueueRadio(5);
    EXPECT_EQ(chosenIsland.radio, std::vector<int>{5});
}

// The routes near a point are the world AI's, in its table's order, by the
// horizontal distance of their first node only.
TEST_F(SessionServices, TheRoutesNearAPointAreTheWorldAIsByTheirFirstNode)
{
    MakeRests(true);
    CGame game;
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
    EXPECT_EQ(game::IslandBuildingServices::Get().FindRoutesNear(qlr::Vector3(0.0f, 0.0f, 0.0f), 640.0f),
              (std::vector<std::string>{"High", "Edge", "Near"}));
    EXPECT_EQ(g_madeIsland->routeQueries, 0u);
    g_madeIsland = nullptr;
    g_madeDefense = nullptr;
}
