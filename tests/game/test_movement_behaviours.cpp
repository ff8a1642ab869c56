// The units' movement behaviours as their AI objects run them: the
// repair-seeking behaviour (speed limit, healer search, keep distance) and
// the area behaviour (its targets, its taken position and the threat that
// holds it back), with their throttled area queries run by the AI
// manager's queue; stopping a unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AILib/Player.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "AILib/UnitAI/AIEvent.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/AreaBehaviour.h"
#include "ZeveDed/AI/AreaQuery.h"
#include "ZeveDed/AI/MovementBehaviours.h"
#include "ZeveDed/AI/RepairSeekingBehaviour.h"
#include "ZeveDed/AI/UnitMovement.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "interactive_bench.h"
#include "support/ai_event_test_queue.h"
#include "support/identity.h"
#include "support/threat_fixture.h"

using namespace interactive_test;

namespace {

using TestQueue = ai_test::TestEventQueue;

class MovementBehaviourTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        AIEventQueue::Choose(&queue);
        game::MovementBehaviourMaker::Choose(&maker);
    }
    void TearDown() override
    {
        units.clear();
        game::MovementBehaviourMaker::Choose(nullptr);
        AIEventQueue::Choose(nullptr);
        InteractiveTest::TearDown();
    }
    // A unit of the side at the point with an AI object that has a follow
    // and a request component (its behaviours are made by the test).
    game::EntityAI& MakeUnit(Player* side, float x, float y = 0.0f)
    {
        units.push_back(Make());
        BenchInteractive& unit = *units.back();
        unit.ISetOrigin(qlr::Vector3(x, y, 0.0f));
        game::EntityAI* ai = unit.CreateAI(static_cast<game::GameEntity*>(nullptr));
        EXPECT_NE(ai, nullptr);
        // As in the game, the owner the object serves is the player's
        // script object, and the library's object carries its AI side.
        ai->m_owner = side == &us ? &usOwner : &themOwner;
        ai->GetAgentObject()->SetPlayer(side);
        ai->m_hasFollow = true;
        ai->m_request.present = true;
        return *ai;
    }
    // Item 803's Data row gives a support rating of 4.
    void GiveSupport(game::EntityAI& ai)
    {
        game::InteractiveEntity& entity = *ai.GetEntity();
        if (!entity.GetRack())
            entity.AddEquipmentByTemplate(501, true);
        entity.GetRack()->RackAdd(-1, MakeItem(803), false, true);
        ASSERT_FLOAT_EQ(entity.GetSupportUtility(), 4.0f);
    }
    // The follow component running towards a point, on a path.
    static void Following(game::EntityAI& ai, const qlr::Vector3& target)
    {
        ai.m_follow.enabled = true;
        ai.m_follow.SetPoint(target);
        ai.m_follow.path = {qlr::Vector3(1.0f, 1.0f, 0.0f)};
        ai.m_follow.waypoint = 0;
    }

    TestQueue queue;
    game::MovementBehaviours maker;
    std::vector<std::unique_ptr<BenchInteractive>> units;
    Player us{"us", 0, nullptr}, them{"them", 0, nullptr};
    qlr::Instance usOwner, themOwner;
};

} // namespace

