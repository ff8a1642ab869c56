// How an interactive entity is used and ordered: activation and its rates,
// who may use it, orders and the tasks they plan, formations, captivity,
// calls for help, the AI object's type, docking, teleports and the drop
// points beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/Control/FollowTask.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "interactive_bench.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

using UseTest = SidedInteractiveTest;

// A unit that notes its activation hook and its teleports.
class Door : public BenchInteractive {
public:
    void OnActivationChanged(bool on) override { changes.push_back(on); }
    void OnTeleported() override { ++teleports; }
    std::vector<bool> changes;
    int teleports = 0;
};

} // namespace

TEST_F(UseTest, ActivationRatesComeFromTheFileOrTheCall)
{
    // "usetime" 0 gives the rate 1 through the entity file; StartActivation
    // with 0 gives the rate 0.
    auto door = FromKeys(" useangle \"30\"\n usedistance \"200\"\n usetime \"0\"\n");
    EXPECT_FLOAT_EQ(door->m_useRate, 1.0f);
    EXPECT_TRUE(door->IsUseEnabled());
    door->StartActivationFor(0.0f);
    EXPECT_FLOAT_EQ(door->m_useRate, 0.0f);
    EXPECT_TRUE(door->IsActivationInProgress());
    EXPECT_NE(door->GetEventMask() & 64u, 0u);
    door->StartActivationFor(4.0f);
    EXPECT_FLOAT_EQ(door->m_useRate, 0.25f);
    door->SetActivationTime(0.0f);
    EXPECT_FLOAT_EQ(door->m_useRate, 1.0f);

    // Cancelling keeps a complete progress, otherwise takes the value.
    door->m_progress = 0.5f;
    door->CancelActivationWith(0.2f);
    EXPECT_FLOAT_EQ(door->m_progress, 0.2f);
    EXPECT_FALSE(door->IsActivationInProgress());
    EXPECT_EQ(door->GetEventMask() & 64u, 0u);
    door->m_progress = 1.0f;
    door->CancelActivationWith(0.2f);
    EXPECT_FLOAT_EQ(door->m_progress, 1.0f);
    EXPECT_EQ(game.activationDisplayResets, 2u);

    // Use switches off and on again; a wreck is never usable.
    door->DisableUse();
    EXPECT_FALSE(door->IsUseEnabled());
    door->EnableUse();
    EXPECT_FLOAT_EQ(door->m_useDistance, 200.0f);
    door->SetTraits(door->GetTraits() | game::InteractiveEntity::Wreck);
    EXPECT_FALSE(door->IsUseEnabled());
}

TEST_F(UseTest, FinishingAndBreakingAnActivation)
{
    auto door = FromKeys(" useangle \"30\"\n usedistance \"200\"\n");
    door->StartActivationFor(1.0f);
    door->m_progress = 0.7f;
    door->BreakActivation(0);
    EXPECT_FALSE(door->IsActivationInProgress());
    EXPECT_FLOAT_EQ(door->m_progress, 0.7f) << "a break keeps the progress";
    door->BreakActivation(0); // not activating: nothing
    door->StartActivationFor(1.0f);
    door->OnActivationFinished();
    EXPECT_FLOAT_EQ(door->m_progress, 0.0f);
    EXPECT_EQ(game.activationDisplayResets, 2u);
}

TEST_F(UseTest, WhoMayUseTheEntity)
{
    auto door = FromKeys(" useangle \"30\"\n usedistance \"200\"\n");
    auto friendUnit = FromKeys("");
    auto stranger = FromKeys("");
    stranger->GetOwner()->BindPlayer(game.players[2].get());
    friendUnit->SetOrigin(100.0f, 0.0f, 0.0f);
    stranger->SetOrigin(100.0f, 0.0f, 0.0f);
    struct Case {
        bool enemyMayUse;
        std::uint32_t classes;
        bool characterUser;
        float distance;
        bool forced;
        bool byFriend, byStranger;
    };
    const Case cases[] = {
        {false, 0, false, 100.0f, false, true, false},
        {true, 0, false, 100.0f, false, true, true},
        {false, 0, false, 300.0f, false, false, false},  // out of range
        {false, 0, false, 300.0f, true, true, false},    // forced
        {false, game::InteractiveEntity::UsableByCharacter, false, 100.0f, false, false, false},
        {false, game::InteractiveEntity::UsableByCharacter, true, 100.0f, false, true, false},
    };
    for (const Case& c : cases) {
        door->SetUsableByEnemy(c.enemyMayUse);
        door->SetTraits((door->GetTraits() & ~game::InteractiveEntity::UsableByCharacter) | c.classes);
        for (auto* user : {friendUnit.get(), stranger.get()}) {
            user->SetOrigin(c.distance, 0.0f, 0.0f);
            user->m_stateBits = std::uint8_t(c.characterUser ? (user->m_stateBits | game::InteractiveEntity::CharacterBit)
                                                             : (user->m_stateBits & ~game::InteractiveEntity::CharacterBit));
        }
        EXPECT_EQ(door->CanBeUsedBy(friendUnit.get(), c.forced), c.byFriend) << c.distance << " " << c.classes;
        EXPECT_EQ(door->CanBeUsedBy(stranger.get(), c.forced), c.byStranger) << c.distance << " " << c.classes;
    }
}

