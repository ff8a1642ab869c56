// Units aimed by the AI's unit controller: a unit's AI object carries one
// on its aim channel, with its class's reaction lag; an attack on a target
// asks it to aim at the target's AI object, and the unit's weapons aim
// where it solved, one AI update behind, following a moving target at
// once without a lag and gradually with one. An aircraft's zone is the
// AI's force field.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/AIForceField.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/UnitController.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "interactive_bench.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

// A ground unit (planned by a motion controller, so its AI object runs its
// channels) whose class aims with the reaction lag the test gives it.
class AimingUnit : public BenchInteractive {
public:
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override
    {
        return MakePathSteeredController(object);
    }
    int GetNavigationAgentType() const override { return 2; }
    float GetAimReactionTime() const override { return reaction; }
    float reaction = 0.0f;
};

class UnitAimTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        manager = AI::CreateInstance(world);
        ASSERT_TRUE(manager->Init());
        manager->Start();
    }
    void TearDown() override
    {
        units.clear();
        tideai::AIManager::DestroyInstance();
        InteractiveTest::TearDown();
    }
    AimingUnit& Unit(const qlr::Vector3& at, float reaction)
    {
        auto made = std::make_unique<AimingUnit>();
        made->reaction = reaction;
        AimingUnit& unit = *made;
        units.push_back(std::move(made));
        unit.ISetOrigin(at);
        game::EntityAI* ai = unit.CreateAI(static_cast<game::GameEntity*>(nullptr));
        EXPECT_NE(ai, nullptr);
        ai->Enable(true);
        return unit;
    }
    static void Attack(AimingUnit& shooter, AimingUnit& target)
    {
        game::EntityAI& ai = *shooter.GetAI();
        ai.m_attack.target.Set(&target);
        ai.m_attack.part = -1;
        ai.m_attack.atPoint = false;
        ai.m_attack.enabled = true;
    }
    // One frame as the game runs it: the handlers refresh the targets and
    // write the aim requests, then the AI updates.
    void Frame()
    {
        world->UpdateTimer(0.05, 0.05 * double(stamp + 1));
        game::EntityAI::RunPlans();
        manager->Update(++stamp, 0.05f);
        for (const auto& unit : units)
            unit->GetAI()->GetAgentObject()->RefreshSnapshot();
    }
    static const UnitController* ControllerOf(AimingUnit& unit)
    {
        const ControlChannel* aim = unit.GetAI()->GetAgentObject()->GetChannel(ControlChannel::kAim);
        return aim ? dynamic_cast<const UnitController*>(aim->GetProcessor()) : nullptr;
    }

    tideai::AIManager* manager = nullptr;
    std::vector<std::unique_ptr<AimingUnit>> units;
    int stamp = 0;
};

} // namespace

TEST_F(UnitAimTest, AUnitsAIObjectAimsWithTheUnitControllerOfItsClass)
{
    AimingUnit& quick = Unit(qlr::Vector3(100.0f, 100.0f, 0.0f), 0.0f);
    AimingUnit& slow = Unit(qlr::Vector3(100.0f, 300.0f, 0.0f), 0.75f);
    const UnitController* controller = ControllerOf(quick);
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->GetReactionTime(), 0.0f);
    ASSERT_NE(ControllerOf(slow), nullptr);
    EXPECT_FLOAT_EQ(ControllerOf(slow)->GetReactionTime(), 0.75f) << "the class's reaction lag";
}

