// The island network analysis on small island graphs (a chain, a star, two
// owners): what an island's loss cuts off, what its capture adds, the roles
// and their priorities, the best stockpile by distance from foreign
// islands, the unique keys of the role maps, and the production's network
// statistics text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/IslandAnalysisEvaluation.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/IslandAnalysis.h"
#include "ZeveDed/Strategy/IslandAnalysisWork.h"
#include "ZeveDed/Strategy/IslandRoleMap.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "economy_fixture.h"
#include "support/log_capture.h"

namespace {

// Players 0 (neutral), 1 and 2, and the islands added in order; positions
// are in units of the stockpile distance (320 world units).
struct Network {
    std::vector<std::unique_ptr<VHPlayer>> sides;
    std::vector<std::unique_ptr<IslandModel>> owned;
    std::vector<IslandModel*> islands;
    std::vector<VHPlayer*> players;

    Network()
    {
        const char* names[] = {"Neutral", "Blue", "Red"};
        for (unsigned id = 0; id < 3; ++id) {
            sides.push_back(std::make_unique<VHPlayer>(id, names[id]));
            players.push_back(sides.back().get());
        }
    }
    // type: the island's type; production and resources: its base values
    // (a factory produces, a mine mines).
    int Add(const char* name, int owner, int type = 0, float production = 0.0f, float resources = 0.0f,
            float x = 0.0f, float y = 0.0f)
    {
        auto island = std::make_unique<IslandModel>(name, name, "");
        island->RegisterIndex(int(islands.size()));
        if (owner >= 0)
            island->SetOwner(players[size_t(owner)]);
        island->SetType(type);
        island->SetProducing(production > 0.0f);
        island->SetBaseProduction(production);
        island->SetBaseResources(resources);
        island->SetPosition(qlr::Vector3(x * 320.0f, y * 320.0f, 0.0f));
        islands.push_back(island.get());
        owned.push_back(std::move(island));
        return int(islands.size()) - 1;
    }
    void Link(int a, int b) { islands[size_t(a)]->LinkTo(islands[size_t(b)]); }
    void Stockpile(int player, int island)
    {
        players[size_t(player)]->SetStockpile(islands[size_t(island)]);
        islands[size_t(island)]->SetStockpileMark(true);
    }
    IslandAnalysis Analysed()
    {
        IslandAnalysis analysis;
        analysis.Analyse(islands, players);
        return analysis;
    }
};

unsigned Lost(const IslandAnalysis& analysis, int island)
{
    return analysis.GetRecord(island)->lostCount;
}

} // namespace

