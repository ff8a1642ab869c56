// The point-triangle squared distance shared by the distance functions and
// the sphere-triangle test.
#pragma once
#include "math/qlr_vector.h"

namespace qlr {
namespace detail {

// Squared distance from p to the segment a + t.e, t in [0, 1].
inline float PointSegmentSqr(const Vector3& p, const Vector3& a, const Vector3& e)
{
    float ee = Vector3::Dot(e, e);
    float t = 0.0f;
    if (ee > 0.0f) {
        t = Vector3::Dot(p - a, e) / ee;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    return (a + e * t - p).LengthSquared();
}

// Minimises |p0 + s.e0 + t.e1 - p|^2 over the triangle. When the free minimum
// lies inside, the quadratic is evaluated there; a triangle that collapsed to
// a point lands in that case with det 0 and answers `degenerate`. Otherwise
// the minimum lies on the boundary and the closest edge wins.
inline float PointTriangleSqr(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                              float degenerate)
{
    Vector3 e0 = p1 - p0, e1 = p2 - p0, D = p0 - p;
    float a = Vector3::Dot(e0, e0), b = Vector3::Dot(e0, e1), c = Vector3::Dot(e1, e1);
    float d = Vector3::Dot(e0, D), e = Vector3::Dot(e1, D), f = Vector3::Dot(D, D);
    float det = Fabs(a * c - b * b);
    float s = b * e - c * d, t = b * d - a * e;
    if (s + t <= det && s >= 0.0f && t >= 0.0f) {
        if (det == 0.0f)
            return degenerate;
        float inv = 1.0f / det;
        s *= inv;
        t *= inv;
        return s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
    }
    float best = PointSegmentSqr(p, p0, e0);
    best = Min(best, PointSegmentSqr(p, p0, e1));
    best = Min(best, PointSegmentSqr(p, p1, p2 - p1));
    return best;
}

} // namespace detail
} // namespace qlr
