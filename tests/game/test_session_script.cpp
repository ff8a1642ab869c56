// The game object as the scripts make it: "CreateGame" builds the session
// object in the script's instance, its script subclass receives the game's
// events, and the instance's end frees what the session holds.
#include <gtest/gtest.h>

#include <cstring>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "bridge_fixture.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace bridge_test;

namespace {

const char* const kGameScript = R"(
string heard;
class MyGame extends CGame
{
    int started;
    void OnGameEvent(string name) { heard = heard + "mine:" + name + ";"; }
}
MyGame theGame;
float dayFraction;
int savesSwitch;
int over;
int canRun;
float damage;
void UseNatives(MyGame g)
{
    g.SetDayTime(0.5);
    dayFraction = g.GetDayTime();
    savesSwitch = g.EnableSaves(0);
    g.ControlModeRizir();
    g.SetWorldNameMenu("worlds/Other_Menu.ent");
    g.LoadCustomWorld("worlds/A.ent");
    g.LoadCustomWorld("worlds/B.ent");
    g.OnGameOver(300.0, "credits", 0);
    g.OnGameOver(100.0, "again", 1);
    over = g.IsGameOver();
    canRun = g.CanExecuteThread();
    damage = g.GetEnemyDamageMultiplier() + g.GetPlayerDamageMultiplier();
    g.SetMenuWeather(0.25);
}
CGame CreateGame()
{
    theGame = new MyGame;
    return theGame;
}
)";

class SessionScript : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The process's constants as compiled, whatever a start-up test
        // before this one read from its data.
        GetGameConstants() = GameConstants();
        ASSERT_TRUE(LoadAndBind(kGameScript)) << LogText();
    }
};

} // namespace

TEST_F(SessionScript, CreateGameMakesTheSessionInTheScriptsInstance)
{
    const qlr::Variable* result = context->CallFunction("CreateGame");
    ASSERT_NE(result, nullptr);
    auto* instance = static_cast<qlr::Instance*>(result->value.p);
    auto* game = dynamic_cast<CGame*>(instance);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(identity::SerialOf(game->GetClass()), identity::SerialOf(context->FindClass("MyGame")));
    // The instance is its own receiver of the game's events.
    ASSERT_NE(identity::InstanceSerialOf(instance), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(game->GetScript()), identity::InstanceSerialOf(instance));
    game->OnGameEvent("start");
    EXPECT_EQ(TextOf("heard"), "mine:start;");
    // Native state lives in the instance; the players it made are freed
    // with it when the context ends.
    ASSERT_NE(game->AddPlayer("Neutral", 0u, 0u, 0u), nullptr);
    game->CreatePlayers();
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    game->SetControlledPlayer(1);
    EXPECT_EQ(identity::SerialOf(game->GetEnemyPlayer()), identity::SerialOf(game->GetPlayer(2)));
}

TEST_F(SessionScript, EveryInstanceOfTheClassIsASession)
{
    // The bound class itself and each script subclass build a session.
    for (const char* name : {"CGame", "MyGame"}) {
        qlr::Instance* instance = context->New(name, true, nullptr);
        auto* game = dynamic_cast<CGame*>(instance);
        ASSERT_NE(game, nullptr) << name;
        ASSERT_NE(identity::InstanceSerialOf(instance), 0u) << name;
        EXPECT_EQ(identity::InstanceSerialOf(game->GetScript()), identity::InstanceSerialOf(instance)) << name;
        EXPECT_EQ(game->GetControlMode(), CGame::ControlModeFull) << name;
        EXPECT_FLOAT_EQ(game->GetHoursPerDay(), 24.0f) << name;
        instance->Delete();
    }
}

TEST_F(SessionScript, TheScriptsNativesReachTheSession)
{
    qlr::Instance* instance = context->New("MyGame", true, nullptr);
    auto* game = dynamic_cast<CGame*>(instance);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(context->CallFunction("UseNatives", instance), nullptr) << LogText();
    EXPECT_FLOAT_EQ(game->GetDayTime(), 43200.0f);
    EXPECT_FLOAT_EQ(context->GetVariable("dayFraction")->value.f, 0.5f);
    EXPECT_FALSE(game->m_savesEnabled);
    EXPECT_EQ(context->GetVariable("savesSwitch")->value.i, 0);
    EXPECT_EQ(game->GetControlMode(), 450);
    EXPECT_EQ(game->GetMenuWorldFile(), "worlds/Other_Menu.ent");
    // The first request of a frame wins.
    EXPECT_EQ(game->GetRequestedWorld(), "worlds/A.ent");
    EXPECT_EQ(game->GetRequestFlags(), CGame::RequestCustom);
    // A second game over while one runs changes nothing.
    EXPECT_EQ(game->GetGameOverState(), 1);
    EXPECT_FLOAT_EQ(game->GetGameOverCountdown(), 300.0f);
    EXPECT_EQ(context->GetVariable("over")->value.i, 1);
    EXPECT_EQ(context->GetVariable("canRun")->value.i, 0);
    // Both multipliers are 1 until the constants say otherwise.
    EXPECT_FLOAT_EQ(context->GetVariable("damage")->value.f, 2.0f);
    EXPECT_FLOAT_EQ(game->GetMenuWeather(), 0.25f);
    instance->Delete();
}
