// A terrain's frame preparation on synthetic terrains: the level each
// visible block takes, the stitching to its neighbours, the tile strips in
// the index ring, and the index budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "math/qlr_random.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "terrain/qlr_blockrenderinfo.h"
#include "terrain/qlr_indexbuffercache.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

// Heights of a rough block: `amplitude` raw units of noise; 0 is flat.
struct Field {
    uint width, height;
    std::vector<uint16_t> samples;
    Field(uint w, uint h) : width(w), height(h), samples(size_t(w + 1) * (h + 1), 32768) {}
    void Roughen(uint bx, uint by, int amplitude)
    {
        uint32_t state = bx * 977u + by * 131u + 1u;
        for (uint y = by * 32; y <= by * 32 + 32; ++y)
            for (uint x = bx * 32; x <= bx * 32 + 32; ++x)
                samples[size_t(y) * (width + 1) + x] =
                    static_cast<uint16_t>(32768 + NextRandom(state) % (2 * amplitude + 1) - amplitude);
    }
};

struct LODTest : ::testing::Test {
    IRenderer* renderer = nullptr;
    RecordingWorld world;
    qlr_test::TerrainPtr terrain;
    uint frame = 1;

    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        renderer->SetCurrent();
    }
    void TearDown() override
    {
        terrain.reset();
        if (renderer)
            renderer->Release();
    }
    void Make(Field& field, uint blocksPerTile)
    {
        terrain.reset(Terrain::Create(&world, TERRAIN_MODE_GAME));
        ASSERT_TRUE(terrain->SetSize(field.width, field.height, blocksPerTile));
        terrain->SetTranslation(Vector3(0, 0, float(Terrain::SAMPLE_ZERO)));
        ASSERT_TRUE(terrain->SetHeights(field.samples.data()));
        terrain->SetReady(true);
    }
    TerrainBlock* Block(uint x, uint y) const { return terrain->GetBlock(x, y); }
    // The blocks offered as the world's walk does, each at its distance.
    void Offer(const std::vector<std::pair<TerrainBlock*, float>>& blocks)
    {
        ++frame;
        terrain->BeginFrame();
        for (const auto& [block, distance] : blocks)
            if (terrain->InsertVisibleBlock(block, frame, distance, 0))
                block->SetVisFrame(frame);
    }
    void OfferAll(float distance)
    {
        std::vector<std::pair<TerrainBlock*, float>> all;
        for (uint y = 0; y < terrain->GetBlockCountY(); ++y)
            for (uint x = 0; x < terrain->GetBlockCountX(); ++x)
                all.push_back({Block(x, y), distance});
        Offer(all);
    }
    // Looking along +y from `eye` (z up).
    static Terrain::LODView Perspective(const Vector3& eye)
    {
        Terrain::LODView v;
        v.eye = eye;
        v.view = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -eye.x, -eye.z, -eye.y, 1);
        v.project = Matrix44::Perspective(1.0f, 1.333f, 5.0f, 160000.0f);
        return v;
    }
    static Terrain::LODView Orthographic(const Vector3& eye, float size)
    {
        Terrain::LODView v = Perspective(eye);
        v.project = Matrix44::OrthoLH(size, size, 5.0f, 160000.0f);
        v.orthographic = true;
        return v;
    }
    int LevelOf(const TerrainBlock* block) const
    {
        for (const BlockRenderInfo& info : terrain->GetVisibleBlocks())
            if (info.block == block)
                return info.lod;
        return 0;
    }
    // The level a neighbour counts with when stitching.
    int NeighbourLevel(int x, int y) const
    {
        if (!terrain->ValidBlock(x, y))
            return 1;
        const int level = LevelOf(Block(uint(x), uint(y)));
        return level ? level : 1;
    }
    // The range the block's list must have for the current levels.
    BlockRenderInfo Expected(const BlockRenderInfo& info) const
    {
        BlockRenderInfo e = info;
        const int x = info.block->GetBlockX(), y = info.block->GetBlockY();
        TerrainBlock::ComputeIBOffset(e, NeighbourLevel(x - 1, y), NeighbourLevel(x + 1, y),
                                      NeighbourLevel(x, y + 1), NeighbourLevel(x, y - 1));
        return e;
    }
};

