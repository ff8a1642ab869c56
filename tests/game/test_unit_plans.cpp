// Units' AI objects run the actions of their plans: the orders hand the
// handler actions, each AI tick activates and updates the first one and
// takes it off once it is finished, and the actions act on the units,
// their sides and their targets through the AI object's components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "support/identity.h"
#include "unit_bench.h"

namespace {

using unit_test::BenchUnit;

// Which entity an anchor is: its serial; 0 for none or an anchor that is no
// entity.
unsigned AnchorSerialOf(const game::ReferenceAnchor* anchor)
{
    return identity::SerialOf(dynamic_cast<const qlr::Entity*>(anchor));
}

// Which AI object an action's plan is (the AI object sets itself as the
// plan of the actions it runs).
unsigned PlanSerialOf(const game::AgentAction* action)
{
    return identity::SerialOf(static_cast<const game::EntityAI*>(action->GetPlan()));
}

class UnitPlanTest : public unit_test::UnitTest {
protected:
    // A unit with an enabled AI at the point.
    std::unique_ptr<BenchUnit> Agent(const qlr::Vector3& at, const std::string& keys = "")
    {
        auto unit = MakeUnit(keys);
        EXPECT_TRUE(unit->CreateAI(false));
        unit->GetAI()->Enable(true);
        unit->SetPosition(at);
        return unit;
    }
    // The unit listed in the world under the ID, as a world's file makes it.
    void Place(BenchUnit& unit, qlr::uint id)
    {
        world->AddEntity(&unit);
        unit.SetID(id);
    }
    // Out of the world again, before the test deletes it.
    void Remove(std::unique_ptr<BenchUnit>& unit)
    {
        unit->OnDelete();
        world->RemoveEntity(unit.get());
        unit.reset();
    }
    static void Face(BenchUnit& unit, float degrees)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        qlr::Matrix43 m = unit.IGetMatrix();
        m.m[0] = qlr::Vector3(std::cos(r), std::sin(r), 0.0f);
        m.m[1] = qlr::Vector3(-std::sin(r), std::cos(r), 0.0f);
        m.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        unit.ISetMatrix(m);
    }
};

TEST_F(UnitPlanTest, AnAttackOrderAimsTheAttackAtTheEnemyUntilItIsGone)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto enemy = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f), " player \"1\"\n");
    game::EntityAI* ai = unit->GetAI();
    unit->Attack(enemy.get(), 0);
    game.deferred.Execute();
    ASSERT_EQ(ai->m_plan.size(), 1u);
    ASSERT_NE(ai->m_plan[0].action, nullptr);

    ai->RunPlan();
    ASSERT_EQ(ai->m_plan.size(), 1u);
    EXPECT_TRUE(ai->m_plan[0].action->IsRunning());
    EXPECT_EQ(AnchorSerialOf(ai->m_attack.target.Get()), identity::SerialOf(enemy.get()));
    EXPECT_EQ(ai->m_attack.part, -1);
    EXPECT_TRUE(ai->m_attack.enabled);
    EXPECT_EQ(identity::SerialOf(ai->m_target.entity), identity::SerialOf(enemy.get()));

    // The target goes: the attack ends and leaves the plan.
    enemy->OnDelete();
    enemy.reset();
    ai->RunPlan();
    EXPECT_TRUE(ai->m_plan.empty());
    EXPECT_EQ(ai->m_attack.target.Get(), nullptr);
}

