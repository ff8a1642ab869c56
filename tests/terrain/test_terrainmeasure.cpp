// The blocks' bounds and errors as the terrain measures them together (set
// heights, or heights read from the data file band by band, with and without
// the job threads) against each block's own plain loops (ComputeBoundingBox,
// ComputeError), bit for bit, over heights of every kind; and a heights hunk
// cut short while helpers wait for its rows.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "support/job_engine.h"
#include "support/log_capture.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainblockmetrics.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Heights of a different kind in each block (by the block holding the
// vertex): noise over the whole range, flat, the two extremes in a
// checkerboard, a smooth swell, small noise, lone spikes and pits at the
// cell centres.
std::vector<uint16_t> VariedHeights(uint width, uint height)
{
    std::mt19937 random(width * 7919u + height);
    std::uniform_int_distribution<int> any(0, 65535), small(-40, 40);
    const uint columns = width + 1;
    std::vector<uint16_t> heights(static_cast<size_t>(columns) * (height + 1));
    for (uint y = 0; y <= height; ++y)
        for (uint x = 0; x < columns; ++x) {
            const uint kind = (x / 32 * 5 + y / 32 * 3) % 6;
            int h = 0;
            switch (kind) {
            case 0:
                h = any(random);
                break;
            case 1:
                h = 12345;
                break;
            case 2:
                h = (x + y) % 2 ? 65535 : 0;
                break;
            case 3:
                h = 32768 + static_cast<int>(20000.0 * std::sin(x * 0.05) * std::cos(y * 0.07));
                break;
            case 4:
                h = 30000 + small(random);
                break;
            default:
                h = x % 2 && y % 2 ? ((x + y) % 4 ? 65535 : 0) : 40000;
                break;
            }
            heights[static_cast<size_t>(y) * columns + x] = static_cast<uint16_t>(h);
        }
    return heights;
}

void ExpectSameFloats(const float* a, const float* b, size_t count, const char* what, uint block)
{
    EXPECT_EQ(std::memcmp(a, b, count * sizeof(float)), 0) << what << " of block " << block;
}

// The block as measured, against its own plain loops run on a copy.
void ExpectPlainMeasure(const TerrainBlock& block, uint index)
{
    TerrainBlock plain(block);
    plain.ComputeBoundingBox();
    plain.ComputeError();
    for (uint k = 1; k < TerrainBlock::LOD_LEVELS; ++k)
        ExpectSameFloats(&block.GetLOD(k).x, &plain.GetLOD(k).x, 4, "level record", index);
    ExpectSameFloats(&block.GetCentre().x, &plain.GetCentre().x, 3, "centre", index);
    ExpectSameFloats(&block.GetBoundingBox().min.x, &plain.GetBoundingBox().min.x, 3, "box min", index);
    ExpectSameFloats(&block.GetBoundingBox().max.x, &plain.GetBoundingBox().max.x, 3, "box max", index);
    ExpectSameFloats(&block.GetTerrBoundingBox().min.x, &plain.GetTerrBoundingBox().min.x, 3, "terrain box min",
                     index);
    ExpectSameFloats(&block.GetTerrBoundingBox().max.x, &plain.GetTerrBoundingBox().max.x, 3, "terrain box max",
                     index);
    const float step = block.GetMaxHeightStep(), plainStep = plain.GetMaxHeightStep();
    ExpectSameFloats(&step, &plainStep, 1, "step", index);
    const float bias = block.GetLODBias(), plainBias = plain.GetLODBias();
    ExpectSameFloats(&bias, &plainBias, 1, "bias", index);
}

Bytes Save(Terrain* terrain)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    EXPECT_TRUE(terrain->SaveTerrainData(&stream));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool Load(Terrain* terrain, const Bytes& file)
{
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    return terrain->LoadTerrainData(&stream, nullptr, nullptr);
}

qlr_test::TerrainPtr Sized(RecordingWorld* world, uint width, uint height)
{
    qlr_test::TerrainPtr terrain(Terrain::Create(world, TERRAIN_MODE_GAME));
    terrain->SetName("isle");
    terrain->SetUnitScale(2.0f);
    terrain->SetHeightScale(0.5f);
    EXPECT_TRUE(terrain->SetSize(width, height, 0));
    return terrain;
}

class TerrainMeasureTest : public ::testing::Test {
protected:
    TerrainMeasureTest()
    {
        // Water inside some blocks' ranges (heights scaled by 0.5).
        world.hasWater = true;
        world.water = 16000.0f;
    }
    Materials materials;
    RecordingWorld world;
};

