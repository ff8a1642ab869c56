// Units' AI objects run the actions of their plans: the orders hand the
// handler actions, each AI tick starts and updates the first one and takes
// it off once it is done, and the actions act on the units, their sides
// and their targets through the AI object's components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIPlan.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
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
    ASSERT_EQ(ai->GetActions().size(), 1u);
    ASSERT_NE(dynamic_cast<game::AttackAction*>(ai->GetFrontAction()), nullptr);

    ai->RunPlan();
    ASSERT_EQ(ai->GetActions().size(), 1u);
    EXPECT_TRUE(ai->GetFrontAction()->IsRunning());
    EXPECT_EQ(AnchorSerialOf(ai->m_attack.target.Get()), identity::SerialOf(enemy.get()));
    EXPECT_EQ(ai->m_attack.part, -1);
    EXPECT_TRUE(ai->m_attack.enabled);
    EXPECT_EQ(identity::SerialOf(ai->m_target.entity), identity::SerialOf(enemy.get()));

    // The target goes: the attack ends and leaves the plan.
    enemy->OnDelete();
    enemy.reset();
    ai->RunPlan();
    EXPECT_FALSE(ai->HasActions());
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
    // neither a Rizir nor a Roridu, then a long wait.
    ai->PlanAction(std::make_unique<game::AttackAction>(ally.get(), -1), 1);
    ai->PlanAction(std::make_unique<game::CarrierLandAction>(), 1);
    ai->PlanAction(std::make_unique<WaitAction>(60000.0f), 1);
    ai->RunPlan();
    ASSERT_EQ(ai->GetActions().size(), 1u);
    EXPECT_NE(dynamic_cast<WaitAction*>(ai->GetFrontAction()), nullptr);
    EXPECT_TRUE(ai->GetFrontAction()->IsRunning()) << "the wait took over in the same tick";
    EXPECT_FALSE(ai->m_attack.enabled) << "the attack on a friend never aimed";
    EXPECT_EQ(ai->m_movement.restarts, 0u) << "neither was started";
}

TEST_F(UnitPlanTest, ATurnRunsUntilTheUnitFacesTheDirection)
{
    auto unit = Agent(qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::EntityAI* ai = unit->GetAI();
    Face(*unit, 0.0f);
    unit->TurnAt(qlr::Vector3(std::cos(0.17453292f), std::sin(0.17453292f), 0.0f) * 1000.0f, 0);
    game.deferred.Execute();
    ASSERT_EQ(ai->GetActions().size(), 1u);
    const struct {
        float heading;
        bool done;
    } steps[] = {{0.0f, false}, {1.0f, true}}; // 10° off, then 9°
    for (const auto& step : steps) {
        Face(*unit, step.heading);
        ai->RunPlan();
        EXPECT_EQ(!ai->HasActions(), step.done) << step.heading;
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
    ai->PlanAction(std::make_unique<game::RizirGrabAction>(cargo.get()), 0);
    for (const auto& c : cases) {
        cargo->SetPosition(c.cargoAt);
        ai->RunPlan();
        EXPECT_NEAR(ai->m_movement.speedFactor, c.factor, 1e-6f) << c.cargoAt.x;
        EXPECT_EQ(ai->m_movement.destination.x, c.cargoAt.x);
        EXPECT_EQ(ai->m_hookedCargo.Get() != nullptr, c.hooked) << c.cargoAt.z;
    }
    // Hooked: the action is finished on the next tick.
    ai->RunPlan();
    EXPECT_FALSE(ai->HasActions());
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
    ai->PlanAction(std::make_unique<game::UndockAction>(), 1);
    ai->Enable(false);
    game::EntityAI::RunPlans();
    EXPECT_TRUE(side->undocks.empty()) << "a unit its player drives runs no plan";
    ai->Enable(true);
    for (int i = 0; i < 3; ++i)
        game::EntityAI::RunPlans();
    ASSERT_EQ(side->undocks.size(), 1u);
    EXPECT_EQ(identity::SerialOf(side->undocks[0]), identity::SerialOf(unit.get()));
    // It runs until the unit is deployed.
    ASSERT_EQ(ai->GetActions().size(), 1u);
    slot->SetFlags(game::EntityBasic::FullyDeployed);
    game::EntityAI::RunPlans();
    EXPECT_FALSE(ai->HasActions());

    // Clearing the plan stops the running action and leaves nothing
    // current.
    auto ally = Agent(qlr::Vector3(640.0f, 0.0f, 0.0f));
    ai->PlanAction(std::make_unique<game::RizirGrabAction>(ally.get()), 0);
    ai->RunPlan();
    ASSERT_NE(ai->GetPlan()->GetCurrent(), nullptr);
    EXPECT_TRUE(ai->GetPlan()->GetCurrent()->IsRunning());
    ai->ClearAllActions();
    EXPECT_FALSE(ai->HasActions());
    EXPECT_EQ(ai->GetPlan()->GetCurrent(), nullptr);
}

} // namespace
