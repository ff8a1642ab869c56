// The questions asked of a terrain: heights, triangles and planes under a
// point, blocks, holes, disabled blocks, the area estimate and the LOD bias
// of the blocks in a box.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/qlr_material.h"
#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

// One block of 32 x 32 quads, 2 units a quad, at (100, 200); the first
// quad holds h00 = 0, h10 = 10, h01 = 20, h11 = 30.
class SampleQuad : public ::testing::Test {
protected:
    SampleQuad() : grid(nullptr, 32, 32, 2.0f, 100.0f, 200.0f)
    {
        grid.Set(1, 0, 10);
        grid.Set(0, 1, 20);
        grid.Set(1, 1, 30);
        grid.Apply();
    }
    HeightGrid grid;
};

// The height of the plane under a point.
float PlaneHeight(const MPlane& plane, float x, float y)
{
    return (plane.dist - plane.normal.x * x - plane.normal.y * y) / plane.normal.z;
}

} // namespace

TEST_F(SampleQuad, HeightsSplitOnTheDiagonalAndTheFarEdgeIsOutside)
{
    struct Case {
        float fx, fy;
        float height;
    } cases[] = {
        {0.75f, 0.25f, 12.5f}, // below the diagonal: 10 * 0.75 + 20 * 0.25
        {0.25f, 0.75f, 17.5f}, // above it: 20 * 0.75 + 10 * 0.25
        {0.5f, 0.5f, 15.0f},   // on it
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float z = -1.0f;
        ASSERT_TRUE(grid->GetHeightWC(100.0f + 2.0f * c.fx, 200.0f + 2.0f * c.fy, z)) << c.fx << " " << c.fy;
        EXPECT_FLOAT_EQ(z, c.height) << c.fx << " " << c.fy;
        EXPECT_FLOAT_EQ(grid->GetHeightTC(c.fx, c.fy), c.height);
    }
    // Outside: before the origin, on the far edges and beyond; z untouched.
    const std::pair<float, float> outside[] = {{99.9f, 200.0f},  {100.0f, 199.9f}, {164.0f, 210.0f},
                                               {110.0f, 264.0f}, {500.0f, 500.0f}, {std::nanf(""), 210.0f}};
    for (auto [x, y] : outside) {
        float z = 7.0f;
        EXPECT_FALSE(grid->GetHeightWC(x, y, z)) << x << " " << y;
        EXPECT_EQ(z, 7.0f);
    }
    float z = 0.0f;
    EXPECT_TRUE(grid->GetHeightWC(163.9f, 263.9f, z));
    Vector3 v(101.5f, 200.5f, 0.0f);
    ASSERT_TRUE(grid->GetHeightWC(v));
    EXPECT_FLOAT_EQ(v.z, 12.5f);
}

TEST_F(SampleQuad, TrianglesAndPlanesOnBothHalves)
{
    Vector3 a, b, c;
    grid->GetTriangleTC(0.5f, 0.5f, a, b, c);
    EXPECT_EQ(a, Vector3(0, 0, 0));
    EXPECT_EQ(b, Vector3(1, 1, 30));
    EXPECT_EQ(c, Vector3(1, 0, 10));
    grid->GetTriangleTC(0.25f, 0.75f, a, b, c);
    EXPECT_EQ(b, Vector3(0, 1, 20));
    EXPECT_EQ(c, Vector3(1, 1, 30));
    ASSERT_TRUE(grid->GetTriangleWC(Vector3(101.5f, 200.5f, 0), a, b, c));
    EXPECT_EQ(a, Vector3(100, 200, 0));
    EXPECT_EQ(b, Vector3(102, 202, 30));
    EXPECT_EQ(c, Vector3(102, 200, 10));
    EXPECT_FALSE(grid->GetTriangleWC(Vector3(164, 200, 0), a, b, c));

    // A quad that is not flat (h11 40): each half has its own plane, which
    // passes through the height under the point and faces up.
    grid.Set(1, 1, 40);
    grid.Apply();
    const std::pair<float, float> points[] = {{0.75f, 0.25f}, {0.25f, 0.75f}};
    MPlane planes[2];
    for (int i = 0; i < 2; ++i) {
        const float x = 100.0f + 2.0f * points[i].first;
        const float y = 200.0f + 2.0f * points[i].second;
        ASSERT_TRUE(grid->GetPlaneWC(Vector3(x, y, 0), planes[i]));
        const Vector3& n = planes[i].normal;
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
        EXPECT_GT(n.z, 0.0f);
        float z = 0.0f;
        ASSERT_TRUE(grid->GetHeightWC(x, y, z));
        EXPECT_NEAR(PlaneHeight(planes[i], x, y), z, 1e-3f);
        EXPECT_EQ(planes[i].type, 0u);
    }
    EXPECT_GT(std::fabs(planes[0].normal.y - planes[1].normal.y), 0.01f);
    MPlane none;
    EXPECT_FALSE(grid->GetPlaneWC(Vector3(0, 0, 0), none));
}

