#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "math/qlr_distance.h"
#include "math/qlr_intersection.h"

using namespace qlr;

namespace {

struct D3 {
    double x, y, z;
};
D3 ToD(const Vector3& v)
{
    return {v.x, v.y, v.z};
}
double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Sub(const D3& a, const D3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 Cross(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Get(const D3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Clips the triangle against the box inflated by `grow` (Sutherland-Hodgman
// in double); true when anything is left.
bool ClipTriangleToBox(const Vector3& p0, const Vector3& p1, const Vector3& p2, const AAB& box, double grow)
{
    std::vector<D3> poly = {ToD(p0), ToD(p1), ToD(p2)};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            double bound = side ? box.max[axis] + grow : box.min[axis] - grow;
            auto inside = [&](const D3& v) { return side ? Get(v, axis) <= bound : Get(v, axis) >= bound; };
            std::vector<D3> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const D3& a = poly[i];
                const D3& b = poly[(i + 1) % poly.size()];
                bool ia = inside(a), ib = inside(b);
                if (ia)
                    out.push_back(a);
                if (ia != ib) {
                    double t = (bound - Get(a, axis)) / (Get(b, axis) - Get(a, axis));
                    out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
                }
            }
            poly.swap(out);
            if (poly.empty())
                return false;
        }
    return true;
}

// Separating-axis reference by brute projection of all corners on the 15
// axes, in double: answers the largest gap along any axis (> 0 apart).
double ObbGap(const D3 ca[8], const D3 axA[3], const D3 cb[8], const D3 axB[3])
{
    std::vector<D3> axes(axA, axA + 3);
    axes.insert(axes.end(), axB, axB + 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            axes.push_back(Cross(axA[i], axB[j]));
    double gap = -1e30;
    for (D3 ax : axes) {
        double len = std::sqrt(Dot(ax, ax));
        if (len < 1e-6)
            continue;
        ax = {ax.x / len, ax.y / len, ax.z / len};
        double loA = 1e30, hiA = -1e30, loB = 1e30, hiB = -1e30;
        for (int k = 0; k < 8; ++k) {
            loA = std::min(loA, Dot(ca[k], ax));
            hiA = std::max(hiA, Dot(ca[k], ax));
            loB = std::min(loB, Dot(cb[k], ax));
            hiB = std::max(hiB, Dot(cb[k], ax));
        }
        gap = std::max(gap, std::max(loB - hiA, loA - hiB));
    }
    return gap;
}

void Corners(const AAB& box, const Matrix43& m, D3 out[8])
{
    for (int k = 0; k < 8; ++k)
        out[k] = ToD(m.TransformPoint(Vector3((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                                              (k & 4) ? box.max.z : box.min.z)));
}

Matrix33 RandomRotation(std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-180, 180);
    return Matrix33::FromAngles(u(rng), u(rng), u(rng), 1);
}

AAB RandomBox(std::mt19937& rng, float extent, float size)
{
    std::uniform_real_distribution<float> c(-extent, extent), s(0.1f, size);
    Vector3 centre(c(rng), c(rng), c(rng)), half(s(rng), s(rng), s(rng));
    return AAB(centre - half, centre + half);
}

const AAB kUnit(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

} // namespace

TEST(IntersectionLinePlane, BandAndCrossing)
{
    MPlane plane(Vector3(0, 0, 1), 0);
    Vector3 out(9, 9, 9);
    EXPECT_EQ(IntersectionLinePlane(Vector3(1, 2, 0), Vector3(1, 2, -0.02f), plane, out), 1u);
    EXPECT_EQ(out, Vector3(9, 9, 9));
    EXPECT_EQ(IntersectionLinePlane(Vector3(1, 2, -0.5f), Vector3(1, 2, -0.04f), plane, out), 2u);
    // An end on the plane lies inside both bands: with the other end behind,
    // both count as behind.
    EXPECT_EQ(IntersectionLinePlane(Vector3(1, 2, 0), Vector3(1, 2, -1), plane, out), 2u);
    EXPECT_EQ(IntersectionLinePlane(Vector3(1, 2, 0.5f), Vector3(1, 2, -1), plane, out), 3u);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    EXPECT_EQ(IntersectionLinePlane(Vector3(0, 0, 3), Vector3(4, 0, -1), plane, out), 3u);
    EXPECT_EQ(out, Vector3(3, 0, 0));
}

TEST(IntersectionAABBSweep, Cases)
{
    AAB b(9.5f, -0.5f, -0.5f, 10.5f, 0.5f, 0.5f);
    struct Case {
        AAB moving;
        Vector3 v;
        bool hit;
        float t0, t1;
    } cases[] = {
        {b, Vector3(-20, 0, 0), true, 0.45f, 0.55f},
        {b, Vector3(20, 0, 0), false, 0, 0},                            // apart and moving apart
        {b, Vector3(0, 0, 0), false, 0, 0},                             // apart and resting
        {b, Vector3(-5, 0, 0), false, 0, 0},                            // closing, but not far enough
        {b, Vector3(-20, 0, 5), false, 0, 0},                           // leaves on z before it arrives
        {kUnit, Vector3(3, 0, 0), true, 0, 0},                          // overlapping at the start
        {AAB(0.5f, 0.5f, 0.5f, 1, 1, 1), Vector3(1, 1, 1), true, 0, 0}, // touching corner
    };
    for (const Case& c : cases) {
        float t0 = -1, t1 = -1;
        bool hit = IntersectionAABBSweep(kUnit, c.moving, c.v, t0, t1);
        EXPECT_EQ(hit, c.hit) << c.v.x << " " << c.v.z;
        EXPECT_EQ(IntersectionAABBSweep(kUnit, c.moving, c.v), c.hit);
        if (hit && c.hit) {
            EXPECT_NEAR(t0, c.t0, 1e-6f);
            EXPECT_NEAR(t1, c.t1, 1e-6f);
        }
    }
}

TEST(IntersectionAABBSweep, AgreesWithPerAxisIntervals)
{
    std::mt19937 rng(101);
    std::uniform_real_distribution<float> vel(-8, 8);
    int hits = 0;
    for (int k = 0; k < 3000; ++k) {
        AAB a = RandomBox(rng, 4, 1.5f), b = RandomBox(rng, 4, 1.5f);
        Vector3 v(vel(rng), vel(rng), vel(rng));
        if (k % 5 == 0)
            v[k % 3] = 0; // resting on one axis
        // Overlap times per axis in double.
        double lo = 0, hi = 1;
        for (int i = 0; i < 3; ++i) {
            double gapLo = double(a.min[i]) - b.max[i], gapHi = double(a.max[i]) - b.min[i]; // b + v t within
            if (v[i] == 0) {
                if (gapLo > 0 || gapHi < 0)
                    lo = 2;
                continue;
            }
            double ta = gapLo / v[i], tb = gapHi / v[i];
            lo = std::max(lo, std::min(ta, tb));
            hi = std::min(hi, std::max(ta, tb));
        }
        bool ref = lo <= hi;
        if (std::fabs(lo - hi) < 1e-4 || std::fabs(lo - 1) < 1e-4)
            continue; // grazing: float rounding may go either way
        float t0, t1;
        bool got = IntersectionAABBSweep(a, b, v, t0, t1);
        ASSERT_EQ(got, ref) << k;
        if (got) {
            ++hits;
            EXPECT_NEAR(t0, lo, 1e-4);
            if (!a.Intersects(b)) {
                EXPECT_NEAR(t1, hi, 1e-4);
            }
        }
    }
    EXPECT_GT(hits, 100);
}

TEST(IntersectionLineAABB, CasesAndSlabReference)
{
    Vector3 mn(-1, -1, -1), mx(1, 1, 1);
    float t = -1;
    EXPECT_TRUE(IntersectionLineAABB(Vector3(0, 0, 0), Vector3(5, 5, 5), mn, mx, &t));
    EXPECT_EQ(t, 0.0f);
    // Grazes the edge x = 1, y = 1.
    EXPECT_TRUE(IntersectionLineAABB(Vector3(2, 0, 0), Vector3(0, 2, 0), mn, mx, &t));
    EXPECT_EQ(t, 0.5f);
    EXPECT_FALSE(IntersectionLineAABB(Vector3(2, 0.01f, 0), Vector3(0.01f, 2, 0), mn, mx, &t));
    EXPECT_TRUE(IntersectionLineAABB(Vector3(-3, 0, 0), Vector3(3, 0, 0), mn, mx, &t));
    EXPECT_FLOAT_EQ(t, 1.0f / 3.0f);
    EXPECT_FALSE(IntersectionLineAABB(Vector3(2, 0, 0), Vector3(3, 0, 0), mn, mx, &t)); // shared out-code
    EXPECT_FALSE(IntersectionLineAABB(Vector3(2, 0, 0), Vector3(0, 3, 0), mn, mx, &t));
    // Z's bit order: below min is 16, above max is 32.
    EXPECT_EQ(OutCode(Vector3(0, 0, -2), mn, mx), 16u);
    EXPECT_EQ(OutCode(Vector3(0, 0, 2), mn, mx), 32u);
    EXPECT_EQ(OutCode(Vector3(2, -2, 0), mn, mx), 1u | 8u);
    EXPECT_EQ(OutCode(Vector2(-2, 2), Vector2(-1, -1), Vector2(1, 1)), 2u | 4u);
    EXPECT_TRUE(_IntersectionLineAABB(Vector2(-2, 0), Vector2(2, 0.5f), Vector2(-1, -1), Vector2(1, 1), 2u));
    EXPECT_FALSE(_IntersectionLineAABB(Vector2(-2, 0), Vector2(0, 5), Vector2(-1, -1), Vector2(1, 1), 2u));
    EXPECT_TRUE(_IntersectionLineAABB(Vector3(0, 0, -3), Vector3(0.5f, 0, 3), mn, mx, 16u));

    std::mt19937 rng(202);
    std::uniform_real_distribution<float> u(-4, 4);
    int hits = 0;
    for (int k = 0; k < 5000; ++k) {
        AAB box = RandomBox(rng, 1.5f, 1.5f);
        Vector3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
        double lo = 0, hi = 1;
        for (int i = 0; i < 3; ++i) {
            double d = double(b[i]) - a[i];
            if (d == 0) {
                if (a[i] < box.min[i] || a[i] > box.max[i])
                    lo = 2;
                continue;
            }
            double t0 = (box.min[i] - a[i]) / d, t1 = (box.max[i] - a[i]) / d;
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        if (std::fabs(lo - hi) < 1e-4)
            continue;
        bool ref = lo <= hi;
        ASSERT_EQ(IntersectionLineAABB(a, b, box.min, box.max, &t), ref) << k;
        if (ref) {
            ++hits;
            EXPECT_NEAR(t, lo, 1e-5);
        }
    }
    EXPECT_GT(hits, 500);
}

TEST(IntersectionLineTriangle, CasesAndBarycentricReference)
{
    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    float u = -1, v = -1;
    EXPECT_FALSE(IntersectionLineTriangle(Vector3(0, 0, 1), Vector3(1, 0, 0.0005f), p0, p1, p2, &u, &v));
    EXPECT_EQ(u, -1.0f); // untouched on a miss
    EXPECT_TRUE(IntersectionLineTriangle(Vector3(1, 0, 1), Vector3(0, 0, -1), p0, p1, p2, &u, &v));
    EXPECT_EQ(u + v, 1.0f);
    EXPECT_TRUE(IntersectionLineTriangle(Vector3(0, 0, 1), Vector3(0, 0, -1), p0, p1, p2, &u, &v));
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    // Both faces, and behind the origin.
    EXPECT_TRUE(IntersectionLineTriangle(Vector3(0.2f, 0.2f, -1), Vector3(0, 0, -1), p0, p1, p2, &u, &v));
    EXPECT_FLOAT_EQ(u, 0.2f);
    EXPECT_FLOAT_EQ(v, 0.2f);
    EXPECT_FALSE(IntersectionLineTriangle(Vector3(0.6f, 0.6f, 1), Vector3(0, 0, -1), p0, p1, p2, &u, &v));

    std::mt19937 rng(303);
    std::uniform_real_distribution<float> r(-3, 3);
    int hits = 0;
    for (int k = 0; k < 5000; ++k) {
        Vector3 q0(r(rng), r(rng), r(rng)), q1(r(rng), r(rng), r(rng)), q2(r(rng), r(rng), r(rng));
        Vector3 o(r(rng), r(rng), r(rng)), d(r(rng), r(rng), r(rng));
        // Solve o + s d = q0 + U e1 + V e2 by Cramer's rule in double.
        D3 e1 = Sub(ToD(q1), ToD(q0)), e2 = Sub(ToD(q2), ToD(q0)), dd = ToD(d), s = Sub(ToD(o), ToD(q0));
        D3 h = Cross(dd, e2);
        double det = Dot(e1, h);
        if (std::fabs(det) < 0.01)
            continue;
        double U = Dot(s, h) / det, V = Dot(dd, Cross(s, e1)) / det;
        double margin = std::min({std::fabs(U), std::fabs(V), std::fabs(1 - U - V)});
        if (margin < 1e-4)
            continue;
        bool ref = U >= 0 && V >= 0 && U + V <= 1;
        bool got = IntersectionLineTriangle(o, d, q0, q1, q2, &u, &v);
        ASSERT_EQ(got, ref) << k;
        if (got) {
            ++hits;
            EXPECT_NEAR(u, U, 1e-4);
            EXPECT_NEAR(v, V, 1e-4);
            // The edge form writes its results only when it hits.
            float eu, ev;
            const bool edges = IntersectionLineTriangleEdges(o, d, q0, q1 - q0, q2 - q0, &eu, &ev);
            EXPECT_TRUE(edges);
            if (edges) {
                EXPECT_EQ(eu, u);
            }
        }
    }
    EXPECT_GT(hits, 300);
}

TEST(IntersectionLineTriangle, EdgeCaseTable)
{
    // The triangle (0,0,0), (2,0,0), (0,2,0) in the plane z = 0: u and v are
    // half the hit point's x and y. A miss leaves u and v as they were.
    const Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vector3 origin, dir;
        bool hit;
        float u, v;
    };
    const Case cases[] = {
        {"inside, from above", {0.5f, 1, 5}, {0, 0, -1}, true, 0.25f, 0.5f},
        {"inside, from below (back face)", {0.5f, 1, -5}, {0, 0, 1}, true, 0.25f, 0.5f},
        {"behind the origin", {0.5f, 1, 5}, {0, 0, 1}, true, 0.25f, 0.5f},
        {"far beyond the origin", {0.5f, 1, 1e6f}, {0, 0, -1}, true, 0.25f, 0.5f},
        {"on the edge p1-p2", {1, 1, 3}, {0, 0, -1}, true, 0.5f, 0.5f},
        {"on the edge p0-p1", {1, 0, 3}, {0, 0, -1}, true, 0.5f, 0.0f},
        {"on the edge p0-p2", {0, 1, 3}, {0, 0, -1}, true, 0.0f, 0.5f},
        {"through p0", {0, 0, 3}, {0, 0, -1}, true, 0.0f, 0.0f},
        {"through p1", {2, 0, 3}, {0, 0, -1}, true, 1.0f, 0.0f},
        {"through p2", {0, 2, 3}, {0, 0, -1}, true, 0.0f, 1.0f},
        {"slanted, through the middle", {-1, 1, 2}, {0.75f, 0, -1}, true, 0.25f, 0.5f},
        {"just past the edge p1-p2", {1, 1.0001f, 3}, {0, 0, -1}, false, 0, 0},
        {"just past the edge p0-p1", {1, -0.0001f, 3}, {0, 0, -1}, false, 0, 0},
        {"beyond p1 along its edge", {2.5f, 0, 3}, {0, 0, -1}, false, 0, 0},
        {"parallel, above the plane (determinant 0)", {0.5f, 0.5f, 1}, {1, 0, 0}, false, 0, 0},
        {"in the plane, through the inside (0 / 0)", {-1, 0.5f, 0}, {1, 0, 0}, false, 0, 0},
        {"nearly parallel, determinant below 0.001", {0.5f, 0.5f, 0.0001f}, {1, 0, -0.0002f}, false, 0, 0},
        {"degenerate triangle, all corners alike", {0.5f, 0.5f, 1}, {0, 0, -1}, false, 0, 0},
        {"zero direction", {0.5f, 0.5f, 1}, {0, 0, 0}, false, 0, 0},
        {"infinite origin", {inf, 0.5f, 1}, {0, 0, -1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const bool degenerate = std::strncmp(c.what, "degenerate", 10) == 0;
        const Vector3 q1 = degenerate ? p0 : p1, q2 = degenerate ? p0 : p2;
        float u = -7, v = -7;
        EXPECT_EQ(IntersectionLineTriangle(c.origin, c.dir, p0, q1, q2, &u, &v), c.hit) << c.what;
        EXPECT_EQ(u, c.hit ? c.u : -7.0f) << c.what;
        EXPECT_EQ(v, c.hit ? c.v : -7.0f) << c.what;
    }
    // The determinant at the threshold on either side: |det| = 0.001 is
    // taken, a little less is not. With these edges det = -dir.z.
    const Vector3 e1(1, 0, 0), e2(0, 1, 0);
    const struct {
        float dirZ;
        bool hit;
    } thresholds[] = {{-0.001f, true}, {-0.000999f, false}, {0.001f, true}, {0.000999f, false}};
    for (const auto& t : thresholds) {
        float u = -7, v = -7;
        EXPECT_EQ(IntersectionLineTriangleEdges({0.25f, 0.25f, 1}, {0, 0, t.dirZ}, p0, e1, e2, &u, &v), t.hit)
            << t.dirZ;
    }
}

TEST(IntersectionLineTriangle, DecidesAsTheQuotientsDoAtTheEdges)
{
    // Whatever form the test takes for speed, its answers and coordinates
    // must be those of the plain steps, bit for bit, also for lines through
    // the edges and corners, where the quotients sit within a rounding of 0
    // or 1.
    auto plain = [](const Vector3& o, const Vector3& d, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                    float* u, float* v) {
        Vector3 e1 = p1 - p0, e2 = p2 - p0;
        Vector3 h = Vector3::Cross(d, e2);
        float det = Vector3::Dot(e1, h);
        if (det > -0.001f && det < 0.001f)
            return false;
        Vector3 s = o - p0;
        float uu = Vector3::Dot(s, h) / det;
        if (uu < 0.0f || uu > 1.0f)
            return false;
        Vector3 q = Vector3::Cross(s, e1);
        float vv = Vector3::Dot(d, q) / det;
        if (vv < 0.0f || uu + vv > 1.0f)
            return false;
        *u = uu;
        *v = vv;
        return true;
    };
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> c(-4, 4), w(0, 1), tiny(-1e-6f, 1e-6f);
    int hits = 0, nearEdge = 0;
    for (int k = 0; k < 100000; ++k) {
        Vector3 p0(c(rng), c(rng), c(rng)), p1(c(rng), c(rng), c(rng)), p2(c(rng), c(rng), c(rng));
        // A target on an edge or a corner (nudged by a rounding or so), or anywhere.
        float a = w(rng), b = w(rng);
        Vector3 target;
        switch (k % 4) {
        case 0: target = p0 + (p1 - p0) * a; break;
        case 1: target = p1 + (p2 - p1) * a; break;
        case 2: target = (k & 4) ? p2 : p0; break;
        default: target = p0 + (p1 - p0) * a + (p2 - p0) * (b * (1 - a)); break;
        }
        target = target + Vector3(tiny(rng), tiny(rng), tiny(rng));
        Vector3 o(c(rng), c(rng), c(rng));
        Vector3 d = target - o;
        float u = -7, v = -7, ru = -7, rv = -7;
        bool got = IntersectionLineTriangle(o, d, p0, p1, p2, &u, &v);
        bool want = plain(o, d, p0, p1, p2, &ru, &rv);
        ASSERT_EQ(got, want) << k;
        ASSERT_EQ(u, ru) << k;
        ASSERT_EQ(v, rv) << k;
        hits += got;
        nearEdge += got && k % 4 != 3;
    }
    EXPECT_GT(hits, 20000);
    EXPECT_GT(nearEdge, 10000) << "the edges were hit often enough to matter";

    // Far outside the usual sizes: a quotient that rounds to -0 (taken, as
    // -0 is not below 0), a determinant that overflows to infinity (every
    // quotient 0), both faces; the signs of zero must agree as well.
    const float inf = std::numeric_limits<float>::infinity();
    struct Extreme {
        const char* what;
        Vector3 origin, dir, p0, p1, p2;
    };
    const Extreme extremes[] = {
        {"u rounds to -0", {-1e-30f, 0.25e18f, 5}, {0, 0, -1}, {0, 0, 0}, {1e18f, 0, 0}, {0, 1e18f, 0}},
        {"v rounds to -0", {0.25e18f, -1e-30f, 5}, {0, 0, -1}, {0, 0, 0}, {1e18f, 0, 0}, {0, 1e18f, 0}},
        {"u rounds to -0, back face", {-1e-30f, 0.25e18f, -5}, {0, 0, 1}, {0, 0, 0}, {0, 1e18f, 0}, {1e18f, 0, 0}},
        {"determinant overflows", {-1e-30f, 0.5e20f, 5}, {0, 0, -1}, {0, 0, 0}, {1e20f, 0, 0}, {0, 1e20f, 0}},
        {"determinant overflows, far off", {-3e20f, 0.5e20f, 5}, {0, 0, -1}, {0, 0, 0}, {1e20f, 0, 0}, {0, 1e20f, 0}},
        {"infinite direction", {0.25f, 0.25f, 5}, {0, 0, -inf}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"u just above 1", {1.0000001f, 0, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"u + v just above 1", {0.5f, 0.50000006f, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"u + v just above 1, back face", {0.5f, 0.50000006f, -5}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Extreme& e : extremes) {
        float u = -7, v = -7, ru = -7, rv = -7;
        const bool got = IntersectionLineTriangle(e.origin, e.dir, e.p0, e.p1, e.p2, &u, &v);
        const bool want = plain(e.origin, e.dir, e.p0, e.p1, e.p2, &ru, &rv);
        EXPECT_EQ(got, want) << e.what;
        EXPECT_EQ(std::memcmp(&u, &ru, sizeof u), 0) << e.what << ": " << u << " / " << ru;
        EXPECT_EQ(std::memcmp(&v, &rv, sizeof v), 0) << e.what << ": " << v << " / " << rv;
    }
}

TEST(IntersectionSphere, RayBoxAndTriangleCases)
{
    float t = 0;
    EXPECT_TRUE(IntersectionSphereRay(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 0, 0), 2, &t));
    EXPECT_LT(t, 0.0f);
    EXPECT_FLOAT_EQ(t, -1.5f);
    EXPECT_FALSE(IntersectionSphereRay(Vector3(0, 3, 0), Vector3(1, 0, 0), Vector3(5, 0, 0), 2, &t));
    EXPECT_TRUE(IntersectionSphereRay(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(5, 0, 0), 2, nullptr));
    EXPECT_TRUE(IntersectionUnitSphereRay(Vector3(-5, 0, 0), Vector3(1, 0, 0), &t));
    EXPECT_FLOAT_EQ(t, 4.0f);

    Vector3 mn(0, 0, 0), mx(1, 1, 1);
    EXPECT_TRUE(IntersectionSphereAABB(Vector3(1, 0.5f, 0.5f), 0.0, mn, mx));
    EXPECT_TRUE(IntersectionSphereAABB(Vector3(2, 2, 1), 2.0, mn, mx));
    EXPECT_FALSE(IntersectionSphereAABB(Vector3(2, 2, 1), 1.99, mn, mx));

    Vector3 p0(0, 0, 0), p1(4, 0, 0), p2(0, 4, 0);
    EXPECT_TRUE(IntersectionSphereTriangle(Vector3(4, 0, 1), 1, p0, p1, p2));  // vertex at distance r
    EXPECT_FALSE(IntersectionSphereTriangle(Vector3(1, 1, 1), 1, p0, p1, p2)); // interior at distance r
    EXPECT_TRUE(IntersectionSphereTriangle(Vector3(1, 1, 0.99f), 1, p0, p1, p2));
    EXPECT_TRUE(IntersectionSphereTriangle(Vector3(2, -0.5f, 0), 0.6f, p0, p1, p2)); // near an edge
    EXPECT_FALSE(IntersectionSphereTriangle(Vector3(3, 3, 0), 0.7f, p0, p1, p2));
    // A triangle collapsed to a point answers by its vertex only.
    EXPECT_FALSE(IntersectionSphereTriangle(Vector3(0, 0, 2), 1, p1, p1, p1));
    EXPECT_TRUE(IntersectionSphereTriangle(Vector3(4, 0, 0.5f), 1, p1, p1, p1));

    // Against the squared point-triangle distance.
    std::mt19937 rng(404);
    std::uniform_real_distribution<float> u(-3, 3), rad(0.1f, 2);
    for (int k = 0; k < 2000; ++k) {
        Vector3 q0(u(rng), u(rng), u(rng)), q1(u(rng), u(rng), u(rng)), q2(u(rng), u(rng), u(rng)),
            c(u(rng), u(rng), u(rng));
        float r = rad(rng);
        float d = PointTriangleSqrDist(c, q0, q1, q2);
        if (std::fabs(d - r * r) < 1e-3f)
            continue;
        EXPECT_EQ(IntersectionSphereTriangle(c, r, q0, q1, q2), d < r * r) << k;
    }
}

TEST(IntersectionSphereCone, CasesAndDistanceReference)
{
    const float half = DegToRad(30);
    Vector3 apex(0, 0, 0), axis(1, 0, 0);
    EXPECT_TRUE(IntersectionSphereCone(Vector3(5, 0, 0), 0.5f, apex, axis, half));
    EXPECT_TRUE(IntersectionSphereCone(Vector3(-0.5f, 0, 0), 1, apex, axis, half)); // holds the apex
    EXPECT_FALSE(IntersectionSphereCone(Vector3(-2, 0, 0), 1, apex, axis, half));
    EXPECT_FALSE(IntersectionSphereCone(Vector3(1, 3, 0), 0.5f, apex, axis, half));

    std::mt19937 rng(505);
    std::uniform_real_distribution<float> u(-5, 5), rad(0.1f, 1.5f), ang(0.1f, 1.3f);
    int hits = 0;
    for (int k = 0; k < 5000; ++k) {
        Vector3 c(u(rng), u(rng), u(rng)), k0(u(rng), u(rng), u(rng));
        Vector3 ax = Vector3(u(rng), u(rng), u(rng)).Normalized();
        float r = rad(rng), alpha = ang(rng);
        // Distance to the one-sided infinite cone in its axial plane.
        D3 pc = Sub(ToD(c), ToD(k0));
        double a = Dot(pc, ToD(ax));
        double b = std::sqrt(std::max(0.0, Dot(pc, pc) - a * a));
        double ca = std::cos(double(alpha)), sa = std::sin(double(alpha));
        double dist;
        if (b * ca <= a * sa)
            dist = 0; // inside
        else if (a * ca + b * sa < 0)
            dist = std::sqrt(a * a + b * b); // nearest to the apex
        else
            dist = b * ca - a * sa;
        if (std::fabs(dist - r) < 1e-3)
            continue;
        bool ref = dist <= r;
        hits += ref;
        ASSERT_EQ(IntersectionSphereCone(c, r, k0, ax, alpha), ref) << k;
    }
    EXPECT_GT(hits, 200);
}

TEST(IntersectionAABBTriangle, CasesAndClippingReference)
{
    AAB box(-1, -1, -1, 1, 1, 1);
    // Pierces the face x = 1 with every vertex outside.
    EXPECT_TRUE(IntersectionAABBTriangle(box, Vector3(0.5f, -5, 0), Vector3(0.5f, 5, 5), Vector3(3, 0, -5)));
    // The plane x + y + z = 3.2 passes beside the corner (1, 1, 1) although
    // the triangle's bounds overlap the box.
    EXPECT_FALSE(IntersectionAABBTriangle(box, Vector3(3.2f, 0, 0), Vector3(0, 3.2f, 0), Vector3(0, 0, 3.2f)));
    EXPECT_TRUE(IntersectionAABBTriangle(box, Vector3(2.9f, 0, 0), Vector3(0, 2.9f, 0), Vector3(0, 0, 2.9f)));
    EXPECT_TRUE(IntersectionAABBTriangle(box, Vector3(0, 0, 0), Vector3(0.1f, 0, 0), Vector3(0, 0.1f, 0)));
    EXPECT_FALSE(IntersectionAABBTriangle(box, Vector3(2, 2, 0), Vector3(3, 2, 0), Vector3(2, 3, 0)));
    // A rotated box: the corner region of the bound is empty.
    Matrix43 m(Matrix33::RotationZ(45), Vector3(10, 0, 0));
    EXPECT_FALSE(
        IntersectionOBBTriangle(box, m, Vector3(11.2f, 1.2f, -5), Vector3(11.2f, 1.2f, 5), Vector3(15, 5, 0)));
    EXPECT_TRUE(IntersectionOBBTriangle(box, m, Vector3(10, 1.3f, -5), Vector3(10, 1.3f, 5), Vector3(10, 5, 0)));

    std::mt19937 rng(606);
    std::uniform_real_distribution<float> u(-2.5f, 2.5f);
    int hits = 0, misses = 0;
    for (int k = 0; k < 6000; ++k) {
        AAB b = RandomBox(rng, 1, 1.2f);
        Vector3 p0(u(rng), u(rng), u(rng)), p1(u(rng), u(rng), u(rng)), p2(u(rng), u(rng), u(rng));
        bool surely = ClipTriangleToBox(p0, p1, p2, b, -1e-4);
        bool maybe = ClipTriangleToBox(p0, p1, p2, b, 1e-4);
        if (surely != maybe)
            continue;
        ASSERT_EQ(IntersectionAABBTriangle(b, p0, p1, p2), surely) << k;
        (surely ? hits : misses)++;
        // The same triangle in a rotated frame.
        Matrix43 f(RandomRotation(rng), Vector3(u(rng), u(rng), u(rng)));
        EXPECT_EQ(IntersectionOBBTriangle(b, f, f.TransformPoint(p0), f.TransformPoint(p1), f.TransformPoint(p2)),
                  surely);
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

TEST(IntersectionOBB, CasesAndProjectionReference)
{
    AAB box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Matrix43 a(Matrix33::RotationY(30), Vector3(1, 2, 3));
    EXPECT_TRUE(IntersectionOBBOBB(box, a, box, a));
    Matrix43 i0(true), i1(true);
    i1.m[3] = Vector3(1.0001f, 0, 0);
    EXPECT_FALSE(IntersectionOBBOBB(box, i0, box, i1));
    i1.m[3] = Vector3(1, 0, 0);
    EXPECT_TRUE(IntersectionOBBOBB(box, i0, box, i1));
    // Edge against edge: only a cross-product axis separates.
    Matrix43 e0(Matrix33::RotationZ(45), Vector3(0, 0, 0));
    Matrix43 e1(Matrix33::RotationX(45), Vector3(0, 1.45f, 0));
    EXPECT_FALSE(IntersectionOBBOBB(box, e0, box, e1));
    e1.m[3] = Vector3(0, 1.35f, 0);
    EXPECT_TRUE(IntersectionOBBOBB(box, e0, box, e1));

    std::mt19937 rng(707);
    std::uniform_real_distribution<float> u(-2, 2);
    int hits = 0, misses = 0;
    for (int k = 0; k < 4000; ++k) {
        AAB ba = RandomBox(rng, 0.5f, 1), bb = RandomBox(rng, 0.5f, 1);
        Matrix43 ma(RandomRotation(rng), Vector3(u(rng), u(rng), u(rng)));
        Matrix43 mb(RandomRotation(rng), Vector3(u(rng), u(rng), u(rng)));
        D3 ca[8], cb[8], axA[3], axB[3];
        Corners(ba, ma, ca);
        Corners(bb, mb, cb);
        for (int i = 0; i < 3; ++i) {
            axA[i] = ToD(ma[i]);
            axB[i] = ToD(mb[i]);
        }
        double gap = ObbGap(ca, axA, cb, axB);
        if (std::fabs(gap) < 1e-4)
            continue;
        bool ref = gap < 0;
        ASSERT_EQ(IntersectionOBBOBB(ba, ma, bb, mb), ref) << k;
        (ref ? hits : misses)++;

        // The same pair seen from box a: b's rotation relative to a, whose
        // columns are b's axes in a's frame.
        Matrix33 rel;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rel[i][j] = Vector3::Dot(ma[i], mb[j]);
        Vector3 cbInA = ma.InverseTransformPoint(mb.TransformPoint(bb.GetCenter()));
        Vector3 half = bb.GetHalfSize();
        AAB bAtCentre(cbInA - half, cbInA + half);
        Matrix43 id(true);
        D3 ia[8], ib[8], iaAx[3], ibAx[3];
        Corners(ba, id, ia);
        Matrix43 rot(rel.FromRows(Vector3(rel[0][0], rel[1][0], rel[2][0]), Vector3(rel[0][1], rel[1][1], rel[2][1]),
                                  Vector3(rel[0][2], rel[1][2], rel[2][2])),
                     Vector3(0.0f));
        for (int c = 0; c < 8; ++c) {
            Vector3 local((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y, (c & 4) ? half.z : -half.z);
            ib[c] = ToD(rot.TransformPoint(local) + cbInA);
        }
        for (int i = 0; i < 3; ++i) {
            iaAx[i] = ToD(id[i]);
            ibAx[i] = ToD(rot[i]);
        }
        double g2 = ObbGap(ia, iaAx, ib, ibAx);
        if (std::fabs(g2) > 1e-3) {
            EXPECT_EQ(IntersectionAABBOBB(ba, rel, bAtCentre), g2 < 0) << k;
        }
    }
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}
