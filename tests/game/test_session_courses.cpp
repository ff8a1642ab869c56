// Carrier courses on the strategic map over islands the test places: the
// detours round the first island in the way, the runs round an island's rim
// into a dock and out of the circle, the dock approach's route kinds, and
// the carrier's waypoints with the approach circles' crossings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "naval_unit_recorder.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "ZeveDed/World/IslandModel.h"
#include "island_identity.h"
#include "support/bench_world.h"
#include "support/log_capture.h"

namespace {

using qlr::Vector2;

struct Island {
    float x, y, radius;
    bool enabled = true;
};

// The islands of one case and a planner over them.
struct Map {
    explicit Map(std::initializer_list<Island> islands)
    {
        for (const Island& i : islands) {
            // Named by their place in the list, so that a test tells them apart.
            owned.push_back(
                std::make_unique<IslandModel>(("isle" + std::to_string(owned.size())).c_str(), "isle", ""));
            owned.back()->SetPosition(qlr::Vector3(i.x, i.y, 0.0f));
            owned.back()->SetRadius(i.radius);
            owned.back()->SetEnabledInGame(i.enabled);
            list.push_back(owned.back().get());
        }
    }
    IslandModel* operator[](size_t i) const { return list[i]; }
    std::vector<std::unique_ptr<IslandModel>> owned;
    std::vector<IslandModel*> list;
    CoursePlanner planner{list};
};

std::string Points(const StrategyObject& course, size_t from = 0)
{
    std::string out;
    char text[64];
    for (size_t i = from; i < course.GetPointCount(); ++i) {
        std::snprintf(text, sizeof text, "%s(%.2f %.2f)", out.empty() ? "" : " ", double(course.GetPath()[i].x),
                      double(course.GetPath()[i].y));
        out += text;
    }
    return out;
}

StrategyObject StartAt(float x, float y)
{
    StrategyObject course;
    course.AppendPoint(Vector2(x, y));
    return course;
}

} // namespace

TEST(CoursePlan, FirstObstacleOnlyWithinTheSideReach)
{
    // The course runs east along y = 1000 from the start island's centre;
    // samples lie 105 apart (1.05 x its radius), one at x = 2050.
    const struct Case {
        const char* name;
        float obstacleY;
        bool obstacleIsTarget;
        float lastLength;
        const char* detour;
    } cases[] = {
        {"open sea", 5000.0f, false, 0.0f, ""},
        {"missed by 129 past the side reach", 1229.0f, false, 0.0f, ""},
        {"touched 127 past the reach", 1227.0f, false, 0.0f, "(2000.00 1127.00) (2100.00 1127.00)"},
        // The planning goes on from the entry, past the island's rim.
        {"the target island: entry, no exit", 1227.0f, true, 0.0f, "(2000.00 1127.00) (2012.91 1130.91)"},
        {"a remaining run not shorter", 1227.0f, false, 2000.0f, ""},
        {"a shorter one goes on", 1227.0f, false, 2000.5f, "(2000.00 1127.00) (2100.00 1127.00)"},
    };
    for (const Case& c : cases) {
        Map map{{1000.0f, 1000.0f, 100.0f}, {2050.0f, c.obstacleY, 100.0f}};
        StrategyObject course = StartAt(1000.0f, 1000.0f);
        map.planner.PlanCourse(course, Vector2(3000.0f, 1000.0f), map[0], c.obstacleIsTarget ? map[1] : nullptr,
                               c.lastLength);
        if (c.obstacleIsTarget)
            EXPECT_EQ(Points(course, 1).rfind(c.detour, 0), 0u) << c.name << ": " << Points(course, 1);
        else
            EXPECT_EQ(Points(course, 1), c.detour) << c.name;
    }
}

TEST(CoursePlan, AnObstacleRightAtTheStartIsEnteredCloser)
{
    // The rim point beside the first sample lies 20 from the start: the
    // entry is pulled in to 0.66 x that distance before it.
    Map map{{1000.0f, 1000.0f, 100.0f}, {1105.0f, 1120.0f, 100.0f}};
    StrategyObject course = StartAt(1085.0f, 1020.0f);
    map.planner.PlanCourse(course, Vector2(3085.0f, 1020.0f), map[0], nullptr, 0.0f);
    ASSERT_GE(course.GetPointCount(), 3u);
    EXPECT_NEAR(course.GetPath()[1].x, 1105.0f - 0.66f * 20.0f, 1e-3f);
    EXPECT_NEAR(course.GetPath()[1].y, 1020.0f, 1e-3f);
}

