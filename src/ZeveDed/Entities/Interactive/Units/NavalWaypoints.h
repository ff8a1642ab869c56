// A naval vehicle's waypoint list as the carrier orders fill it: emptied,
// filled with map points each marked by its kind, started, and the vehicle
// set moving along its strategy path when no order drives it.
#pragma once

#include "math/qlr_vector.h"

class NavalWaypoints {
public:
    // Waypoint kinds: inside an island's approach circle, open sea, the
    // crossing that leaves a circle, the crossing that enters one.
    static constexpr int KindInside = 0;
    static constexpr int KindOpenSea = 1;
    static constexpr int KindLeave = 2;
    static constexpr int KindEnter = 3;

    virtual ~NavalWaypoints() = default;
    virtual void ClearWaypoints() = 0;
    // A map position (z = 0); with routed the vehicle routes from its last
    // waypoint through the navigation graph where it needs to.
    virtual void AddWaypoint(const qlr::Vector3& position, int kind, bool routed) = 0;
    virtual void StartWaypoints() = 0;
    // False when the path has fewer than two points.
    virtual bool FollowPath() = 0;
};
