// The game's tables over its islands: hop distances over the island links,
// the importance table's reads, its save and the refusal of a save that does
// not fit, and the scripts' natives that read them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandHopMatrix.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "bridge_fixture.h"
#include "support/identity.h"
#include "support/memory_save.h"

namespace {

std::string Row(const IslandHopMatrix& hops, int from)
{
    std::string out;
    for (int to = 0; to < int(hops.GetCount()); ++to)
        out += (to ? " " : "") + std::to_string(hops.Get(from, to));
    return out;
}

struct Players {
    Players()
    {
        for (unsigned i = 0; i < 3; ++i)
            owned.push_back(std::make_unique<VHPlayer>(i, i ? "side" : "Neutral"));
        for (auto& p : owned)
            list.push_back(p.get());
    }
    std::vector<std::unique_ptr<VHPlayer>> owned;
    std::vector<VHPlayer*> list;
};

struct Islands {
    explicit Islands(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<IslandModel>(("I" + std::to_string(i)).c_str(), "t", ""));
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<IslandModel>> owned;
    std::vector<IslandModel*> list;
};

} // namespace

TEST(IslandHops, LeastLinksBetweenIslands)
{
    const struct Case {
        const char* name;
        size_t count;
        std::vector<std::pair<int, int>> links;
        std::vector<std::string> rows;
    } cases[] = {
        {"an unlinked island", 3, {{0, 1}}, {"0 1 255", "1 0 255", "255 255 0"}},
        {"two links between the same islands", 2, {{0, 1}, {1, 0}}, {"0 1", "1 0"}},
        {"a chain and a shortcut", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 3}},
         {"0 1 2 1 2", "1 0 1 2 3", "2 1 0 1 2", "1 2 1 0 1", "2 3 2 1 0"}},
        {"links to no island are left out", 2, {{0, 7}, {-1, 1}}, {"0 255", "255 0"}},
        {"no islands", 0, {}, {}},
    };
    for (const Case& c : cases) {
        IslandHopMatrix hops;
        hops.Build(c.count, c.links);
        ASSERT_EQ(hops.GetCount(), c.count) << c.name;
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(Row(hops, int(i)), c.rows[i]) << c.name << " row " << i;
        EXPECT_EQ(hops.Get(0, int(c.count)), IslandHopMatrix::Unreachable) << c.name;
        EXPECT_EQ(hops.Get(-1, 0), IslandHopMatrix::Unreachable) << c.name;
    }
}

TEST(IslandHops, TheGameBuildsTheGraphFromItsIslandsLinks)
{
    Islands islands(3);
    islands.list[0]->LinkTo(islands.list[1]);
    IslandModel outside("far", "t", "");
    islands.list[1]->LinkTo(&outside);
    CGame game;
    for (IslandModel* island : islands.list)
        game.AddIsland(island);
    EXPECT_EQ(game.GetMinPathBetweenIslands("I0", "I1"), -1) << "no graph before the strategic map";
    game.InitIslandMaps();
    EXPECT_EQ(game.GetMinPathBetweenIslands("i0", "I1"), 1);
    EXPECT_EQ(game.GetMinPathBetweenIslands("I0", "I2"), 255);
    EXPECT_EQ(game.GetMinPathBetweenIslands("I0", "nowhere"), -1);
    game.ReleaseIslandMaps();
    EXPECT_EQ(game.GetIslandPathGraph(), nullptr);
    game.ClearIslands();
}

