// The AI's routes and waypoints as the world's set-up makes them: the
// chains of route points (open, ring, back and forth, and a chain that
// comes back to a point inside it), the settings, the waypoints' cover and
// snipe tests and lock, and the save records of both.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIMapPoints.h"
#include "AILib/AIRoutePoint.h"
#include "AILib/AIWayPoint.h"
#include "AILib/RouteInst.h"
#include "AILib/WPInst.h"
#include "support/log_capture.h"
#include "support/memory_save.h"

namespace {

struct FakeRoutePoint : AIRoutePoint {
    std::string name;
    std::string next;
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    bool utility = false;
    bool start = false;
    int unitFilter = 0;
    bool pingPong = false;
    int capacity = 1;

    const char* GetRoutePointName() const override { return name.c_str(); }
    qlr::Vector3 GetRoutePointPosition() const override { return position; }
    const char* GetNextPointName() const override { return next.c_str(); }
    bool IsUtilityPoint() const override { return utility; }
    bool IsRouteStart() const override { return start; }
    int GetRouteUnitFilter() const override { return unitFilter; }
    bool IsRoutePingPong() const override { return pingPong; }
    int GetRouteCapacity() const override { return capacity; }
};

// Points by name; the first one added starts the route.
class RouteFakeMap : public AIMapPoints {
public:
    FakeRoutePoint& Add(const std::string& name, const std::string& next)
    {
        FakeRoutePoint& point = m_points[name];
        point.name = name;
        point.next = next;
        point.position = qlr::Vector3(static_cast<float>(m_points.size()), 2.0f, 3.0f);
        point.start = m_points.size() == 1;
        if (point.start)
            m_first = name;
        return point;
    }
    FakeRoutePoint& Start() { return m_points.at(m_first); }
    const AIRoutePoint* FindRoutePoint(const char* name) const override
    {
        const auto it = m_points.find(name ? name : "");
        return it == m_points.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, FakeRoutePoint> m_points;
    std::string m_first;
};

std::vector<std::string> RouteNamesForward(const RouteInst& route)
{
    std::vector<std::string> names;
    const RouteNode* node = route.GetFirstNode();
    for (int i = 0; node && i < route.GetLength(); ++i, node = node->GetNextNode())
        names.push_back(node->GetName());
    return names;
}

// Every link has its way back, and each node knows its route (told apart
// by name and capacity; node names are unique within a route).
void ExpectRouteLinked(const RouteInst& route)
{
    const RouteNode* node = route.GetFirstNode();
    for (int i = 0; node && i < route.GetLength(); ++i, node = node->GetNextNode()) {
        ASSERT_NE(node->GetParent(), nullptr) << node->GetName();
        EXPECT_EQ(node->GetParent()->GetName(), route.GetName()) << node->GetName();
        EXPECT_EQ(node->GetParent()->GetCapacity(), route.GetCapacity()) << node->GetName();
        if (node->GetNextNode()) {
            ASSERT_NE(node->GetNextNode()->GetPrevNode(), nullptr) << node->GetName();
            EXPECT_EQ(node->GetNextNode()->GetPrevNode()->GetName(), node->GetName());
        }
    }
}

// ---- chains

TEST(AIRoutes, ChainsEndOpenAsRingOrWhereTheyComeBack)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> points;
        std::vector<std::string> nodes;
        bool ring;
        bool warned;
    };
    const Case cases[] = {
        {"ends at an empty name", {{"A", "B"}, {"B", "C"}, {"C", ""}}, {"A", "B", "C"}, false, false},
        {"ends at an unknown name", {{"A", "B"}, {"B", "Nowhere"}}, {"A", "B"}, false, false},
        {"one point alone", {{"A", ""}}, {"A"}, false, false},
        {"the last names the first", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, {"A", "B", "C"}, true, false},
        {"the first names itself", {{"A", "A"}}, {"A"}, true, false},
        {"back to a point inside", {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "B"}}, {"A", "B", "C", "D"}, false, true},
        {"a point names itself inside", {{"A", "B"}, {"B", "B"}}, {"A", "B"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteFakeMap map;
        for (const auto& [name, next] : c.points)
            map.Add(name, next);
        LogCapture log;
        const auto route = RouteInst::Build(nullptr, map.Start(), map);
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->GetName(), "A");
        EXPECT_EQ(route->GetLength(), static_cast<int>(c.nodes.size()));
        EXPECT_EQ(RouteNamesForward(*route), c.nodes);
        EXPECT_EQ(route->IsRing(), c.ring);
        ExpectRouteLinked(*route);
        const RouteNode* first = route->GetFirstNode();
        const RouteNode* last = route->GetLastNode();
        if (c.ring) {
            ASSERT_NE(last->GetNextNode(), nullptr);
            EXPECT_EQ(last->GetNextNode()->GetName(), first->GetName());
            ASSERT_NE(first->GetPrevNode(), nullptr);
            EXPECT_EQ(first->GetPrevNode()->GetName(), last->GetName());
            // Node-count steps lead round to the first node again.
            const RouteNode* node = first;
            for (int i = 0; node && i < route->GetLength(); ++i)
                node = node->GetNextNode();
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetName(), first->GetName());
        } else {
            EXPECT_EQ(first->GetPrevNode(), nullptr);
            EXPECT_EQ(last->GetNextNode(), nullptr);
        }
        if (c.warned) {
            ASSERT_EQ(log.lines.size(), 1u);
            // The warning names the point the chain came back to.
            const std::string& back = c.points.back().second;
            EXPECT_NE(log.lines[0].find("leads back to " + back), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(AIRoutes, TakeTheRoutesSettingsAndEachPointsUtility)
{
    RouteFakeMap map;
    FakeRoutePoint& start = map.Add("Patrol", "P1");
    start.unitFilter = 6;
    start.pingPong = true;
    start.capacity = 3;
    map.Add("P1", "P2").utility = true;
    map.Add("P2", "");
    const auto route = RouteInst::Build(nullptr, start, map);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetUnitFilter(), 6);
    EXPECT_TRUE(route->IsPingPong());
    EXPECT_EQ(route->GetCapacity(), 3);
    // Walked back and forth, it is still an open chain.
    EXPECT_FALSE(route->IsRing());
    const RouteNode* node = route->GetFirstNode();
    std::vector<bool> utility;
    for (; node; node = node->GetNextNode()) {
        utility.push_back(node->IsUtility());
        const FakeRoutePoint& point = *static_cast<const FakeRoutePoint*>(map.FindRoutePoint(node->GetName().c_str()));
        EXPECT_EQ(node->GetPosition().x, point.position.x);
        EXPECT_EQ(node->GetPosition().y, point.position.y);
        EXPECT_EQ(node->GetPosition().z, point.position.z);
    }
    EXPECT_EQ(utility, (std::vector<bool>{false, true, false}));

    // A point that starts no route makes none; a plain route has the
    // settings' defaults.
    EXPECT_EQ(RouteInst::Build(nullptr, *map.FindRoutePoint("P1"), map), nullptr);
    RouteFakeMap plain;
    plain.Add("R", "");
    const auto defaults = RouteInst::Build(nullptr, plain.Start(), plain);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetCapacity(), 1);
    EXPECT_EQ(defaults->GetUnitFilter(), 0);
    EXPECT_FALSE(defaults->IsPingPong());
}

// ---- save records

TEST(AIRoutes, SaveRecordsReadBackTheSameRoute)
{
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "open");
        RouteFakeMap map;
        FakeRoutePoint& start = map.Add("Loop", "B");
        start.capacity = 4;
        start.unitFilter = 2;
        start.pingPong = !ring;
        map.Add("B", "C").utility = true;
        map.Add("C", ring ? "Loop" : "");
        const auto route = RouteInst::Build(nullptr, start, map);
        ASSERT_NE(route, nullptr);
        const std::vector<unsigned char> bytes = MemorySave::WriteRecord(*route);
        ASSERT_FALSE(bytes.empty());
        route->SetCapacity(9); // the saved one now differs from the one read back