TEST_F(LODTest, EachBlockTakesTheLevelItsCaseCalls)
{
    // Blocks in a row along x, the camera far in front of them.
    Field field(256, 32);
    for (uint x : {0u, 1u, 2u, 3u, 5u})
        field.Roughen(x, 0, 3000);
    field.Roughen(4, 0, 20);
    // Block 3 reaches down under the water line (world heights are raw
    // heights here).
    for (uint x = 97; x < 128; ++x)
        field.samples[x] = 32768 - 4000;
    world.hasWater = true;
    world.water = 30000.0f;
    Make(field, 4);
    Offer({{Block(0, 0), 500.0f},
           {Block(1, 0), 80000.0f},
           {Block(2, 0), 80000.0f},
           {Block(3, 0), 80000.0f},
           {Block(4, 0), 100000.0f},
           {Block(7, 0), 3000.0f}});
    Block(2, 0)->SetMaxLOD(true);
    terrain->Prepare(Perspective(Vector3(128, -100000, 0)), frame);
    EXPECT_EQ(LevelOf(Block(0, 0)), 1) << "nearer than the grass";
    EXPECT_EQ(LevelOf(Block(2, 0)), 1) << "full detail asked";
    EXPECT_FLOAT_EQ(Block(3, 0)->GetLODBias(), 0.005f);
    EXPECT_EQ(LevelOf(Block(3, 0)), 1) << "on the water line";
    EXPECT_EQ(LevelOf(Block(7, 0)), 5) << "flat";
    // A block just rough enough: far away its error is small on screen.
    ASSERT_GE(Block(4, 0)->GetLOD(5).error, 5.0f);
    EXPECT_EQ(LevelOf(Block(4, 0)), 5);
    // The rough one far away still shows its error.
    EXPECT_LT(LevelOf(Block(1, 0)), 5);
}

TEST_F(LODTest, OrthographicViewsStopAtTheSecondLevelUnlessBiased)
{
    Field field(64, 32);
    field.Roughen(0, 0, 3000);
    field.Roughen(1, 0, 3000);
    Make(field, 2);
    Block(1, 0)->SetLODBias(0.001f);
    Offer({{Block(0, 0), 0.0f}, {Block(1, 0), 0.0f}});
    terrain->Prepare(Orthographic(Vector3(32, -5000, 0), 20000.0f), frame);
    EXPECT_EQ(LevelOf(Block(0, 0)), 2);
    EXPECT_EQ(LevelOf(Block(1, 0)), 1);
    // The distance was replaced by one from the block's size on screen.
    for (const BlockRenderInfo& info : terrain->GetVisibleBlocks())
        EXPECT_GT(info.distance, 1000.0f);
}

