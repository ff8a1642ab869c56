#include <gtest/gtest.h>

#include <random>

#include "math/qlr_viewfrustum.h"

using namespace qlr;

namespace {

Matrix43 View(const Matrix33& axes, const Vector3& eye)
{
    return Matrix43(axes, eye);
}

// Brute force: a box is outside a plane when all eight corners are.
bool BoxVisibleByCorners(const ViewFrustum& f, const AAB& b, uint mask, float* margin)
{
    *margin = 1e30f;
    for (uint i = 0; i < f.numPlanes; ++i) {
        if (!(mask & (1u << i)))
            continue;
        float best = -1e30f;
        for (int k = 0; k < 8; ++k) {
            Vector3 c((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z);
            best = Max(best, ViewFrustum::Distance(f.planes[i], c));
        }
        *margin = Min(*margin, Fabs(best));
        if (best < 0)
            return false;
    }
    return true;
}

} // namespace

TEST(ViewFrustum, EmptyAndTouching)
{
    ViewFrustum f;
    EXPECT_EQ(f.GetNumClipPlanes(), 0u);
    EXPECT_EQ(f.GetMask(), 0u);
    EXPECT_TRUE(f.TestPoint(Vector3(1e9f, 0, 0)));
    EXPECT_TRUE(f.TestSphere(Vector3(1e9f, 0, 0), 0));
    EXPECT_TRUE(f.TestAABB(AAB(5, 5, 5, 6, 6, 6)));

    f.AddPlane(MPlane(Vector3(1, 0, 0), 2)); // keeps x >= 2
    EXPECT_EQ(f.GetMask(), 1u);
    EXPECT_TRUE(f.TestPoint(Vector3(2, 0, 0)));
    EXPECT_FALSE(f.TestPoint(Vector3(1.99f, 0, 0)));
    EXPECT_TRUE(f.TestPoint(Vector3(1.99f, 0, 0), 0u));
    EXPECT_TRUE(f.TestSphere(Vector3(1, 0, 0), 1));
    EXPECT_FALSE(f.TestSphere(Vector3(0.99f, 0, 0), 1));
    EXPECT_TRUE(f.TestAABB(AAB(0, 0, 0, 2, 1, 1))); // dist + reach = 0
    EXPECT_FALSE(f.TestAABB(AAB(0, 0, 0, 1.9f, 1, 1)));
    EXPECT_TRUE(f.TestAABB(AAB(0, 0, 0, 1.9f, 1, 1), 0u));

    // Nine planes: the ninth is dropped.
    for (int i = 0; i < 8; ++i)
        f.AddPlane(MPlane(Vector3(0, 1, 0), float(-i)));
    EXPECT_EQ(f.GetNumClipPlanes(), 8u);
    EXPECT_FALSE(f.ClipConvex());
    EXPECT_EQ(f.GetClipPlane(0).w, 2.0f);
}

TEST(ViewFrustum, UpdateFormsClearAndWriteBackTheMask)
{
    ViewFrustum f;
    f.AddPlane(MPlane(Vector3(1, 0, 0), 0));
    f.AddPlane(MPlane(Vector3(-1, 0, 0), -10)); // x <= 10
    f.AddPlane(MPlane(Vector3(0, 1, 0), 0));

    uint mask = f.GetMask();
    EXPECT_TRUE(f.TestSphereUpdate(Vector3(5, 5, 0), 1, mask));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(f.TestSphereUpdate(Vector3(-100, -100, 0), 1, mask)); // no plane looked at

    mask = f.GetMask();
    EXPECT_TRUE(f.TestSphereUpdate(Vector3(5, 0.5f, 0), 1, mask));
    EXPECT_EQ(mask, 4u);

    // A box inside plane 0, outside plane 1: false, with bit 0 already
    // cleared in the caller's mask.
    mask = f.GetMask();
    EXPECT_FALSE(f.TestAABBUpdate(AAB(11, 1, 0, 12, 2, 1), mask));
    EXPECT_EQ(mask, 6u);
    mask = f.GetMask();
    EXPECT_TRUE(f.TestAABBUpdate(AAB(1, 1, 0, 2, 2, 1), mask));
    EXPECT_EQ(mask, 0u);
    mask = f.GetMask();
    EXPECT_TRUE(f.TestAABBUpdate(AAB(-1, 1, 0, 2, 2, 1), mask)); // straddles plane 0
    EXPECT_EQ(mask, 1u);

    // Copies carry the planes in use and the second word.
    f.reserved = 77;
    ViewFrustum g;
    g = f;
    EXPECT_EQ(g.numPlanes, 3u);
    EXPECT_EQ(g.reserved, 77u);
    EXPECT_EQ(g.planes[1], f.planes[1]);
    g.Clear();
    EXPECT_EQ(g.numPlanes, 0u);
    EXPECT_EQ(g.reserved, 77u);
}

TEST(ViewFrustum, PerspectiveAndOrthographicPlanes)
{
    Vector3 eye(3, -2, 5);
    Matrix43 view = View(Matrix33::Identity(), eye); // looks along +x
    ViewFrustum f;
    f.InitPerspective(63, view, DegToRad(90), DegToRad(60), 50.0f, 100.0f);
    ASSERT_EQ(f.numPlanes, 6u);
    EXPECT_NEAR(ViewFrustum::Distance(f.planes[0], eye), 0.0f, 1e-5f); // near plane holds the eye
    EXPECT_TRUE(f.TestPoint(eye + Vector3(99, 0, 0)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(101, 0, 0)));
    // Angle A spans row 1 (y): 45 degrees either side.
    EXPECT_TRUE(f.TestPoint(eye + Vector3(10, 9.9f, 0)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(10, 10.1f, 0)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(10, -10.1f, 0)));
    EXPECT_LT(ViewFrustum::Distance(f.planes[2], eye + Vector3(10, 10.1f, 0)), 0.0f); // bit 4: +row1 side
    EXPECT_LT(ViewFrustum::Distance(f.planes[3], eye + Vector3(10, -10.1f, 0)), 0.0f);
    // Angle B spans row 2 (z): 30 degrees either side.
    float t30 = std::tan(3.14159265f / 6);
    EXPECT_TRUE(f.TestPoint(eye + Vector3(10, 0, 10 * t30 - 0.01f)));
    EXPECT_LT(ViewFrustum::Distance(f.planes[4], eye + Vector3(10, 0, 10 * t30 + 0.01f)), 0.0f);
    EXPECT_LT(ViewFrustum::Distance(f.planes[5], eye + Vector3(10, 0, -10 * t30 - 0.01f)), 0.0f);

    f.InitPerspective(2, view, 1, 1, 1, 100);
    ASSERT_EQ(f.numPlanes, 1u);
    EXPECT_EQ(f.planes[0], Vector4(-1, 0, 0, -3 - 100));
    f.InitPerspective(64 | 1, view, 1, 1, 1, 100);
    EXPECT_EQ(f.numPlanes, 1u);

    f.InitOrthographic(63, View(Matrix33::RotationZ(90), eye), 10, 4, 1, 20);
    ASSERT_EQ(f.numPlanes, 6u);
    // Rotated: row 0 = +y, row 1 = -x, row 2 = z.
    EXPECT_NEAR(ViewFrustum::Distance(f.planes[2], eye + Vector3(-5, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(ViewFrustum::Distance(f.planes[3], eye + Vector3(5, 1, 0)), 0.0f, 1e-5f);
    EXPECT_TRUE(f.TestPoint(eye + Vector3(4.9f, 19, 1.9f)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(5.1f, 1, 0)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(0, 1, 2.1f)));
    EXPECT_FALSE(f.TestPoint(eye + Vector3(0, 20.1f, 0)));
}

TEST(ViewFrustum, EnlargeByDirectionalLight)
{
    ViewFrustum f;
    f.InitOrthographic(63, View(Matrix33::Identity(), Vector3(0, 0, 0)), 10, 10, 1, 20);
    ViewFrustum before = f;
    EXPECT_EQ(f.EnlargeByDirectionalLight(Vector3(0, 0, 0), 5), 0u);
    // Light along +z: only the plane whose normal is +z (bit 32) moves.
    uint moved = f.EnlargeByDirectionalLight(Vector3(0, 0, 1), 5);
    EXPECT_EQ(moved, 32u);
    EXPECT_EQ(f.planes[5].w, before.planes[5].w - 5);
    EXPECT_EQ(f.planes[4].w, before.planes[4].w);
    EXPECT_TRUE(f.TestPoint(Vector3(1, 0, -9.9f)));

    // Perpendicular to every normal: nothing moves.
    ViewFrustum g;
    g.AddPlane(MPlane(Vector3(1, 0, 0), 0));
    g.AddPlane(MPlane(Vector3(0, 1, 0), 0));
    EXPECT_EQ(g.EnlargeByDirectionalLight(Vector3(0, 0, 1), 100), 0u);
}

TEST(ViewFrustum, BoxesAndSpheresAgreeWithBruteForce)
{
    std::mt19937 rng(808);
    std::uniform_real_distribution<float> ang(-180, 180), pos(-60, 60), size(0.1f, 8);
    int visible = 0, hidden = 0;
    for (int v = 0; v < 20; ++v) {
        ViewFrustum f;
        Matrix43 view(Matrix33::FromAngles(ang(rng), ang(rng), ang(rng), 1), Vector3(pos(rng), pos(rng), pos(rng)));
        f.InitPerspective(63, view, DegToRad(70), DegToRad(50), 1, 80);
        for (int k = 0; k < 500; ++k) {
            Vector3 c(pos(rng), pos(rng), pos(rng)), h(size(rng), size(rng), size(rng));
            AAB box(c - h, c + h);
            uint mask = (k % 3 == 0) ? f.GetMask() : (rng() & 63u);
            float margin;
            bool ref = BoxVisibleByCorners(f, box, mask, &margin);
            if (margin < 1e-3f)
                continue;
            EXPECT_EQ(f.TestAABB(box, mask), ref);
            if (mask == f.GetMask()) {
                EXPECT_EQ(f.TestAABB(box), ref);
            }
            uint m = mask;
            EXPECT_EQ(f.TestAABBUpdate(box, m), ref);
            EXPECT_EQ(m & ~mask, 0u); // never sets bits
            if (ref) {
                // A cleared bit means every corner is inside that plane.
                for (uint i = 0; i < 6; ++i)
                    if ((mask & ~m) & (1u << i))
                        for (int q = 0; q < 8; ++q) {
                            Vector3 p((q & 1) ? box.max.x : box.min.x, (q & 2) ? box.max.y : box.min.y,
                                      (q & 4) ? box.max.z : box.min.z);
                            EXPECT_GT(ViewFrustum::Distance(f.planes[i], p), 0.0f);
                        }
            }
            (ref ? visible : hidden)++;

            // Spheres against the plane distances of the centre.
            float r = h.x;
            bool sref = true;
            for (uint i = 0; i < f.numPlanes; ++i)
                if (ViewFrustum::Distance(f.planes[i], c) < -r)
                    sref = false;
            EXPECT_EQ(f.TestSphere(c, r), sref);
            EXPECT_EQ(f.TestPoint(c), f.TestSphere(c, 0));
        }
    }
    EXPECT_GT(visible, 300);
    EXPECT_GT(hidden, 3000);
}
