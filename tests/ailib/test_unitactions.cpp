// The idle, wait, movement and route actions on a unit of the AI: what each
// writes into the unit's motion request, when it is done, how moves merge,
// how a route is taken (start node, direction, end node, closed and
// back-and-forth routes), the Rizir's hover, a unit driven to its
// destination by its motion controller until the move's ticket ends the
// action, the movement notice on the game's deferred calls (withdrawn with
// the unit), and each class's save record read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/memory_save.h"
#include "../support/plan_save.h"
#include "AILib/AIActionMaker.h"
#include "AILib/AIPlan.h"
#include "AILib/AIUnitFace.h"
#include "AILib/IRouteFollowAction.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/IdleAction.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/RizirHooverAction.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "AILib/SoldierIdleAction.h"
#include "AILib/UnitReadyAction.h"
#include "AILib/UnitSelectAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/WaypointSteering.h"
#include "AILib/UnitAI/ActionPlanResolver.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_callqueue.h"

namespace {

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

// The game unit behind an AI object, as the actions see it.
struct ActionUnit : ailayers::TestEntity, tideai::AIUnitFace {
    ~ActionUnit() override
    {
        // The unit's calls go with it.
        if (calls)
            calls->FlushCalls(this);
    }
    void AutoAdjustFlightLevel(bool on) override { autoLevel = on; }
    bool IsHumanOwned() const override { return human; }
    void NotifyUnitReady() override { ++readyNotices; }
    void OnMovementComplete() override { ++movementNotices; }
    qlr::CallQueue* GetDeferredCalls() const override { return calls; }
    void* GetDeferredKey() override { return this; }

    bool autoLevel = true;
    bool human = false;
    int readyNotices = 0;
    int movementNotices = 0;
    qlr::CallQueue* calls = nullptr;
};

// A unit with a motion channel steered by waypoint steering, its
// navigation info and its plan.
class ActionFixture {
public:
    explicit ActionFixture(ailayers::AIWorld& ai, const qlr::Vector3& at = kZero, int movementClass = 2) : ai(ai)
    {
        info.movementKind = movementClass;
        info.arrivalScale = 100.0f;
        entity = std::make_unique<ActionUnit>();
        entity->position = at;
        entity->calls = &calls;
        object = new Object(1, entity.get());
        object->SetNavigationProfile(&info);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        auto controller = std::make_unique<MotionController>();
        controller->GetPlanner().AddModifier(std::make_unique<WaypointSteering>(*object));
        channel->SetProcessor(std::move(controller));
        object->AddChannel(channel);
        object->SetFlag(Object::kActive, true);
        plan.emplace(object);
    }
    ~ActionFixture()
    {
        plan.reset();
        if (object) {
            object->Detach();
            object->ReleaseReference();
        }
    }
    ActionFixture(const ActionFixture&) = delete;
    ActionFixture& operator=(const ActionFixture&) = delete;

    MoveTarget& Request() { return *static_cast<MoveTarget*>(object->GetChannel(ControlChannel::kMotion)->GetInput()); }
    MotionOutput& Answer()
    {
        return *static_cast<MotionOutput*>(object->GetChannel(ControlChannel::kMotion)->GetOutput());
    }
    // The plan takes the action at the end of its queue.
    template <class A> A* Queue(std::unique_ptr<A> action)
    {
        A* raw = action.get();
        plan->Append(std::move(action));
        return raw;
    }
    void MoveTo(const qlr::Vector3& at)
    {
        entity->position = at;
        object->RefreshSnapshot();
    }

    ailayers::AIWorld& ai;
    NavigationInfo info;
    qlr::CallQueue calls;
    std::unique_ptr<ActionUnit> entity;
    Object* object = nullptr;
    std::optional<AIPlan> plan;
};

// A, B, C (and D) along x, 1000 apart.
std::unique_ptr<RouteInst> MakeRoute(const char* name, int nodes, bool ring, bool pingPong)
{
    auto route = std::make_unique<RouteInst>(nullptr, name);
    const char* const names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < nodes; ++i)
        route->AddNode(names[i], qlr::Vector3(1000.0f * float(i), 0.0f, 0.0f));
    if (ring)
        route->CloseRing();
    route->SetPingPong(pingPong);
    return route;
}

// A route node as a test tells it apart: by its name.
std::string NodeName(const RouteNode* node)
{
    return node ? node->GetName() : "(none)";
}

// An object as a test tells it apart: by its serial (-1 for none).
long long SerialOf(const Object* object)
{
    return object ? static_cast<long long>(object->GetSerial()) : -1;
}

std::vector<float> Xs(const std::vector<qlr::Vector3>& points)
{
    std::vector<float> xs;
    for (const qlr::Vector3& p : points)
        xs.push_back(p.x);
    return xs;
}

std::vector<float> Xs(const qlr::Array<qlr::Vector3>& points)
{
    std::vector<float> xs;
    for (const qlr::Vector3& p : points)
        xs.push_back(p.x);
    return xs;
}

} // namespace

namespace {

TEST(WaitActionTest, DoneOnceItsDurationPassedSinceThePlanTookIt)
{
    ailayers::AIWorld ai;
    struct Case {
        float duration;
        float checkedAt;
        bool done;
    };
    // Taken at 1000.
    const Case cases[] = {{0.0f, 1000.0f, true}, {500.0f, 1499.0f, false}, {500.0f, 1500.0f, true},
                          {500.0f, 9000.0f, true}, {-1.0f, 1000.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        SCOPED_TRACE(c.checkedAt);
        ActionFixture unit(ai);
        ai.SetTime(1000.0f);
        WaitAction* wait = unit.Queue(std::make_unique<WaitAction>(c.duration));
        EXPECT_EQ(wait->GetStartTime(), 1000.0f);
        ai.SetTime(c.checkedAt);
        EXPECT_EQ(wait->IsDone(), c.done);
        EXPECT_EQ(wait->IsActive(), !c.done);
    }
}

TEST(WaitActionTest, ACopyOfAQueuedWaitStartsAgainAndOneOfAFreeWaitKeepsItsStart)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai);
    ai.SetTime(1000.0f);
    WaitAction* queued = unit.Queue(std::make_unique<WaitAction>(500.0f));
    ai.SetTime(1400.0f);