TEST_F(LODTest, NeighboursOutsideOrUnseenCountAsTheFinestLevel)
{
    Field field(96, 96); // flat: blocks seen from afar take level 5
    Make(field, 4);
    // The middle block of the bottom row is near, at level 1; its left and
    // upper neighbours are coarser, its right one unseen, below it the
    // terrain ends.
    Offer({{Block(0, 0), 5000.0f}, {Block(1, 0), 500.0f}, {Block(1, 1), 5000.0f}});
    terrain->Prepare(Perspective(Vector3(48, -5000, 0)), frame);
    const Array<BlockRenderInfo>& blocks = terrain->GetVisibleBlocks();
    ASSERT_EQ(blocks.Count(), 3u);
    EXPECT_EQ(blocks[0].lod, 5);
    EXPECT_EQ(blocks[1].lod, 1);
    EXPECT_EQ(blocks[2].lod, 5);
    for (const BlockRenderInfo& info : blocks) {
        const BlockRenderInfo e = Expected(info);
        EXPECT_EQ(info.firstIndex, e.firstIndex);
        EXPECT_EQ(info.indexCount, e.indexCount);
    }
    BlockRenderInfo open = blocks[1];
    TerrainBlock::ComputeIBOffset(open, 5, 1, 5, 1);
    BlockRenderInfo closed = blocks[1];
    TerrainBlock::ComputeIBOffset(closed, 5, 5, 5, 5);
    EXPECT_EQ(blocks[1].firstIndex, open.firstIndex);
    EXPECT_NE(blocks[1].firstIndex, closed.firstIndex);
    // The base vertex comes from the tile vertex table.
    const TerrainTileBuffers::Entry* entry = TerrainTileBuffers::Get().Find(4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(uint(blocks[2].vertexOffset), entry->offsets[(1 * 4 + 1) * 5 + 4]);
    EXPECT_EQ(uint(blocks[1].vertexOffset), entry->offsets[(0 * 4 + 1) * 5 + 0]);
}

// The tiles go near to far; each tile's list in the ring is one strip of
// its blocks' cached lists, each starting on 16 bytes, joined by degenerate
// triangles only.
TEST_F(LODTest, TileStripsJoinBlocksWithDegenerateTriangles)
{
    Field field(256, 128);
    for (uint y = 0; y < 4; ++y)
        for (uint x = 0; x < 8; ++x)
            if ((x + y) % 3)
                field.Roughen(x, y, 800);
    Make(field, 2);
    std::vector<std::pair<TerrainBlock*, float>> seen;
    for (uint y = 0; y < 4; ++y)
        for (uint x = 0; x < 8; ++x)
            if ((x * 7 + y) % 5)
                seen.push_back({Block(x, y), 3000.0f + 1000.0f * float((x * 13 + y * 5) % 7)});
    Offer(seen);
    terrain->Prepare(Perspective(Vector3(128, -3000, 500)), frame);
    const Array<BlockRenderInfo>& blocks = terrain->GetVisibleBlocks();
    ASSERT_EQ(blocks.Count(), seen.size());
    IndexBuffer* buffer = terrain->GetFrameIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    const auto* base = static_cast<const uint16_t*>(buffer->Lock(0, 0, BUFFERLOCK_READONLY));
    ASSERT_NE(base, nullptr);
    const uint16_t* frameStart = base + terrain->GetFrameBaseIndex();

    // Near to far.
    const Array<Terrain::RenderTilePass>& passes = terrain->GetTilePasses();
    const Array<uint>& order = terrain->GetTileOrder();
    ASSERT_EQ(order.Count(), passes.Count());
    float previous = -1.0f;
    for (uint pass : order) {
        float nearest = 1e30f;
        for (uint i : passes[pass].blocks)
            nearest = std::min(nearest, blocks[i].distance);
        EXPECT_GE(nearest, previous);
        previous = nearest;
    }

    for (const Terrain::RenderTilePass& pass : passes) {
        const uint16_t* strip = frameStart + pass.firstIndex;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(strip) % 16, 0u);
        // Which block a vertex belongs to, from the blocks' vertex ranges.
        std::map<uint, uint> owner;
        uint at = 0;
        for (uint k = 0; k < pass.blocks.Count(); ++k) {
            const BlockRenderInfo& info = blocks[pass.blocks[k]];
            EXPECT_EQ(info.block->GetTileNumber(), pass.tile);
            if (k > 0)
                ++at;
            // The block's list, copied whole from the cache, on 16 bytes.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(strip + at) % 16, 0u) << k;
            for (uint i = 0; i < info.indexCount; ++i) {
                const uint16_t want =
                    uint16_t(TerrainBlock::m_pIndexBufferCacheTemp[info.firstIndex + i] + info.vertexOffset);
                ASSERT_EQ(strip[at + i], want) << k << " " << i;
                owner[want] = k;
            }
            at += info.indexCount;
            while (at < pass.indexCount && strip[at] == strip[at - 1])
                ++at;
        }
        EXPECT_LE(at, pass.indexCount);
        // A triangle that takes vertices of two blocks is degenerate.
        for (uint i = 2; i < pass.indexCount; ++i) {
            const uint16_t a = strip[i - 2], b = strip[i - 1], c = strip[i];
            if (owner[a] != owner[b] || owner[b] != owner[c]) {
                EXPECT_TRUE(a == b || b == c || a == c) << i;
            }
        }
    }
    buffer->Unlock();
}

