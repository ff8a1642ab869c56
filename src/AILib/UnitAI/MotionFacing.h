// How a unit is to move along its goal, as its motion modifiers leave it:
// the direction to move in (unset: straight at the goal's point) and the
// speed value, which the planner starts at the requested speed times the
// unit's top speed and which pilots scale or replace.
#pragma once

#include "math/qlr_vector.h"

struct MotionFacing {
    qlr::Vector3 vector{0.0f, 0.0f, 0.0f};
    float speed = 0.0f;

    void Clear()
    {
        vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        speed = 0.0f;
    }
};