TEST_F(UseTest, FormationsPlaceFilesBehindBesideAndAhead)
{
    const qlr::Vector3 centre(1000.0f, 0.0f, 0.0f);
    const qlr::Vector3 d(1.0f, 0.0f, 0.0f); // p = (0, -1, 0)
    struct Case {
        int formation, n;
        qlr::Vector3 expected;
    };
    const Case cases[] = {
        {2, 0, {1000.0f, -320.0f, 0.0f}}, {2, 1, {1000.0f, 320.0f, 0.0f}}, {2, 2, {360.0f, -320.0f, 0.0f}},
        {2, 3, {360.0f, 320.0f, 0.0f}},   {1, 2, {-280.0f, 0.0f, 0.0f}},   {3, 1, {1640.0f, 0.0f, 0.0f}},
        {7, 3, {1000.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const qlr::Vector3 at = game::InteractiveEntity::FormationOffset(c.formation, c.n, centre, d);
        EXPECT_NEAR((at - c.expected).Length(), 0.0f, 1e-3f) << c.formation << " " << c.n;
    }
}

TEST_F(UseTest, OrdersPlanTheirActionsOnTheHandler)
{
    auto unit = FromKeys("");
    auto enemy = FromKeys("");
    unit->IssueCommand(1, nullptr, false, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    ASSERT_TRUE(unit->CreateAI(false));
    ASSERT_TRUE(enemy->CreateAI(false));
    game::EntityAI* ai = unit->GetAI();
    EXPECT_TRUE(unit->IsAIIdle());
    unit->IssueCommand(1, nullptr, true, false, qlr::Vector3(640.0f, 0.0f, 0.0f), 1.0f, 2);
    std::vector<UnitAction*> plan = ai->GetActions();
    ASSERT_EQ(plan.size(), 1u);
    ASSERT_NE(dynamic_cast<WPMoveAction*>(plan[0]), nullptr);
    EXPECT_NEAR((plan[0]->GetDestination() - qlr::Vector3(640.0f, 320.0f, 0.0f)).Length(), 0.0f, 1e-3f)
        << "the point moved by the formation";
    unit->IssueCommand(3, enemy.get(), true, true, qlr::Vector3(0, 0, 0), 0.0f, 0);
    plan = ai->GetActions();
    ASSERT_EQ(plan.size(), 2u);
    auto* attack = dynamic_cast<game::AttackAction*>(plan[1]);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetTarget(), nullptr) << "a unit of no enemy side is no target";
    unit->IssueCommand(8, enemy.get(), true, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    EXPECT_EQ(ai->GetActions().back()->GetKind(), UnitAction::KIND_REPLENISH);
    unit->IssueCommand(9, enemy.get(), true, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    EXPECT_EQ(ai->GetActions().size(), 3u) << "an unknown type plans nothing";
    // A not queued order replaces the plan.
    unit->IssueCommand(7, enemy.get(), false, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    ASSERT_EQ(ai->GetActions().size(), 1u);
    EXPECT_EQ(ai->GetFrontAction()->GetKind(), UnitAction::KIND_HACK_BUILD);
    // A type-4 order clears the plan; while its landing is planned another
    // type 4 is refused and any other order first removes it.
    unit->IssueCommand(4, nullptr, true, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    ASSERT_EQ(ai->GetActions().size(), 1u);
    EXPECT_EQ(ai->GetFrontAction()->GetKind(), UnitAction::KIND_CARRIER_LAND);
    unit->IssueCommand(4, nullptr, true, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    EXPECT_EQ(ai->GetActions().size(), 1u);
    unit->IssueCommand(5, nullptr, true, false, qlr::Vector3(0, 0, 0), 0.0f, 0);
    ASSERT_EQ(ai->GetActions().size(), 1u);
    EXPECT_EQ(ai->GetFrontAction()->GetKind(), UnitAction::KIND_GENERAL);
    // An assist in the plan.
    EXPECT_FALSE(unit->HasAssistAction());
    ai->PlanAction(std::make_unique<game::FollowTask>(enemy.get()), 1);
    EXPECT_TRUE(unit->HasAssistAction());
}

TEST_F(UseTest, CaptivityAndTheAIBits)
{
    auto unit = FromKeys("");
    unit->SetCaptive(true);
    EXPECT_FALSE(unit->GetCaptive()) << "no AI object";
    ASSERT_TRUE(unit->CreateAI(false));
    EXPECT_FALSE(unit->IsAttacking()) << "made captive: the AI follows";
    EXPECT_TRUE(unit->GetCaptive());
    unit->SetCaptive(false);
    EXPECT_TRUE(unit->IsAttackable());
    EXPECT_TRUE(unit->IsAttacking());
    EXPECT_FALSE(unit->GetCaptive());
    unit->SetAttacking(false);
    EXPECT_FALSE(unit->IsAttacking());
}

TEST_F(UseTest, ACallForHelpAsksLinkedOrNearbyFriendlyUnits)
{
    auto caller = FromKeys("");
    auto linked = FromKeys("");
    auto nearby = FromKeys("");
    auto hostile = FromKeys("");
    auto parked = FromKeys("");
    EXPECT_EQ(caller->CallForHelp(0.0f), 0) << "no AI object";
    for (auto* unit : {caller.get(), linked.get(), nearby.get(), hostile.get(), parked.get()})
        ASSERT_TRUE(unit->CreateAI(false));
    linked->SetOrigin(5000.0f, 0.0f, 0.0f);
    nearby->SetOrigin(100.0f, 0.0f, 0.0f);
    hostile->SetOrigin(100.0f, 0.0f, 0.0f);
    hostile->GetOwner()->BindPlayer(game.players[2].get());
    parked->SetOrigin(100.0f, 0.0f, 0.0f);
    parked->GetAI()->m_navigationMode = 3;
    caller->GetAI()->m_links = {linked->GetAI(), parked->GetAI()};
    // Radius 0: the linked units only.
    EXPECT_EQ(caller->CallForHelp(0.0f), 1);
    EXPECT_EQ(linked->GetAI()->m_helpCalls.size(), 1u);
    EXPECT_TRUE(nearby->GetAI()->m_helpCalls.empty());
    // A radius: friendly units in the box.
    EXPECT_EQ(caller->CallForHelp(400.0f), 1);
    ASSERT_EQ(nearby->GetAI()->m_helpCalls.size(), 1u);
    ASSERT_NE(caller->GetAI(), nullptr);
    EXPECT_EQ(identity::SerialOf(nearby->GetAI()->m_helpCalls[0].first), identity::SerialOf(caller->GetAI()));
    EXPECT_EQ(nearby->GetAI()->m_helpCalls[0].second, 2);
    EXPECT_TRUE(hostile->GetAI()->m_helpCalls.empty());
    EXPECT_TRUE(parked->GetAI()->m_helpCalls.empty());
}

// The damage code's entries: the hit unit's targeting books its attacker
// (once, whatever the hits) and the damage; its call for help reaches a
// friend near it, whose help then leads to the attacker.
TEST_F(UseTest, AHitUnitBooksItsAttackerAndItsCallForHelpLeadsAFriendToIt)
{
    auto victim = FromKeys("");
    auto attacker = FromKeys("");
    auto mate = FromKeys("");
    for (auto* unit : {victim.get(), attacker.get(), mate.get()})
        ASSERT_TRUE(unit->CreateAI(false));
    victim->SetOrigin(0.0f, 0.0f, 0.0f);
    mate->SetOrigin(100.0f, 0.0f, 0.0f);
    attacker->SetOrigin(300.0f, 0.0f, 0.0f);
    attacker->GetOwner()->BindPlayer(game.players[2].get());

    game::EntityAI* hit = victim->GetAI();
    hit->ReportDamage(10.0f, attacker->GetAI());
    hit->ReportDamage(5.0f, attacker->GetAI());
    hit->ReportDamage(5.0f, hit);
    hit->BookDamage(0.25f, nullptr);
    const tideai::TargetingComponent& targeting = hit->GetAgentObject()->GetTargeting();
    ASSERT_EQ(targeting.GetAttackers().size(), 1u);
    EXPECT_EQ(identity::SerialOf(targeting.GetAttackers()[0].object.Get()),
              identity::SerialOf(attacker->GetAI()->GetAgentObject()));
    EXPECT_FLOAT_EQ(hit->GetHealth(), 0.75f);
    EXPECT_FLOAT_EQ(targeting.GetHealth(), 0.75f);

    // The hostile attacker is in the box too, but only the friend is asked.
    EXPECT_EQ(victim->CallForHelp(800.0f), 1);
    ASSERT_EQ(mate->GetAI()->m_helpCalls.size(), 1u);
    EXPECT_EQ(identity::SerialOf(mate->GetAI()->m_helpCalls[0].first), identity::SerialOf(hit));
    EXPECT_TRUE(attacker->GetAI()->m_helpCalls.empty());
    ASSERT_NE(mate->GetAI()->GetAgent(), nullptr);
    const std::vector<qlr::Vector3> places = mate->GetAI()->GetAgent()->GetHelpPositions(victim.get(), 1000.0f);
    ASSERT_EQ(places.size(), 1u) << "where the attacker is";
    EXPECT_EQ(places[0], qlr::Vector3(300.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mate->GetAI()->GetAgent()->GetHelpPositions(victim.get(), 200.0f).empty())
        << "out of the range, and nobody called the victim";
}

TEST_F(UseTest, TheAIRemembersTheRecordsDamage)
{
    auto unit = FromKeys("");
    unit->SetHealth(0.75f);
    ASSERT_TRUE(unit->CreateAI(false));
    EXPECT_FLOAT_EQ(unit->GetAI()->GetHealth(), 0.75f);
    EXPECT_EQ(unit->GetAI()->m_typeCode, 0);
    auto building = FromKeys("", 617, true);
    ASSERT_TRUE(building->CreateAI(true));
    EXPECT_EQ(building->GetAI()->m_typeCode, 1);
    EXPECT_EQ(building->GetAI()->GetZoneCount(), 1) << "buildings get their hit zones";
}

TEST_F(UseTest, DockingUndockingAndTeleports)
{
    auto unit = FromKeys("");
    game.dark = true;
    unit->OnDocked();
    EXPECT_TRUE(game.carrierEvents.empty()) << "not in storage";
    unit->OnUndocked();
    EXPECT_TRUE(unit->IsFlagSet(512));
    EXPECT_EQ(game.players[1]->notices, std::vector<bool>{true});

    qlr::BaseWorld::MakeCurrent(nullptr);
    Door door;
    world->SetCurrent();
    door.Teleport(qlr::Vector3(10.0f, 20.0f, 30.0f), 90.0f);
    EXPECT_EQ(door.GetOrigin(), qlr::Vector3(10.0f, 20.0f, 30.0f));
    EXPECT_NEAR(door.GetHeading(), 90.0f, 1e-3f);
    door.TeleportToEntity(unit.get());
    EXPECT_EQ(door.GetOrigin(), unit->GetOrigin());
    EXPECT_EQ(door.teleports, 2);
}

TEST_F(UseTest, DropPointsKeepTheScoreNearestLevelGround)
{
    auto unit = FromKeys("");
    qlr::Vector3 point;
    EXPECT_FALSE(unit->FindRingDropPoint(200.0f, 0.0f, 4, point)) << "no ground";
    // Level ground at z = 0 except a step at +y (the vertical trace lands
    // off centre) and lava at -x.
    game.ground = [](const qlr::Vector3& from, const qlr::Vector3& to, bool, game::InteractiveSession::GroundHit& hit) {
        if (!(to.z < from.z))
            return false; // the level way back to the entity is clear
        float floor = from.y > 100.0f ? 100.0f : 0.0f;
        hit.fraction = (from.z - floor) / (from.z - to.z);
        hit.point = qlr::Vector3(from.x, from.y, floor);
        hit.surface = from.x < -100.0f ? 16 : 13;
        return hit.fraction <= 1.0f;
    };
    EXPECT_NEAR(unit->GroundScore(qlr::Vector3(200.0f, 0.0f, 0.0f)), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(unit->GroundScore(qlr::Vector3(0.0f, 200.0f, 0.0f)), 1.0f);
    EXPECT_FLOAT_EQ(unit->GroundScore(qlr::Vector3(-200.0f, 0.0f, 0.0f)), 1.0f);
    ASSERT_TRUE(unit->FindRingDropPoint(200.0f, 90.0f, 4, point));
    EXPECT_TRUE(point.x > 100.0f || point.y < -100.0f) << "a level point is kept, never the step or the lava";
    ASSERT_TRUE(unit->FindSideDropPoint(128.0f, point));
    EXPECT_NEAR(point.y, -128.0f, 1e-3f) << "the side with the step is passed over";
    // Water above the ground makes every point unusable.
    game.hasWater = true;
    game.waterLevel = 10.0f;
    EXPECT_FALSE(unit->FindRingDropPoint(200.0f, 0.0f, 4, point));
    EXPECT_FALSE(unit->FindSideDropPoint(128.0f, point));
}

TEST_F(UseTest, TheOwnersActorBoardsAndIsDroppedBesideTheVehicle)
{
    auto vehicle = FromKeys("");
    auto walker = FromKeys("");
    FakePlayer& side = *game.players[1];
    side.actor = walker.get();
    EXPECT_TRUE(walker->IsActor());
    EXPECT_FALSE(vehicle->IsActor());
    vehicle->LoadActor();
    EXPECT_FALSE(vehicle->IsActorOnBoard()) << "the side refused";
    side.acceptsVehicles = true;
    vehicle->LoadActor();
    EXPECT_TRUE(vehicle->IsActorOnBoard());

    // Level ground everywhere: the actor is dropped on the vehicle's side,
    // 8 above the point.
    game.ground = [](const qlr::Vector3& from, const qlr::Vector3& to, bool, game::InteractiveSession::GroundHit& hit) {
        if (!(to.z < from.z))
            return false;
        hit.fraction = from.z / (from.z - to.z);
        hit.point = qlr::Vector3(from.x, from.y, 0.0f);
        return true;
    };
    vehicle->DropActor();
    ASSERT_EQ(side.drops.size(), 1u);
    EXPECT_EQ(identity::SerialOf(side.drops[0].first), identity::SerialOf(walker.get()));
    EXPECT_NEAR((side.drops[0].second - qlr::Vector3(0.0f, 128.0f, 8.0f)).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(game.events, std::vector<std::string>{"actordrop"});
    // Too fast: message 70; nowhere to stand: message 68.
    vehicle->CreatePhysics(4);
    static_cast<FakeBody*>(vehicle->GetPhysics())->velocity = qlr::Vector3(300.0f, 0.0f, 0.0f);
    vehicle->DropActor();
    vehicle->DestroyPhysics();
    game.hasWater = true;
    game.waterLevel = 50.0f;
    vehicle->DropActor();
    EXPECT_EQ(game.teleMessages, (std::vector<int>{70, 68}));
    EXPECT_EQ(side.drops.size(), 1u);
    EXPECT_FALSE(vehicle->DropOtherActor(walker.get(), 200.0f, 0.0f, 6));
    game.hasWater = false;
    EXPECT_TRUE(vehicle->DropOtherActor(walker.get(), 200.0f, 0.0f, 6));
    EXPECT_EQ(side.drops.size(), 2u);

    vehicle->SelectForPlayer();
    EXPECT_EQ(identity::SerialOf(side.currentObject), identity::SerialOf(vehicle.get()));
    vehicle->SelectAsPlayerActor();
    EXPECT_TRUE(vehicle->IsActor());
}

namespace {

// The natives of damage, aim and use called from a script on a character
// of the scripts' class.
class UseNativesTest : public InteractiveTest {
protected:
    std::string Script() const override
    {
        return "int kind;\nint captive;\nint helped;\nint slot;\nint high;\nint wingman;\nfloat defense;\n"
               "void Ask(InteractiveEntity e)\n{\n    e.SetShieldHealth(0.5);\n    kind = e.GetAttackType();\n"
               "    defense = e.GetDefense();\n    e.SetCaptive(true);\n    captive = e.GetCaptive();\n"
               "    helped = e.CallForHelp(0.0);\n    slot = e.GetCarrierIndex();\n    e.EnableHighBallistic(true);\n"
               "    high = e.HighBallisticEnabled();\n    wingman = e.IsWingman();\n    e.SetActivationMessage(\"Hold\");\n"
               "    e.OnExternUse(e);\n}\n";
    }
};

} // namespace

TEST_F(UseNativesTest, TheNativesReachTheEntitysOperations)
{
    world->SetCurrent();
    auto* unit = New<game::Character>("Character");
    ASSERT_NE(unit, nullptr);
    unit->InitFromSource(nullptr);
    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(unit)), nullptr) << LogText();
    EXPECT_EQ(IntOf("kind"), -1);
    EXPECT_FLOAT_EQ(FloatOf("defense"), 0.0f);
    EXPECT_EQ(IntOf("captive"), 0) << "no AI object";
    EXPECT_EQ(IntOf("helped"), 0);
    EXPECT_EQ(IntOf("slot"), -1);
    EXPECT_EQ(IntOf("high"), 1);
    EXPECT_EQ(IntOf("wingman"), 0);
    EXPECT_TRUE(unit->HighBallisticEnabled());
    EXPECT_NE(unit->GetTraits() & game::InteractiveEntity::Captive, 0u);
    unit->Delete();
}