TEST_F(LODTest, AFrameOverTheBudgetIsCoarsenedAndStitchedToTheFinalLevels)
{
    // 1024 rough blocks, all near: at full detail far over the budget.
    Field field(1024, 1024);
    for (uint y = 0; y < 32; ++y)
        for (uint x = 0; x < 32; ++x)
            field.Roughen(x, y, 500);
    Make(field, 8);
    OfferAll(0.0f);
    LogCapture log;
    terrain->Prepare(Perspective(Vector3(512, -10, 500)), frame);
    EXPECT_TRUE(log.lines.empty());
    const Array<BlockRenderInfo>& blocks = terrain->GetVisibleBlocks();
    ASSERT_EQ(blocks.Count(), 1024u);
    uint total = Terrain::FRAME_RESERVE;
    std::map<int, int> levels;
    for (const BlockRenderInfo& info : blocks) {
        total += info.indexCount + Terrain::BLOCK_RESERVE;
        ++levels[info.lod];
        // Every edge is stitched against the level its neighbour ended on.
        const BlockRenderInfo e = Expected(info);
        EXPECT_EQ(info.firstIndex, e.firstIndex);
        EXPECT_EQ(info.indexCount, e.indexCount);
    }
    EXPECT_LE(total, Terrain::m_iMaxIndices);
    EXPECT_GT(levels.size(), 1u) << "the sweep coarsened some blocks only";
    uint written = 0;
    for (const Terrain::RenderTilePass& pass : terrain->GetTilePasses())
        written = std::max(written, pass.firstIndex + pass.indexCount);
    EXPECT_LE(written, total);
    EXPECT_NE(terrain->GetFrameIndexBuffer(), nullptr);
}

TEST_F(LODTest, AFrameThatCannotBeCoarsenedDrawsNothing)
{
    // Blocks with holes keep full detail: 1024 of them cannot fit.
    Field field(1024, 1024);
    Make(field, 8);
    for (uint y = 0; y < 32; ++y)
        for (uint x = 0; x < 32; ++x)
            Block(x, y)->EnableHoles();
    OfferAll(50000.0f);
    LogCapture log;
    terrain->Prepare(Perspective(Vector3(512, -50000, 500)), frame);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "0 Terrain::Prepare FATAL: too much vertices or indices generated, cannot render, "
                            "increase lod errors (Terrain::SetGeometricLODError())");
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 0u);
    EXPECT_EQ(terrain->GetTilePasses().Count(), 0u);
    EXPECT_EQ(terrain->GetFrameIndexBuffer(), nullptr);
    // A frame within the budget afterwards draws again.
    Offer({{Block(0, 0), 50000.0f}});
    terrain->Prepare(Perspective(Vector3(512, -50000, 500)), frame);
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 1u);
    EXPECT_EQ(terrain->GetTilePasses().Count(), 1u);
}

TEST_F(LODTest, BlocksTooDeepUnderWaterAreNotTaken)
{
    Field field(64, 32);
    for (uint y = 0; y <= 32; ++y)
        for (uint x = 0; x <= 32; ++x)
            field.samples[size_t(y) * 65 + x] = 32768 - 1000;
    Make(field, 2);
    world.hasWater = true;
    // Block 0 lies 1000 units below block 1; the bottom is seen 32000
    // units deep.
    world.water = Block(0, 0)->GetBoundingBox().max.z + 32000.0f + 500.0f;
    ++frame;
    EXPECT_FALSE(terrain->InsertVisibleBlock(Block(0, 0), frame, 10.0f, 3));
    EXPECT_TRUE(terrain->InsertVisibleBlock(Block(1, 0), frame, 10.0f, 3));
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 1u);
    EXPECT_EQ(Block(1, 0)->GetVisIndex(), 0u);
    EXPECT_EQ(Block(1, 0)->GetWindEmitters(), 3u);
    EXPECT_EQ(terrain->GetVisFrame(), frame);
}

