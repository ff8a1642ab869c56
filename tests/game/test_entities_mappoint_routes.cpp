// The map points as the AI's set-up reads them: a route entity and its
// route points give the chain of a route with the route's settings, a way
// point gives a waypoint; the AI's scripts walk the routes and hold the
// waypoints it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIMapPoints.h"
#include "AILib/CellLocator.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/RouteInst.h"
#include "AILib/WPInst.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Entities/Route.h"
#include "ZeveDed/Entities/RoutePoint.h"
#include "ZeveDed/Entities/WayPoint.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/GameParts.h"
#include "script/qlr_scriptmodule.h"
#include "mappoint_bench.h"
#include "ZeveDed/AI/GameAIManager.h"

namespace mappoint_test {

namespace {

// The loaded entities that are route points, by their names.
class LoadedRoutePoints : public AIMapPoints {
public:
    explicit LoadedRoutePoints(const std::vector<game::GameEntity*>& made)
    {
        for (game::GameEntity* entity : made)
            if (const auto* point = dynamic_cast<const AIRoutePoint*>(entity))
                m_points.emplace(point->GetRoutePointName(), point);
    }
    const AIRoutePoint* FindRoutePoint(const char* name) const override
    {
        const auto it = m_points.find(name ? name : "");
        return it == m_points.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, const AIRoutePoint*> m_points;
};

using MapPointRoutes = MapPointTest;

TEST_F(MapPointRoutes, ARouteAndItsPointsMakeTheChainWithTheRoutesSettings)
{
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "open");
        const std::string last = ring ? " NextPoint \"Start\"\n" : "";
        std::vector<game::GameEntity*> made =
            Load("$ent Route Start {\n NextPoint \"Mid\"\n UnitFilter \"3\"\n PingPong \"1\"\n Capacity \"2\"\n"
                 " coords \"10 20 30\"\n}\n"
                 "$ent RoutePoint Mid {\n NextPoint \"End\"\n Utility \"4\"\n coords \"1 2 3\"\n}\n"
                 "$ent RoutePoint End {\n" + last + " coords \"-5 6 7\"\n}\n");
        ASSERT_EQ(made.size(), 3u) << LogText();
        const LoadedRoutePoints points(made);
        const auto* start = dynamic_cast<const AIRoutePoint*>(made[0]);
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->IsRouteStart());
        EXPECT_FALSE(points.FindRoutePoint("Mid")->IsRouteStart());

        const auto route = RouteInst::Build(nullptr, *start, points);
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->GetName(), "Start");
        EXPECT_EQ(route->GetUnitFilter(), 3);
        EXPECT_TRUE(route->IsPingPong());
        EXPECT_EQ(route->GetCapacity(), 2);
        EXPECT_EQ(route->GetLength(), 3);
        EXPECT_EQ(route->IsRing(), ring);
        struct Expected {
            const char* name;
            qlr::Vector3 position;
            bool utility;
        };
        const Expected expected[] = {{"Start", {10.0f, 20.0f, 30.0f}, false},
                                     {"Mid", {1.0f, 2.0f, 3.0f}, true},
                                     {"End", {-5.0f, 6.0f, 7.0f}, false}};
        const RouteNode* node = route->GetFirstNode();
        for (const Expected& e : expected) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetName(), e.name);
            EXPECT_NEAR(node->GetPosition().x, e.position.x, 1e-3f) << e.name;
            EXPECT_NEAR(node->GetPosition().y, e.position.y, 1e-3f) << e.name;
            EXPECT_NEAR(node->GetPosition().z, e.position.z, 1e-3f) << e.name;
            EXPECT_EQ(node->IsUtility(), e.utility) << e.name;
            node = node->GetNextNode();
        }
        EXPECT_EQ(node, ring ? route->GetFirstNode() : nullptr);
    }
}

TEST_F(MapPointRoutes, AWayPointGivesItsPlaceViewAndFlags)
{
    auto* point = One<game::WayPoint>("WayPoint", " coords \"4 5 6\"\n angle \"90\"\n horizontalFOV \"60\"\n"
                                                  " verticalFOV \"30\"\n flags \"3\"\n");
    ASSERT_NE(point, nullptr);
    WPInst waypoint;
    waypoint.SetUp(*point);
    EXPECT_NEAR(waypoint.GetPosition().x, 4.0f, 1e-3f);
    EXPECT_NEAR(waypoint.GetPosition().y, 5.0f, 1e-3f);
    EXPECT_NEAR(waypoint.GetPosition().z, 6.0f, 1e-3f);
    const float yaw = point->GetYawAngle() * 3.14159265f / 180.0f;
    EXPECT_NEAR(waypoint.GetDirection().x, std::cos(yaw), 1e-5f);
    EXPECT_NEAR(waypoint.GetDirection().y, std::sin(yaw), 1e-5f);
    EXPECT_EQ(waypoint.GetArc(), 60.0f);
    EXPECT_EQ(waypoint.GetRange(), 30.0f);
    EXPECT_EQ(waypoint.GetFlags(), WPInst::kCover | WPInst::kSnipe);
    // A route point is no way point, nor a way point a route point.
    auto* route = One<game::Route>("Route", "");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(dynamic_cast<const AIWayPoint*>(static_cast<game::GameEntity*>(route)), nullptr);
    EXPECT_EQ(dynamic_cast<const AIRoutePoint*>(static_cast<game::GameEntity*>(point)), nullptr);
}

