// A ship record's route searched by the AI's pathfinder over a sea of
// height-map cells: a wall with a gap in the north, and a lagoon closed by a
// ring of land. The pathfinder's thread is not started: the test steps its
// passes where the thread would, so the record's polls see a running search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinder.h"
#include "AILib/PathfinderRequests.h"
#include "AILib/Pathfinding/HeightMapGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavHeightSource.h"
#include "AILib/Pathfinding/PathRequestManager.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/NavalRouteServices.h"
#include "ZeveDed/Entities/Records/NavalSearchAgent.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "linear_path_follower.h"

namespace {

using qlr::Vector3;

// 16 x 8 cells of 512. Land: the wall in column 7 (rows 0 to 5; rows 6 and
// 7 are its gap) and the ring round the lagoon of columns 12 to 14, rows 1
// to 3.
bool IsLand(int column, int row)
{
    if (column == 7)
        return row <= 5;
    const bool ring = column >= 11 && column <= 15 && row <= 4;
    const bool lagoon = column >= 12 && column <= 14 && row >= 1 && row <= 3;
    return ring && !lagoon;
}

class Sea : public NavHeightSource {
public:
    float GetHeight(const Vector3& point, float start, const NavUnit*, bool) override
    {
        const int column = static_cast<int>(std::floor(point.x / 512.0f));
        const int row = static_cast<int>(std::floor(point.y / 512.0f));
        return std::max(start, IsLand(column, row) ? 2000.0f : -1.0e30f);
    }
};

Vector3 Cell(int column, int row)
{
    return Vector3(column * 512.0f + 256.0f, row * 512.0f + 256.0f, 0.0f);
}

// Within the rounding of the map's scale.
void ExpectAt(const Vector3& got, const Vector3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

// Map positions are action positions / 100, as the strategic map's scale.
class RouteServices : public game::NavalRouteServices {
public:
    Vector3 MapToAction(const Vector3& map) const override { return Vector3(map.x * 100.0f, map.y * 100.0f, 0.0f); }
    Vector3 ActionToMap(const Vector3& action) const override
    {
        return Vector3(action.x * 0.01f, action.y * 0.01f, 0.0f);
    }
    float GetWorldTime() const override { return 50.0f; }
    void RaiseGameEvent(const char* name) override { events.emplace_back(name); }
    float GetNavalHeightLimit() const override { return 640.0f; }

    std::vector<std::string> events;
};

class SteppedPathfinder : public Pathfinder {
public:
    using Pathfinder::RunPass;
};

class NavalSeaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousRecords = game::NavalRecordServices::Get();
        previousRoute = game::NavalRouteServices::Get();
        previousRequests = PathRequestManager::Get();
        game::NavalRecordServices::Choose(&records);
        game::NavalRouteServices::Choose(&route);
        std::unique_ptr<NavGraph> graph =
            std::make_unique<HeightMapGraph>(&sea, qlr::AAB(0.0f, 0.0f, -100.0f, 8192.0f, 4096.0f, 3000.0f));
        ASSERT_TRUE(flight.Add("HeightMapGraph", graph, 0));
        pathfinder.SetRegistry(Pathfinder::kNavalClass, &flight);
        PathRequestManager::Choose(&requests);
    }
    void TearDown() override
    {
        PathRequestManager::Choose(previousRequests);
        game::NavalRouteServices::Choose(previousRoute);
        game::NavalRecordServices::Choose(previousRecords);
    }

    // The pathfinder's thread at work until its search queue is empty.
    void RunSearches()
    {
        for (int pass = 0; pass < 1000 && !pathfinder.RunPass(); ++pass) {
        }
    }
    // The ship where it is, its route's first entry there: the legs are
    // searched between entries.
    void SailFrom(const Vector3& action)
    {
        ship.m_center = route.ActionToMap(action);
        SendTo(action);
    }
    void SendTo(const Vector3& action) { ship.GetRouteEntries().push_back({route.ActionToMap(action), 0}); }
    navaltest::LinearPathFollower& Follower()
    {
        return *static_cast<navaltest::LinearPathFollower*>(ship.EnsurePathFollower());
    }

    navaltest::LinearFollowers followers;
    game::NavalRecordServices* previousRecords = nullptr;
    game::NavalRouteServices* previousRoute = nullptr;
    PathRequestManager* previousRequests = nullptr;
    Sea sea;
    NavGraphRegistry flight;
    SteppedPathfinder pathfinder;
    PathfinderRequests requests{&pathfinder, Pathfinder::kNavalClass};
    game::StandInNavalRecordServices records;
    RouteServices route;
    game::BarqueBasic ship;
};

} // namespace

