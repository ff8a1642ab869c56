// Terrain blocks: bounds, the level-of-detail error metric, the alpha
// texture constants, static and dynamic lights, hole position flags and the
// water LOD bias.
#include <gtest/gtest.h>

#include "terrain/qlr_terrainlight.h"
#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

class PointLight : public TerrainLight {
public:
    PointLight(const Vector3& at, float radius) { shape.position = at, shape.radius = radius; }
    void GetTerrainLightShape(TerrainLightShape& out) const override { out = shape; }
    TerrainLightShape shape;
};

constexpr uint16_t kBase = 1000;

} // namespace

TEST(TerrainBlockTest, BoundsAndTheLargestStep)
{
    HeightGrid grid(nullptr, 64, 32, 2.0f, 100.0f, 200.0f, kBase);
    grid.Set(40, 5, kBase + 30);
    grid.Set(40, 6, kBase - 4);
    grid.Apply();
    const TerrainBlock* block = grid->GetBlock(1u, 0u);
    EXPECT_EQ(block->GetBoundingBox().min, Vector3(164, 200, kBase - 4));
    EXPECT_EQ(block->GetBoundingBox().max, Vector3(228, 264, kBase + 30));
    EXPECT_EQ(block->GetTerrBoundingBox().min, Vector3(32, 0, kBase - 4));
    EXPECT_EQ(block->GetMaxHeightStep(), 34.0f);
    EXPECT_EQ(grid->GetBlock(0u, 0u)->GetMaxHeightStep(), 0.0f);
    // The terrain's box spans the blocks'.
    EXPECT_EQ(grid->GetBoundingBox().min, Vector3(100, 200, kBase - 4));
    EXPECT_EQ(grid->GetBoundingBox().max, Vector3(228, 264, kBase + 30));
    EXPECT_EQ(grid->GetOriginalBoundingBox().max, Vector3(128, 64, kBase + 30));
}

