// The follow task over an AI object the test plays: the formation places of
// a leader's group, the catch-up of a ground follower far behind, holding
// and running, the small-leader and air rules, the combat help, the group
// table with its full group, and the task saved and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Control/FollowAgent.h"
#include "ZeveDed/Control/FollowGroup.h"
#include "ZeveDed/Control/FollowTask.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "support/log_capture.h"

using game::FollowAgent;
using game::FollowGroup;
using game::FollowTask;
using game::ReferenceAnchor;

namespace {

struct Leader : ReferenceAnchor {
    std::uint32_t id = 100;
    int aiClass = 3;
    bool dead = false, busy = false;
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    qlr::Vector3 navigation{0.0f, 0.0f, 0.0f};
};

// The follower: what the task told it is noted, what it asks is set. Every
// point of the navigation graph is usable unless `blocked` says otherwise.
class Follower : public FollowAgent {
public:
    std::uint32_t id = 1;
    int aiClass = 3, movement = MOVEMENT_GROUND;
    bool large = false, canMove = true, controller = true, idle = false, mayEngage = false;
    float topSpeed = 100.0f;
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    bool (*blocked)(const qlr::Vector3&) = nullptr;

    // What it was told.
    std::vector<std::string> calls;
    std::vector<qlr::Vector3> moves;
    float speedFactor = -1.0f;
    bool holdingBit = false, ran = false;
    qlr::Vector3 followPoint{0.0f, 0.0f, 0.0f};
    float followValue = 0.0f;
    float targetRange = 0.0f;
    struct Query {
        qlr::Vector3 point;
        float radius;
    };
    std::vector<Query> queries;

    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
    void NewFrame()
    {
        calls.clear();
        moves.clear();
        queries.clear();
        speedFactor = -1.0f;
        ran = false;
    }

