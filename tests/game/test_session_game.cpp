#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/UIManager.h"
#include "standins/GameStandIns.h"
#include "support/recording_ui.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "island_identity.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

bool HasLine(const LogCapture& log, const std::string& line)
{
    return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
}

// The stand-in UI manager installed for one test, with a clean step log.
class RecordingUI {
public:
    RecordingUI() : m_ui(new RecordingUIManager())
    {
        SetUIManager(m_ui.get());
        gamestandins::StepLog().clear();
    }
    ~RecordingUI() { SetUIManager(nullptr); }
    int Count(const std::string& step) const
    {
        const auto& log = gamestandins::StepLog();
        return int(std::count(log.begin(), log.end(), step));
    }

private:
    std::unique_ptr<UIManager> m_ui;
};

// A single-player session's players: the neutral one, then "Me" and
// "Enemy".
void AddSinglePlayers(CGame& game)
{
    ASSERT_NE(game.AddPlayer("Neutral", 0xff546750u, 0xff546750u, 0xffffffffu), nullptr);
    game.CreatePlayers();
}

} // namespace

TEST(SessionGameTest, FreshGameHoldsItsDefaults)
{
    CGame game;
    EXPECT_TRUE(game.IsControlModeFull());
    EXPECT_EQ(game.GetControlMode(), 454);
    EXPECT_TRUE(game.m_savesEnabled && game.m_equipScreenEnabled && game.m_repairScreenEnabled &&
                game.m_statsScreenEnabled && game.m_islandPropertiesTabEnabled);
    EXPECT_FALSE(game.HasWorldRequest());
    EXPECT_EQ(game.GetMenuWorldFile(), "worlds/Menu_World.ent");
    EXPECT_EQ(game.GetStrategyWorldFile(), "worlds/StrategyWorld.ent");
    EXPECT_EQ(game.GetBridgeWorldFile(), "worlds/CarrierControlRoom.ent");
    EXPECT_EQ(game.GetPlayer(0), nullptr);
    EXPECT_EQ(game.NextUniqueId(), 1u);
}

TEST(SessionGameTest, SinglePlayerSessionHasThreeNumberedPlayers)
{
    CGame game;
    AddSinglePlayers(game);
    ASSERT_EQ(game.GetPlayerCount(), 3u);
    const char* names[] = {"Neutral", "Me", "Enemy"};
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_NE(game.GetPlayer(i), nullptr);
        EXPECT_EQ(game.GetPlayer(i)->GetName(), names[i]);
        EXPECT_EQ(game.GetPlayer(i)->GetIndex(), i);
        EXPECT_EQ(identity::SerialOf(game.FindPlayerByName(names[i])), identity::SerialOf(game.GetPlayer(i)));
    }
    EXPECT_EQ(game.GetPlayer(1)->GetColor(0), 0xff1198ffu);
    EXPECT_EQ(game.GetPlayer(3), nullptr);
    EXPECT_EQ(game.FindPlayerByName("me"), nullptr); // names match with case
}

TEST(SessionGameTest, SeventeenthPlayerIsRefusedWithTheLimitLine)
{
    CGame game;
    game.SetNetMode(2);
    ASSERT_NE(game.AddPlayer("Neutral", 0, 0, 0), nullptr);
    LogCapture log;
    // A server's sixteen seats: the last one no longer fits beside the
    // neutral player.
    game.CreatePlayers();
    EXPECT_EQ(game.GetPlayerCount(), 16u);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("limit == 16") != std::string::npos; }),
              1);
    EXPECT_EQ(game.CreateNewPlayer("Late"), nullptr);
    EXPECT_TRUE(HasLine(log, "0 Cannot add player \"Late\", limit == 16"));
    EXPECT_EQ(game.GetPlayerCount(), 16u);
}