    std::unique_ptr<UnitAction> again = queued->Clone();
    auto* restarted = static_cast<WaitAction*>(again.get());
    EXPECT_FALSE(restarted->KeepsStart());
    EXPECT_EQ(restarted->GetStartTime(), 1000.0f);
    unit.Queue(std::unique_ptr<WaitAction>(static_cast<WaitAction*>(again.release())));
    EXPECT_EQ(restarted->GetStartTime(), 1400.0f);

    WaitAction free(500.0f);
    std::unique_ptr<UnitAction> kept = free.Clone();
    auto* keeping = static_cast<WaitAction*>(kept.get());
    EXPECT_TRUE(keeping->KeepsStart());
    unit.Queue(std::unique_ptr<WaitAction>(static_cast<WaitAction*>(kept.release())));
    EXPECT_EQ(keeping->GetStartTime(), 0.0f);
    EXPECT_TRUE(keeping->IsDone());
}

TEST(MoveMergeTest, AMoveFollowedByOneOfTheSameClassMergesIntoIt)
{
    struct Case {
        const char* what;
        bool firstDirect;
        bool secondDirect;
        bool merges;
    };
    const Case cases[] = {
        {"move then move", false, false, true},
        {"direct then direct", true, true, true},
        {"move then direct", false, true, false},
        {"direct then move", true, false, false},
    };
    const auto make = [](bool direct, float x) -> std::unique_ptr<WPMoveAction> {
        if (direct)
            return std::make_unique<IWPMoveAction>(qlr::Vector3(x, 0.0f, 0.0f));
        return std::make_unique<WPMoveAction>(qlr::Vector3(x, 0.0f, 0.0f));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<WPMoveAction> a = make(c.firstDirect, 300.0f);
        a->AddWaypoint(qlr::Vector3(100.0f, 0.0f, 0.0f));
        a->AddWaypoint(qlr::Vector3(200.0f, 0.0f, 0.0f));
        std::unique_ptr<WPMoveAction> b = make(c.secondDirect, 600.0f);
        b->AddWaypoint(qlr::Vector3(500.0f, 0.0f, 0.0f));
        AIGoal* result = a->Merge(b.get());
        if (!c.merges) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(Xs(b->GetPendingWaypoints()), std::vector<float>({500.0f}));
            continue;
        }
        ASSERT_NE(result, nullptr);
        // The merge answers the second move (ending at 600), not the first (at 300).
        EXPECT_EQ(static_cast<WPMoveAction*>(result)->GetEndPoint().x, 600.0f);
        EXPECT_EQ(Xs(b->GetPendingWaypoints()), std::vector<float>({100.0f, 200.0f, 300.0f, 500.0f}));
        EXPECT_EQ(b->GetEndPoint().x, 600.0f);
        // The absorbed move keeps its own points.
        EXPECT_EQ(Xs(a->GetPendingWaypoints()), std::vector<float>({100.0f, 200.0f}));
    }
    // Nothing else merges.
    WPMoveAction move(qlr::Vector3(1.0f, 0.0f, 0.0f));
    WaitAction wait(1.0f);
    EXPECT_EQ(move.Merge(&wait), nullptr);
}

TEST(MoveActionTest, WaypointsDestinationAndTheRequest)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto owned = std::make_unique<WPMoveAction>(qlr::Vector3(3000.0f, 0.0f, 0.0f));
    owned->AddWaypoint(qlr::Vector3(100.0f, 0.0f, 0.0f));
    owned->AddWaypoint(qlr::Vector3(1000.0f, 0.0f, 0.0f));
    // Before it runs, its waypoints and destination are what is left.
    std::vector<qlr::Vector3> points;
    EXPECT_TRUE(owned->GetWaypoints(points));
    EXPECT_EQ(Xs(points), std::vector<float>({100.0f, 1000.0f, 3000.0f}));
    EXPECT_EQ(owned->GetDestination().x, 100.0f);
    WPMoveAction* move = unit.Queue(std::move(owned));
    EXPECT_GE(move->GetTicket(), 0);

    // The first waypoint lies within 160 of the unit: passed.
    move->Update(0.05f);
    EXPECT_EQ(unit.Request().GetPoint().x, 3000.0f);
    EXPECT_EQ(Xs(unit.Request().GetWaypoints()), std::vector<float>({1000.0f}));
    EXPECT_EQ(unit.Request().GetMoveId(), move->GetTicket());
    EXPECT_FALSE(unit.Request().IsFresh());
    EXPECT_TRUE(unit.Request().UsesPath());
    EXPECT_FALSE(move->IsNearGoal());
    unit.MoveTo(qlr::Vector3(500.0f, 0.0f, 0.0f));
    EXPECT_TRUE(move->IsNearGoal());

    EXPECT_TRUE(move->AdvanceWaypoint());
    EXPECT_FALSE(move->AdvanceWaypoint());
    EXPECT_EQ(move->GetDestination().x, 3000.0f);

    // The direct move steers without path finding.
    unit.Request().Reset();
    auto* straight = unit.Queue(std::make_unique<IWPMoveAction>(qlr::Vector3(50.0f, 0.0f, 0.0f)));
    straight->Update(0.05f);
    EXPECT_FALSE(unit.Request().UsesPath());
    EXPECT_EQ(unit.Request().GetPoint().x, 50.0f);
}

