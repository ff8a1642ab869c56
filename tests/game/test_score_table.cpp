// The multiplayer score table over the shipped "mp_netstats.layout": rows
// for the players after the local side, at most four, their numbers from
// the second network copies of the counters, and a refresh that is not full
// leaving names and row visibility alone. A layout without its named
// widgets loads and refreshes without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/HUD/ScorePlayers.h"
#include "ZeveDed/HUD/ScoreTable.h"
#include "ZeveDed/Strategy/PlayerScore.h"
#include "hud_fixture.h"

namespace {

class FixedPlayers : public ScorePlayers {
public:
    int GetPlayerCount() const override { return static_cast<int>(names.size()); }
    const char* GetPlayerName(int index) const override
    {
        return index >= 0 && index < GetPlayerCount() ? names[std::size_t(index)].c_str() : nullptr;
    }
    const PlayerScore* GetPlayerScore(int index) const override
    {
        return index >= 0 && index < GetPlayerCount() ? &scores[std::size_t(index)] : nullptr;
    }
    void Resize(int count)
    {
        names.clear();
        scores.assign(std::size_t(count), PlayerScore());
        for (int i = 0; i < count; ++i)
            names.push_back("player" + std::to_string(i));
    }
    std::vector<std::string> names;
    std::vector<PlayerScore> scores;
};

class ScoreTableTest : public HudTest {
protected:
    void DropObjects() override { table.reset(); }
    void LoadShipped()
    {
        fsfix::Write(folder.File(std::string("data/") + ScoreTable::LAYOUT),
                     bridge_test::ReadDataRoot(ScoreTable::LAYOUT));
        table = std::make_unique<ScoreTable>(widgets.get(), &players);
        ASSERT_TRUE(table->Load()) << LogText();
        ASSERT_EQ(table->GetRowCount(), ScoreTable::ROWS);
    }
    std::vector<bool> ShownRows() const
    {
        std::vector<bool> out;
        for (int i = 0; i < table->GetRowCount(); ++i)
            out.push_back(table->GetRow(i).frame->IsVisible());
        return out;
    }
    FixedPlayers players;
    std::unique_ptr<ScoreTable> table;
};

} // namespace

TEST_F(ScoreTableTest, RowsFollowThePlayersAfterTheLocalSideUpToFour)
{
    LoadShipped();
    EXPECT_FALSE(table->GetRootWidget()->IsVisible()) << "hidden after loading";
    const struct {
        int players;
        std::vector<bool> shown;
    } cases[] = {
        {1, {false, false, false, false}},
        {3, {true, true, false, false}},
        {5, {true, true, true, true}},
        // Six players: indices 1 to 4 have rows, index 5 none, and nothing
        // is written past the rows.
        {6, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        players.Resize(c.players);
        table->Refresh(true);
        EXPECT_EQ(ShownRows(), c.shown) << c.players << " players";
        for (int i = 0; i + 1 < c.players && i < ScoreTable::ROWS; ++i)
            EXPECT_EQ(HudText(table->GetRow(i).name), "player" + std::to_string(i + 1));
    }
}

TEST_F(ScoreTableTest, KillsAndDeathsAreTheSecondNetworkCopies)
{
    LoadShipped();
    players.Resize(3);
    PlayerScore& second = players.scores[1];
    second.AddKill(true);
    second.AddKill(true);
    second.AddKill(false);
    second.AddLoss(true);
    players.scores[2].AddLoss(true);
    table->Refresh(true);
    EXPECT_EQ(HudText(table->GetRow(0).kills), "2");
    EXPECT_EQ(HudText(table->GetRow(0).deaths), "1");
    EXPECT_EQ(HudText(table->GetRow(1).kills), "0");
    EXPECT_EQ(HudText(table->GetRow(1).deaths), "1");
}

TEST_F(ScoreTableTest, ARefreshThatIsNotFullKeepsNamesAndRows)
{
    LoadShipped();
    players.Resize(3);
    table->Refresh(true);
    players.names[1] = "renamed";
    players.scores[1].AddKill(true);
    players.Resize(2);
    players.names[1] = "renamed";
    players.scores[1].AddKill(true);
    table->Refresh(false);
    EXPECT_EQ(HudText(table->GetRow(0).name), "player1");
    EXPECT_EQ(HudText(table->GetRow(0).kills), "1");
    EXPECT_EQ(ShownRows(), (std::vector<bool>{true, true, false, false})) << "the second row stays";
    table->Refresh(true);
    EXPECT_EQ(HudText(table->GetRow(0).name), "renamed");
    EXPECT_EQ(ShownRows(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ScoreTableTest, ALayoutWithoutItsNamedWidgetsRunsSilent)
{
    WriteLayout(ScoreTable::LAYOUT, W("WindowWidget", "NetStatsRoot", "0 0", "400 160",
                                      W("FrameWidget", "Row_01", "0 0", "400 24")));
    table = std::make_unique<ScoreTable>(widgets.get(), &players);
    ASSERT_TRUE(table->Load());
    players.Resize(6);
    table->Refresh(true);
    table->Refresh(false);
    EXPECT_TRUE(table->GetRow(0).frame->IsVisible());
    EXPECT_EQ(table->GetRow(1).frame, nullptr);
    EXPECT_EQ(LogText().find("!!!"), std::string::npos) << LogText();
}

TEST_F(ScoreTableTest, AMissingLayoutLoadsNothing)
{
    table = std::make_unique<ScoreTable>(widgets.get(), &players);
    EXPECT_FALSE(table->Load());
    players.Resize(3);
    table->Refresh(true);
    EXPECT_EQ(table->GetRowCount(), 0);
}
