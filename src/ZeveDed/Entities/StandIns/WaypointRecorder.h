// Stand-in: a naval vehicle's waypoint list that records what it is given
// (the points with their kinds and routed flags, the starts) and follows a
// path of the length it is told.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/Units/NavalWaypoints.h"

namespace game {

class WaypointRecorder : public NavalWaypoints {
public:
    struct Waypoint {
        qlr::Vector3 position;
        int kind = 0;
        bool routed = false;
    };
    void ClearWaypoints() override { m_waypoints.clear(); ++m_clears; }
    void AddWaypoint(const qlr::Vector3& position, int kind, bool routed) override
    {
        m_waypoints.push_back({position, kind, routed});
    }
    void StartWaypoints() override { ++m_starts; }
    bool FollowPath() override
    {
        ++m_follows;
        return m_pathPoints >= 2;
    }

    std::vector<Waypoint> m_waypoints;
    unsigned m_clears = 0, m_starts = 0, m_follows = 0;
    // The strategy path's length FollowPath answers for.
    unsigned m_pathPoints = 0;
};

} // namespace game