TEST(NetworkAnalysisTest, CutOffOnAChainAStarAndTwoOwners)
{
    // Blue: stockpile A - B (factory) - C (mine) - D (mine), and the star
    // A - H with leaves L1, L2, L3 (L3 a factory); U is Blue's but joined
    // to nothing; Red's R1 - R2 have no stockpile; Red's X sits between C
    // and Blue's cut-off mine Y.
    Network net;
    const int a = net.Add("A", 1, 0, 10.0f);
    const int b = net.Add("B", 1, IslandModel::TypeFactory, 20.0f);
    const int c = net.Add("C", 1, IslandModel::TypeMine, 0.0f, 6.0f);
    const int d = net.Add("D", 1, IslandModel::TypeMine, 0.0f, 4.0f);
    const int h = net.Add("H", 1);
    const int l1 = net.Add("L1", 1);
    const int l2 = net.Add("L2", 1);
    const int l3 = net.Add("L3", 1, IslandModel::TypeFactory, 7.0f);
    const int u = net.Add("U", 1, IslandModel::TypeMine, 0.0f, 9.0f);
    const int r1 = net.Add("R1", 2);
    const int r2 = net.Add("R2", 2);
    const int x = net.Add("X", 2);
    const int y = net.Add("Y", 1, IslandModel::TypeMine, 0.0f, 3.0f);
    net.Stockpile(1, a);
    net.Link(a, b);
    net.Link(b, c);
    net.Link(c, d);
    net.Link(a, h);
    net.Link(h, l1);
    net.Link(h, l2);
    net.Link(h, l3);
    net.Link(r1, r2);
    net.Link(c, x);
    net.Link(x, y);
    IslandAnalysis analysis = net.Analysed();

    const struct {
        int island;
        unsigned lost;
        float production, resources;
    } cases[] = {
        {a, 5, 0.0f, 0.0f},    // the stockpile island loses nothing else
        {b, 3, 20.0f, 10.0f},  // B, C and D
        {c, 2, 0.0f, 10.0f},
        {d, 1, 0.0f, 4.0f},
        {h, 4, 7.0f, 0.0f},    // the hub takes its leaves with it
        {l1, 1, 0.0f, 0.0f},
        {l3, 1, 7.0f, 0.0f},
        {u, 0, 0.0f, 0.0f},    // not joined to the stockpile
        {y, 0, 0.0f, 0.0f},    // cut off by the foreign X
        {r1, 1, 0.0f, 0.0f},   // Red has no stockpile
        {r2, 1, 0.0f, 0.0f},
        {x, 1, 0.0f, 0.0f},
    };
    for (const auto& test : cases) {
        const IslandAnalysis::Record* record = analysis.GetRecord(test.island);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->lostCount, test.lost) << net.islands[size_t(test.island)]->GetName();
        EXPECT_FLOAT_EQ(record->lostProduction, test.production) << net.islands[size_t(test.island)]->GetName();
        EXPECT_FLOAT_EQ(record->lostResources, test.resources) << net.islands[size_t(test.island)]->GetName();
    }
    // Another root: what D's loss cuts off from B's network is D alone; C
    // from B takes D with it; from C, B takes A and the whole star; an
    // island not reached from the root is 0.
    EXPECT_EQ(analysis.CutOff(d, b).count, 1u);
    EXPECT_EQ(analysis.CutOff(c, b).count, 2u);
    EXPECT_EQ(analysis.CutOff(b, c).count, 6u);
    EXPECT_EQ(analysis.CutOff(u, c).count, 0u);
    EXPECT_EQ(analysis.CutOff(c, -1).count, IslandAnalysis::NoStockpileLoss);
}

TEST(NetworkAnalysisTest, AnIslandDisabledInTheGameStopsTheWalkAndLosesNothing)
{
    // A - B - C with B disabled: the walk from A holds B but goes no
    // further, so C counts as cut off already.
    Network net;
    const int a = net.Add("A", 1);
    const int b = net.Add("B", 1);
    const int c = net.Add("C", 1);
    net.Stockpile(1, a);
    net.Link(a, b);
    net.Link(b, c);
    net.islands[size_t(b)]->SetEnabledInGame(false);
    IslandAnalysis analysis = net.Analysed();
    EXPECT_EQ(Lost(analysis, a), 5u);
    EXPECT_EQ(Lost(analysis, b), 0u);
    EXPECT_EQ(Lost(analysis, c), 0u);
    // Asked directly, B's loss cuts off B alone.
    EXPECT_EQ(analysis.CutOff(b, a).count, 1u);
    // A disabled island has no gain entries.
    EXPECT_TRUE(analysis.GetRecord(b)->gains.empty());
    EXPECT_EQ(analysis.GetRecord(a)->gains.size(), 2u);
}