TEST(MoveActionTest, AMoveToTheOriginEndsWithoutMoving)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(500.0f, 500.0f, 0.0f));
    WPMoveAction* move = unit.Queue(std::make_unique<WPMoveAction>(kZero));
    EXPECT_TRUE(move->IsDone());
    EXPECT_EQ(unit.calls.GetCallCount(), 0u);
}

} // namespace

namespace {

TEST(RouteFollowTest, WhereARouteIsTakenAndWhatItsPointsAre)
{
    struct Case {
        const char* what;
        int nodes;
        bool ring;
        bool pingPong;
        bool forward;
        int start; // -1: none
        int end;   // -1: none
        int current; // -1: none
        bool finished;
        bool repeats;
        std::vector<float> points;
        float target;
    };
    const Case cases[] = {
        {"forward from the first", 3, false, false, true, -1, -1, 0, false, false, {0.0f, 1000.0f}, 2000.0f},
        {"forward from a start node", 3, false, false, true, 1, -1, 1, false, false, {1000.0f}, 2000.0f},
        {"backward without a start node starts before the last", 3, false, false, false, -1, -1, 1, false, false,
         {1000.0f}, 0.0f},
        {"backward from the last", 3, false, false, false, 2, -1, 2, false, false, {2000.0f, 1000.0f}, 0.0f},
        {"an end node cuts the points", 4, false, false, true, -1, 2, 0, false, false, {0.0f}, 1000.0f},
        {"an end node next to the start leaves only the start", 4, false, false, true, 1, 2, 1, false, false, {},
         1000.0f},
        {"a ring goes round to its first node", 3, true, false, true, -1, -1, 0, false, true,
         {0.0f, 1000.0f, 2000.0f}, 0.0f},
        {"a ring backward", 3, true, false, false, 2, -1, 2, false, true, {2000.0f, 1000.0f}, 0.0f},
        {"back and forth repeats", 3, false, true, true, -1, -1, 0, false, true, {0.0f, 1000.0f}, 2000.0f},
        {"one node backward has nothing to follow", 1, false, false, false, -1, -1, -1, true, false, {}, 0.0f},
        {"one node forward", 1, false, false, true, -1, -1, 0, false, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ailayers::AIWorld ai;
        ActionFixture unit(ai, qlr::Vector3(0.0f, 500.0f, 0.0f));
        const auto route = MakeRoute("patrol", c.nodes, c.ring, c.pingPong);
        auto* follow = unit.Queue(std::make_unique<RouteFollowAction>(route.get(), c.forward, true,
                                                                      route->GetNode(c.start), route->GetNode(c.end)));
        EXPECT_EQ(NodeName(follow->GetCursor().node), NodeName(route->GetNode(c.current)));
        EXPECT_EQ(SerialOf(follow->GetCursor().owner), SerialOf(unit.object));
        EXPECT_EQ(follow->IsFinished(), c.finished);
        EXPECT_EQ(follow->Repeats(), c.repeats);
        follow->Update(0.05f);
        EXPECT_EQ(Xs(follow->GetPoints()), c.points);
        EXPECT_EQ(follow->GetTargetPoint().x, c.target);
        EXPECT_EQ(Xs(unit.Request().GetWaypoints()), c.points);
        EXPECT_EQ(unit.Request().GetPoint().x, c.target);
        EXPECT_EQ(unit.Request().GetMoveId(), follow->GetTicket());
        EXPECT_TRUE(unit.Request().UsesPath());
        // A route with nothing to follow ends at its first check.
        EXPECT_EQ(follow->IsDone(), c.finished);
    }
}

TEST(RouteFollowTest, ClosedAndBackAndForthRoutesStartAgainEachTimeTheyArrive)
{
    struct Case {
        const char* what;
        bool ring;
        bool pingPong;
        bool forward;
        int restart;
    };
    const Case cases[] = {
        {"a ring forward restarts at the first node", true, false, true, 0},
        {"a ring backward restarts at the last node", true, false, false, 2},
        {"back and forth forward", false, true, true, 0},
        {"back and forth backward", false, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ailayers::AIWorld ai;
        ActionFixture unit(ai);
        const auto route = MakeRoute("loop", 3, c.ring, c.pingPong);
        auto* follow = unit.Queue(
            std::make_unique<RouteFollowAction>(route.get(), c.forward, false, route->GetNode(1), nullptr));
        for (int lap = 0; lap < 3; ++lap) {
            follow->Update(0.05f);
            EXPECT_FALSE(follow->IsDone());
            unit.object->MarkMoveReached(follow->GetTicket());
            EXPECT_FALSE(follow->IsDone());
            EXPECT_EQ(NodeName(follow->GetCursor().node), NodeName(route->GetNode(c.restart)));
            EXPECT_TRUE(follow->NeedsRebuild());
            EXPECT_FALSE(unit.object->IsMoveReached(follow->GetTicket()));
        }
    }
    // An open route ends when its ticket is reached.
    ailayers::AIWorld ai;
    ActionFixture unit(ai);
    const auto route = MakeRoute("open", 3, false, false);
    auto* follow = unit.Queue(std::make_unique<RouteFollowAction>(route.get(), true, false, nullptr, nullptr));
    follow->Update(0.05f);
    unit.object->MarkMoveReached(follow->GetTicket());
    EXPECT_TRUE(follow->IsDone());
}

TEST(RouteFollowTest, TheDirectVariantAndAnAircraftsFlightLevel)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai);
    const auto route = MakeRoute("direct", 3, false, false);
    auto* follow = unit.Queue(std::make_unique<IRouteFollowAction>(route.get(), true, false, nullptr, nullptr));
    follow->Start();
    EXPECT_FALSE(unit.entity->autoLevel);
    follow->Update(0.05f);
    EXPECT_FALSE(unit.Request().UsesPath());
    EXPECT_EQ(unit.Request().GetPoint().x, 2000.0f);
    follow->Stop();
    EXPECT_TRUE(unit.entity->autoLevel);
    EXPECT_FALSE(follow->IsRunning());

    // A copy of a queued route action goes on from where it stands.
    std::unique_ptr<UnitAction> copy = follow->Clone();
    auto* going = static_cast<RouteFollowAction*>(copy.get());
    EXPECT_STREQ(copy->GetTypeName(), "IRouteFollowAction");
    EXPECT_TRUE(going->KeepsCursor());
    EXPECT_EQ(NodeName(going->GetCursor().node), NodeName(follow->GetCursor().node));
    EXPECT_EQ(Xs(going->GetPoints()), Xs(follow->GetPoints()));
    RouteFollowAction free(route.get(), false, true, route->GetNode(2), nullptr);
    std::unique_ptr<UnitAction> fresh = free.Clone();
    EXPECT_FALSE(static_cast<RouteFollowAction*>(fresh.get())->KeepsCursor());
    EXPECT_TRUE(static_cast<RouteFollowAction*>(fresh.get())->GetExtraFlag());
}

TEST(IdleActionTest, HoldsWhereItBecameCurrent)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(300.0f, 400.0f, 0.0f));
    auto* idle = unit.Queue(std::make_unique<IdleAction>());
    unit.object->SetIdle(false);
    idle->Start();
    EXPECT_TRUE(idle->IsRunning());
    EXPECT_TRUE(unit.object->HasFlag(Object::kIdle));
    EXPECT_EQ(idle->GetIdlePoint().x, 300.0f);
    unit.MoveTo(qlr::Vector3(900.0f, 400.0f, 0.0f));
    idle->Update(0.05f);
    EXPECT_EQ(unit.Request().GetActionCentre().x, 300.0f);
    EXPECT_EQ(unit.Request().GetActionRadius(), std::numeric_limits<float>::max());
    EXPECT_FALSE(idle->IsDone());
    idle->Stop();
    EXPECT_FALSE(unit.object->HasFlag(Object::kIdle));
    EXPECT_EQ(idle->GetIdlePoint(), kZero);
}