TEST(TerrainQueriesTest, HolesCountOnlyWhileLoadedAndDisabledBlocksAreHoles)
{
    HeightGrid grid(nullptr, 64, 32, 1.0f);
    grid->SetHole(5.5f, 6.5f); // block 0, quad (5, 6)
    ASSERT_TRUE(grid->HasBlockHoles(0, 0));
    EXPECT_TRUE(grid->GetHoleMask(0, 0)[6] & (1u << 5));
    grid->DisableBlock(1, 0);
    EXPECT_TRUE(grid->IsBlockDisabled(1, 0));

    struct Case {
        float x, y;
        bool loaded;
        bool hole;
    } cases[] = {
        {5.5f, 6.5f, false, false}, {40.0f, 3.0f, false, false}, // the flag clear: nothing is a hole
        {5.5f, 6.5f, true, true},   {6.5f, 6.5f, true, false},
        {40.0f, 3.0f, true, true},  // a disabled block, without a mask
        {64.0f, 3.0f, true, false}, // outside
    };
    for (const Case& c : cases) {
        grid->SetHolesLoaded(c.loaded);
        EXPECT_EQ(grid->IsHole(c.x, c.y), c.hole) << c.x << " " << c.y << " loaded " << c.loaded;
        EXPECT_EQ(grid->IsHoleTC(c.x, c.y), c.hole) << c.x << " " << c.y << " loaded " << c.loaded;
        EXPECT_EQ(grid->IsHole(static_cast<int>(c.x), static_cast<int>(c.y)), c.hole);
    }
    grid->EnableBlock(1, 0);
    EXPECT_FALSE(grid->IsHole(40.0f, 3.0f));

    // Clearing the last hole gives the block's mask back.
    grid->ResetHole(5.5f, 6.5f);
    EXPECT_FALSE(grid->HasBlockHoles(0, 0));
    EXPECT_EQ(grid->GetHoleMask(0, 0), nullptr);
    grid->SetHole(1.0f, 1.0f);
    grid->SetHole(33.0f, 1.0f);
    grid->ReleaseAllHoles();
    EXPECT_FALSE(grid->HasBlockHoles(0, 0));
    EXPECT_FALSE(grid->HasBlockHoles(1, 0));
}

TEST(TerrainQueriesTest, AreaAboveALevel)
{
    // Row 0 one step above the level, every other row one below: each
    // quad of the first row has corners +1, +1, -1, -1 and adds half.
    HeightGrid grid(nullptr, 32, 32, 2.0f, 0.0f, 0.0f, Terrain::SAMPLE_ZERO - 1);
    for (unsigned x = 0; x <= 32; ++x)
        grid.Set(x, 0, Terrain::SAMPLE_ZERO + 1);
    grid.Apply();
    EXPECT_FLOAT_EQ(grid->Get2DAreaEstimation(0.0f, true), 32 * 0.5f * 4.0f);
    // Cached until forced; a level below everything takes every quad.
    EXPECT_FLOAT_EQ(grid->Get2DAreaEstimation(-10.0f, false), 64.0f);
    EXPECT_FLOAT_EQ(grid->Get2DAreaEstimation(-10.0f, true), 32 * 32 * 4.0f);
    // Quads entirely at the level add nothing.
    HeightGrid flat(nullptr, 32, 32, 1.0f, 0.0f, 0.0f, Terrain::SAMPLE_ZERO);
    EXPECT_LE(flat->GetCachedArea(), -1e10f);
    EXPECT_FLOAT_EQ(flat->Get2DAreaEstimation(0.0f, false), 0.0f);
}