TEST(NetworkAnalysisTest, GainsCountTheCapturedIslandAndWhatItJoins)
{
    // Blue: A (stockpile) - B; Red's X (a factory) joins B to Blue's cut-off
    // mine C; Red's Z hangs off X. Red's stockpile is Z.
    Network net;
    const int a = net.Add("A", 1);
    const int b = net.Add("B", 1);
    const int x = net.Add("X", 2, IslandModel::TypeFactory, 5.0f);
    const int c = net.Add("C", 1, IslandModel::TypeMine, 0.0f, 8.0f);
    const int z = net.Add("Z", 2);
    net.Stockpile(1, a);
    net.Stockpile(2, z);
    net.Link(a, b);
    net.Link(b, x);
    net.Link(x, c);
    net.Link(x, z);
    IslandAnalysis analysis = net.Analysed();
    const auto gainOf = [&](int island, int player) {
        for (const IslandAnalysis::PlayerGain& gain : analysis.GetRecord(island)->gains)
            if (gain.player == player)
                return gain;
        ADD_FAILURE() << "no entry";
        return IslandAnalysis::PlayerGain();
    };
    // Blue capturing X adds X and C, with X's production (it is Red's
    // connected factory) and C's resources (a mine cut off from Blue:
    // its income is 0 until it joins).
    IslandAnalysis::PlayerGain blue = gainOf(x, 1);
    EXPECT_EQ(blue.count, 2);
    EXPECT_FLOAT_EQ(blue.production, 5.0f);
    EXPECT_FLOAT_EQ(blue.resources, 0.0f);
    // The owner's own entry stays 0.
    EXPECT_EQ(gainOf(x, 2).count, 0);
    // Red capturing B adds B alone: beyond it lies only Blue's A.
    EXPECT_EQ(gainOf(b, 2).count, 1);
    // Red capturing C adds C alone.
    EXPECT_EQ(gainOf(c, 2).count, 1);
    // Without a stockpile nothing is gained.
    net.players[2]->SetStockpile(nullptr);
    analysis.Observe(net.islands, net.players);
    EXPECT_EQ(analysis.Gain(b, 2).count, 0u);
    EXPECT_EQ(analysis.Gain(x, 1).count, 2u);
    EXPECT_EQ(analysis.Gain(a, 1).count, 0u) << "an island the player owns";
}

TEST(NetworkAnalysisTest, HalfTheIslandsNearAnEnemyAreDefensiveRoundingHalvesToEven)
{
    // Blue owns n islands in a row towards Red's one island; d = n / 2 and
    // m = (n - d) / 2, both rounded half to even.
    const struct {
        int islands;
        int defensive, mining, production;
    } cases[] = {
        {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 2, 0, 1}, {4, 2, 1, 1}, {5, 2, 2, 1}, {7, 4, 2, 1},
    };
    for (const auto& test : cases) {
        Network net;
        std::vector<int> blue;
        for (int i = 0; i < test.islands; ++i) {
            blue.push_back(net.Add(("B" + std::to_string(i)).c_str(), 1, 0, 0.0f, 0.0f, float(10 * (i + 1))));
            if (i > 0)
                net.Link(blue[size_t(i) - 1], blue.back());
        }
        net.Stockpile(1, blue[0]);
        const int red = net.Add("R", 2, 0, 0.0f, 0.0f, 1000.0f);
        IslandAnalysis analysis = net.Analysed();
        int roles[6] = {};
        for (int island : blue) {
            const IslandAnalysis::Record* record = analysis.GetRecord(island);
            ASSERT_GE(record->role, 3);
            ASSERT_LE(record->role, 5);
            ++roles[record->role];
            EXPECT_NEAR(record->enemyDistance, (1000.0f - float(10 * (island + 1))) * 320.0f, 1.0f);
        }
        EXPECT_EQ(roles[4], test.defensive) << test.islands;
        EXPECT_EQ(roles[5], test.mining) << test.islands;
        EXPECT_EQ(roles[3], test.production) << test.islands;
        EXPECT_EQ(analysis.GetRecord(red)->role, IslandAnalysis::RoleProduction);
    }
}

