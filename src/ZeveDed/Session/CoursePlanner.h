// Course planning on the strategic map: the detours of a carrier's course
// around the islands in its way, the run out of and into an island's
// circle round its rim, the approach to a dock point, and the island
// lookups they rest on. Islands are circles (centre and radius) on the
// map's plane; only islands enabled in the game are obstacles. With the
// debug switch on, the planners draw what they test and choose as debug
// lines into the current world.
#pragma once

#include <cstddef>
#include <vector>

#include "math/qlr_vector.h"

class IslandModel;
class NavalWaypoints;
class StrategyObject;

namespace qlr {
class BaseWorld;
}

class CoursePlanner {
public:
    // The route kinds of a dock approach: impossible, dock at a free dock
    // point through its approach point, an open-sea run.
    static constexpr int RouteNone = 0;
    static constexpr int RouteDock = 3;
    static constexpr int RouteOpenSea = 4;
    // The sideways reach of an obstacle sample and the detour margin.
    static constexpr float SideReach = 128.0f;
    static constexpr float StepFactor = 1.05f;
    // The island regions cover the map from (0, 0) to this corner.
    static constexpr float MapSize = 64000.0f;

    // The session's islands; the planner keeps a reference to the list.
    explicit CoursePlanner(const std::vector<IslandModel*>& islands) : m_islands(islands) {}

    // The world made current while a course is planned (null: the current
    // one stays).
    void SetWorld(qlr::BaseWorld* world) { m_world = world; }
    void SetDebugLines(bool on) { m_debugLines = on; }

    // The enabled island whose centre is nearest to the point; null when
    // none is enabled.
    static IslandModel* NearestEnabled(const std::vector<IslandModel*>& islands, float x, float y);
    IslandModel* GetNearestEnabledIsland(const qlr::Vector2& point) const
    {
        return NearestEnabled(m_islands, point.x, point.y);
    }
    // The index of the island nearest to the point, enabled or not; -1
    // without islands or for a point off the map. The last answer is kept as the next search's hint:
    // on equal distances the hinted island wins.
    int FindNearestIsland2D(const qlr::Vector2& point);

    // Appends the detours from the course's last point towards target
    // around the first island in the way, then plans on from the detour;
    // the target itself is the caller's. Each further call must shorten
    // the remaining run (lastLength; 0 for the first call). The samples
    // are 1.05 x the start island's radius apart: without a start island
    // nothing is sampled.
    void PlanCourse(StrategyObject& course, const qlr::Vector2& target, const IslandModel* startIsland,
                    const IslandModel* targetIsland, float lastLength) const;
    // From start round the island's rim to the dock point (appended last).
    void PlanIslandApproach(StrategyObject& course, const qlr::Vector2& start, const qlr::Vector2& dockPoint,
                            const IslandModel& island) const;
    // From a carrier inside the island's circle out round the rim towards
    // target; nothing when target lies inside the circle.
    void PlanIslandExit(const IslandModel& island, const qlr::Vector2& carrier, StrategyObject& course,
                        const qlr::Vector2& target) const;
    // The route kind of a naval order to `point` at the island of that
    // index. With RouteDock, dock is the free dock point taken and point
    // becomes the approach point: where the line from the dock point
    // towards the start (the course's last point with useLastPoint and a
    // course, else the carrier) crosses the circle of 1.05 x the radius.
    int FindDockApproach(const qlr::Vector2& carrier, const StrategyObject& course, int island, qlr::Vector2& point,
                         int& dock, bool useLastPoint);

    // The radius of an island's approach circle (a game constant in map
    // units; 5 until it is read).
    void SetApproachRadius(float radius) { m_approachRadius = radius; }
    float GetApproachRadius() const { return m_approachRadius; }
    // The carrier's waypoints from its strategy path: each path point
    // marked inside an approach circle or in open sea, and between them
    // the crossings of the approach circles, sorted by distance, marked
    // leaving or entering. A point without a nearest island is skipped.
    // Nothing with fewer than two points (0); -1 when the first point has
    // no island. Then the vehicle starts its waypoints and, when no order
    // drives it (hasOrder false), follows its path: its answer; else 1.
    int BuildCarrierWaypoints(const StrategyObject& path, NavalWaypoints& vehicle, bool routed, bool hasOrder);

private:
    // The rim points shared by the approach and the exit.
    struct Rim;
    static Rim MakeRim(const IslandModel& island, const qlr::Vector2& inner, const qlr::Vector2& outer);
    void Line(const qlr::Vector2& a, const qlr::Vector2& b, unsigned color) const;
    void Lines(const std::vector<qlr::Vector2>& points, size_t from, const qlr::Vector2& start) const;

    const std::vector<IslandModel*>& m_islands;
    qlr::BaseWorld* m_world = nullptr;
    bool m_debugLines = false;
    int m_hint = 0;
    float m_approachRadius = 5.0f;
};