TEST_F(UnitPlanTest, TheAITickKeepsTheTargetRecordOnTheAttackedEnemysNearestPart)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto enemy = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f), " player \"1\"\n");
    // Two parts of the enemy: the far one first in its list.
    auto far = MakeUnit();
    auto nearPart = MakeUnit();
    far->SetPosition(qlr::Vector3(700.0f, 0.0f, 0.0f));
    nearPart->SetPosition(qlr::Vector3(600.0f, 0.0f, 0.0f));
    ASSERT_TRUE(enemy->AddPart(far.get(), 0));
    ASSERT_TRUE(enemy->AddPart(nearPart.get(), 1));
    game::EntityAI* ai = unit->GetAI();
    unit->Attack(enemy.get(), 0);
    game.deferred.Execute();

    // Each tick, as the enemy and its parts move: the part nearest to the
    // attacker, at its place now.
    const struct {
        qlr::Vector3 farAt, nearAt;
        int part;
        float x, y;
    } ticks[] = {
        {{700.0f, 0.0f, 0.0f}, {600.0f, 0.0f, 0.0f}, 1, 600.0f, 0.0f},
        {{700.0f, 40.0f, 0.0f}, {610.0f, 40.0f, 0.0f}, 1, 610.0f, 40.0f},
        {{500.0f, 80.0f, 0.0f}, {620.0f, 80.0f, 0.0f}, 0, 500.0f, 80.0f},
    };
    for (const auto& t : ticks) {
        far->SetPosition(t.farAt);
        nearPart->SetPosition(t.nearAt);
        game::EntityAI::RunPlans();
        EXPECT_EQ(identity::SerialOf(ai->m_target.entity), identity::SerialOf(enemy.get()));
        EXPECT_EQ(ai->m_target.part, t.part) << t.x;
        EXPECT_EQ(ai->m_target.position.x, t.x);
        EXPECT_EQ(ai->m_target.position.y, t.y);
    }

    // Without parts the record follows the enemy itself.
    enemy->DetachParts(2);
    enemy->SetPosition(qlr::Vector3(660.0f, -30.0f, 0.0f));
    game::EntityAI::RunPlans();
    EXPECT_EQ(ai->m_target.part, -1);
    EXPECT_EQ(ai->m_target.position.x, 660.0f);
    EXPECT_EQ(ai->m_target.position.y, -30.0f);

    // The enemy gone: the record names nothing, rather than the memory it
    // was in.
    enemy->OnDelete();
    enemy.reset();
    game::EntityAI::RunPlans();
    EXPECT_EQ(ai->m_target.entity, nullptr);
    EXPECT_EQ(ai->m_target.part, -1);

    // A record the attack did not set (an attack on a point) is left as it
    // is.
    game::EntityAI::TargetRecord held;
    held.part = 3;
    held.position = qlr::Vector3(1.0f, 2.0f, 3.0f);
    ai->m_target = held;
    ai->m_attack.atPoint = true;
    ai->m_attack.enabled = true;
    game::EntityAI::RunPlans();
    EXPECT_EQ(ai->m_target.part, 3);
    EXPECT_EQ(ai->m_target.position.z, 3.0f);
}

TEST_F(UnitPlanTest, ActionsThatCannotRunLeaveThePlanOnTheFirstTick)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto ally = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f));
    game::EntityAI* ai = unit->GetAI();
    // An attack planned against a friend, and a landing of a unit that is
    // neither a Rizir nor a Roridu, then a wait the handler keeps.
    ai->PlanUnitAction(std::make_shared<game::AttackAction>(ally.get(), -1), 2, true, true);
    ai->PlanUnitAction(std::make_shared<game::CarrierLandAction>(), 3, true, true);
    game::EntityAI::Task wait;
    wait.kind = game::EntityAI::KindWait;
    ai->PlanAction(wait, true, true);
    ai->RunPlan();
    ASSERT_EQ(ai->m_plan.size(), 2u);
    EXPECT_EQ(ai->m_plan[0].kind, 3);
    EXPECT_FALSE(ai->m_attack.enabled) << "the attack on a friend never aimed";
    ai->RunPlan();
    ASSERT_EQ(ai->m_plan.size(), 1u);
    EXPECT_EQ(ai->m_plan[0].kind, game::EntityAI::KindWait);
    EXPECT_EQ(ai->m_movement.restarts, 0u) << "neither was activated";
}

TEST_F(UnitPlanTest, ATurnRunsUntilTheUnitFacesTheDirection)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::EntityAI* ai = unit->GetAI();
    Face(*unit, 0.0f);
    unit->TurnAt(qlr::Vector3(std::cos(0.17453292f), std::sin(0.17453292f), 0.0f) * 1000.0f, 0);
    game.deferred.Execute();
    ASSERT_EQ(ai->m_plan.size(), 1u);
    const struct {
        float heading;
        bool done;
    } steps[] = {{0.0f, false}, {1.0f, true}}; // 10° off, then 9°
    for (const auto& step : steps) {
        Face(*unit, step.heading);
        ai->RunPlan();
        EXPECT_EQ(ai->m_plan.empty(), step.done) << step.heading;
        if (!step.done) {
            EXPECT_TRUE(ai->m_movement.facingSet);
            EXPECT_NEAR(ai->m_movement.facing.y, std::sin(0.17453292f), 1e-5f);
            EXPECT_TRUE(ai->m_movement.enabled);
        }
    }
}

TEST_F(UnitPlanTest, AGrabSlowsNearTheCargoAndHooksItCloseBy)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    auto cargo = MakeUnit();
    game::EntityAI* ai = unit->GetAI();
    const struct {
        qlr::Vector3 cargoAt;
        float factor;
        bool hooked;
    } cases[] = {
        {qlr::Vector3(2000.0f, 0.0f, 1000.0f), 0.125f, false},
        {qlr::Vector3(150.0f, 0.0f, -100.0f), 0.08f, false},
        {qlr::Vector3(150.0f, 0.0f, 0.0f), 0.08f, true},
    };
    ai->PlanUnitAction(std::make_shared<game::RizirGrabAction>(cargo.get()), game::EntityAI::KindAction, true, true);
    for (const auto& c : cases) {
        cargo->SetPosition(c.cargoAt);
        ai->RunPlan();
        EXPECT_NEAR(ai->m_movement.speedFactor, c.factor, 1e-6f) << c.cargoAt.x;
        EXPECT_EQ(ai->m_movement.destination.x, c.cargoAt.x);
        EXPECT_EQ(ai->m_hookedCargo.Get() != nullptr, c.hooked) << c.cargoAt.z;
    }
    // Hooked: the action is finished on the next tick.
    ai->RunPlan();
    EXPECT_TRUE(ai->m_plan.empty());
    EXPECT_EQ(AnchorSerialOf(ai->m_hookedCargo.Get()), identity::SerialOf(cargo.get()));
}