TEST(NetworkAnalysisTest, RolesWeighDistanceAgainstLossAndMinesGoToTheRichest)
{
    // Blue's chain A (stockpile) - B - C - D - E runs towards Red's R: C,
    // D and E are nearest, A and B lose most. Equal keys of the combined
    // map keep the order they came in (the tie counter raises the later).
    Network net;
    const int a = net.Add("A", 1, 0, 0.0f, 0.0f, 0.0f);
    const int b = net.Add("B", 1, IslandModel::TypeMine, 0.0f, 2.0f, 10.0f);
    const int c = net.Add("C", 1, IslandModel::TypeMine, 0.0f, 9.0f, 20.0f);
    const int d = net.Add("D", 1, IslandModel::TypeDefence, 0.0f, 0.0f, 30.0f);
    const int e = net.Add("E", 1, IslandModel::TypeMine, 0.0f, 5.0f, 40.0f);
    net.Add("R", 2, 0, 0.0f, 0.0f, 50.0f);
    net.Stockpile(1, a);
    net.Link(a, b);
    net.Link(b, c);
    net.Link(c, d);
    net.Link(d, e);
    IslandAnalysis analysis = net.Analysed();
    // Distance order E D C B A, loss order A B C D E: every combined key
    // is 2, so they stay in distance order and d = 2.5 -> 2 gives E and D
    // the defence; of C, B and A, m = 1.5 -> 2 of the richest mine.
    EXPECT_EQ(analysis.GetRecord(e)->role, IslandAnalysis::RoleDefensive);
    EXPECT_EQ(analysis.GetRecord(d)->role, IslandAnalysis::RoleDefensive);
    EXPECT_EQ(analysis.GetRecord(c)->role, IslandAnalysis::RoleMining);
    EXPECT_EQ(analysis.GetRecord(b)->role, IslandAnalysis::RoleMining);
    EXPECT_EQ(analysis.GetRecord(a)->role, IslandAnalysis::RoleProduction);
    // Priorities (no production counters: every multiplier 1): D already
    // defends, B and C already mine; E would defend with its loss of 1; A
    // would produce nothing it does not already.
    EXPECT_FLOAT_EQ(analysis.GetRecord(d)->changePriority, 0.0f);
    EXPECT_FLOAT_EQ(analysis.GetRecord(c)->changePriority, 0.0f);
    EXPECT_FLOAT_EQ(analysis.GetRecord(b)->changePriority, 0.0f);
    EXPECT_FLOAT_EQ(analysis.GetRecord(e)->changePriority, float(Lost(analysis, e)));
    EXPECT_FLOAT_EQ(analysis.GetRecord(a)->changePriority, 0.0f);
}

TEST(NetworkAnalysisTest, EqualKeysGetDistinctEntriesThroughTheGrowingTieCounter)
{
    float ties = 0.0f;
    IslandRoleMap first, second;
    for (int value = 0; value < 4; ++value)
        first.Insert(10.0f, value, ties);
    // The counter carries over to the next map of the run; a raised key
    // that meets another is raised again.
    second.Insert(1.0f, 10, ties);
    second.Insert(1.004f, 11, ties);
    second.Insert(1.0f, 12, ties);
    const float firstKeys[] = {10.0f, 10.001f, 10.002f, 10.003f};
    ASSERT_EQ(first.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(first[i].key, firstKeys[i], 1e-4f) << i;
        EXPECT_EQ(first[i].value, int(i));
    }
    ASSERT_EQ(second.GetCount(), 3u);
    EXPECT_FLOAT_EQ(second[0].key, 1.0f);
    EXPECT_FLOAT_EQ(second[1].key, 1.004f);
    EXPECT_NEAR(second[2].key, 1.0f + 0.004f + 0.005f, 1e-4f);
    EXPECT_EQ(second[2].value, 12);
    EXPECT_EQ(second.FindValue(11), 1);
    EXPECT_EQ(second.FindValue(99), -1);
    second.RemoveFront(2);
    EXPECT_EQ(second.GetCount(), 1u);
    EXPECT_EQ(second[0].value, 12);
}

TEST(NetworkAnalysisTest, TheBestStockpileKeepsItsDistanceFromForeignIslands)
{
    // Blue's chain P - Q - R around Red's F at the origin: P at 40, Q at 90
    // and R at 45 units. Q keeps most of the network in one piece (its
    // loss score is 1, P's and R's 2).
    Network net;
    const int p = net.Add("P", 1, 0, 0.0f, 0.0f, 40.0f, 0.0f);
    const int q = net.Add("Q", 1, 0, 0.0f, 0.0f, 0.0f, 90.0f);
    const int r = net.Add("R", 1, 0, 0.0f, 0.0f, -45.0f, 0.0f);
    net.Add("F", 2);
    net.Link(p, q);
    net.Link(q, r);
    net.Stockpile(1, p);
    const struct {
        int behavior;
        int best;
    } cases[] = {
        // 50 to 100: Q is in range (1); P and R are too near (2 x 50/40 x 2
        // = 5, 2 x 50/45 x 2 = 4.4).
        {0, q},
        // 30 to 70: P and R are in range (2, the first kept); Q too far
        // (90/30 x 1 = 3).
        {1, p},
    };
    for (const auto& test : cases) {
        net.players[1]->SetBehavior(test.behavior);
        IslandAnalysis analysis = net.Analysed();
        EXPECT_EQ(analysis.BestStockpile(1), test.best) << test.behavior;
        for (int island : {p, q, r})
            EXPECT_EQ(analysis.GetRecord(island)->bestStockpile, island == test.best) << test.behavior;
    }
    // A single island, or none, leaves no candidate.
    Network lone;
    lone.Add("S", 1);
    lone.Add("F", 2);
    IslandAnalysis analysis = lone.Analysed();
    EXPECT_EQ(analysis.BestStockpile(1), -1);
    EXPECT_EQ(analysis.BestStockpile(2), -1);
    EXPECT_EQ(analysis.BestStockpile(7), -1);
}