// The waypoints the index holds in the cell at the point.
int FiledWaypoints(game::GameAIManager& ai, const qlr::Vector3& at)
{
    CellLocator locator;
    ai.GetObjectIndex().Query(qlr::AAB(at, at), &locator);
    return locator.GetResult(0) ? static_cast<int>(locator.GetResult(0)->GetWaypoints().Count()) : -1;
}

TEST_F(MapPointRoutes, TheAIsLoadMakesTheWorldsRoutesAndWaypointsUntilItsReset)
{
    std::vector<game::GameEntity*> made =
        Load("$ent Route Loop {\n NextPoint \"Loop2\"\n coords \"10 10 0\"\n}\n"
             "$ent RoutePoint Loop2 {\n NextPoint \"Loop\"\n coords \"20 10 0\"\n}\n"
             "$ent Route Line {\n NextPoint \"Line2\"\n coords \"-10 -10 0\"\n}\n"
             "$ent RoutePoint Line2 {\n NextPoint \"Line3\"\n coords \"-20 -10 0\"\n}\n"
             "$ent RoutePoint Line3 {\n NextPoint \"Line2\"\n coords \"-30 -10 0\"\n}\n"
             "$ent WayPoint Watch {\n flags \"1\"\n}\n");
    ASSERT_EQ(made.size(), 6u) << LogText();
    for (game::GameEntity* entity : made)
        world->InsertNamedEntity(qlr::CStr(entity->GetName()), entity);
    game::GameAIManager ai;
    LogCapture log;
    ai.LoadGameDataFromWorld(world);
    ASSERT_EQ(ai.GetRouteObjects().size(), 2u);
    EXPECT_TRUE(ai.GetRouteObjects()[0]->IsRing());
    // The second route comes back to its second point: it ends there.
    EXPECT_FALSE(ai.GetRouteObjects()[1]->IsRing());
    EXPECT_EQ(ai.GetRouteObjects()[1]->GetLength(), 3);
    // Without the AI's script module the routes have no script class: the
    // scripts' table does not hand them out.
    EXPECT_EQ(ai.GetRouteObjects()[1]->GetClass(), nullptr);
    EXPECT_EQ(ai.FindRouteByName("Line"), nullptr);
    ASSERT_EQ(ai.GetWaypoints().size(), 1u);
    EXPECT_EQ(ai.GetWaypoints()[0]->GetFlags(), WPInst::kCover);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "0 AI routes: 2 routes (1 rings) of 5 nodes, 1 waypoints"),
              log.lines.end())
        << LogText();
    EXPECT_NE(ai.GetFormationHolder(), nullptr);
    // The bench world has no extent: its index is one cell at the origin,
    // where the waypoint stands.
    const qlr::Vector3 watch(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(FiledWaypoints(ai, watch), 1);

    // The reset takes them all, and the index keeps no waypoint that went.
    ai.ResetWorldGlobals();
    EXPECT_TRUE(ai.GetRouteObjects().empty());
    EXPECT_TRUE(ai.GetWaypoints().empty());
    EXPECT_EQ(ai.GetFormationHolder(), nullptr);
    EXPECT_EQ(FiledWaypoints(ai, watch), 0);
}

// The world's obstacle shapes the index holds in the cell at the point.
int FiledObstacles(game::GameAIManager& ai, const qlr::Vector3& at)
{
    CellLocator locator;
    ai.GetObjectIndex().Query(qlr::AAB(at, at), &locator);
    return locator.GetResult(0) ? static_cast<int>(locator.GetResult(0)->GetObstacles().Count()) : -1;
}

