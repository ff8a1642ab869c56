// The network module: the synchronisation of joining clients, the join
// count, the game mode's events, the match clock and the clients' copies of
// replicated objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameModeScript.h"
#include "ZeveDed/Shell/GameModeScriptClass.h"
#include "bridge_fixture.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"

// In a namespace of its own, so that the protocol's names stay out of the
// test sources built with this one.
namespace multiplayer_network_test {
using namespace gameprotocol;

using mp_test::CountMessages;
using mp_test::HasMessage;

namespace {


class NetworkModule : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Framework::DeclareGameModuleClasses(context);
        ASSERT_TRUE(LoadAndBind("class GameModeScript\n{\n}\nclass Mode extends GameModeScript\n{\n    int a;\n    int b;\n    int joins;\n    int kind;\n"
                                "    int OnEnterGame(int x, int y)\n    {\n        a = x;\n        b = y;\n"
                                "        return 1;\n    }\n"
                                "    void OnPlayerJoin(VHPlayer player)\n    {\n        joins = joins + 1;\n    }\n}\n"
                                "class Duel extends Mode\n{\n    int rounds;\n}\n"
                                "Mode mode;\nMode none;\n"
                                "Mode InitMultiPlayerMode(int kind)\n{\n    if (kind == 7)\n        return none;\n"
                                "    mode = new Mode;\n    mode.kind = kind;\n    return mode;\n}\n"))
            << LogText();
        SetGame(&game);
        framework.m_gameModule = context;
        SetGameNetwork(&network);
    }
    void TearDown() override
    {
        SetGameNetwork(nullptr);
        SetGame(nullptr);
        framework.m_gameModule = nullptr;
        BridgeTest::TearDown();
    }
    int ModeInt(const char* member)
    {
        qlr::Instance* mode = network.GetGameMode();
        const qlr::IVariable* slot = mode ? mode->GetIVariable(member) : nullptr;
        return slot ? slot->i : -1;
    }

    bridge_test::StateGame game;
    Framework framework{nullptr};
    mp_test::TestNetwork network;
};

} // namespace

TEST_F(NetworkModule, GameModeGetsTheMatchInSeconds)
{
    EXPECT_FALSE(network.EnterGame(15, 20)) << "no mode yet";
    EXPECT_FALSE(framework.InitMultiplayerMode()) << "the framework holds no module";
    ASSERT_TRUE(network.InitGameMode(3));
    EXPECT_EQ(ModeInt("kind"), 3);
    EXPECT_TRUE(network.EnterGame(15, 20));
    EXPECT_TRUE(network.HasEntered());
    EXPECT_EQ(ModeInt("a"), 900);
    EXPECT_EQ(ModeInt("b"), 1200);
    EXPECT_EQ(ModeInt("joins"), 1);
    // A script without a mode leaves none.
    EXPECT_FALSE(network.InitGameMode(7));
    EXPECT_EQ(network.GetGameMode(), nullptr);
}

TEST_F(NetworkModule, EveryClassUnderTheGameModeBuildsItsNativePartNotYetEntered)
{
    for (const char* name : {"GameModeScript", "Mode", "Duel"}) {
        qlr::Class* cls = context->FindClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_NE(dynamic_cast<GameModeScriptClass*>(cls), nullptr) << name;
        EXPECT_EQ(cls->GetNativeSize(), sizeof(GameModeScript)) << name;
    }
    qlr::Instance* duel = context->New("Duel", true, nullptr);
    auto* native = dynamic_cast<GameModeScript*>(duel);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->HasEnteredGame());
    duel->GetIVariable("rounds")->SetInt(3);
    duel->GetIVariable("a")->SetInt(5);
    EXPECT_EQ(duel->GetIVariable("rounds")->GetInt(), 3);
    EXPECT_EQ(duel->GetIVariable("a")->GetInt(), 5);
    // Entering marks the mode itself; a new mode starts unentered again.
    network.SetGameMode(duel);
    EXPECT_FALSE(network.HasEntered());
    EXPECT_TRUE(network.EnterGame(1, 1));
    EXPECT_TRUE(native->HasEnteredGame());
    EXPECT_TRUE(network.HasEntered());
    ASSERT_TRUE(network.InitGameMode(2));
    EXPECT_FALSE(network.HasEntered());
    network.SetGameMode(nullptr);
    duel->Delete();
}

