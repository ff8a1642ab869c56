// Group entities: the squad a group from the entity file makes and that
// outlives it, a group without one, the members found by name, the orders
// carried out from the deferred-call queue (replacing, queueing or
// interrupting, to the leader of a built squad or to every member of one
// that is not), withdrawn with the group and checking the squad again when
// they run, the teleport that keeps the members' offsets, the activation,
// and the save record. And the tactic binding's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AILib/AIPlan.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/IslandAI/IslandTacticBinding.h"
#include "ZeveDed/Session/EntityAfterLoadLink.h"
#include "island_ai_bench.h"
#include "support/fs_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/object_save.h"

namespace islandai_test {

namespace {

// A pair (id 0) and a wedge of three (id 1); x ahead of the leader.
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
</formations>
)";

class GroupTest : public IslandAITest {
protected:
    void SetUp() override
    {
        IslandAITest::SetUp();
        fsfix::Write(folder.File("data/scripts/formations.xml"), kFormations);
        StartAI();
    }
    void TearDown() override
    {
        for (const auto& [name, entity] : named)
            world->RemoveNamedEntity(qlr::CStr(name.c_str()), entity);
        named.clear();
        IslandAITest::TearDown();
    }
    game::GroupEntity* Group(const std::string& members)
    {
        return Make<game::GroupEntity>("GroupEntity", " Members \"" + members + "\"\n coords \"100 0 0\"\n");
    }
    // A unit with its AI, known to the world by the name.
    BenchUnit& Member(const char* name, const qlr::Vector3& at)
    {
        BenchUnit& unit = UnitAt(at);
        world->InsertNamedEntity(qlr::CStr(name), &unit);
        named.emplace_back(name, &unit);
        return unit;
    }
    static AIPlan* PlanOf(BenchUnit& unit)
    {
        SingleObjectHandler* handler = unit.GetAI() ? unit.GetAI()->GetObjectHandler() : nullptr;
        return handler ? handler->GetPlan() : nullptr;
    }
    // The type names of the plan's queued actions, in order.
    static std::vector<std::string> Queued(BenchUnit& unit)
    {
        std::vector<std::string> out;
        if (AIPlan* plan = PlanOf(unit))
            for (int i = 0; i < int(plan->GetActionCount()); ++i)
                out.emplace_back(plan->GetAction(i)->GetTypeName());
        return out;
    }
    std::vector<std::pair<std::string, qlr::Entity*>> named;
};

} // namespace

TEST_F(GroupTest, AGroupWithoutSquadAnswersNothingAndIgnoresItsOrders)
{
    auto* bare = New<game::GroupEntity>("GroupEntity");
    ASSERT_NE(bare, nullptr);
    made.push_back(bare);
    BenchUnit& unit = Member("Solo", {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(bare->GetSquad(), nullptr);
    bare->AddMember(&unit);
    EXPECT_EQ(bare->GetNumMembers(), 0);
    EXPECT_FALSE(bare->BuildSquad(-1));
    EXPECT_FALSE(bare->SetFormation(0));
    EXPECT_FALSE(bare->PlanEmpty());
    EXPECT_EQ(bare->CountLivingMembers(), 0);
    bare->GoTo({1.0f, 2.0f, 0.0f}, 0);
    bare->Wait(1.0f, 1);
    game.deferred.Execute();
    EXPECT_TRUE(Queued(unit).empty());
}

TEST_F(GroupTest, TheSquadTakesTheNamedMembersAndOutlivesTheGroup)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    BenchUnit& b = Member("B", {50.0f, 0.0f, 0.0f});
    // Names that find nothing, or no unit, are passed over.
    game::GroupEntity* group = Group("A;Nobody;B;");
    ASSERT_NE(group, nullptr);
    SquadHandler* squad = group->GetSquad();
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(identity::SerialsOf(group->FindMembers()), identity::SerialsOf({&a, &b}));
    for (game::GameEntity* member : group->FindMembers())
        group->JoinMember(member);
    EXPECT_EQ(group->GetNumMembers(), 2);
    EXPECT_EQ(identity::SerialOf(a.GetGroup()), identity::SerialOf(group));
    EXPECT_EQ(group->CountLivingMembers(), 2);
    EXPECT_TRUE(group->BuildSquad(0));
    ASSERT_NE(squad->GetLeader(), nullptr);
    EXPECT_FALSE(group->BuildSquad(7)) << "no formation has that id";

    // The AI manager keeps the squad; the group's members lose their link.
    const tideai::AIManager& manager = *tideai::AIManager::GetInstance();
    const std::size_t handlers = manager.GetHandlers().size();
    made.erase(std::find(made.begin(), made.end(), static_cast<qlr::Instance*>(group)));
    group->Delete();
    EXPECT_EQ(manager.GetHandlers().size(), handlers);
    int squadsOfTwo = 0;
    for (tideai::AIHandlerFace* handler : manager.GetHandlers())
        if (auto* kept = dynamic_cast<SquadHandler*>(handler))
            squadsOfTwo += kept->CountObjects() == 2 ? 1 : 0;
    EXPECT_EQ(squadsOfTwo, 1);
    EXPECT_EQ(a.GetGroup(), nullptr);
}

TEST_F(GroupTest, WaitReplacesTheLeadersPlanOnceTheQueueRuns)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    BenchUnit& b = Member("B", {50.0f, 0.0f, 0.0f});
    game::GroupEntity* group = Group("A;B;");
    group->JoinMember(&a);
    group->JoinMember(&b);
    ASSERT_TRUE(group->BuildSquad(0));
    SquadHandler* squad = group->GetSquad();
    Object* leader = squad->GetLeader();
    ASSERT_NE(leader, nullptr);
    BenchUnit& led = leader == &AgentOf(a) ? a : b;
    BenchUnit& follower = &led == &a ? b : a;
    led.GetAI()->GetObjectHandler()->PlanAction(new WPMoveAction(qlr::Vector3(900.0f, 0.0f, 0.0f)), true, false);
    const std::vector<std::string> followerBefore = Queued(follower);

    group->Wait(2.5f, 0);
    EXPECT_EQ(Queued(led), std::vector<std::string>{"WPMoveAction"}) << "nothing before the queue runs";
    game.deferred.Execute();
    ASSERT_EQ(Queued(led), std::vector<std::string>{"WaitAction"});
    EXPECT_EQ(static_cast<WaitAction*>(PlanOf(led)->GetAction(0))->GetDuration(), 2500.0f);
    EXPECT_EQ(Queued(follower), followerBefore) << "the member keeps to its slot";
    EXPECT_FALSE(group->PlanEmpty());

    // Mode 1 queues behind it.
    group->GoTo({300.0f, 0.0f, 0.0f}, 1);
    game.deferred.Execute();
    EXPECT_EQ(Queued(led), (std::vector<std::string>{"WaitAction", "WPMoveAction"}));
}

