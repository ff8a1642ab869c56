// The players' group orders on the game's own units: a dispatch plans the
// unit's order at the point with its queue flag, hold and continue suspend
// and resume the plan, the readiness follows the AI's plan, an assist plans
// the assist of the leader, and a follower's move from its player reaches
// the unit's AI.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/Control/FollowAgent.h"
#include "ZeveDed/Control/FollowTask.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/EntityUnitOrders.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/identity.h"
#include "support/registered_instances.h"
#include "support/shipped_carrier_rows.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

class EntityUnitOrdersTest : public UnitTest {
protected:
    std::vector<float> Destinations(game::Unit& unit)
    {
        std::vector<float> xs;
        for (UnitAction* action : unit.GetAI()->GetActions())
            xs.push_back(action->GetDestination().x);
        return xs;
    }
    EntityUnitOrders orders;
};

} // namespace

// A move replaces the plan unless queued; hold and continue suspend and
// resume it; a unit with nothing to do is ready, one with an order is not;
// a unit without an AI has none and takes nothing.
TEST_F(EntityUnitOrdersTest, DispatchHoldAndContinueWorkOnTheUnitsPlan)
{
    auto unit = MakeUnit();
    ASSERT_TRUE(unit->CreateAI(false));
    unit->EnableAI();
    EXPECT_TRUE(orders.HasAI(unit.get()));
    EXPECT_FALSE(orders.HasOrder(unit.get()));
    EXPECT_TRUE(orders.IsReady(unit.get()));

    const struct {
        float x;
        bool queue;
        std::vector<float> plan;
    } moves[] = {{100.0f, false, {100.0f}}, {200.0f, true, {100.0f, 200.0f}}, {300.0f, false, {300.0f}}};
    for (const auto& move : moves) {
        orders.Dispatch(unit.get(), UnitOrders::Move, nullptr, move.queue, true, qlr::Vector3(move.x, 0.0f, 0.0f),
                        2);
        game.deferred.Execute();
        EXPECT_EQ(Destinations(*unit), move.plan) << move.x;
    }
    for (UnitAction* action : unit->GetAI()->GetActions())
        EXPECT_NE(dynamic_cast<WPMoveAction*>(action), nullptr);
    EXPECT_TRUE(orders.HasOrder(unit.get()));
    EXPECT_FALSE(orders.IsReady(unit.get()));

    EXPECT_FALSE(orders.IsHolding(unit.get()));
    orders.Hold(unit.get());
    EXPECT_TRUE(orders.IsHolding(unit.get()));
    orders.Continue(unit.get());
    EXPECT_FALSE(orders.IsHolding(unit.get()));

    auto plain = MakeUnit();
    EXPECT_FALSE(orders.HasAI(plain.get()));
    orders.Dispatch(plain.get(), UnitOrders::Move, nullptr, false, true, qlr::Vector3(1.0f, 0.0f, 0.0f), 0);
    game.deferred.Execute();
    EXPECT_FALSE(orders.HasOrder(plain.get()));
    EXPECT_FALSE(orders.IsReady(plain.get()));
}

// The assist plans the assist of the leader; a unit that is no Roridu takes
// no capture target.
TEST_F(EntityUnitOrdersTest, AnAssistPlansTheLeadersAssistAndOnlyARoriduWaitsToCapture)
{
    auto unit = MakeUnit();
    auto leader = MakeUnit();
    ASSERT_TRUE(unit->CreateAI(false));
    ASSERT_TRUE(leader->CreateAI(false));
    orders.Assist(unit.get(), leader.get());
    game.deferred.Execute();
    const std::vector<UnitAction*> plan = unit->GetAI()->GetActions();
    ASSERT_EQ(plan.size(), 1u);
    auto* assist = dynamic_cast<game::FollowTask*>(plan[0]);
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(assist->GetLeader())),
              identity::SerialOf(leader.get()));
    // Started, the task follows through the unit's own AI object: it heads
    // for where the leader stands, and the leader is the AI object's.
    leader->SetOrigin(qlr::Vector3(300.0f, 40.0f, 0.0f));
    assist->Start();
    ASSERT_NE(assist->GetFollowAgent(), nullptr);
    EXPECT_EQ(assist->GetDestination(), qlr::Vector3(300.0f, 40.0f, 0.0f));
    EXPECT_EQ(assist->GetFollowAgent()->GetObjectId(assist->GetLeader()), leader->GetAI()->GetSerial());
    EXPECT_FALSE(assist->IsDone());

    EXPECT_EQ(orders.TakeCaptureTarget(unit.get(), leader.get()), -1);
    EXPECT_FALSE(orders.StartCapture(unit.get(), leader.get()));
}

