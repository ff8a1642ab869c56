// The geometry every terrain shares: the tile vertex buffers (grid positions
// of every block of a tile at every level) and the block index cache (a
// strip for every own level and neighbour levels), read back from what the
// headless device was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "common/qlr_memory.h"
#include "marks.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "terrain/qlr_blockrenderinfo.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "terrain_fixture.h"

using namespace terrain_test;
namespace gfx = plat::gfx9;

namespace {

struct GeometryTest : ::testing::Test {
    qlr::IRenderer* renderer = nullptr;
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        renderer->SetCurrent();
        renderer->GetDXDevice()->SetCallLogCapacity(4096);
        renderer->GetDXDevice()->ClearRecords();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->Release();
    }
    std::vector<gfx::CallRecord> Calls(gfx::Call call) const
    {
        std::vector<gfx::CallRecord> out;
        for (const gfx::CallRecord& c : renderer->GetDXDevice()->GetCallLog())
            if (c.call == call)
                out.push_back(c);
        return out;
    }
};

// Twice the signed area of the triangles of a strip (odd triangles flipped
// back), over the grid of a level; degenerate triangles add nothing.
struct StripArea {
    long long area = 0;
    int flipped = 0; // triangles facing the other way
};

StripArea AreaOf(const uint16_t* strip, uint count, uint side)
{
    StripArea out;
    for (uint i = 2; i < count; ++i) {
        const int ax = strip[i - 2] % side, ay = strip[i - 2] / side;
        const int bx = strip[i - 1] % side, by = strip[i - 1] / side;
        const int cx = strip[i] % side, cy = strip[i] / side;
        long long cross = static_cast<long long>(bx - ax) * (cy - ay) - static_cast<long long>(by - ay) * (cx - ax);
        if (i % 2)
            cross = -cross;
        if (cross > 0)
            ++out.flipped;
        out.area -= cross;
    }
    return out;
}

} // namespace

TEST_F(GeometryTest, TileBuffersHoldEveryLevelOfEveryBlock)
{
    TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
    struct Case {
        uint blocksPerTile;
        uint stride;
    };
    // 1493 x 36 vertices fit 16-bit positions; 1493 x 49 do not.
    for (const Case& c : {Case{6, 4}, Case{7, 8}}) {
        SCOPED_TRACE(c.blocksPerTile);
        renderer->GetDXDevice()->ClearRecords();
        ASSERT_GE(buffers.Acquire(c.blocksPerTile), 0);
        const auto created = Calls(gfx::Call::CreateVertexBuffer);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].args[0], 1493u * c.blocksPerTile * c.blocksPerTile * c.stride);
        VertexBuffer* vb = buffers.GetBuffer(c.blocksPerTile);
        ASSERT_TRUE(vb);
        EXPECT_EQ(vb->GetStride(), c.stride);
        EXPECT_EQ(buffers.Find(c.blocksPerTile)->shortPositions, c.stride == 4);
        // Block (row 2, column 1) at level 3 starts at its offset with the
        // tile position (32, 64) and steps by 4 quads.
        const uint at = buffers.GetOffset(c.blocksPerTile, 2, 1, 3);
        const void* data = vb->Lock(at, 10, 0);
        ASSERT_TRUE(data);
        float got[4];
        if (c.stride == 4) {
            const auto* s = static_cast<const int16_t*>(data);
            for (int i = 0; i < 4; ++i)
                got[i] = s[i];
        } else {
            std::memcpy(got, data, sizeof got);
        }
        vb->Unlock();
        EXPECT_EQ(got[0], 32.0f);
        EXPECT_EQ(got[1], 64.0f);
        EXPECT_EQ(got[2], 36.0f);
        EXPECT_EQ(got[3], 64.0f);
    }
    // A second holder shares the entry; the last release destroys it.
    EXPECT_GE(buffers.Acquire(6), 0);
    EXPECT_TRUE(Calls(gfx::Call::CreateVertexBuffer).size() == 1u);
    buffers.Release(6);
    EXPECT_TRUE(buffers.Find(6));
    buffers.Release(6);
    buffers.Release(7);
    EXPECT_FALSE(buffers.Find(6));
    EXPECT_FALSE(buffers.Find(7));
    EXPECT_EQ(buffers.GetEntryCount(), 0u);
}

