#include <gtest/gtest.h>

#include <cmath>

#include "math/qlr_polygon.h"
#include "math/qlr_tangent.h"

using namespace qlr;

namespace {
float Area2(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
} // namespace

TEST(Polygon, OrientationFollowsTheListing)
{
    Vector3 ccw[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    Vector3 cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
    EXPECT_FALSE(IsPolygonClockwise(ccw, 4));
    EXPECT_TRUE(IsPolygonClockwise(cw, 4));
    EXPECT_FALSE(IsTriangleClockwise(ccw, 0, 1, 2));
    EXPECT_TRUE(IsTriangleClockwise(ccw, 0, 2, 1));
    Vector3 nan[3] = {Vector3(NAN, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    EXPECT_TRUE(IsPolygonClockwise(nan, 3));

    for (const Vector3* square : {ccw, cw}) {
        Vector3 out[6];
        ASSERT_EQ(PolyToTriangles(square, 4, out), 6);
        // Every ear's diagonal has the same length: the one at position 0
        // goes first, as (prev, corner, next).
        EXPECT_EQ(out[0], square[3]);
        EXPECT_EQ(out[1], square[0]);
        EXPECT_EQ(out[2], square[1]);
        float total = std::fabs(Area2(out[0], out[1], out[2])) + std::fabs(Area2(out[3], out[4], out[5]));
        EXPECT_FLOAT_EQ(total, 2.0f);
    }
}

TEST(Polygon, TriangleAndCountLimits)
{
    Vector3 tri[3] = {Vector3(0, 0, 1), Vector3(1, 0, 2), Vector3(0, 1, 3)};
    Vector3 out[3 * 64];
    ASSERT_EQ(PolyToTriangles(tri, 3, out), 3);
    EXPECT_EQ(out[0], tri[0]);
    EXPECT_EQ(out[2], tri[2]); // z carried through
    EXPECT_EQ(PolyToTriangles(tri, 2, out), 0);
    EXPECT_EQ(PolyToTriangles(tri, 0, out), 0);
    EXPECT_EQ(PolyToTriangles(tri, -5, out), 0);

    // 64 points triangulate, 65 are refused.
    Vector3 circle[65];
    for (int i = 0; i < 65; ++i)
        circle[i] = Vector3(std::cos(i * 0.0966f), std::sin(i * 0.0966f), 0);
    EXPECT_EQ(PolyToTriangles(circle, 64, out), 3 * 62);
    EXPECT_EQ(PolyToTriangles(circle, 65, out), 0);
    int idx[65], outIdx[3 * 64];
    for (int i = 0; i < 65; ++i)
        idx[i] = i;
    EXPECT_EQ(PolyToTriangleIndices(circle, 65, idx, outIdx), 0);
    EXPECT_EQ(PolyToTriangleIndices(circle, 2, idx, outIdx), 0);
}

TEST(Polygon, ConcaveShapeKeepsItsNotch)
{
    // An L: the notch is the square (1..2, 1..2).
    Vector3 l[6] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0),
                    Vector3(1, 1, 0), Vector3(1, 2, 0), Vector3(0, 2, 0)};
    for (bool reversed : {false, true}) {
        Vector3 poly[6];
        for (int i = 0; i < 6; ++i)
            poly[i] = reversed ? l[5 - i] : l[i];
        Vector3 out[12];
        ASSERT_EQ(PolyToTriangles(poly, 6, out), 12);
        float total = 0;
        for (int t = 0; t < 4; ++t) {
            const Vector3 *a = &out[t * 3], *b = a + 1, *c = a + 2;
            total += std::fabs(Area2(*a, *b, *c));
            // No triangle covers the notch's centre.
            Vector3 q(1.5f, 1.5f, 0);
            float s0 = Area2(*a, *b, q), s1 = Area2(*b, *c, q), s2 = Area2(*c, *a, q);
            bool inside = (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
            EXPECT_FALSE(inside) << t;
        }
        EXPECT_FLOAT_EQ(total, 6.0f); // twice the L's area of 3
    }

    // The index form names the caller's points.
    int idx[6] = {10, 11, 12, 13, 14, 15};
    Vector3 pts[16];
    for (int i = 0; i < 6; ++i)
        pts[10 + i] = l[i];
    int tris[12];
    ASSERT_EQ(PolyToTriangleIndices(pts, 6, idx, tris), 12);
    Vector3 direct[12];
    PolyToTriangles(l, 6, direct);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pts[tris[i]], direct[i]);
}

TEST(Tangent, FrameAndPlanarForms)
{
    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    Vector2 t0(0, 0), t1(1, 0), t2(0, 1);
    Matrix33 f;
    EXPECT_TRUE(TriangleTangentFrame(p0, p1, p2, t0, t1, t2, f));
    EXPECT_EQ(f[0], Vector3(0, 0, -1));
    EXPECT_EQ(f[1], Vector3(1, 0, 0));
    EXPECT_EQ(f[2], Vector3(0, 1, 0));

    // Equal texture coordinates: k = 1, so tangent and bitangent vanish.
    EXPECT_TRUE(TriangleTangentFrame(p0, p1, p2, t0, t0, t0, f));
    EXPECT_EQ(f[1], Vector3(0, 0, 0));
    EXPECT_EQ(f[2], Vector3(0, 0, 0));

    // Scaled and rotated mapping: u grows along -y at twice the rate.
    Matrix33 g;
    TriangleTangentFrame(p0, p1, p2, Vector2(0, 0), Vector2(0, 1), Vector2(-2, 0), g);
    EXPECT_NEAR(g[1].y, -0.5f, 1e-6f);
    EXPECT_NEAR(g[2].x, 1.0f, 1e-6f);

    Matrix33 pl;
    pl[0] = Vector3(7, 7, 7);
    pl[1] = Vector3(5, 5, 5);
    pl[2] = Vector3(6, 6, 6);
    TriangleTangentsPlanar(p0, p1, p2, t0, t0, t0, pl);
    EXPECT_EQ(pl[0], Vector3(7, 7, 7)); // row 0 untouched
    // Slopes undefined: previous values kept, then fast-normalised.
    EXPECT_NEAR(pl[1].Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(pl[1].x, pl[1].y, 1e-6f);

    TriangleTangentsPlanar(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0), t0, t1, t2, pl);
    EXPECT_NEAR(pl[1].x, 1.0f, 1e-3f);
    EXPECT_NEAR(pl[1].y, 0.0f, 1e-3f);
    EXPECT_NEAR(pl[2].y, 1.0f, 1e-3f);
    EXPECT_NEAR(pl[2].x, 0.0f, 1e-3f);
}
