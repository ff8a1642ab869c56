// Box and vector tests of the navigation shapes, on the ground plane.
#pragma once

#include "math/qlr_vector.h"

namespace aabb {

// Both |x| and |y| below the limit.
bool AllAbsLessThan(const qlr::Vector2& v, float limit);

// Whether the segment a-b touches the box [boxMin, boxMax]: true when
// either end lies inside, false when both ends lie outside on a common
// side, otherwise the engine's exact segment-box test.
bool SegmentTouchesBox(const qlr::Vector2& a, const qlr::Vector2& b, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax);

} // namespace aabb