// Level k compares the centre of each cell of 2^k quads with the integer
// average of its corners (a dip counts 1.6 times) and the errors add up
// from the finest level.
TEST(TerrainBlockTest, LevelOfDetailErrors)
{
    struct Case {
        const char* name;
        unsigned x, y;
        int raise;
        float errors[5]; // accumulated, levels 1 to 5
    } cases[] = {
        {"flat", 0, 0, 0, {0, 0, 0, 0, 0}},
        // The centre of one 2 x 2 cell of 256.
        {"a bump", 1, 1, 16, {16.0f / 256, 16.0f / 256, 16.0f / 256, 16.0f / 256, 16.0f / 256}},
        {"a dip", 1, 1, -16, {25.6f / 256, 25.6f / 256, 25.6f / 256, 25.6f / 256, 25.6f / 256}},
        // The centre of a 4 x 4 cell (16 / 64 there) is a corner of four
        // 2 x 2 cells, whose centres then lie 4 below their average.
        {"accumulated", 2, 2, 16, {0.1f, 0.35f, 0.35f, 0.35f, 0.35f}},
        // A raise of 2 leaves the corner average at the base (integer >> 2).
        {"rounded down", 2, 2, 2, {0.0f, 2.0f / 64, 2.0f / 64, 2.0f / 64, 2.0f / 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeightGrid grid(nullptr, 32, 32, 2.0f, 100.0f, 200.0f, kBase);
        grid.Set(c.x, c.y, static_cast<uint16_t>(kBase + c.raise));
        grid.Apply();
        const TerrainBlock* block = grid->GetBlock(0u, 0u);
        // The centre point leaves the translation out in x and y.
        EXPECT_EQ(block->GetCentre(), Vector3(32, 32, kBase));
        for (uint k = 1; k <= 5; ++k) {
            const TerrainBlock::LODRecord& r = block->GetLOD(k);
            EXPECT_NEAR(r.error, c.errors[k - 1], 1e-5f) << "level " << k;
            EXPECT_NEAR(r.z, kBase + r.error, 1e-3f) << "level " << k;
            EXPECT_EQ(r.x, 32.0f);
            EXPECT_EQ(r.y, 32.0f);
        }
    }
}

TEST(TerrainBlockTest, AlphaTextureConstants)
{
    // Two blocks a tile side; a 64-texel alpha texture keeps 3 texels of
    // border and steps one texel on after the first block of a row.
    HeightGrid grid(nullptr, 96, 64, 1.0f); // 96 / 33 blocks a tile side
    ASSERT_EQ(grid->GetBlocksPerTile(), 2u);
    const float h = 1.0f / 64.0f;
    struct Case {
        uint bx, by;
        Vector4 tile, grass;
    } cases[] = {
        {0, 0, Vector4(h * 28 / 32, h * 28 / 32, h * 3.5f, h * 3.5f), Vector4(h * 56, h * 56, h * 3.5f, h * 3.5f)},
        {1, 0, Vector4(h * 28 / 32, h * 28 / 32, h * 32.5f, h * 3.5f), Vector4(h * 56, h * 56, h * 4.5f, h * 3.5f)},
        {1, 1, Vector4(h * 28 / 32, h * 28 / 32, h * 32.5f, h * 32.5f), Vector4(h * 56, h * 56, h * 4.5f, h * 4.5f)},
    };
    for (const Case& c : cases) {
        TerrainBlock* block = grid->GetBlock(c.bx, c.by);
        block->SetVSTileAlpha(64);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(block->GetVSTileAlpha()[i], c.tile[i]) << c.bx << "," << c.by << " [" << i << "]";
            EXPECT_FLOAT_EQ(block->GetVSGrassLayer()[i], c.grass[i]) << c.bx << "," << c.by << " [" << i << "]";
        }
    }
    // Below two texels nothing changes.
    TerrainBlock* block = grid->GetBlock(0u, 1u);
    block->SetVSTileAlpha(1);
    EXPECT_EQ(block->GetVSTileAlpha(), Vector4(0, 0, 0, 0));
    EXPECT_EQ(block->GetVSTileCoord(), Vector4(0, 0, 0, 32));
}

TEST(TerrainBlockTest, LayersAndTheirAlphaChannels)
{
    HeightGrid grid(nullptr, 32, 32, 1.0f);
    TerrainBlock* block = grid->GetBlock(0u, 0u);
    EXPECT_EQ(block->GetAlphaTexCount(), 0u);
    for (uint layer : {7u, 3u, 9u, 1u, 4u})
        block->AddLayer(layer);
    EXPECT_EQ(block->AddLayer(11), 5u);
    EXPECT_EQ(block->GetAlphaTexCount(), 1u);
    EXPECT_EQ(block->FindLayerIndex(9), 2);
    EXPECT_EQ(block->FindLayerIndex(11), -1);
    const uint expected[][3] = {{0, 0, 0}, {1, 1, 0}, {4, 1, 3}, {5, 2, 0}, {8, 2, 3}};
    for (const auto& e : expected) {
        uint texture = 9, channel = 9;
        TerrainBlock::GetAlphaTexCountAndChannel(e[0], texture, channel);
        EXPECT_EQ(texture, e[1]) << "layer " << e[0];
        EXPECT_EQ(channel, e[2]) << "layer " << e[0];
    }
}

TEST(TerrainBlockTest, StaticAndDynamicLights)
{
    HeightGrid grid(nullptr, 64, 32, 4.0f, 0.0f, 0.0f, 60);
    TerrainBlock* block = grid->GetBlock(0u, 0u);
    PointLight near(Vector3(60, 60, 70), 20.0f);
    PointLight far(Vector3(60, 60, 100), 20.0f);
    PointLight beside(Vector3(200, 60, 61), 20.0f); // over the other block
    PointLight small(Vector3(10, 10, 62), 3.0f);    // tested quad by quad
    block->AddSLight(&near);
    block->AddSLight(&near);
    block->AddSLight(&far);
    block->AddSLight(&beside);
    block->AddSLight(&small);
    ASSERT_EQ(block->GetSLightsCount(), 2u);
    block->RemoveSLight(&near);
    EXPECT_EQ(block->GetSLightsCount(), 1u);
    EXPECT_EQ(LightAt(block->GetSLight(0)), LightAt(&small));

    // The lit vertices: those within the radius (the light 10 above the
    // ground reaches a circle of radius sqrt(300) ~ 17.3: vertices 4 apart).
    DynBitField32_1Bit bits;
    const uint lit = block->GetLitVertices(&near, &bits);
    EXPECT_EQ(bits.GetCount(), 33u * 33u);
    EXPECT_TRUE(bits.IsSet(15 * 33 + 15));  // (60, 60)
    EXPECT_FALSE(bits.IsSet(15 * 33 + 20)); // (80, 60)
    EXPECT_TRUE(bits.IsSet(15 * 33 + 19));  // (76, 60)
    EXPECT_GT(lit, 40u);
    EXPECT_LT(lit, 70u);
    EXPECT_EQ(block->GetLitVertices(&near), 1u);

    // A spot light turned away reaches nothing.
    PointLight spot(Vector3(60, 60, 70), 20.0f);
    spot.shape.spot = true;
    spot.shape.direction = Vector3(0, 0, 1);
    spot.shape.cone = 0.9f;
    EXPECT_EQ(block->GetLitVertices(&spot), 0u);
    spot.shape.direction = Vector3(0, 0, -1);
    EXPECT_EQ(block->GetLitVertices(&spot), 1u);

    EXPECT_TRUE(block->MarkDynamicLight(&near, 1, 7));
    EXPECT_TRUE(block->MarkDynamicLight(&near, 4, 7));
    EXPECT_EQ(block->GetDLights(7), 5u);
    EXPECT_TRUE(block->MarkDynamicLight(&near, 2, 8));
    EXPECT_EQ(block->GetDLights(8), 2u);
    EXPECT_EQ(block->GetDLights(7), 0u);
    block->DisableBlock();
    EXPECT_FALSE(block->MarkDynamicLight(&near, 1, 9));
}

TEST(TerrainBlockTest, HolePositionFlags)
{
    struct Case {
        int x, y;
        uint flags;
    } cases[] = {
        {0, 0, TerrainBlock::HOLE_LEFT | TerrainBlock::HOLE_BOTTOM | TerrainBlock::HOLE_CORNER_00},
        {30, 30, TerrainBlock::HOLE_INTERIOR},
        {31, 5, TerrainBlock::HOLE_RIGHT},
        {0, 31, TerrainBlock::HOLE_LEFT | TerrainBlock::HOLE_TOP | TerrainBlock::HOLE_CORNER_0_31},
        {31, 0, TerrainBlock::HOLE_RIGHT | TerrainBlock::HOLE_BOTTOM | TerrainBlock::HOLE_CORNER_31_0},
        {31, 31, TerrainBlock::HOLE_RIGHT | TerrainBlock::HOLE_TOP | TerrainBlock::HOLE_CORNER_31_31},
    };
    HeightGrid grid(nullptr, 32, 32, 1.0f);
    TerrainBlock* block = grid->GetBlock(0u, 0u);
    block->SetHole(0, 0); // no mask yet: nothing
    EXPECT_FALSE(block->AreHoles());
    for (const Case& c : cases) {
        block->EnableHoles();
        block->SetHole(c.x, c.y);
        EXPECT_EQ(block->GetHolePositionFlags(), c.flags) << c.x << "," << c.y;
        EXPECT_TRUE(block->IsHole(c.x, c.y));
        // The whole-mask test finds the same.
        uint mask[32] = {};
        mask[c.y] = 1u << c.x;
        block->SetHoles(mask);
        EXPECT_EQ(block->GetHolePositionFlags(), c.flags) << c.x << "," << c.y;
        block->DisableHoles();
        EXPECT_FALSE(block->IsHole(c.x, c.y));
    }
    // A copy owns its own mask.
    block->EnableHoles();
    block->SetHole(3, 4);
    {
        TerrainBlock copy(*block);
        EXPECT_TRUE(copy.IsHole(3, 4));
        // A hole made in one is not in the other.
        ASSERT_FALSE(block->IsHole(5, 6));
        ASSERT_FALSE(block->IsHole(6, 7));
        copy.SetHole(5, 6);
        block->SetHole(6, 7);
        EXPECT_TRUE(copy.IsHole(5, 6));
        EXPECT_FALSE(block->IsHole(5, 6));
        EXPECT_TRUE(block->IsHole(6, 7));
        EXPECT_FALSE(copy.IsHole(6, 7));
        block->ResetHole(6, 7);
    }
    EXPECT_TRUE(block->IsHole(3, 4));
}

TEST(TerrainBlockTest, WaterWithinABlocksHeightsBiasesItsDetail)
{
    RecordingWorld world;
    world.hasWater = true;
    world.water = 55.0f;
    HeightGrid grid(&world, 64, 32, 1.0f, 0.0f, 0.0f, 50);
    grid.Set(40, 3, 60);
    grid.Apply();
    EXPECT_EQ(grid->GetBlock(0u, 0u)->GetLODBias(), 0.0f);
    EXPECT_EQ(grid->GetBlock(1u, 0u)->GetLODBias(), 0.005f);
}