TEST_F(TerrainMeasureTest, BlocksMeasuredTogetherMatchTheirPlainLoops)
{
    // Four blocks; a strip of 48; 256 blocks and more, which the job
    // threads help with when there are any.
    const struct {
        uint width, height;
    } sizes[] = {{64, 64}, {96, 512}, {512, 512}, {1024, 256}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        auto made = Sized(&world, size.width, size.height);
        Materials::LoadInto(made.get());
        const std::vector<uint16_t> heights = VariedHeights(size.width, size.height);
        ASSERT_TRUE(made->SetHeights(heights.data()));
        uint32_t mask[32];
        for (int i = 0; i < 32; ++i)
            mask[i] = 0x80000001u << (i % 5);
        for (uint i = 0; i < made->GetBlockCount(); i += 3) {
            made->GetBlock(i)->EnableHoles();
            made->GetBlock(i)->SetHoles(mask);
        }
        made->DisableBlock(0, 1);
        for (uint i = 0; i < made->GetBlockCount(); ++i)
            ExpectPlainMeasure(*made->GetBlock(i), i);
        const Bytes file = Save(made.get());

        for (bool threads : {false, true}) {
            SCOPED_TRACE(threads ? "job threads" : "no job threads");
            std::unique_ptr<qlr_test::JobEngine> engine;
            if (threads)
                engine = std::make_unique<qlr_test::JobEngine>();
            auto loaded = Sized(&world, size.width, size.height);
            Materials::LoadInto(loaded.get());
            ASSERT_TRUE(Load(loaded.get(), file));
            ASSERT_EQ(loaded->GetBlockCount(), made->GetBlockCount());
            EXPECT_EQ(std::memcmp(loaded->GetHeightMap(), heights.data(), heights.size() * 2), 0);
            for (uint i = 0; i < loaded->GetBlockCount(); ++i) {
                ExpectPlainMeasure(*loaded->GetBlock(i), i);
                EXPECT_EQ(loaded->GetBlock(i)->HolesEnabled(), i % 3 == 0) << i;
            }
            EXPECT_TRUE(loaded->IsBlockDisabled(0, 1));
            EXPECT_EQ(std::memcmp(&loaded->GetTerrBoundingBox(), &made->GetTerrBoundingBox(), sizeof(AAB)), 0);
            // The same terrain set again measures the same.
            ASSERT_TRUE(loaded->SetHeights(heights.data()));
            for (uint i = 0; i < loaded->GetBlockCount(); ++i)
                ExpectPlainMeasure(*loaded->GetBlock(i), i);
        }
    }
}

// A file that ends inside its heights: the load fails and leaves no heights,
// also while helpers wait for the rows that never come; the
// whole file then loads.
TEST_F(TerrainMeasureTest, HeightsCutShortFailWhileHelpersWait)
{
    const uint side = 512;
    auto made = Sized(&world, side, side);
    Materials::LoadInto(made.get());
    const std::vector<uint16_t> heights = VariedHeights(side, side);
    ASSERT_TRUE(made->SetHeights(heights.data()));
    const Bytes file = Save(made.get());
    qlr_test::JobEngine engine;
    auto loaded = Sized(&world, side, side);
    Materials::LoadInto(loaded.get());
    // Cut within the fifth band of rows.
    const size_t heightsStart = 12 + 24 + 12 + 8;
    const Bytes cut(file.begin(), file.begin() + heightsStart + (side + 1) * 2 * (4 * 32 + 5));
    LogCapture log;
    EXPECT_FALSE(Load(loaded.get(), cut));
    EXPECT_EQ(loaded->GetHeightMap(), nullptr);
    ASSERT_TRUE(Load(loaded.get(), file));
    for (uint i = 0; i < loaded->GetBlockCount(); ++i)
        ExpectPlainMeasure(*loaded->GetBlock(i), i);
}

// The measure of one block alone, at the edge of the rows it may read: the
// last block of a terrain whose heights end with its last height.
TEST(TerrainBlockMetrics, ReadsOnlyTheBlocksHeights)
{
    const size_t stride = 33;
    std::vector<uint16_t> heights(stride * 33);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    TerrainBlockMetrics metrics;
    metrics.Measure(heights.data(), stride);
    uint16_t lo = heights[0], hi = heights[0], step = 0;
    for (size_t y = 0; y < 33; ++y)
        for (size_t x = 0; x < 33; ++x) {
            const int h = heights[y * stride + x];
            lo = std::min<uint16_t>(lo, static_cast<uint16_t>(h));
            hi = std::max<uint16_t>(hi, static_cast<uint16_t>(h));
            if (x)
                step = std::max<uint16_t>(step, static_cast<uint16_t>(std::abs(h - heights[y * stride + x - 1])));
            if (y)
                step = std::max<uint16_t>(step, static_cast<uint16_t>(std::abs(h - heights[(y - 1) * stride + x])));
        }
    EXPECT_EQ(metrics.low, lo);
    EXPECT_EQ(metrics.high, hi);
    EXPECT_EQ(metrics.step, step);
    EXPECT_EQ(metrics.centre, heights[16 * stride + 16]);
    for (uint k = 1; k < TerrainBlockMetrics::LEVELS; ++k) {
        const size_t cell = size_t(1) << k;
        int64_t bumps = 0, dips = 0;
        for (size_t cy = 0; cy + cell <= 32; cy += cell)
            for (size_t cx = 0; cx + cell <= 32; cx += cell) {
                const int average = (heights[cy * stride + cx] + heights[cy * stride + cx + cell] +
                                     heights[(cy + cell) * stride + cx] + heights[(cy + cell) * stride + cx + cell]) >>
                                    2;
                const int d = heights[(cy + cell / 2) * stride + cx + cell / 2] - average;
                (d > 0 ? bumps : dips) += d > 0 ? d : -d;
            }
        EXPECT_EQ(metrics.bumps[k], bumps) << k;
        EXPECT_EQ(metrics.dips[k], dips) << k;
    }
}

} // namespace
} // namespace terrain_test
