// The events the session raises into the scripts: on the campaign, the game
// script and the tactics objects, each method found by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"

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
    void OnUnitEvent(GameEntity e, string name) { heard = heard + "unit:" + name + ";"; }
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
    VHPlayer side;
    VHPlayer GetPlayer()
    {
        return side;
    }
    void OnCarrierDestroyed() { heard = heard + "tactics-carrier;"; }
    void AssignCarrier(Carrier c) { heard = heard + "assign;"; }
    void SetCommandCenter(CommandCenter c) { heard = heard + "centre;"; }
    int BeginAssault(GameEntity target)
    {
        return 7;
    }
}
// The AI scripts' tactics objects, registered with the game by the side
// they name.
Tactics tactics;
Tactics nameless;
void RegisterTactics(CGame g, VHPlayer side)
{
    tactics = new Tactics;
    tactics.side = side;
    g.AddTactic(tactics);
    nameless = new Tactics;
    g.AddTactic(nameless);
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
    game::EntityBasic record(game::EntityBasic::KindCarrier, -1);
    record.Adopt(carrier);
    VHPlayer* player = game.AddPlayer("Me", 0u, 0u, 0u);
    ASSERT_NE(player, nullptr);
    player->CreateAIPlayer();
    carrier->SetPlayer(player);
    game.AddTactic(player->GetAI(), context->New("Tactics", true, nullptr));

    carrier->SetHealth(1.0f);
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "");

    carrier->SetHealth(0.0f);
    game.SetDestroyingWorld(true);
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "") << "not while the world goes";
    game.SetDestroyingWorld(false);
    game.OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "tactics-carrier;campaign-carrier;");

    Forget();
    game.OnUnitEvent(carrier, "hit");
    game.SetDestroyingWorld(true);
    game.OnUnitEvent(carrier, "sunk");
    game.SetDestroyingWorld(false);
    game.OnCarrierUnitEvent(carrier, "none"); // the campaign has no such method
    EXPECT_EQ(Heard(), "unit:hit;");

    Forget();
    game.AssignUnit(carrier);
    EXPECT_EQ(Heard(), "assign;");
    EXPECT_EQ(game.BeginAssault(player, nullptr), 7);
    EXPECT_EQ(game.BeginAssault(nullptr, nullptr), -1);
}

// A tactics object belongs to its side's AI player: an AI player made
// later for the side (in the memory of an earlier one, which the allocator
// hands back) has none, and one of a side removed goes with the side.
TEST_F(SessionEvents, ATacticsObjectGoesWithItsAIPlayerAndItsSide)
{
    VHPlayer* side = game.AddPlayer("Me", 0u, 0u, 0u);
    ASSERT_NE(side, nullptr);
    side->CreateAIPlayer();
    game.AddTactic(side->GetAI(), context->New("Tactics", true, nullptr));
    ASSERT_NE(game.GetTactic(side), nullptr);
    side->CreateAIPlayer();
    side->CreateAIPlayer();
    EXPECT_EQ(game.GetTactic(side), nullptr) << "a new AI player";

    game.AddTactic(side->GetAI(), context->New("Tactics", true, nullptr));
    auto* centre = New<game::GameEntity>("CommandCenter");
    ASSERT_NE(centre, nullptr);
    Forget();
    game.RemovePlayer(side->GetIndex());
    game.SetCommandCenter(centre);
    EXPECT_EQ(Heard(), "") << "the removed side's object hears nothing";
    VHPlayer* next = game.AddPlayer("Next", 0u, 0u, 0u);
    ASSERT_NE(next, nullptr);
    next->CreateAIPlayer();
    EXPECT_EQ(game.GetTactic(next), nullptr);
}

