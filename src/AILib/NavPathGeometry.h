// The plane geometry of navigation paths: x-y lengths and nearest points.
#pragma once

#include <cmath>

#include "math/qlr_vector.h"

namespace navpathgeo {

inline qlr::Vector3 Flat(const qlr::Vector3& v)
{
    return qlr::Vector3(v.x, v.y, 0.0f);
}

inline float Distance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The point of the segment a-b nearest (x-y) to p; the segment's heights
// are kept.
inline qlr::Vector3 ClosestOnSegment2D(const qlr::Vector3& p, const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    if (lengthSq <= 0.0f)
        return a;
    float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}

// The distance (3D) from p to the segment a-b.
inline float DistanceToSegment(const qlr::Vector3& p, const qlr::Vector3& a, const qlr::Vector3& b)
{
    const qlr::Vector3 run = b - a;
    const float lengthSq = run.LengthSquared();
    float t = lengthSq > 0.0f ? qlr::Vector3::Dot(p - a, run) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (a + run * t - p).Length();
}

// The x-y unit vector of v; zero for a vertical or zero vector.
inline qlr::Vector3 Horizontal(const qlr::Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? qlr::Vector3(v.x / length, v.y / length, 0.0f) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace navpathgeo
