#include "AILib/AABBHelpers.h"

#include <cmath>

#include "AILib/Pathfinding/NavUtilities.h"

namespace aabb {

bool AllAbsLessThan(const qlr::Vector2& v, float limit)
{
    return std::fabs(v.x) < limit && std::fabs(v.y) < limit;
}

bool SegmentTouchesBox(const qlr::Vector2& a, const qlr::Vector2& b, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax)
{
    return SegmentCrossesBox(a, b, boxMin, boxMax);
}

} // namespace aabb