TEST(TerrainQueriesTest, BlocksByPositionIndexAndNeighbour)
{
    HeightGrid grid(nullptr, 64, 64, 2.0f, 10.0f, 10.0f);
    ASSERT_EQ(grid->GetBlockCount(), 4u);
    EXPECT_EQ(grid->GetBlock(4u), nullptr);
    EXPECT_EQ(grid->GetBlock(2u, 0u), nullptr);
    TerrainBlock* corner = grid->GetBlock(0u, 0u);
    TerrainBlock* far = grid->GetBlock(1u, 1u);
    ASSERT_TRUE(corner && far);
    EXPECT_NE(BlockAt(corner), BlockAt(far));
    EXPECT_EQ(BlockAt(grid->GetBlock(3u)), BlockAt(far));
    EXPECT_EQ(BlockAt(grid->GetBlockWC(Vector3(10.0f + 2.0f * 40, 10.0f + 2.0f * 33, 0))), BlockAt(far));
    EXPECT_EQ(grid->GetBlockWC(Vector3(9.0f, 20.0f, 0)), nullptr);
    EXPECT_EQ(BlockAt(grid->GetBlockTC(31.9f, 0.0f)), BlockAt(corner));
    EXPECT_EQ(grid->GetBlockTC(64.0f, 0.0f), nullptr);
    int bx = -1, by = -1;
    // The vertex form takes the far edge; the coordinate forms do not.
    EXPECT_TRUE(grid->GetBlockPos(64, 64, bx, by));
    EXPECT_EQ(bx, 2);
    EXPECT_FALSE(grid->GetBlockPosWC(Vector3(10.0f + 128.0f, 20.0f, 0), bx, by));
    grid->ComputeBlockPosWC(Vector3(10.0f + 128.0f, 20.0f, 0), bx, by);
    EXPECT_EQ(bx, 2);
    EXPECT_EQ(by, 0);
    EXPECT_EQ(grid->GetLeftBlock(corner), nullptr);
    EXPECT_EQ(grid->GetBottomBlock(corner), nullptr);
    EXPECT_EQ(BlockAt(grid->GetRightBlock(corner)), BlockAt(grid->GetBlock(1u, 0u)));
    EXPECT_EQ(BlockAt(grid->GetTopBlock(corner)), BlockAt(grid->GetBlock(0u, 1u)));
    EXPECT_EQ(grid->GetRightBlock(far), nullptr);
    EXPECT_EQ(grid->GetTopBlock(far), nullptr);
    EXPECT_EQ(BlockAt(grid->GetLeftBlock(far)), BlockAt(grid->GetBlock(0u, 1u)));
}

TEST(TerrainQueriesTest, PhysicsMaterialsOfQuads)
{
    Materials materials;
    Material* sand = materials.system->FindMaterial(CStr("terrain/sand"));
    Material* rock = materials.system->FindMaterial(CStr("terrain/rock"));
    rock->SetSurfParms(9u << 24);
    HeightGrid grid(nullptr, 64, 32, 1.0f);
    // Block 1: rock on quad (3, 4), sand elsewhere.
    TerrainQuadMaterial* quads = grid->GetBlockQuadMaterial(1, 0);
    quads->InsertMaterial(sand);
    quads->InsertMaterial(rock);
    Array2D<unsigned char> map(32, 32);
    map.Zero();
    map.GetItem(3, 4) = 1;
    ASSERT_TRUE(quads->SetData(map));
    EXPECT_EQ(grid->GetQuadPhysMaterialTC(35.5f, 4.5f), 9u << 24);
    EXPECT_EQ(grid->GetQuadPhysMaterialWC(35.5f, 4.5f), 9u << 24);
    EXPECT_EQ(NameOf(grid->GetQuadMaterialTC(35.5f, 4.5f)), NameOf(rock));
    EXPECT_EQ(NameOf(grid->GetQuadMaterialTC(34.5f, 4.5f)), NameOf(sand));
    EXPECT_EQ(grid->GetQuadPhysMaterialTC(34.5f, 4.5f), 0u);
    // Block 0 has no material; off the terrain there is none.
    EXPECT_EQ(grid->GetQuadMaterialTC(5.5f, 4.5f), nullptr);
    EXPECT_EQ(grid->GetQuadPhysMaterialTC(64.5f, 4.5f), 0u);
    grid.terrain.reset();
    sand->Release();
    rock->Release();
}

TEST(TerrainQueriesTest, LODBiasRisesInTheBlocksUnderABox)
{
    HeightGrid grid(nullptr, 96, 32, 1.0f);
    grid->SetBlockLODBias(AAB(40, 1, -1, 70, 2, 1), 0.5f);
    EXPECT_EQ(grid->GetBlock(0u, 0u)->GetLODBias(), 0.0f);
    EXPECT_EQ(grid->GetBlock(1u, 0u)->GetLODBias(), 0.5f);
    EXPECT_EQ(grid->GetBlock(2u, 0u)->GetLODBias(), 0.5f);
    // Only raised, never lowered; boxes off the terrain change nothing.
    grid->SetBlockLODBias(AAB(0, 0, -1, 96, 32, 1), 0.25f);
    EXPECT_EQ(grid->GetBlock(1u, 0u)->GetLODBias(), 0.5f);
    EXPECT_EQ(grid->GetBlock(0u, 0u)->GetLODBias(), 0.25f);
    grid->SetBlockLODBias(AAB(96, 0, -1, 200, 32, 1), 1.0f);
    grid->SetBlockLODBias(AAB(-50, -50, -1, 0, 0, 1), 1.0f);
    for (uint i = 0; i < 3; ++i)
        EXPECT_LT(grid->GetBlock(i)->GetLODBias(), 1.0f);
}
