// The normal at every sample from the height map, with the rules for the
// terrain's sides and corners.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/qlr_grassmanager.h"
#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

Vector3 NormalAt(const HeightGrid& grid, unsigned x, unsigned y)
{
    return grid->GetNormalVectors()[static_cast<size_t>(y) * grid.columns + x];
}

void ExpectVector(const Vector3& got, const Vector3& want, const char* what, unsigned x, unsigned y)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what << " at " << x << ", " << y;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what << " at " << x << ", " << y;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what << " at " << x << ", " << y;
}

} // namespace

TEST(TerrainNormalsTest, FlatGroundPointsUpEverywhereAndASlopeTiltsAgainstItsRise)
{
    HeightGrid grid(nullptr, 32, 32, 2.0f, 0.0f, 0.0f, 1000);
    EXPECT_EQ(grid->GetNormalVectors(), nullptr);
    grid->ComputeNormals(RectangleTemplate<int>{0, 0, 32, 32});
    ASSERT_NE(grid->GetNormalVectors(), nullptr);
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            ExpectVector(NormalAt(grid, x, y), Vector3(0, 0, 1), "flat", x, y);

    // Rising 100 a sample towards +x at 2 units a sample, heights halved:
    // 25 up a unit, so the normal is (-25, 0, 1) made unit, on the sides
    // and corners too.
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            grid.Set(x, y, static_cast<uint16_t>(1000 + 100 * x));
    grid.Apply();
    grid->SetHeightScale(0.5f);
    grid->ComputeNormals(0, 0, 32, 32);
    const float length = std::sqrt(626.0f);
    for (unsigned y = 0; y <= 32; y += 8)
        for (unsigned x = 0; x <= 32; x += 4)
            ExpectVector(NormalAt(grid, x, y), Vector3(-25.0f / length, 0, 1.0f / length), "slope", x, y);
}

TEST(TerrainNormalsTest, ARectangleTouchingASideRecomputesThatWholeSide)
{
    HeightGrid grid(nullptr, 32, 32, 1.0f, 0.0f, 0.0f, 1000);
    grid->ComputeNormals(0, 0, 32, 32);
    // A step in every row: column 0 low, the rest high. Only the normals
    // the next call recomputes see it.
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 1; x <= 32; ++x)
            grid.Set(x, y, 1001);
    grid.Apply();
    grid->ComputeNormals(0, 10, 2, 12);
    // The whole left column but its corners.
    for (unsigned y = 1; y <= 31; ++y)
        EXPECT_LT(NormalAt(grid, 0, y).x, -0.1f) << y;
    ExpectVector(NormalAt(grid, 0, 0), Vector3(0, 0, 1), "corner left alone", 0, 0);
    ExpectVector(NormalAt(grid, 0, 32), Vector3(0, 0, 1), "corner left alone", 0, 32);
    // Inside the rectangle, and outside it.
    EXPECT_LT(NormalAt(grid, 1, 11).x, -0.1f);
    ExpectVector(NormalAt(grid, 1, 9), Vector3(0, 0, 1), "outside the rectangle", 1, 9);
    // The corner is redone once the rectangle reaches both of its sides.
    grid->ComputeNormals(0, 0, 1, 1);
    EXPECT_LT(NormalAt(grid, 0, 0).x, -0.1f);
    // A rectangle beyond the terrain is clipped to it.
    grid->ComputeNormals(-5, -5, 100, 100);
    EXPECT_LT(NormalAt(grid, 0, 32).x, -0.1f);
}