TEST(RizirHooverTest, CirclesClockwiseAndDescendsAtMost320ASecond)
{
    struct Case {
        const char* what;
        qlr::Vector3 at;
        bool human;
        bool disabled;
        bool steers;
        float goalZ;
    };
    // The Rizir starts hovering at (0, 0, 1880) facing +y: the centre is
    // (0, 2000, 1480).
    const float slice = 0.25f;
    const Case cases[] = {
        {"400 above the circle: descends by 320 a second", qlr::Vector3(0.0f, 0.0f, 1880.0f), false, false, true,
         1880.0f - 320.0f * slice},
        {"320 above: the circle's height", qlr::Vector3(0.0f, 0.0f, 1800.0f), false, false, true, 1480.0f},
        {"below: the circle's height", qlr::Vector3(0.0f, 0.0f, 1000.0f), false, false, true, 1480.0f},
        {"the human player's Rizir holds its point", qlr::Vector3(0.0f, 0.0f, 1880.0f), true, false, false, 0.0f},
        {"a disabled hover holds its point", qlr::Vector3(0.0f, 0.0f, 1880.0f), false, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ailayers::AIWorld ai;
        ActionFixture unit(ai, qlr::Vector3(0.0f, 0.0f, 1880.0f));
        unit.entity->human = c.human;
        unit.entity->autoLevel = false;
        auto* hover = unit.Queue(std::make_unique<RizirHooverAction>());
        hover->SetHoverDisabled(c.disabled);
        hover->Start();
        EXPECT_TRUE(unit.entity->autoLevel);
        EXPECT_TRUE(hover->IsCircling());
        EXPECT_NEAR(hover->GetCentre().x, 0.0f, 1e-3f);
        EXPECT_NEAR(hover->GetCentre().y, 2000.0f, 1e-3f);
        EXPECT_EQ(hover->GetCentre().z, 1480.0f);
        unit.MoveTo(c.at);
        hover->Update(slice);
        EXPECT_EQ(unit.Request().GetActionCentre().z, 1880.0f);
        if (!c.steers) {
            EXPECT_EQ(unit.Request().GetMode(), MoveTarget::kModeNone);
            continue;
        }
        // Bearing from the centre: -90 degrees, 15 less and round: 255.
        const float bearing = 255.0f * 3.14159265f / 180.0f;
        EXPECT_NEAR(hover->GetBearing(), bearing, 1e-4f);
        const qlr::Vector3 goal = unit.Request().GetPoint();
        EXPECT_NEAR(goal.x, 2000.0f * std::cos(bearing), 0.05f);
        EXPECT_NEAR(goal.y, 2000.0f + 2000.0f * std::sin(bearing), 0.05f);
        EXPECT_EQ(goal.z, c.goalZ);
        EXPECT_FALSE(unit.Request().UsesPath());
        EXPECT_TRUE(unit.Request().IsFresh());
        // The goal lies clockwise of the Rizir seen from above.
        EXPECT_LT(goal.x, 0.0f);
        hover->Stop();
        EXPECT_FALSE(hover->IsCircling());
        EXPECT_FALSE(unit.entity->autoLevel);
    }
}

// A surface that reaches the given height around one point (x-y, within
// 100), asked by every query.
struct Tower : NavShape {
    Tower(const qlr::Vector3& at, float top) : at(at), top(top) {}
    void Stamp(qlr::Entity*, const qlr::AAB&, bool) override {}
    void StampEntity(qlr::Entity*, bool) override {}
    void StampEntityLowered(qlr::Entity*, float) override {}
    bool GetHeight(const qlr::Vector3& point, float& height, const NavUnit*) const override
    {
        if (std::fabs(point.x - at.x) > 100.0f || std::fabs(point.y - at.y) > 100.0f)
            return false;
        height = top;
        return true;
    }
    void IntersectSegment(SegmentHit&, const qlr::Vector3&, const qlr::Vector3&) const override {}
    bool IsGlobal() const override { return true; }
    qlr::AAB GetWorldBox() const override { return qlr::AAB(at.x, at.y, 0.0f, at.x, at.y, top); }
    qlr::Vector3 at;
    float top;
};

TEST(RizirHooverTest, TheCentreRisesAboveTheShapesBeneathIt)
{
    struct Case {
        const char* what;
        qlr::Vector3 tower;
        float top;
        float centreZ;
    };
    const Case cases[] = {
        {"a tower under the centre above 1480", qlr::Vector3(0.0f, 2000.0f, 0.0f), 2600.0f, 2600.0f},
        {"a tower under the centre below 1480", qlr::Vector3(0.0f, 2000.0f, 0.0f), 900.0f, 1480.0f},
        {"a tower elsewhere", qlr::Vector3(3000.0f, 0.0f, 0.0f), 2600.0f, 1480.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ailayers::AIWorld ai;
        ASSERT_NE(ai.manager->GetNavShapes(), nullptr);
        ai.manager->GetNavShapes()->Add(std::make_unique<Tower>(c.tower, c.top));
        ActionFixture unit(ai, qlr::Vector3(0.0f, 0.0f, 100.0f));
        auto* hover = unit.Queue(std::make_unique<RizirHooverAction>());
        hover->Start();
        EXPECT_EQ(hover->GetCentre().z, c.centreZ);
    }
}

TEST(OneTickActionsTest, SelectAndReadyAreDoneAfterOneUpdate)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai);
    auto* select = unit.Queue(std::make_unique<UnitSelectAction>());
    auto* ready = unit.Queue(std::make_unique<UnitReadyAction>());
    EXPECT_FALSE(select->IsDone());
    EXPECT_FALSE(ready->IsDone());
    select->Update(0.05f);
    ready->Update(0.05f);
    EXPECT_TRUE(select->IsDone());
    EXPECT_TRUE(ready->IsDone());
    EXPECT_EQ(unit.entity->readyNotices, 1);
    std::unique_ptr<UnitAction> again = ready->Clone();
    EXPECT_FALSE(again->IsDone());

    auto* soldier = unit.Queue(std::make_unique<SoldierIdleAction>());
    EXPECT_EQ(SerialOf(soldier->GetSoldier()), SerialOf(unit.object));
    auto* soldierUnit = dynamic_cast<ActionUnit*>(soldier->GetUnit());
    ASSERT_NE(soldierUnit, nullptr);
    EXPECT_EQ(soldierUnit->position, unit.entity->position);
    EXPECT_EQ(soldierUnit->readyNotices, 1);
    EXPECT_FALSE(soldier->IsDone());
}

} // namespace

