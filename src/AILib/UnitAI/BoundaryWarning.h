// An edge of the flight box ahead of a moving unit: where its probe
// crosses the plane, the plane's inward normal, the time (AI seconds at the
// unit's speed) until it gets there and the plane's index (0 sea level,
// 1 ceiling, 2 low y, 3 high x, 4 high y, 5 low x). Unset while the point
// is (near) the origin.
#pragma once

#include "AILib/UnitAI/MotionGoal.h"
#include "math/qlr_vector.h"

struct BoundaryWarning {
    qlr::Vector3 point{0.0f, 0.0f, 0.0f};
    qlr::Vector3 normal{0.0f, 0.0f, 0.0f};
    float time = 0.0f;
    int plane = 0;

    bool IsSet() const { return !MotionGoal::IsSmallVector(point); }
};
