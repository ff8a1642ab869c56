// The block index cache: every strip a block can be drawn with, for each
// own level and each combination of coarser-or-equal neighbour levels, in
// one 16-bit index buffer shared by all terrains.
#include <algorithm>
#include <cstring>

#include "core/qlr_logseam.h"
#include "render/qlr_rendbuffer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "terrain/qlr_blockrenderinfo.h"
#include "terrain/qlr_terrainblock.h"

namespace qlr {

TerrainBlock::UsedCache TerrainBlock::m_UsedCache = TerrainBlock::CACHE_NONE;
TerrainBlock::UsedCache TerrainBlock::s_PreferredCache = TerrainBlock::CACHE_BLOCKS;
int TerrainBlock::m_iCacheLoaded = 0;
int TerrainBlock::m_iMinLOD = 5;
TerrainBlock::CacheRecord* TerrainBlock::m_pBlocksCacheTable = nullptr;
uint TerrainBlock::m_iBlocksCacheRecords = 0;
uint TerrainBlock::m_pBlocksCacheMainIndex[TerrainBlock::LOD_LEVELS] = {};
IndexBuffer* TerrainBlock::m_pIndexBufferCache = nullptr;
uint16_t* TerrainBlock::m_pIndexBufferCacheTemp = nullptr;
uint TerrainBlock::m_iIndexBufferCacheCount = 0;
uint TerrainBlock::m_iCacheBlockSize = 0;

namespace {

constexpr int COARSEST_LEVEL = 5;

uint StripGridQuads(int level)
{
    return 32u >> (level - 1);
}

// The edge position p (0 ... n) moved onto the vertices of a neighbour D
// levels coarser; half steps round up.
uint SnapToCoarser(uint p, int coarser)
{
    if (coarser <= 0)
        return p;
    const uint step = 1u << coarser;
    return step * ((p + step / 2) / step);
}

// The strip length of any strip of a level, stitched or not.
uint StripLength(int level)
{
    const uint n = StripGridQuads(level);
    return 1 + 2 * n * (n + 2);
}

uint RoundUp8(uint count)
{
    return (count + 7) & ~7u;
}

} // namespace

uint TerrainBlock::FullStripLength(int level)
{
    return StripLength(level);
}

void TerrainBlock::GenerateBlockStripFull(int level, uint, uint16_t*& out)
{
    GenerateBlockStrip(level, level, level, level, level, 0, out);
}

void TerrainBlock::GenerateBlockStrip(int level, int bottom, int right, int top, int left, uint, uint16_t*& out)
{
    const uint n = StripGridQuads(level);
    const int dBottom = bottom - level;
    const int dRight = right - level;
    const int dTop = top - level;
    const int dLeft = left - level;
    // The vertex (x, y) of the grid with the outer edges moved onto the
    // coarser neighbours' vertices, so that the block has no T-joints with
    // them; the corners stay where they are.
    const auto vertex = [&](uint x, uint y) {
        if (y == 0)
            x = SnapToCoarser(x, dBottom);
        else if (y == n)
            x = SnapToCoarser(x, dTop);
        if (x == 0)
            y = SnapToCoarser(y, dLeft);
        else if (x == n)
            y = SnapToCoarser(y, dRight);
        return static_cast<uint16_t>(y * (n + 1) + x);
    };
    uint16_t* p = out;
    *p++ = 0;
    for (uint y = 0; y < n; ++y) {
        for (uint x = 0; x <= n; ++x) {
            *p++ = vertex(x, y + 1);
            *p++ = vertex(x, y);
        }
        // Two joining indices: the last again, then the first vertex of the
        // next row pair. After the last row the strip closes on its own last
        // vertex rather than naming one beyond the grid.
        const uint16_t last = p[-1];
        *p++ = last;
        *p++ = y + 1 < n ? vertex(0, y + 2) : last;
    }
    out = p;
}

void TerrainBlock::CopyIndices(uint16_t*& out, const uint16_t* source, uint count, uint base)
{
    for (uint i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(source[i] + base);
    out += count;
}

void TerrainBlock::InitBlocksCache(uint quads)
{
    if (s_PreferredCache == CACHE_SMALL) {
        LogSeamF(0, "The small cache of indices is used, large cache creating disabled...");
        return;
    }
    if (m_iCacheLoaded++ > 0)
        return;
    m_iCacheBlockSize = quads;
    m_iMinLOD = COARSEST_LEVEL;
    // The size first: every strip of a level has the same length.
    uint records = 0;
    uint total = 0;
    for (int k = 1; k <= COARSEST_LEVEL; ++k) {
        const uint d = static_cast<uint>(COARSEST_LEVEL + 1 - k);
        records += d * d * d * d;
        total += d * d * d * d * RoundUp8(StripLength(k));
    }
    m_pBlocksCacheTable = static_cast<CacheRecord*>(MemoryManager::Alloc(records * sizeof(CacheRecord)));
    m_pIndexBufferCacheTemp = static_cast<uint16_t*>(MemoryManager::Alloc16(total * sizeof(uint16_t)));
    if (!m_pBlocksCacheTable || !m_pIndexBufferCacheTemp) {
        MemoryManager::Free(m_pBlocksCacheTable);
        if (m_pIndexBufferCacheTemp)
            MemoryManager::Free16(m_pIndexBufferCacheTemp);
        m_pBlocksCacheTable = nullptr;
        m_pIndexBufferCacheTemp = nullptr;
        m_iCacheLoaded = 0;
        LogSeamF(4, "TerrainBlock: no memory for the block index cache");
        return;
    }
    std::memset(m_pIndexBufferCacheTemp, 0, total * sizeof(uint16_t));
    uint record = 0;
    uint position = 0;
    for (int k = 1; k <= COARSEST_LEVEL; ++k) {
        m_pBlocksCacheMainIndex[k] = record;
        for (int bottom = k; bottom <= COARSEST_LEVEL; ++bottom)
            for (int right = k; right <= COARSEST_LEVEL; ++right)
                for (int top = k; top <= COARSEST_LEVEL; ++top)
                    for (int left = k; left <= COARSEST_LEVEL; ++left) {
                        uint16_t* out = m_pIndexBufferCacheTemp + position;
                        if (bottom == k && right == k && top == k && left == k)
                            GenerateBlockStripFull(k, quads, out);
                        else
                            GenerateBlockStrip(k, bottom, right, top, left, quads, out);
                        const uint count = static_cast<uint>(out - (m_pIndexBufferCacheTemp + position));
                        m_pBlocksCacheTable[record].first = position;
                        m_pBlocksCacheTable[record].count = count;
                        ++record;
                        position = RoundUp8(position + count);
                    }
    }
    m_iBlocksCacheRecords = record;
    m_iIndexBufferCacheCount = position;
    m_UsedCache = CACHE_BLOCKS;
    if (g_pRender) {
        m_pIndexBufferCache =
            g_pRender->CreateIndexBuffer(INDEXFORMAT_16, BUFFERUSAGE_WRITEONLY, position, "TerrainBlockIndexCache");
        void* data = m_pIndexBufferCache ? m_pIndexBufferCache->Lock(0, position, 0) : nullptr;
        if (data) {
            std::memcpy(data, m_pIndexBufferCacheTemp, position * sizeof(uint16_t));
            m_pIndexBufferCache->Unlock();
        } else {
            LogSeamF(4, "TerrainBlock: cannot fill the block index cache");
        }
    }
}

void TerrainBlock::ReleaseCache()
{
    if (m_iCacheLoaded <= 0 || --m_iCacheLoaded > 0)
        return;
    if (m_UsedCache == CACHE_BLOCKS) {
        MemoryManager::Free(m_pBlocksCacheTable);
        m_pBlocksCacheTable = nullptr;
        m_iBlocksCacheRecords = 0;
        std::memset(m_pBlocksCacheMainIndex, 0, sizeof(m_pBlocksCacheMainIndex));
        if (m_pIndexBufferCache)
            m_pIndexBufferCache->Release();
        m_pIndexBufferCache = nullptr;
        if (m_pIndexBufferCacheTemp)
            MemoryManager::Free16(m_pIndexBufferCacheTemp);
        m_pIndexBufferCacheTemp = nullptr;
        m_iIndexBufferCacheCount = 0;
    }
    m_UsedCache = CACHE_NONE;
}

void TerrainBlock::ComputeIBOffset(BlockRenderInfo& info, int left, int right, int top, int bottom)
{
    const int k = std::clamp(info.lod, 1, m_iMinLOD);
    if (m_UsedCache != CACHE_BLOCKS) {
        info.firstIndex = info.indexCount = 0;
        return;
    }
    // Finer neighbours count as the block's own level; nothing is coarser
    // than the coarsest level.
    const auto level = [&](int neighbour) { return std::clamp(neighbour, k, m_iMinLOD) - k; };
    const uint d = static_cast<uint>(m_iMinLOD + 1 - k);
    const uint record = m_pBlocksCacheMainIndex[k] + static_cast<uint>(level(left)) +
                        static_cast<uint>(level(top)) * d + static_cast<uint>(level(right)) * d * d +
                        static_cast<uint>(level(bottom)) * d * d * d;
    info.firstIndex = m_pBlocksCacheTable[record].first;
    info.indexCount = m_pBlocksCacheTable[record].count;
}

} // namespace qlr