TEST_F(MovementBehaviourTest, ADamagedUnitSlowsDownAndHeadsForAHealerBeyond640)
{
    const qlr::Vector3 away(5000.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        float health;
        float oldLimit;
        float healerAt;
        float limit;
        bool sent;
    } cases[] = {
        {"at 0.2 the limit is 1 + 9 x 0.2", 0.2f, -1.0f, 700.0f, 2.8f, true},
        {"at 0.4 without a limit", 0.4f, -1.0f, 700.0f, 4.6f, true},
        {"a smaller limit stays", 0.2f, 2.0f, 700.0f, 2.0f, true},
        {"a larger limit goes", 0.2f, 10.0f, 700.0f, 2.8f, true},
        {"a healer 600 away is near enough", 0.2f, -1.0f, 600.0f, 2.8f, false},
        {"at 0.55 the limit stays but a healer is sought", 0.55f, -1.0f, 700.0f, -1.0f, true},
        {"at 0.9 nothing changes", 0.9f, -1.0f, 700.0f, -1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units.clear();
        game::EntityAI& patient = MakeUnit(&us, 0.0f);
        game::EntityAI& healer = MakeUnit(&us, c.healerAt);
        healer.m_behaviour = "Healer";
        game::EntityAI& bystander = MakeUnit(&us, 300.0f);
        patient.Enable(true);
        patient.SetHealth(c.health);
        patient.m_follow.speedLimit = c.oldLimit;
        Following(patient, away);
        game::RepairSeekingBehaviour behaviour(patient);
        queue.now = 10000.0f;
        // The first update queues the query; its list is there for the next.
        behaviour.Update(patient);
        queue.RunAll();
        EXPECT_EQ(patient.m_known, (std::vector<unsigned>{bystander.GetSerial(), healer.GetSerial()}))
            << "friends within 3200, nearest first";
        behaviour.Update(patient);
        EXPECT_FLOAT_EQ(patient.m_follow.speedLimit, c.limit);
        EXPECT_EQ(patient.m_follow.target, c.sent ? qlr::Vector3(c.healerAt, 0.0f, 0.0f) : away);
        EXPECT_TRUE(patient.m_follow.enabled);
        EXPECT_EQ(patient.m_follow.waypoint, c.sent ? -1 : 0);
        EXPECT_EQ(patient.m_follow.path.empty(), c.sent);
        EXPECT_EQ(identity::SerialOf(patient.GetRequestTarget()), identity::SerialOf(&bystander))
            << "the request takes the nearest friend";
    }
}

TEST_F(MovementBehaviourTest, TheRequestKeeps960FromItsTargetWithSupportElse2400)
{
    const struct {
        const char* name;
        bool driven;
        bool support;
        bool target;
        float keep;
        bool following;
    } cases[] = {
        {"driven with support", true, true, true, 960.0f, true},
        {"driven without support", true, false, true, 2400.0f, true},
        {"without a target vector the distance stays", true, false, false, 0.0f, true},
        {"a unit the AI does not drive stops following", false, true, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units.clear();
        game::EntityAI& unit = MakeUnit(&us, 0.0f);
        MakeUnit(&us, 1000.0f);
        unit.Enable(c.driven);
        if (c.support)
            GiveSupport(unit);
        Following(unit, c.target ? qlr::Vector3(50.0f, 0.0f, 0.0f) : qlr::Vector3(0.0f, 0.0f, 0.0f));
        game::RepairSeekingBehaviour behaviour(unit);
        queue.now = 10000.0f;
        behaviour.Update(unit);
        EXPECT_FLOAT_EQ(unit.m_follow.keepDistance, c.keep);
        EXPECT_EQ(unit.m_follow.enabled, c.following);
        EXPECT_EQ(unit.m_follow.waypoint, c.following ? 0 : -1);
    }
}

TEST_F(MovementBehaviourTest, RepairSeekingWaitsForItsThrottleAndMovement)
{
    game::EntityAI& unit = MakeUnit(&us, 0.0f);
    game::EntityAI& friendly = MakeUnit(&us, 1000.0f);
    MakeUnit(&us, 4000.0f); // beyond the query's radius
    game::RepairSeekingBehaviour behaviour(unit);
    queue.now = behaviour.GetThrottle().GetLastRun() + 2000.0f;

    behaviour.Update(unit);
    EXPECT_EQ(unit.GetRequestTarget(), nullptr) << "neither the request nor the follow component runs";
    EXPECT_TRUE(queue.calls.GetCount() == 0u);

    unit.m_follow.enabled = true;
    unit.m_motionAllowed = false;
    behaviour.Update(unit);
    EXPECT_EQ(unit.GetRequestTarget(), nullptr) << "the state forbids moving";

    unit.m_motionAllowed = true;
    behaviour.Update(unit);
    EXPECT_EQ(identity::SerialOf(unit.GetRequestTarget()), identity::SerialOf(&friendly));
    ASSERT_EQ(queue.calls.GetCount(), 1u);
    queue.calls.Clear();
    queue.now += 500.0f;
    behaviour.Update(unit);
    EXPECT_TRUE(queue.calls.GetCount() == 0u) << "at most once a second";

    // A target that goes leaves an idle request, which resets.
    units.erase(units.begin() + 1);
    EXPECT_FALSE(unit.IsRequestActive());
    behaviour.Update(unit);
    EXPECT_EQ(unit.m_request.target, 0u);

    // Without a request component nothing happens at all.
    unit.m_request.present = false;
    unit.SetHealth(0.1f);
    behaviour.Update(unit);
    EXPECT_FLOAT_EQ(unit.m_follow.speedLimit, -1.0f);
}

TEST_F(MovementBehaviourTest, AnAreaHolderKeeps640FromItsTargetOnlyAboveThreat2)
{
    // The sides' threat maps are the AI's.
    AI ai(nullptr);
    const struct {
        const char* name;
        float threat;
        bool driven;
        float keep;
    } cases[] = {
        {"threat 1", 1.0f, true, 0.0f},
        {"threat 2 is not above 2", 2.0f, true, 0.0f},
        {"threat 3", 3.0f, true, 640.0f},
        {"threat 3 at a unit the AI does not drive", 3.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units.clear();
        // Two maps over the unit whose sum is the threat; the own side's
        // map does not count.
        ai.RemoveThreatMap(us.GetSideId());
        ai.RemoveThreatMap(them.GetSideId());
        ai.AddThreatMap(&us)->AddMap(threatfixture::MapOver(-100.0f, -100.0f, 100.0f, 100.0f, 50.0f));
        threatfixture::Paint(*ai.GetThreatMap(&us)->GetStaticMaps()[0], -100.0f, -100.0f, 100.0f, 100.0f, 5.0f);
        for (const float cell : {50.0f, 10.0f}) {
            auto map = threatfixture::MapOver(-cell, -cell, cell, cell, cell);
            threatfixture::Paint(*map, -cell, -cell, cell, cell, c.threat / 2.0f);
            ai.AddThreatMap(&them)->AddMap(std::move(map));
        }
        game::EntityAI& holder = MakeUnit(&us, 0.0f);
        game::EntityAI& enemy = MakeUnit(&them, 800.0f);
        GiveSupport(enemy);
        holder.Enable(c.driven);
        Following(holder, qlr::Vector3(20.0f, 0.0f, 0.0f));
        game::AreaBehaviour behaviour(holder);
        queue.now = behaviour.GetThrottle().GetLastRun() + 2000.0f;
        behaviour.Update(holder);
        EXPECT_FLOAT_EQ(game::AreaBehaviour::SumThreat(holder, qlr::Vector3(0.0f, 0.0f, 0.0f)), c.threat);
        EXPECT_EQ(identity::SerialOf(holder.GetRequestTarget()), identity::SerialOf(&enemy));
        EXPECT_FLOAT_EQ(holder.m_follow.keepDistance, c.keep);
        EXPECT_TRUE(holder.m_follow.enabled);
        EXPECT_TRUE(behaviour.IsPositionTaken());
        EXPECT_EQ(behaviour.GetTakenPosition(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    }
}

TEST_F(MovementBehaviourTest, TheAreaQueryOfADrivenUnitWantsRatedEnemies)
{
    const struct {
        const char* name;
        bool driven;
        bool supported;
        bool found;
    } cases[] = {
        {"any enemy for a unit the AI does not drive", false, false, true},
        {"a driven unit passes over an unrated enemy", true, false, false},
        {"and takes a rated one", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units.clear();
        game::EntityAI& holder = MakeUnit(&us, 0.0f);
        MakeUnit(&us, 100.0f); // a friend is never the area's target
        game::EntityAI& enemy = MakeUnit(&them, 9000.0f);
        if (c.supported)
            GiveSupport(enemy);
        holder.Enable(c.driven);
        Following(holder, qlr::Vector3(20.0f, 0.0f, 0.0f));
        game::AreaBehaviour behaviour(holder);
        queue.now = behaviour.GetThrottle().GetLastRun() + 2000.0f;
        behaviour.Update(holder);
        EXPECT_EQ(identity::SerialOf(holder.GetRequestTarget()), c.found ? enemy.GetSerial() : 0u);
        EXPECT_EQ(behaviour.IsPositionTaken(), c.found);
        // Without an active request the follow component stops.
        EXPECT_EQ(holder.m_follow.enabled, c.found);
        EXPECT_EQ(holder.m_follow.path.empty(), !c.found);
        EXPECT_EQ(holder.m_follow.waypoint, c.found ? 0 : -1);
        queue.RunAll();
        EXPECT_EQ(holder.m_queryResult, c.found ? enemy.GetSerial() : 0u)
            << "the throttle's own query (rated 3 for a driven unit) ran";
    }
}

TEST_F(MovementBehaviourTest, TheUnitsAttachTheirBehavioursOnceAndRunThemWithTheirPlans)
{
    game::EntityAI& unit = MakeUnit(&us, 0.0f);
    unit.m_hasFollow = false;
    unit.m_request.present = false;
    game::MovementBehaviourMaker::Attach(&unit, true, true);
    EXPECT_EQ(unit.GetBehaviourCount(), 2u);
    EXPECT_TRUE(unit.m_hasFollow);
    EXPECT_TRUE(unit.m_request.present);
    game::MovementBehaviourMaker::Attach(&unit, true, true);
    EXPECT_EQ(unit.GetBehaviourCount(), 2u) << "a set-up run again keeps the first";

    // The AI tick runs them: a damaged unit slows down.
    unit.Enable(true);
    unit.SetHealth(0.2f);
    game::EntityAI::RunPlans();
    EXPECT_FLOAT_EQ(unit.m_follow.speedLimit, 2.8f);
    // A unit that goes takes its behaviours and their queued queries along.
    unit.m_follow.enabled = true;
    queue.now = 1.0e6f;
    game::EntityAI::RunPlans();
    EXPECT_FALSE(queue.calls.GetCount() == 0u);
    units.clear();
    EXPECT_TRUE(queue.calls.GetCount() == 0u);
}

TEST_F(MovementBehaviourTest, StoppingAUnitResetsItsFollowComponent)
{
    game::EntityAI& unit = MakeUnit(&us, 0.0f);
    Following(unit, qlr::Vector3(5.0f, 0.0f, 0.0f));
    unit.m_follow.keepDistance = 640.0f;
    unit.m_follow.speedLimit = 3.0f;
    game::UnitMovement::StopMovement(*unit.GetEntity());
    EXPECT_FALSE(unit.m_follow.enabled);
    EXPECT_FALSE(unit.m_follow.HasTarget());
    EXPECT_TRUE(unit.m_follow.path.empty());
    EXPECT_EQ(unit.m_follow.waypoint, -1);
    EXPECT_FLOAT_EQ(unit.m_follow.keepDistance, 0.0f);
    EXPECT_FLOAT_EQ(unit.m_follow.speedLimit, -1.0f);
}

TEST_F(MovementBehaviourTest, TheAIManagersUpdateRunsTheThrottledCallsOnce)
{
    struct Counted : AIEvent {
        int* runs = nullptr;
        void Run() override { ++*runs; }
    };
    // The world's AI manager becomes the AI's event queue as it is set up.
    AI ai(nullptr);
    ASSERT_TRUE(ai.Init());
    ai.Start();
    ASSERT_NE(AIEventQueue::Get(), nullptr); // the manager; its update runs the call below
    ThrottledCallQueue& calls = *ai.GetThrottledCalls();
    int runs = 0;
    {
        auto event = std::make_unique<Counted>();
        event->runs = &runs;
        AIEventThrottle throttle(std::move(event), 0.0f);
        EXPECT_TRUE(throttle.Fire());
        EXPECT_TRUE(throttle.Fire());
        EXPECT_EQ(calls.GetCount(), 1u) << "fired twice, registered once";
        EXPECT_EQ(runs, 0) << "it waits for the update";
        ai.Update(1, 0.016f);
        EXPECT_EQ(runs, 1);
        ai.Update(2, 0.016f);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(throttle.Fire());
    }
    EXPECT_EQ(calls.GetCount(), 0u) << "the throttle that went withdrew its call";
    ai.Update(3, 0.016f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(calls.GetRunCount(), 1u);
    EXPECT_FLOAT_EQ(ai.GetWorldTime(), 0.0f) << "no world";
    AIEventQueue::Choose(&queue);
}

TEST_F(MovementBehaviourTest, AMoveActionOfThePlanRunsTheFollowComponent)
{
    game::EntityAI& unit = MakeUnit(&us, 0.0f);
    unit.Enable(true);
    unit.m_follow.path = {qlr::Vector3(1.0f, 0.0f, 0.0f)};
    unit.m_follow.waypoint = 0;
    unit.PlanAction(std::make_unique<WaitAction>(60000.0f), 0);
    game::EntityAI::RunPlans();
    EXPECT_FALSE(unit.m_follow.enabled) << "only a move";
    const qlr::Vector3 point(0.0f, 200.0f, 0.0f);
    unit.PlanAction(std::make_unique<WPMoveAction>(point), 0);
    EXPECT_FALSE(unit.m_follow.enabled) << "not before the move runs";
    game::EntityAI::RunPlans();
    EXPECT_TRUE(unit.m_follow.enabled);
    EXPECT_EQ(unit.m_follow.target, point);
    EXPECT_TRUE(unit.m_follow.path.empty());
    EXPECT_EQ(unit.m_follow.waypoint, -1);
    EXPECT_TRUE(unit.IsRequestActive()) << "the move's request";

    // The area behaviour leaves a unit under a move order running.
    game::AreaBehaviour behaviour(unit);
    behaviour.Update(unit);
    EXPECT_TRUE(unit.m_follow.enabled);
    unit.ClearAllActions();
    EXPECT_FALSE(unit.IsRequestActive());
    behaviour.Update(unit);
    EXPECT_FALSE(unit.m_follow.enabled);
}

TEST_F(MovementBehaviourTest, TheFollowComponentSteersTheMovementVectorTowardsItsPoint)
{
    const struct {
        const char* name;
        qlr::Vector3 target;
        float keepDistance;
        bool enabled;
        float speed;
        bool faced;
        qlr::Vector3 vector;
    } cases[] = {
        {"east at the speed setting", {1000.0f, 0.0f, 0.0f}, 0.0f, true, 500.0f, false, {500.0f, 0.0f, 0.0f}},
        {"the height of the point is not climbed", {0.0f, -800.0f, 300.0f}, 0.0f, true, 400.0f, false,
         {0.0f, -400.0f, 0.0f}},
        {"within the arrival distance it stands", {60.0f, 0.0f, 0.0f}, 0.0f, true, 500.0f, false, {0, 0, 0}},
        {"within the keep distance it stands", {900.0f, 0.0f, 0.0f}, 960.0f, true, 500.0f, false, {0, 0, 0}},
        {"a stopped component stands", {1000.0f, 0.0f, 0.0f}, 0.0f, false, 500.0f, false, {0, 0, 0}},
        {"a unit without a speed stands", {1000.0f, 0.0f, 0.0f}, 0.0f, true, 0.0f, false, {0, 0, 0}},
        {"an action's facing is kept", {1000.0f, 0.0f, 0.0f}, 0.0f, true, 500.0f, true, {500.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::EntityAI& unit = MakeUnit(&us, 0.0f);
        unit.Enable(true);
        // Steered once towards the west first, so that standing shows.
        unit.m_movement.speedSetting = 100.0f;
        Following(unit, qlr::Vector3(-5000.0f, 0.0f, 0.0f));
        unit.m_request.toPoint = true;
        unit.m_request.point = unit.m_follow.target;
        game::EntityAI::RunPlans();
        ASSERT_EQ(unit.m_movement.vector, qlr::Vector3(-100.0f, 0.0f, 0.0f));

        const qlr::Vector3 facing(0.0f, 1.0f, 0.0f);
        unit.m_movement.facing = facing;
        unit.m_movement.facingSet = c.faced;
        unit.m_movement.speedSetting = c.speed;
        Following(unit, c.target);
        unit.m_follow.keepDistance = c.keepDistance;
        unit.m_follow.enabled = c.enabled;
        unit.m_request.point = c.target;
        game::EntityAI::RunPlans();
        EXPECT_NEAR((unit.m_movement.vector - c.vector).Length(), 0.0f, 0.01f);
        const float speed = c.vector.Length();
        if (c.faced || speed == 0.0f)
            EXPECT_EQ(unit.m_movement.facing, facing);
        else
            EXPECT_NEAR((unit.m_movement.facing - c.vector * (1.0f / speed)).Length(), 0.0f, 1e-5f);
        units.clear();
    }
}

TEST_F(MovementBehaviourTest, AUnitNeverSteeredKeepsItsMovementVector)
{
    game::EntityAI& unit = MakeUnit(&us, 0.0f);
    unit.Enable(true);
    unit.m_movement.vector = qlr::Vector3(3.0f, 0.0f, 0.0f);
    game::EntityAI::RunPlans();
    EXPECT_EQ(unit.m_movement.vector, qlr::Vector3(3.0f, 0.0f, 0.0f));
}