TEST_F(LODTest, OffersAndPreparesBeyondOneFrameStayWithinTheTerrain)
{
    Field field(64, 64);
    Make(field, 2);
    // Offered again and again without a frame begun: the list holds one
    // entry a block at most.
    ++frame;
    uint taken = 0;
    for (int round = 0; round < 3; ++round)
        for (uint y = 0; y < 2; ++y)
            for (uint x = 0; x < 2; ++x)
                if (terrain->InsertVisibleBlock(Block(x, y), frame, 10.0f, 0)) {
                    Block(x, y)->SetVisFrame(frame);
                    ++taken;
                }
    EXPECT_EQ(taken, 4u);
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 4u);
    // The next frame's offers start the list anew.
    ++frame;
    for (uint x = 0; x < 2; ++x)
        EXPECT_TRUE(terrain->InsertVisibleBlock(Block(x, 1), frame, 10.0f, 0));
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 2u);
    EXPECT_EQ(terrain->GetVisFrame(), frame);
    for (uint y = 0; y < 2; ++y)
        for (uint x = 0; x < 2; ++x)
            if (terrain->InsertVisibleBlock(Block(x, y), frame, 10.0f, 0))
                Block(x, y)->SetVisFrame(frame);
    EXPECT_EQ(terrain->GetVisibleBlocks().Count(), 4u);

    // Prepared twice in one frame: the second sort files the blocks into
    // passes of its own, as the first did.
    const Terrain::LODView view = Perspective(Vector3(32, -5000, 0));
    terrain->Prepare(view, frame);
    ASSERT_EQ(terrain->GetTilePasses().Count(), 1u);
    const uint first = terrain->GetTilePasses()[0].indexCount;
    terrain->Prepare(view, frame);
    ASSERT_EQ(terrain->GetTilePasses().Count(), 1u);
    EXPECT_EQ(terrain->GetTilePasses()[0].blocks.Count(), 4u);
    EXPECT_EQ(terrain->GetTilePasses()[0].indexCount, first);
    EXPECT_NE(terrain->GetFrameIndexBuffer(), nullptr);
}

TEST_F(LODTest, ATerrainOfOneBlockIsDrawnAsOneTile)
{
    Field field(32, 32);
    Make(field, 0);
    EXPECT_EQ(terrain->GetBlocksPerTile(), 1u);
    OfferAll(10.0f);
    terrain->Prepare(Perspective(Vector3(16, -5000, 0)), frame);
    ASSERT_EQ(terrain->GetTilePasses().Count(), 1u);
    EXPECT_EQ(terrain->GetTilePasses()[0].blocks.Count(), 1u);
    EXPECT_GT(terrain->GetTilePasses()[0].indexCount, 0u);
    EXPECT_NE(terrain->GetFrameIndexBuffer(), nullptr);
}

TEST(LODSettings, GeometricSettingsAreTheStaticThresholds)
{
    const float error = Terrain::GetGeometricSettingError(), maxLOD = Terrain::GetGeometricSettingMaxLOD();
    EXPECT_FLOAT_EQ(error, 0.005f);
    EXPECT_FLOAT_EQ(maxLOD, 5.0f);
    Terrain::SetGeometricSetting(0.01f, 2.0f);
    EXPECT_FLOAT_EQ(Terrain::GetGeometricSettingError(), 0.01f);
    EXPECT_FLOAT_EQ(Terrain::GetGeometricSettingMaxLOD(), 2.0f);
    Terrain::SetGeometricSetting(error, maxLOD);
}

} // namespace
