// A path request queued for the pathfinder's thread: the path to build,
// its ends and waypoints, and the object it is built for. Records are
// pooled by the pathfinder and reused.
#pragma once

#include <vector>

#include "math/qlr_vector.h"

class NavPath;
class Object;

class PathRequest {
public:
    PathRequest() = default;
    // Fills the record for a new request (waypoints may be null).
    void Assign(NavPath* forPath, const qlr::Vector3& start, const qlr::Vector3& end,
                const std::vector<qlr::Vector3>* through, Object* forObject);
    // Empties the record for the pool.
    void Clear();

    NavPath* path = nullptr;
    qlr::Vector3 from = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 to = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::vector<qlr::Vector3> waypoints;
    Object* object = nullptr;
};
