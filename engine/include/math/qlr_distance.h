// Closed-form squared distances between segments, triangles and points.
#pragma once
#include "math/qlr_vector.h"

namespace qlr {

QLR_API float SegmentSegmentSqrDist(const Segment& a, const Segment& b);
// b given as an origin and a direction: end = origin + direction.
QLR_API float SegmentSegmentSqrDist(const Segment& a, const Vector3& origin, const Vector3& direction);
QLR_API float SegmentTriangleSqrDist(const Segment& s, const Vector3& p0, const Vector3& p1, const Vector3& p2);
QLR_API float PointTriangleSqrDist(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2);

} // namespace qlr
