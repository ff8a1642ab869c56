// The motion a unit's planner worked out for it, which the unit's pilots
// read: the speed scale the planner applies to the requested speed, three
// planner values, the heading held since the last reset, a vector and a
// flag of the planner's, the velocity and the two angles (radians).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

struct MotionState {
    float speedScale = 0.0f;
    float value0 = 0.0f;
    float value1 = 1.0f;
    float value2 = 1.0f;
    float heldAngle = 0.0f;
    qlr::Vector3 heldVector{0.0f, 0.0f, 0.0f};
    std::uint8_t flag = 0;
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    float angle1 = 0.0f;
    float angle2 = 0.0f;

    // Clears the velocity and the held vector and holds the first angle;
    // keeps the speed scale and the angles.
    void Reset()
    {
        heldAngle = angle1;
        heldVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
};
