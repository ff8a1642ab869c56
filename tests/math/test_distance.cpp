#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "math/qlr_distance.h"

using namespace qlr;

namespace {

struct D3 {
    double x, y, z;
};
D3 ToD(const Vector3& v)
{
    return {v.x, v.y, v.z};
}
D3 Lerp(const D3& a, const D3& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
double Dsq(const D3& a, const D3& b)
{
    double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Minimum of a convex function of one variable on [lo, hi].
template <class F> double Ternary(F f, double lo, double hi)
{
    for (int i = 0; i < 60; ++i) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (f(m1) < f(m2))
            hi = m2;
        else
            lo = m1;
    }
    return f((lo + hi) / 2);
}

double RefPointSeg(const D3& p, const D3& a, const D3& b)
{
    D3 e = {b.x - a.x, b.y - a.y, b.z - a.z};
    double ee = e.x * e.x + e.y * e.y + e.z * e.z;
    double t = ee > 0 ? ((p.x - a.x) * e.x + (p.y - a.y) * e.y + (p.z - a.z) * e.z) / ee : 0;
    return Dsq(p, Lerp(a, b, std::clamp(t, 0.0, 1.0)));
}
double RefSegSeg(const D3& a0, const D3& a1, const D3& b0, const D3& b1)
{
    return Ternary([&](double s) { return RefPointSeg(Lerp(a0, a1, s), b0, b1); }, 0, 1);
}
double RefPointTri(const D3& p, const D3& p0, const D3& p1, const D3& p2)
{
    // Rows of the triangle: for s along p0->p1 the row is the segment from
    // p0 + s e0 to p0 + s e0 + (1 - s) e1.
    return Ternary(
        [&](double s) {
            D3 a = Lerp(p0, p1, s), b = Lerp(p2, p1, s);
            return RefPointSeg(p, a, b);
        },
        0, 1);
}
double RefSegTri(const D3& s0, const D3& s1, const D3& p0, const D3& p1, const D3& p2)
{
    return Ternary([&](double r) { return RefPointTri(Lerp(s0, s1, r), p0, p1, p2); }, 0, 1);
}

// Closed form in double precision: the free minimum when it lies inside the
// unit square, else the smallest of the four edge minima, each measured as
// the distance between two actual points.
double ExactSegSeg(const D3& a0, const D3& a1, const D3& b0, const D3& b1)
{
    D3 da = {a1.x - a0.x, a1.y - a0.y, a1.z - a0.z}, db = {b1.x - b0.x, b1.y - b0.y, b1.z - b0.z};
    D3 r = {a0.x - b0.x, a0.y - b0.y, a0.z - b0.z};
    auto dot = [](const D3& p, const D3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    double best = std::min({RefPointSeg(a0, b0, b1), RefPointSeg(a1, b0, b1), RefPointSeg(b0, a0, a1),
                            RefPointSeg(b1, a0, a1)});
    double a = dot(da, da), b = dot(da, db), c = dot(db, db), d = dot(da, r), e = dot(db, r);
    D3 n = {da.y * db.z - da.z * db.y, da.z * db.x - da.x * db.z, da.x * db.y - da.y * db.x};
    double det = dot(n, n);
    if (det > 0) {
        double s = (b * e - c * d) / det, t = (a * e - b * d) / det;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
            best = std::min(best, Dsq(Lerp(a0, a1, s), Lerp(b0, b1, t)));
    }
    return best;
}

// Pairs of segments that are nearly parallel: the second direction is the
// first turned by 10^-7 to 10^-2 radians (either way along), with lengths
// and offsets over a few orders of magnitude.
struct NearlyParallel {
    std::mt19937 rng;
    explicit NearlyParallel(unsigned seed) : rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vector3 Direction()
    {
        Vector3 v;
        do
            v = Vector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        while (v.LengthSquared() < 0.01f || v.LengthSquared() > 1.0f);
        return v * (1.0f / v.Length());
    }
    void Next(Segment& a, Segment& b)
    {
        float scale = std::pow(10.0f, Uniform(-1, 2));
        Vector3 dir = Direction();
        Vector3 turn = Direction() * std::pow(10.0f, Uniform(-7, -2));
        a.start = Vector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)) * scale;
        a.end = a.start + dir * (scale * Uniform(0.1f, 2.0f));
        Vector3 bdir = (dir + turn) * (scale * Uniform(0.1f, 2.0f) * (Uniform(0, 1) < 0.5f ? -1.0f : 1.0f));
        // Offsets from none to the segments' own size, along and across.
        b.start = a.start + Vector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)) * (scale * Uniform(0, 1)) +
                  dir * (scale * Uniform(-1, 2));
        b.end = b.start + bdir;
    }
};

} // namespace

