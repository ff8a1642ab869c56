#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/NavPath.h"
#include "AILib/NavPathScratch.h"
#include "AILib/Object.h"
#include "AILib/PathfinderPath.h"
#include "AILib/RouteObstacleShape.h"
#include "AILib/Pathfinder.h"
#include "AILib/SphereObstacleShape.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "nav_grid_fixture.h"
#include "support/ai_layers.h"

namespace {

using qlr::Vector3;

// A living ground unit with an arrival radius of 10 and an agent radius
// of 4; MoveTo puts its navigation point somewhere else.
struct PathWalker {
    explicit PathWalker(Vector3 at = Vector3(0, 0, 0), int movementKind = AITuningRecord::kGround)
    {
        info.movementKind = movementKind;
        info.arrivalScale = 10.0f;
        info.radius = 4.0f;
        info.searchRadius = 100.0f;
        entity.position = at;
        object.Attach(1, &entity);
        object.SetNavigationProfile(&info);
        object.SetHealth(1.0f);
        object.RefreshSnapshot();
    }
    void MoveTo(const Vector3& at, const Vector3& velocity = Vector3(0, 0, 0))
    {
        entity.position = at;
        entity.velocity = velocity;
        object.RefreshSnapshot();
    }
    AITuningRecord info;
    ailayers::MovingEntity entity;
    Object object{Vector3(1.0f, 1.0f, 1.0f)};
};

MoveRequest OneLevelRequest()
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kSearchKind2, false);
    return request;
}

// An open grid of 10-unit cells (w x h), the cells drawn '#' in walls
// blocked.
std::unique_ptr<GridGraph> OpenPathGrid(int width, int height, const std::vector<std::pair<int, int>>& walls = {})
{
    std::vector<std::string> lines(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (const auto& [x, y] : walls)
        lines[static_cast<std::size_t>(height - 1 - y)][static_cast<std::size_t>(x)] = '#';
    return navtest::MakeGrid(lines);
}

// A one-level path on the graph filled by hand with the points (all
// ordinary unless listed as anchors), followed by the walker.
std::unique_ptr<PathfinderPath> HandFilledPath(NavGraph* graph, const std::vector<Vector3>& points, Object* follower,
                                         const std::vector<int>& anchors = {})
{
    auto path = std::make_unique<PathfinderPath>(graph, 0.0f, OneLevelRequest());
    path->SetObject(follower);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool anchor = std::find(anchors.begin(), anchors.end(), static_cast<int>(i)) != anchors.end();
        path->AddPoint(points[i], 0, anchor ? PathPoint::kAnchor : PathPoint::kOrdinary, NodeRef());
    }
    return path;
}

std::vector<Vector3> PathPositions(const NavPath& path)
{
    std::vector<PathPoint> points;
    path.CopyPoints(0, points);
    std::vector<Vector3> out;
    for (const PathPoint& p : points)
        out.push_back(p.position);
    return out;
}

