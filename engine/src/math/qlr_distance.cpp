#include "math/qlr_distance.h"

#include "qlr_pointtriangle.h"

namespace qlr {

namespace {

inline float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Minimises Q(s, t) = |a0 + s.dA - (b0 + t.dB)|^2 over the unit square.
float SegSegSqr(const Vector3& startA, const Vector3& dA, const Vector3& startB, const Vector3& dB)
{
    Vector3 diff = startA - startB;
    float a00 = Vector3::Dot(dA, dA), a01 = -Vector3::Dot(dA, dB), a11 = Vector3::Dot(dB, dB);
    float b0 = Vector3::Dot(diff, dA), b1 = -Vector3::Dot(diff, dB), c = Vector3::Dot(diff, diff);

    // A point for a first segment: the quadratic has no s-term, and the
    // parallel branch below would stop at B's start.
    if (a00 == 0.0f)
        return Fabs(detail::PointSegmentSqr(startA, startB, dB));

    // a00.a11 - a01^2 equals |dA x dB|^2; taken from the cross product it
    // stays near zero for parallel segments instead of drowning in the
    // rounding of two large products.
    float det = Fabs(Vector3::Cross(dA, dB).LengthSquared());
    float q;
    if (det >= 0.00001f) {
        float s = a01 * b1 - a11 * b0;
        float t = a01 * b0 - a00 * b1;
        if (s >= 0.0f && s <= det && t >= 0.0f && t <= det) {
            float inv = 1.0f / det;
            s *= inv;
            t *= inv;
            q = s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c;
        } else {
            // Q is convex and its free minimum lies outside the square, so the
            // constrained minimum is on one of the four edges.
            float t0 = Clamp01(-b1 / a11);
            float t1 = Clamp01(-(a01 + b1) / a11);
            float s0 = Clamp01(-b0 / a00);
            float s1 = Clamp01(-(a01 + b0) / a00);
            q = t0 * (a11 * t0 + 2.0f * b1) + c;
            q = Min(q, a00 + 2.0f * b0 + c + t1 * (a11 * t1 + 2.0f * (a01 + b1)));
            q = Min(q, s0 * (a00 * s0 + 2.0f * b0) + c);
            q = Min(q, a11 + 2.0f * b1 + c + s1 * (a00 * s1 + 2.0f * (a01 + b0)));
        }
    } else if (a01 > 0.0f) { // parallel, directions pointing apart
        if (b0 >= 0.0f)
            q = c;
        else if (-b0 <= a00)
            q = c - b0 * b0 / a00;
        else if (-(a00 + b0) >= a01)
            q = a00 + a11 + c + 2.0f * (a01 + b0 + b1);
        else {
            float t = -(a00 + b0) / a01;
            q = a00 + 2.0f * b0 + c + t * (a11 * t + 2.0f * (a01 + b1));
        }
    } else { // parallel, same direction
        if (-b0 >= a00)
            q = a00 + 2.0f * b0 + c;
        else if (b0 <= 0.0f)
            q = c - b0 * b0 / a00;
        else if (b0 >= -a01)
            q = a11 + 2.0f * b1 + c;
        else {
            float t = -b0 / a01;
            q = c + t * (2.0f * b1 + a11 * t);
        }
    }
    return Fabs(q);
}

} // namespace

float SegmentSegmentSqrDist(const Segment& a, const Segment& b)
{
    return SegSegSqr(a.start, a.end - a.start, b.start, b.end - b.start);
}

float SegmentSegmentSqrDist(const Segment& a, const Vector3& origin, const Vector3& direction)
{
    return SegSegSqr(a.start, a.end - a.start, origin, direction);
}

float PointTriangleSqrDist(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    return Fabs(detail::PointTriangleSqr(p, p0, p1, p2, 3.4028235e38f));
}

float SegmentTriangleSqrDist(const Segment& seg, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    Vector3 d = seg.end - seg.start, e0 = p1 - p0, e1 = p2 - p0, diff = p0 - seg.start;
    float a00 = Vector3::Dot(d, d), a01 = -Vector3::Dot(d, e0), a02 = -Vector3::Dot(d, e1);
    float a11 = Vector3::Dot(e0, e0), a12 = Vector3::Dot(e0, e1), a22 = Vector3::Dot(e1, e1);
    float b0 = -Vector3::Dot(diff, d), b1 = Vector3::Dot(diff, e0), b2 = Vector3::Dot(diff, e1);
    float c = Vector3::Dot(diff, diff);
    float cof00 = a11 * a22 - a12 * a12, cof01 = a02 * a12 - a01 * a22, cof02 = a01 * a12 - a02 * a11;
    // The Gram determinant of (d, e0, e1) is the squared triple product;
    // computed that way it vanishes for a segment parallel to the plane.
    float triple = Vector3::Dot(d, Vector3::Cross(e0, e1));
    float det = triple * triple;

    if (Fabs(det) >= 0.00001f) {
        float cof11 = a00 * a22 - a02 * a02, cof12 = a02 * a01 - a00 * a12, cof22 = a00 * a11 - a01 * a01;
        float inv = 1.0f / det;
        float r = -(cof00 * b0 + cof01 * b1 + cof02 * b2) * inv;
        float s = -(cof01 * b0 + cof11 * b1 + cof12 * b2) * inv;
        float t = -(cof02 * b0 + cof12 * b1 + cof22 * b2) * inv;
        if (r >= 0.0f && r <= 1.0f && s >= 0.0f && t >= 0.0f && s + t <= 1.0f) {
            float q = r * (a00 * r + a01 * s + a02 * t + 2.0f * b0) + s * (a01 * r + a11 * s + a12 * t + 2.0f * b1) +
                      t * (a02 * r + a12 * s + a22 * t + 2.0f * b2) + c;
            return Fabs(q);
        }
    }
    // Parallel, or the free minimum lies outside the prism of segment and
    // triangle: the minimum is on its boundary, which is made of the two end
    // caps and the three faces swept by the edges.
    float q = SegSegSqr(seg.start, d, p0, e0);
    q = Min(q, SegSegSqr(seg.start, d, p0, e1));
    q = Min(q, SegSegSqr(seg.start, d, p1, p2 - p1));
    q = Min(q, PointTriangleSqrDist(seg.start, p0, p1, p2));
    q = Min(q, PointTriangleSqrDist(seg.end, p0, p1, p2));
    return Fabs(q);
}

} // namespace qlr
