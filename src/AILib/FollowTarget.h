// The target of an AI object's follow component: whether the component
// runs, the point it heads for (the zero vector: none), the distance it
// keeps from it, its speed limit (negative: none) and the path it follows
// with the index of the waypoint it is at (-1: none).
#pragma once

#include <vector>

#include "math/qlr_vector.h"

struct FollowTarget {
    static constexpr float kNoLimit = -1.0f;

    bool enabled = false;
    qlr::Vector3 target = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float keepDistance = 0.0f;
    float speedLimit = kNoLimit;
    std::vector<qlr::Vector3> path;
    int waypoint = -1;

    // Sends the component to the point; the path is left to the caller.
    void SetPoint(const qlr::Vector3& point) { target = point; }
    bool HasTarget() const { return target.x != 0.0f || target.y != 0.0f || target.z != 0.0f; }
    void ClearPath()
    {
        path.clear();
        waypoint = -1;
    }
    // Everything back to how it was made.
    void ResetTarget() { *this = FollowTarget(); }
};
