// The game object as the scripts make it: "CreateGame" builds the session
// object in the script's instance, its script subclass receives the game's
// events, and the instance's end frees what the session holds.
#include <gtest/gtest.h>

#include <cstring>

#include "ZeveDed/Session/CGame.h"
#include "bridge_fixture.h"
#include "standins/VHPlayer.h"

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
    EXPECT_EQ(game->GetClass(), context->FindClass("MyGame"));
    // The instance is its own receiver of the game's events.
    EXPECT_EQ(game->GetScript(), instance);
    game->OnGameEvent("start");
    EXPECT_EQ(TextOf("heard"), "mine:start;");
    // Native state lives in the instance; the players it made are freed
    // with it when the context ends.
    ASSERT_NE(game->AddPlayer("Neutral", 0u, 0u, 0u), nullptr);
    game->CreatePlayers();
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    game->SetControlledPlayer(1);
    EXPECT_EQ(game->GetEnemyPlayer(), game->GetPlayer(2));
}

TEST_F(SessionScript, EveryInstanceOfTheClassIsASession)
{
    // The bound class itself and each script subclass build a session.
    for (const char* name : {"CGame", "MyGame"}) {
        qlr::Instance* instance = context->New(name, true, nullptr);
        auto* game = dynamic_cast<CGame*>(instance);
        ASSERT_NE(game, nullptr) << name;
        EXPECT_EQ(game->GetScript(), instance) << name;
        EXPECT_EQ(game->GetControlMode(), CGame::ControlModeFull) << name;
        EXPECT_FLOAT_EQ(game->GetHoursPerDay(), 24.0f) << name;
        instance->Delete();
    }
}