TEST_F(GroupTest, GoToInterruptsEveryMemberOfASquadThatIsNotBuilt)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    BenchUnit& b = Member("B", {50.0f, 0.0f, 0.0f});
    game::GroupEntity* group = Group("A;B;");
    group->JoinMember(&a);
    group->JoinMember(&b);
    ASSERT_TRUE(group->BuildSquad(0));
    group->TempDisband();
    ASSERT_FALSE(group->GetSquad()->IsBuilt());
    for (BenchUnit* unit : {&a, &b})
        unit->GetAI()->GetObjectHandler()->PlanAction(new WaitAction(9000.0f), true, false);

    const qlr::Vector3 target(700.0f, -40.0f, 0.0f);
    group->GoTo(target, 2);
    game.deferred.Execute();
    for (BenchUnit* unit : {&a, &b}) {
        SCOPED_TRACE(unit == &a ? "A" : "B");
        std::vector<std::string> queued = Queued(*unit);
        // Its own copy of the move, ahead of what it did, which resumes.
        ASSERT_GE(queued.size(), 2u);
        EXPECT_EQ(queued.front(), "WPMoveAction");
        EXPECT_NE(std::find(queued.begin(), queued.end(), "WaitAction"), queued.end());
        auto* move = static_cast<WPMoveAction*>(PlanOf(*unit)->GetAction(0));
        EXPECT_EQ(move->GetEndPoint(), target);
    }
}

TEST_F(GroupTest, OrdersGoWithTheGroupAndFindNoSquadThatWent)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    game::GroupEntity* group = Group("A;");
    group->JoinMember(&a);
    group->Wait(1.0f, 0);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    made.erase(std::find(made.begin(), made.end(), static_cast<qlr::Instance*>(group)));
    group->Delete();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u) << "withdrawn by its key";

    // An order whose squad the AI manager no longer holds does nothing.
    game::GroupEntity* second = Group("A;");
    second->JoinMember(&a);
    SquadHandler* squad = second->GetSquad();
    ASSERT_NE(squad, nullptr);
    second->Wait(1.0f, 0);
    tideai::AIManager::GetInstance()->RemoveHandler(squad);
    squad->Disband();
    delete squad;
    EXPECT_EQ(second->GetSquad(), nullptr);
    EXPECT_EQ(second->GetNumMembers(), 0);
    game.deferred.Execute();
    EXPECT_TRUE(Queued(a).empty());

    // Follow of a route the AI does not hold plans nothing.
    game::GroupEntity* third = Group("A;");
    third->JoinMember(&a);
    third->FollowRoute("NoSuchRoute", false, 0);
    third->Follow(third, 0);
    game.deferred.Execute();
    EXPECT_TRUE(Queued(a).empty());
}