TEST_F(GeometryTest, OffsetTableFollowsTheFillOrder)
{
    TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
    ASSERT_GE(buffers.Acquire(2), 0);
    EXPECT_EQ(buffers.GetOffset(2, 0, 0, 1), 0u);
    EXPECT_EQ(buffers.GetOffset(2, 0, 0, 2), 33u * 33u);
    EXPECT_EQ(buffers.GetOffset(2, 0, 0, 5), 33u * 33 + 17 * 17 + 9 * 9 + 5 * 5);
    EXPECT_EQ(buffers.GetOffset(2, 0, 1, 1), 1493u);
    EXPECT_EQ(buffers.GetOffset(2, 1, 0, 1), 2986u);
    buffers.Release(2);
}

TEST_F(GeometryTest, ATerrainHoldsTheSharedGeometryWhileSized)
{
    {
        HeightGrid grid(nullptr, 224, 224, 1.0f); // 6 blocks a tile
        ASSERT_EQ(grid->GetTileBuffersKey(), 6u);
        EXPECT_EQ(TerrainTileBuffers::Get().Find(6)->refs, 1);
        EXPECT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_BLOCKS);
        HeightGrid other(nullptr, 224, 224, 1.0f);
        EXPECT_EQ(TerrainTileBuffers::Get().Find(6)->refs, 2);
        EXPECT_EQ(TerrainBlock::m_iCacheLoaded, 2);
        EXPECT_EQ(Calls(gfx::Call::CreateIndexBuffer).size(), 1u);
    }
    EXPECT_FALSE(TerrainTileBuffers::Get().Find(6));
    EXPECT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_NONE);
    EXPECT_FALSE(TerrainBlock::m_pIndexBufferCache);
}

TEST_F(GeometryTest, ADeviceThatRemakesTheBufferGetsItRefilled)
{
    TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
    ASSERT_GE(buffers.Acquire(1), 0);
    VertexBuffer* vb = buffers.GetBuffer(1);
    ASSERT_TRUE(vb);
    // Wipe the contents and give the buffer a new generation, as a device
    // that made it anew would.
    vb->IncrementID();
    void* data = vb->Lock(0, 0, 0);
    ASSERT_TRUE(data);
    std::memset(data, 0x7F, vb->GetSize());
    vb->Unlock();
    ASSERT_NE(vb->GetID(), buffers.Find(1)->filledId);
    ASSERT_TRUE(marks::SameBuffer(buffers.GetBuffer(1), vb));
    const auto* s = static_cast<const int16_t*>(vb->Lock(1, 1, 0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 0);
    vb->Unlock();
    buffers.Release(1);
}

TEST_F(GeometryTest, FlushTrimsTheSpareRoom)
{
    TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
    for (uint b = 1; b <= 13; ++b)
        ASSERT_GE(buffers.Acquire(b), 0);
    for (uint b = 1; b <= 12; ++b)
        buffers.Release(b);
    ASSERT_EQ(buffers.GetEntryCount(), 1u);
    const uint spare = buffers.GetCapacity() - 1;
    ASSERT_GT(spare, 10u);
    buffers.Flush(0);
    EXPECT_EQ(buffers.GetCapacity(), 1u);
    EXPECT_EQ(buffers.Find(13)->refs, 1);
    buffers.Release(13);
    EXPECT_GT(buffers.GetCapacity(), 0u);
    // An empty list gives its storage back at any level.
    buffers.Flush(5);
    EXPECT_EQ(buffers.GetCapacity(), 0u);
    // The list is one of the memory manager's flushable objects.
    bool listed = false;
    for (FlushableObject* o = MemoryManager::GetFlushableObjects(); o; o = o->GetNextFlushableObject())
        listed |= o == &buffers;
    EXPECT_TRUE(listed);
}

TEST_F(GeometryTest, IndexCacheRecordsAndLevelStarts)
{
    TerrainBlock::InitBlocksCache(32);
    ASSERT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_BLOCKS);
    EXPECT_EQ(TerrainBlock::m_iBlocksCacheRecords, 979u);
    const uint starts[] = {0, 625, 881, 962, 978};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(TerrainBlock::m_pBlocksCacheMainIndex[k], starts[k - 1]) << k;
    for (uint r = 0; r < 979; ++r)
        EXPECT_EQ(TerrainBlock::m_pBlocksCacheTable[r].first % 8, 0u) << r;
    // The device buffer holds the same indices as the memory copy.
    const auto created = Calls(gfx::Call::CreateIndexBuffer);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args[0], TerrainBlock::m_iIndexBufferCacheCount * 2u);
    IndexBuffer* ib = TerrainBlock::m_pIndexBufferCache;
    ASSERT_TRUE(ib);
    const void* data = ib->Lock(0, 0, 0);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::memcmp(data, TerrainBlock::m_pIndexBufferCacheTemp, TerrainBlock::m_iIndexBufferCacheCount * 2),
              0);
    ib->Unlock();
    // A second user shares it; the cache goes with the last.
    TerrainBlock::InitBlocksCache(32);
    EXPECT_EQ(Calls(gfx::Call::CreateIndexBuffer).size(), 1u);
    TerrainBlock::ReleaseCache();
    EXPECT_TRUE(TerrainBlock::m_pIndexBufferCache);
    TerrainBlock::ReleaseCache();
    EXPECT_FALSE(TerrainBlock::m_pIndexBufferCache);
    EXPECT_FALSE(TerrainBlock::m_pBlocksCacheTable);
    EXPECT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_NONE);
}