        RouteInst read(nullptr, "other");
        read.AddNode("stale", qlr::Vector3(9.0f, 9.0f, 9.0f));
        ASSERT_TRUE(MemorySave::ReadRecord(read, bytes));
        EXPECT_EQ(read.GetName(), "Loop");
        EXPECT_EQ(RouteNamesForward(read), RouteNamesForward(*route));
        EXPECT_EQ(read.IsRing(), ring);
        EXPECT_EQ(read.IsPingPong(), !ring);
        EXPECT_EQ(read.GetCapacity(), 4);
        EXPECT_EQ(read.GetUnitFilter(), 2);
        ASSERT_EQ(read.GetLength(), 3);
        EXPECT_TRUE(read.GetFirstNode()->GetNextNode()->IsUtility());
        ExpectRouteLinked(read);
        EXPECT_EQ(MemorySave::WriteRecord(read), bytes);
    }
}

TEST(AIRoutes, ACutRecordKeepsTheNodesItHoldsWhole)
{
    RouteFakeMap map;
    map.Add("A", "B");
    map.Add("B", "C");
    map.Add("C", "A");
    const auto route = RouteInst::Build(nullptr, map.Start(), map);
    ASSERT_NE(route, nullptr);
    // A record that claims more nodes than it holds.
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        out.WriteString("A");
        out.WriteBool(false);
        out.WriteInt32(1);
        out.WriteInt32(0);
        out.WriteBool(true);
        out.WriteInt32(1000000);
        out.WriteString("A");
        out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
        out.WriteBool(false);
    }));
    RouteInst read(nullptr, "");
    bool failed = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        read.Serialize(in);
        failed = in.HasReadError();
    }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(read.GetLength(), 1);
    EXPECT_FALSE(read.IsRing());
}

// ---- waypoints

struct FakeWayPoint : AIWayPoint {
    qlr::Vector3 position{10.0f, 20.0f, 5.0f};
    float yaw = 90.0f;
    float arc = 90.0f;
    float range = 7.5f;
    std::uint32_t flags = WPInst::kCover;

