// What the bays ask of the game, answered by the running game object: its
// state, its players, the command centre's and the tele-control's script
// callbacks and the deferred removal; without a game, neutral answers.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/GameEntity.h"
#include "core/qlr_callqueue.h"
#include "ZeveDed/Session/SessionBayServices.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"
#include "support/log_capture.h"

using namespace bridge_test;

namespace {

const char* const kBayScript = R"(
string heard;
class Tele
{
    void OnDock(GameEntity unit) { heard = heard + "dock:" + unit.GetName() + ";"; }
    void OnUnDock(GameEntity unit) { heard = heard + "undock:" + unit.GetName() + ";"; }
}
Tele tele;
Tele InitTeleControl()
{
    tele = new Tele;
    return tele;
}
class Centre extends CommandCenter
{
    void OnBuilderDeploy(GameEntity unit) { heard = heard + "builder:" + unit.GetName() + ";"; }
}
)";

class SessionBays : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kBayScript)) << LogText();
        framework.m_gameModule = context;
        SetGame(&game);
        unit = New<game::GameEntity>("GameEntity");
        ASSERT_NE(unit, nullptr);
        unit->Rename("u1");
    }
    std::string Heard() { return TextOf("heard"); }

    Framework framework{nullptr};
    StateGame game;
    SessionBayServices bays;
    game::GameEntity* unit = nullptr;
};

} // namespace

TEST(SessionBaysWithoutGame, AnswerNeutrallyAndDoNothing)
{
    ASSERT_EQ(GetGame(), nullptr);
    SessionBayServices bays;
    EXPECT_FALSE(bays.IsDestroyingWorld());
    EXPECT_FALSE(bays.IsLoadingGame());
    EXPECT_FALSE(bays.IsControlModeFull());
    int token = 0;
    EXPECT_EQ(bays.FindOwner(reinterpret_cast<qlr::Instance*>(&token)), nullptr);
    EXPECT_EQ(bays.ProduceUnit(nullptr, reinterpret_cast<qlr::Instance*>(&token), 3212), nullptr);
    bays.NotifyBuilderDeploy(nullptr);
    bays.CallTeleControl("OnDock", nullptr);
    bays.QueueRemoval(nullptr);
}

TEST_F(SessionBays, TheGameStateAnswers)
{
    struct Case {
        const char* what;
        bool destroying, loading, full;
    };
    const Case cases[] = {
        {"nothing", false, false, false},
        {"tear-down", true, false, false},
        {"load", false, true, false},
        {"full control", false, false, true},
    };
    for (const Case& c : cases) {
        StateGame state;
        SetGame(&state);
        state.SetDestroyingWorld(c.destroying);
        state.loading = c.loading;
        if (!c.full)
            state.SetControlModeCharacter();
        EXPECT_EQ(bays.IsDestroyingWorld(), c.destroying) << c.what;
        EXPECT_EQ(bays.IsLoadingGame(), c.loading) << c.what;
        EXPECT_EQ(bays.IsControlModeFull(), c.full) << c.what;
        SetGame(&game);
    }
}

TEST_F(SessionBays, PlayersAreFoundByTheirObjectAndShowTheirDummies)
{
    VHPlayer* first = game.AddPlayer("First", 0u, 0u, 0u);
    VHPlayer* second = game.AddPlayer("Second", 0u, 0u, 0u);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bays.FindOwner(second->GetScriptObject()), second);
    EXPECT_EQ(bays.FindOwner(first->GetScriptObject()), first);
    EXPECT_EQ(bays.FindOwner(unit), nullptr) << "an object that is no player";
    EXPECT_EQ(bays.FindOwner(nullptr), nullptr);

    EXPECT_FALSE(bays.ShowsDummies(second));
    second->SetDummyFlag(true);
    EXPECT_TRUE(bays.ShowsDummies(second));
    EXPECT_FALSE(bays.ShowsDummies(first)) << "the flag is the player's own";
    EXPECT_FALSE(bays.ShowsDummies(nullptr));

    // A unit for an object that is no player of the game is not made.
    EXPECT_EQ(bays.ProduceUnit(unit, unit, 3212), nullptr);
    EXPECT_EQ(bays.ProduceUnit(unit, second->GetScriptObject(), -1), nullptr) << "no item asked";
}

TEST_F(SessionBays, CallbacksReachTheTeleControlAndTheCommandCentre)
{
    bays.CallTeleControl("OnDock", unit);
    bays.NotifyBuilderDeploy(unit);
    EXPECT_EQ(Heard(), "") << "no tele-control and no command centre yet";

    ASSERT_TRUE(framework.InitTeleControl());
    auto* centre = New<game::GameEntity>("Centre");
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(game.TrackEntity(centre));
    ASSERT_EQ(game.GetCommandCenter(), centre);
    bays.CallTeleControl("OnDock", unit);
    bays.CallTeleControl("OnUnDock", unit);
    bays.NotifyBuilderDeploy(unit);
    EXPECT_EQ(Heard(), "dock:u1;undock:u1;builder:u1;");

    LogCapture log;
    bays.CallTeleControl("OnRemove", unit);
    EXPECT_EQ(Heard(), "dock:u1;undock:u1;builder:u1;") << "a callback the bays do not have";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no bay callback \"OnRemove\""), std::string::npos) << log.lines[0];
    game.UntrackEntity(centre);
}

TEST_F(SessionBays, ARemovalWaitsOnTheGamesDeferredCallsOnce)
{
    qlr::CallQueue* calls = game.GetDeferredCalls();
    ASSERT_NE(calls, nullptr);
    const unsigned before = calls->GetCallCount();
    bays.QueueRemoval(unit);
    bays.QueueRemoval(unit);
    EXPECT_EQ(calls->GetCallCount(), before + 1) << "one removal waits for the unit";
    calls->Execute();
    EXPECT_EQ(calls->GetCallCount(), 0u);
}
