// The sea's projected grid: unprojected corner rays, the water plane's top
// edge on screen, the projector rebuilt for cameras looking straight up or
// down, the displacement margin, the roll frame and the wave-height fade.
#include <gtest/gtest.h>

#include <cmath>

#include "class_fixture.h"
#include "materials/qlr_oceanmat.h"

using namespace class_fixture;

namespace {

TEST(OceanGrid, UnprojectTransformsPointsThenDirections)
{
    // B moves points by (10, 20, 30); A turns x into y and carries a
    // translation that a direction must not pick up.
    Matrix44 b;
    b.SetIdentity();
    b.m[3] = Vector4(10, 20, 30, 1);
    Matrix44 a(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 500, 500, 500, 1);
    const Vector3 in[4] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1)};
    Vector4 out[4];
    OceanMat::UnprojectPoints(a, b, in, out, 2.0f);
    const float expected[4][3] = {{-40, 22, 60}, {-42, 20, 60}, {-40, 20, 62}, {-42, 22, 62}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(out[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(out[i].z, expected[i][2]) << i;
        EXPECT_EQ(out[i].w, 0.0f) << i;
    }
}

TEST(OceanGrid, HorizonOfALevelCameraLiesJustBelowTheCentre)
{
    // Ten units above the water looking along +x: the plane meets the far
    // plane 10 units below the axis at distance 1000, so y = -10 / 1000.
    const OceanMat::GridInput in = OceanCamera(Vector3(0, 0, 10), Vector3(1, 0, 0), Vector3(0, 0, 1));
    const OceanMat::GridFrame g = OceanMat::ComputeGrid(in);
    EXPECT_FALSE(g.rebuilt);
    EXPECT_TRUE(g.visible);
    EXPECT_NEAR(g.topCamera, -0.01f, 1e-4f);
    EXPECT_NEAR(g.topProjector, -0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(g.c102[3], g.topProjector);
    // Level and unrolled: a = u.z = 1, b = r.z = 0.
    const float frame[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(g.c101[i], frame[i]) << i;
    // The camera row of C sits at the eye height above the origin; the far
    // plane faces along the view.
    EXPECT_FLOAT_EQ(g.c96[2][3], 10.0f);
    EXPECT_FLOAT_EQ(g.c100[0], 1.0f);
    EXPECT_FLOAT_EQ(g.c100[3], -1000.0f);
    // The corner rays reach the far plane (depth range / far = 1).
    EXPECT_NEAR(g.rays[0].x, 1000.0f, 0.1f);
    EXPECT_NEAR(g.rays[3].z, 1000.0f * std::tan(OCEAN_FOV / 2), 0.5f);
}

TEST(OceanGrid, CamerasByDirection)
{
    const struct {
        const char* name;
        Vector3 eye, forward, up;
        bool rebuilt, visible;
        float a; // c101.x
    } cases[] = {
        // Straight down: the right and up vectors are level, so u.z = 0
        // would make the frame vanish; the rebuilt projector gives a = 1.
        {"down", Vector3(0, 0, 100), Vector3(0, 0, -1), Vector3(0, 1, 0), true, true, 1.0f},
        {"down rolled", Vector3(5, 5, 100), Vector3(0, 0, -1), Vector3(1, 1, 0), true, true, 1.0f},
        // Tilted 45 degrees down: u.z = cos 45 with r.z = 0, normalised to 1.
        {"tilted", Vector3(0, 0, 100), Vector3(1, 0, -1), Vector3(0, 0, 1), false, true, 1.0f},
        // Straight up from above the water: the frustum never reaches it.
        {"up", Vector3(0, 0, 100), Vector3(0, 0, 1), Vector3(0, 1, 0), true, false, 1.0f},
        // Level, far above the water: the far plane ends above it.
        {"high", Vector3(0, 0, 5000), Vector3(1, 0, 0), Vector3(0, 0, 1), false, false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OceanMat::GridFrame g = OceanMat::ComputeGrid(OceanCamera(c.eye, c.forward, c.up));
        EXPECT_EQ(g.rebuilt, c.rebuilt);
        EXPECT_EQ(g.visible, c.visible);
        if (!c.visible) {
            EXPECT_EQ(g.topCamera, -1.0f);
        }
        EXPECT_NEAR(g.c101[0], c.a, 1e-6f);
        EXPECT_NEAR(g.c101[3], c.a, 1e-6f);
        // b is r.z after normalisation: zero for all of these.
        EXPECT_NEAR(g.c101[1], 0.0f, 1e-6f);
        EXPECT_NEAR(g.c101[2], 0.0f, 1e-6f);
        for (const float* row : {g.c100, g.c101, g.c102, g.c104})
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(std::isfinite(row[i]));
    }
}

TEST(OceanGrid, RolledCameraTurnsTheFrame)
{
    // Level view along +x rolled by 30 degrees: r.z = sin 30, u.z = cos 30.
    const float s = 0.5f, c = std::sqrt(3.0f) / 2.0f;
    const OceanMat::GridFrame g =
        OceanMat::ComputeGrid(OceanCamera(Vector3(0, 0, 50), Vector3(1, 0, 0), Vector3(0, -s, c)));
    EXPECT_FALSE(g.rebuilt);
    const float b = s;
    EXPECT_NEAR(g.c101[0], c, 1e-5f);
    EXPECT_NEAR(g.c101[1], b * OCEAN_ASPECT, 1e-5f);
    EXPECT_NEAR(g.c101[2], -b * OCEAN_ASPECT, 1e-5f);
    EXPECT_NEAR(g.c101[3], c, 1e-5f);
}

TEST(OceanGrid, MarginByEyeHeightAndStereo)
{
    // Under water the margin is 1 without looking at the rays.
    OceanMat::GridInput under = OceanCamera(Vector3(0, 0, -5), Vector3(1, 0, -0.2f), Vector3(0, 0, 1));
    OceanMat::GridFrame g = OceanMat::ComputeGrid(under);
    EXPECT_EQ(g.margin, 1.0f);
    EXPECT_FLOAT_EQ(g.c102[2], 2.0f);
    under.stereo = true;
    g = OceanMat::ComputeGrid(under);
    EXPECT_FLOAT_EQ(g.c102[2], 2.15f);

    // Above the water, looking down steeply, the deepest waves' plane
    // shifts the far corners on screen by a bounded amount.
    OceanMat::GridInput above = OceanCamera(Vector3(0, 0, 200), Vector3(1, 0, -1), Vector3(0, 0, 1));
    g = OceanMat::ComputeGrid(above);
    EXPECT_GT(g.margin, 0.0f);
    EXPECT_LT(g.margin, 2.0f);
    EXPECT_FLOAT_EQ(g.c102[2], 1.0f + g.margin);
    // Rays that meet the plane 64 below only beyond the far plane add
    // nothing (a level camera 900 above the water), nor do rays that point
    // up (a camera looking 60 degrees up).
    g = OceanMat::ComputeGrid(OceanCamera(Vector3(0, 0, 900), Vector3(1, 0, 0), Vector3(0, 0, 1)));
    EXPECT_EQ(g.margin, 0.0f);
    g = OceanMat::ComputeGrid(OceanCamera(Vector3(0, 0, 10), Vector3(0.5f, 0, 0.8660254f), Vector3(0, 0, 1)));
    EXPECT_EQ(g.margin, 0.0f);
}

TEST(OceanGrid, WaveFadeByDistanceSettingsAndEyeHeight)
{
    const struct {
        float minDist, maxDist, eyeZ;
        float denominator; // 1 / c104.x
    } cases[] = {
        {100, 1000, 1000, 102432},      // hi = 32 * 100 + 1 beats 1000
        {100, 1000, 5000, 102432},      // the eye height counts up to 1000
        {1, 1000, 1000, 32000},         // the defaults
        {1, 1000, 0, 32},               // on the water: lo alone
        {1, 1000, -20, 32},             // below it too
        {1, 1000, 500, 32 + (32000 - 32) * 0.5f},
    };
    for (const auto& c : cases) {
        OceanMat::GridInput in = OceanCamera(Vector3(0, 0, c.eyeZ), Vector3(1, 0, -1), Vector3(0, 0, 1));
        in.minDistHeight = c.minDist;
        in.maxDistHeight = c.maxDist;
        const OceanMat::GridFrame g = OceanMat::ComputeGrid(in);
        EXPECT_FLOAT_EQ(g.c104[0], 1.0f / c.denominator) << c.minDist << " " << c.eyeZ;
        EXPECT_EQ(g.c104[1], 0.0f);
    }
}

TEST(OceanGrid, RollNearLevelMovesTheHorizonLine)
{
    // Pitched 45 degrees down and rolled by an angle whose cosine is the
    // frame's a: inside (0.85, 1) the horizon line rises by 0.6 (1 - g^8),
    // with t = (a - 0.85) / 0.15, t' = 2t below one half, g = 1 - t'.
    const auto rolled = [](float cosine) {
        const float sine = std::sqrt(1.0f - cosine * cosine);
        const float k = 0.70710677f;
        const Vector3 up = Vector3(0, -sine, 0) + Vector3(k, 0, k) * cosine;
        return OceanMat::ComputeGrid(OceanCamera(Vector3(0, 0, 30), Vector3(k, 0, -k), up));
    };
    const OceanMat::GridFrame inside = rolled(0.9f);
    ASSERT_NEAR(inside.c101[0], 0.9f, 1e-5f);
    ASSERT_GT(inside.topProjector, 0.9f);
    const float t = (inside.c101[0] - 0.85f) / 0.15f;
    const float g = 1.0f - 2.0f * t;
    EXPECT_NEAR(inside.c102[3], inside.topProjector + 0.6f * (1.0f - std::pow(g, 8.0f)), 1e-4f);
    const OceanMat::GridFrame outside = rolled(0.8f);
    ASSERT_GT(outside.topProjector, 0.9f);
    EXPECT_FLOAT_EQ(outside.c102[3], outside.topProjector);
}

} // namespace