TEST_F(NavalSeaTest, ALegBehindTheWallIsSearchedOnThePathfindersSlotsAndSailedThroughTheGap)
{
    SailFrom(Cell(2, 1));
    SendTo(Cell(12, 5));
    ASSERT_TRUE(ship.ProcessRoute());
    ASSERT_TRUE(ship.HasPendingLegs()) << "the straight way crosses the wall: a search runs";
    ASSERT_FALSE(Follower().IsMoving());
    ship.UpdatePathSearch();
    ASSERT_TRUE(ship.HasPendingLegs()) << "the record polls; the search has not run yet";
    EXPECT_EQ(ship.GetPath().size(), 1u);

    RunSearches();
    ship.UpdatePathSearch();
    EXPECT_FALSE(ship.HasPendingLegs());
    EXPECT_TRUE(route.events.empty());
    const std::vector<Vector3>& path = ship.GetPath();
    ASSERT_GE(path.size(), 3u);
    ExpectAt(path.front(), Cell(2, 1), "start");
    ExpectAt(path.back(), Cell(12, 5), "end");
    bool throughGap = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int column = static_cast<int>(path[i].x / 512.0f), row = static_cast<int>(path[i].y / 512.0f);
        EXPECT_FALSE(IsLand(column, row)) << "point " << i << " at " << column << ", " << row;
        throughGap = throughGap || (column == 7 && row >= 6);
    }
    EXPECT_TRUE(throughGap);
    EXPECT_TRUE(Follower().IsMoving());
    for (int slot = 0; slot < Pathfinder::kSlotCount; ++slot)
        EXPECT_EQ(pathfinder.GetSlotState(slot), 0) << "the record released slot " << slot;
}

TEST_F(NavalSeaTest, AFreeStraightWayIsAppendedWithoutASearch)
{
    SailFrom(Cell(1, 1));
    SendTo(Cell(5, 6));
    ASSERT_TRUE(ship.ProcessRoute());
    ASSERT_EQ(ship.GetPath().size(), 2u);
    ExpectAt(ship.GetPath()[0], Cell(1, 1), "start");
    ExpectAt(ship.GetPath()[1], Cell(5, 6), "end");
    // The next frame finds the last leg's end alone and sails.
    ship.UpdatePathSearch();
    EXPECT_FALSE(ship.HasPendingLegs());
    EXPECT_EQ(ship.GetPath().size(), 2u);
    EXPECT_TRUE(Follower().IsMoving());
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
}

// Into the closed lagoon the search ends without a way; with every slot
// taken no search can start (-1). Either way the game hears of it and the
// ship does not sail across the land.
TEST_F(NavalSeaTest, NoWayIntoTheLagoonAndNoFreeSlotAreNoPath)
{
    SailFrom(Cell(2, 1));
    SendTo(Cell(13, 2));
    ASSERT_TRUE(ship.ProcessRoute());
    ASSERT_TRUE(ship.HasPendingLegs());
    RunSearches();
    ship.UpdatePathSearch();
    EXPECT_EQ(route.events, std::vector<std::string>{"aipathnotfound"});
    EXPECT_TRUE(ship.GetPath().empty());
    EXPECT_FALSE(ship.HasPendingLegs());
    EXPECT_FALSE(Follower().IsMoving());

    route.events.clear();
    NavUnit& agent = game::NavalSearchAgent::GetSharedAgent(route.GetNavalHeightLimit());
    for (int i = 0; i < Pathfinder::kSlotCount; ++i)
        ASSERT_GE(requests.RequestPath(Cell(0, 0), Cell(10, 6), &agent, MoveRequest()), 0) << i;
    RunSearches();
    game::BarqueBasic other;
    other.m_center = route.ActionToMap(Cell(2, 1));
    other.GetRouteEntries().push_back({route.ActionToMap(Cell(2, 1)), 0});
    other.GetRouteEntries().push_back({route.ActionToMap(Cell(12, 5)), 0});
    ASSERT_TRUE(other.ProcessRoute());
    EXPECT_EQ(route.events, std::vector<std::string>{"aipathnotfound"});
    EXPECT_FALSE(other.HasPendingLegs());
    for (int i = 0; i < Pathfinder::kSlotCount; ++i)
        requests.Cancel(i);
}