TEST(CoursePlan, WithoutAStartIslandNothingIsSampled)
{
    Map map{{2050.0f, 1000.0f, 100.0f}};
    StrategyObject course = StartAt(1000.0f, 1000.0f);
    LogCapture log;
    map.planner.PlanCourse(course, Vector2(3000.0f, 1000.0f), nullptr, nullptr, 0.0f);
    EXPECT_EQ(course.GetPointCount(), 1u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 length 2000.00 step 0.00"});
}

TEST(CoursePlan, DebugLinesGoToTheCurrentWorldOnlyWhenSwitchedOn)
{
    BenchWorld world;
    for (bool on : {false, true}) {
        Map map{{1000.0f, 1000.0f, 100.0f}, {2050.0f, 1227.0f, 100.0f}};
        map.planner.SetDebugLines(on);
        StrategyObject course = StartAt(1000.0f, 1000.0f);
        map.planner.PlanCourse(course, Vector2(3000.0f, 1000.0f), map[0], nullptr, 0.0f);
        const std::vector<qlr::uint> colors = world.ShapeColors();
        if (!on) {
            EXPECT_TRUE(colors.empty());
            continue;
        }
        auto count = [&](qlr::uint color) { return std::count(colors.begin(), colors.end(), color); };
        EXPECT_EQ(count(0xFFFFFF00u), 2) << "the tested segment of each planning call";
        EXPECT_EQ(count(0xFFFF0000u), 2) << "entry and exit";
        EXPECT_GE(count(0xFF0000FFu), 10) << "the side offsets of the samples";
    }
}

TEST(CoursePlan, RimApproachAndExit)
{
    // Island at (1000, 1000), radius 100, dock point 50 east of the centre:
    // the ring runs at 80, 100, 105 and 110 from the centre.
    const struct Case {
        const char* name;
        float startX, startY;
        const char* approach;
        const char* exit; // the run out of the circle from the dock towards start
    } cases[] = {
        {"straight out: bend factor 0", 1500.0f, 1000.0f,
         "(1105.00 1000.00) (1100.00 1000.00) (1080.00 1000.00) (1050.00 1000.00)",
         "(1080.00 1000.00) (1100.00 1000.00) (1105.00 1000.00)"},
        {"far side: round both side points", 500.0f, 1000.0f,
         "(931.75 1105.00) (1068.25 1105.00) (1110.00 1050.00) (1105.00 1020.00) (1100.00 1010.00) "
         "(1080.00 1000.00) (1050.00 1000.00)",
         "(1080.00 1000.00) (1100.00 1010.00) (1105.00 1020.00) (1110.00 1050.00) (1068.25 1105.00) "
         "(931.75 1105.00)"},
        {"far side near the side point", 1000.0f, 1200.0f,
         "(1068.25 1105.00) (1110.00 1050.00) (1105.00 1020.00) (1100.00 1010.00) (1080.00 1000.00) "
         "(1050.00 1000.00)",
         "(1080.00 1000.00) (1100.00 1010.00) (1105.00 1020.00) (1110.00 1050.00) (1068.25 1105.00)"},
        {"target inside the circle: no exit", 1020.0f, 1000.0f, nullptr, ""},
    };
    for (const Case& c : cases) {
        Map map{{1000.0f, 1000.0f, 100.0f}};
        const Vector2 dock(1050.0f, 1000.0f), start(c.startX, c.startY);
        if (c.approach) {
            StrategyObject course;
            map.planner.PlanIslandApproach(course, start, dock, *map[0]);
            EXPECT_EQ(Points(course), c.approach) << c.name;
        }
        StrategyObject out;
        map.planner.PlanIslandExit(*map[0], dock, out, start);
        EXPECT_EQ(Points(out), c.exit) << c.name;
    }
}

TEST(CoursePlan, DockApproachRouteKinds)
{
    Map map{{1000.0f, 1000.0f, 100.0f}, {3000.0f, 3000.0f, 100.0f}};
    map[0]->AddDockPoint(qlr::Vector3(1050.0f, 1000.0f, 0.0f));
    map[0]->AddDockPoint(qlr::Vector3(950.0f, 1000.0f, 0.0f));
    const Vector2 carrier(1500.0f, 1000.0f);
    StrategyObject none;
    int dock = -1;

    Vector2 point(1040.0f, 1000.0f);
    EXPECT_EQ(map.planner.FindDockApproach(carrier, none, 1, point, dock, false), CoursePlanner::RouteNone)
        << "an island without dock points";
    point = Vector2(1200.0f, 1000.0f);
    EXPECT_EQ(map.planner.FindDockApproach(carrier, none, 0, point, dock, false), CoursePlanner::RouteOpenSea)
        << "a point outside the island";

    point = Vector2(1040.0f, 1000.0f);
    EXPECT_EQ(map.planner.FindDockApproach(carrier, none, 0, point, dock, false), CoursePlanner::RouteDock);
    EXPECT_EQ(dock, 0);
    EXPECT_NEAR(point.x, 1105.0f, 1e-3f) << "on the 1.05 x radius circle towards the carrier";
    EXPECT_NEAR(point.y, 1000.0f, 1e-3f);

    // From the course's last point instead of the carrier.
    StrategyObject course = StartAt(1000.0f, 1500.0f);
    point = Vector2(1040.0f, 1000.0f);
    EXPECT_EQ(map.planner.FindDockApproach(carrier, course, 0, point, dock, true), CoursePlanner::RouteDock);
    EXPECT_NEAR(std::hypot(point.x - 1000.0f, point.y - 1000.0f), 105.0f, 1e-2f);
    EXPECT_GT(point.y, 1000.0f);

    map[0]->HoldDockPoint(0, 1);
    map[0]->HoldDockPoint(1, 2);
    point = Vector2(1040.0f, 1000.0f);
    EXPECT_EQ(map.planner.FindDockApproach(carrier, none, 0, point, dock, false), CoursePlanner::RouteOpenSea)
        << "every dock point taken";
}

TEST(CoursePlan, NearestIslandsKeepTheirHint)
{
    Map map{{1000.0f, 1000.0f, 100.0f, false}, {3000.0f, 1000.0f, 100.0f}, {5000.0f, 1000.0f, 100.0f}};
    EXPECT_EQ(IslandNameOf(map.planner.GetNearestEnabledIsland(Vector2(1100.0f, 1000.0f))), "isle1")
        << "a disabled island is no obstacle";
    EXPECT_EQ(map.planner.FindNearestIsland2D(Vector2(1100.0f, 1000.0f)), 0);
    EXPECT_EQ(map.planner.FindNearestIsland2D(Vector2(5000.0f, 1000.0f)), 2);
    EXPECT_EQ(map.planner.FindNearestIsland2D(Vector2(4000.0f, 1000.0f)), 2) << "equal distances keep the hint";
    EXPECT_EQ(map.planner.FindNearestIsland2D(Vector2(-1.0f, 1000.0f)), -1) << "off the map";
}

TEST(CarrierWaypoints, KindsAndCrossings)
{
    // Approach circles of radius 50 round islands along y = 1000.
    const struct Case {
        const char* name;
        std::vector<Vector2> path;
        std::vector<int> kinds;
        std::vector<float> xs;
    } cases[] = {
        {"inside one island", {{1000, 1000}, {1010, 1000}, {1020, 1010}}, {0, 0, 0}, {1000, 1010, 1020}},
        {"from the sea into a circle", {{900, 1000}, {1000, 1000}}, {1, 3, 0}, {900, 950, 1000}},
        {"across a circle of the same island", {{920, 990}, {1080, 990}}, {1, 3, 2, 1}, {920, 951, 1049, 1080}},
        {"past two islands between others", {{1080, 1000}, {1520, 1000}},
         {1, 3, 2, 3, 2, 1}, {1080, 1150, 1250, 1350, 1450, 1520}},
        {"from inside past two islands", {{1000, 1000}, {1520, 1000}},
         {0, 2, 3, 2, 3, 2, 1}, {1000, 1050, 1150, 1250, 1350, 1450, 1520}},
        {"a point off the map is skipped", {{900, 1000}, {-5, -5}, {1000, 1000}}, {1, 3, 0}, {900, 950, 1000}},
    };
    for (const Case& c : cases) {
        Map map{{1000, 1000, 100}, {1200, 1000, 100}, {1400, 1000, 100}, {1600, 1000, 100}};
        map.planner.SetApproachRadius(50.0f);
        StrategyObject path;
        for (const Vector2& p : c.path)
            path.AppendPoint(p);
        game::NavalUnitRecorder carrier;
        EXPECT_EQ(map.planner.BuildCarrierWaypoints(path, carrier, true, true), 1) << c.name;
        std::vector<int> kinds;
        std::vector<float> xs;
        for (const auto& w : carrier.m_waypoints) {
            kinds.push_back(w.kind);
            xs.push_back(std::round(w.position.x));
            EXPECT_EQ(w.position.z, 0.0f);
            EXPECT_TRUE(w.routed);
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(xs, c.xs) << c.name;
        EXPECT_EQ(carrier.m_clears, 1u);
        EXPECT_EQ(carrier.m_starts, 1u);
        EXPECT_EQ(carrier.m_follows, 0u) << "an order drives the carrier";
    }
}

TEST(CarrierWaypoints, ShortPathsOffTheMapAndFollowingThePath)
{
    Map map{{1000, 1000, 100}};
    game::NavalUnitRecorder carrier;
    StrategyObject& path = carrier.m_path;
    path.AppendPoint(Vector2(900.0f, 1000.0f));
    EXPECT_EQ(map.planner.BuildCarrierWaypoints(path, carrier, false, false), 0);
    EXPECT_EQ(carrier.m_clears, 0u) << "one point: nothing is touched";

    StrategyObject off = StartAt(-10.0f, 1000.0f);
    off.AppendPoint(Vector2(900.0f, 1000.0f));
    EXPECT_EQ(map.planner.BuildCarrierWaypoints(off, carrier, false, false), -1);
    EXPECT_TRUE(carrier.m_waypoints.empty());

    path.AppendPoint(Vector2(1000.0f, 1000.0f));
    EXPECT_EQ(map.planner.BuildCarrierWaypoints(path, carrier, false, false), 1) << "follows its path";
    EXPECT_EQ(carrier.m_follows, 1u);
}
