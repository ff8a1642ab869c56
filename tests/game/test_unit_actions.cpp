// The steps of a unit's plan over an agent the test plays: what each
// action asks of the agent and its owners, when it finishes, and the plan
// saved by class name and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/HackBuildAction.h"
#include "ZeveDed/Entities/Actions/HelpAction.h"
#include "ZeveDed/Entities/Actions/ReplenishAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"

using game::ActionAgent;
using game::AttackAction;
using game::CarrierLandAction;
using game::HackBuildAction;
using game::HelpAction;
using game::ReferenceAnchor;
using game::ReplenishAction;
using game::RizirGrabAction;
using game::TurnAction;
using game::UndockAction;
using game::AgentAction;

namespace {

struct Target : ReferenceAnchor {
    const char* name = ""; // which target it is, read through what the actions hold
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool enemy = true;
    std::set<int> activeParts;
    int state = 2;
    int supplyFlags = -1;
    bool acceptsBuilder = false;
};

// The AI object: what the action did is noted, what it asks is set.
class Agent : public ActionAgent {
public:
    Target self;
    qlr::Vector3 forward = qlr::Vector3(1.0f, 0.0f, 0.0f);
    int aiType = 1;
    bool healer = false, ready = true, record = true, carrier = true, docked = false, undocked = false;
    bool inService = true;
    float health = 0.5f, second = 0.5f, fill = 0.5f;
    UnitKind kind = RizirUnit;
    ReferenceAnchor* hooked = nullptr;
    qlr::Vector3 slotPoint = qlr::Vector3(1000.0f, 0.0f, 0.0f), carrierAxis = qlr::Vector3(0.0f, 1.0f, 0.0f);
    int slot = 3;
    std::vector<qlr::Vector3> helpPositions;
    std::set<std::uint32_t> tokens, doneTokens;
    std::vector<std::string> notes;
    float speed = 1.0f;
    qlr::Vector3 destination = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int suppressed[2] = {0, 0};

    void Note(const std::string& text) { notes.push_back(text); }
    int Count(const std::string& text) const { return static_cast<int>(std::count(notes.begin(), notes.end(), text)); }
    static Target* T(ReferenceAnchor* anchor) { return static_cast<Target*>(anchor); }

    ReferenceAnchor* GetEntity() override { return &self; }
    qlr::Vector3 GetPosition() override { return self.position; }
    qlr::Vector3 GetForwardAxis() override { return forward; }
    int GetAIType() override { return aiType; }
    bool IsHealer() override { return healer; }
    bool IsStateReady() override { return ready; }
    UnitKind GetUnitKind() override { return kind; }
    bool HasStrategyRecord() override { return record; }
    void AppendPath(std::vector<qlr::Vector3>& points) override { points.push_back(qlr::Vector3(7.0f, 7.0f, 7.0f)); }
    void SuppressMotion(int which, bool on) override { suppressed[which] = on; }
    void RestartMovement() override { Note("restart"); }
    void SetDestination(const qlr::Vector3& point, std::uint32_t) override { destination = point; }
    void SetFacing(const qlr::Vector3&) override { Note("face"); }
    void SetSpeedFactor(float factor) override { speed = factor; }
    void EnableMovement() override { Note("move"); }
    void SetAttackTarget(ReferenceAnchor*, int part) override { Note("attack " + std::to_string(part)); }
    void SetAttackPoint(const qlr::Vector3&) override { Note("attack point"); }
    void RegisterToken(std::uint32_t token) override { tokens.insert(token); }
    bool IsTokenDone(std::uint32_t token) override { return doneTokens.count(token) != 0; }
    void RemoveToken(std::uint32_t token) override { tokens.erase(token); }
    qlr::Vector3 GetTargetPosition(ReferenceAnchor* target) override { return T(target)->position; }
    bool IsEnemy(ReferenceAnchor* target) override { return T(target)->enemy; }
    bool IsPartActive(ReferenceAnchor* target, int part) override { return T(target)->activeParts.count(part) != 0; }
    std::vector<qlr::Vector3> GetHelpPositions(ReferenceAnchor*, float) override { return helpPositions; }
    bool ChooseHelpPosition(const std::vector<qlr::Vector3>& positions, qlr::Vector3& chosen) override
    {
        chosen = positions.front();
        return true;
    }
    ReferenceAnchor* GetHookedCargo() override { return hooked; }
    void GrabCargoInstant(ReferenceAnchor* cargo) override
    {
        hooked = cargo;
        Note("grab");
    }
    bool HasCarrier() override { return carrier; }
    bool GetLandingSlot(qlr::Vector3& point, int& s, qlr::Vector3& axis) override
    {
        point = slotPoint;
        s = slot;
        axis = carrierAxis;
        return carrier && record;
    }
    bool IsDocked() override { return docked; }
    void PostTakeIn(const void*) override { Note("take in"); }
    bool IsUndockFinished() override { return undocked; }
    void DeploySlot() override { Note("deploy"); }
    int GetSupplyFlags(ReferenceAnchor* supplier) override { return T(supplier)->supplyFlags; }
    int GetState(ReferenceAnchor* entity) override { return T(entity)->state; }
    qlr::Vector3 GetApproachPosition(ReferenceAnchor* entity) override { return T(entity)->position; }
    void StartServing(ReferenceAnchor*) override { Note("serve"); }
    void ReleaseServed(ReferenceAnchor*) override { Note("release"); }
    bool IsInService() override { return inService; }
    float GetHealth() override { return health; }
    float GetSecondSupplyLevel() override { return second; }
    float GetEquipmentFill() override { return fill; }
    bool AcceptsBuilder(ReferenceAnchor* building) override { return T(building)->acceptsBuilder; }
    void StartBuildByOwner(ReferenceAnchor*) override { Note("build"); }
    void StartHack(ReferenceAnchor*) override { Note("hack"); }
};

// The action under its agent, begun and activated as a plan does.
template <class A> A& Start(A& action, Agent& agent)
{
    action.SetAgent(&agent);
    action.OnAdded();
    action.Start();
    return action;
}

} // namespace