TEST(SegmentSegmentSqrDist, Cases)
{
    struct Case {
        Segment a, b;
        float expected;
    } cases[] = {
        {{Vector3(-1, -1, 0), Vector3(1, 1, 0)}, {Vector3(-1, 1, 0), Vector3(1, -1, 0)}, 0}, // X shape
        {{Vector3(0, 0, 0), Vector3(1, 0, 0)}, {Vector3(3, 0, 0), Vector3(5, 0, 0)}, 4},     // on one line
        {{Vector3(0, 0, 0), Vector3(1, 0, 0)}, {Vector3(5, 0, 0), Vector3(3, 0, 0)}, 4},     // opposed
        {{Vector3(0, 0, 0), Vector3(2, 0, 0)}, {Vector3(0, 1, 0), Vector3(2, 1, 0)}, 1},     // side by side
        {{Vector3(0, 0, 0), Vector3(2, 0, 0)}, {Vector3(3, 1, 0), Vector3(1, 1, 0)}, 1},
        {{Vector3(0, 0, 0), Vector3(1, 0, 0)}, {Vector3(2, 1, 1), Vector3(2, 3, 1)}, 3}, // skew, corner
        // A point as the first segment: the distance to the nearest point of
        // B, not to B's start.
        {{Vector3(1, 2, 0), Vector3(1, 2, 0)}, {Vector3(0, 0, 0), Vector3(4, 0, 0)}, 4},
        {{Vector3(0, 0, 0), Vector3(4, 0, 0)}, {Vector3(1, 2, 0), Vector3(1, 2, 0)}, 4},
        {{Vector3(1, 2, 0), Vector3(1, 2, 0)}, {Vector3(0, 0, 0), Vector3(0, 0, 0)}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SegmentSegmentSqrDist(c.a, c.b), c.expected, 1e-5f) << c.a.start.x << " " << c.b.start.x;
        EXPECT_NEAR(SegmentSegmentSqrDist(c.a, c.b.start, c.b.end - c.b.start), c.expected, 1e-5f);
    }
}

TEST(SegmentSegmentSqrDist, AgreesWithMinimisedReference)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int k = 0; k < 400; ++k) {
        Vector3 a0(u(rng), u(rng), u(rng)), a1(u(rng), u(rng), u(rng)), b0(u(rng), u(rng), u(rng)),
            b1(u(rng), u(rng), u(rng));
        if (k % 7 == 0) // parallel pairs
            b1 = b0 + (a1 - a0) * (k % 2 ? 0.7f : -1.3f);
        double ref = RefSegSeg(ToD(a0), ToD(a1), ToD(b0), ToD(b1));
        float got = SegmentSegmentSqrDist(Segment(a0, a1), Segment(b0, b1));
        EXPECT_NEAR(got, ref, 1e-4 * (1 + ref)) << k;
        EXPECT_GE(got, 0.0f);
    }
}

TEST(SegmentSegmentSqrDist, NearlyParallelPairsAgreeWithDoublePrecision)
{
    // The squared distance may be off by the rounding of squared coordinates
    // (relative 1e-6 of the scene's squared size), never by more.
    NearlyParallel pairs(2024);
    int worse = 0;
    double worst = 0;
    for (int k = 0; k < 40000; ++k) {
        Segment a, b;
        pairs.Next(a, b);
        double ref = ExactSegSeg(ToD(a.start), ToD(a.end), ToD(b.start), ToD(b.end));
        double size = std::max({a.start.LengthSquared(), a.end.LengthSquared(), b.start.LengthSquared(),
                                b.end.LengthSquared(), 1.0f});
        double error = std::fabs(SegmentSegmentSqrDist(a, b) - ref) / size;
        double errorOrigin = std::fabs(SegmentSegmentSqrDist(a, b.start, b.end - b.start) - ref) / size;
        worst = std::max({worst, error, errorOrigin});
        if (error > 1e-6 || errorOrigin > 1e-6) {
            if (++worse <= 5)
                ADD_FAILURE() << "pair " << k << ": got " << SegmentSegmentSqrDist(a, b) << ", exact " << ref;
        }
    }
    EXPECT_EQ(worse, 0) << "worst error relative to the squared size: " << worst;
}