TEST_F(UnitPlanTest, AnUndockAsksTheSideOnceAndTheTickRunsOnlyEnabledAIs)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::EntityAI* ai = unit->GetAI();
    auto* side = game.players[1].get();
    auto& slot = side->storage[3];
    slot = std::make_unique<game::EntityBasic>();
    slot->SetSlot(3);
    slot->BindPlayer(side);
    slot->Adopt(unit.get());
    ai->PlanUnitAction(std::make_shared<game::UndockAction>(), game::EntityAI::KindUndock, false, false);
    ai->Enable(false);
    game::EntityAI::RunPlans();
    EXPECT_TRUE(side->undocks.empty()) << "a unit its player drives runs no plan";
    ai->Enable(true);
    for (int i = 0; i < 3; ++i)
        game::EntityAI::RunPlans();
    ASSERT_EQ(side->undocks.size(), 1u);
    EXPECT_EQ(identity::SerialOf(side->undocks[0]), identity::SerialOf(unit.get()));
    // It runs until the unit is deployed.
    ASSERT_EQ(ai->m_plan.size(), 1u);
    slot->SetFlags(game::EntityBasic::FullyDeployed);
    game::EntityAI::RunPlans();
    EXPECT_TRUE(ai->m_plan.empty());

    // Clearing the plan deactivates the running action.
    auto ally = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f));
    ai->PlanUnitAction(std::make_shared<game::RizirGrabAction>(ally.get()), game::EntityAI::KindAction, true, true);
    ai->RunPlan();
    const auto action = ai->m_plan.at(0).action;
    EXPECT_TRUE(action->IsRunning());
    ai->ClearAllActions();
    EXPECT_FALSE(action->IsRunning());
    EXPECT_EQ(action->GetAgent(), nullptr);
}

// The save's reader of the plan blocks, as the game's reader hands them on.
class PlanBlocksReader : public qlr::SerializeInputAdapter, public game::AnchorResolver {
public:
    PlanBlocksReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, qlr::BaseWorld* world)
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool), m_world(world)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        return plans.CreateObject(type, className);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        plans.Read(object, type, *this, m_world);
    }
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        return plans.ResolveAnchor(object, tag);
    }
    ActionPlan* ResolveActionPlan(void* object) override { return plans.ResolvePlan(object); }
    SavedPlans plans;

private:
    qlr::BaseWorld* m_world;
};