    std::uint32_t GetSelfId() override { return id; }
    int GetClass() override { return aiClass; }
    int GetMovement() override { return movement; }
    bool IsLargeKind() override { return large; }
    float GetTopSpeed() override { return topSpeed; }
    qlr::Vector3 GetPosition() override { return position; }
    bool CanMove() override { return canMove; }
    bool HasMoveController() override { return controller; }
    void StopMoveController() override { calls.push_back("stop"); }
    void ResumeMoveController() override { calls.push_back("resume"); }
    void SetHoldingBit(bool on) override { holdingBit = on; }
    void MoveTo(const qlr::Vector3& point) override { moves.push_back(point); }
    void SetSpeedFactor(float factor) override { speedFactor = factor; }
    void Run() override { ran = true; }
    void SetFollowPoint(const qlr::Vector3& point, float value) override
    {
        followPoint = point;
        followValue = value;
    }
    bool IsCombatIdle() override { return idle; }
    bool MayEngage() override { return mayEngage; }
    void TakeOverEngagement(ReferenceAnchor*) override { calls.push_back("take over"); }
    void AddLeaderTargets(ReferenceAnchor*, float range) override
    {
        calls.push_back("targets");
        targetRange = range;
    }
    std::uint32_t GetObjectId(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->id; }
    bool IsDead(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->dead; }
    int GetClassOf(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->aiClass; }
    qlr::Vector3 GetPositionOf(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->position; }
    qlr::Vector3 GetVelocityOf(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->velocity; }
    // The leader faces +y: its side axis is -x, so a place behind it and
    // to its side lies at (-side, -behind).
    void GetAxesOf(ReferenceAnchor*, qlr::Vector3& forward, qlr::Vector3& side, qlr::Vector3& up) override
    {
        forward = qlr::Vector3(0.0f, 1.0f, 0.0f);
        side = qlr::Vector3(-1.0f, 0.0f, 0.0f);
        up = qlr::Vector3(0.0f, 0.0f, 1.0f);
    }
    qlr::Vector3 GetNavigationVectorOf(ReferenceAnchor* object) override
    {
        return static_cast<Leader*>(object)->navigation;
    }
    bool IsCombatBusy(ReferenceAnchor* object) override { return static_cast<Leader*>(object)->busy; }
    bool FindUsablePoint(const qlr::Vector3& point, float radius, float, qlr::Vector3& found) override
    {
        queries.push_back({point, radius});
        if (blocked && blocked(point))
            return false;
        found = point;
        return true;
    }
    int RandomInt(int) override { return 1; }
    float RandomUnit() override { return 0.0f; }
};

bool SamePoint(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

std::string Text(const qlr::Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

TEST(FollowTask, MembersFiveApartShareAFormationRow)
{
    Leader leader;
    struct Case {
        const char* what;
        int movement;
        bool large;
        qlr::Vector3 places[6]; // by member index, with the leader facing +y
    } cases[] = {
        {"ground", FollowAgent::MOVEMENT_GROUND, false,
         {qlr::Vector3(-320.0f, -320.0f, 0.0f), qlr::Vector3(320.0f, -480.0f, 0.0f), qlr::Vector3(0.0f, -800.0f, 0.0f),
          qlr::Vector3(-640.0f, -960.0f, 0.0f), qlr::Vector3(640.0f, -1120.0f, 0.0f),
          qlr::Vector3(-320.0f, -320.0f, 0.0f)}},
        {"ground, large kind", FollowAgent::MOVEMENT_GROUND, true,
         {qlr::Vector3(-320.0f, -720.0f, 0.0f), qlr::Vector3(320.0f, -720.0f, 0.0f), qlr::Vector3(0.0f, -720.0f, 0.0f),
          qlr::Vector3(-640.0f, -720.0f, 0.0f), qlr::Vector3(640.0f, -720.0f, 0.0f),
          qlr::Vector3(-320.0f, -720.0f, 0.0f)}},
        {"air", FollowAgent::MOVEMENT_AIR, false,
         {qlr::Vector3(-640.0f, -640.0f, 640.0f), qlr::Vector3(640.0f, -640.0f, 640.0f),
          qlr::Vector3(0.0f, -1280.0f, 1280.0f), qlr::Vector3(-1280.0f, -1280.0f, 1280.0f),
          qlr::Vector3(1280.0f, -1280.0f, 1280.0f), qlr::Vector3(-640.0f, -640.0f, 640.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Follower followers[6];
        std::vector<std::unique_ptr<FollowTask>> tasks;
        for (int i = 0; i < 6; ++i) {
            followers[i].id = std::uint32_t(i + 1);
            followers[i].movement = c.movement;
            followers[i].large = c.large;
            followers[i].position = qlr::Vector3(0.0f, -1000.0f, 0.0f);
            tasks.push_back(std::make_unique<FollowTask>(&leader));
            tasks.back()->SetFollowAgent(&followers[i]);
            tasks.back()->Start();
        }
        FollowGroup* group = FollowGroup::Find(leader.id);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetCount(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(tasks[std::size_t(i)]->GetGroup(), group);
            EXPECT_EQ(group->IndexOf(std::uint32_t(i + 1)), i);
            tasks[std::size_t(i)]->Update(0.1f);
            EXPECT_TRUE(SamePoint(tasks[std::size_t(i)]->GetTarget(), c.places[i]))
                << "member " << i << ": " << Text(tasks[std::size_t(i)]->GetTarget());
            EXPECT_FLOAT_EQ(tasks[std::size_t(i)]->GetRetargetTime(), FollowTask::kRetargetTime);
        }
        // An air follower's place is snapped within 1280, a ground one's
        // tested where it stands.
        EXPECT_FLOAT_EQ(followers[0].queries.at(0).radius, c.movement == FollowAgent::MOVEMENT_AIR ? 1280.0f : 0.0f);
        tasks.clear();
        EXPECT_EQ(FollowGroup::Find(leader.id), nullptr);
    }
}

TEST(FollowTask, AGroundFollowerFarBehindHeadsForTheLeaderFirst)
{
    Leader leader;
    leader.position = qlr::Vector3(100.0f, 100.0f, 0.0f);
    struct Case {
        float behind; // distance from the leader along -y
        qlr::Vector3 target;
        float radius;
    } cases[] = {
        {1401.0f, qlr::Vector3(100.0f, 100.0f, 0.0f), 960.0f},
        {5000.0f, qlr::Vector3(100.0f, 100.0f, 0.0f), 960.0f},
        {1399.0f, qlr::Vector3(-220.0f, -220.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        Follower follower;
        follower.position = qlr::Vector3(100.0f, 100.0f - c.behind, 0.0f);
        FollowTask task(&leader);
        task.SetFollowAgent(&follower);
        task.Start();
        task.Update(0.1f);
        EXPECT_TRUE(SamePoint(task.GetTarget(), c.target)) << c.behind << ": " << Text(task.GetTarget());
        ASSERT_FALSE(follower.queries.empty());
        EXPECT_FLOAT_EQ(follower.queries[0].radius, c.radius) << c.behind;
        ASSERT_EQ(follower.moves.size(), 1u) << c.behind;
        EXPECT_TRUE(SamePoint(follower.moves[0], c.target)) << c.behind;
    }
}

TEST(FollowTask, AGroundPlaceSlidesToTheOtherSideUntilItIsUsable)
{
    Leader leader;
    Follower follower;
    follower.position = qlr::Vector3(0.0f, -1000.0f, 0.0f);
    // Member 0's row: 320 aside (x -320 here) blocked until the place is
    // at most 160 aside: blend 0.5, then 0.75 towards 128 on the other side.
    follower.blocked = [](const qlr::Vector3& p) { return p.x < -100.0f && p.x > -400.0f; };
    FollowTask task(&leader);
    task.SetFollowAgent(&follower);
    task.Start();
    task.Update(0.1f);
    // 320 + (-128 - 320) * 0.5 = 96 aside: usable at the third try.
    EXPECT_EQ(follower.queries.size(), 3u);
    EXPECT_TRUE(SamePoint(task.GetTarget(), qlr::Vector3(-96.0f, -320.0f, 0.0f))) << Text(task.GetTarget());

    // Nothing usable at radius 0: the row's place snapped within 640.
    Follower stuck;
    stuck.position = follower.position;
    stuck.id = 2;
    stuck.blocked = [](const qlr::Vector3&) { return true; };
    FollowTask none(&leader);
    none.SetFollowAgent(&stuck);
    none.Start();
    none.Update(0.1f);
    ASSERT_EQ(stuck.queries.size(), 7u);
    EXPECT_FLOAT_EQ(stuck.queries[6].radius, 640.0f);
    // Member 1's row (480 behind, 320 to the other side).
    EXPECT_TRUE(SamePoint(stuck.queries[6].point, qlr::Vector3(320.0f, -480.0f, 0.0f))) << Text(stuck.queries[6].point);
    EXPECT_TRUE(SamePoint(none.GetTarget(), qlr::Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(stuck.moves.empty());
}

TEST(FollowTask, AFollowerAtItsPlaceHoldsAndRunsWhenFarBehind)
{
    Leader leader;
    Follower follower;
    follower.position = qlr::Vector3(0.0f, -1000.0f, 0.0f);
    FollowTask task(&leader);
    task.SetFollowAgent(&follower);
    task.Start();
    // Away from its place: the held controller is resumed once.
    EXPECT_TRUE(task.IsHolding());
    task.Update(0.1f);
    EXPECT_EQ(follower.Count("resume"), 1);
    EXPECT_FALSE(task.IsHolding());
    EXPECT_FALSE(task.HasArrived());
    // At its place (-320, -320): it arrives, stops its controller and
    // raises its holding bit.
    follower.NewFrame();
    follower.position = qlr::Vector3(-300.0f, -300.0f, 0.0f);
    task.Update(0.1f);
    EXPECT_TRUE(task.HasArrived());
    EXPECT_TRUE(task.IsHolding());
    EXPECT_TRUE(follower.holdingBit);
    EXPECT_EQ(follower.Count("stop"), 1);
    EXPECT_TRUE(follower.moves.empty());
    follower.NewFrame();
    task.Update(0.1f);
    EXPECT_EQ(follower.Count("stop"), 0);
    // Ending the task clears the bit and leaves the group.
    task.Stop();
    EXPECT_FALSE(follower.holdingBit);
    EXPECT_EQ(task.GetGroup()->GetCount(), 0u);
    task.Resume();
    EXPECT_EQ(task.GetGroup()->GetCount(), 1u);
    // Started again after an end, it is a member again, once.
    task.Stop();
    task.Start();
    task.Start();
    EXPECT_EQ(task.GetGroup()->GetCount(), 1u);
    EXPECT_EQ(task.GetGroup()->IndexOf(follower.id), 0);

    // Running, group rule (r 480): starts past 5 r x 0.6 = 1440 from the
    // place (-320, -320), stops under 1.5 r = 720; the leader's speed is
    // matched within 2 r of it.
    Leader other;
    other.id = 101;
    other.velocity = qlr::Vector3(0.0f, 50.0f, 0.0f);
    struct Case {
        float x; // the follower at (x, -320)
        bool wasRunning;
        bool running;
        float speedFactor;
    } cases[] = {
        {1200.0f, false, true, -1.0f}, // 1520 from its place, 1242 from the leader
        {1100.0f, false, false, -1.0f},
        {1100.0f, true, true, -1.0f},
        {300.0f, true, false, 0.5f}, // 620 from its place, 438 from the leader
    };
    for (const Case& c : cases) {
        Follower runner;
        runner.id = 7;
        FollowTask running(&other);
        running.SetFollowAgent(&runner);
        running.Start();
        if (c.wasRunning) {
            runner.position = qlr::Vector3(1200.0f, -320.0f, 0.0f);
            running.Update(0.1f);
            ASSERT_TRUE(running.IsToldToRun());
        }
        runner.NewFrame();
        runner.position = qlr::Vector3(c.x, -320.0f, 0.0f);
        running.Update(0.1f);
        EXPECT_FALSE(running.HasArrived()) << c.x;
        EXPECT_EQ(running.IsToldToRun(), c.running) << c.x << " after running " << c.wasRunning;
        EXPECT_EQ(runner.ran, c.running) << c.x;
        EXPECT_FLOAT_EQ(runner.speedFactor, c.speedFactor) << c.x;
        running.Stop();
    }
}

TEST(FollowTask, ASmallLeaderIsFollowedToItsSideAndRunUpTo)
{
    Leader leader;
    leader.aiClass = 2;
    leader.position = qlr::Vector3(1000.0f, 0.0f, 0.0f);
    // A follower of class 3 heads for the leader itself; it runs past
    // 5 r = 1600 and holds within 32 of its target.
    struct Case {
        float distance;
        bool running;
    } cases[] = {{1700.0f, true}, {1500.0f, false}};
    for (const Case& c : cases) {
        Follower follower;
        follower.position = qlr::Vector3(1000.0f - c.distance, 0.0f, 0.0f);
        FollowTask task(&leader);
        task.SetFollowAgent(&follower);
        task.Start();
        task.Update(0.1f);
        EXPECT_TRUE(SamePoint(task.GetTarget(), leader.position));
        EXPECT_EQ(task.IsToldToRun(), c.running) << c.distance;
        follower.NewFrame();
        follower.position = qlr::Vector3(980.0f, 0.0f, 0.0f);
        task.Update(0.1f);
        EXPECT_TRUE(task.IsHolding()) << c.distance;
        EXPECT_EQ(follower.Count("stop"), 1) << c.distance;
    }

    // A follower of class 2 takes a random place r = 160 out along the
    // leader's movement vector turned by quadrant 1 (90 degrees); a leader
    // that stops moving clears it.
    Follower small;
    small.aiClass = 2;
    small.position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    leader.navigation = qlr::Vector3(1.0f, 0.0f, 0.0f) * 10.0f;
    leader.velocity = qlr::Vector3(3.0f, 0.0f, 0.0f);
    FollowTask task(&leader);
    task.SetFollowAgent(&small);
    task.Update(0.1f);
    EXPECT_TRUE(task.IsLeaderMoving());
    EXPECT_TRUE(SamePoint(task.GetTarget(), qlr::Vector3(1000.0f, 1600.0f, 0.0f))) << Text(task.GetTarget());
    ASSERT_EQ(small.queries.size(), 1u);
    EXPECT_FLOAT_EQ(small.queries[0].radius, 80.0f);
    leader.velocity = qlr::Vector3(1.0f, 0.0f, 0.0f);
    leader.navigation = qlr::Vector3(0.0f, 2.0f, 0.0f);
    small.NewFrame();
    task.Update(0.1f);
    EXPECT_FALSE(task.IsLeaderMoving());
    // Within 4 of zero: the leader's forward axis (+y), turned to -x.
    EXPECT_TRUE(SamePoint(task.GetTarget(), qlr::Vector3(840.0f, 0.0f, 0.0f))) << Text(task.GetTarget());
}

TEST(FollowTask, AnAirFollowerClosesOnAFlyingLeader)
{
    Leader leader;
    leader.aiClass = 4;
    leader.velocity = qlr::Vector3(0.0f, 100.0f, 0.0f);
    // r 1280; the speed factor falls from 0.8 x leader / top speed at r
    // to 0 at 2 r; running from past 5 r until under 1.5 r.
    struct Case {
        float distance;
        bool moves;
        float speedFactor;
        bool running;
    } cases[] = {
        {1280.0f, false, -1.0f, false},
        {1920.0f, true, 0.4f, false},
        {7000.0f, true, -1.0f, true},
    };
    for (const Case& c : cases) {
        Follower follower;
        follower.aiClass = 4;
        follower.movement = FollowAgent::MOVEMENT_AIR;
        follower.position = qlr::Vector3(c.distance, 0.0f, 0.0f);
        FollowTask task(&leader);
        task.SetFollowAgent(&follower);
        task.Start();
        task.Update(0.1f);
        EXPECT_EQ(follower.moves.size(), c.moves ? 1u : 0u) << c.distance;
        EXPECT_NEAR(follower.speedFactor, c.speedFactor, 1e-5f) << c.distance;
        EXPECT_EQ(task.IsToldToRun(), c.running) << c.distance;
        EXPECT_FLOAT_EQ(follower.followValue, c.moves ? 6400.0f : 0.0f) << c.distance;
    }
}

TEST(FollowTask, AnIdleFollowerTakesOverTheLeadersFight)
{
    Leader leader;
    struct Case {
        bool idle, mayEngage, leaderBusy;
        const char* call;
    } cases[] = {
        {true, true, true, "take over"},
        {true, true, false, "targets"},
        {false, true, true, ""},
        {true, false, false, ""},
    };
    for (const Case& c : cases) {
        Follower follower;
        follower.idle = c.idle;
        follower.mayEngage = c.mayEngage;
        follower.canMove = false;
        leader.busy = c.leaderBusy;
        FollowTask task(&leader);
        task.SetFollowAgent(&follower);
        task.Update(0.1f);
        EXPECT_EQ(follower.Count("take over") + follower.Count("targets"), *c.call ? 1 : 0) << c.call;
        if (*c.call) {
            EXPECT_EQ(follower.Count(c.call), 1);
        }
        if (std::string(c.call) == "targets") {
            EXPECT_FLOAT_EQ(follower.targetRange, 15000.0f);
        }
        EXPECT_TRUE(follower.moves.empty());
    }
}

TEST(FollowTask, WithoutALivingLeaderTheTaskIsDone)
{
    Follower follower;
    auto leader = std::make_unique<Leader>();
    leader->position = qlr::Vector3(5.0f, 6.0f, 7.0f);
    FollowTask task(leader.get());
    task.SetFollowAgent(&follower);
    EXPECT_FALSE(task.IsDone());
    std::vector<qlr::Vector3> points;
    EXPECT_TRUE(task.GetWaypoints(points));
    EXPECT_TRUE(SamePoint(task.GetDestination(), leader->position));
    std::unique_ptr<UnitAction> copy = task.Clone();
    EXPECT_EQ(static_cast<FollowTask&>(*copy).GetLeader(), leader.get());
    leader->dead = true;
    EXPECT_TRUE(task.IsDone());
    EXPECT_TRUE(SamePoint(task.GetDestination(), qlr::Vector3(0.0f, 0.0f, 0.0f)));
    leader->dead = false;
    leader.reset();
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(task.GetLeader(), nullptr);
    points.clear();
    EXPECT_FALSE(task.GetWaypoints(points));
    task.Update(0.1f);
    EXPECT_TRUE(follower.moves.empty());
}

TEST(FollowGroup, MembersJoinInOrderAndTheLastTakesALeaversPlace)
{
    FollowGroup* group = FollowGroup::GetOrCreate(500);
    EXPECT_EQ(FollowGroup::Find(500), group);
    EXPECT_EQ(FollowGroup::GetOrCreate(500), group); // a second reference
    EXPECT_NE(FollowGroup::GetOrCreate(501), group);
    FollowGroup::Find(501)->Release();
    EXPECT_EQ(FollowGroup::Find(501), nullptr);
    for (std::uint32_t id : {11u, 12u, 13u, 14u, 12u})
        EXPECT_TRUE(group->AddMember(id));
    EXPECT_EQ(group->GetCount(), 4u);
    EXPECT_EQ(group->RemoveMember(12), 3u);
    EXPECT_EQ(group->IndexOf(14), 1);
    EXPECT_EQ(group->IndexOf(12), -1);
    EXPECT_EQ(group->RemoveMember(99), 3u);

    // Room for 8: a ninth is refused, with one warning for the group.
    LogCapture log;
    for (std::uint32_t id = 20; id < 25; ++id)
        EXPECT_TRUE(group->AddMember(id));
    EXPECT_EQ(group->GetCount(), 8u);
    EXPECT_FALSE(group->AddMember(30));
    EXPECT_FALSE(group->AddMember(31));
    EXPECT_EQ(group->IndexOf(30), -1);
    EXPECT_EQ(group->GetCount(), 8u);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("!!! ") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    group->Release();
    EXPECT_EQ(FollowGroup::Find(500), group);
    group->Release();
    EXPECT_EQ(FollowGroup::Find(500), nullptr);
}

// The task saved inside a save whose reader vouches for the leader it made.
class FollowReader : public qlr::SerializeInputAdapter, public game::AnchorResolver {
public:
    FollowReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char*) override
    {
        if (type == game::AgentAction::TAG_AIOBJECT) {
            leader = std::make_unique<Leader>();
            return leader.get();
        }
        if (type != game::AgentAction::TAG_ACTION)
            return nullptr;
        task = std::make_unique<FollowTask>();
        return task.get();
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (object && type == game::AgentAction::TAG_ACTION)
            static_cast<FollowTask*>(object)->Read(*this);
    }
    ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        return tag == game::AgentAction::TAG_AIOBJECT && object == leader.get() ? leader.get() : nullptr;
    }
    std::unique_ptr<Leader> leader;
    std::unique_ptr<FollowTask> task;
};

TEST(FollowTask, ASaveKeepsTheLeaderReferenceAndTheFlags)
{
    Leader leader;
    Follower follower;
    follower.position = qlr::Vector3(1200.0f, -320.0f, 0.0f);
    FollowTask task(&leader);
    task.SetFollowAgent(&follower);
    task.Start();
    task.Update(0.1f);
    ASSERT_TRUE(task.IsToldToRun());
    for (const char* name : {"FollowTask", "Leader"})
        if (!qlr::SerializeFactory::IsRegistered(name))
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        out.BeginObject(game::AgentAction::TAG_AIOBJECT, "Leader", static_cast<ReferenceAnchor*>(&leader));
        out.EndObject();
        out.BeginObject(game::AgentAction::TAG_ACTION, task.GetTypeName(), &task);
        task.Write(out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    FollowReader reader(&input, pool.get());
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    reader.RestoreAllObjects();
    qlr::g_pStatic = saved;
    ASSERT_NE(reader.task, nullptr);
    EXPECT_EQ(reader.task->GetLeader(), reader.leader.get());
    EXPECT_TRUE(reader.task->IsToldToRun());
    EXPECT_FALSE(reader.task->HasArrived());
    EXPECT_FALSE(reader.task->IsHolding());
    EXPECT_FALSE(reader.task->IsLeaderMoving());
    EXPECT_TRUE(SamePoint(reader.task->GetTarget(), task.GetTarget()));
    // The group is not saved: it is joined when the task starts.
    EXPECT_EQ(reader.task->GetGroup(), nullptr);
}

} // namespace
