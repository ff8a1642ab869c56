// The island importance table as the island analysis refills it: at the
// first strategic update of a new game, then after every 30000 ms of the
// action world's time, and whenever the strategy changed; each refill
// rewrites one record per island of the session.
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Session/IslandAnalysisEvaluation.h"
#include "ZeveDed/World/IslandModel.h"
#include "session_worlds_fixture.h"
#include "support/identity.h"
#include "world/qlr_baseworld.h"

using namespace session_worlds_test;

namespace {

unsigned Refills(CGame& game)
{
    return static_cast<IslandAnalysisEvaluation&>(game.GetStrategicEvaluation()).GetAnalysis().GetRunCount();
}

// Each island's record is the analysis' of the island: here no island has
// an owner, so an enabled one counts as cut off alone (its owner has no
// stockpile) and none has a role; every player after the neutral one has
// an entry, in order.
void ExpectFreshRecords(CGame& game)
{
    IslandImportanceTable& table = game.GetIslandImportanceTable();
    ASSERT_EQ(table.GetCount(), size_t(game.GetNumIslands()));
    for (int i = 0; i < game.GetNumIslands(); ++i) {
        const IslandImportanceTable::Record* record = table.GetRecord(i);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->island, std::uint32_t(i));
        const IslandModel* island = game.GetIsland(i);
        ASSERT_NE(island, nullptr);
        ASSERT_EQ(island->GetOwner(), nullptr);
        EXPECT_EQ(record->importance, island->IsEnabledInGame() ? 1u : 0u) << i;
        EXPECT_EQ(record->bestType, 0) << i;
        EXPECT_EQ(record->changePriority, 0.0f) << i;
        EXPECT_FALSE(record->stockpileCandidate) << i;
        ASSERT_EQ(record->players.size(), game.GetPlayerCount() - 1) << i;
        for (size_t p = 0; p < record->players.size(); ++p)
            EXPECT_EQ(identity::SerialOf(record->players[p].player),
                      identity::SerialOf(game.GetPlayer(unsigned(p + 1))))
                << i << " " << p;
    }
}

} // namespace

TEST_F(SessionWorlds, ANewGameRefillsTheIslandImportanceOnceThenAfterEveryThirtySecondsOfTheIsland)
{
    fsfix::Write(folder.File("data/worlds/StrategyWorld.ent"),
                 "$ent World Strategy {\n}\n$ent IslandModel Medusa {\n}\n$ent IslandModel Kraken {\n}\n");
    fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n");
    ASSERT_TRUE(game->StartNewGame());
    ASSERT_TRUE(game->IsNewGameStarted());
    ASSERT_TRUE(game->InitStrategic());
    ASSERT_TRUE(game->ActivateStrategic());
    game->UpdateStrategic(true);
    EXPECT_FALSE(game->IsNewGameStarted());
    ASSERT_EQ(Refills(*game), 1u);
    ExpectFreshRecords(*game);
    // The next update finds no new game and no time passed.
    game->UpdateStrategic(true);
    EXPECT_EQ(Refills(*game), 1u);

    // On the island the action world's time counts from the last refill,
    // which came before the island's world.
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    qlr::BaseWorld* world = game->GetActionWorld();
    ASSERT_NE(world, nullptr);
    const unsigned before = Refills(*game);
    const struct {
        double time;
        unsigned refills;
    } steps[] = {{29999.0, 0}, {30000.0, 1}, {45000.0, 1}, {59999.0, 1}, {60000.0, 2}};
    for (const auto& step : steps) {
        world->UpdateTimer(0.0, step.time);
        game->UpdateStrategic(true);
        EXPECT_EQ(Refills(*game) - before, step.refills) << step.time;
    }
}

TEST_F(SessionWorlds, AChangedStrategyRefillsTheIslandImportanceAsTheIslandsUpdate)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    const unsigned before = Refills(*game);
    // Nothing changed: no refill.
    game->UpdateIslands();
    EXPECT_EQ(Refills(*game), before);

    game->MarkStrategyDirty();
    game->UpdateIslands();
    EXPECT_EQ(Refills(*game), before + 1);
    EXPECT_FALSE(game->IsStrategyDirty());
    ExpectFreshRecords(*game);

    // A second island, and a value the last evaluation left: the next
    // refill follows the islands and rewrites each record.
    game->GetIslandImportanceTable().GetRecord(0)->importance = 7;
    AddIsland("Kraken", "worlds/Other.ent");
    game->MarkStrategyDirty();
    game->UpdateIslands();
    EXPECT_EQ(Refills(*game), before + 2);
    EXPECT_EQ(game->GetIslandImportanceTable().GetCount(), 2u);
    ExpectFreshRecords(*game);
    game->UpdateIslands();
    EXPECT_EQ(Refills(*game), before + 2);
}