TEST_F(UnitPlanTest, PlansAreSavedUnderTheirUnitsAndReadBackIntoTheRemadeUnits)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto enemy = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f), " player \"1\"\n");
    auto ally = Agent(qlr::Vector3(-640.0f, 0.0f, 0.0f));
    auto cargo = MakeUnit();
    Place(*unit, 501);
    Place(*enemy, 502);
    Place(*cargo, 503);
    Place(*ally, 504);
    game::EntityAI* ai = unit->GetAI();
    unit->Attack(enemy.get(), 1);
    unit->Wait(2.0f, 0);
    unit->TurnAt(qlr::Vector3(0.0f, 1000.0f, 0.0f), 0);
    unit->GoTo(qlr::Vector3(320.0f, -96.0f, 8.0f), 0);
    unit->Assist(ally.get(), 0);
    game.deferred.Execute();
    // A route task as the route orders make it, its target gone from the
    // world by the time the save is read.
    game::EntityAI::Task route;
    route.kind = game::EntityAI::KindFollowRoute;
    route.routeName = "Shore";
    route.routeFlag = true;
    route.pathfinder = false;
    route.target = cargo.get();
    route.index1 = 1;
    route.index2 = 2;
    route.size = 3;
    route.queued = true;
    route.routePoints = {qlr::Vector3(1.0f, 2.0f, 3.0f), qlr::Vector3(-4.0f, 5.5f, 0.0f)};
    ai->PlanAction(route, true, false);
    ai->PlanUnitAction(std::make_shared<game::RizirGrabAction>(cargo.get()), game::EntityAI::KindAction, false, false);
    const std::vector<game::EntityAI::Task> planned = ai->m_plan;
    ASSERT_EQ(planned.size(), 7u);
    ai->RunPlan();
    ai->RegisterToken(77);
    ai->MarkTokenDone(77);
    ai->RegisterToken(78);

    for (const char* name : {"AttackAction", "TurnAction", "RizirGrabAction"})
        if (!qlr::SerializeFactory::IsRegistered(name))
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* kept = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        SavedPlans::Write(out, world);
        ASSERT_TRUE(out.Close());
    }
    const std::string dump(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    for (const char* tag : {"AIPL", "AIGL", "AIOB", "INST"})
        EXPECT_NE(dump.find(tag), std::string::npos) << tag;

    // The world's file makes the unit again under its ID; the cargo is
    // gone.
    Remove(unit);
    Remove(cargo);
    auto again = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    Place(*again, 501);
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    PlanBlocksReader reader(&input, pool.get(), world);
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    EXPECT_FALSE(reader.HasReadError());
    EXPECT_EQ(reader.plans.AttachPlans(), 7u);

    // The plan comes back in its order: the actions, and between them the
    // handler's own wait, move, assist and route with their fields; the
    // route's target is gone, the assist's is the ally again.
    game::EntityAI* read = again->GetAI();
    ASSERT_EQ(read->m_plan.size(), planned.size());
    const struct {
        int kind;
        bool first, second;
        const char* name;
    } tasks[] = {{2, true, false, "AttackAction"},
                 {game::EntityAI::KindWait, true, true, nullptr},
                 {game::EntityAI::KindTurn, true, true, "TurnAction"},
                 {1, true, true, nullptr},
                 {game::EntityAI::KindAssist, true, true, nullptr},
                 {game::EntityAI::KindFollowRoute, true, false, nullptr},
                 {game::EntityAI::KindAction, false, false, "RizirGrabAction"}};
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const game::EntityAI::Task& task = read->m_plan[i];
        const game::EntityAI::Task& saved = planned[i];
        EXPECT_EQ(task.kind, tasks[i].kind) << i;
        EXPECT_EQ(task.first, tasks[i].first) << i;
        EXPECT_EQ(task.second, tasks[i].second) << i;
        if (tasks[i].name) {
            ASSERT_NE(task.action, nullptr) << i;
            EXPECT_STREQ(task.action->GetTypeName(), tasks[i].name);
            EXPECT_EQ(PlanSerialOf(task.action.get()), identity::SerialOf(read));
            continue;
        }
        EXPECT_EQ(task.action, nullptr) << i;
        EXPECT_EQ(task.variant, saved.variant) << i;
        EXPECT_EQ(task.point, saved.point) << i;
        EXPECT_EQ(task.index1, saved.index1) << i;
        EXPECT_EQ(task.index2, saved.index2) << i;
        EXPECT_EQ(task.size, saved.size) << i;
        EXPECT_EQ(task.queued, saved.queued) << i;
        EXPECT_EQ(task.immediate, saved.immediate) << i;
        EXPECT_EQ(task.waitMs, saved.waitMs) << i;
        EXPECT_EQ(task.routeName, saved.routeName) << i;
        EXPECT_EQ(task.routeFlag, saved.routeFlag) << i;
        EXPECT_EQ(task.pathfinder, saved.pathfinder) << i;
        EXPECT_EQ(task.routePoints, saved.routePoints) << i;
    }
    EXPECT_EQ(read->m_plan[1].waitMs, 2000.0f);
    EXPECT_EQ(identity::SerialOf(read->m_plan[4].target), identity::SerialOf(ally.get()));
    EXPECT_EQ(identity::SerialOf(read->m_plan[4].targetAI), identity::SerialOf(ally->GetAI()));
    EXPECT_EQ(read->m_plan[5].target, nullptr);
    EXPECT_EQ(read->m_plan[5].targetAI, nullptr);
    auto& attack = static_cast<game::AttackAction&>(*read->m_plan[0].action);
    EXPECT_TRUE(attack.IsRunning());
    EXPECT_EQ(AnchorSerialOf(attack.GetTarget()), identity::SerialOf(enemy.get()));
    EXPECT_TRUE(read->IsTokenDone(77));
    EXPECT_FALSE(read->IsTokenDone(78));
    EXPECT_EQ(read->GetTokens().count(78), 1u);
    // The running attack goes on without a second start.
    const unsigned restarts = read->m_movement.restarts;
    read->RunPlan();
    EXPECT_EQ(read->m_movement.restarts, restarts);
    EXPECT_EQ(AnchorSerialOf(read->m_attack.target.Get()), identity::SerialOf(enemy.get()));
    // The grab whose cargo is gone has no target.
    std::vector<qlr::Vector3> points;
    EXPECT_FALSE(read->m_plan[6].action->GetWaypoints(points));
    Remove(again);
    Remove(enemy);
    Remove(ally);
    qlr::g_pStatic = kept;
}

} // namespace
