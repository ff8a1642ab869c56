// Squads: the formation a squad builds (and keeps when a build fails), the
// members keeping their slots behind the leader (catching up, waiting, the
// leader that stands still), orders going to the leader, the break-up when
// the leader takes aim and the regroup after it, the loss of the leader,
// disbanding into the squad's parent, and the squad's save record.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/fs_fixture.h"
#include "../support/identity.h"
#include "../support/temp_folder.h"
#include "AILib/AIPlan.h"
#include "AILib/AIStateReader.h"
#include "AILib/IRouteFollowAction.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/IdleAction.h"
#include "AILib/RizirHooverAction.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/SoldierIdleAction.h"
#include "AILib/UnitReadyAction.h"
#include "AILib/UnitSelectAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "AILib/FormationAssignment.h"
#include "AILib/FormationLibrary.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"

namespace {

// Which unit a squad leads, or a handler steers, by the unit's serial (0
// for none).
unsigned LeaderSerialOf(const Object* object)
{
    return identity::SerialOf(object);
}

unsigned LeaderSerialOf(const ObjectHandlerBase* handler)
{
    const auto* single = dynamic_cast<const SingleObjectHandler*>(handler);
    return single ? identity::SerialOf(single->GetObject()) : 0u;
}

// A built formation by what it lays out: each slot's index, offset and
// flags, in order.
std::vector<std::tuple<int, float, float, float, int>> FormationLayoutOf(const FormationAssignment& assignment)
{
    std::vector<std::tuple<int, float, float, float, int>> layout;
    for (const auto& slot : assignment.GetSlots())
        layout.emplace_back(slot->GetIndex(), slot->GetOffset().x, slot->GetOffset().y, slot->GetOffset().z,
                            slot->GetFlags());
    return layout;
}

// Three formations in file order: a pair (id 0), a wedge of three (id 1),
// a line of four (id 1 too). Slot offsets: x ahead of the leader, y to its
// left.
constexpr const char* kFormations = R"(<?xml version="1.0"?>
<formations>
  <formation id="0" coherence="2.0">
    <slot x="0" y="0" z="0"/>
    <slot x="-100" y="0" z="0"/>
  </formation>
  <formation id="1" coherence="2.0">
    <slot x="0" y="0" z="0"/>
    <slot x="-100" y="50" z="0"/>
    <slot x="-100" y="-50" z="0"/>
  </formation>
  <formation id="1" coherence="2.0">
    <slot x="0" y="0" z="0"/>
    <slot x="0" y="100" z="0"/>
    <slot x="0" y="-100" z="0"/>
    <slot x="0" y="200" z="0"/>
  </formation>
</formations>
)";

// An order that never ends by itself; the count of those alive shows
// that no order is lost or kept twice.
class Order : public UnitAction {
public:
    explicit Order(std::string name) : UnitAction(KIND_GENERAL), name(std::move(name)) { ++alive; }
    ~Order() override { --alive; }
    bool IsDone() override { return false; }
    bool IsActive() override { return true; }
    void Update(float) override {}
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<Order>(name); }
    const char* GetTypeName() const override { return "Order"; }

    std::string name;
    static int alive;
};
int Order::alive = 0;

std::string NameOf(const UnitAction* action)
{
    const auto* order = dynamic_cast<const Order*>(action);
    return order ? order->name : "none";
}

