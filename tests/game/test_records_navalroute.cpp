// A ship record's route: entries turned into legs by their kinds, legs
// searched through the path request manager (answered here by a scripted
// manager) or sailed straight, the path handed to the follower and the path
// line, and the waypoints refined on the navigation graph.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/PathRequestManager.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/NavalRouteServices.h"
#include "ZeveDed/Entities/Records/NavalSearchAgent.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "ZeveDed/StrategyMap/NavalRouteFollower.h"

namespace {

using game::NavalBasic;

// Map positions are action positions / 100 around the origin (10, 20).
class FakeRouteServices : public game::NavalRouteServices {
public:
    qlr::Vector3 MapToAction(const qlr::Vector3& map) const override
    {
        return qlr::Vector3((map.x - 10.0f) * 100.0f, (map.y - 20.0f) * 100.0f, 0.0f);
    }
    qlr::Vector3 ActionToMap(const qlr::Vector3& action) const override
    {
        return qlr::Vector3(10.0f + action.x * 0.01f, 20.0f + action.y * 0.01f, 0.0f);
    }
    float GetWorldTime() const override { return 1234.5f; }
    void RaiseGameEvent(const char* name) override { events.emplace_back(name); }
    float GetNavalHeightLimit() const override { return 640.0f; }

    std::vector<std::string> events;
};

// Answers requests from a script: each request takes the next answer
// (-2, -1 or an id); an id's search ends when the test says so, with the
// points given for it.
class ScriptedRequests : public PathRequestManager {
public:
    struct Request {
        qlr::Vector3 from, to;
        AITuningRecord profile;
        MoveRequest move;
    };

    int RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                    const MoveRequest& request) override
    {
        requests.push_back({from, to, unit && unit->GetNavigationProfile() ? *unit->GetNavigationProfile()
                                                                           : AITuningRecord(), request});
        if (answers.empty())
            return kNoPath;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool IsDone(int id) const override { return done.count(id) != 0; }
    std::vector<qlr::Vector3> GetPathPoints(int id) const override
    {
        const auto it = done.find(id);
        return it == done.end() ? std::vector<qlr::Vector3>() : it->second;
    }
    void Release(int id) override
    {
        released.push_back(id);
        done.erase(id);
    }
    void Cancel(int id) override { cancelled.push_back(id); }
    std::vector<qlr::Vector3> RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                            const NavUnit* unit) const override
    {
        refinements.push_back({a, b, unit && unit->GetNavigationProfile() ? *unit->GetNavigationProfile()
                                                                           : AITuningRecord(), MoveRequest()});
        return refined;
    }
    bool IsInsideGraph(const qlr::Vector3&) const override { return inside; }

    std::vector<int> answers;
    std::map<int, std::vector<qlr::Vector3>> done;
    std::vector<Request> requests;
    mutable std::vector<Request> refinements;
    std::vector<qlr::Vector3> refined;
    std::vector<int> released, cancelled;
    bool inside = true;
};

class NavalRouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousRecords = game::NavalRecordServices::Get();
        previousRoute = game::NavalRouteServices::Get();
        previousRequests = PathRequestManager::Get();
        game::NavalRecordServices::Choose(&records);
        game::NavalRouteServices::Choose(&route);
        PathRequestManager::Choose(&requests);
        ship.m_center = kCentre;
    }
    void TearDown() override
    {
        // The game's own choices go back for the tests that play a session.
        PathRequestManager::Choose(previousRequests);
        game::NavalRouteServices::Choose(previousRoute);
        game::NavalRecordServices::Choose(previousRecords);
    }
    game::NavalRecordServices* previousRecords = nullptr;
    game::NavalRouteServices* previousRoute = nullptr;
    PathRequestManager* previousRequests = nullptr;

    strategymap::NavalRouteFollower& Follower()
    {
        return *dynamic_cast<strategymap::NavalRouteFollower*>(ship.EnsurePathFollower());
    }
    // The points the follower was given: its route's control points.
    std::vector<qlr::Vector3> Followed() { return Follower().GetRouteFollower().GetRoute().GetControlPoints(); }
    std::vector<int> RouteKinds() const
    {
        std::vector<int> kinds;
        for (const NavalBasic::RouteEntry& entry : ship.GetRoute())
            kinds.push_back(entry.kind);
        return kinds;
    }
    void GiveRoute(const std::vector<int>& kinds)
    {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            ship.GetRouteEntries().push_back({Point(i), kinds[i]});
    }
    // The map point of route entry i, and its action position.
    static qlr::Vector3 Point(std::size_t i) { return qlr::Vector3(11.0f + float(i), 22.0f - float(i), 0.0f); }
    qlr::Vector3 Action(std::size_t i) const { return route.MapToAction(Point(i)); }
    qlr::Vector3 Here() const { return route.MapToAction(kCentre); }

    const qlr::Vector3 kCentre{10.5f, 20.5f, 0.0f};
    game::StandInNavalRecordServices records;
    FakeRouteServices route;
    ScriptedRequests requests;
    game::BarqueBasic ship;
};