TEST_F(GeometryTest, ComputeIBOffsetPicksTheRecordOfTheNeighbours)
{
    TerrainBlock::InitBlocksCache(32);
    const auto record = [](uint r) { return TerrainBlock::m_pBlocksCacheTable[r]; };
    struct Case {
        int own, left, right, top, bottom;
        uint record;
    };
    const Case cases[] = {
        {3, 3, 3, 3, 3, 881},
        {3, 2, 1, 3, 2, 881},             // finer neighbours count as the own level
        {3, 4, 3, 3, 3, 882},             // left varies fastest
        {3, 3, 3, 4, 3, 881 + 3},         // top by d = 3
        {3, 3, 4, 3, 3, 881 + 9},         // right by d^2
        {3, 3, 3, 3, 5, 881 + 2 * 27},    // bottom by d^3
        {1, 5, 5, 5, 5, 624},             // the last of level 1
        {5, 5, 5, 5, 5, 978},
    };
    for (const Case& c : cases) {
        BlockRenderInfo info;
        info.lod = c.own;
        TerrainBlock::ComputeIBOffset(info, c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(info.firstIndex, record(c.record).first) << c.record;
        EXPECT_EQ(info.indexCount, record(c.record).count) << c.record;
    }
    TerrainBlock::ReleaseCache();
}

TEST(TerrainStripTest, FullStripsCoverTheirLevel)
{
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const uint n = 32u >> (k - 1);
        std::vector<uint16_t> strip(4096, 0xFFFF);
        uint16_t* out = strip.data();
        TerrainBlock::GenerateBlockStripFull(k, 32, out);
        const uint count = static_cast<uint>(out - strip.data());
        EXPECT_EQ(count, 1 + 2 * n * (n + 2));
        EXPECT_EQ(count, TerrainBlock::FullStripLength(k));
        for (uint i = 0; i < count; ++i)
            ASSERT_LE(strip[i], (n + 1) * (n + 1) - 1) << i;
        const StripArea a = AreaOf(strip.data(), count, n + 1);
        EXPECT_EQ(a.flipped, 0);
        EXPECT_EQ(a.area, 2ll * n * n);
    }
    // The coarsest: 3 x 3 vertices, 17 indices.
    std::vector<uint16_t> strip(32);
    uint16_t* out = strip.data();
    TerrainBlock::GenerateBlockStripFull(5, 32, out);
    EXPECT_EQ(out - strip.data(), 17);
    const std::vector<uint16_t> expect = {0, 3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5, 5, 5};
    EXPECT_EQ(std::vector<uint16_t>(strip.begin(), strip.begin() + 17), expect);
}