TEST(SessionGameTest, ControlledPlayerPicksTheEnemy)
{
    struct Case {
        unsigned players, controlled;
        int enemy; // -1: none
    };
    const Case cases[] = {{2, 1, -1}, {3, 1, 2}, {3, 2, 1}, {4, 3, 1}};
    for (const Case& c : cases) {
        CGame game;
        for (unsigned i = 0; i < c.players; ++i)
            game.CreateNewPlayer(("P" + std::to_string(i)).c_str());
        game.SetControlledPlayer(c.controlled);
        ASSERT_NE(game.GetControlledPlayer(), nullptr);
        ASSERT_EQ(identity::SerialOf(game.GetControlledPlayer()), identity::SerialOf(game.GetPlayer(c.controlled)));
        EXPECT_TRUE(game.GetControlledPlayer()->IsControlled());
        EXPECT_EQ(identity::SerialOf(game.GetEnemyPlayer()),
                  c.enemy < 0 ? 0u : identity::SerialOf(game.GetPlayer(unsigned(c.enemy))))
            << c.players << " players, controlled " << c.controlled;
    }
    // The mark moves with the controlled player.
    CGame game;
    AddSinglePlayers(game);
    game.SetControlledPlayer(1);
    game.SetControlledPlayer(2);
    EXPECT_FALSE(game.GetPlayer(1)->IsControlled());
    EXPECT_TRUE(game.GetPlayer(2)->IsControlled());
}

// A player-list message: the count byte, then the names.
static std::vector<unsigned char> PlayerListMessage(unsigned count, const std::vector<std::string>& names)
{
    NetTestPacket packet(4096);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    writer.WriteUByte(static_cast<unsigned char>(count));
    for (const std::string& name : names)
        writer.WriteString(qlr::CStr(name.c_str()));
    return packet.Bytes(writer.GetLength());
}

static bool ReadPlayerList(CGame& game, const std::vector<unsigned char>& bytes)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return game.ReadPlayers(reader, "server:7777");
}

TEST(SessionGameTest, PlayerListFromTheServerKeepsNeutralAndLocalPlayers)
{
    CGame game;
    AddSinglePlayers(game);
    game.SetControlledPlayer(2);

    // Growing adds players and names them all.
    ASSERT_TRUE(ReadPlayerList(game, PlayerListMessage(5, {"N", "A", "B", "C", "D"})));
    EXPECT_EQ(game.GetPlayerCount(), 5u);
    EXPECT_EQ(game.GetPlayer(4)->GetName(), "D");
    EXPECT_EQ(game.GetPlayer(1)->GetName(), "A");

    // Shrinking stops at the controlled player; the cached players stay
    // valid.
    ASSERT_TRUE(ReadPlayerList(game, PlayerListMessage(1, {"N"})));
    EXPECT_EQ(game.GetPlayerCount(), 3u);
    EXPECT_EQ(identity::SerialOf(game.GetControlledPlayer()), identity::SerialOf(game.GetPlayer(2)));
    EXPECT_EQ(identity::SerialOf(game.GetEnemyPlayer()), identity::SerialOf(game.GetPlayer(1)));

    // Malformed messages are dropped whole with one line naming the peer.
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } refused[] = {
        {"above the limit", PlayerListMessage(17, std::vector<std::string>(17, "P"))},
        {"empty", {}},
        {"names missing", PlayerListMessage(4, {"N", "A"})},
        {"a name too long", PlayerListMessage(2, {"N", std::string(65, 'x')})},
        {"a zero byte in a name", PlayerListMessage(2, {"N", "A"})},
    };
    // The last message's second name carries a zero byte.
    auto& zero = refused[4].bytes;
    zero[zero.size() - 1] = 0;
    for (const auto& c : refused) {
        LogCapture log;
        EXPECT_FALSE(ReadPlayerList(game, c.bytes)) << c.what;
        EXPECT_EQ(game.GetPlayerCount(), 3u) << c.what;
        EXPECT_EQ(game.GetPlayer(1)->GetName(), "A") << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].rfind("3 !!! Player list from server:7777 dropped: ", 0), 0u) << log.lines[0];
    }

    // Removing the enemy forgets it.
    game.RemovePlayer(1);
    EXPECT_EQ(game.GetEnemyPlayer(), nullptr);
    game.DeleteAllPlayers();
    EXPECT_EQ(game.GetControlledPlayer(), nullptr);
    EXPECT_EQ(game.GetPlayerCount(), 0u);
}