TEST_F(MapPointRoutes, TheWorldsObstacleShapesAreFiledInTheIndexUntilTheirEntitiesGo)
{
    std::vector<game::GameEntity*> made = Load("$ent WayPoint Post {\n flags \"1\"\n}\n"
                                               "$ent WayPoint Tower {\n flags \"1\"\n}\n");
    ASSERT_EQ(made.size(), 2u) << LogText();
    game::GameAIManager ai;
    // As the set-up makes them for the entities the obstacle filter takes.
    ai.AddWorldObstacle(*made[0], nullptr);
    ai.AddWorldObstacle(*made[1], nullptr);
    LogCapture log;
    ai.LoadGameDataFromWorld(world);
    const qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(FiledObstacles(ai, origin), 2);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("0 AI object index: ") == 0 && line.find(", 2 obstacles, ") != std::string::npos;
    })) << LogText();
    // An entity that goes leaves the index's cells with its shape.
    ai.ForgetEntity(made[0]);
    EXPECT_EQ(FiledObstacles(ai, origin), 1);
    ai.ResetWorldGlobals();
    EXPECT_EQ(FiledObstacles(ai, origin), 0);
}

// The AI's script: it walks a route found by name along its next nodes,
// noting each node's name and whether its links agree (the next node leads
// back, the node's route is the route), until it comes back to the first
// node or the route ends (the first time as the AI tells it the world's game
// data is made); it holds and frees a waypoint it is handed.
const char* const kRouteScript = R"(#include "scripts/ainatives.h"
string walked;
int length;
int capacity;
int filter;
int closes;
int linksAgree = 1;
int missing;
vector start;
vector endPrevious;
void Walk(string name)
{
    RouteInst route = FindRouteByName(name);
    if (!route)
    {
        missing = missing + 1;
        return;
    }
    walked = route.GetName() + ":";
    length = route.GetLength();
    capacity = route.GetCapacity();
    filter = route.GetUnitFilter();
    closes = 0;
    RouteNode first = route.GetFirstNode();
    start = first.GetPosition();
    RouteNode node = first;
    int steps = 0;
    while (node && steps < 8)
    {
        walked = walked + " " + node.GetName();
        if (node.GetParent() != route)
            linksAgree = 0;
        RouteNode next = node.GetNextNode();
        if (next && next.GetPrevNode() != node)
            linksAgree = 0;
        if (!next)
            endPrevious = node.GetPrevNode().GetPosition();
        node = next;
        steps = steps + 1;
        if (node == first)
        {
            closes = 1;
            return;
        }
    }
}
int covers;
int coversBehind;
int snipes;
vector held;
void Hold(WPInst point)
{
    point.Lock();
    point.Lock();
    held = point.GetPosition();
    covers = point.ProvidesCover("50 0 0");
    coversBehind = point.ProvidesCover("-50 0 0");
    snipes = point.IsGoodForSnipe("50 0 0");
}
void Free(WPInst point)
{
    point.Unlock();
}
void Drop(WPInst point)
{
    delete point;
}
string walkedAtLoad;
void OnWorldGameData()
{
    Walk("Loop");
    walkedAtLoad = walked;
}
string ownName;
void MakeOwn()
{
    RouteNode own = new RouteNode;
    ownName = own.GetName() + "<";
    RouteInst route = new RouteInst;
    if (!route.GetFirstNode() && route.GetLength() == 0)
        ownName = ownName + "empty";
    delete own;
    delete route;
}
)";