// A straight run that stops where a search begins (the crossing into an
// island's waters, kind 3, then the way behind the wall): the follower
// sails to the stop only; there the route goes on, its rest searched on the
// pathfinder's slots and sailed through the gap. A stop with nothing beyond
// it, or a route with no stop kept, goes on no further.
TEST_F(NavalSeaTest, AStraightRunStopsWhereTheSearchOfItsRestBeginsAndTheShipSailsTheSearchedWay)
{
    const auto map = [&](int column, int row) { return route.ActionToMap(Cell(column, row)); };
    ship.m_center = map(2, 1);
    ship.GetRouteEntries().push_back({map(4, 1), game::NavalBasic::RouteStraightThenSearch});
    ship.GetRouteEntries().push_back({map(12, 5), game::NavalBasic::RouteSearch});
    ASSERT_TRUE(ship.ProcessRoute());
    EXPECT_FALSE(ship.HasPendingLegs()) << "the straight run needs no search";
    ASSERT_TRUE(ship.WaitsAtRouteFront());
    ASSERT_EQ(Follower().GetPoints().size(), 2u) << "from the centre to the stop, not on to the end";
    ExpectAt(Follower().GetPoints().back(), map(4, 1), "the stop");
    ASSERT_EQ(ship.GetPathLine() ? ship.GetPathLine()->points.size() : 0u, 3u) << "the line still shows the rest";

    // At the stop the rest is searched from there.
    ship.m_center = map(4, 1);
    ASSERT_TRUE(ship.ContinueRouteFromFront());
    ASSERT_TRUE(ship.HasPendingLegs()) << "behind the wall: a search runs";
    RunSearches();
    ship.UpdatePathSearch();
    EXPECT_FALSE(ship.HasPendingLegs());
    EXPECT_TRUE(route.events.empty());
    const std::vector<Vector3>& followed = Follower().GetPoints();
    ASSERT_GT(followed.size(), 2u) << "a searched way, not a straight line";
    ExpectAt(followed.front(), map(4, 1), "from the stop");
    ExpectAt(followed.back(), map(12, 5), "to the end");
    bool throughGap = false;
    for (const Vector3& point : followed) {
        const Vector3 at = route.MapToAction(point);
        const int column = static_cast<int>(at.x / 512.0f), row = static_cast<int>(at.y / 512.0f);
        EXPECT_FALSE(IsLand(column, row)) << column << ", " << row;
        throughGap = throughGap || (column == 7 && row >= 6);
    }
    EXPECT_TRUE(throughGap);
    EXPECT_TRUE(Follower().IsMoving());
    EXPECT_FALSE(ship.ContinueRouteFromFront()) << "the searched route keeps only its end";

    const struct {
        const char* what;
        std::vector<std::pair<Vector3, int>> entries;
    } still[] = {
        {"nothing beyond the stop", {{map(4, 1), game::NavalBasic::RouteSearch}, {map(4, 1), game::NavalBasic::RouteSearch}}},
        {"the front sailed straight", {{map(4, 1), game::NavalBasic::RouteStraight}, {map(6, 1), game::NavalBasic::RouteSearch}}},
    };
    for (const auto& c : still) {
        ship.GetRouteEntries().clear();
        for (const auto& [point, kind] : c.entries)
            ship.GetRouteEntries().push_back({point, kind});
        EXPECT_FALSE(ship.ContinueRouteFromFront()) << c.what;
        EXPECT_EQ(ship.GetRoute().size(), 2u) << c.what;
    }
}

TEST_F(NavalSeaTest, AWaypointSearchedIsRefinedRoundTheWall)
{
    ship.m_center = route.ActionToMap(Cell(2, 1));
    ship.AddWaypoint(route.ActionToMap(Cell(12, 5)), 0, true);
    const auto& entries = ship.GetRoute();
    ASSERT_GE(entries.size(), 2u) << "the refined points after the start";
    const Vector3 last = route.MapToAction(entries.back().position);
    EXPECT_NEAR(last.x, Cell(12, 5).x, 0.01f);
    EXPECT_NEAR(last.y, Cell(12, 5).y, 0.01f);
    for (const auto& entry : entries) {
        const Vector3 at = route.MapToAction(entry.position);
        EXPECT_FALSE(IsLand(static_cast<int>(at.x / 512.0f), static_cast<int>(at.y / 512.0f))) << at.x << " " << at.y;
        EXPECT_EQ(entry.kind, 0);
    }
}

// The carrier's reach and its ways' lengths as the game's position checks
// ask them, for the carriers' template agent.
TEST_F(NavalSeaTest, TheCarrierReachesOpenSeaAndMeasuresItsWays)
{
    const NavUnit& carrier = game::NavalSearchAgent::GetTemplateAgent(route.GetNavalHeightLimit());
    const struct {
        Vector3 at;
        bool open;
    } reach[] = {{Cell(3, 3), true}, {Cell(7, 2), false}, {Cell(11, 0), false}, {Cell(13, 2), true}, {Cell(7, 7), true}};
    for (const auto& row : reach)
        EXPECT_EQ(requests.IsOpenAt(row.at, &carrier), row.open) << row.at.x << " " << row.at.y;

    EXPECT_FLOAT_EQ(requests.GetPathLength(Cell(1, 1), Cell(5, 1), &carrier), 4 * 512.0f) << "straight";
    const float round = requests.GetPathLength(Cell(2, 1), Cell(12, 5), &carrier);
    EXPECT_GT(round, qlr::Vector3::Distance(Cell(2, 1), Cell(12, 5)) + 512.0f) << "through the gap";
    EXPECT_FLOAT_EQ(requests.GetPathLength(Cell(2, 1), Cell(13, 2), &carrier), -1.0f) << "into the lagoon";

    // Without a sea graph nothing is known and nothing is refused.
    Pathfinder bare;
    const PathfinderRequests none(&bare, Pathfinder::kNavalClass);
    EXPECT_FLOAT_EQ(none.GetPathLength(Cell(1, 1), Cell(5, 1), &carrier), -1.0f);
    EXPECT_TRUE(none.IsOpenAt(Cell(7, 2), &carrier));
    EXPECT_FALSE(none.IsInsideGraph(Cell(1, 1)));
    EXPECT_TRUE(requests.IsInsideGraph(Cell(1, 1)));
}