TEST_F(NetworkModule, JoinCountRaisesEachSynchronisedClient)
{
    ASSERT_TRUE(network.InitGameMode(0));
    for (const char* name : {"Neutral", "A", "B", "C", "D"})
        game.AddPlayer(name, 0u, 0u, 0u);
    LogCapture log;
    network.OnClientHello(3);
    EXPECT_EQ(network.GetJoining(3), 1);
    network.OnClientHello(3);
    EXPECT_EQ(network.GetJoining(3), 1);
    network.OnClientSynced(3);
    EXPECT_EQ(network.GetJoining(3), 0);
    network.OnClientSynced(3);
    EXPECT_EQ(network.GetJoining(3), 0);
    EXPECT_EQ(ModeInt("joins"), 2);
    EXPECT_EQ(CountMessages(log, " >> ++ 3"), 2);
    EXPECT_EQ(CountMessages(log, " >> -- 3"), 2);
    // Seats past the 16 clients are ignored.
    network.OnClientHello(16);
    network.OnClientSynced(40);
    EXPECT_FALSE(network.IsAnyClientJoining());
}

TEST_F(NetworkModule, SynchronisationBeginsAndEndsOnce)
{
    LogCapture log;
    network.SyncEnd();
    EXPECT_TRUE(log.lines.empty()) << "nothing to end";
    network.SyncBegin();
    network.SyncBegin();
    EXPECT_TRUE(network.IsSynchronising());
    EXPECT_EQ(CountMessages(log, "SYNC BEGINS"), 1);
    network.SyncEnd();
    EXPECT_FALSE(network.IsSynchronising());
    EXPECT_EQ(CountMessages(log, "SERVER ALLOWED GAMEPLAY"), 1);
    EXPECT_TRUE(game.IsSwitchToActionPending());
}

TEST_F(NetworkModule, MatchClockOnAClientNeverRunsBackward)
{
    struct Case {
        float start, value, elapsed;
    };
    for (const Case& c : {Case{10.0f, 25.0f, 15.0f}, Case{30.0f, 25.0f, 0.0f}}) {
        network.m_matchStart = c.start;
        network.m_matchBase = 4.0f;
        const auto body = mp_test::Bytes([&](auto& w) { w.WriteFloat(c.value); });
        mp_test::ReadFrom(body, [&](auto& r) {
            network.ApplyMatchClock(r);
            return 0;
        });
        EXPECT_EQ(network.m_matchElapsed, c.elapsed);
        EXPECT_EQ(network.m_matchCopy, 4.0f);
    }
    EXPECT_FALSE(network.m_clockReceived);
}

TEST_F(NetworkModule, CopiesAreMadeOnlyOfGameEntityClasses)
{
    network.SetWorldScriptModule(context);
    // An index no module has a type for, and a type that is no class.
    EXPECT_EQ(network.CreateInstance(100000), nullptr);
    // The class "Mode" is a script class but no game entity.
    qlr::uint modeIndex = 0;
    bool found = false;
    auto& types = context->GetVarTypes();
    for (qlr::uint i = 0; i < types.Count(); ++i)
        if (types[i] == context->FindClass("Mode")) {
            modeIndex = i;
            found = true;
        }
    ASSERT_TRUE(found);
    LogCapture log;
    EXPECT_EQ(network.CreateInstance(modeIndex), nullptr);
    EXPECT_EQ(CountMessages(log, "Replicated class " + std::to_string(modeIndex) + " is not a game entity"), 1);
}

} // namespace multiplayer_network_test
