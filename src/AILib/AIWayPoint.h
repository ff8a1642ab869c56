// A way point as the AI reads it from the world when the world is loaded:
// where it stands, its yaw in degrees, its arc (the opening angle it
// watches, degrees) and second value, and its flags (bit 0: gives cover,
// bit 1: good for sniping).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class AIWayPoint {
public:
    virtual ~AIWayPoint() = default;

    virtual qlr::Vector3 GetWayPointPosition() const = 0;
    virtual float GetWayPointYaw() const = 0;
    virtual float GetWayPointArc() const = 0;
    virtual float GetWayPointRange() const = 0;
    virtual std::uint32_t GetWayPointFlags() const = 0;
};
