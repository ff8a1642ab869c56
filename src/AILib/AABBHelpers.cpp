#include "AILib/AABBHelpers.h"

#include <cmath>

#include "math/qlr_intersection.h"

namespace aabb {

bool AllAbsLessThan(const qlr::Vector2& v, float limit)
{
    return std::fabs(v.x) < limit && std::fabs(v.y) < limit;
}

bool SegmentTouchesBox(const qlr::Vector2& a, const qlr::Vector2& b, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax)
{
    const qlr::uint codeA = qlr::OutCode(a, boxMin, boxMax);
    const qlr::uint codeB = qlr::OutCode(b, boxMin, boxMax);
    if (codeA == 0 || codeB == 0)
        return true;
    if (codeA & codeB)
        return false;
    // a lies outside: a segment that enters the box crosses a face a is
    // outside of.
    return qlr::_IntersectionLineAABB(a, b, boxMin, boxMax, codeA);
}

} // namespace aabb