TEST(SessionGameTest, OneWorldRequestAtATime)
{
    RecordingUI ui;
    CGame game;
    game.RequestWorld("worlds/Test.ent", false);
    game.RequestWorld("worlds/Other.ent", false);
    game.LoadCutScene("worlds/Cut.ent");
    EXPECT_EQ(game.GetRequestedWorld(), "worlds/Test.ent");
    EXPECT_EQ(game.GetRequestFlags(), CGame::RequestCustom); // no campaign runs
    EXPECT_EQ(ui.Count("ShowLoadingScreen 1"), 1);
    game.ClearWorldRequest();
    EXPECT_FALSE(game.HasWorldRequest());
    EXPECT_EQ(game.GetRequestedWorld(), "");
    game.LoadCutScene("worlds/Cut.ent");
    EXPECT_EQ(game.GetRequestFlags(), CGame::RequestCutscene);
    EXPECT_EQ(ui.Count("ShowLoadingScreen 2"), 1);
}

TEST(SessionGameTest, AutoSaveIsDueAfterTheFirstFrames)
{
    struct Case {
        unsigned frames;
        bool urgent;
        unsigned due;
    };
    const Case cases[] = {{3, false, 5}, {10, false, 10}, {10, true, 12}, {0, false, 2}, {5, false, 5}};
    for (const Case& c : cases) {
        CGame game;
        for (unsigned i = 0; i < c.frames; ++i)
            game.CountFrame();
        game.RequestAutoSave("auto", c.urgent);
        EXPECT_EQ(game.GetAutoSaveDelay(), c.due) << c.frames << (c.urgent ? " urgent" : "");
        EXPECT_EQ(game.IsAutoSaveUrgent(), c.urgent);
    }
    CGame game;
    game.RequestAutoSave("auto", true);
    game.ClearAutoSave();
    EXPECT_EQ(game.GetAutoSaveName(), "");
    EXPECT_EQ(game.GetAutoSaveDelay(), 0u);
    EXPECT_FALSE(game.IsAutoSaveUrgent());
}

TEST(SessionGameTest, DayClockWithoutHoursPerDayFallsBackToADayOf24Hours)
{
    LogCapture log;
    CGame game; // no template cache: the constants are absent
    EXPECT_TRUE(HasLine(log, "3 Game constant 5680 (hours per day) is missing or not positive; using 24"));
    EXPECT_EQ(game.GetHoursPerDay(), 24.0f);
    int days = 0, hours = 0, minutes = 0;
    // 1 day, 2 hours, 3 minutes and 29 seconds; rounded up it is 4 minutes.
    const float seconds = 86400.0f + 2 * 3600.0f + 3 * 60.0f + 29.0f;
    game.GetDayTimeParts(seconds, false, days, hours, minutes);
    EXPECT_EQ(days * 100 + hours * 10 + minutes, 123);
    game.GetDayTimeParts(seconds, true, days, hours, minutes);
    EXPECT_EQ(minutes, 4);
}

TEST(SessionGameTest, DayTimeStaysWithinADay)
{
    const float speeds[] = {1.0f, 60.0f, 3600.0f, 123456.0f};
    for (float speed : speeds) {
        CGame game;
        game.SetDayTime(0.99f);
        float total = 0.0f;
        for (int frame = 0; frame < 500; ++frame) {
            game.AdvanceClocks(0.033f, speed, 2.5f);
            total += 0.033f;
            ASSERT_GE(game.GetDayTime(), 0.0f) << speed;
            ASSERT_LT(game.GetDayTime(), 86400.0f) << speed;
        }
        EXPECT_NEAR(game.GetMissionTime(), total, 1e-3f);
        EXPECT_NEAR(game.GetCampaignTime(), total * speed * 2.5f, total * speed * 2.5f * 1e-4f);
    }
    CGame game;
    game.SetDayTime(1.0f);
    EXPECT_EQ(game.GetDayTime(), 0.0f);
    game.SetDayTime(-0.25f);
    EXPECT_EQ(game.GetDayTime(), 64800.0f);
}

TEST(SessionGameTest, TimeScaleRisesSmoothlyToItsTarget)
{
    for (float target : {2.0f, 0.5f}) {
        CGame game;
        game.SetTargetTimeScale(target);
        float previous = game.GetTimeScale();
        int steps = 0;
        for (; steps < 300; ++steps) {
            game.AdvanceClocks(0.02f, 1.0f, 1.0f);
            const float now = game.GetTimeScale();
            // Moves towards the target and never passes it.
            ASSERT_TRUE(target > 1.0f ? now >= previous && now <= target : now <= previous && now >= target);
            if (steps == 0) {
                EXPECT_NE(now, target) << "the change is spread over frames";
            }
            previous = now;
        }
        EXPECT_NEAR(game.GetTimeScale(), target, 1e-3f);
        EXPECT_GT(steps, 2) << "the change is spread over frames";
    }
}