TEST(IslandImportance, ReadsInsideAndOutsideTheTable)
{
    Players players;
    Islands islands(4);
    IslandImportanceTable table;
    table.Build(islands.list.size(), players.list);
    ASSERT_EQ(table.GetCount(), 4u);
    ASSERT_EQ(table.GetRecord(0)->players.size(), 2u) << "no entry for the neutral side";
    EXPECT_EQ(identity::SerialOf(table.GetRecord(0)->players[0].player), identity::SerialOf(players.list[1]));
    EXPECT_EQ(table.GetRecord(2)->bestType, -1);

    IslandImportanceTable::Record* record = table.GetRecord(2);
    record->importance = 7;
    record->detailA = 1.5f;
    record->detailB = 2.5f;
    record->bestType = 4;
    record->players[1].capImportance = 9;
    float a = -1.0f, b = -1.0f;
    EXPECT_EQ(table.GetIslandImportanceEx(2, a, b), 7u);
    EXPECT_FLOAT_EQ(a, 1.5f);
    EXPECT_FLOAT_EQ(b, 2.5f);
    for (int outside : {-1, 4, 1000}) {
        a = b = -1.0f;
        EXPECT_EQ(table.GetIslandImportanceEx(outside, a, b), 0u) << outside;
        EXPECT_EQ(a, 0.0f) << "no read past the table";
        EXPECT_EQ(b, 0.0f);
        EXPECT_EQ(table.GetIslandImportance(outside), 0u);
        EXPECT_EQ(table.GetBestIslandType(outside), 0);
        EXPECT_EQ(table.GetIslandCapImportance(outside, players.list[2]), 0u);
    }
    EXPECT_EQ(table.GetBestIslandType(2), 4);
    EXPECT_EQ(table.GetIslandCapImportance(2, players.list[2]), 9u);
    EXPECT_EQ(table.GetIslandCapImportance(2, players.list[0]), 0u) << "the neutral side has no entry";
}

TEST(IslandImportance, IslandsToChangeAndStockpilesAreTheOwnersEnabledOnes)
{
    Players players;
    VHPlayer* me = players.list[1];
    VHPlayer* enemy = players.list[2];
    Islands islands(5);
    IslandImportanceTable table;
    table.Build(islands.list.size(), players.list);
    for (IslandModel* island : islands.list)
        island->SetOwner(me);
    EXPECT_EQ(table.GetMostImportantIslandToChange(me, islands.list), -1) << "all change priorities 0";
    EXPECT_EQ(table.GetBestStockpile(me, islands.list), -1);

    const float priorities[5] = {0.5f, 2.0f, 2.0f, 9.0f, 3.0f};
    for (int i = 0; i < 5; ++i) {
        table.GetRecord(i)->changePriority = priorities[i];
        table.GetRecord(i)->stockpileCandidate = i >= 2;
    }
    islands.list[3]->SetEnabledInGame(false);
    islands.list[4]->SetOwner(enemy);
    EXPECT_EQ(table.GetMostImportantIslandToChange(me, islands.list), 1) << "the first of two equal priorities";
    EXPECT_EQ(table.GetMostImportantIslandToChange(enemy, islands.list), 4);
    EXPECT_EQ(table.GetBestStockpile(me, islands.list), 2);
    EXPECT_EQ(table.GetBestStockpile(enemy, islands.list), 4);
    EXPECT_EQ(table.GetMostImportantIslandToChange(nullptr, islands.list), -1);
}

TEST(IslandImportance, SavedTableReadsIntoTheGamesIslandsAndPlayers)
{
    Players players;
    IslandImportanceTable saved;
    saved.Build(3, players.list);
    saved.GetRecord(1)->importance = 11;
    saved.GetRecord(1)->valueC = 0.25f;
    saved.GetRecord(1)->stockpileCandidate = true;
    saved.GetRecord(1)->players[1].a = 4.0f;
    saved.GetRecord(1)->players[1].capImportance = 6;
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { saved.Write(out); }));

    // An empty table is built from the game's islands and players first.
    IslandImportanceTable read;
    bool ok = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { ok = read.Read(in, 3, players.list); }));
    EXPECT_TRUE(ok);
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(read.GetIslandImportance(1), 11u);
    EXPECT_FLOAT_EQ(read.GetRecord(1)->valueC, 0.25f);
    EXPECT_TRUE(read.GetRecord(1)->stockpileCandidate);
    EXPECT_EQ(identity::SerialOf(read.GetRecord(1)->players[1].player), identity::SerialOf(players.list[2]))
        << "entries matched by position";
    EXPECT_FLOAT_EQ(read.GetRecord(1)->players[1].a, 4.0f);
    EXPECT_EQ(read.GetIslandCapImportance(1, players.list[2]), 6u);
    EXPECT_EQ(read.GetRecord(2)->bestType, -1);

    // A game with fewer islands or players cannot take the save.
    const struct Case {
        const char* name;
        size_t islands;
        size_t players;
    } refused[] = {{"fewer islands", 2, 3}, {"fewer players", 3, 2}};
    for (const Case& c : refused) {
        IslandImportanceTable small;
        std::vector<VHPlayer*> sides(players.list.begin(), players.list.begin() + long(c.players));
        small.Build(c.islands, sides);
        small.GetRecord(0)->importance = 99;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { ok = small.Read(in, 9, sides); }));
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(small.GetCount(), c.islands) << c.name;
        EXPECT_EQ(small.GetIslandImportance(0), 99u) << c.name << ": the table is left as it was";
        EXPECT_EQ(small.GetIslandImportance(1), 0u) << c.name;
    }
}

