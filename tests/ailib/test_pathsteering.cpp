// Path steering: the failure memory and its back-off on the AI world's
// clock, a move reached without a path, the snapped end replaced by the
// goal, the move request a path is asked with, when a path is kept, the
// previous path followed while the next one builds, steering without path
// finding, and a unit ordered across a grid that follows its path to the
// end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/NavPath.h"
#include "AILib/Object.h"
#include "AILib/PathSteering.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/SphereObstacleShape.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "nav_grid_fixture.h"
#include "pathfinder_fixture.h"
#include "support/ai_layers.h"
#include "support/ai_event_test_queue.h"

namespace {

struct ChildHandler : tideai::AIHandlerFace {
    bool parent = true;
    bool HasParent() const override { return parent; }
    bool IsActive() const override { return true; }
    void Update(float) override {}
    void AfterUpdate() override {}
    void AfterLoad() override {}
    const char* GetClassName() const override { return "ChildHandler"; }
    void Write(qlr::SerializeOutputAdapter&) override {}
};

// A grid of open ground, cells of 10 units, with the blocked cells drawn
// by the caller.
std::unique_ptr<GridGraph> OpenGrid(int size, const std::vector<std::pair<int, int>>& blocked = {})
{
    std::vector<std::string> lines(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
    for (const auto& [column, row] : blocked)
        lines[static_cast<std::size_t>(size - 1 - row)][static_cast<std::size_t>(column)] = '#';
    return navtest::MakeGrid(lines);
}

// One unit with a motion channel whose planner runs path steering over the
// registry of its movement class, and the clock of the AI's events.
class PathSteeringTest : public ::testing::Test {
protected:
    void SetUp() override { AIEventQueue::Choose(&queue); }
    void TearDown() override
    {
        unit.reset();
        if (pathfinder)
            pathfinder->Stop();
        pathfinder.reset();
        registry.reset();
        AIEventQueue::Choose(nullptr);
    }

    // graph null: an empty registry, where no point is reachable.
    void Build(std::unique_ptr<NavGraph> graph, int movementClass = 1, float arrivalRadius = 64.0f)
    {
        registry = std::make_unique<NavGraphRegistry>();
        if (graph) {
            std::unique_ptr<NavGraph> taken = std::move(graph);
            ASSERT_TRUE(registry->Add("GridGraph", taken, 0));
        }
        pathfinder = std::make_unique<Pathfinder>();
        pathfinder->SetRegistry(movementClass, registry.get());
        info.movementKind = movementClass;
        info.arrivalScale = arrivalRadius;
        info.searchRadius = 400.0f;
        unit = std::make_unique<Object>(1, &entity);
        unit->SetNavigationProfile(&info);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        auto controller = std::make_unique<MotionController>();
        auto modifier = std::make_unique<PathSteering>(*unit, pathfinder.get());
        steering = modifier.get();
        controller->GetPlanner().AddModifier(std::move(modifier));
        channel->SetProcessor(std::move(controller));
        ASSERT_TRUE(unit->AddChannel(channel));
        unit->SetMaxSpeed(400.0f);
    }

    MoveTarget& Request() { return static_cast<MoveTarget&>(*unit->GetChannel(0)->GetInput()); }
    MotionOutput& Answer() { return static_cast<MotionOutput&>(*unit->GetChannel(0)->GetOutput()); }

    void Place(const qlr::Vector3& position)
    {
        entity.position = position;
        unit->RefreshSnapshot();
    }

    // The steering alone on a goal (the request stays as written).
    MotionGoal Steer(const qlr::Vector3& goalPoint)
    {
        MotionGoal goal;
        goal.point = goalPoint;
        goal.nextPoint = goalPoint;
        MotionFacing facing;
        qlr::Vector3 orientation(0.0f, 0.0f, 0.0f);
        steering->Apply(*unit, goal, facing, orientation, 0.1f);
        return goal;
    }

    // Waits (bounded) until the pathfinder's thread has nothing left to do.
    bool WaitIdle()
    {
        for (int i = 0; i < 20000; ++i) {
            if (pathfinder->IsIdle())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ai_test::TestEventQueue queue;
    std::unique_ptr<NavGraphRegistry> registry;
    std::unique_ptr<Pathfinder> pathfinder;
    ailayers::TestEntity entity;
    AITuningRecord info;
    std::unique_ptr<Object> unit;
    PathSteering* steering = nullptr;
};

} // namespace

TEST_F(PathSteeringTest, FailuresBackOffAndTenNearOneGoalAreGivenUp)
{
    const qlr::Vector3 goal(3000.0f, 3000.0f, 0.0f);
    const struct {
        const char* name;
        // (AI time, goal offset in x, expected failures after the update,
        // expected to stand without asking)
        struct Step {
            float time;
            float offset;
            int failures;
        };
        std::vector<Step> steps;
    } cases[] = {
        {"a failure backs off for 2000 ms", {{0.0f, 0.0f, 1}, {1999.0f, 0.0f, 1}, {2000.0f, 0.0f, 1}, {2001.0f, 0.0f, 2}}},
        {"the back-off holds near the failed goal", {{0.0f, 0.0f, 1}, {1000.0f, 600.0f, 1}, {2500.0f, 600.0f, 2}}},
        {"a goal moved beyond 640 starts afresh", {{0.0f, 0.0f, 1}, {10.0f, 641.0f, 1}, {20.0f, 641.0f, 1}}},
        {"ten failures near a goal are the last",
         {{0.0f, 0.0f, 1},
          {2001.0f, 0.0f, 2},
          {4002.0f, 0.0f, 3},
          {6003.0f, 0.0f, 4},
          {8004.0f, 0.0f, 5},
          {10005.0f, 0.0f, 6},
          {12006.0f, 0.0f, 7},
          {14007.0f, 0.0f, 8},
          {16008.0f, 0.0f, 9},
          {18009.0f, 0.0f, 10},
          {20010.0f, 0.0f, 10},
          {90000.0f, 640.0f, 10},
          {90001.0f, 641.0f, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(nullptr);
        Place(qlr::Vector3(100.0f, 100.0f, 0.0f));
        for (const auto& step : c.steps) {
            queue.now = step.time;
            const MotionGoal result = Steer(goal + qlr::Vector3(step.offset, 0.0f, 0.0f));
            EXPECT_TRUE(result.IsEmpty()) << "the unit stands at " << step.time;
            EXPECT_EQ(steering->GetFailCount(), step.failures) << "at " << step.time;
            EXPECT_EQ(steering->GetPath(), nullptr);
        }
        EXPECT_EQ(pathfinder->GetOutstandingCount(), 0u) << "nothing was asked of the pathfinder";
    }
}

TEST_F(PathSteeringTest, AGoalNearTheOriginThatNothingReachesFails)
{
    // The lower left 500 x 500 is blocked, farther from the goal at (20, 20)
    // than the reach radius (400) looks: its end snaps to nothing, which is
    // the zero vector, within 48 of the goal. It stays unreachable.
    std::vector<std::pair<int, int>> blocked;
    for (int column = 0; column < 50; ++column)
        for (int row = 0; row < 50; ++row)
            blocked.emplace_back(column, row);
    Build(OpenGrid(64, blocked));
    Place(navtest::Centre(58, 58));
    const MotionGoal result = Steer(qlr::Vector3(20.0f, 20.0f, 0.0f));
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(steering->GetPath(), nullptr);
    EXPECT_EQ(steering->GetFailCount(), 1) << "a counted failure, not a path asked for";
    EXPECT_EQ(pathfinder->GetOutstandingCount(), 0u);
}

TEST_F(PathSteeringTest, TheAIHearsWhichEndIsUnreachable)
{
    struct Sink : tideai::AIEventSink {
        std::vector<std::string>* heard;
        explicit Sink(std::vector<std::string>* h) : heard(h) {}
        void OnDestinationUnreachable(Object*) override { heard->push_back("destination"); }
        void OnStartUnreachable(Object*) override { heard->push_back("start"); }
    };
    const struct {
        const char* name;
        int movementClass;
        bool graph;
        const char* heard;
    } cases[] = {
        {"nothing to snap to", 1, false, "destination"},
        // Naval units snap only their destination.
        {"a naval unit", 3, true, "start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(c.graph ? OpenGrid(64) : nullptr, c.movementClass);
        Place(navtest::Centre(5, 5));
        // The unit is made before the manager, which therefore does not list
        // it.
        tideai::AIManager manager(nullptr);
        std::vector<std::string> heard;
        manager.SetEventSink(std::make_unique<Sink>(&heard));
        const MotionGoal result = Steer(navtest::Centre(50, 50));
        EXPECT_TRUE(result.IsEmpty());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.heard);
        EXPECT_EQ(steering->GetFailCount(), 1);
    }
}

TEST_F(PathSteeringTest, AMoveWithinTheArrivalRadiusIsReachedWithoutAPath)
{
    // Every point lies outside the small grid, so each snaps to itself.
    const struct {
        const char* name;
        qlr::Vector3 goal;
        bool waypoints;
        bool reached;
    } cases[] = {
        {"within the radius", qlr::Vector3(1060.0f, 1000.0f, 0.0f), false, true},
        {"within it in x-y, high above", qlr::Vector3(1060.0f, 1000.0f, 900.0f), false, true},
        {"on the radius is outside", qlr::Vector3(1064.0f, 1000.0f, 0.0f), false, false},
        {"waypoints to go", qlr::Vector3(1060.0f, 1000.0f, 0.0f), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto far = OpenGrid(8);
        Build(std::move(far));
        Place(qlr::Vector3(1000.0f, 1000.0f, 0.0f));
        unit->AddMove(5);
        Request().SetMoveId(5);
        if (c.waypoints) {
            qlr::Array<qlr::Vector3> points;
            points.Insert(qlr::Vector3(1500.0f, 1500.0f, 0.0f));
            Request().AppendWaypoints(points);
        }
        const MotionGoal result = Steer(c.goal);
        EXPECT_EQ(unit->IsMoveReached(5), c.reached);
        EXPECT_TRUE(result.IsEmpty()) << "reached, or waiting for the path";
        EXPECT_EQ(steering->GetPath() != nullptr, !c.reached);
        EXPECT_EQ(pathfinder->GetOutstandingCount(), c.reached ? 0u : 1u);
        EXPECT_EQ(steering->GetFailCount(), 0);
    }
}

TEST_F(PathSteeringTest, TheGoalStandsForAnEndSnappedCloseToIt)
{
    // The goals lie in blocked squares of the open grid: the end snaps to
    // the nearest open cell, which is close to the goal in the small square
    // and far from it in the large one.
    std::vector<std::pair<int, int>> blocked;
    for (int column = 20; column < 22; ++column)
        for (int row = 20; row < 22; ++row)
            blocked.emplace_back(column, row);
    for (int column = 40; column < 52; ++column)
        for (int row = 40; row < 52; ++row)
            blocked.emplace_back(column, row);
    Build(OpenGrid(64, blocked));
    Place(navtest::Centre(5, 5));

    const qlr::Vector3 nearGoal(210.0f, 210.0f, 0.0f);
    Steer(nearGoal);
    ASSERT_NE(steering->GetPath(), nullptr);
    EXPECT_EQ(steering->GetPathEnd().x, nearGoal.x);
    EXPECT_EQ(steering->GetPathEnd().y, nearGoal.y);
    EXPECT_EQ(steering->GetRequestedGoal().x, nearGoal.x);

    Request().RequestNewPath();
    const qlr::Vector3 farGoal(460.0f, 460.0f, 0.0f);
    Steer(farGoal);
    ASSERT_NE(steering->GetPath(), nullptr);
    const qlr::Vector3 end = steering->GetPathEnd();
    const float dx = end.x - farGoal.x;
    const float dy = end.y - farGoal.y;
    EXPECT_GE(dx * dx + dy * dy, PathSteering::kSnapToGoalSq) << "the snapped end is kept";
    EXPECT_EQ(steering->GetRequestedGoal().x, farGoal.x);
}

TEST_F(PathSteeringTest, APathIsAskedForWithTheUnitsRequestBits)
{
    const struct {
        const char* name;
        int movementClass;
        bool childHandler;
        std::uint8_t set;
        std::uint8_t clear;
    } cases[] = {
        {"class 1, own handler", 1, false, MoveRequest::kSearchKind2 | MoveRequest::kGraphOption,
         MoveRequest::kWeightHeuristic},
        {"class 1 under a parent handler", 1, true, MoveRequest::kSearchKind2,
         MoveRequest::kGraphOption | MoveRequest::kWeightHeuristic},
        {"class 2", 2, false, MoveRequest::kGraphOption, MoveRequest::kSearchKind2 | MoveRequest::kWeightHeuristic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(OpenGrid(64), c.movementClass);
        ChildHandler handler;
        if (c.childHandler)
            unit->SetHandler(&handler);
        Place(navtest::Centre(5, 5));
        Request().SetRangeHint(750.0f);
        const MotionGoal result = Steer(navtest::Centre(50, 50));
        NavPath* path = steering->GetPath();
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(steering->IsRequested());
        EXPECT_TRUE(result.IsEmpty()) << "no previous path to follow meanwhile";
        const MoveRequest& request = path->GetRequest();
        EXPECT_EQ(request.flags & c.set, c.set);
        EXPECT_EQ(request.flags & c.clear, 0);
        EXPECT_EQ(request.threatWeight, 750.0f) << "the range hint";
        unit->SetHandler(nullptr);
    }
}

TEST_F(PathSteeringTest, APathIsKeptWhileTheGoalStaysNearTheRequestedOne)
{
    const qlr::Vector3 requested = navtest::Centre(50, 50);
    const struct {
        const char* name;
        qlr::Vector3 position;
        qlr::Vector3 goal;
        bool kept;
    } cases[] = {
        {"640 away or more: a drift of 600", navtest::Centre(2, 2), requested + qlr::Vector3(600.0f, 0.0f, 0.0f),
         true},
        {"640 away or more: a drift past 640", navtest::Centre(2, 2),
         requested + qlr::Vector3(650.0f, 0.0f, 0.0f), false},
        {"closer: a drift of 600", requested + qlr::Vector3(-300.0f, 0.0f, 0.0f),
         requested + qlr::Vector3(0.0f, 600.0f, 0.0f), false},
        {"close by: a drift of 60", requested + qlr::Vector3(-300.0f, 0.0f, 0.0f),
         requested + qlr::Vector3(0.0f, 60.0f, 0.0f), true},
        {"close by: a drift of 70", requested + qlr::Vector3(-300.0f, 0.0f, 0.0f),
         requested + qlr::Vector3(0.0f, 70.0f, 0.0f), false},
        {"the goal nearer the unit than the requested goal", requested + qlr::Vector3(-300.0f, 0.0f, 0.0f),
         requested + qlr::Vector3(-200.0f, 0.0f, 0.0f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(OpenGrid(64));
        Place(navtest::Centre(5, 5));
        Steer(requested);
        ASSERT_NE(steering->GetPath(), nullptr);
        Place(c.position);
        EXPECT_EQ(steering->CanKeepPath(c.goal), c.kept);
    }
}

TEST_F(PathSteeringTest, ThePreviousPathLeadsWhileTheNextOneBuilds)
{
    std::vector<std::pair<int, int>> wall;
    for (int row = 0; row < 40; ++row)
        wall.emplace_back(30, row);
    Build(OpenGrid(64, wall));
    ASSERT_TRUE(pathfinder->Start(Pathfinder::kStartValue));
    Place(navtest::Centre(10, 10));
    const float slice = 0.05f;
    auto update = [&](const qlr::Vector3& destination) {
        Request().SetPoint(destination);
        unit->GetChannel(ControlChannel::kMotion)->Update(*unit, slice);
        Place(entity.position + Answer().GetState().velocity * slice);
        queue.now += slice * 1000.0f;
    };
    const qlr::Vector3 first = navtest::Centre(50, 10);
    update(first);
    ASSERT_TRUE(WaitIdle());
    for (int i = 0; i < 10; ++i)
        update(first);
    NavPath* followed = steering->GetPath();
    ASSERT_NE(followed, nullptr);
    ASSERT_FALSE(followed->IsBusy());
    const std::int32_t followedSerial = followed->GetSerial();
    ASSERT_GT(Answer().GetSpeed(), 0.0f);

    // The thread stops: the next path is never built.
    pathfinder->Stop();
    const qlr::Vector3 second = navtest::Centre(50, 60);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const qlr::Vector3 before = entity.position;
        update(second);
        ASSERT_NE(steering->GetPreviousPath(), nullptr);
        EXPECT_EQ(steering->GetPreviousPath()->GetSerial(), followedSerial);
        ASSERT_NE(steering->GetPath(), nullptr);
        EXPECT_NE(steering->GetPath()->GetSerial(), followedSerial);
        EXPECT_TRUE(steering->GetPath()->IsBusy());
        EXPECT_GT(Answer().GetSpeed(), 0.0f) << "it does not stop";
        EXPECT_GT((entity.position - before).Length(), 0.0f);
    }
}

TEST_F(PathSteeringTest, WithoutPathFindingItSteersLikeWaypointSteering)
{
    Build(OpenGrid(64));
    unit->AddMove(2);
    const struct {
        const char* name;
        qlr::Vector3 position;
        qlr::Vector3 goal;
    } cases[] = {
        {"far", navtest::Centre(5, 5), navtest::Centre(50, 50)},
        {"within range", navtest::Centre(5, 5), navtest::Centre(10, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.position);
        Request().SetUsePath(false);
        Request().SetMoveId(2);
        WaypointSteering plain(*unit);
        MotionGoal expected;
        expected.point = c.goal;
        MotionFacing facing;
        qlr::Vector3 orientation(0.0f, 0.0f, 0.0f);
        plain.Apply(*unit, expected, facing, orientation, 0.1f);
        const MotionGoal got = Steer(c.goal);
        EXPECT_EQ(got.point.x, expected.point.x);
        EXPECT_EQ(got.point.y, expected.point.y);
        EXPECT_EQ(got.direction.x, expected.direction.x);
        EXPECT_EQ(got.nextPoint.y, expected.nextPoint.y);
        EXPECT_EQ(steering->GetPath(), nullptr);
    }
    EXPECT_TRUE(unit->IsMoveReached(2));
}

TEST_F(PathSteeringTest, AUnitOrderedAcrossTheGridFollowsItsPathToTheEnd)
{
    // A wall up from the lower edge in the middle of a 512 x 512 grid: the
    // way from the lower left to the lower right goes round its top.
    std::vector<std::pair<int, int>> wall;
    for (int row = 0; row < 140; ++row)
        for (int column = 250; column < 256; ++column)
            wall.emplace_back(column, row);
    Build(OpenGrid(512, wall), 1, 32.0f);
    ASSERT_TRUE(pathfinder->Start(Pathfinder::kStartValue));
    const qlr::Vector3 start = navtest::Centre(20, 60);
    const qlr::Vector3 destination = navtest::Centre(490, 60);
    Place(start);
    unit->AddMove(9);

    const float slice = 0.05f;
    bool sawBuiltPath = false;
    int steps = 0;
    for (; steps < 20000 && !unit->IsMoveReached(9); ++steps) {
        Request().SetPoint(destination);
        Request().SetMoveId(9);
        unit->GetChannel(ControlChannel::kMotion)->Update(*unit, slice);
        NavPath* path = steering->GetPath();
        if (path && path->IsBusy()) {
            ASSERT_TRUE(WaitIdle());
            continue;
        }
        if (path && !sawBuiltPath) {
            sawBuiltPath = true;
            std::vector<PathPoint> points;
            path->CopyPoints(0, points);
            ASSERT_GE(points.size(), 3u) << "the way goes round the wall";
            float highest = 0.0f;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const qlr::Vector3 d = points[i].position - points[i - 1].position;
                EXPECT_LE(d.x * d.x + d.y * d.y, NavPath::kMaxLegLength * NavPath::kMaxLegLength + 1e-2f)
                    << "leg " << i;
                highest = std::max(highest, points[i].position.y);
            }
            EXPECT_GT(highest, 1400.0f) << "round the wall's top";
            // Thinned: far fewer points than cells walked.
            EXPECT_LT(points.size(), 1000u);
        }
        Place(entity.position + Answer().GetState().velocity * slice);
        queue.now += slice * 1000.0f;
        queue.RunAll();
    }
    EXPECT_TRUE(sawBuiltPath);
    EXPECT_TRUE(unit->IsMoveReached(9)) << "after " << steps << " updates";
    const qlr::Vector3 at = entity.position;
    EXPECT_LT((at - destination).Length(), 200.0f);
    EXPECT_EQ(steering->GetPath(), nullptr) << "handed back at the end";
}

TEST(PathSteeringBlockers, AnEndThatBecameBlockedAsksForANewPathWhileTheOldOneLeads)
{
    // The AI's world with its own pathfinder (not started) over an open grid.
    NavGraphRegistry registry;
    {
        std::unique_ptr<NavGraph> grid = OpenGrid(64);
        ASSERT_TRUE(registry.Add("grid", grid, 0));
    }
    ailayers::AIWorld ai;
    Pathfinder* pathfinder = ai.GivePathfinder<Pathfinder>();
    pathfinder->SetRegistry(Pathfinder::kGroundClass, &registry);

    pftest::PathAgent unit(navtest::Centre(5, 5), 1, 400.0f);
    unit.info.arrivalScale = 64.0f;
    auto* channel = new ControlChannel(ControlChannel::kMotion);
    channel->SetInput(std::make_unique<MoveTarget>());
    channel->SetOutput(std::make_unique<MotionOutput>());
    auto controller = std::make_unique<MotionController>();
    auto owned_steering = std::make_unique<PathSteering>(*unit.object);
    PathSteering* steering = owned_steering.get();
    controller->GetPlanner().AddModifier(std::move(owned_steering));
    channel->SetProcessor(std::move(controller));
    ASSERT_TRUE(unit.object->AddChannel(channel));
    unit.object->SetMaxSpeed(400.0f);
    unit.object->SetFlag(Object::kActive, true);
    EXPECT_EQ(steering->GetPathfinder(), pathfinder) << "the AI manager's";

    const qlr::Vector3 destination = navtest::Centre(50, 50);
    auto update = [&](float time) {
        ai.SetTime(time);
        static_cast<MoveTarget*>(channel->GetInput())->SetPoint(destination);
        unit.object->Update(time, 0.05f);
        ai.manager->GetThrottledCalls()->RunAll();
    };
    update(10000.0f);
    NavPath* first = steering->GetPath();
    ASSERT_NE(first, nullptr);
    const std::int32_t firstSerial = first->GetSerial();
    const auto serialOf = [](const NavPath* path) { return path ? path->GetSerial() : -1; };
    update(10050.0f);
    EXPECT_EQ(serialOf(steering->GetPath()), firstSerial) << "kept while its end is clear";
    EXPECT_TRUE(steering->IsPathClear());

    // Another unit's shape comes to stand on the path's end.
    pftest::PathAgent owner(destination);
    owner.object->AddObstacle(new SphereObstacleShape(destination, 20.0f, nullptr), 2,
                              owner.object->GetCurrentMode());
    float time = 10100.0f;
    for (; time < 12000.0f && steering->IsPathClear(); time += 50.0f)
        update(time);
    EXPECT_FALSE(steering->IsPathClear()) << "the check runs at most every 500 ms, but runs";
    EXPECT_EQ(serialOf(steering->GetPath()), firstSerial) << "still kept in the update that found the block";
    update(time);
    ASSERT_NE(steering->GetPath(), nullptr);
    EXPECT_NE(serialOf(steering->GetPath()), firstSerial) << "a new path is asked for";
    EXPECT_EQ(serialOf(steering->GetPreviousPath()), firstSerial) << "the old one leads meanwhile";
    EXPECT_TRUE(steering->IsPathClear()) << "a request counts as clear";
    EXPECT_FALSE(steering->GetPath()->GetRequest().Has(MoveRequest::kWeightHeuristic))
        << "the path itself is asked for without the dynamic test";
}

TEST(PathSteeringBlockers, APathHeldWhenTheAIsPathfinderGoesIsDeletedByItsFollower)
{
    NavGraphRegistry registry;
    {
        std::unique_ptr<NavGraph> grid = OpenGrid(64);
        ASSERT_TRUE(registry.Add("grid", grid, 0));
    }
    ailayers::AIWorld ai;
    Pathfinder* pathfinder = ai.GivePathfinder<Pathfinder>();
    pathfinder->SetRegistry(Pathfinder::kGroundClass, &registry);
    ASSERT_TRUE(pathfinder->Start(Pathfinder::kStartValue));

    auto unit = std::make_unique<pftest::PathAgent>(navtest::Centre(5, 5), 1, 400.0f);
    auto* channel = new ControlChannel(ControlChannel::kMotion);
    channel->SetInput(std::make_unique<MoveTarget>());
    channel->SetOutput(std::make_unique<MotionOutput>());
    auto controller = std::make_unique<MotionController>();
    auto owned_steering = std::make_unique<PathSteering>(*unit->object);
    PathSteering* steering = owned_steering.get();
    controller->GetPlanner().AddModifier(std::move(owned_steering));
    channel->SetProcessor(std::move(controller));
    ASSERT_TRUE(unit->object->AddChannel(channel));
    unit->object->SetMaxSpeed(400.0f);
    unit->object->SetFlag(Object::kActive, true);

    static_cast<MoveTarget*>(channel->GetInput())->SetPoint(navtest::Centre(50, 50));
    unit->object->Update(0.0f, 0.05f);
    ASSERT_NE(steering->GetPath(), nullptr);
    for (int i = 0; i < 20000 && !pathfinder->IsIdle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pathfinder->IsIdle());
    EXPECT_FALSE(steering->GetPath()->IsBusy());

    // The AI lets its pathfinder go first, as its teardown does; the path
    // the unit still holds is its own to delete (the sanitizers see a leak
    // or a call into the freed pathfinder otherwise).
    pathfinder->Stop();
    ai.manager->SetPathfinder(nullptr);
    EXPECT_EQ(steering->GetPathfinder(), nullptr);
    unit.reset();
}