TEST(NetworkAnalysisTest, RecordsAreKeptAndTheWorkSurvivesAFlush)
{
    Network net;
    const int a = net.Add("A", 1);
    const int b = net.Add("B", 1);
    const int c = net.Add("C", 1);
    net.Stockpile(1, a);
    net.Link(a, b);
    net.Link(b, c);
    IslandAnalysis analysis;
    analysis.Analyse(net.islands, net.players);
    EXPECT_EQ(Lost(analysis, b), 2u);
    // The memory manager empties the work between runs, and between the
    // snapshot and a step.
    IslandAnalysisWork::Get().Flush(100);
    net.Link(a, c);
    analysis.Analyse(net.islands, net.players);
    EXPECT_EQ(Lost(analysis, b), 1u);
    EXPECT_EQ(analysis.GetRunCount(), 2u);
    analysis.Observe(net.islands, net.players);
    IslandAnalysisWork::Get().Flush(100);
    EXPECT_EQ(analysis.CutOff(c).count, 1u);
    EXPECT_EQ(analysis.Gain(c, 2).count, 0u);
    // Gain entries stay those of the first run: an island enabled later
    // gets none.
    net.islands[size_t(c)]->SetEnabledInGame(false);
    IslandAnalysis later;
    later.Analyse(net.islands, net.players);
    net.islands[size_t(c)]->SetEnabledInGame(true);
    later.Analyse(net.islands, net.players);
    EXPECT_TRUE(later.GetRecord(c)->gains.empty());
    EXPECT_EQ(Lost(later, c), 1u);
}

TEST(NetworkAnalysisTest, TheEvaluationFillsTheImportanceTable)
{
    Network net;
    const int a = net.Add("A", 1);
    const int b = net.Add("B", 1);
    const int x = net.Add("X", 2, 0, 0.0f, 0.0f, 100.0f);
    net.Stockpile(1, a);
    net.Stockpile(2, x);
    net.Link(a, b);
    net.Link(b, x);
    IslandAnalysisEvaluation evaluation;
    IslandImportanceTable table;
    evaluation.RefillIslandImportance(table, net.islands, net.players);
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.GetIslandImportance(a), 5u);
    EXPECT_EQ(table.GetIslandImportance(b), 1u);
    float production = -1.0f, resources = -1.0f;
    EXPECT_EQ(table.GetIslandImportanceEx(b, production, resources), 1u);
    EXPECT_EQ(table.GetIslandCapImportance(b, net.players[2]), 1u);
    EXPECT_EQ(table.GetIslandCapImportance(x, net.players[1]), 1u);
    EXPECT_EQ(table.GetIslandCapImportance(x, net.players[2]), 0u);
    EXPECT_EQ(table.GetBestIslandType(a), evaluation.GetAnalysis().GetRecord(a)->role);
    EXPECT_EQ(table.GetBestIslandType(9), 0);
    EXPECT_FLOAT_EQ(table.GetRecord(b)->valueC, evaluation.GetAnalysis().GetRecord(b)->enemyDistance);
    // Blue's best stockpile is one of its two islands; Red has one island.
    const int best = table.GetBestStockpile(net.players[1], net.islands);
    EXPECT_TRUE(best == a || best == b) << best;
    EXPECT_EQ(table.GetBestStockpile(net.players[2], net.islands), -1);
}