// A tactics object the scripts delete is called no more; the next object
// of its class comes in its memory (the class keeps one deleted object for
// reuse) and was never registered.
TEST_F(SessionEvents, ADeletedTacticsObjectIsNotReachedAndTheNextInItsMemoryIsNotRegistered)
{
    qlr::Class* cls = context->FindClass("Tactics");
    ASSERT_NE(cls, nullptr);
    cls->SetPoolLimit(1);
    VHPlayer* side = game.AddPlayer("Me", 0u, 0u, 0u);
    ASSERT_NE(side, nullptr);
    side->CreateAIPlayer();
    auto* centre = New<game::GameEntity>("CommandCenter");
    ASSERT_NE(centre, nullptr);
    qlr::Instance* tactics = context->New("Tactics", true, nullptr);
    ASSERT_NE(tactics, nullptr);
    game.AddTactic(side->GetAI(), tactics);
    ASSERT_EQ(game.BeginAssault(side, nullptr), 7);

    tactics->Delete();
    qlr::Instance* next = context->New("Tactics", true, nullptr);
    ASSERT_NE(next, nullptr);
    Forget();
    EXPECT_EQ(game.GetTactic(side), nullptr);
    EXPECT_EQ(game.BeginAssault(side, nullptr), -1);
    game.SetCommandCenter(centre);
    EXPECT_EQ(Heard(), "");

    // An object no script context made is not taken.
    qlr::Instance loose(cls);
    game.AddTactic(side->GetAI(), &loose);
    EXPECT_EQ(game.GetTactic(side), nullptr);
    next->Delete();
    centre->Delete();
}

// An entity without a record keeps the object it was given for its player
// only while the object lives: a script object the scripts deleted is let go
// of, and the next object of its class, made in its memory, is not taken for
// it; a side the session no longer has is let go of as well.
TEST_F(SessionEvents, AnOwnerObjectThatWentIsNotTheEntitysPlayerNorIsTheNextInItsMemory)
{
    qlr::Class* cls = context->FindClass("Tactics");
    ASSERT_NE(cls, nullptr);
    cls->SetPoolLimit(1);
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    qlr::Instance* object = context->New("Tactics", true, nullptr);
    ASSERT_NE(object, nullptr);
    const unsigned serial = qlr::ScriptContext::GetInstanceSerial(object);
    carrier->SetPlayer(object);
    ASSERT_NE(carrier->GetPlayer(), nullptr);
    EXPECT_EQ(qlr::ScriptContext::GetInstanceSerial(carrier->GetPlayer()), serial);

    object->Delete();
    qlr::Instance* next = context->New("Tactics", true, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(carrier->GetPlayer(), nullptr);
    EXPECT_TRUE(carrier->IsNotOwnedBy(next));

    // A side of the session, given as itself.
    SetGame(&game);
    VHPlayer* side = game.AddPlayer("Me", 0u, 0u, 0u);
    ASSERT_NE(side, nullptr);
    const std::string name = side->GetName();
    carrier->SetPlayer(side);
    auto* held = dynamic_cast<VHPlayer*>(carrier->GetPlayer());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetName(), name);
    game.RemovePlayer(game.GetPlayerCount() - 1);
    EXPECT_EQ(carrier->GetPlayer(), nullptr);
    SetGame(nullptr);
    next->Delete();
    carrier->Delete();
}

TEST_F(SessionEvents, TheTacticsObjectTheScriptsRegisterHearsTheEventsOfItsSide)
{
    qlr::Instance* instance = context->New("CGame", true, nullptr);
    auto* scripted = dynamic_cast<CGame*>(instance);
    ASSERT_NE(scripted, nullptr);
    VHPlayer* me = scripted->AddPlayer("Me", 0u, 0u, 0u);
    VHPlayer* enemy = scripted->AddPlayer("Enemy", 0u, 0u, 0u);
    ASSERT_TRUE(me && enemy);
    me->CreateAIPlayer();
    auto* carrier = New<game::Carrier>("Carrier");
    auto* centre = New<game::GameEntity>("CommandCenter");
    ASSERT_TRUE(carrier && centre);
    game::EntityBasic record(game::EntityBasic::KindCarrier, -1);
    record.Adopt(carrier);
    carrier->SetPlayer(me);
    carrier->SetHealth(0.0f);

    // Nothing is registered yet: no tactics object hears anything.
    scripted->OnCarrierDestroyed(carrier);
    scripted->AssignUnit(carrier);
    scripted->SetCommandCenter(centre);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(scripted->BeginAssault(me, nullptr), -1);

    // The scripts register one tactics object for their side and one that
    // names no side (not registered, logged).
    LogCapture log;
    ASSERT_NE(context->CallFunction("RegisterTactics", instance, static_cast<qlr::Instance*>(me)), nullptr)
        << LogText();
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find("AddTactic") != std::string::npos; }),
              1);
    scripted->OnCarrierDestroyed(carrier);
    scripted->AssignUnit(carrier);
    scripted->SetCommandCenter(centre);
    EXPECT_EQ(Heard(), "tactics-carrier;assign;centre;");
    EXPECT_EQ(scripted->BeginAssault(me, nullptr), 7);
    // The other side has no tactics object; a side without an AI player
    // finds none either.
    EXPECT_EQ(scripted->BeginAssault(enemy, nullptr), -1);
    carrier->SetPlayer(enemy);
    Forget();
    scripted->OnCarrierDestroyed(carrier);
    EXPECT_EQ(Heard(), "");
    centre->Delete();
    instance->Delete();
}