TEST(SessionGameTest, GameOverCountdownOpensTheMainMenu)
{
    RecordingUI ui;
    CGame game;
    game.OnGameOver(300.0f, "credits", false);
    game.OnGameOver(50.0f, "other", true); // a second one changes nothing
    EXPECT_EQ(game.GetGameOverState(), 1);
    EXPECT_TRUE(game.IsGameOverWin());
    float seconds = 0.0f;
    while (game.GetGameOverState() == 1 && seconds < 10.0f) {
        game.UpdateGameOver(0.25f);
        seconds += 0.25f;
    }
    EXPECT_EQ(seconds, 3.0f);
    EXPECT_EQ(game.GetGameOverState(), 2);
    EXPECT_EQ(game.GetGameOverCountdown(), 0.0f);
    EXPECT_EQ(ui.Count("ShowMainMenu"), 1);
    game.UpdateGameOver(1.0f);
    EXPECT_EQ(ui.Count("ShowMainMenu"), 1);

    // With credits, the credits screen follows the countdown.
    CGame credits;
    credits.OnGameOver(100.0f, "gui/credits", true);
    credits.UpdateGameOver(0.5f);
    EXPECT_EQ(credits.GetGameOverState(), 3);
    credits.UpdateGameOver(0.5f);
    EXPECT_EQ(credits.GetGameOverState(), 4);
    EXPECT_EQ(ui.Count("ShowCredits gui/credits"), 1);
}

TEST(SessionGameTest, CampaignTimeStampsTheLogAndCountsDays)
{
    CGame game;
    // One day, 12 hours and 30 minutes of campaign time at one day-second a
    // second.
    game.AdvanceClocks(86400.0f + 12 * 3600.0f + 30 * 60.0f, 1.0f, 1.0f);
    EXPECT_NEAR(game.GetCampaignDays(), 1.0f + 12.5f / 24.0f, 1e-4f);
    EXPECT_EQ(game.AddLogEntry("#msg_landed %s", {"Medusa"}, 2), 0);
    ASSERT_EQ(game.GetMessageLog().GetCount(), 1u);
    const MessageLogEntry& entry = *game.GetMessageLog().GetShipLogEntry(0);
    EXPECT_EQ(entry.GetTime(0) * 10000 + entry.GetTime(1) * 100 + entry.GetTime(2), 11230);
    EXPECT_STREQ(entry.GetText(), "#msg_landed %s");
    ASSERT_EQ(entry.GetNumArgs(), 1u);
    EXPECT_STREQ(entry.GetArgs()[0], "Medusa");
    EXPECT_EQ(entry.GetFlags(), 2);

    game.m_newGamePending = true;
    game.BeginNewGame();
    EXPECT_EQ(game.GetCampaignTime(), 0.0f);
    EXPECT_EQ(game.GetGameTime(), 0.0f);
    EXPECT_FALSE(game.m_newGamePending);
    EXPECT_EQ(game.GetAutoSaveDelay(), 0u) << "no classic campaign: no autosave";
}

TEST(SessionGameTest, CycleAndLoadFailureMessage)
{
    CGame game;
    game.SetCycleLength(3);
    std::vector<unsigned> seen;
    for (int i = 0; i < 4; ++i) {
        game.AdvanceCycle();
        seen.push_back(game.GetCycleIndex());
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));

    game.m_loadingGame = true;
    game.ReportLoadFailure(1, "save.sav is damaged");
    EXPECT_STREQ(game.GetMessageCaption(), "#system_load");
    EXPECT_STREQ(game.GetMessageText(), "save.sav is damaged");
    EXPECT_FALSE(game.m_loadingGame);
    game.ReportLoadFailure(0, nullptr);
    EXPECT_STREQ(game.GetMessageCaption(), "#system_error");
    EXPECT_STREQ(game.GetMessageText(), "");
}