TEST_F(UnitAimTest, AnAttackAimsWhereTheControllerSolvedOneUpdateBehind)
{
    AimingUnit& shooter = Unit(qlr::Vector3(100.0f, 100.0f, 0.0f), 0.0f);
    AimingUnit& target = Unit(qlr::Vector3(600.0f, 100.0f, 0.0f), 0.0f);
    game::EntityAI& ai = *shooter.GetAI();
    Attack(shooter, target);
    Frame();
    const ControlChannel* aim = ai.GetAgentObject()->GetChannel(ControlChannel::kAim);
    const auto* answer = dynamic_cast<const AimOutput*>(aim->GetOutput());
    ASSERT_NE(answer, nullptr);
    const auto* aimedAt = dynamic_cast<const Object*>(answer->GetTargetObject());
    ASSERT_NE(aimedAt, nullptr);
    EXPECT_EQ(aimedAt->GetSerial(), identity::SerialOf(target.GetAI()->GetAgentObject()));
    EXPECT_EQ(ai.GetAimPoint(), qlr::Vector3(600.0f, 100.0f, 0.0f));

    // The target moves: the weapons aim at where it was one update ago,
    // then where it is.
    target.ISetOrigin(qlr::Vector3(600.0f, 400.0f, 0.0f));
    target.GetAI()->GetAgentObject()->RefreshSnapshot();
    Frame();
    EXPECT_EQ(ai.GetAimPoint(), qlr::Vector3(600.0f, 100.0f, 0.0f));
    Frame();
    EXPECT_EQ(ai.GetAimPoint(), qlr::Vector3(600.0f, 400.0f, 0.0f));

    // Without an attack the aim falls back to the target record.
    ai.m_attack.enabled = false;
    Frame();
    EXPECT_EQ(ai.GetAimPoint(), ai.m_target.position);
}

TEST_F(UnitAimTest, AReactionLagFollowsAMovingTargetGradually)
{
    AimingUnit& shooter = Unit(qlr::Vector3(100.0f, 100.0f, 0.0f), 1.0f);
    AimingUnit& target = Unit(qlr::Vector3(600.0f, 100.0f, 0.0f), 0.0f);
    Attack(shooter, target);
    Frame();
    Frame();
    target.ISetOrigin(qlr::Vector3(600.0f, 400.0f, 0.0f));
    target.GetAI()->GetAgentObject()->RefreshSnapshot();
    float last = 100.0f;
    for (int frame = 0; frame < 6; ++frame) {
        Frame();
        const float y = shooter.GetAI()->GetAimPoint().y;
        EXPECT_GE(y, last) << "frame " << frame;
        EXPECT_LT(y, 400.0f) << "frame " << frame << ": still on its way";
        last = y;
    }
    EXPECT_GT(last, 100.0f) << "it did move towards the target";
}

// The zone an aircraft's AI set-up asks for is the AI's repelling force
// field around its AI object, listed with the AI manager until it is freed.
TEST_F(UnitAimTest, AnAircraftsZoneIsARepellingForceFieldListedWithTheAI)
{
    AimingUnit& unit = Unit(qlr::Vector3(100.0f, 100.0f, 0.0f), 0.0f);
    game::StandInAircraftServices services;
    EXPECT_EQ(services.RegisterZone(nullptr, 288.0f, 600.0f), nullptr);
    game::AircraftServices::Handle zone = services.RegisterZone(unit.GetAI(), 288.0f, 600.0f);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(manager->GetForceFields().size(), 1u);
    const tideai::AIForceField& field = *manager->GetForceFields()[0];
    ASSERT_NE(field.GetOwner(), nullptr);
    EXPECT_EQ(field.GetOwner()->GetSerial(), identity::SerialOf(unit.GetAI()->GetAgentObject()));
    EXPECT_TRUE(field.Repels());
    EXPECT_FLOAT_EQ(field.GetInnerRadius(), 288.0f);
    EXPECT_FLOAT_EQ(field.GetOuterRadius(), 600.0f);
    qlr::Vector3 force;
    field.GetForceAtPoint(force, qlr::Vector3(100.0f, 388.0f, 0.0f));
    EXPECT_NEAR(force.y, 2.0f, 1e-5f) << "full strength at the inner radius, away from the unit";
    services.UnregisterZone(zone);
    EXPECT_TRUE(manager->GetForceFields().empty());
    EXPECT_TRUE(services.zones.empty());
    services.UnregisterZone(zone);
    EXPECT_EQ(services.strayReleases, 1u) << "a zone freed twice";
}