class MapPointRouteScripts : public MapPointTest {
protected:
    void SetUp() override
    {
        MapPointTest::SetUp();
        GameParts parts = GetGameParts();
        parts.linkAINatives = ainatives::Link;
        SetGameParts(parts);
        fsfix::Write(folder.File("data/scripts/ainatives.h"), bridge_test::ReadDataRoot("scripts/ainatives.h"));
        fsfix::Write(folder.File("data/scripts/AI.c"), kRouteScript);
        SetAIManager(&ai);
    }
    void TearDown() override
    {
        SetAIManager(nullptr);
        // The AI's objects go before the scripts and the world they came from.
        owned.reset();
        MapPointTest::TearDown();
    }
    const qlr::Variable* Of(const char* name) { return ai.GetScriptModule()->GetVariable(name); }
    int IntIn(const char* name)
    {
        const qlr::Variable* v = Of(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.i : 0;
    }
    std::string TextIn(const char* name)
    {
        const qlr::Variable* v = Of(name);
        return v && v->value.GetString() ? v->value.GetString() : "<null>";
    }
    qlr::Vector3 VectorIn(const char* name)
    {
        const qlr::Variable* v = Of(name);
        EXPECT_TRUE(v && v->IsPtr()) << name;
        return v && v->IsPtr() ? *static_cast<const qlr::Vector3*>(v->value.p) : qlr::Vector3(-1, -1, -1);
    }

    std::unique_ptr<game::GameAIManager> owned = std::make_unique<game::GameAIManager>();
    game::GameAIManager& ai = *owned;
};

TEST_F(MapPointRouteScripts, TheAIsScriptsWalkTheWorldsRoutesAndHoldItsWaypoints)
{
    std::vector<game::GameEntity*> made =
        Load("$ent Route Loop {\n NextPoint \"Loop2\"\n coords \"10 10 0\"\n}\n"
             "$ent RoutePoint Loop2 {\n NextPoint \"Loop3\"\n coords \"20 10 0\"\n}\n"
             "$ent RoutePoint Loop3 {\n NextPoint \"Loop\"\n coords \"20 20 0\"\n}\n"
             "$ent Route Line {\n NextPoint \"Line2\"\n UnitFilter \"6\"\n Capacity \"3\"\n coords \"-10 -10 0\"\n}\n"
             "$ent RoutePoint Line2 {\n coords \"-20 -10 0\"\n}\n"
             "$ent WayPoint Watch {\n coords \"0 0 0\"\n angle \"0\"\n horizontalFOV \"90\"\n flags \"1\"\n}\n");
    ASSERT_EQ(made.size(), 6u) << LogText();
    for (game::GameEntity* entity : made)
        world->InsertNamedEntity(qlr::CStr(entity->GetName()), entity);
    ASSERT_TRUE(ai.SetUp(context, context)) << LogText();
    ai.LoadGameDataFromWorld(world);
    qlr::ScriptModule* module = ai.GetScriptModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(ai.FindRouteByName("Loop"), nullptr) << "the scripts' class makes the routes findable";
    // The scripts heard of the world's game data once it was made.
    EXPECT_EQ(TextIn("walkedAtLoad"), "Loop: Loop Loop2 Loop3");

    const struct {
        const char* name;
        const char* walked;
        int length, capacity, filter, closes;
        qlr::Vector3 start;
    } routes[] = {
        {"Loop", "Loop: Loop Loop2 Loop3", 3, 1, 0, 1, qlr::Vector3(10, 10, 0)},
        {"Line", "Line: Line Line2", 2, 3, 6, 0, qlr::Vector3(-10, -10, 0)},
    };
    for (const auto& r : routes) {
        ASSERT_NE(module->CallFunction("Walk", r.name), nullptr) << LogText();
        EXPECT_EQ(TextIn("walked"), r.walked);
        EXPECT_EQ(IntIn("length"), r.length) << r.name;
        EXPECT_EQ(IntIn("capacity"), r.capacity) << r.name;
        EXPECT_EQ(IntIn("filter"), r.filter) << r.name;
        EXPECT_EQ(IntIn("closes"), r.closes) << r.name;
        const qlr::Vector3 start = VectorIn("start");
        EXPECT_EQ(start.x, r.start.x) << r.name;
        EXPECT_EQ(start.y, r.start.y) << r.name;
    }
    EXPECT_EQ(IntIn("linksAgree"), 1);
    // The open route's last node leads back to the first.
    EXPECT_EQ(VectorIn("endPrevious").x, -10.0f);
    ASSERT_NE(module->CallFunction("Walk", "Nowhere"), nullptr) << LogText();
    EXPECT_EQ(IntIn("missing"), 1);

    ASSERT_EQ(ai.GetWaypoints().size(), 1u);
    WPInst* watch = ai.GetWaypoints()[0].get();
    ASSERT_NE(module->CallFunction("Hold", static_cast<qlr::Instance*>(watch)), nullptr) << LogText();
    EXPECT_TRUE(watch->IsLocked());
    EXPECT_EQ(VectorIn("held").x, 0.0f);
    EXPECT_EQ(IntIn("covers"), 1);
    EXPECT_EQ(IntIn("coversBehind"), 0);
    EXPECT_EQ(IntIn("snipes"), 0);
    // Locking is a flag: one unlock frees two locks.
    ASSERT_NE(module->CallFunction("Free", static_cast<qlr::Instance*>(watch)), nullptr) << LogText();
    EXPECT_FALSE(watch->IsLocked());
    // A script's delete of the AI's waypoint is passed over: it stays the
    // AI's, filed in its index until the reset.
    ASSERT_NE(module->CallFunction("Drop", static_cast<qlr::Instance*>(watch)), nullptr) << LogText();
    EXPECT_EQ(ai.GetWaypoints()[0]->GetFlags(), WPInst::kCover);
    EXPECT_EQ(FiledWaypoints(ai, qlr::Vector3(0, 0, 0)), 1);

    // Objects the scripts make of these classes are theirs to delete.
    ASSERT_NE(module->CallFunction("MakeOwn"), nullptr) << LogText();
    EXPECT_EQ(TextIn("ownName"), "<empty");
    ai.ResetWorldGlobals();
    EXPECT_EQ(FiledWaypoints(ai, qlr::Vector3(0, 0, 0)), 0);
}

} // namespace

} // namespace mappoint_test