TEST(SessionGameTest, CustomAndIslandWorldRequests)
{
    RecordingUI ui;
    {
        // Two custom worlds asked for in one frame: the first is loaded.
        CGame game;
        game.LoadCustomWorld("worlds/First.ent");
        game.LoadCustomWorld("worlds/Second.ent");
        EXPECT_EQ(game.GetRequestedWorld(), "worlds/First.ent");
        EXPECT_EQ(game.GetRequestFlags(), CGame::RequestCustom);
    }
    IslandModel own("Own", "ISLAND_OWN", "worlds/Template.ent");
    own.SetCustomWorld("worlds/Own.ent");
    IslandModel fallback("Fallback", "ISLAND_FALLBACK", "worlds/Template.ent");
    fallback.SetCustomWorld("");
    IslandModel plain("Plain", "ISLAND_PLAIN", "worlds/Template.ent");
    const struct {
        const char* name;
        const char* world;
    } cases[] = {
        {"island_own", "worlds/Own.ent"},
        {"ISLAND_FALLBACK", "worlds/Template.ent"},
        {"Island_Plain", CGame::EmptyWorldFile},
    };
    for (const auto& c : cases) {
        CGame game;
        for (IslandModel* island : {&own, &fallback, &plain})
            game.AddIsland(island);
        game.LoadIslandWorld(c.name);
        EXPECT_EQ(game.GetRequestedWorld(), c.world) << c.name;
        EXPECT_TRUE(game.HasWorldRequest()) << c.name;
    }
    CGame game;
    game.AddIsland(&own);
    LogCapture log;
    game.LoadIslandWorld("Own"); // the island's name, not its template's
    EXPECT_FALSE(game.HasWorldRequest());
    EXPECT_TRUE(HasLine(log, "0 Invalid request for method: LoadIslandWorld(\"Own\")"));
}

TEST(SessionGameTest, IslandsAreFoundByNameTemplateAndPlace)
{
    IslandModel north("North", "ISLAND_NORTH", "worlds/Test.ent");
    IslandModel south("South", "ISLAND_SOUTH", "worlds/South.ent");
    IslandModel closed("Closed", "ISLAND_CLOSED", "worlds/Closed.ent");
    north.SetPosition(qlr::Vector3(10.0f, 10.0f, 0.0f));
    south.SetPosition(qlr::Vector3(10.0f, -10.0f, 0.0f));
    closed.SetPosition(qlr::Vector3(0.0f, 0.0f, 0.0f));
    closed.SetEnabledInGame(false);
    CGame game;
    for (IslandModel* island : {&north, &south, &closed})
        game.AddIsland(island);
    EXPECT_EQ(game.GetNumIslands(), 3);
    EXPECT_EQ(IslandNameOf(game.GetIsland(1)), "South");
    EXPECT_EQ(game.GetIsland(3), nullptr);
    EXPECT_EQ(game.GetIsland(-1), nullptr);
    EXPECT_EQ(game.FindIslandIndex("south"), 1);
    EXPECT_EQ(game.FindIslandIndexByTemplate("island_closed"), 2);
    EXPECT_EQ(game.FindIslandIndex("West"), -1);
    EXPECT_EQ(game.FindIslandByName(nullptr), nullptr);
    // The closed island at the origin is passed over.
    EXPECT_EQ(IslandNameOf(game.GetNearestEnabledIsland(0.0f, 1.0f)), "North");
    EXPECT_EQ(IslandNameOf(game.GetNearestEnabledIsland(0.0f, -1.0f)), "South");

    RecordingUI ui;
    game.SetCurrentIsland(&north);
    const qlr::Vector3 map = game.Action2Strategy(qlr::Vector3(500.0f, -200.0f, 7.0f));
    EXPECT_FLOAT_EQ(map.x, 15.0f);
    EXPECT_FLOAT_EQ(map.y, 8.0f);
    EXPECT_EQ(map.z, 0.0f);
    const qlr::Vector3 back = game.Strategy2Action(map);
    EXPECT_NEAR(back.x, 500.0f, 1e-3f);
    EXPECT_NEAR(back.y, -200.0f, 1e-3f);
    game.ClearIslands();
    EXPECT_EQ(game.GetCurrentIsland(), nullptr);
    EXPECT_EQ(game.GetNumIslands(), 0);
}