// A unit's body: where it is, which way it faces (its first axis) and how
// fast it moves.
struct Body : tideai::AIEntityFace {
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 forward{1.0f, 0.0f, 0.0f};
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[0] = forward;
        out[1] = qlr::Vector3(-forward.y, forward.x, 0.0f);
        out[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = velocity;
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "unit"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

// A unit of the squad: its body, its AI object with motion and aim
// channels, and its handler (top-level until a squad takes it).
struct Member {
    Member(ailayers::Log& log, int type, const qlr::Vector3& at)
    {
        body.position = at;
        object = new Object(type, &body);
        object->SetFlag(Object::kActive, true);
        object->AddChannel(ailayers::MakeMotionChannel(log, "motion"));
        object->AddChannel(ailayers::MakeAimChannel(log, "aim"));
        handler = new SingleObjectHandler(object);
        object->SetHandler(handler);
    }
    ~Member()
    {
        object->Detach();
        object->ReleaseReference();
    }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    void Place(const qlr::Vector3& at, const qlr::Vector3& facing = qlr::Vector3(1.0f, 0.0f, 0.0f))
    {
        body.position = at;
        body.forward = facing;
        object->RefreshSnapshot();
    }
    MoveTarget& Motion() const
    {
        return static_cast<MoveTarget&>(*object->GetChannel(Object::kMotionChannel)->GetInput());
    }
    AimTarget& Aim() const { return *ailayers::AimOf(*object); }
    AIPlan& Plan() const { return *handler->GetPlan(); }

    Body body;
    Object* object = nullptr;
    SingleObjectHandler* handler = nullptr;
};

class Squads : public ::testing::Test {
protected:
    Squads() : library(folder.File("scripts/formations.xml"))
    {
        fsfix::Write(folder.File("scripts/formations.xml"), kFormations);
        Order::alive = 0;
    }
    SquadHandler& NewSquad()
    {
        squads.push_back(new SquadHandler(library));
        return *squads.back();
    }
    // n units in a column along x, the first at (500, 500).
    SquadHandler& SquadOf(int n, int formationId = -1)
    {
        SquadHandler& squad = NewSquad();
        for (int i = 0; i < n; ++i) {
            Member& member = members.emplace_back(ai.log, i + 1, qlr::Vector3(500.0f - 100.0f * i, 500.0f, 0.0f));
            EXPECT_TRUE(member.handler->SetParent(&squad));
        }
        EXPECT_TRUE(squad.Build(formationId));
        return squad;
    }
    void Update(SquadHandler& squad) { squad.Update(0.1f); }

    // The manager deletes the top-level handlers (the squads with their
    // members among them) before the library goes.
    TempFolder folder;
    FormationLibrary library;
    ailayers::AIWorld ai;
    std::deque<Member> members;
    std::vector<SquadHandler*> squads;
};

// ---- building

TEST_F(Squads, BuildTakesTheFirstFormationWithEnoughSlotsAndAFailedBuildKeepsTheLeader)
{
    SquadHandler& squad = SquadOf(3);
    // The pair (first in the file) is too small for three.
    const FormationAssignment* assignment = squad.GetFormation().GetAssignment();
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(assignment->GetSlotCount(), 3u);
    EXPECT_EQ(LeaderSerialOf(squad.GetLeader()), LeaderSerialOf(members[0].object));
    EXPECT_EQ(LeaderSerialOf(squad.GetLeaderHandler()), LeaderSerialOf(members[0].handler));
    EXPECT_TRUE(squad.IsBuilt());
    EXPECT_TRUE(squad.IsUnit());

    // Id 0 has no formation for three: nothing changes but the id.
    const auto layout = FormationLayoutOf(*assignment);
    EXPECT_FALSE(squad.Build(0));
    EXPECT_EQ(squad.GetFormationId(), 0);
    ASSERT_NE(squad.GetFormation().GetAssignment(), nullptr);
    EXPECT_EQ(FormationLayoutOf(*squad.GetFormation().GetAssignment()), layout);
    EXPECT_EQ(LeaderSerialOf(squad.GetLeader()), LeaderSerialOf(members[0].object));
    // Id 1 takes the first of its formations that fits.
    EXPECT_TRUE(squad.Build(1));
    EXPECT_EQ(squad.GetFormation().GetAssignment()->GetSlotCount(), 3u);
    // An unknown id fails too.
    EXPECT_FALSE(squad.Build(7));
    EXPECT_EQ(LeaderSerialOf(squad.GetLeader()), LeaderSerialOf(members[0].object));
}

TEST_F(Squads, ASquadThatNeverBuiltHasNoLeaderDoesNothingAndDropsOrders)
{
    SquadHandler& squad = NewSquad();
    Member& lone = members.emplace_back(ai.log, 1, qlr::Vector3(500.0f, 500.0f, 0.0f));
    ASSERT_TRUE(lone.handler->SetParent(&squad));
    // Built from the start, but with no formation yet.
    EXPECT_TRUE(squad.IsBuilt());
    EXPECT_EQ(squad.GetLeader(), nullptr);
    squad.Update(0.1f);
    EXPECT_TRUE(lone.Motion().IsEmpty());
    // The order has nobody to go to: it is destroyed, not kept.
    squad.PlanAction(new Order("go"), true, false);
    EXPECT_EQ(Order::alive, 0);
    EXPECT_FALSE(lone.Plan().HasActions());
}

// ---- keeping the formation

// The second unit of a pair keeps the slot 100 behind the leader, who is
// at (500, 500) facing +x and moving: the slot is at (400, 500).
TEST_F(Squads, AMemberCatchesUpBeyond64AndStopsWithin15Or32WithTheSlotBehind)
{
    struct Step {
        float x;       // the member's x (y 500, facing +x)
        bool catching; // the catch-up bit after the update
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"from 70 behind until within 15", {{330, true}, {380, true}, {386, false}, {380, false}}},
        {"within 32 with the slot ahead keeps going", {{330, true}, {370, true}, {380, true}}},
        {"within 32 with the slot behind stops", {{330, true}, {420, false}}},
        {"64 out exactly does not start", {{336, false}, {330, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SquadHandler& squad = SquadOf(2, 0);
        Member& leader = members[members.size() - 2];
        Member& member = members.back();
        leader.body.velocity = qlr::Vector3(10.0f, 0.0f, 0.0f);
        leader.Place(qlr::Vector3(500.0f, 500.0f, 0.0f));
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.x);
            member.Place(qlr::Vector3(step.x, 500.0f, 0.0f));
            // Requests are emptied every frame once their channel ran.
            member.Motion().Reset();
            Update(squad);
            EXPECT_EQ((squad.GetCatchUpMask() & 2u) != 0, step.catching);
            // Catching up: straight to the slot; keeping it: 32 ahead of
            // it along the leader's heading, without path finding.
            const qlr::Vector3 point = member.Motion().GetPoint();
            EXPECT_FLOAT_EQ(point.x, step.catching ? 400.0f : 432.0f);
            EXPECT_FLOAT_EQ(point.y, 500.0f);
            EXPECT_EQ(member.Motion().UsesPath(), step.catching);
        }
    }
}

TEST_F(Squads, ALeaderThatStandsStillSendsNoRequestsButToThoseCatchingUp)
{
    SquadHandler& squad = SquadOf(3, 1);
    Member& leader = members[0];
    Member& near = members[1];
    Member& far = members[2];
    leader.Place(qlr::Vector3(500.0f, 500.0f, 0.0f));
    near.Place(qlr::Vector3(405.0f, 550.0f, 0.0f));
    far.Place(qlr::Vector3(300.0f, 450.0f, 0.0f));
    near.Motion().SetPoint(qlr::Vector3(1.0f, 2.0f, 3.0f));
    Update(squad);
    EXPECT_TRUE(near.Motion().IsEmpty());
    EXPECT_EQ(near.Motion().GetMode(), MoveTarget::kModeNone);
    EXPECT_EQ(far.Motion().GetPoint().x, 400.0f);
    EXPECT_EQ(far.Motion().GetPoint().y, 450.0f);

    // Once the leader moves, the member keeping its slot is led 32 ahead
    // of it and takes the leader's behaviour bits in place of its own.
    leader.body.velocity = qlr::Vector3(0.0f, 5.0f, 0.0f);
    leader.Place(qlr::Vector3(500.0f, 500.0f, 0.0f));
    leader.Motion().AddBehaviour(0x4);
    near.Motion().AddBehaviour(0x100);
    Update(squad);
    EXPECT_EQ(near.Motion().GetBehaviour(), 0x4u);
    EXPECT_FLOAT_EQ(near.Motion().GetPoint().x, 432.0f);
    EXPECT_FLOAT_EQ(near.Motion().GetPoint().y, 550.0f);
}

TEST_F(Squads, TheLeaderWaitsWhileTheSquadIsSpreadWithHysteresis)
{
    SquadHandler& squad = SquadOf(3, 1);
    Member& leader = members[0];
    Member& left = members[1];
    Member& right = members[2];
    leader.body.velocity = qlr::Vector3(10.0f, 0.0f, 0.0f);
    leader.Place(qlr::Vector3(500.0f, 500.0f, 0.0f));
    const qlr::Vector3 ahead(1.0f, 0.0f, 0.0f);
    const qlr::Vector3 turned70(0.3420201f, 0.9396926f, 0.0f);
    const qlr::Vector3 turned30(0.8660254f, 0.5f, 0.0f);
    const struct {
        const char* name;
        float gap;             // how far the left member is behind its slot
        qlr::Vector3 facing;   // the right member's facing, at its slot
        bool spread;
    } steps[] = {
        {"together", 0.0f, ahead, false},
        {"100 out is not yet spread", 100.0f, ahead, false},
        {"beyond 160 spreads", 170.0f, ahead, true},
        {"100 out stays spread", 100.0f, ahead, true},
        {"within 64 but turned 30 degrees stays spread", 50.0f, turned30, true},
        {"within 64 and facing with the leader joins", 50.0f, ahead, false},
        {"turned 30 degrees is not yet spread", 0.0f, turned30, false},
        {"turned 70 degrees spreads", 0.0f, turned70, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        left.Place(qlr::Vector3(400.0f - step.gap, 550.0f, 0.0f));
        right.Place(qlr::Vector3(400.0f, 450.0f, 0.0f), step.facing);
        leader.Motion().ClearBehaviour();
        Update(squad);
        EXPECT_EQ((squad.GetFlags() & SquadHandler::kSpread) != 0, step.spread);
        EXPECT_EQ((leader.Motion().GetBehaviour() & SquadHandler::kWaitBehaviour) != 0, step.spread);
    }
    // While spread, a member that keeps its slot takes the leader's wait
    // bit with the rest of its bits; one catching up waits for nobody.
    left.Place(qlr::Vector3(200.0f, 550.0f, 0.0f));
    right.Place(qlr::Vector3(400.0f, 450.0f, 0.0f));
    leader.Motion().ClearBehaviour();
    Update(squad);
    EXPECT_EQ(left.Motion().GetBehaviour(), 0u);
    EXPECT_EQ(right.Motion().GetBehaviour(), SquadHandler::kWaitBehaviour);
}

// ---- orders, break-up and regroup

TEST_F(Squads, OrdersGoToTheLeaderWhileBuiltAndToEveryMemberOtherwise)
{
    SquadHandler& squad = SquadOf(3);
    squad.PlanAction(new Order("go"), true, false);
    EXPECT_EQ(members[0].Plan().GetActionCount(), 1u);
    EXPECT_FALSE(members[1].Plan().HasActions());
    EXPECT_EQ(Order::alive, 1);
    squad.TempDisband();
    EXPECT_FALSE(squad.IsBuilt());
    EXPECT_FALSE(squad.IsUnit());
    squad.PlanAction(new Order("wait"), true, false);
    for (Member& member : members)
        EXPECT_EQ(NameOf(member.Plan().GetAction(static_cast<int>(member.Plan().GetActionCount()) - 1)), "wait");
    // One copy each, and the order itself is gone.
    EXPECT_EQ(Order::alive, 4);
}

TEST_F(Squads, TheSquadBreaksUpWhenTheLeaderAimsAndFormsAgainWhenItStops)
{
    SquadHandler& squad = SquadOf(3);
    ailayers::Unit enemy(9, qlr::Vector3(900.0f, 900.0f, 0.0f));
    Member& leader = members[0];
    squad.PlanAction(new Order("go"), true, false);
    Update(squad);
    ASSERT_EQ(NameOf(leader.Plan().GetCurrent()), "go");
    members[1].Plan().Append(std::make_unique<Order>("own"));

    leader.Aim().SetObject(enemy.object);
    Update(squad);
    EXPECT_FALSE(squad.IsBuilt());
    EXPECT_EQ(squad.GetFlags() & SquadHandler::kDisbandedByScript, 0);
    EXPECT_NE(squad.GetFlags() & SquadHandler::kDisbandedForCombat, 0);
    // Every member carries out the leader's action in place of its own.
    for (Member* member : {&members[1], &members[2]}) {
        ASSERT_EQ(member->Plan().GetActionCount(), 1u);
        EXPECT_EQ(NameOf(member->Plan().GetAction(0)), "go");
    }
    EXPECT_EQ(leader.Plan().GetActionCount(), 1u);

    // Still aiming: the squad stays apart, its members run on their own.
    Update(squad);
    EXPECT_FALSE(squad.IsBuilt());
    EXPECT_EQ(NameOf(members[1].Plan().GetCurrent()), "go");

    leader.Aim().Reset();
    Update(squad);
    EXPECT_TRUE(squad.IsBuilt());
    EXPECT_EQ(squad.GetFlags() & SquadHandler::kDisbandedForCombat, 0);
}

TEST_F(Squads, AScriptRegroupKeepsTheCombatFlagUntilAnAutomaticRegroup)
{
    SquadHandler& squad = SquadOf(3);
    ailayers::Unit enemy(9, qlr::Vector3(900.0f, 900.0f, 0.0f));
    Member& leader = members[0];
    leader.Aim().SetObject(enemy.object);
    Update(squad);
    ASSERT_FALSE(squad.IsBuilt());

    squad.Regroup();
    EXPECT_TRUE(squad.IsBuilt());
    EXPECT_NE(squad.GetFlags() & SquadHandler::kDisbandedForCombat, 0);
    // Built and aiming, it no longer breaks up; the members aim with the
    // leader: at its object, or at its object's chosen hit zone.
    Update(squad);
    EXPECT_TRUE(squad.IsBuilt());
    for (Member* member : {&members[1], &members[2]}) {
        EXPECT_EQ(member->Aim().GetMode(), AimTarget::kModeObject);
        EXPECT_EQ(LeaderSerialOf(dynamic_cast<const Object*>(member->Aim().GetTargetObject())),
                  LeaderSerialOf(enemy.object));
    }
    leader.Aim().SetObjectHitZone(enemy.object, 2);
    Update(squad);
    EXPECT_EQ(members[1].Aim().GetMode(), AimTarget::kModeHitZone);
    EXPECT_EQ(members[1].Aim().GetHitZone(), 2);
    // A point the leader aims at is not passed on.
    members[2].Aim().Reset();
    leader.Aim().SetPoint(qlr::Vector3(1.0f, 1.0f, 1.0f));
    Update(squad);
    EXPECT_TRUE(members[2].Aim().IsEmpty());

    // Broken up by the script, it forms again by itself once the leader
    // aims at nothing, and that regroup clears the flag.
    squad.TempDisband();
    EXPECT_NE(squad.GetFlags() & SquadHandler::kDisbandedByScript, 0);
    leader.Aim().Reset();
    Update(squad);
    EXPECT_TRUE(squad.IsBuilt());
    EXPECT_EQ(squad.GetFlags() & SquadHandler::kDisbandedForCombat, 0);
    leader.Aim().SetObject(enemy.object);
    Update(squad);
    EXPECT_FALSE(squad.IsBuilt());
}

// ---- losing the leader, disbanding

TEST_F(Squads, TheNewLeaderTakesOverACopyOfTheLostLeadersPlan)
{
    const struct {
        const char* name;
        bool detachedFirst; // the unit's teardown takes the handler out first
    } roads[] = {{"destroyed in the squad", false}, {"detached, then destroyed", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        SquadHandler& squad = SquadOf(3);
        Member& leader = members[members.size() - 3];
        Member& next = members[members.size() - 2];
        squad.PlanAction(new Order("a"), true, false);
        squad.PlanAction(new Order("b"), true, false);
        next.Plan().Append(std::make_unique<Order>("own"));

        leader.object->SetHealth(0.0f);
        SingleObjectHandler* gone = leader.handler;
        leader.handler = nullptr;
        if (road.detachedFirst) {
            ASSERT_TRUE(gone->SetParent(nullptr));
            ai.manager->RemoveHandler(gone);
            squad.OnMemberRemoved(gone);
        }
        delete gone;

        EXPECT_EQ(LeaderSerialOf(squad.GetLeader()), LeaderSerialOf(next.object));
        EXPECT_EQ(LeaderSerialOf(squad.GetLeaderHandler()), LeaderSerialOf(next.handler));
        ASSERT_EQ(next.Plan().GetActionCount(), 2u);
        EXPECT_EQ(NameOf(next.Plan().GetAction(0)), "a");
        EXPECT_EQ(NameOf(next.Plan().GetAction(1)), "b");
        ASSERT_NE(squad.GetChildren(), nullptr);
        EXPECT_EQ(squad.GetChildren()->size(), 2u);
        // Orders go on to the new leader.
        squad.PlanAction(new Order("c"), true, false);
        EXPECT_EQ(next.Plan().GetActionCount(), 3u);
    }
}

TEST_F(Squads, ASquadLeftWithoutLiveMembersLosesItsLeader)
{
    SquadHandler& squad = SquadOf(2, 0);
    members[1].object->SetHealth(0.0f);
    SingleObjectHandler* gone = members[0].handler;
    members[0].object->SetHealth(0.0f);
    members[0].handler = nullptr;
    delete gone;
    EXPECT_EQ(squad.GetLeader(), nullptr);
    EXPECT_EQ(squad.GetLeaderHandler(), nullptr);
    squad.PlanAction(new Order("go"), true, false);
    EXPECT_EQ(Order::alive, 0);
}

TEST_F(Squads, ALeaderWhoseHandlerLeftIsNotKeptWhenTheRebuildFails)
{
    SquadHandler& squad = SquadOf(2, 0);
    // No formation has id 7: the build fails and the pair stays as it was.
    ASSERT_FALSE(squad.Build(7));
    ASSERT_EQ(LeaderSerialOf(squad.GetLeaderHandler()), LeaderSerialOf(members[0].handler));
    // The leader's handler leaves; the squad cannot build again with id 7
    // and keeps no hold on the handler that is no member now.
    ASSERT_TRUE(members[0].handler->SetParent(nullptr));
    EXPECT_EQ(squad.GetLeaderHandler(), nullptr);
    EXPECT_EQ(squad.GetLeader(), nullptr);
    squad.PlanAction(new Order("go"), true, false);
    EXPECT_FALSE(members[0].Plan().HasActions());
    EXPECT_EQ(Order::alive, 0);
}

TEST_F(Squads, DisbandHandsTheMembersToTheSquadsParentOrMakesThemTopLevel)
{
    for (bool withParent : {true, false}) {
        SCOPED_TRACE(withParent ? "into the parent group" : "top-level");
        SquadHandler& squad = SquadOf(3);
        std::vector<SingleObjectHandler*> handlers;
        for (size_t i = members.size() - 3; i < members.size(); ++i)
            handlers.push_back(members[i].handler);
        std::unique_ptr<MultiObjectHandler> parent;
        if (withParent) {
            parent = std::make_unique<MultiObjectHandler>();
            ASSERT_TRUE(squad.SetParent(parent.get()));
        }
        squad.PlanAction(new Order("go"), true, false);
        Update(squad);

        squad.Disband();
        EXPECT_FALSE(squad.IsBuilt());
        EXPECT_NE(squad.GetFlags() & SquadHandler::kDisbandedByScript, 0);
        EXPECT_TRUE(squad.GetChildren() == nullptr || squad.GetChildren()->empty());
        EXPECT_EQ(squad.GetLeader(), nullptr);
        EXPECT_EQ(squad.GetLeaderHandler(), nullptr);
        EXPECT_EQ(squad.GetFormation().GetAssignment(), nullptr);
        const auto& top = ai.manager->GetHandlers();
        for (SingleObjectHandler* handler : handlers) {
            if (withParent) {
                // The squad's parent, which holds the squad and the three
                // members; the squad itself is empty now.
                const auto* group = dynamic_cast<const MultiObjectHandler*>(handler->GetParent());
                ASSERT_NE(group, nullptr);
                ASSERT_NE(group->GetChildren(), nullptr);
                EXPECT_EQ(group->GetChildren()->size(), 4u);
            } else {
                EXPECT_EQ(handler->GetParent(), nullptr);
            }
            EXPECT_EQ(std::count(top.begin(), top.end(), handler), withParent ? 0 : 1);
            // Each keeps the leader's order.
            EXPECT_EQ(NameOf(handler->GetPlan()->GetAction(0)), "go");
        }
        if (withParent) {
            ASSERT_NE(parent->GetChildren(), nullptr);
            EXPECT_EQ(parent->GetChildren()->size(), 4u);
            // The parent owns the squad and the members now.
            ASSERT_TRUE(squad.SetParent(nullptr));
            ai.manager->RemoveHandler(parent.get());
            for (SingleObjectHandler* handler : handlers)
                handler->SetParent(nullptr);
        }
        // A second disband does nothing.
        squad.Disband();
        EXPECT_FALSE(squad.IsBuilt());
    }
}

// ---- the save record

// The unit actions a squad's plan may hold, made by type name.
class ActionMaker : public UnitActionMaker {
public:
    ActionMaker()
    {
        Add<IdleAction>("IdleAction");
        Add<RizirHooverAction>("RizirHooverAction");
        Add<WaitAction>("WaitAction");
        Add<SoldierIdleAction>("SoldierIdleAction");
        Add<UnitSelectAction>("UnitSelectAction");
        Add<UnitReadyAction>("UnitReadyAction");
        Add<WPMoveAction>("WPMoveAction");
        Add<IWPMoveAction>("IWPMoveAction");
        Add<RouteFollowAction>("RouteFollowAction");
        Add<IRouteFollowAction>("IRouteFollowAction");
    }
    std::unique_ptr<UnitAction> Create(const char* typeName) const override
    {
        auto found = m_makers.find(typeName);
        return found != m_makers.end() ? found->second() : nullptr;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, make] : m_makers)
            names.push_back(name);
        return names;
    }

private:
    template <class Action> void Add(const char* name)
    {
        m_makers[name] = [] { return std::unique_ptr<UnitAction>(std::make_unique<Action>()); };
    }
    std::map<std::string, std::function<std::unique_ptr<UnitAction>()>> m_makers;
};

int TicketOf(const UnitAction* action)
{
    if (const auto* move = dynamic_cast<const WPMoveAction*>(action))
        return move->GetTicket();
    if (const auto* route = dynamic_cast<const RouteFollowAction*>(action))
        return route->GetTicket();
    return -1;
}

// What the test compares of a plan's action.
struct ActionFields {
    std::string type;
    int kind;
    bool queued;
    bool running;
    int ticket;
    bool operator==(const ActionFields&) const = default;
};

std::vector<ActionFields> FieldsOf(const AIPlan& plan)
{
    std::vector<ActionFields> fields;
    for (size_t i = 0; i < plan.GetActionCount(); ++i) {
        const UnitAction* action = plan.GetAction(static_cast<int>(i));
        fields.push_back({action->GetTypeName(), action->GetKind(), action->IsQueued(), action->IsRunning(),
                          TicketOf(action)});
    }
    return fields;
}

std::unique_ptr<RouteInst> MakeRoute()
{
    auto route = std::make_unique<RouteInst>(nullptr, "Patrol");
    route->AddNode("A", qlr::Vector3(100.0f, 100.0f, 0.0f));
    route->AddNode("B", qlr::Vector3(600.0f, 100.0f, 0.0f));
    route->AddNode("C", qlr::Vector3(600.0f, 600.0f, 0.0f));
    return route;
}

// A squad whose leader's plan holds one action of every class, saved with
// the AI's section and read back into another AI: the squad's own fields,
// the members, and every action's class, kind, state bits and ticket come
// back; the route is found by name after the load, and an action whose
// route is gone by then ends without moving.
TEST_F(Squads, ASquadAndItsLeadersPlanComeBackFromASave)
{
    ActionMaker maker;
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 20, 0));
    qlr::StaticBuffer* const saved = qlr::g_pStatic;
    qlr::g_pStatic = pool.get();
    tideai::AIStateReader::RegisterClasses();
    for (const std::string& name : maker.Names())
        qlr::SerializeFactory::Register(name.c_str(), [](qlr::uint, const char*) -> void* { return nullptr; });

