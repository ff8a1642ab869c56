// The pathfinder's record of one registered obstacle shape: where and how
// turned it was when last refiled, since when it stands still, the box
// under which it is listed in the object-index cells, and whether it is
// stamped into the navigation graphs (applied) and wanted as an obstacle
// (blocking). The shape belongs to its owner; the graphs' jobs stamp it
// through its lease, which the pathfinder withdraws as the record goes.
#pragma once

#include <memory>

#include "math/qlr_vector.h"

class ObstacleShape;
class StampShapeLease;

class ObstacleRecord {
public:
    explicit ObstacleRecord(ObstacleShape* forShape);
    // Whether the box lists the shape in no cell (its minimum above its
    // maximum).
    bool HasBox() const;
    // Not timing a stand-still.
    static constexpr float kNotTiming = -1.0f;

    ObstacleShape* shape = nullptr;
    qlr::Vector3 lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float lastPitch = 0.0f;
    float stillSince = kNotTiming;
    qlr::AAB box;
    bool applied = false;
    bool blocking = true;
    std::shared_ptr<StampShapeLease> lease;
};
