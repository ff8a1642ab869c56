// A close approach ahead: the other object (a reference held on it; none
// for a warning made from an obstacle or an edge of the flight box), the
// point of contact, the direction to escape in (a unit vector, or the
// obstacle's or plane's normal) and the time (AI seconds) of closest
// approach. Unset while the point is (near) the origin.
#pragma once

#include "AILib/ObjectRef.h"
#include "AILib/UnitAI/MotionGoal.h"
#include "math/qlr_vector.h"

struct CollisionWarning {
    ObjectRef other;
    qlr::Vector3 point{0.0f, 0.0f, 0.0f};
    qlr::Vector3 direction{0.0f, 0.0f, 0.0f};
    float time = 0.0f;

    bool IsSet() const { return !MotionGoal::IsSmallVector(point); }
};
