// Where a unit steers in this update, as its motion modifiers leave it: the
// point to steer at now, the point after it (the same point when there is
// none), the heading to take at the point and the heading after it. The
// goal is empty when its point is (near) the origin.
#pragma once

#include <cmath>

#include "math/qlr_vector.h"

struct MotionGoal {
    // A vector whose every component is below this in magnitude is unset.
    static constexpr float kSmall = 0.001f;

    qlr::Vector3 point{0.0f, 0.0f, 0.0f};
    qlr::Vector3 nextPoint{0.0f, 0.0f, 0.0f};
    qlr::Vector3 direction{0.0f, 0.0f, 0.0f};
    qlr::Vector3 nextDirection{0.0f, 0.0f, 0.0f};

    static bool IsSmallVector(const qlr::Vector3& v)
    {
        return std::fabs(v.x) < kSmall && std::fabs(v.y) < kSmall && std::fabs(v.z) < kSmall;
    }
    bool IsEmpty() const { return IsSmallVector(point); }
    void Clear() { point = nextPoint = direction = nextDirection = qlr::Vector3(0.0f, 0.0f, 0.0f); }
};