// A follower's move from its player reaches the unit: queued, at the
// point; the player's current unit, no follower, is not ordered.
TEST_F(EntityUnitOrdersTest, AFollowersMoveFromItsPlayerReachesTheUnit)
{
    UnitOrders* before = UnitOrders::Get();
    UnitOrders::Choose(&orders);
    // The side outlives its units, which let their records go as they go.
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    auto current = MakeUnit();
    auto follower = MakeUnit();
    auto carrier = MakeUnit();
    ASSERT_TRUE(current->CreateAI(false));
    ASSERT_TRUE(follower->CreateAI(false));
    follower->EnableAI();
    const std::pair<unsigned, game::Unit*> slots[] = {{1, current.get()}, {2, follower.get()}};
    for (const auto& [slot, unit] : slots) {
        game::EntityBasic* record = player.GetAssembly(slot);
        record->ClearFlags(game::EntityBasic::Destroyed | game::EntityBasic::Parked);
        record->SetFlags(game::EntityBasic::Active);
        record->Adopt(unit);
    }
    player.GetAssembly(2)->SetFlags(VHPlayer::RecordFollower);
    player.SetCarrier(carrier.get());
    player.SetCurrentObject(current.get(), true, false, false);

    player.OrderMove(qlr::Vector3(640.0f, 0.0f, 0.0f));
    game.deferred.Execute();
    EXPECT_EQ(Destinations(*follower), (std::vector<float>{640.0f}));
    EXPECT_FALSE(orders.HasOrder(current.get()));

    player.OrderHold();
    EXPECT_TRUE(orders.IsHolding(follower.get()));
    player.OrderContinue();
    EXPECT_FALSE(orders.IsHolding(follower.get()));

    UnitOrders::Choose(before);
}

// A follower without an AI keeps the assist on its record: the record's
// step passes it on only once its unit is out of the bay with an AI, then
// forgets it; the unit's plan is the current unit's assist.
TEST_F(EntityUnitOrdersTest, ARecordKeepsTheAssistUntilItsUnitHasAnAI)
{
    UnitOrders* before = UnitOrders::Get();
    UnitOrders::Choose(&orders);
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    auto current = MakeUnit();
    auto follower = MakeUnit();
    auto carrier = MakeUnit();
    const RegisteredInstances live{current.get(), follower.get(), carrier.get()};
    ASSERT_TRUE(current->CreateAI(false));
    const std::pair<unsigned, game::Unit*> slots[] = {{1, current.get()}, {2, follower.get()}};
    for (const auto& [slot, unit] : slots) {
        game::EntityBasic* record = player.GetAssembly(slot);
        record->ClearFlags(game::EntityBasic::Destroyed | game::EntityBasic::Parked);
        record->SetFlags(game::EntityBasic::Active);
        record->Adopt(unit);
    }
    game::EntityBasic* record = player.GetAssembly(2);
    record->SetFlags(VHPlayer::RecordFollower);
    player.SetCarrier(carrier.get());
    player.SetCurrentObject(current.get(), true, false, false);

    player.OrderAssist();
    EXPECT_EQ(record->GetAssistSlot(), 1);
    record->Update(0.0f);
    EXPECT_EQ(record->GetAssistSlot(), 1) << "no AI yet";

    ASSERT_TRUE(follower->CreateAI(false));
    record->SetFlags(game::EntityBasic::InBay);
    record->Update(0.0f);
    EXPECT_EQ(record->GetAssistSlot(), 1) << "still in its bay";

    record->ClearFlags(game::EntityBasic::InBay);
    record->Update(0.0f);
    game.deferred.Execute();
    EXPECT_EQ(record->GetAssistSlot(), -1);
    const std::vector<UnitAction*> plan = follower->GetAI()->GetActions();
    ASSERT_EQ(plan.size(), 1u);
    auto* assist = dynamic_cast<game::FollowTask*>(plan[0]);
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(assist->GetLeader())),
              identity::SerialOf(current.get()));

    UnitOrders::Choose(before);
}