namespace {

// Steps the unit as the AI update does: the plan runs its action, the
// channel plans the motion, and the unit moves by the planned velocity.
void Step(ActionFixture& unit, float t, float slice)
{
    unit.ai.SetTime(t);
    unit.plan->Update(slice);
    unit.object->GetChannel(ControlChannel::kMotion)->Update(*unit.object, slice);
    unit.MoveTo(unit.entity->position + unit.Answer().GetState().velocity * slice);
}

TEST(MoveActionTest, TheMotionControllerTakesTheUnitThereAndTheTicketEndsTheMove)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(100.0f, 100.0f, 0.0f));
    unit.Answer().GetState().speedScale = 400.0f;
    auto move = std::make_unique<WPMoveAction>(qlr::Vector3(2000.0f, 100.0f, 0.0f));
    move->AddWaypoint(qlr::Vector3(1000.0f, 900.0f, 0.0f));
    const int ticket = unit.Queue(std::move(move))->GetTicket();
    bool passedWaypoint = false;
    int steps = 0;
    for (float t = 0.0f; steps < 1000 && unit.plan->HasActions(); ++steps, t += 50.0f) {
        Step(unit, t, 0.05f);
        passedWaypoint |= qlr::Vector3::Distance(unit.entity->position, qlr::Vector3(1000.0f, 900.0f, 0.0f)) < 200.0f;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_TRUE(passedWaypoint);
    EXPECT_LT(qlr::Vector3::Distance(unit.entity->position, qlr::Vector3(2000.0f, 100.0f, 0.0f)), 160.0f);
    // The ticket left the unit's moves with the action.
    EXPECT_FALSE(unit.object->IsMoveReached(ticket));
    // The plan's last order: the unit hears of it once the deferred calls
    // run.
    EXPECT_EQ(unit.entity->movementNotices, 0);
    EXPECT_EQ(unit.calls.GetCallCount(), 1u);
    unit.calls.Execute();
    EXPECT_EQ(unit.entity->movementNotices, 1);
}

TEST(MoveActionTest, OnlyThePlansLastOrderPostsTheMovementNotice)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai);
    auto* first = unit.Queue(std::make_unique<WPMoveAction>(qlr::Vector3(500.0f, 0.0f, 0.0f)));
    unit.Queue(std::make_unique<WaitAction>(1000.0f));
    unit.object->MarkMoveReached(first->GetTicket());
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(unit.calls.GetCallCount(), 0u);
}