    qlr::Vector3 GetWayPointPosition() const override { return position; }
    float GetWayPointYaw() const override { return yaw; }
    float GetWayPointArc() const override { return arc; }
    float GetWayPointRange() const override { return range; }
    std::uint32_t GetWayPointFlags() const override { return flags; }
};

TEST(AIWaypoints, SetUpFromTheWayPoint)
{
    FakeWayPoint point;
    WPInst waypoint;
    waypoint.Lock();
    waypoint.SetUp(point);
    EXPECT_EQ(waypoint.GetPosition().x, 10.0f);
    EXPECT_EQ(waypoint.GetPosition().y, 20.0f);
    EXPECT_EQ(waypoint.GetPosition().z, 5.0f);
    // Yaw 90 degrees looks along +y on the ground.
    EXPECT_NEAR(waypoint.GetDirection().x, 0.0f, 1e-6f);
    EXPECT_NEAR(waypoint.GetDirection().y, 1.0f, 1e-6f);
    EXPECT_EQ(waypoint.GetDirection().z, 0.0f);
    EXPECT_EQ(waypoint.GetArc(), 90.0f);
    EXPECT_EQ(waypoint.GetRange(), 7.5f);
    EXPECT_NEAR(waypoint.GetHalfArcCosine(), std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(waypoint.GetFlags(), WPInst::kCover);
    EXPECT_FALSE(waypoint.IsLocked());
}

TEST(AIWaypoints, CoverAndSnipeNeedTheirFlagAndTheThreatInTheArc)
{
    // At the origin looking along +x with an arc of 90 degrees: the edge of
    // the arc lies at 45 degrees either side.
    struct Case {
        const char* what;
        std::uint32_t flags;
        qlr::Vector3 threat;
        bool cover;
        bool snipe;
    };
    const float edge = 100.0f * std::cos(0.78f);
    const float beyond = 100.0f * std::cos(0.80f);
    const Case cases[] = {
        {"ahead, cover only", WPInst::kCover, {100.0f, 0.0f, 0.0f}, true, false},
        {"ahead, snipe only", WPInst::kSnipe, {100.0f, 0.0f, 0.0f}, false, true},
        {"ahead, both", WPInst::kCover | WPInst::kSnipe, {100.0f, 0.0f, 0.0f}, true, true},
        {"ahead, neither", 0, {100.0f, 0.0f, 0.0f}, false, false},
        {"behind", WPInst::kCover | WPInst::kSnipe, {-100.0f, 0.0f, 0.0f}, false, false},
        {"just inside the arc", WPInst::kCover, {edge, 100.0f * std::sin(0.78f), 0.0f}, true, false},
        {"just outside the arc", WPInst::kCover, {beyond, -100.0f * std::sin(0.80f), 0.0f}, false, false},
        // Height does not count: the direction is taken on the ground.
        {"ahead and far above", WPInst::kSnipe, {10.0f, 0.0f, 5000.0f}, false, true},
        {"straight above", WPInst::kCover, {0.0f, 0.0f, 50.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WPInst waypoint;
        waypoint.SetUp(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, 90.0f, 0.0f, c.flags);
        EXPECT_EQ(waypoint.ProvidesCover(c.threat), c.cover);
        EXPECT_EQ(waypoint.IsGoodForSnipe(c.threat), c.snipe);
    }
    // A full circle of arc sees straight above too.
    WPInst around;
    around.SetUp(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, 360.0f, 0.0f, WPInst::kCover);
    EXPECT_TRUE(around.ProvidesCover(qlr::Vector3(0.0f, 0.0f, 50.0f)));
    EXPECT_TRUE(around.ProvidesCover(qlr::Vector3(-100.0f, 0.0f, 0.0f)));
}

TEST(AIWaypoints, LockIsAFlagNotACount)
{
    WPInst waypoint;
    EXPECT_FALSE(waypoint.IsLocked());
    waypoint.Lock();
    waypoint.Lock();
    EXPECT_TRUE(waypoint.IsLocked());
    waypoint.Unlock();
    EXPECT_FALSE(waypoint.IsLocked());
}

TEST(AIWaypoints, SaveRecordReadsBackTheSameWaypoint)
{
    FakeWayPoint point;
    point.flags = WPInst::kCover | WPInst::kSnipe;
    WPInst waypoint;
    waypoint.SetUp(point);
    waypoint.Lock();
    const std::vector<unsigned char> bytes = MemorySave::WriteRecord(waypoint);
    ASSERT_FALSE(bytes.empty());
    WPInst read;
    ASSERT_TRUE(MemorySave::ReadRecord(read, bytes));
    EXPECT_EQ(read.GetPosition().y, 20.0f);
    EXPECT_EQ(read.GetDirection().y, waypoint.GetDirection().y);
    EXPECT_EQ(read.GetArc(), 90.0f);
    EXPECT_EQ(read.GetRange(), 7.5f);
    EXPECT_EQ(read.GetHalfArcCosine(), waypoint.GetHalfArcCosine());
    EXPECT_EQ(read.GetFlags(), WPInst::kCover | WPInst::kSnipe);
    EXPECT_TRUE(read.IsLocked());
    EXPECT_EQ(MemorySave::WriteRecord(read), bytes);
}

} // namespace