TEST(SegmentTriangleSqrDist, SegmentNearlyParallelToAnEdgeAgreesWithDoublePrecision)
{
    // The triangle has the second segment of each pair as an edge, its third
    // point off to the side; the segment-triangle distance is then at most the
    // segment-segment one, and at least the exact distance to the triangle.
    NearlyParallel pairs(77);
    int worse = 0;
    for (int k = 0; k < 20000; ++k) {
        Segment a, b;
        pairs.Next(a, b);
        Vector3 e = b.end - b.start;
        Vector3 side = Vector3::Cross(e, Vector3(0.3f, -0.8f, 0.5f));
        if (side.LengthSquared() < 1e-6f * e.LengthSquared())
            side = Vector3::Cross(e, Vector3(1, 0, 0));
        Vector3 apex = b.start + e * 0.5f + side * (1.0f / std::sqrt(side.LengthSquared())) * (0.5f * e.Length());
        double edge = ExactSegSeg(ToD(a.start), ToD(a.end), ToD(b.start), ToD(b.end));
        double size = std::max({a.start.LengthSquared(), a.end.LengthSquared(), b.start.LengthSquared(),
                                b.end.LengthSquared(), apex.LengthSquared(), 1.0f});
        float got = SegmentTriangleSqrDist(a, b.start, b.end, apex);
        if (got > edge + 1e-6 * size) {
            if (++worse <= 5)
                ADD_FAILURE() << "pair " << k << ": got " << got << ", the shared edge alone is at " << edge;
        }
    }
    EXPECT_EQ(worse, 0);
}

TEST(PointTriangleSqrDist, CasesAndReference)
{
    Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
    EXPECT_NEAR(PointTriangleSqrDist(Vector3(0.5f, 0.5f, 3), p0, p1, p2), 9, 1e-5f);
    EXPECT_NEAR(PointTriangleSqrDist(Vector3(3, -1, 0), p0, p1, p2), 2, 1e-5f); // beyond vertex p1
    EXPECT_NEAR(PointTriangleSqrDist(Vector3(2, 2, 0), p0, p1, p2), 2, 1e-5f);  // beyond edge p1-p2
    EXPECT_NEAR(PointTriangleSqrDist(Vector3(-1, -1, 1), p0, p1, p2), 3, 1e-5f);
    EXPECT_EQ(PointTriangleSqrDist(Vector3(5, 5, 5), p1, p1, p1), 3.4028235e38f); // collapsed triangle

    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int k = 0; k < 300; ++k) {
        Vector3 p(u(rng), u(rng), u(rng)), q0(u(rng), u(rng), u(rng)), q1(u(rng), u(rng), u(rng)),
            q2(u(rng), u(rng), u(rng));
        double ref = RefPointTri(ToD(p), ToD(q0), ToD(q1), ToD(q2));
        EXPECT_NEAR(PointTriangleSqrDist(p, q0, q1, q2), ref, 1e-4 * (1 + ref)) << k;
    }
}

TEST(SegmentTriangleSqrDist, CasesAndReference)
{
    Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
    // In the plane, 1 beyond the edge p1-p2 (the edge is x + y = 2).
    float k = 1.0f / std::sqrt(2.0f);
    Vector3 off(k, k, 0);
    EXPECT_NEAR(SegmentTriangleSqrDist(Segment(Vector3(2, 0, 0) + off, Vector3(0, 2, 0) + off), p0, p1, p2), 1,
                1e-5f);
    EXPECT_NEAR(SegmentTriangleSqrDist(Segment(Vector3(0.5f, 0.5f, -1), Vector3(0.5f, 0.5f, 1)), p0, p1, p2), 0,
                1e-6f);
    EXPECT_NEAR(SegmentTriangleSqrDist(Segment(Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 5)), p0, p1, p2), 4,
                1e-5f);
    EXPECT_NEAR(SegmentTriangleSqrDist(Segment(Vector3(-1, 5, 1), Vector3(-1, -5, 1)), p0, p1, p2), 2, 1e-5f);

    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int n = 0; n < 120; ++n) {
        Vector3 s0(u(rng), u(rng), u(rng)), s1(u(rng), u(rng), u(rng)), q0(u(rng), u(rng), u(rng)),
            q1(u(rng), u(rng), u(rng)), q2(u(rng), u(rng), u(rng));
        if (n % 6 == 0) // parallel to the plane
            s1 = s0 + (q1 - q0) * 0.8f + (q2 - q0) * 0.3f;
        double ref = RefSegTri(ToD(s0), ToD(s1), ToD(q0), ToD(q1), ToD(q2));
        EXPECT_NEAR(SegmentTriangleSqrDist(Segment(s0, s1), q0, q1, q2), ref, 2e-4 * (1 + ref)) << n;
    }
}
