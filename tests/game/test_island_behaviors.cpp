// The four behaviours of an island tactic: their script tactics and spawn
// values, the "Counts" limits, the watch of the guarded entities and of
// the activators (the script hears of an attack at every tick while it
// lasts; names are resolved once), the guard's routes and triggers, and
// the reinforcements' support and flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AILib/RouteInst.h"
#include "ZeveDed/IslandAI/AmbushBehavior.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"
#include "ZeveDed/IslandAI/StrikeBackBehavior.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "island_tactic_bench.h"

namespace {

using tactic_test::Noted;

class IslandBehaviorsTest : public tactic_test::IslandAITest {
protected:
    // The behaviour of that class named "Tac", made fresh with the keys.
    game::IslandTactic* Fresh(const char* cls, const std::string& keys)
    {
        NewWorld();
        Load(std::string("$ent ") + cls + " Tac {\n" + keys + "}\n");
        return Named<game::IslandTactic>("Tac");
    }
};

TEST_F(IslandBehaviorsTest, EachBehaviourHasItsScriptTacticAndSpawnValues)
{
    const struct {
        const char* cls;
        const char* script;
        float share, weightB, weightC;
    } cases[] = {
        {"IslandTactic", nullptr, 0.5f, 1.0f, 1.0f},
        {"AmbushBehavior", "AmbushTactic", 0.5f, 1.0f, 1.0f},
        {"GuardBehavior", "GuardTactic", 0.4f, 0.1f, 1.0f},
        {"ReinforcementsBehavior", "ReinforcementsTactic", 0.6f, 1.0f, 0.2f},
        {"StrikeBackBehavior", "StrikeBackTactic", 0.6f, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        game::IslandTactic* tactic = Fresh(c.cls, "");
        ASSERT_NE(tactic, nullptr);
        if (c.script) {
            ASSERT_NE(tactic->GetTactic(), nullptr);
            EXPECT_STREQ(tactic->GetTactic()->GetClass()->GetName(), c.script);
            EXPECT_STREQ(tactic->GetTactic()->GetName(), "Tac");
        } else {
            EXPECT_EQ(tactic->GetTactic(), nullptr);
        }
        EXPECT_FLOAT_EQ(tactic->GetSpawnShare(), c.share);
        EXPECT_FLOAT_EQ(tactic->GetSpawnWeightB(), c.weightB);
        EXPECT_FLOAT_EQ(tactic->GetSpawnWeightC(), c.weightC);
    }
}

TEST_F(IslandBehaviorsTest, CountsBecomeTheGuardsLimitsRoundedDownAndBounded)
{
    const int limit = game::IslandTactic::Limit;
    const struct {
        const char* counts;
        Noted limits;
    } cases[] = {
        {"", {tactic_test::SetLimits, 0, 0, 0}},
        {" Counts \"2.6 0.4 -1.5\"\n", {tactic_test::SetLimits, 2, 0, -2}},
        {" Counts \"3 -0.1 7.99\"\n", {tactic_test::SetLimits, 3, -1, 7}},
        {" Counts \"1e30 -1e30 5\"\n", {tactic_test::SetLimits, limit, -limit, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        TakeCalls();
        ASSERT_NE(Fresh("GuardBehavior", c.counts), nullptr);
        EXPECT_EQ(TakeCalls(tactic_test::SetLimits), std::vector<Noted>{c.limits});
    }
}

TEST_F(IslandBehaviorsTest, TheWatchReportsAnAttackAtEveryTickWhileItLasts)
{
    for (const char* cls : {"GuardBehavior", "StrikeBackBehavior"}) {
        SCOPED_TRACE(cls);
        const std::string key = std::string(cls) == "GuardBehavior" ? "Guarded" : "Activators";
        game::IslandTactic* tactic = Fresh(cls, " " + key + " \"Post;Later;Ghost;Post;\"\n");
        ASSERT_NE(tactic, nullptr);
        EXPECT_NE(tactic->GetEventMask() & qlr::EV_TICK, 0u);
        game::Unit* post = AddUnit("Post");
        game::Unit* raider = AddUnit("Raider");
        ai->SetTime(10000.0f);
        TakeCalls();
        // The first tick resolves the names; "Later" does not exist yet.
        tactic->EOnTick(nullptr, 0);
        EXPECT_TRUE(TakeCalls().empty());
        game::Unit* later = AddUnit("Later");
        // Attacks 500 ms apart: the script hears at every tick.
        AgentOf(post)->GetTargeting().AppendAttacker(AgentOf(raider), 10000.0f);
        AgentOf(later)->GetTargeting().AppendAttacker(AgentOf(raider), 10000.0f);
        for (const float t : {10000.0f, 10500.0f, 10999.0f}) {
            ai->SetTime(t);
            tactic->EOnTick(nullptr, 0);
            tactic->EOnTick(nullptr, 0);
            EXPECT_EQ(TakeCalls(tactic_test::OnGuardedObjectAttacked).size(), 2u) << t;
            EXPECT_EQ(AIObjectGlobal("lastAgent"), static_cast<qlr::Instance*>(AgentOf(post)));
        }
        ai->SetTime(11000.0f);
        tactic->EOnTick(nullptr, 0);
        EXPECT_TRUE(TakeCalls().empty()) << "a second after the last attack";
        // A watched unit that goes is passed over.
        AgentOf(post)->GetTargeting().RefreshAttacker(AgentOf(raider), 11000.0f);
        units.erase(units.begin());
        tactic->EOnTick(nullptr, 0);
        EXPECT_TRUE(TakeCalls().empty());
        units.clear();
    }
}

TEST_F(IslandBehaviorsTest, AWatchWithoutNamesGetsNoTicks)
{
    for (const char* cls : {"GuardBehavior", "StrikeBackBehavior"}) {
        SCOPED_TRACE(cls);
        game::IslandTactic* tactic = Fresh(cls, "");
        ASSERT_NE(tactic, nullptr);
        EXPECT_EQ(tactic->GetEventMask() & qlr::EV_TICK, 0u);
    }
}

TEST_F(IslandBehaviorsTest, AWatchOfADeadUnitStaysEmpty)
{
    game::IslandTactic* tactic = Fresh("GuardBehavior", " Guarded \"Post\"\n");
    ASSERT_NE(tactic, nullptr);
    game::Unit* post = AddUnit("Post");
    game::Unit* raider = AddUnit("Raider");
    AgentOf(post)->GetTargeting().SetHealth(0.0f);
    AgentOf(post)->GetTargeting().AppendAttacker(AgentOf(raider), 0.0f);
    TakeCalls();
    tactic->EOnTick(nullptr, 0);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(static_cast<game::GuardBehavior*>(tactic)->GetGuarded().GetWatched().empty());
}

TEST_F(IslandBehaviorsTest, TheGuardTakesItsRoutesAfterPostInitAndTellsItsScriptOfItsTriggers)
{
    auto* patrol = new RouteInst(tideai::GetAIScriptModule(), "Patrol");
    patrol->AddNode("Patrol", qlr::Vector3(100.0f, 100.0f, 0.0f));
    ASSERT_TRUE(ai->manager->AddRoute(patrol));
    NewWorld();
    Load("$ent GuardBehavior Tac {\n Routes \"Patrol;Watch;Patrol;Unknown;\"\n BackupPower \"-1\"\n}\n"
         "$ent Route Patrol {\n}\n$ent WayPoint Watch {\n}\n$ent Trigger Gate {\n}\n");
    auto* guard = Named<game::GuardBehavior>("Tac");
    auto* gate = Named<game::Trigger>("Gate");
    ASSERT_TRUE(guard && gate);
    TakeCalls();
    log.lines.clear();
    guard->PostInit();
    EXPECT_EQ(TakeCalls(), (std::vector<Noted>{{tactic_test::AssignRoute, 0, 0, 0}}));
    EXPECT_EQ(AIObjectGlobal("lastRoute"), static_cast<qlr::Instance*>(patrol));
    EXPECT_EQ(Level4(), (std::vector<std::string>{"Route Watch referenced but not found in .ent!",
                                                  "Route Unknown referenced but not found in .ent!"}));
    // Collected without the log for a load's link.
    log.lines.clear();
    EXPECT_EQ(guard->CollectRoutes(false), std::vector<RouteInst*>{patrol});
    EXPECT_TRUE(Level4().empty());

    guard->AddTrigger(gate);
    EXPECT_EQ(gate->GetParentTactic(), static_cast<game::TriggerTactic*>(guard));
    EXPECT_EQ(TakeCalls(), (std::vector<Noted>{{tactic_test::RegisterChildTrigger, 0, 0, 0}}));
}

TEST_F(IslandBehaviorsTest, ReinforcementsAreToldOfTheTacticsTheySupportAndOfTheirFlags)
{
    Load("$ent ReinforcementsBehavior Reinf {\n Support \"Guard;Gate;Plain;Ghost;Ambush;\"\n Strike \"6\"\n}\n"
         "$ent GuardBehavior Guard {\n}\n$ent AmbushBehavior Ambush {\n}\n$ent IslandTactic Plain {\n}\n"
         "$ent Trigger Gate {\n}\n$ent IslandAI Isle {\n}\n");
    auto* reinforcements = Named<game::ReinforcementsBehavior>("Reinf");
    auto* isle = Named<game::IslandAI>("Isle");
    ASSERT_TRUE(reinforcements && isle);
    std::vector<Noted> made = TakeCalls(tactic_test::SetFlags);
    EXPECT_EQ(made, (std::vector<Noted>{{tactic_test::SetFlags, 6, 0, 0}}));

    // Linked, it is told of the guard, then of the ambush: the trigger,
    // the plain tactic and the missing name are passed over.
    reinforcements->Link(*isle);
    const std::vector<Noted> calls = TakeCalls(tactic_test::Reinforce);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(AIObjectGlobal("lastReinforced"),
              static_cast<qlr::Instance*>(Named<game::IslandTactic>("Ambush")->GetTactic()));
}

TEST_F(IslandBehaviorsTest, WithoutTheScriptClassABehaviourIsAPlainTactic)
{
    // The AI scripts made again without the tactic classes.
    ai.reset();
    fsfix::Write(folder.File("data/scripts/AI.c"), "#include \"scripts/ainatives.h\"\n");
    ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr)) << LogText();
    ai = std::make_unique<ailayers::AIWorld>();
    NewWorld();
    Load("$ent GuardBehavior Tac {\n Guarded \"Post\"\n TotalPower \"4\"\n Bindings \"Point\"\n}\n"
         "$ent IslandAI Isle {\n}\n$ent SpawnPoint Point {\n SpawnType \"1\"\n}\n");
    auto* guard = Named<game::GuardBehavior>("Tac");
    auto* isle = Named<game::IslandAI>("Isle");
    ASSERT_TRUE(guard && isle);
    EXPECT_EQ(guard->GetTactic(), nullptr);
    EXPECT_EQ(isle->GetTacticsManager(), nullptr);
    guard->PostInit();
    guard->EOnTick(nullptr, 0);
    EXPECT_TRUE(spawner.asked.empty());
}

} // namespace