TEST(NetworkAnalysisTest, TheDumpListsEachSidesIslandsWithTheirLossesGainsAndRoles)
{
    // Blue: A (stockpile, producing 4) - B (a mine of 3); Red's R far off
    // B, with its stockpile.
    Network net;
    const int a = net.Add("A", 1, 0, 4.0f, 0.0f, 0.0f);
    const int b = net.Add("B", 1, IslandModel::TypeMine, 0.0f, 3.0f, 10.0f);
    const int r = net.Add("R", 2, 0, 0.0f, 0.0f, 200.0f);
    net.Stockpile(1, a);
    net.Stockpile(2, r);
    net.Link(a, b);
    net.Link(b, r);
    IslandAnalysis analysis = net.Analysed();
    LogCapture log;
    analysis.DumpAnalysis();
    // B (nearest Red) defends; A, of |B| - d = 1, produces (m = 0.5 -> 0).
    // Red reaches B only: capturing A would join nothing to its network.
    const std::vector<std::string> expected = {
        "0 Dumping player Blue...",
        "0 Would loose 5 islands (~0.00 prod. & 0.00 res.) if enemy would conquer A.",
        "0 Player Red would add 0 islands to his network by capturing A (0.00 production & 0.00 resource income)",
        "0 A would best be production, it has 4.00 production and 0.00 resource income. Priority to change is 4.00",
        "0 Would loose 1 islands (~0.00 prod. & 3.00 res.) if enemy would conquer B.",
        "0 Player Red would add 1 islands to his network by capturing B (0.00 production & 3.00 resource income)",
        "0 B would best be defensive, it has 0.00 production and 3.00 resource income. Priority to change is 1.00",
        "0 ------------------------",
        "0 Dumping player Red...",
        "0 Would loose 5 islands (~0.00 prod. & 0.00 res.) if enemy would conquer R.",
        "0 Player Blue would add 1 islands to his network by capturing R (0.00 production & 0.00 resource income)",
        "0 R would best be production, it has 0.00 production and 0.00 resource income. Priority to change is 0.00",
        "0 ------------------------",
    };
    EXPECT_EQ(log.lines, expected);
}

class NetworkStatisticsTest : public economy_test::EconomyTest {};

TEST_F(NetworkStatisticsTest, TheTextPrintsEachTypesPairAndTheResources)
{
    // The stockpile A (a plain island) and, for each type, islands joined
    // to it and islands cut off: plain 2 of 3, factories 1 of 4, mines 3
    // of 5, defences 0 of 2.
    struct Owner : IslandOwner {
        void AddMinedResources(float) override {}
    } owner;
    std::vector<std::unique_ptr<IslandModel>> islands;
    auto add = [&](int type, bool joined) {
        islands.push_back(std::make_unique<IslandModel>("I", "I", ""));
        IslandModel& island = *islands.back();
        island.SetOwner(&owner);
        island.SetType(type);
        if (islands.size() == 1)
            island.SetStockpileMark(true);
        else if (joined)
            islands.front()->LinkTo(&island);
    };
    add(0, true);
    const struct {
        int type, joined, cut;
    } rows[] = {{0, 1, 1}, {IslandModel::TypeFactory, 1, 3}, {IslandModel::TypeMine, 3, 2},
                {IslandModel::TypeDefence, 0, 2}};
    for (const auto& row : rows) {
        for (int i = 0; i < row.joined; ++i)
            add(row.type, true);
        for (int i = 0; i < row.cut; ++i)
            add(row.type, false);
    }
    GameProduction production(store.get());
    production.ResetNetworkStatistics();
    for (const auto& island : islands)
        production.AddNetworkIsland(*island);
    production.UpdateResourcesLimit();
    production.IncreaseResources(1234.4f);
    EXPECT_EQ(production.FormatNetworkStatistics(),
              "Island network stats:||  Neutral: 2 of 3|  Factory: 1 of 4|  Mines: 3 of 5|  Defence: 0 of 2||  "
              "Available Resources: 1234");
}