void ExpectPathPointNear(const Vector3& got, const Vector3& want, float tolerance = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

float FlatDistance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Waits (bounded) until the pathfinder's thread has nothing left to do and
// the path is no longer busy.
bool WaitForPathfinder(const Pathfinder& pathfinder, const NavPath* path)
{
    for (int i = 0; i < 60000; ++i) {
        if (pathfinder.IsIdle() && (!path || !path->IsBusy()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Stops the pathfinder's thread however the test leaves.
struct StopOnExit {
    Pathfinder& pathfinder;
    ~StopOnExit() { pathfinder.Stop(); }
};

} // namespace

TEST(NavPath, PointsCloserThan32InXYAreDroppedUnlessAnAnchorReplacesTheLast)
{
    const struct {
        const char* name;
        Vector3 second;
        std::int32_t kind;
        std::vector<Vector3> expected;
    } cases[] = {
        {"31 apart", {31, 0, 0}, PathPoint::kOrdinary, {{0, 0, 0}}},
        {"31 apart, an anchor", {31, 0, 0}, PathPoint::kAnchor, {{31, 0, 0}}},
        {"32 apart", {32, 0, 0}, PathPoint::kOrdinary, {{0, 0, 0}, {32, 0, 0}}},
        {"close in x-y, far in height", {20, 20, 300}, PathPoint::kOrdinary, {{0, 0, 0}}},
        {"far along the diagonal", {23, 23, 0}, PathPoint::kOrdinary, {{0, 0, 0}, {23, 23, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathfinderPath path(nullptr, 0.0f, OneLevelRequest());
        path.AddPoint(Vector3(0, 0, 0), 0, PathPoint::kOrdinary, NodeRef());
        path.AddPoint(c.second, 0, c.kind, NodeRef());
        const std::vector<Vector3> got = PathPositions(path);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ExpectPathPointNear(got[i], c.expected[i]);
    }

    // The rule holds point by point for AddPoints, and a negative level is
    // the last one (the coarse level of a two-level path).
    PathfinderPath twoLevels(nullptr, 0.0f, MoveRequest());
    ASSERT_EQ(twoLevels.GetLevelCount(), 2);
    const PathPoint points[] = {PathPoint({0, 0, 0}, PathPoint::kOrdinary), PathPoint({10, 0, 0}, PathPoint::kOrdinary),
                                PathPoint({40, 0, 0}, PathPoint::kOrdinary), PathPoint({50, 0, 0}, PathPoint::kAnchor)};
    twoLevels.AddPoints(points, 4, -1);
    std::vector<PathPoint> coarse, fine;
    twoLevels.CopyPoints(1, coarse);
    twoLevels.CopyPoints(0, fine);
    EXPECT_TRUE(fine.empty());
    ASSERT_EQ(coarse.size(), 2u);
    ExpectPathPointNear(coarse[0].position, Vector3(0, 0, 0));
    ExpectPathPointNear(coarse[1].position, Vector3(50, 0, 0));
    EXPECT_EQ(coarse[1].kind, PathPoint::kAnchor);
}

TEST(NavPath, LengthsAndPointsAlongThePathAreMeasuredInXYAndStopAtAnchors)
{
    PathWalker walker(Vector3(0, -30, 0));
    // Heights change along the way; lengths ignore them.
    auto path = HandFilledPath(nullptr, {{0, 0, 0}, {100, 0, 50}, {100, 100, 0}, {200, 100, 0}}, &walker.object, {2});

    EXPECT_FLOAT_EQ(path->Length(0, 3), 300.0f);
    EXPECT_FLOAT_EQ(path->Length(1, 2), 100.0f);
    EXPECT_FLOAT_EQ(path->Length(-5, 99), 300.0f);

    const struct {
        const char* name;
        Vector3 from;
        int index;
        float distance;
        Vector3 point;
        int indexOut;
    } along[] = {
        {"inside the first segment", {0, 0, 0}, 0, 40, {40, 0, 20}, 0},
        {"into the second segment", {0, 0, 0}, 0, 130, {100, 30, 35}, 1},
        {"stopped at the anchor", {0, 0, 0}, 0, 250, {100, 100, 0}, 1},
        {"from a point of its own", {50, 0, 0}, 0, 10, {60, 0, 10}, 0},
        {"beyond the anchor up to the last point", {100, 100, 0}, 2, 500, {200, 100, 0}, 2},
    };
    for (const auto& c : along) {
        SCOPED_TRACE(c.name);
        int reached = -7;
        ExpectPathPointNear(path->PointAtDistance(c.from, c.index, c.distance, reached), c.point);
        EXPECT_EQ(reached, c.indexOut);
    }

    const struct {
        const char* name;
        Vector3 at;
        int index;
        float remaining;
    } remaining[] = {
        {"before the first point", {0, -30, 0}, -1, 330.0f},
        {"beside the first segment", {40, 20, 0}, 0, 20.0f + 60.0f + 200.0f},
        {"on the last segment", {150, 130, 0}, 2, FlatDistance({150, 130, 0}, {200, 100, 0})},
    };
    for (const auto& c : remaining) {
        SCOPED_TRACE(c.name);
        walker.MoveTo(c.at);
        PathCursor cursor(&walker.object);
        cursor.index = c.index;
        EXPECT_NEAR(path->RemainingLength(cursor), c.remaining, 1e-3f);
    }
}

TEST(NavPath, ClosestPointAheadStartsAtTheFollowerAndEndsAtTheLookAhead)
{
    PathWalker walker(Vector3(0, 0, 0));
    auto path = HandFilledPath(nullptr, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, &walker.object);
    walker.MoveTo(Vector3(50, 0, 9));

    const struct {
        const char* name;
        Vector3 target;
        int fromIndex;
        float maxLength;
        Vector3 point;
        float distance;
    } cases[] = {
        {"beside the first stretch", {70, 10, 0}, 0, 500, {70, 0, 0}, 10},
        {"beside the second stretch", {110, 60, 40}, 0, 500, {100, 60, 0}, 10},
        {"past the look-ahead", {110, 60, 0}, 0, 80, {100, 30, 0}, FlatDistance({100, 30, 0}, {110, 60, 0})},
        {"behind the follower", {0, 0, 0}, 0, 500, {50, 0, 0}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float distance = -1.0f;
        ExpectPathPointNear(path->ClosestPointAhead(c.target, distance, c.fromIndex, c.maxLength), c.point);
        EXPECT_NEAR(distance, c.distance, 1e-3f);
    }

    auto single = HandFilledPath(nullptr, {{30, 40, 0}}, &walker.object);
    float untouched = -1.0f;
    ExpectPathPointNear(single->ClosestPointAhead(Vector3(0, 0, 0), untouched, 0, 500), Vector3(30, 40, 0));
    EXPECT_EQ(untouched, -1.0f);
    auto orphan = HandFilledPath(nullptr, {{0, 0, 0}, {100, 0, 0}}, nullptr);
    ExpectPathPointNear(orphan->ClosestPointAhead(Vector3(50, 5, 0), untouched, 0, 500), Vector3(0, 0, 0));
    EXPECT_EQ(untouched, -1.0f);
}

TEST(NavPath, ABusyPathAnswersEmptyAndFollowWaitsWhileAStoppedOneFails)
{
    PathWalker walker(Vector3(0, 0, 0));
    SphereObstacleShape rock(Vector3(50, 0, 0), 10.0f, nullptr);
    auto path = HandFilledPath(nullptr, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, &walker.object);
    ASSERT_TRUE(path->IsBlockedBy(rock));

    path->MarkBusy();
    PathCursor cursor(&walker.object);
    cursor.target = Vector3(1, 2, 3);
    EXPECT_TRUE(path->Follow(cursor));
    ExpectPathPointNear(cursor.target, Vector3(1, 2, 3));
    EXPECT_FALSE(cursor.done);
    EXPECT_EQ(path->Length(0, 2), 0.0f);
    EXPECT_EQ(path->RemainingLength(cursor), 0.0f);
    int reached = 0;
    ExpectPathPointNear(path->PointAtDistance(Vector3(0, 0, 0), 0, 50, reached), Vector3(0, 0, 0));
    float distance = -1.0f;
    ExpectPathPointNear(path->ClosestPointAhead(Vector3(50, 5, 0), distance, 0, 500), Vector3(0, 0, 0));
    std::vector<PathPoint> points;
    path->CopyPoints(0, points);
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(path->IsBlockedBy(rock));

    path->SetBusy(false);
    path->Release();
    EXPECT_TRUE(path->IsStopped());
    EXPECT_FALSE(path->Follow(cursor));

    // An empty path with no search outstanding is done at once.
    auto empty = HandFilledPath(nullptr, {}, &walker.object);
    PathCursor fresh(&walker.object);
    fresh.next = Vector3(5, 5, 5);
    EXPECT_TRUE(empty->Follow(fresh));
    EXPECT_TRUE(fresh.done);
    ExpectPathPointNear(fresh.next, Vector3(0, 0, 0));
}

TEST(NavPath, FollowWalksTheCursorToTheEndWithoutAskingForRepairs)
{
    auto grid = OpenPathGrid(40, 10);
    PathWalker walker(Vector3(5, 5, 0));
    auto path = HandFilledPath(grid.get(), {{5, 5, 0}, {105, 5, 0}, {205, 5, 0}, {305, 5, 0}}, &walker.object, {3});
    PathCursor cursor(&walker.object);
    path->SetSerial(41);

    ASSERT_TRUE(path->Follow(cursor));
    EXPECT_EQ(cursor.index, 0);
    EXPECT_EQ(cursor.serial, 41);
    ExpectPathPointNear(cursor.next, Vector3(105, 5, 0));
    ExpectPathPointNear(cursor.afterNext, Vector3(205, 5, 0));
    ExpectPathPointNear(cursor.direction, Vector3(1, 0, 0));
    // Ten radii ahead, the graph lets the walker go straight: the target is
    // 100 along, at the next point.
    ExpectPathPointNear(cursor.target, Vector3(105, 5, 0));

    int lastIndex = cursor.index;
    for (float x = 15.0f; x <= 305.0f && !cursor.done; x += 10.0f) {
        walker.MoveTo(Vector3(x, 8, 0));
        ASSERT_TRUE(path->Follow(cursor)) << x;
        EXPECT_GE(cursor.index, lastIndex) << x;
        lastIndex = cursor.index;
        EXPECT_FALSE(path->IsRepairing()) << x;
        if (!cursor.done) {
            EXPECT_GT(cursor.target.x, x) << x;
        }
    }
    EXPECT_TRUE(cursor.done);
    EXPECT_EQ(cursor.index, 2);
    ExpectPathPointNear(cursor.target, Vector3(0, 0, 0));
}

TEST(NavPath, AFollowerOffItsPathAsksForARepairBeyondTenRadiiOrTwoWhereTheWayIsBlocked)
{
    // A wall at x = 60 across the grid: a walker still short of it cannot
    // walk straight to the point 100 along.
    std::vector<std::pair<int, int>> wall;
    for (int y = 1; y < 30; ++y)
        wall.push_back({6, y});
    auto grid = OpenPathGrid(40, 30, wall);
    const struct {
        const char* name;
        Vector3 at;
        bool repair;
    } cases[] = {
        {"9 radii off, open ahead", {205, 95, 0}, false},
        {"11 radii off, open ahead", {205, 115, 0}, true},
        {"1.5 radii off, blocked ahead", {25, 20, 0}, false},
        {"2.5 radii off, blocked ahead", {25, 30, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathWalker walker(Vector3(5, 5, 0));
        auto path = HandFilledPath(grid.get(), {{5, 5, 0}, {305, 5, 0}, {385, 5, 0}}, &walker.object);
        PathCursor cursor(&walker.object);
        ASSERT_TRUE(path->Follow(cursor));
        ASSERT_EQ(cursor.index, 0);
        walker.MoveTo(c.at);
        ASSERT_TRUE(path->Follow(cursor));
        EXPECT_EQ(path->IsRepairing(), c.repair);
    }
}

TEST(NavPath, AFollowerFarFromAFreshPathAsksForOneRepairThatStartsWhereItStood)
{
    // The walker and the grid outlive the manager, which holds the walker's
    // object and deletes the pathfinder with the paths handed back to it.
    PathWalker walker(Vector3(15, 105, 0));
    auto grid = OpenPathGrid(40, 20);
    ailayers::AIWorld ai;
    Pathfinder* pathfinder = ai.GivePathfinder<Pathfinder>();

    // Hand it over as the pathfinder would: released paths are its own.
    auto* path = new PathfinderPath(grid.get(), 0.0f, OneLevelRequest());
    path->SetPathfinder(pathfinder);
    path->SetObject(&walker.object);
    for (const Vector3& p : {Vector3(5, 5, 0), Vector3(105, 5, 0), Vector3(205, 5, 0)})
        path->AddPoint(p, 0, PathPoint::kOrdinary, NodeRef());
    PathCursor cursor(&walker.object);
    ASSERT_TRUE(path->Follow(cursor));
    EXPECT_TRUE(path->IsRepairing());
    const std::vector<RepairRequest> queued = pathfinder->GetQueuedRepairs();
    ASSERT_EQ(queued.size(), 1u);
    // From the first point to the segment that holds the point 1600 along
    // (here the path's end).
    EXPECT_EQ(queued[0].fromIndex, 0);
    EXPECT_EQ(queued[0].toIndex, 1);
    // More updates while the repair waits ask for nothing new.
    walker.MoveTo(Vector3(25, 125, 0));
    ASSERT_TRUE(path->Follow(cursor));
    ASSERT_TRUE(path->Follow(cursor));

    ASSERT_TRUE(pathfinder->Start(Pathfinder::kStartValue));
    StopOnExit stopper{*pathfinder};
    ASSERT_TRUE(WaitForPathfinder(*pathfinder, path));
    EXPECT_FALSE(path->IsRepairing());
    // The open grid joins the ends directly: the path now starts where the
    // walker asked from and rejoins at its end.
    const std::vector<Vector3> points = PathPositions(*path);
    ASSERT_GE(points.size(), 2u);
    ExpectPathPointNear(points.front(), Vector3(15, 105, 0));
    ExpectPathPointNear(points.back(), Vector3(205, 5, 0));
    pathfinder->ReleasePath(path);
}

namespace {

// Runs a repair of points 0..to from start to end whose search the test
// answers itself (the pathfinder's thread is not running): up column 0 of
// the grid to the row, across to column 20 and down again; a negative row
// answers that no way was found.
void RepairThroughRow(NavPath& path, Pathfinder& pathfinder, GridGraph& grid, int to, int row)
{
    path.SetRepairEnds(Vector3(5, 5, 0), Vector3(205, 5, 0));
    path.StartRepair(0, to, 0);
    const int slot = path.GetSearchId();
    ASSERT_TRUE(Pathfinder::IsValidSlot(slot));
    EXPECT_TRUE(path.IsBusy());
    std::vector<NodeRef> nodes;
    if (row >= 0)
        nodes = {NodeRef(&grid, grid.NodeOfCell(20, 0)), NodeRef(&grid, grid.NodeOfCell(20, row)),
                 NodeRef(&grid, grid.NodeOfCell(0, row)), NodeRef(&grid, grid.NodeOfCell(0, 0))};
    path.OnSearchResult(nodes, Vector3(5, 5, 0), Vector3(205, 5, 0), 1.0f, true);
    pathfinder.CancelSearch(slot);
}

bool ReachesRow(const std::vector<Vector3>& points, float y)
{
    for (const Vector3& p : points)
        if (p.y > y)
            return true;
    return false;
}

} // namespace

TEST(NavPath, ARepairedStretchIsKeptOnlyWhenShorterThanTheOldOnePlus1600)
{
    // A wall between the repair's ends makes the pathfinder search.
    auto grid = OpenPathGrid(30, 200, {{10, 0}, {10, 1}, {10, 2}});
    // The old stretch is 200 long, the new one 200 + 2 * (row * 10).
    const struct {
        const char* name;
        int detourRow;
        bool kept;
    } cases[] = {
        {"1580 longer", 79, true},
        {"1600 longer", 80, false},
        {"no way found", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pathfinder pathfinder;
        PathWalker walker(Vector3(5, 5, 0));
        auto path = HandFilledPath(grid.get(), {{5, 5, 0}, {105, 5, 0}, {205, 5, 0}}, &walker.object);
        // Marked as repairing before it knows the pathfinder, so that no
        // record names it in the pathfinder's queue.
        path->RequestRepair(0, 2, 0);
        ASSERT_TRUE(path->IsRepairing());
        path->SetPathfinder(&pathfinder);
        const std::vector<Vector3> before = PathPositions(*path);

        RepairThroughRow(*path, pathfinder, *grid, 2, c.detourRow);
        // Whatever the outcome, the follower may ask for the next repair.
        EXPECT_FALSE(path->IsBusy());
        EXPECT_FALSE(path->IsRepairing());
        const std::vector<Vector3> after = PathPositions(*path);
        EXPECT_EQ(ReachesRow(after, 500.0f), c.kept);
        if (!c.kept) {
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                ExpectPathPointNear(after[i], before[i]);
        }
    }

    // A kept repair straightens the path and gives it its route shape; a
    // repair thrown away afterwards, or one that finds no way, leaves the
    // shape blocking as before the repair began.
    Pathfinder pathfinder;
    PathWalker walker(Vector3(5, 5, 0));
    auto path = HandFilledPath(grid.get(), {{5, 5, 0}, {105, 5, 0}, {205, 5, 0}}, &walker.object);
    path->SetPathfinder(&pathfinder);
    RepairThroughRow(*path, pathfinder, *grid, 2, 79);
    RouteObstacleShape* shape = path->GetRouteShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->IsBlocking());
    const std::vector<Vector3> kept = PathPositions(*path);
    ASSERT_TRUE(ReachesRow(kept, 700.0f));
    for (int row : {190, -1}) {
        SCOPED_TRACE(row);
        RepairThroughRow(*path, pathfinder, *grid, static_cast<int>(kept.size()) - 1, row);
        EXPECT_TRUE(shape->IsBlocking());
        EXPECT_FALSE(ReachesRow(PathPositions(*path), 1500.0f));
    }
}

TEST(NavPath, TheLookAheadRunsEvery400MsOverFiveSecondsOfSpeedAndAsksForARepairAtABlock)
{
    // A wall cell at x = 200 across the path's second segment (the grid's
    // outer two rows are its border: y = 25 is its first inner row).
    PathWalker walker(Vector3(5, 25, 0));
    auto grid = OpenPathGrid(40, 10, {{20, 2}});
    ailayers::AIWorld ai;
    Pathfinder* pathfinder = ai.GivePathfinder<Pathfinder>();
    auto* path = new PathfinderPath(grid.get(), 0.0f, OneLevelRequest());
    path->SetPathfinder(pathfinder);
    path->SetObject(&walker.object);
    for (const Vector3& p : {Vector3(5, 25, 0), Vector3(105, 25, 0), Vector3(305, 25, 0), Vector3(395, 25, 0)})
        path->AddPoint(p, 0, PathPoint::kOrdinary, NodeRef());
    PathCursor cursor(&walker.object);

    const struct {
        float time;
        Vector3 at;
        float speed;
        bool repair;
    } steps[] = {
        {1000, {5, 25, 0}, 0, false},
        // 50 ahead: clear of the wall.
        {1400, {95, 25, 0}, 10, false},
        // 200 ahead would reach the wall, but the last check was 300 ms ago.
        {1700, {95, 25, 0}, 40, false},
        {1800, {95, 25, 0}, 40, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        ai.SetTime(step.time);
        walker.MoveTo(step.at, Vector3(step.speed, 0, 0));
        ASSERT_TRUE(path->Follow(cursor));
        EXPECT_EQ(path->IsRepairing(), step.repair);
    }
    EXPECT_EQ(path->GetBlockTime(), 1800.0f);
    const std::vector<RepairRequest> queued = pathfinder->GetQueuedRepairs();
    ASSERT_EQ(queued.size(), 1u);
    // From the segment the walker is on up to the blocked one's start.
    EXPECT_EQ(queued[0].fromIndex, cursor.index);
    EXPECT_EQ(queued[0].toIndex, 1);
    pathfinder->ReleasePath(path);
}

TEST(NavPath, IsBlockedByTestsOnlyTheSegmentsAheadOfTheFollower)
{
    PathWalker walker(Vector3(5, 5, 0));
    auto grid = OpenPathGrid(40, 10);
    auto path = HandFilledPath(grid.get(), {{5, 5, 0}, {105, 5, 0}, {205, 5, 0}, {305, 5, 0}}, &walker.object);
    SphereObstacleShape early(Vector3(55, 5, 0), 10.0f, nullptr);
    SphereObstacleShape late(Vector3(255, 5, 0), 10.0f, nullptr);
    SphereObstacleShape aside(Vector3(155, 60, 0), 10.0f, nullptr);
    EXPECT_TRUE(path->IsBlockedBy(early));
    EXPECT_TRUE(path->IsBlockedBy(late));
    EXPECT_FALSE(path->IsBlockedBy(aside));

    // Once the follower is on the second segment the first no longer counts.
    PathCursor cursor(&walker.object);
    ASSERT_TRUE(path->Follow(cursor));
    walker.MoveTo(Vector3(150, 5, 0));
    ASSERT_TRUE(path->Follow(cursor));
    ASSERT_EQ(cursor.index, 1);
    ASSERT_TRUE(path->Follow(cursor));
    EXPECT_FALSE(path->IsBlockedBy(early));
    EXPECT_TRUE(path->IsBlockedBy(late));
}

TEST(NavPath, ASearchResultHandedOverAsANewPathBecomesItsRoute)
{
    auto grid = OpenPathGrid(10, 10);
    PathWalker walker(Vector3(5, 5, 0));
    PathfinderPath path(grid.get(), 0.0f, MoveRequest());
    path.SetObject(&walker.object);
    const std::vector<NodeRef> nodes = {NodeRef(grid.get(), grid->NodeOfCell(8, 8)),
                                        NodeRef(grid.get(), grid->NodeOfCell(4, 4)),
                                        NodeRef(grid.get(), grid->NodeOfCell(0, 0))};
    path.OnSearchResult(nodes, Vector3(1, 1, 0), Vector3(89, 89, 0), 12.0f, false);
    const std::vector<Vector3> points = PathPositions(path);
    ASSERT_EQ(points.size(), 3u);
    ExpectPathPointNear(points[0], Vector3(1, 1, 0));
    EXPECT_EQ(FlatDistance(points[1], Vector3(45, 45, 0)), 0.0f);
    ExpectPathPointNear(points[2], Vector3(89, 89, 0));
    EXPECT_FLOAT_EQ(path.GetCost(), 12.0f);

    // Once a path has its route, a result nobody waits for changes nothing.
    path.OnSearchResult(nodes, Vector3(50, 50, 0), Vector3(60, 60, 0), 3.0f, false);
    EXPECT_EQ(PathPositions(path).size(), 3u);
}

TEST(NavPath, ThePathfinderBuildsAGroundPathStraightenedAndThinnedWithShortLegs)
{
    // 512 x 512 cells of 10 units, with two walls to go around.
    std::vector<std::pair<int, int>> walls;
    for (int y = 0; y < 250; ++y)
        walls.push_back({150, y});
    for (int y = 150; y < 380; ++y)
        walls.push_back({350, y});
    auto owned = OpenPathGrid(512, 512, walls);
    GridGraph* grid = owned.get();
    std::unique_ptr<NavGraph> graph = std::move(owned);
    NavGraphRegistry registry;
    ASSERT_TRUE(registry.Add("grid", graph, 0));

    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    StopOnExit stopper{pathfinder};
    PathWalker walker(Vector3(25, 25, 0));
    MoveRequest request;
    const Vector3 from(25, 25, 0), to(5005, 4005, 0);
    NavPath* path = pathfinder.RequestPath(from, to, nullptr, &walker.object, request);
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(WaitForPathfinder(pathfinder, path));
    ASSERT_FALSE(path->IsStopped());

    std::vector<PathPoint> points;
    path->CopyPoints(0, points);
    ASSERT_GE(points.size(), 3u);
    ExpectPathPointNear(points.front().position, from);
    ExpectPathPointNear(points.back().position, to);
    float length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector3& a = points[i - 1].position;
        const Vector3& b = points[i].position;
        length += FlatDistance(a, b);
        EXPECT_LE(FlatDistance(a, b), NavPath::kMaxLegLength) << i;
        EXPECT_TRUE(grid->IsStraightPathClear(a, b, false, &walker.object)) << i;
    }
    // Around both walls: at least the straight distance, and no staircase
    // of grid steps left (the grid's own route is far longer in points).
    EXPECT_GT(length, FlatDistance(from, to));
    EXPECT_LT(static_cast<float>(points.size()), length / 40.0f);
    // Thinned: no inner point lies on the straight line between its
    // neighbours where the leg joining them would still be short enough.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Vector3& a = points[i - 1].position;
        const Vector3& p = points[i].position;
        const Vector3& b = points[i + 1].position;
        const float dot = qlr::Vector3::Dot((p - a).Normalized(), (b - p).Normalized());
        const bool straight = dot > 0.999f;
        EXPECT_FALSE(straight && FlatDistance(a, b) < NavPath::kMaxLegLength) << i;
    }
    EXPECT_NE(path->GetRouteShape(), nullptr);

    // A follower at the start finds its first target ahead of it.
    PathCursor cursor(&walker.object);
    EXPECT_TRUE(path->Follow(cursor));
    EXPECT_GE(cursor.index, 0);
    EXPECT_FALSE(cursor.done);
    pathfinder.ReleasePath(path);
}


TEST(NavPath, ScratchArraysComeBackEmptyWithTheirCapacityAndTwoUsersOfOnePlaceGetTheirOwn)
{
    const int place = NavPathScratch::NewKey();
    {
        NavPathScratch::Lease first(place);
        first->assign(100, PathPoint());
        NavPathScratch::Lease second(place);
        EXPECT_TRUE(second->empty());
        second->push_back(PathPoint());
        EXPECT_EQ(first->size(), 100u);
    }
    NavPathScratch::Lease again(place);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
    // Another place never shares an array with this one.
    NavPathScratch::Lease elsewhere(NavPathScratch::NewKey());
    EXPECT_EQ(elsewhere->capacity(), 0u);
}

TEST(NavPath, ALegThatCannotBeSearchedStopsThePathInsideTheGraphAndGoesStraightOutside)
{
    // The upper right quarter of the grid and its last 15 columns are
    // blocked: no node lies within reach of the quarter's middle, nor of a
    // point beyond the grid's right edge (which the grid takes to its edge
    // column).
    std::vector<std::pair<int, int>> block;
    for (int x = 30; x < 60; ++x)
        for (int y = 0; y < 60; ++y)
            if (y >= 30 || x >= 45)
                block.push_back({x, y});
    std::unique_ptr<NavGraph> graph = OpenPathGrid(60, 60, block);
    NavGraphRegistry registry;
    ASSERT_TRUE(registry.Add("grid", graph, 0));
    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    StopOnExit stopper{pathfinder};

    const Vector3 from(25, 25, 0), to(255, 25, 0);
    const struct {
        const char* name;
        Vector3 waypoint;
        bool stopped;
    } cases[] = {
        {"a waypoint inside the graph without a node near", {450, 450, 0}, true},
        {"a waypoint outside the graph", {2000, 300, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathWalker walker(from);
        const std::vector<Vector3> waypoints = {c.waypoint};
        NavPath* path = pathfinder.RequestPath(from, to, &waypoints, &walker.object, MoveRequest());
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(WaitForPathfinder(pathfinder, path));
        EXPECT_EQ(path->IsStopped(), c.stopped);
        PathCursor cursor(&walker.object);
        EXPECT_EQ(path->Follow(cursor), !c.stopped);
        if (!c.stopped) {
            EXPECT_TRUE(path->UsedStraightLine());
            const std::vector<Vector3> points = PathPositions(*path);
            ASSERT_EQ(points.size(), 3u);
            ExpectPathPointNear(points[0], from);
            ExpectPathPointNear(points[1], c.waypoint);
            ExpectPathPointNear(points[2], to);
        }
        pathfinder.ReleasePath(path);
    }
}

TEST(NavPath, ASearchThatFindsNoWayStopsThePathSoItsFollowerHasNotArrived)
{
    // A wall across the whole grid between the two ends, both on the graph.
    std::vector<std::pair<int, int>> wall;
    for (int y = 0; y < 60; ++y)
        wall.push_back({30, y});
    std::unique_ptr<NavGraph> graph = OpenPathGrid(60, 60, wall);
    NavGraphRegistry registry;
    ASSERT_TRUE(registry.Add("grid", graph, 0));
    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    StopOnExit stopper{pathfinder};

    const Vector3 from(105, 305, 0), to(505, 305, 0);
    PathWalker walker(from);
    NavPath* path = pathfinder.RequestPath(from, to, nullptr, &walker.object, OneLevelRequest());
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(WaitForPathfinder(pathfinder, path));
    EXPECT_TRUE(PathPositions(*path).empty());
    EXPECT_TRUE(path->IsStopped());
    PathCursor cursor(&walker.object);
    EXPECT_FALSE(path->Follow(cursor)) << "the follower 400 units from its end is told the path failed";
    EXPECT_FALSE(cursor.done);
    pathfinder.ReleasePath(path);
}