TEST(UnitActions, TheRizirSlowsNearItsCargoAndGrabsItLowEnough)
{
    EXPECT_FLOAT_EQ(RizirGrabAction::SpeedFactorAt(2000.0f), 0.125f);
    EXPECT_FLOAT_EQ(RizirGrabAction::SpeedFactorAt(100.0f), 0.08f);
    struct Case {
        float distance, height;
        bool grabbed;
        float speed;
    } const cases[] = {{150.0f, 1000.0f, true, 0.08f}, {150.0f, 1100.0f, false, 0.08f},
                       {2000.0f, 0.0f, false, 0.125f}, {5000.0f, 0.0f, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " / " + std::to_string(c.height));
        Agent agent;
        Target cargo;
        cargo.name = "cargo";
        cargo.position = qlr::Vector3(c.distance * 0.6f, c.distance * 0.8f, c.height);
        RizirGrabAction& grab = Start(*new RizirGrabAction(&cargo), agent);
        std::unique_ptr<RizirGrabAction> owned(&grab);
        EXPECT_FALSE(grab.IsDone());
        grab.Update(0.0f);
        EXPECT_EQ(agent.hooked != nullptr, c.grabbed);
        if (agent.hooked) {
            EXPECT_STREQ(static_cast<Target*>(agent.hooked)->name, "cargo");
        }
        EXPECT_EQ(grab.IsDone(), c.grabbed);
        EXPECT_NEAR(agent.speed, c.speed, 1e-6f);
        EXPECT_EQ(agent.destination.z, c.height);
    }
}