TEST(TerrainStripTest, StitchedStripsMeetCoarserNeighboursOnly)
{
    std::vector<uint16_t> strip(4096);
    // Every combination the cache holds: one strip of the same winding that
    // covers the block once, with the edges of coarser neighbours using
    // only their vertices.
    for (int k = 1; k <= 5; ++k)
        for (int b = k; b <= 5; ++b)
            for (int r = k; r <= 5; ++r)
                for (int t = k; t <= 5; ++t)
                    for (int l = k; l <= 5; ++l) {
                        const uint n = 32u >> (k - 1);
                        const uint side = n + 1;
                        uint16_t* out = strip.data();
                        TerrainBlock::GenerateBlockStrip(k, b, r, t, l, 32, out);
                        const uint count = static_cast<uint>(out - strip.data());
                        const StripArea a = AreaOf(strip.data(), count, side);
                        ASSERT_EQ(a.flipped, 0) << k << b << r << t << l;
                        ASSERT_EQ(a.area, 2ll * n * n) << k << b << r << t << l;
                        for (uint i = 0; i < count; ++i) {
                            const uint x = strip[i] % side, y = strip[i] / side;
                            ASSERT_LT(strip[i], side * side);
                            const auto onGrid = [](uint p, int d) { return p % (1u << d) == 0; };
                            if (y == 0) {
                                ASSERT_TRUE(onGrid(x, b - k));
                            }
                            if (y == n) {
                                ASSERT_TRUE(onGrid(x, t - k));
                            }
                            if (x == 0) {
                                ASSERT_TRUE(onGrid(y, l - k));
                            }
                            if (x == n) {
                                ASSERT_TRUE(onGrid(y, r - k));
                            }
                        }
                    }
    // A level-1 block with a bottom neighbour two levels coarser: its edge
    // vertices 0 ... 4 go to 0, 0, 4, 4, 4.
    uint16_t* out = strip.data();
    TerrainBlock::GenerateBlockStrip(1, 3, 1, 1, 1, 32, out);
    std::vector<uint> bottom;
    for (uint i = 1; i + 1 < 12; i += 2)
        bottom.push_back(strip[i + 1]); // the pairs (x, 1), (x, 0)
    EXPECT_EQ(bottom, (std::vector<uint>{0, 0, 4, 4, 4}));
}

TEST(TerrainStripTest, CopyIndicesAddsTheBase)
{
    const uint16_t source[] = {0, 3, 7};
    uint16_t target[4] = {};
    uint16_t* out = target;
    TerrainBlock::CopyIndices(out, source, 3, 100);
    EXPECT_EQ(out, target + 3);
    EXPECT_EQ(target[0], 100);
    EXPECT_EQ(target[2], 107);
}

TEST(TerrainStripTest, SmallCachePiecesMakeABlockForAnyNeighbours)
{
    LogCapture log;
    TerrainBlock::ComputeStripCache(32); // the block index cache is the one in use
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "0 The full cache of indices is used, small cache creating disabled..."}));
    EXPECT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_NONE);

    TerrainBlock::SetPreferredCache(TerrainBlock::CACHE_SMALL);
    TerrainBlock::ComputeStripCache(32);
    TerrainBlock::InitBlocksCache(32);
    EXPECT_EQ(log.lines.back(), "0 The small cache of indices is used, large cache creating disabled...");
    ASSERT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_SMALL);
    using Getter = const uint16_t* (*)(int, int, uint&);
    const Getter bands[4] = {TerrainBlock::GetBottomLODStripCache, TerrainBlock::GetRightLODStripCache,
                             TerrainBlock::GetTopLODStripCache, TerrainBlock::GetLeftLODStripCache};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const uint n = 32u >> (k - 1);
        const uint side = n + 1;
        uint count = 0;
        const uint16_t* full = TerrainBlock::GetFullStripCache(k, count);
        ASSERT_TRUE(full);
        EXPECT_EQ(count, TerrainBlock::FullStripLength(k));
        const uint16_t* middle = TerrainBlock::GetMiddleStripCache(k, count);
        StripArea inner = AreaOf(middle, count, side);
        EXPECT_EQ(inner.flipped, 0);
        EXPECT_EQ(inner.area, n > 2 ? 2ll * (n - 2) * (n - 2) : 0ll);
        // The full edge bands are the bands for neighbours at the own level.
        uint a = 0, b = 0;
        EXPECT_EQ(TerrainBlock::GetBottomFullStripCache(k, a), TerrainBlock::GetBottomLODStripCache(k, k, b));
        EXPECT_EQ(TerrainBlock::GetLeftFullStripCache(k, a), TerrainBlock::GetLeftLODStripCache(k, 1, b));
        // Each band covers a quarter of the ring whatever its neighbour,
        // and meets a coarser neighbour on its vertices only.
        for (uint edge = 0; edge < 4; ++edge)
            for (int neighbour = k; neighbour <= 5; ++neighbour) {
                const uint16_t* band = bands[edge](k, neighbour, count);
                ASSERT_TRUE(band);
                const StripArea ring = AreaOf(band, count, side);
                EXPECT_EQ(ring.flipped, 0) << edge << neighbour;
                EXPECT_EQ(ring.area * 4 + inner.area, 2ll * n * n) << edge << neighbour;
                for (uint i = 0; i < count; ++i) {
                    const uint x = band[i] % side, y = band[i] / side;
                    const uint along = edge % 2 ? y : x;
                    const bool outer = edge == 0 ? y == 0 : edge == 1 ? x == n : edge == 2 ? y == n : x == 0;
                    if (outer) {
                        EXPECT_EQ(along % (1u << (neighbour - k)), 0u) << edge << neighbour;
                    }
                }
            }
    }
    TerrainBlock::ReleaseCache();
    TerrainBlock::ReleaseCache();
    EXPECT_EQ(TerrainBlock::m_UsedCache, TerrainBlock::CACHE_NONE);
    EXPECT_FALSE(TerrainBlock::m_pCache);
    TerrainBlock::SetPreferredCache(TerrainBlock::CACHE_BLOCKS);
}