void ExpectPoints(const std::vector<qlr::Vector3>& got, const std::vector<qlr::Vector3>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << what << " point " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << what << " point " << i;
    }
}

TEST_F(NavalRouteTest, AnEmptyRouteIsNotProcessed)
{
    EXPECT_FALSE(ship.ProcessRoute());
    EXPECT_TRUE(requests.requests.empty());
    EXPECT_FALSE(Follower().IsMoving());
}

// Which entries a pass handles, what is left of the route, and the path
// that is sailed: handled entries become legs, the last one handled
// decides between a search and a straight run.
TEST_F(NavalRouteTest, TheKindsDecideTheLegsAndWhatStaysOfTheRoute)
{
    struct Case {
        const char* what;
        std::vector<int> kinds;
        bool inside;
        std::vector<int> kindsAfter;
        // Indices of route points in the path (-1: the ship's position).
        std::vector<int> path;
        // Route points after the centre that the follower sails to.
        std::vector<int> followed;
    } cases[] = {
        // One pending point: nothing to search; the follower sails from the
        // centre through the second entry.
        {"kinds 2, 0", {2, 0}, true, {1, 0}, {-1}, {1}},
        // All three handled, the last straight: the three points in order.
        {"kinds 0, 0, 3", {0, 0, 3}, true, {0}, {0, 1, 2}, {0, 1, 2}},
        // The straight run stops at the entry kept for the search of the
        // rest: the follower sails to it, not on.
        {"kinds 3, 0", {3, 0}, true, {0, 0}, {0}, {0}},
        {"kinds 1, 1 sailed straight", {1, 1}, true, {}, {0, 1}, {0, 1}},
        {"kind 4 is kept for a search", {4, 1}, true, {0, 1}, {-1}, {1}},
        // A ship off the graph sails straight and ends where it was sent.
        {"kinds 0, 0 off the graph", {0, 0}, false, {0}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        ship.GetRouteEntries().clear();
        ship.GetPath().clear();
        requests.inside = c.inside;
        requests.requests.clear();
        GiveRoute(c.kinds);
        EXPECT_TRUE(ship.ProcessRoute()) << c.what;
        EXPECT_EQ(RouteKinds(), c.kindsAfter) << c.what;
        EXPECT_TRUE(requests.requests.empty()) << c.what;
        EXPECT_FALSE(ship.HasPendingLegs()) << c.what;
        std::vector<qlr::Vector3> path, followed = {kCentre};
        for (int i : c.path)
            path.push_back(i < 0 ? Here() : Action(std::size_t(i)));
        for (int i : c.followed)
            followed.push_back(Point(std::size_t(i)));
        ExpectPoints(ship.GetPath(), path, c.what);
        ExpectPoints(Followed(), followed, c.what);
        EXPECT_TRUE(Follower().IsMoving()) << c.what;
        EXPECT_FLOAT_EQ(ship.GetTimeStamp(0), 1234.5f) << c.what;
        EXPECT_FLOAT_EQ(ship.GetTimeStamp(1), 1234.5f) << c.what;
    }
}

// Two searched entries: the leg between them is requested once, and the
// request's answer decides the path.
TEST_F(NavalRouteTest, TheAnswersOfALegSearch)
{
    struct Case {
        const char* what;
        int answer;
        std::vector<qlr::Vector3> path;
        bool moving;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a free straight line appends the end", PathRequestManager::kStraightLineFree, {Here(), Action(1)}, true, {}},
        {"no path drops path and legs", PathRequestManager::kNoPath, {}, false, {"aipathnotfound"}},
    };
    for (const Case& c : cases) {
        ship.GetRouteEntries().clear();
        requests.requests.clear();
        route.events.clear();
        requests.answers = {c.answer};
        GiveRoute({0, 0});
        EXPECT_TRUE(ship.ProcessRoute()) << c.what;
        ASSERT_EQ(requests.requests.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(requests.requests[0].from.x, Action(0).x) << c.what;
        EXPECT_FLOAT_EQ(requests.requests[0].to.x, Action(1).x) << c.what;
        ship.UpdatePathSearch();
        EXPECT_EQ(requests.requests.size(), 1u) << c.what;
        EXPECT_EQ(ship.GetPathRequest(), NavalBasic::NoPathRequest) << c.what;
        EXPECT_FALSE(ship.HasPendingLegs()) << c.what;
        ExpectPoints(ship.GetPath(), c.path, c.what);
        EXPECT_EQ(Follower().IsMoving(), c.moving) << c.what;
        EXPECT_EQ(route.events, c.events) << c.what;
        // The route keeps the point it was sent to.
        EXPECT_EQ(RouteKinds(), std::vector<int>{0}) << c.what;
    }
}

TEST_F(NavalRouteTest, ARunningSearchIsPolledAndItsPointsTakenOnce)
{
    requests.answers = {7};
    GiveRoute({0, 0});
    ASSERT_TRUE(ship.ProcessRoute());
    EXPECT_EQ(ship.GetPathRequest(), 7);
    EXPECT_TRUE(ship.HasPendingLegs());

    // Not finished: every frame only looks.
    for (int frame = 0; frame < 3; ++frame)
        ship.UpdatePathSearch();
    EXPECT_EQ(requests.requests.size(), 1u);
    EXPECT_FALSE(Follower().IsMoving());

    // The found points start at the leg's start; the ship's position stays
    // first, and a point equal to the path's last is not taken twice.
    const qlr::Vector3 middle(50.0f, 60.0f, 0.0f);
    requests.done[7] = {Action(0), middle, middle, Action(1)};
    ship.UpdatePathSearch();
    EXPECT_EQ(requests.released, std::vector<int>{7});
    EXPECT_EQ(ship.GetPathRequest(), NavalBasic::NoPathRequest);
    EXPECT_FALSE(ship.HasPendingLegs());
    ExpectPoints(ship.GetPath(), {Here(), Action(0), middle, Action(1)}, "found path");
    ExpectPoints(Followed(),
                 {kCentre, Point(0), route.ActionToMap(middle), Point(1)}, "followed path");
    EXPECT_TRUE(Follower().IsMoving());
    EXPECT_TRUE(requests.cancelled.empty());
}

// Every leg search runs for the agent all ships share, with the default
// move request less bit 0x10.
// A search that ends without a path is no way between the legs: the ship
// must not sail the gap straight.
TEST_F(NavalRouteTest, ASearchThatFindsNoPathIsNoPath)
{
    requests.answers = {2};
    GiveRoute({0, 0});
    ASSERT_TRUE(ship.ProcessRoute());
    requests.done[2] = {};
    ship.UpdatePathSearch();
    EXPECT_EQ(route.events, std::vector<std::string>{"aipathnotfound"});
    EXPECT_EQ(requests.released, std::vector<int>{2});
    EXPECT_TRUE(ship.GetPath().empty());
    EXPECT_FALSE(ship.HasPendingLegs());
    EXPECT_FALSE(Follower().IsMoving());
    EXPECT_EQ(RouteKinds(), std::vector<int>{0});
}

TEST_F(NavalRouteTest, LegSearchesRunForTheSharedNavalAgent)
{
    requests.answers = {3};
    GiveRoute({0, 0});
    ASSERT_TRUE(ship.ProcessRoute());
    ASSERT_EQ(requests.requests.size(), 1u);
    const AITuningRecord& profile = requests.requests[0].profile;
    EXPECT_TRUE(profile.Has(AITuningRecord::kPassesMarkedCells));
    EXPECT_EQ(profile.movementKind, AITuningRecord::kNaval);
    EXPECT_FLOAT_EQ(profile.heightLimit, 640.0f);
    EXPECT_FLOAT_EQ(profile.searchRadius, 32000.0f);
    MoveRequest expected;
    expected.SetFlag(MoveRequest::kSearchKind2, false);
    EXPECT_EQ(requests.requests[0].move, expected);
}

TEST_F(NavalRouteTest, ANewRouteCancelsTheRunningSearch)
{
    requests.answers = {7, 9};
    GiveRoute({0, 0});
    ASSERT_TRUE(ship.ProcessRoute());
    ASSERT_EQ(ship.GetPathRequest(), 7);
    ship.GetRouteEntries().push_back({Point(3), 0});
    ASSERT_TRUE(ship.ProcessRoute());
    EXPECT_EQ(requests.cancelled, std::vector<int>{7});
    EXPECT_EQ(ship.GetPathRequest(), 9);
    // A late answer of the cancelled search is never read.
    requests.done[7] = {qlr::Vector3(1.0f, 1.0f, 0.0f)};
    ship.UpdatePathSearch();
    ExpectPoints(ship.GetPath(), {Here()}, "path after the cancel");
}

TEST_F(NavalRouteTest, ARecordThatGoesCancelsItsSearch)
{
    requests.answers = {4};
    {
        game::BarqueBasic leaving;
        leaving.GetRouteEntries().push_back({Point(0), 0});
        leaving.GetRouteEntries().push_back({Point(1), 0});
        ASSERT_TRUE(leaving.ProcessRoute());
        ASSERT_EQ(leaving.GetPathRequest(), 4);
    }
    EXPECT_EQ(requests.cancelled, std::vector<int>{4});
}

TEST_F(NavalRouteTest, WaypointsAreRefinedOnTheGraphWhenSearched)
{
    const qlr::Vector3 target(14.0f, 25.0f, 0.0f);
    const qlr::Vector3 mid = route.MapToAction(qlr::Vector3(12.0f, 23.0f, 0.0f));
    struct Case {
        const char* what;
        qlr::Vector3 point;
        bool search;
        std::vector<qlr::Vector3> refined;
        std::vector<qlr::Vector3> entries;
        std::size_t refinements;
    } cases[] = {
        // The start is the centre for an empty route.
        {"at the start point", kCentre, true, {Here(), mid}, {kCentre}, 0},
        {"an empty refinement", target, true, {}, {target}, 1},
        {"a refinement of the start only", target, true, {Here()}, {target}, 1},
        {"refined points after the first", target, true, {Here(), mid, route.MapToAction(target)},
         {qlr::Vector3(12.0f, 23.0f, 0.0f), target}, 1},
        {"not searched", target, false, {Here(), mid}, {target}, 0},
    };
    for (const Case& c : cases) {
        ship.GetRouteEntries().clear();
        requests.refinements.clear();
        requests.refined = c.refined;
        ship.AddWaypoint(c.point, NavalBasic::RouteStraightThenSearch, c.search);
        std::vector<qlr::Vector3> entries;
        for (const NavalBasic::RouteEntry& entry : ship.GetRoute()) {
            entries.push_back(entry.position);
            EXPECT_EQ(entry.kind, NavalBasic::RouteStraightThenSearch) << c.what;
        }
        ExpectPoints(entries, c.entries, c.what);
        ASSERT_EQ(requests.refinements.size(), c.refinements) << c.what;
        if (c.refinements) {
            EXPECT_FLOAT_EQ(requests.refinements[0].from.x, Here().x) << c.what;
            EXPECT_EQ(requests.refinements[0].profile,
                      AITuningRecord::ForTemplateAgent(game::NavalSearchAgent::ShipAgentType, 640.0f))
                << c.what;
        }
    }
    // The next waypoint starts from the last entry.
    ship.GetRouteEntries().clear();
    requests.refined.clear();
    ship.AddWaypoint(target, 0, false);
    requests.refined = {route.MapToAction(target), mid};
    ship.AddWaypoint(kCentre, 0, true);
    ASSERT_EQ(requests.refinements.size(), 1u);
    EXPECT_FLOAT_EQ(requests.refinements[0].from.x, route.MapToAction(target).x);
    // A kind outside the table is refused.
    ship.AddWaypoint(target, 5, false);
    ship.AddWaypoint(target, -1, false);
    EXPECT_EQ(ship.GetRoute().size(), 2u);
}

TEST_F(NavalRouteTest, FollowingNeedsTwoPointsInPathAndRoute)
{
    ship.MakePathLine().points = {qlr::Vector3(1.0f, 1.0f, 0.0f)};
    ship.GetRouteEntries().push_back({Point(0), NavalBasic::RouteStraight});
    EXPECT_FALSE(ship.StartFollowing());
    EXPECT_TRUE(ship.GetPathLine()->points.empty());
    EXPECT_FALSE(Follower().IsMoving());
    EXPECT_FALSE(Follower().HasPath());

    // Path and route together: the path's points (as map points, the
    // centre left out), then the route's after its first; the path line
    // holds the path and every route entry.
    ship.GetPath() = {Here(), Action(0)};
    ship.GetRouteEntries().push_back({Point(1), 0});
    EXPECT_TRUE(ship.StartFollowing());
    ExpectPoints(Followed(), {kCentre, Point(0), Point(1)}, "followed");
    ExpectPoints(ship.GetPathLine()->points, {kCentre, Point(0), Point(0), Point(1)}, "path line");
    EXPECT_TRUE(Follower().IsMoving());
    EXPECT_GT(ship.GetPathLine()->refreshes, 0u);

    // A front at the path's end kept for a search of the rest: the
    // follower sails to the front only, the line still shows the rest.
    ship.GetRouteEntries().front().kind = NavalBasic::RouteSearch;
    EXPECT_TRUE(ship.StartFollowing());
    ExpectPoints(Followed(), {kCentre, Point(0)}, "followed to the front");
    ExpectPoints(ship.GetPathLine()->points, {kCentre, Point(0), Point(0), Point(1)}, "path line to the end");
}

TEST_F(NavalRouteTest, ThePathLineCutsThePathsCornersButNotTheRoute)
{
    // Map points (10, 20) (15, 20) (20, 20) (20, 25) (20, 30): the points
    // inside the two straight runs go, the turn and both ends stay. The
    // route entries, nearly in line as they are, all stay after them.
    for (const qlr::Vector3& map : {qlr::Vector3(10.0f, 20.0f, 0.0f), qlr::Vector3(15.0f, 20.0f, 0.0f),
                                    qlr::Vector3(20.0f, 20.0f, 0.0f), qlr::Vector3(20.0f, 25.0f, 0.0f),
                                    qlr::Vector3(20.0f, 30.0f, 0.0f)})
        ship.GetPath().push_back(route.MapToAction(map));
    ship.GetRouteEntries().push_back({qlr::Vector3(21.0f, 31.0f, 0.0f), 0});
    ship.GetRouteEntries().push_back({qlr::Vector3(22.0f, 32.0f, 0.0f), 0});
    ship.GetRouteEntries().push_back({qlr::Vector3(23.0f, 33.01f, 0.0f), 1});
    ship.BuildRoutePath();
    ExpectPoints(ship.GetPathLine()->points,
                 {qlr::Vector3(10.0f, 20.0f, 0.0f), qlr::Vector3(20.0f, 20.0f, 0.0f), qlr::Vector3(20.0f, 30.0f, 0.0f),
                  qlr::Vector3(21.0f, 31.0f, 0.0f), qlr::Vector3(22.0f, 32.0f, 0.0f),
                  qlr::Vector3(23.0f, 33.01f, 0.0f)},
                 "path line");
    EXPECT_EQ(ship.GetPath().size(), 5u) << "the path sailed keeps every point";
    EXPECT_GT(ship.GetPathLine()->refreshes, 0u);
}

} // namespace