TEST(UnitActions, ATurnFinishesWithinItsCosine)
{
    for (const auto& [degrees, finished] : {std::pair{10.0f, false}, std::pair{9.0f, true}}) {
        Agent agent;
        const float r = degrees * 3.14159265f / 180.0f;
        agent.forward = qlr::Vector3(std::cos(r), std::sin(r), 0.0f);
        TurnAction turn(qlr::Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(turn.GetKind(), 5);
        Start(turn, agent);
        EXPECT_EQ(turn.IsDone(), finished) << degrees;
        turn.Update(0.0f);
        EXPECT_EQ(agent.Count("face"), 1);
    }
    // The save reader's turn is of the same kind as the one made in play:
    // the kind is not saved.
    EXPECT_EQ(TurnAction().GetKind(), 5);
}

TEST(UnitActions, AnAttackNeedsAnEnemyAndEndsWithItsPartOrTarget)
{
    Agent agent;
    // A friendly target, the agent itself, or any target of a type-3
    // healer: finished at once.
    Target friendly;
    friendly.enemy = false;
    AttackAction onFriend(&friendly, -1);
    EXPECT_TRUE(Start(onFriend, agent).IsDone());
    AttackAction onSelf(&agent.self, -1);
    EXPECT_TRUE(Start(onSelf, agent).IsDone());
    Target enemy;
    enemy.name = "enemy";
    agent.aiType = 3;
    agent.healer = true;
    AttackAction byHealer(&enemy, -1);
    EXPECT_TRUE(Start(byHealer, agent).IsDone());
    agent.aiType = 1;

    // A part while it is active, then the target whole.
    enemy.activeParts = {3};
    AttackAction onPart(&enemy, 3);
    Start(onPart, agent);
    EXPECT_FALSE(onPart.IsDone());
    onPart.Update(0.0f);
    EXPECT_EQ(agent.notes.back(), "attack 3");
    // Its clone attacks the whole target.
    std::unique_ptr<UnitAction> clone = onPart.Clone();
    EXPECT_EQ(static_cast<AttackAction&>(*clone).GetPart(), -1);
    ASSERT_NE(static_cast<AttackAction&>(*clone).GetTarget(), nullptr);
    EXPECT_STREQ(static_cast<Target*>(static_cast<AttackAction&>(*clone).GetTarget())->name, "enemy");
    enemy.activeParts.clear();
    EXPECT_TRUE(onPart.IsDone());

    // A target that goes finishes the action, whose hold drops with it.
    auto doomed = std::make_unique<Target>();
    AttackAction onDoomed(doomed.get(), -1);
    Start(onDoomed, agent);
    std::vector<qlr::Vector3> points;
    EXPECT_TRUE(onDoomed.GetWaypoints(points));
    doomed.reset();
    EXPECT_TRUE(onDoomed.IsDone());
    EXPECT_EQ(onDoomed.GetTarget(), nullptr);
    EXPECT_FALSE(onDoomed.GetWaypoints(points));
}

TEST(UnitActions, UndockingAsksTheCarrierOnce)
{
    Agent agent;
    UndockAction undock;
    Start(undock, agent);
    for (int i = 0; i < 5; ++i)
        undock.Update(0.0f);
    EXPECT_EQ(agent.Count("deploy"), 1);
    EXPECT_TRUE(undock.IsActive());
    EXPECT_FALSE(undock.IsDone());
    agent.undocked = true;
    EXPECT_TRUE(undock.IsDone());
}

TEST(UnitActions, LandingOnTheCarrierByUnitKindAndSlot)
{
    struct Case {
        ActionAgent::UnitKind kind;
        int slot;
        bool record;
        float y;
        bool failed;
    } const cases[] = {{ActionAgent::RizirUnit, 3, true, 0.0f, false},
                       {ActionAgent::RoriduUnit, 5, true, 320.0f, false},
                       {ActionAgent::RoriduUnit, 7, true, 320.0f, false},
                       {ActionAgent::RoriduUnit, 2, true, -320.0f, false},
                       {ActionAgent::OtherUnit, 3, true, 0.0f, true},
                       {ActionAgent::RizirUnit, 3, false, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " slot " + std::to_string(c.slot));
        Agent agent;
        agent.kind = c.kind;
        agent.slot = c.slot;
        agent.record = c.record;
        CarrierLandAction land;
        Start(land, agent);
        EXPECT_EQ(land.HasFailed(), c.failed);
        EXPECT_TRUE(land.IsActive());
        if (c.failed) {
            // Finished before it moves.
            EXPECT_TRUE(land.IsDone());
            land.Update(0.0f);
            EXPECT_EQ(agent.Count("move"), 0);
            continue;
        }
        EXPECT_EQ(land.GetLandingPoint().y, c.y);
        land.Update(0.0f);
        EXPECT_EQ(agent.destination.y, c.y);
        EXPECT_FALSE(land.IsDone());
        // Arrived: the carrier is asked once to take the unit in.
        agent.doneTokens.insert(land.GetToken());
        land.Update(0.0f);
        land.Update(0.0f);
        EXPECT_EQ(agent.Count("take in"), 1);
        EXPECT_TRUE(land.IsDone());
        EXPECT_TRUE(agent.tokens.empty());
    }
}

TEST(UnitActions, HelpTakesAPositionTheAllyOffersOrFails)
{
    Agent agent;
    Target ally;
    HelpAction help(&ally);
    Start(help, agent);
    agent.ready = false;
    help.Update(0.0f);
    EXPECT_FALSE(help.IsDone());
    agent.ready = true;
    agent.helpPositions = {qlr::Vector3(1.0f, 2.0f, 3.0f)};
    help.Update(0.0f);
    EXPECT_EQ(agent.Count("attack point"), 1);
    EXPECT_FALSE(help.IsDone());
    agent.helpPositions.clear();
    help.Update(0.0f);
    EXPECT_TRUE(help.HasFailed() && help.IsDone());
}

TEST(UnitActions, ReplenishingTakesItsKindFromTheSupplierAndEndsWhenFull)
{
    struct Case {
        int flags;
        std::uint32_t kind;
        bool dropped;
    } const cases[] = {{1 | 2 | 4, 2, false}, {2 | 4, 1, false}, {4, 0, false}, {0, 2, true}, {-1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Agent agent;
        Target supplier;
        supplier.supplyFlags = c.flags;
        ReplenishAction replenish(&supplier);
        Start(replenish, agent);
        EXPECT_EQ(replenish.GetSupplyKind(), c.kind);
        EXPECT_EQ(replenish.IsDone(), c.dropped);
    }
    Agent agent;
    Target supplier;
    supplier.supplyFlags = 2;
    supplier.position = qlr::Vector3(5.0f, 0.0f, 0.0f);
    ReplenishAction replenish(&supplier);
    Start(replenish, agent);
    ASSERT_EQ(agent.tokens.size(), 1u);
    replenish.Update(0.0f);
    EXPECT_EQ(agent.destination.x, 5.0f);
    agent.doneTokens = agent.tokens;
    replenish.Update(0.0f);
    EXPECT_EQ(agent.Count("serve"), 1);
    EXPECT_TRUE(agent.suppressed[0]);
    EXPECT_FALSE(replenish.IsDone());
    agent.second = 1.0f;
    EXPECT_TRUE(replenish.IsDone());
    // Leaving the service releases the unit.
    agent.second = 0.5f;
    agent.inService = false;
    EXPECT_TRUE(replenish.IsDone());
    EXPECT_EQ(agent.Count("release"), 1);
    replenish.Stop();
    EXPECT_FALSE(agent.suppressed[0]);
    // Ended before arriving: the token goes.
    ReplenishAction early(&supplier);
    Start(early, agent);
    EXPECT_EQ(agent.tokens.size(), 1u);
    early.Stop();
    EXPECT_TRUE(agent.tokens.empty());
}

TEST(UnitActions, HackOrBuildByWhatTheBuildingTakes)
{
    struct Case {
        bool builder;
        int supply;
        int waitState;
        const char* act;
    } const cases[] = {{true, -1, 1, "build"}, {false, 4, 2, "serve"}, {false, -1, 2, "hack"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        Agent agent;
        Target building;
        building.acceptsBuilder = c.builder;
        building.supplyFlags = c.supply;
        building.state = c.waitState;
        HackBuildAction action(&building);
        Start(action, agent);
        EXPECT_EQ(action.IsByOwner(), c.builder);
        EXPECT_FALSE(action.IsDone());
        agent.doneTokens = agent.tokens;
        action.Update(0.0f);
        EXPECT_EQ(agent.Count(c.act), 1);
        EXPECT_TRUE(agent.suppressed[0] && agent.suppressed[1]);
        building.state = 3;
        EXPECT_TRUE(action.IsDone());
        action.Stop();
        EXPECT_FALSE(agent.suppressed[0] || agent.suppressed[1]);
    }
}

TEST(UnitActions, TokensArePositiveAndActivationRestartsTheMovement)
{
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t token = AgentAction::TakeToken();
        EXPECT_GT(token, 0u);
        EXPECT_LE(token, 0x7FFFFFFFu);
    }
    Agent agent;
    TurnAction turn(qlr::Vector3(0.0f, 1.0f, 0.0f));
    Start(turn, agent);
    EXPECT_TRUE(turn.IsRunning());
    EXPECT_EQ(agent.Count("restart"), 1);
    turn.Stop();
    EXPECT_FALSE(turn.IsRunning());
}

namespace {

// A plan's actions saved as objects of type "AIGL" named by class, and read
// back by class name.
class PlanReader : public qlr::SerializeInputAdapter, public game::AnchorResolver {
public:
    PlanReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        // The entities the plan's targets point at.
        if (type == AgentAction::TAG_INSTANCE) {
            targets.push_back(std::make_unique<Target>());
            return targets.back().get();
        }
        if (type != AgentAction::TAG_ACTION)
            return nullptr;
        actions.push_back(AgentAction::Create(className));
        return actions.back().get();
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (object && type == AgentAction::TAG_ACTION)
            static_cast<UnitAction*>(object)->Read(*this);
    }
    ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        if (!vouch || tag != AgentAction::TAG_INSTANCE)
            return nullptr;
        for (const auto& target : targets)
            if (target.get() == object)
                return target.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<AgentAction>> actions;
    std::vector<std::unique_ptr<Target>> targets;
    bool vouch = true;
};

std::vector<unsigned char> SavePlan(const std::vector<UnitAction*>& plan, const void* entity = nullptr)
{
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        if (entity) {
            out.BeginObject(AgentAction::TAG_INSTANCE, "Target", entity);
            out.EndObject();
        }
        for (UnitAction* action : plan) {
            out.BeginObject(AgentAction::TAG_ACTION, action->GetTypeName(), action);
            action->Write(out);
            out.EndObject();
        }
        EXPECT_TRUE(out.Close());
    }
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

} // namespace

TEST(UnitActions, APlanIsSavedAndReadBackByClassName)
{
    Agent agent;
    Target cargo;
    TurnAction turn(qlr::Vector3(0.0f, 1.0f, 0.0f));
    UndockAction undock;
    CarrierLandAction land;
    agent.kind = ActionAgent::RoriduUnit;
    agent.slot = 5;
    Start(land, agent);
    undock.SetAgent(&agent);
    undock.Update(0.0f);
    RizirGrabAction grab(&cargo);
    // The save names the action classes it may make.
    for (const char* name : {"TurnAction", "UndockAction", "CarrierLandAction", "RizirGrabAction", "Target"})
        if (!qlr::SerializeFactory::IsRegistered(name))
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    const std::vector<unsigned char> bytes = SavePlan({&turn, &undock, &land, &grab}, static_cast<ReferenceAnchor*>(&cargo));

    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    PlanReader reader(&input, pool.get());
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    reader.RestoreAllObjects();
    ASSERT_EQ(reader.actions.size(), 4u);
    std::vector<std::string> names;
    for (const auto& action : reader.actions) {
        ASSERT_NE(action, nullptr);
        names.push_back(action->GetTypeName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TurnAction", "UndockAction", "CarrierLandAction", "RizirGrabAction"}));
    EXPECT_EQ(static_cast<TurnAction&>(*reader.actions[0]).GetDirection().y, 1.0f);
    EXPECT_FALSE(static_cast<UndockAction&>(*reader.actions[1]).IsPending());
    auto& landed = static_cast<CarrierLandAction&>(*reader.actions[2]);
    EXPECT_TRUE(landed.IsRunning());
    EXPECT_FALSE(landed.IsAsRizir());
    EXPECT_EQ(landed.GetLandingPoint().y, 320.0f);
    EXPECT_EQ(landed.GetToken(), land.GetToken());
    // The cargo comes back as the entity the reader made for it.
    ASSERT_EQ(reader.targets.size(), 1u);
    std::vector<qlr::Vector3> points;
    Agent other;
    static_cast<AgentAction&>(*reader.actions[3]).SetAgent(&other);
    reader.targets[0]->position = qlr::Vector3(4.0f, 0.0f, 0.0f);
    ASSERT_TRUE(reader.actions[3]->GetWaypoints(points));
    EXPECT_EQ(points.back().x, 4.0f);
    // Saved again, the same bytes but for the cargo's address.
    std::vector<UnitAction*> again;
    for (const auto& action : reader.actions)
        again.push_back(action.get());
    EXPECT_EQ(SavePlan({again[0], again[1], again[2]}), SavePlan({&turn, &undock, &land}));
    // A reader that does not vouch for the stored objects gives no target.
    {
        qlr::MemoryBuffer copy;
        copy.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
        copy.Seek(0);
        qlr::CMemoryInputStream stream(&copy);
        PlanReader doubtful(&stream, pool.get());
        doubtful.vouch = false;
        ASSERT_TRUE(doubtful.IsValid() && doubtful.CreateAllObjects());
        doubtful.RestoreAllObjects();
        ASSERT_EQ(doubtful.actions.size(), 4u);
        EXPECT_TRUE(doubtful.actions[3]->IsDone()) << "a grab without its cargo is over";
    }
    EXPECT_EQ(AgentAction::Create("NoSuchAction"), nullptr);
    for (const char* name : {"FollowTask", "AttackAction", "CarrierLandAction", "HelpAction", "TurnAction",
                             "UndockAction", "ReplenishAction", "HackBuildAction", "RizirGrabAction"})
        EXPECT_STREQ(AgentAction::Create(name)->GetTypeName(), name);
    qlr::g_pStatic = saved;
}
