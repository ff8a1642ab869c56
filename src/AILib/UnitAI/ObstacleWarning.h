// An obstacle ahead of a moving unit: where its probe hit, the surface
// normal there and the time (AI seconds at the unit's speed) until it gets
// there. Unset while the point is (near) the origin.
#pragma once

#include "AILib/UnitAI/MotionGoal.h"
#include "math/qlr_vector.h"

struct ObstacleWarning {
    qlr::Vector3 point{0.0f, 0.0f, 0.0f};
    qlr::Vector3 normal{0.0f, 0.0f, 0.0f};
    float time = 0.0f;

    bool IsSet() const { return !MotionGoal::IsSmallVector(point); }
};
