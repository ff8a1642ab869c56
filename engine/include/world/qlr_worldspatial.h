// Segment and box tests the world's queries and traces share.
#pragma once
#include "math/qlr_intersection.h"
#include "math/qlr_vector.h"

namespace qlr {

// The segment meets the closed box: an end inside, else no outside side in
// common and a face crossing.
inline bool SegmentMeetsBox(const Vector3& a, const Vector3& b, const Vector3& mn, const Vector3& mx)
{
    const uint ca = OutCode(a, mn, mx);
    const uint cb = OutCode(b, mn, mx);
    if (!ca || !cb)
        return true;
    if (ca & cb)
        return false;
    return _IntersectionLineAABB(a, b, mn, mx, ca);
}

// Closed boxes overlap (touching counts).
inline bool BoxesTouch(const AAB& p, const AAB& q)
{
    return p.min.x <= q.max.x && p.max.x >= q.min.x && p.min.y <= q.max.y && p.max.y >= q.min.y &&
           p.min.z <= q.max.z && p.max.z >= q.min.z;
}

} // namespace qlr