TEST(MoveActionTest, TheMovementNoticeGoesWithTheUnitAndSkipsAnObjectThatLeftIt)
{
    ailayers::AIWorld ai;
    {
        // The unit goes before the calls run: its notice is withdrawn.
        qlr::CallQueue calls;
        auto unit = std::make_unique<ActionFixture>(ai);
        unit->entity->calls = &calls;
        auto* move = unit->Queue(std::make_unique<WPMoveAction>(qlr::Vector3(500.0f, 0.0f, 0.0f)));
        unit->object->MarkMoveReached(move->GetTicket());
        EXPECT_TRUE(move->IsDone());
        EXPECT_EQ(calls.GetCallCount(), 1u);
        unit.reset();
        EXPECT_EQ(calls.GetCallCount(), 0u);
        calls.Execute();
    }
    {
        // The AI object let its unit go: the notice finds no unit to tell.
        ActionFixture unit(ai);
        auto* move = unit.Queue(std::make_unique<WPMoveAction>(qlr::Vector3(500.0f, 0.0f, 0.0f)));
        unit.object->MarkMoveReached(move->GetTicket());
        EXPECT_TRUE(move->IsDone());
        unit.object->Detach();
        unit.calls.Execute();
        EXPECT_EQ(unit.entity->movementNotices, 0);
    }
}

TEST(RouteFollowTest, AUnitFollowsARouteToTheNodeBeforeItsEndNode)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(0.0f, 300.0f, 0.0f));
    unit.Answer().GetState().speedScale = 400.0f;
    const auto route = MakeRoute("march", 4, false, false);
    unit.Queue(std::make_unique<IRouteFollowAction>(route.get(), true, false, nullptr, route->GetNode(3)));
    int steps = 0;
    for (float t = 0.0f; steps < 2000 && unit.plan->HasActions(); ++steps, t += 50.0f)
        Step(unit, t, 0.05f);
    EXPECT_LT(steps, 2000);
    EXPECT_LT(qlr::Vector3::Distance(unit.entity->position, route->GetNode(2)->GetPosition()), 160.0f);
}

} // namespace

namespace {

// A save of one action: written by its own Write, read back into the
// action the maker makes of its type name, the plan references resolving
// to the reading unit's plan.
class ActionSave {
public:
    static constexpr qlr::uint SAVE = qlr::MakeTypeCode('S', 'A', 'V', 'E');

    ActionSave() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
        for (const char* name : {"AIPlan", "IdleAction", "RizirHooverAction", "WaitAction", "SoldierIdleAction", "UnitSelectAction",
                                 "UnitReadyAction", "WPMoveAction", "IWPMoveAction", "RouteFollowAction",
                                 "IRouteFollowAction"})
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    }
    ~ActionSave()
    {
        qlr::SerializeFactory::Clear();
        qlr::g_pStatic = m_saved;
    }
    ActionSave(const ActionSave&) = delete;
    ActionSave& operator=(const ActionSave&) = delete;

    bool Save(const UnitAction& action)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        qlr::CMemoryOutputStream stream(m_buffer.get());
        qlr::SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        // The plan the action's record refers to, as an object of the save.
        out.BeginObject(AIGoal::TAG_PLAN, "AIPlan", action.GetPlan());
        out.EndObject();
        out.BeginObject(AIGoal::TAG_GOAL, action.GetTypeName(), &action);
        action.Write(out);
        out.EndObject();
        return out.Close();
    }
    // The restored action, read for the plan; null when the save does not
    // read back.
    std::unique_ptr<UnitAction> Load(AIPlan& plan)
    {
        m_buffer->Seek(0);
        qlr::CMemoryInputStream input(m_buffer.get());
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        Reader reader(&input, readPool.get(), plan);
        if (!reader.IsValid() || !reader.CreateAllObjects())
            return nullptr;
        reader.RestoreAllObjects();
        return std::move(reader.made);
    }

private:
    class Reader : public qlr::SerializeInputAdapter, public ActionPlanResolver {
    public:
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, AIPlan& plan)
            : qlr::SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_plan(plan)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char* className) override
        {
            if (className && std::strcmp(className, "AIPlan") == 0)
                return static_cast<ActionPlan*>(&m_plan);
            made = AIActionMaker().Create(className);
            return made.get();
        }
        void RestoreObject(void* object, qlr::uint, const char*) override
        {
            if (object && object == made.get())
                made->Read(*this);
        }
        ActionPlan* ResolveActionPlan(void*) override { return &m_plan; }

        std::unique_ptr<UnitAction> made;

    private:
        AIPlan& m_plan;
    };

    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
    std::unique_ptr<qlr::MemoryBuffer> m_buffer;
};

// Writes the action and reads it back for the other unit's plan.
template <class A> std::unique_ptr<A> RoundTrip(const A& action, ActionFixture& reading)
{
    ActionSave save;
    EXPECT_TRUE(save.Save(action));
    std::unique_ptr<UnitAction> back = save.Load(*reading.plan);
    EXPECT_NE(back, nullptr);
    if (!back)
        return nullptr;
    EXPECT_STREQ(back->GetTypeName(), action.GetTypeName());
    EXPECT_EQ(back->GetKind(), action.GetKind());
    EXPECT_EQ(back->GetState(), action.GetState());
    EXPECT_EQ(back->GetPlan(), reading.plan ? &*reading.plan : nullptr);
    back->PostLoad();
    auto* typed = dynamic_cast<A*>(back.get());
    EXPECT_NE(typed, nullptr);
    if (!typed)
        return nullptr;
    back.release();
    return std::unique_ptr<A>(typed);
}

