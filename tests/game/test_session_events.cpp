// The events the session raises into the scripts: on the campaign, the game
// script and the tactics objects, each method found by name.
#include <gtest/gtest.h>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/ScriptEvent.h"
#include "ZeveDed/Shell/Framework.h"
#include "bridge_fixture.h"

using namespace bridge_test;

namespace {

const char* const kEventScript = R"(
string heard;
void Forget()
{
    heard = "";
}
class Campaign
{
    int defenses;
    void OnGameEvent(string name) { heard = heard + "campaign:" + name + ";"; }
    void OnIslandDefenseSpawn(int island, int kind, float value) { value = value * 2.5; defenses = island + kind; }
    void OnCarrierDestroyed(Carrier c) { heard = heard + "campaign-carrier;"; }
    int OnEnterCampaign(GameEntity where)
    {
        return 1;
    }
}
Campaign campaign;
Campaign InitCampaign(int first)
{
    campaign = new Campaign;
    return campaign;
}
class GameScript
{
    void OnGameEvent(string name) { heard = heard + "game:" + name + ";"; }
}
class LateGameScript extends GameScript
{
    int extra;
    void Other() { }
    void OnGameEvent(string name) { heard = heard + "late:" + name + ";"; }
}
class Tactics
{
    void OnCarrierDestroyed() { heard = heard + "tactics-carrier;"; }
    void AssignCarrier(Carrier c) { heard = heard + "assign;"; }
    int BeginAssault(GameEntity target)
    {
        return 7;
    }
}
)";

class SessionEvents : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kEventScript)) << LogText();
        framework.m_gameModule = context;
        game.SetScript(context->New("GameScript", true, nullptr));
    }
    std::string Heard() { return TextOf("heard"); }
    void Forget() { ASSERT_TRUE(Run("Forget")); }

    Framework framework{nullptr};
    CGame game;
};

} // namespace

TEST_F(SessionEvents, GameEventReachesTheCampaignFirstThenTheGame)
{
    game.OnGameEvent("carrierenemynear");
    EXPECT_EQ(Heard(), "game:carrierenemynear;") << "without a campaign only the game hears it";
    Forget();
    ASSERT_TRUE(framework.InitCampaign());
    game.OnGameEvent("x");
    EXPECT_EQ(Heard(), "campaign:x;game:x;");
    Forget();
    // The cached index is found again for a game script of another class.
    game.SetScript(context->New("LateGameScript", true, nullptr));
    game.OnGameEvent("y");
    EXPECT_EQ(Heard(), "campaign:y;late:y;");
}

TEST_F(SessionEvents, AnswersAndTheChangedFloatComeBack)
{
    float value = 4.0f;
    CampaignEvents::OnIslandDefenseSpawn(1, 2, value);
    EXPECT_EQ(value, 4.0f) << "no campaign: unchanged";
    ASSERT_TRUE(framework.InitCampaign());
    CampaignEvents::OnIslandDefenseSpawn(1, 2, value);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(GetCampaign()->GetIVariable("defenses")->GetInt(), 3);
    // A method the campaign lacks answers false, 0 and null.
    EXPECT_TRUE(CampaignEvents::OnEnterCampaign(nullptr));
    EXPECT_FALSE(CampaignEvents::OnActivateCampaign(nullptr));
    EXPECT_EQ(CampaignEvents::GetUnitSkill(), 0.0f);
    EXPECT_EQ(CampaignEvents::GetCurrentObjective(), nullptr);
    EXPECT_EQ(CampaignEvents::GetIslandDefenseLabel("x"), "");
}

TEST_F(SessionEvents, CarrierLossOnlyWithoutHealth)
{
    ASSERT_TRUE(framework.InitCampaign());
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    qlr::Instance* player = context->New("GameScript", true, nullptr);
    carrier->SetPlayer(player);
    game.AddTactic(player, context->New("Tactics", true, nullptr));

    carrier->m_hitPoints = 1.0f;
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "");

    carrier->m_hitPoints = 0.0f;
    game.SetDestroyingWorld(true);
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "") << "not while the world goes";
    game.SetDestroyingWorld(false);
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "tactics-carrier;campaign-carrier;");

    Forget();
    game.AssignUnit(carrier);
    EXPECT_EQ(Heard(), "assign;");
    EXPECT_EQ(game.BeginAssault(player, nullptr), 7);
    EXPECT_EQ(game.BeginAssault(nullptr, nullptr), -1);
}

TEST(SessionScriptEvent, NoReceiverRunsNothing)
{
    ScriptEvent event("OnGameEvent");
    EXPECT_EQ(event.Raise(static_cast<qlr::Instance*>(nullptr), "x"), nullptr);
    EXPECT_EQ(event.IndexFor(nullptr), -1);
}