namespace {

// What the triangles of a level-1 strip cover: twice the area each quad
// gets (2 for a covered quad), and the triangles facing the other way or
// reaching over more than one quad.
struct QuadCover {
    int area[32][32] = {};
    int flipped = 0;
    int stray = 0;
};

QuadCover CoverOf(const uint16_t* strip, uint count)
{
    QuadCover out;
    for (uint i = 2; i < count; ++i) {
        const int x[3] = {strip[i - 2] % 33, strip[i - 1] % 33, strip[i] % 33};
        const int y[3] = {strip[i - 2] / 33, strip[i - 1] / 33, strip[i] / 33};
        long long cross = static_cast<long long>(x[1] - x[0]) * (y[2] - y[0]) -
                          static_cast<long long>(y[1] - y[0]) * (x[2] - x[0]);
        if (i % 2)
            cross = -cross;
        if (cross == 0)
            continue;
        if (cross > 0)
            ++out.flipped;
        const int x0 = std::min({x[0], x[1], x[2]}), y0 = std::min({y[0], y[1], y[2]});
        if (std::max({x[0], x[1], x[2]}) - x0 != 1 || std::max({y[0], y[1], y[2]}) - y0 != 1 || x0 > 31 || y0 > 31) {
            ++out.stray;
            continue;
        }
        out.area[y0][x0] -= static_cast<int>(cross);
    }
    return out;
}

// The cover of the full hole run as it stands. The run is fetched in a
// statement of its own: as two arguments of one call, the length would be
// read in an order the language leaves open, and g++ reads it before the
// call that sets it.
QuadCover FullRunCover()
{
    uint count = 0;
    const uint16_t* run = TerrainBlock::GetStripHoleFullCache(count);
    return CoverOf(run, count);
}

struct HoleStripTest : ::testing::Test {
    void SetUp() override
    {
        block.EnableHoles();
        ASSERT_TRUE(block.HolesEnabled());
    }
    void TearDown() override
    {
        // Disabling holes frees the shared buffer.
        block.DisableHoles();
        EXPECT_EQ(TerrainBlock::m_pHoleStripBuffer, nullptr);
    }
    HeightGrid grid{nullptr, 32, 32, 1.0f};
    TerrainBlock& block = *grid->GetBlock(0u, 0u);
};

} // namespace