TEST_F(GroupTest, TeleportKeepsEachMembersOffsetFromTheGroup)
{
    BenchUnit& a = Member("A", {120.0f, 10.0f, 0.0f});
    BenchUnit& b = Member("B", {90.0f, -30.0f, 5.0f});
    game::GroupEntity* group = Group("A;B;Nobody;");
    ASSERT_EQ(group->GetOrigin(), qlr::Vector3(100.0f, 0.0f, 0.0f));
    group->Teleport(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(a.GetOrigin(), qlr::Vector3(20.0f, 10.0f, 0.0f));
    EXPECT_EQ(b.GetOrigin(), qlr::Vector3(-10.0f, -30.0f, 5.0f));
    EXPECT_EQ(group->GetOrigin(), qlr::Vector3(100.0f, 0.0f, 0.0f)) << "the group itself stays";
}

TEST_F(GroupTest, ActivationWakesTheDeactivatedMembersAndBuildsTheSquadAgain)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    BenchUnit& b = Member("B", {50.0f, 0.0f, 0.0f});
    game::GroupEntity* group = Group("A;B;");
    group->JoinMember(&a);
    a.Deactivate();
    ASSERT_TRUE(a.IsDeactivated());
    group->Activate();
    EXPECT_FALSE(a.IsDeactivated());
    EXPECT_FALSE(b.IsDeactivated());
    // Only the deactivated one was added: b is no member.
    EXPECT_EQ(group->GetNumMembers(), 1);
    EXPECT_FALSE(group->IsDeactivated());

    group->Deactivate();
    EXPECT_TRUE(a.IsDeactivated());
    EXPECT_TRUE(b.IsDeactivated());
    EXPECT_TRUE(group->IsDeactivated());
}

TEST_F(GroupTest, TheSaveRecordKeepsTheMembersAndTheSquad)
{
    BenchUnit& a = Member("A", {0.0f, 0.0f, 0.0f});
    game::GroupEntity* group = Group("A;B");
    SquadHandler* squad = group->GetSquad();
    ASSERT_NE(squad, nullptr);
    ObjectSave save;
    void* key = static_cast<qlr::Instance*>(group);
    void* squadKey = static_cast<ObjectHandlerBase*>(squad);
    ASSERT_TRUE(save.Save<void>({{qlr::Entity::INSTANCE_TAG, key}, {tideai::AIManager::kHandlerTag, squadKey}},
                                [&](qlr::SerializeOutputAdapter& out, void* e) {
                                    if (e == key)
                                        group->Serialize(out);
                                }));
    auto* fresh = New<game::GroupEntity>("GroupEntity");
    ASSERT_NE(fresh, nullptr);
    made.push_back(fresh);
    void* freshKey = static_cast<qlr::Instance*>(fresh);
    LogCapture log;
    ASSERT_TRUE(save.Load<void>({freshKey, squadKey}, [&](qlr::SerializeInputAdapter& in, void* e) {
        if (e == freshKey)
            fresh->Serialize(in);
    }));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(fresh->GetMembersText(), "A;B");
    EXPECT_EQ(fresh->GetMembers().GetText(), group->GetMembers().GetText());
    ASSERT_EQ(identity::SerialsOf(game.afterLoad), identity::SerialsOf({fresh})) << "it asked for its link";
    // The after-load link, as the game runs it at the end of the load: the
    // members found join the saved squad and take the group as theirs.
    EntityAfterLoadLink link(fresh);
    link.PostLoad();
    EXPECT_EQ(fresh->GetNumMembers(), 1);
    EXPECT_EQ(squad->CountObjects(), 1);
    EXPECT_EQ(identity::SerialOf(a.GetGroup()), identity::SerialOf(fresh));

    // A link whose entity went before the load ended is passed over.
    EntityAfterLoadLink late(fresh);
    a.SetGroup(nullptr);
    made.erase(std::find(made.begin(), made.end(), static_cast<qlr::Instance*>(fresh)));
    fresh->Delete();
    late.PostLoad();
    EXPECT_EQ(a.GetGroup(), nullptr);
}

TEST_F(GroupTest, TheTacticBindingStandsAtItsCoordinates)
{
    auto* binding = Make<game::IslandTacticBinding>("IslandTacticBinding", " coords \"10 20 30\"\n");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->GetOrigin(), qlr::Vector3(10.0f, 20.0f, 30.0f));
}

} // namespace islandai_test