TEST(SessionScriptEvent, NoReceiverRunsNothing)
{
    ScriptEvent event("OnGameEvent");
    EXPECT_EQ(event.Raise(static_cast<qlr::Instance*>(nullptr), "x"), nullptr);
    EXPECT_EQ(event.IndexFor(nullptr), -1);
}

TEST_F(SessionEvents, TrackedListHoldsAtMost512)
{
    LogCapture log;
    std::vector<game::GameEntity*> points;
    for (unsigned i = 0; i < CGame::MaxTracked - 1; ++i) {
        points.push_back(New<game::NullObject>("NullObject"));
        ASSERT_NE(points.back(), nullptr);
        ASSERT_TRUE(game.TrackEntity(points.back()));
    }
    EXPECT_TRUE(game.CanSpawn());
    auto* last = New<game::NullObject>("NullObject");
    ASSERT_TRUE(game.TrackEntity(last));
    EXPECT_TRUE(game.TrackEntity(last)) << "an entity is tracked once";
    EXPECT_EQ(game.GetSpawnedEntities().size(), 512u);
    EXPECT_FALSE(game.CanSpawn());
    auto* extra = New<game::NullObject>("NullObject");
    EXPECT_FALSE(game.TrackEntity(extra));
    EXPECT_FALSE(game.TrackEntity(extra));
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "3 Cannot track more than 512 entities"), 1);
    game.UntrackEntity(points[0]);
    EXPECT_TRUE(game.CanSpawn());
    game.ClearTracked();
    EXPECT_TRUE(game.GetSpawnedEntities().empty());
}

TEST_F(SessionEvents, NearestTrackedSkipsTheLostAndTheExcluded)
{
    qlr::Instance* mine = context->New("GameScript", true, nullptr);
    qlr::Instance* theirs = context->New("GameScript", true, nullptr);
    const float xs[] = {10.0f, 20.0f, 30.0f, 5.0f};
    std::vector<game::Carrier*> ships;
    std::vector<std::unique_ptr<game::EntityBasic>> records;
    for (float x : xs) {
        ships.push_back(New<game::Carrier>("Carrier"));
        ASSERT_NE(ships.back(), nullptr);
        records.push_back(std::make_unique<game::EntityBasic>(game::EntityBasic::KindCarrier, -1));
        records.back()->Adopt(ships.back());
        ships.back()->SetOrigin(x, 0.0f, 0.0f);
        ships.back()->SetPlayer(mine);
        game.TrackEntity(ships.back());
    }
    ships[3]->SetPlayer(theirs);
    const qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(identity::SerialOf(game.FindNearestTracked(nullptr, origin, nullptr, nullptr)),
              identity::SerialOf(ships[3]));
    EXPECT_EQ(identity::SerialOf(game.FindNearestTracked(mine, origin, nullptr, nullptr)),
              identity::SerialOf(ships[0]));
    EXPECT_EQ(identity::SerialOf(game.FindNearestTracked(mine, origin, ships[0], nullptr)),
              identity::SerialOf(ships[1]));
    ships[1]->SetHealth(0.0f);
    EXPECT_EQ(identity::SerialOf(game.FindNearestTracked(mine, origin, ships[0], nullptr)),
              identity::SerialOf(ships[2]));
    // Disabled ones count only when a second exclusion is given.
    ships[2]->Deactivate();
    EXPECT_EQ(game.FindNearestTracked(mine, origin, ships[0], nullptr), nullptr);
    EXPECT_EQ(identity::SerialOf(game.FindNearestTracked(mine, origin, ships[0], ships[3])),
              identity::SerialOf(ships[2]));
}