TEST(UnitActionSaveTest, EveryClassComesBackWithItsKindStateAndFields)
{
    ailayers::AIWorld ai;
    ActionFixture unit(ai, qlr::Vector3(100.0f, 200.0f, 1900.0f));
    ActionFixture restored(ai);

    {
        auto* idle = unit.Queue(std::make_unique<IdleAction>());
        idle->Start();
        auto back = RoundTrip(*idle, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKind(), 0);
        EXPECT_TRUE(back->IsRunning());
        EXPECT_EQ(back->GetIdlePoint(), idle->GetIdlePoint());
    }
    {
        // The default action that is not current: queued, not running.
        unit.plan->SetDefaultAction(std::make_unique<RizirHooverAction>());
        auto* hover = static_cast<RizirHooverAction*>(unit.plan->GetDefaultAction());
        hover->Start();
        hover->Update(0.1f);
        hover->SetHoverDisabled(true);
        hover->Stop();
        auto back = RoundTrip(*hover, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsQueued());
        EXPECT_FALSE(back->IsRunning());
        EXPECT_FALSE(back->IsCircling());
        EXPECT_TRUE(back->IsHoverDisabled());
        EXPECT_EQ(back->GetBearing(), hover->GetBearing());
        EXPECT_EQ(back->GetCentre(), hover->GetCentre());
    }
    {
        ai.SetTime(2500.0f);
        auto* wait = unit.Queue(std::make_unique<WaitAction>(750.0f));
        auto back = RoundTrip(*wait, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDuration(), 750.0f);
        EXPECT_EQ(back->GetStartTime(), 2500.0f);
        EXPECT_FALSE(back->KeepsStart());
    }
    {
        auto* select = unit.Queue(std::make_unique<UnitSelectAction>());
        select->Update(0.1f);
        auto* ready = unit.Queue(std::make_unique<UnitReadyAction>());
        auto* soldier = unit.Queue(std::make_unique<SoldierIdleAction>());
        EXPECT_TRUE(RoundTrip(*select, restored)->IsDone());
        EXPECT_FALSE(RoundTrip(*ready, restored)->IsDone());
        auto back = RoundTrip(*soldier, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetSoldier(), nullptr);
    }
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        std::unique_ptr<WPMoveAction> made = direct ? std::make_unique<IWPMoveAction>(qlr::Vector3(900.0f, 0.0f, 0.0f))
                                                    : std::make_unique<WPMoveAction>(qlr::Vector3(900.0f, 0.0f, 0.0f));
        made->AddWaypoint(qlr::Vector3(400.0f, 50.0f, 0.0f));
        made->AddWaypoint(qlr::Vector3(600.0f, 70.0f, 0.0f));
        WPMoveAction* move = unit.Queue(std::move(made));
        unit.object->MarkMoveReached(move->GetTicket());
        auto back = RoundTrip(*move, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKind(), 1);
        EXPECT_EQ(back->GetEndPoint().x, 900.0f);
        EXPECT_EQ(Xs(back->GetPendingWaypoints()), std::vector<float>({400.0f, 600.0f}));
        EXPECT_EQ(back->GetTicket(), move->GetTicket());
        // The reading unit holds the ticket, reached as it was.
        EXPECT_TRUE(restored.object->IsMoveReached(move->GetTicket()));
    }
}

TEST(UnitActionSaveTest, ARestoredRouteActionFindsItsRouteOnceTheSaveIsRead)
{
    ailayers::AIWorld ai;
    auto* route = MakeRoute("patrol", 4, false, true).release();
    ASSERT_TRUE(ai.manager->AddRoute(route));
    ActionFixture unit(ai);
    ActionFixture restored(ai);
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        std::unique_ptr<RouteFollowAction> made =
            direct ? std::make_unique<IRouteFollowAction>(route, false, true, route->GetNode(3), route->GetNode(0))
                   : std::make_unique<RouteFollowAction>(route, false, true, route->GetNode(3), route->GetNode(0));
        RouteFollowAction* follow = unit.Queue(std::move(made));
        follow->Start();
        follow->Update(0.05f);
        auto back = RoundTrip(*follow, restored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKind(), 1);
        ASSERT_NE(back->GetRoute(), nullptr);
        EXPECT_EQ(back->GetRoute()->GetName(), "patrol");
        EXPECT_EQ(NodeName(back->GetStartNode()), "D");
        EXPECT_EQ(NodeName(back->GetEndNode()), "A");
        EXPECT_EQ(NodeName(back->GetCursor().node), "D");
        EXPECT_EQ(SerialOf(back->GetCursor().owner), SerialOf(restored.object));
        EXPECT_FALSE(back->GetCursor().forward);
        EXPECT_EQ(back->GetTargetPoint(), follow->GetTargetPoint());
        EXPECT_FALSE(back->IsForwardAtStart());
        EXPECT_TRUE(back->GetExtraFlag());
        EXPECT_FALSE(back->IsFinished());
        EXPECT_FALSE(back->NeedsRebuild());
        EXPECT_TRUE(back->Repeats());
        EXPECT_EQ(back->GetTicket(), follow->GetTicket());
        EXPECT_TRUE(back->IsRunning());
        // The points are not saved: they come back with the next rebuild.
        EXPECT_TRUE(back->GetPoints().empty());
    }
}

TEST(UnitActionSaveTest, ARouteActionWhoseRouteWentEndsWithoutMoving)
{
    ailayers::AIWorld ai;
    const auto gone = MakeRoute("gone", 3, true, false);
    ActionFixture unit(ai);
    ActionFixture restored(ai);
    auto* follow = unit.Queue(std::make_unique<RouteFollowAction>(gone.get(), true, false, nullptr, nullptr));
    follow->Update(0.05f);
    auto back = RoundTrip(*follow, restored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRoute(), nullptr);
    EXPECT_EQ(back->GetCursor().node, nullptr);
    // Done at its first check, before its plan would update it.
    EXPECT_TRUE(back->IsDone());
    EXPECT_FALSE(restored.object->IsMoveReached(back->GetTicket()));
    EXPECT_EQ(restored.Request().GetMode(), MoveTarget::kModeNone);
}

} // namespace