    RouteInst* route = MakeRoute().release();
    ASSERT_TRUE(ai.manager->AddRoute(route));
    SquadHandler& squad = SquadOf(2, 0);
    Member& leader = members[0];
    Member& member = members[1];
    squad.PlanAction(new IdleAction(), true, false);
    squad.PlanAction(new RizirHooverAction(), true, false);
    squad.PlanAction(new WaitAction(5.0f), true, false);
    squad.PlanAction(new SoldierIdleAction(), true, false);
    squad.PlanAction(new UnitSelectAction(), true, false);
    squad.PlanAction(new UnitReadyAction(), true, false);
    squad.PlanAction(new WPMoveAction(qlr::Vector3(900.0f, 900.0f, 0.0f)), true, false);
    squad.PlanAction(new IWPMoveAction(qlr::Vector3(800.0f, 900.0f, 0.0f)), true, false);
    squad.PlanAction(new RouteFollowAction(route, true, false, route->GetNode(1), nullptr), true, false);
    squad.PlanAction(new IRouteFollowAction(route, false, true, nullptr, nullptr), true, false);
    // One update: the first action runs, the member is far behind (catching
    // up) and the squad spread.
    leader.Place(qlr::Vector3(500.0f, 500.0f, 0.0f));
    member.Place(qlr::Vector3(100.0f, 500.0f, 0.0f));
    Update(squad);
    ASSERT_EQ(squad.GetCatchUpMask(), 2u);
    ASSERT_NE(squad.GetFlags() & SquadHandler::kSpread, 0);
    const std::vector<ActionFields> before = FieldsOf(leader.Plan());
    ASSERT_EQ(before.size(), 10u);
    ASSERT_TRUE(before[0].running);
    // The moves and the route follows hold their completion tickets.
    for (size_t i : {6u, 7u, 8u, 9u})
        ASSERT_GE(before[i].ticket, 0) << before[i].type;

    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('E', 'V', 'A', 'S'), 1, 0, &stream);
        ai.manager->WriteSection(out);
        ASSERT_TRUE(out.Close());
    }

    for (const bool withRoute : {true, false}) {
        SCOPED_TRACE(withRoute ? "the route is there" : "the route is gone");
        ailayers::AIWorld back;
        if (withRoute)
            ASSERT_TRUE(back.manager->AddRoute(MakeRoute().release()));
        // The squad's formations come from the shared formations file.
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        qlr::CBufferInputStream input(buffer.GetData(), static_cast<int>(buffer.GetSize()));
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        tideai::AIStateReader reader(qlr::MakeTypeCode('E', 'V', 'A', 'S'), 1, 0, &input, readPool.get(),
                                     *back.manager, &maker);
        const bool loaded = reader.Load();
        std::filesystem::current_path(cwd);
        ASSERT_TRUE(loaded);

        SquadHandler* restored = nullptr;
        for (tideai::AIHandlerFace* face : back.manager->GetHandlers())
            if (auto* found = dynamic_cast<SquadHandler*>(face))
                restored = found;
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetFlags(), squad.GetFlags());
        EXPECT_EQ(restored->GetCatchUpMask(), 2u);
        EXPECT_EQ(restored->GetFormationId(), 0);
        ASSERT_NE(restored->GetChildren(), nullptr);
        ASSERT_EQ(restored->GetChildren()->size(), 2u);
        // Built again after the load: the first member leads.
        auto* first = dynamic_cast<SingleObjectHandler*>((*restored->GetChildren())[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(LeaderSerialOf(restored->GetLeaderHandler()), LeaderSerialOf(first));
        EXPECT_EQ(LeaderSerialOf(restored->GetLeader()), LeaderSerialOf(first->GetObject()));
        ASSERT_NE(first->GetPlan(), nullptr);
        EXPECT_EQ(FieldsOf(*first->GetPlan()), before);
        for (const ActionFields& fields : FieldsOf(*first->GetPlan()))
            if (fields.ticket >= 0)
                EXPECT_FALSE(first->GetObject()->IsMoveReached(fields.ticket)) << fields.type;

        auto* follow = dynamic_cast<RouteFollowAction*>(first->GetPlan()->GetAction(8));
        auto* backward = dynamic_cast<IRouteFollowAction*>(first->GetPlan()->GetAction(9));
        ASSERT_NE(follow, nullptr);
        ASSERT_NE(backward, nullptr);
        if (withRoute) {
            ASSERT_NE(follow->GetRoute(), nullptr);
            ASSERT_NE(back.manager->FindRoute("Patrol"), nullptr);
            EXPECT_EQ(follow->GetRoute()->GetName(), "Patrol");
            ASSERT_NE(follow->GetStartNode(), nullptr);
            ASSERT_NE(follow->GetRoute()->GetNode(1), nullptr);
            EXPECT_EQ(follow->GetStartNode()->GetName(), follow->GetRoute()->GetNode(1)->GetName());
            EXPECT_EQ(follow->GetStartNode()->GetPosition(), follow->GetRoute()->GetNode(1)->GetPosition());
            EXPECT_EQ(follow->GetEndNode(), nullptr);
            EXPECT_FALSE(follow->IsFinished());
            EXPECT_TRUE(backward->GetExtraFlag());
            EXPECT_FALSE(backward->IsForwardAtStart());
        } else {
            EXPECT_EQ(follow->GetRoute(), nullptr);
            EXPECT_TRUE(follow->IsFinished());
            EXPECT_TRUE(follow->IsDone());
            EXPECT_TRUE(backward->IsDone());
        }
    }
    qlr::g_pStatic = saved;
    qlr::SerializeFactory::Clear();
}

} // namespace