TEST_F(HoleStripTest, RunsLeaveOutTheHoleQuadsAndKeepTheWinding)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> holes;
    };
    std::vector<std::pair<int, int>> checker, rowEnd, fullRow, column;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 2)
                checker.push_back({x, y});
    for (int x = 28; x < 32; ++x)
        rowEnd.push_back({x, 3});
    for (int x = 0; x < 32; ++x)
        fullRow.push_back({x, 9});
    for (int y = 0; y < 32; ++y)
        column.push_back({31, y});
    const Case cases[] = {
        {"none", {}},
        {"one inside", {{5, 7}}},
        {"the first quad", {{0, 0}}},
        {"the last four of a row", rowEnd},
        {"a whole row", fullRow},
        {"the right column", column},
        {"corners and edges", {{0, 31}, {31, 0}, {31, 31}, {0, 15}, {15, 0}, {16, 31}}},
        {"every other quad", checker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint mask[32] = {};
        for (const auto& h : c.holes)
            mask[h.second] |= 1u << h.first;
        block.SetHoles(mask);
        const auto isHole = [&](int x, int y) { return (mask[y] >> x) & 1u; };
        struct Run {
            const uint16_t* (*get)(uint&);
            int x0, x1, y0, y1; // the quads the run stands for
        };
        const Run runs[] = {
            {TerrainBlock::GetStripHoleFullCache, 0, 32, 0, 32},   {TerrainBlock::GetStripHoleMiddleCache, 1, 31, 1, 31},
            {TerrainBlock::GetStripHoleBottomCache, 0, 32, 0, 1},  {TerrainBlock::GetStripHoleTopCache, 0, 32, 31, 32},
            {TerrainBlock::GetStripHoleLeftCache, 0, 1, 1, 31},    {TerrainBlock::GetStripHoleRightCache, 31, 32, 1, 31},
        };
        int pieces[32][32] = {};
        for (const Run& r : runs) {
            uint count = 0;
            const uint16_t* run = r.get(count);
            ASSERT_TRUE(run);
            ASSERT_GT(count, 0u);
            EXPECT_GE(run, TerrainBlock::m_pHoleStripBuffer);
            EXPECT_LE(run + count, TerrainBlock::m_pHoleStripBuffer + TerrainBlock::HOLE_BUFFER_INDICES);
            const QuadCover cover = CoverOf(run, count);
            EXPECT_EQ(cover.flipped, 0) << r.x0 << "," << r.y0;
            EXPECT_EQ(cover.stray, 0) << r.x0 << "," << r.y0;
            const bool full = r.get == TerrainBlock::GetStripHoleFullCache;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                    const int want = inside && !isHole(x, y) ? 2 : 0;
                    ASSERT_EQ(cover.area[y][x], want) << "quad " << x << "," << y << " run " << r.x0 << "," << r.y0;
                    if (!full)
                        pieces[y][x] += cover.area[y][x];
                }
        }
        // The middle and the four edges together make the block.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(pieces[y][x], isHole(x, y) ? 0 : 2) << x << "," << y;
        // Without holes the full run is the full level-1 strip.
        if (c.holes.empty()) {
            std::vector<uint16_t> strip(4096);
            uint16_t* out = strip.data();
            TerrainBlock::GenerateBlockStripFull(1, 32, out);
            uint count = 0;
            const uint16_t* run = TerrainBlock::GetStripHoleFullCache(count);
            ASSERT_EQ(count, static_cast<uint>(out - strip.data()));
            EXPECT_TRUE(std::equal(run, run + count, strip.data()));
        }
        // The interior run starts at vertex (1, 2) (index 67) before its first
        // pair, which starts there too; a hole at the block's first quad
        // adds no third copy (that would turn the interior over).
        uint count = 0;
        const uint16_t* middle = TerrainBlock::GetStripHoleMiddleCache(count);
        EXPECT_EQ(middle[0], 67);
        EXPECT_EQ(middle[1], 67);
        EXPECT_EQ(middle[2], 34);
    }
}

TEST_F(HoleStripTest, EachHoleChangeRewritesTheRunsAndTheFullRunHasItsPrefixedForm)
{
    block.SetHole(4, 4);
    EXPECT_EQ(FullRunCover().area[4][4], 0);
    block.ResetHole(4, 4);
    EXPECT_EQ(FullRunCover().area[4][4], 2);
    block.SetHoleOffline(6, 6); // the bit only: the runs stay
    EXPECT_EQ(FullRunCover().area[6][6], 2);
    block.RebuildHoleCache();
    EXPECT_EQ(FullRunCover().area[6][6], 0);
    EXPECT_EQ(block.GetHolePositionFlags(), 0x1u);

    uint count = 0;
    ASSERT_TRUE(TerrainBlock::GetStripHoleFullCache(count));

    std::vector<uint16_t> out(count + 8, 0xFFFF);
    uint16_t* p = out.data();
    EXPECT_EQ(TerrainBlock::GenerateFullStripHoleCache2(p), static_cast<int>(count) + 1);
    EXPECT_EQ(p - out.data(), static_cast<long>(count) + 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_TRUE(std::equal(out.begin() + 3, out.begin() + 3 + count, TerrainBlock::GetStripHoleFullCache(count)));
    uint16_t* q = out.data();
    EXPECT_EQ(TerrainBlock::GenerateConnectedStripHoleCache2(q), -2);
    EXPECT_EQ(q, out.data());

    // Enabling holes again forgets the runs; the buffer stays for the next.
    block.EnableHoles();
    EXPECT_EQ(TerrainBlock::GetStripHoleFullCache(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(TerrainBlock::m_pHoleStripBuffer, nullptr);
}
