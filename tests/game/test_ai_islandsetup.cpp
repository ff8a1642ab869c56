// The game's AI reads the island AI of a world as its game data is read:
// the tactics of each island AI linked in the order of their behaviours and
// started, and what a saved game's load and a network game leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/Player.h"
#include "AILib/TacticBase.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/IslandTacticsSides.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "island_tactic_bench.h"
#include "multiplayer_fixture.h"

namespace {

// The island AI bench with the game's AI as the world's manager.
class IslandSetUp : public tactic_test::IslandAITest {
protected:
    void SetUp() override
    {
        IslandAITest::SetUp();
        ai->manager.reset();
        ai->manager.reset(AI::CreateInstance(&ai->world));
        ASSERT_TRUE(ai->manager->Init());
    }
    AI& GameAI() const { return static_cast<AI&>(*ai->manager); }
    // The script tactics the island's tactics manager holds, by name.
    std::vector<std::string> ManagedTactics(const char* island) const
    {
        std::vector<std::string> names;
        if (auto* isle = Named<game::IslandAI>(island))
            if (TacticsManagerBase* tactics = isle->GetTacticsManager())
                for (TacticBase* tactic : tactics->GetTactics())
                    names.emplace_back(tactic->GetName() ? tactic->GetName() : "");
        return names;
    }
};

const char* const kIsland =
    "$ent IslandAI Isle {\n ChildTactics \"Strike;Plain;Ambush;Reinf;Guard;\"\n}\n"
    "$ent StrikeBackBehavior Strike {\n Parent \"Isle\"\n}\n"
    "$ent IslandTactic Plain {\n Parent \"Isle\"\n}\n"
    "$ent AmbushBehavior Ambush {\n Parent \"Isle\"\n}\n"
    "$ent ReinforcementsBehavior Reinf {\n Parent \"Isle\"\n}\n"
    "$ent GuardBehavior Guard {\n Parent \"Isle\"\n TotalPower \"5\"\n Bindings \"Point\"\n}\n"
    "$ent SpawnPoint Point {\n SpawnType \"1\"\n}\n";

TEST_F(IslandSetUp, AnIslandsTacticsAreLinkedInTheOrderOfTheirBehavioursAndStarted)
{
    Load(kIsland);
    ASSERT_NE(Named<game::IslandAI>("Isle"), nullptr) << LogText();
    log.lines.clear();
    GameAI().LoadGameDataFromWorld(world);
    EXPECT_EQ(ManagedTactics("Isle"), (std::vector<std::string>{"Guard", "Ambush", "Reinf", "Strike"}));
    // The guard's post-init step asked for the power its bound forces miss.
    ASSERT_EQ(spawner.asked.size(), 1u);
    EXPECT_EQ(spawner.asked[0].tactic, Named<game::IslandTactic>("Guard"));
}

TEST_F(IslandSetUp, ASavedGamesLoadLinksNothingAndANetworkGameStartsNothing)
{
    mp_test::TestServer server{"Host"};
    struct Case {
        const char* what;
        bool loading;
        bool network;
        std::size_t linked;
        std::size_t started;
    };
    for (const Case& c : {Case{"a saved game's load", true, false, 0, 0}, Case{"a network game", false, true, 4, 0}}) {
        SCOPED_TRACE(c.what);
        spawner.asked.clear();
        NewWorld();
        Load(kIsland);
        game.loading = c.loading;
        game.netHost = c.network ? &server : nullptr;
        GameAI().LoadGameDataFromWorld(world);
        game.loading = false;
        game.netHost = nullptr;
        EXPECT_EQ(ManagedTactics("Isle").size(), c.linked);
        EXPECT_EQ(spawner.asked.size(), c.started);
    }
}

// The island's holder as the game's player list would answer it.
class HolderSides : public game::IslandTacticsSides {
public:
    Player* GetIslandDefenderSide() override
    {
        ++asked;
        return side;
    }
    Player* side = nullptr;
    int asked = 0;
};

TEST_F(IslandSetUp, AnIslandsTacticsWorkForTheSideThatHoldsTheIsland)
{
    Player holder("Holder", 0, nullptr);
    HolderSides sides;
    sides.side = &holder;
    game::IslandTacticsSides* chosen = game::IslandTacticsSides::Get();
    game::IslandTacticsSides::Choose(&sides);
    Load(kIsland);
    GameAI().LoadGameDataFromWorld(world);
    game::IslandTacticsSides::Choose(chosen);

    auto* isle = Named<game::IslandAI>("Isle");
    ASSERT_NE(isle, nullptr);
    TacticsManagerBase* tactics = isle->GetTacticsManager();
    ASSERT_NE(tactics, nullptr);
    EXPECT_EQ(sides.asked, 1);
    EXPECT_EQ(tactics->GetPlayer(), &holder);
    ASSERT_EQ(tactics->GetTactics().size(), 4u);
    for (TacticBase* tactic : tactics->GetTactics())
        EXPECT_EQ(tactic->GetPlayer(), &holder) << (tactic->GetName() ? tactic->GetName() : "");
    // The manager forgets the side before it goes.
    tactics->SetPlayer(nullptr);
}

} // namespace
