#include "math/qlr_distance.h"

#include "qlr_pointtriangle.h"

#include <algorithm>

namespace qlr {

namespace {

// A vector in double precision, for the parts that cancel in float.
struct D3 {
    double x, y, z;
    D3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit D3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return D3(x + o.x, y + o.y, z + o.z); }
    D3 operator-(const D3& o) const { return D3(x - o.x, y - o.y, z - o.z); }
    D3 operator*(double k) const { return D3(x * k, y * k, z * k); }
    double Dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
    D3 Cross(const D3& o) const { return D3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    double LengthSquared() const { return Dot(*this); }
};

// The minimum of Q(s, t) = |r + s.dA - t.dB|^2 over the unit square, worked
// out in double: the free minimum when it lies inside the square, else the
// smallest edge minimum (Q is convex). For nearly parallel segments the free
// minimum comes from products that cancel to a few digits; in float it may
// land far from the true one, still inside the square, and answer a distance
// off by orders of magnitude. In double the products of the float inputs
// are exact and the differences keep their digits. Every candidate is the
// distance between two actual points, so none falls below the true minimum.
// Needs dA x dB != 0.
double SegSegSqrDouble(const D3& r, const D3& da, const D3& db)
{
    double A00 = da.Dot(da), A01 = -da.Dot(db), A11 = db.Dot(db);
    double B0 = r.Dot(da), B1 = -r.Dot(db);
    D3 n = da.Cross(db);
    double D = n.Dot(n);
    double s = A01 * B1 - A11 * B0;
    double t = A01 * B0 - A00 * B1;
    if (s >= 0.0 && s <= D && t >= 0.0 && t <= D)
        return (r + da * (s / D) - db * (t / D)).LengthSquared();
    auto clamp01 = [](double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); };
    double t0 = clamp01(-B1 / A11), t1 = clamp01(-(A01 + B1) / A11);
    double s0 = clamp01(-B0 / A00), s1 = clamp01(-(A01 + B0) / A00);
    double best = (r - db * t0).LengthSquared();
    best = std::min(best, (r + da - db * t1).LengthSquared());
    best = std::min(best, (r + da * s0).LengthSquared());
    return std::min(best, (r + da * s1 - db).LengthSquared());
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

    D3 da(dA), db(dB), r = D3(startA) - D3(startB);
    const bool crossing = da.Cross(db).LengthSquared() > 0.0;
    // a00.a11 - a01^2 equals |dA x dB|^2; taken from the cross product it
    // stays near zero for parallel segments instead of drowning in the
    // rounding of two large products.
    float det = Fabs(Vector3::Cross(dA, dB).LengthSquared());
    if (det >= 0.00001f)
        return Fabs(static_cast<float>(SegSegSqrDouble(r, da, db)));

    // Treated as parallel: the closed forms below are exact for parallel
    // segments. Segments that are only nearly so may have their minimum
    // elsewhere; the minimum over the square in double is taken as well
    // when their directions are not exactly parallel.
    float q;
    if (a01 > 0.0f) { // directions pointing apart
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
    } else { // same direction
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
    q = Fabs(q);
    if (crossing)
        q = Min(q, static_cast<float>(SegSegSqrDouble(r, da, db)));
    return q;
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
    Vector3 d = seg.end - seg.start, e0 = p1 - p0, e1 = p2 - p0;
    // The Gram determinant of (d, e0, e1) is the squared triple product;
    // computed that way it vanishes for a segment parallel to the plane.
    float triple = Vector3::Dot(d, Vector3::Cross(e0, e1));
    float det = triple * triple;

    if (Fabs(det) >= 0.00001f) {
        // The free minimum of the 3 x 3 system, in double for the reason
        // given at SegSegSqrDouble: a segment nearly parallel to the plane
        // makes the cofactor products cancel.
        D3 dd(d), de0(e0), de1(e1), diff = D3(p0) - D3(seg.start);
        double a00 = dd.Dot(dd), a01 = -dd.Dot(de0), a02 = -dd.Dot(de1);
        double a11 = de0.Dot(de0), a12 = de0.Dot(de1), a22 = de1.Dot(de1);
        double b0 = -diff.Dot(dd), b1 = diff.Dot(de0), b2 = diff.Dot(de1);
        double cof00 = a11 * a22 - a12 * a12, cof01 = a02 * a12 - a01 * a22, cof02 = a01 * a12 - a02 * a11;
        double cof11 = a00 * a22 - a02 * a02, cof12 = a02 * a01 - a00 * a12, cof22 = a00 * a11 - a01 * a01;
        double tripleD = dd.Dot(de0.Cross(de1));
        double inv = 1.0 / (tripleD * tripleD);
        double r = -(cof00 * b0 + cof01 * b1 + cof02 * b2) * inv;
        double s = -(cof01 * b0 + cof11 * b1 + cof12 * b2) * inv;
        double t = -(cof02 * b0 + cof12 * b1 + cof22 * b2) * inv;
        if (r >= 0.0 && r <= 1.0 && s >= 0.0 && t >= 0.0 && s + t <= 1.0) {
            // The distance between the two points the parameters name.
            D3 between = D3(seg.start) + dd * r - (D3(p0) + de0 * s + de1 * t);
            return Fabs(static_cast<float>(between.LengthSquared()));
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
