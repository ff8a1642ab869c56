// A squad of two ordered along a route and then to wait: the leader's plan
// ends both in order, the game's AI sink tells each action done and then
// the plan left empty, and the squad's arrival with how far the member
// stands from its slot.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIEventListener.h"
#include "AILib/FormationLibrary.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/AI/GameAIEventListener.h"
#include "support/ai_layers.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

// A pair: the leader's slot, and one 100 behind it.
constexpr const char* kSquadFormations = R"(<?xml version="1.0"?>
<formations>
  <formation id="0" coherence="2.0">
    <slot x="0" y="0" z="0"/>
    <slot x="-100" y="0" z="0"/>
  </formation>
</formations>
)";

// A unit's body, named, facing +x.
struct SquadBody : tideai::AIEntityFace {
    explicit SquadBody(std::string name) : name(std::move(name)) {}
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = velocity;
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return name.c_str(); }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
    std::string name;
};

// The unit's drive: heads for the request's first waypoint (its point once
// none is left) at 200 units a second, and tells the request's move
// reached within 4 of its point.
struct SquadDrive : ControlProcessor {
    explicit SquadDrive(SquadBody& body) : body(body) {}
    void Process(ChannelOwner& owner, ControlInput& input, ControlOutput&, float timeSlice) override
    {
        auto& request = static_cast<MoveTarget&>(input);
        auto& object = static_cast<Object&>(owner);
        body.velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        if (request.GetMode() != MoveTarget::kModePoint)
            return;
        const qlr::Vector3 to =
            request.GetWaypoints().Count() > 0 ? request.GetWaypoints()[0] : request.GetPoint();
        qlr::Vector3 way = to - body.position;
        way.z = 0.0f;
        const float length = way.Length();
        const float step = 200.0f * timeSlice;
        if (length > 0.0f) {
            body.velocity = way * (200.0f / length);
            body.position = length <= step ? to : body.position + way * (step / length);
        }
        object.RefreshSnapshot();
        const qlr::Vector3 left = request.GetPoint() - body.position;
        if (request.GetMoveId() >= 0 && left.x * left.x + left.y * left.y < 16.0f)
            object.MarkMoveReached(request.GetMoveId());
    }
    SquadBody& body;
};

struct SquadMember {
    SquadMember(const std::string& name, int type, const qlr::Vector3& at) : body(name)
    {
        body.position = at;
        object = new Object(type, &body);
        object->SetFlag(Object::kActive, true);
        auto* motion = new ControlChannel(ControlChannel::kMotion);
        motion->SetInput(std::make_unique<MoveTarget>());
        motion->SetOutput(std::make_unique<MotionOutput>());
        motion->SetProcessor(std::make_unique<SquadDrive>(body));
        object->AddChannel(motion);
        handler = new SingleObjectHandler(object);
        object->SetHandler(handler);
    }
    ~SquadMember()
    {
        object->Detach();
        object->ReleaseReference();
    }
    SquadMember(const SquadMember&) = delete;
    SquadMember& operator=(const SquadMember&) = delete;

    SquadBody body;
    Object* object = nullptr;
    SingleObjectHandler* handler = nullptr;
};

// What the game's listener hears, in order.
struct SquadHeard : game::GameAIEventListener {
    void NotifyActionDone(Object* owner, qlr::Instance*) override { lines.push_back("done " + NameOf(owner)); }
    void NotifyPlanEmpty(Object* owner) override { lines.push_back("empty " + NameOf(owner)); }
    static std::string NameOf(Object* owner)
    {
        const tideai::AIEntityFace* entity = owner ? owner->GetEntity() : nullptr;
        return entity ? entity->GetName() : "-";
    }
    std::vector<std::string> lines;
};

TEST(SquadOrders, ARouteThenAWaitEndInOrderAndTheSquadArrivesInFormation)
{
    TempFolder folder;
    fsfix::Write(folder.File("scripts/formations.xml"), kSquadFormations);
    FormationLibrary library(folder.File("scripts/formations.xml"));
    ailayers::AIWorld ai;
    auto owned = std::make_unique<SquadHeard>();
    SquadHeard& heard = *owned;
    ai.manager->SetEventSink(std::move(owned));
    RouteInst* route = new RouteInst(nullptr, "Run");
    route->AddNode("A", qlr::Vector3(300.0f, 500.0f, 0.0f));
    route->AddNode("B", qlr::Vector3(600.0f, 500.0f, 0.0f));
    route->AddNode("C", qlr::Vector3(800.0f, 500.0f, 0.0f));
    ASSERT_TRUE(ai.manager->AddRoute(route));

    std::deque<SquadMember> members;
    members.emplace_back("Lead", 1, qlr::Vector3(300.0f, 500.0f, 0.0f));
    members.emplace_back("Wing", 2, qlr::Vector3(150.0f, 500.0f, 0.0f));
    auto* squad = new SquadHandler(library);
    for (SquadMember& member : members)
        ASSERT_TRUE(member.handler->SetParent(squad));
    ASSERT_TRUE(squad->Build(-1));
    ASSERT_EQ(SquadHeard::NameOf(squad->GetLeader()), "Lead");

    LogCapture log;
    float t = 0.0f;
    ai.SetTime(t);
    squad->PlanAction(new RouteFollowAction(route, true, false, nullptr, nullptr), true, false);
    // The wait counts from its taking into the plan: 4 s, past the route's
    // end (500 units at 200 a second), so the member closes up meanwhile.
    squad->PlanAction(new WaitAction(4000.0f), true, false);
    // 0.05 s frames for 6 s (the route, the wait and more), each as the
    // manager steps them: the squad, then the units' channels.
    for (int frame = 0; frame < 120; ++frame) {
        t += 50.0f;
        ai.SetTime(t);
        squad->Update(0.05f);
        for (SquadMember& member : members)
            member.object->Update(t, 0.05f);
    }
    EXPECT_FALSE(squad->HasActions());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"done Lead", "done Lead", "empty Lead"}));
    std::vector<std::string> told;
    for (const std::string& line : log.lines)
        if (line.find("AI action done") != std::string::npos || line.find("AI squad") != std::string::npos)
            told.push_back(line);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "0 AI action done: RouteFollowAction of Lead");
    EXPECT_EQ(told[1], "0 AI action done: WaitAction of Lead");
    EXPECT_EQ(told[2].rfind("0 AI squad Lead arrived in formation: max slot error ", 0), 0u) << told[2];
    // The leader stands at the route's end; the member, led ahead of its
    // slot (100 behind) while the leader moved, stopped with it, no further
    // off than it was led.
    EXPECT_NEAR(members[0].body.position.x, 800.0f, 4.0f);
    EXPECT_NEAR(members[1].body.position.x, 700.0f + SquadHandler::kLeadDistance, 4.0f);
    EXPECT_NEAR(members[1].body.position.y, 500.0f, 1.0f);
    EXPECT_LE(squad->GetMaxSlotError(), SquadHandler::kLeadDistance + 4.0f);
    EXPECT_GT(squad->GetMaxSlotError(), 0.0f);
}

} // namespace