using namespace bridge_test;

namespace {

const char* const kIslandScript = R"(
int importance;
float detailA;
float detailB;
int outside;
int hops;
int islands;
int sent;
vector onMap;
vector inWorld;
VHPlayer nobody;
void ReadIslands(CGame g)
{
    importance = g.GetIslandImportanceEx(1, detailA, detailB);
    outside = g.GetIslandImportance(5) + g.GetBestIslandType(5) + 10 * g.GetMostImportantIslandToChange(nobody);
    hops = g.GetMinPathBetweenIslands("I0", "I1");
    islands = g.GetNumIslands();
    onMap = g.Action2Strategy("250 -100 30");
    inWorld = g.Strategy2Action("1003 1000 7");
    sent = g.SendCarrierToPosition(nobody, "1000 1000 0", -1) + g.SendCarrierToIsland(nobody, 0);
}
)";

class IslandNatives : public BridgeTest {};

} // namespace

TEST_F(IslandNatives, TheScriptsReadTheIslandTables)
{
    ASSERT_TRUE(LoadAndBind(kIslandScript)) << LogText();
    qlr::Instance* instance = context->New("CGame", true, nullptr);
    auto* game = dynamic_cast<CGame*>(instance);
    ASSERT_NE(game, nullptr);
    Islands islands(2);
    islands.list[0]->LinkTo(islands.list[1]);
    islands.list[1]->SetPosition(qlr::Vector3(1000.0f, 1000.0f, 50.0f));
    for (IslandModel* island : islands.list)
        game->AddIsland(island);
    game->SetCurrentIsland(islands.list[1]);
    game->InitIslandMaps();
    game->GetIslandImportanceTable().Build(2, {});
    game->GetIslandImportanceTable().GetRecord(1)->importance = 5;
    game->GetIslandImportanceTable().GetRecord(1)->detailA = 0.5f;
    game->GetIslandImportanceTable().GetRecord(1)->detailB = 0.75f;
    ASSERT_NE(context->CallFunction("ReadIslands", instance), nullptr) << LogText();
    EXPECT_EQ(context->GetVariable("importance")->value.i, 5);
    EXPECT_FLOAT_EQ(context->GetVariable("detailA")->value.f, 0.5f);
    EXPECT_FLOAT_EQ(context->GetVariable("detailB")->value.f, 0.75f);
    EXPECT_EQ(context->GetVariable("outside")->value.i, -10);
    EXPECT_EQ(context->GetVariable("hops")->value.i, 1);
    EXPECT_EQ(context->GetVariable("islands")->value.i, 2);
    EXPECT_EQ(context->GetVariable("sent")->value.i, 0) << "no side, no carrier";
    const auto* onMap = static_cast<const float*>(context->GetVariable("onMap")->value.p);
    const auto* inWorld = static_cast<const float*>(context->GetVariable("inWorld")->value.p);
    ASSERT_NE(onMap, nullptr);
    EXPECT_FLOAT_EQ(onMap[0], 1002.5f) << "the scale 0.01 from the current island";
    EXPECT_FLOAT_EQ(onMap[1], 999.0f);
    EXPECT_FLOAT_EQ(onMap[2], 0.0f) << "map points have no height";
    EXPECT_FLOAT_EQ(inWorld[0], 300.0f);
    EXPECT_FLOAT_EQ(inWorld[1], 0.0f);
    EXPECT_FLOAT_EQ(inWorld[2], 0.0f);
    game->ClearIslands();
    instance->Delete();
}