namespace {

TEST(UnitActionSaveTest, APlanHoldingEveryClassComesBackWholeAndWritesTheSameBytes)
{
    ailayers::AIWorld ai;
    auto* route = MakeRoute("watch", 3, true, false).release();
    ASSERT_TRUE(ai.manager->AddRoute(route));
    ActionFixture unit(ai, qlr::Vector3(100.0f, 100.0f, 0.0f));
    ai.SetTime(500.0f);
    AIPlan& plan = *unit.plan;
    plan.SetDefaultAction(std::make_unique<RizirHooverAction>());
    plan.Append(std::make_unique<WPMoveAction>(qlr::Vector3(800.0f, 0.0f, 0.0f)));
    plan.Append(std::make_unique<IdleAction>());
    plan.Append(std::make_unique<WaitAction>(300.0f));
    plan.Append(std::make_unique<SoldierIdleAction>());
    plan.Append(std::make_unique<UnitSelectAction>());
    plan.Append(std::make_unique<UnitReadyAction>());
    plan.Append(std::make_unique<IWPMoveAction>(qlr::Vector3(900.0f, 0.0f, 0.0f)));
    plan.Append(std::make_unique<RouteFollowAction>(route, true, false, route->GetNode(1), nullptr));
    plan.Append(std::make_unique<IRouteFollowAction>(route, false, true, nullptr, route->GetNode(0)));
    // The first move becomes current and runs.
    plan.Update(0.05f);
    ASSERT_NE(plan.GetCurrent(), nullptr);
    ASSERT_STREQ(plan.GetCurrent()->GetTypeName(), "WPMoveAction");
    const int ticket = static_cast<WPMoveAction*>(plan.GetAction(0))->GetTicket();
    unit.object->MarkMoveReached(ticket);

    const std::vector<std::string> names = {"RizirHooverAction", "WPMoveAction",      "IdleAction",
                                            "WaitAction",        "SoldierIdleAction", "UnitSelectAction",
                                            "UnitReadyAction",   "IWPMoveAction",     "RouteFollowAction",
                                            "IRouteFollowAction"};
    plansave::RegisterNames(names);
    const std::vector<unsigned char> bytes = plansave::Save({&plan}, {unit.object});
    plansave::SaveBytes save(bytes);
    ActionFixture restored(ai);
    const AIActionMaker maker;
    plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), maker, {restored.object});
    ASSERT_TRUE(reader.Load());
    std::vector<AIPlan*> plans = reader.blocks.GetPlans();
    ASSERT_EQ(plans.size(), 1u);
    std::unique_ptr<AIPlan> read = reader.blocks.TakePlan(plans[0]);
    ASSERT_NE(read, nullptr);
    read->PostLoad();
    qlr::SerializeFactory::Clear();

    ASSERT_EQ(read->GetActionCount(), names.size() - 1);
    std::vector<UnitAction*> actions = {read->GetDefaultAction()};
    std::vector<UnitAction*> originals = {plan.GetDefaultAction()};
    for (int i = 0; i < int(read->GetActionCount()); ++i) {
        actions.push_back(read->GetAction(i));
        originals.push_back(plan.GetAction(i));
    }
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(actions[i], nullptr);
        EXPECT_STREQ(actions[i]->GetTypeName(), names[i].c_str());
        EXPECT_EQ(actions[i]->GetKind(), originals[i]->GetKind());
        EXPECT_EQ(actions[i]->IsQueued(), originals[i]->IsQueued());
        EXPECT_EQ(actions[i]->IsRunning(), originals[i]->IsRunning());
        const auto* owner = dynamic_cast<const AIPlan*>(actions[i]->GetPlan());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetObject()->GetSerial(), restored.object->GetSerial());
        EXPECT_EQ(owner->GetActionCount(), read->GetActionCount());
    }
    ASSERT_NE(read->GetCurrent(), nullptr);
    EXPECT_STREQ(read->GetCurrent()->GetTypeName(), "WPMoveAction");
    EXPECT_TRUE(read->GetAction(0)->IsRunning());
    EXPECT_FALSE(read->GetDefaultAction()->IsRunning());
    // The tickets are the restored object's, as they were.
    EXPECT_TRUE(restored.object->IsMoveReached(ticket));
    for (int i : {7, 8}) {
        auto* follow = static_cast<RouteFollowAction*>(read->GetAction(i));
        ASSERT_NE(follow->GetRoute(), nullptr);
        EXPECT_EQ(follow->GetRoute()->GetName(), route->GetName());
        EXPECT_EQ(SerialOf(follow->GetCursor().owner), SerialOf(restored.object));
        EXPECT_TRUE(follow->Repeats());
    }
    EXPECT_EQ(NodeName(static_cast<RouteFollowAction*>(read->GetAction(7))->GetCursor().node), "B");
    EXPECT_EQ(NodeName(static_cast<RouteFollowAction*>(read->GetAction(8))->GetEndNode()), "A");
    EXPECT_EQ(static_cast<WaitAction*>(read->GetAction(2))->GetStartTime(), 500.0f);

    // Written again, the same bytes.
    plansave::RegisterNames(names);
    EXPECT_EQ(plansave::Save({read.get()}, {restored.object}), bytes);
    qlr::SerializeFactory::Clear();
}

} // namespace
