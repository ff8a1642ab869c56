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
uint16_t* TerrainBlock::m_pCache = nullptr;
TerrainBlock::CacheRecord* TerrainBlock::m_pStripCache = nullptr;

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

// Slots of the small cache per level: full, middle, then for each edge
// (bottom, right, top, left) one band per neighbour level 1 ... 5 (those
// finer than the block stay empty).
constexpr uint kSmallSlots = 2 + 4 * 5;

uint SmallSlot(uint edge, int neighbour)
{
    return 2 + edge * 5 + static_cast<uint>(neighbour - 1);
}

// The band between the interior and one edge of a level's grid: the outer
// row (t = 0 ... n, moved onto a neighbour `coarser` levels up) against
// the inner row (t = 1 ... n - 1), in the edge's own frame turned onto the
// grid. Answers the indices written.
uint WriteEdgeBand(uint16_t* out, uint n, uint edge, int coarser)
{
    const auto at = [&](uint t, uint d) {
        uint x = t, y = d;
        switch (edge) {
        case 1: x = n - d, y = t; break;         // right
        case 2: x = n - t, y = n - d; break;     // top
        case 3: x = d, y = n - t; break;         // left
        default: break;                          // bottom
        }
        return static_cast<uint16_t>(y * (n + 1) + x);
    };
    uint16_t* p = out;
    *p++ = at(SnapToCoarser(0, coarser), 0);
    for (uint t = 1; t < n; ++t) {
        *p++ = at(t, 1);
        *p++ = at(SnapToCoarser(t, coarser), 0);
    }
    *p++ = at(n, 0);
    return static_cast<uint>(p - out);
}

// The interior quads (1 ... n - 2 on both axes) as rows joined like the
// full strip; nothing for the coarsest levels without an interior.
uint WriteMiddleStrip(uint16_t* out, uint n)
{
    if (n < 3)
        return 0;
    const auto v = [n](uint x, uint y) { return static_cast<uint16_t>(y * (n + 1) + x); };
    uint16_t* p = out;
    *p++ = v(1, 1);
    for (uint y = 1; y + 1 < n; ++y) {
        for (uint x = 1; x + 1 <= n - 1; ++x) {
            *p++ = v(x, y + 1);
            *p++ = v(x, y);
        }
        *p++ = v(n - 1, y + 1);
        *p++ = v(n - 1, y);
        const uint16_t last = p[-1];
        *p++ = last;
        *p++ = y + 2 < n ? v(1, y + 2) : last;
    }
    return static_cast<uint>(p - out);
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

bool TerrainBlock::InitBlocksCache(uint quads)
{
    if (s_PreferredCache == CACHE_SMALL) {
        LogSeamF(0, "The small cache of indices is used, large cache creating disabled...");
        return false;
    }
    if (m_iCacheLoaded++ > 0)
        return true;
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
        return false;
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
    return true;
}

bool TerrainBlock::ComputeStripCache(uint quads)
{
    if (s_PreferredCache == CACHE_BLOCKS) {
        LogSeamF(0, "The full cache of indices is used, small cache creating disabled...");
        return false;
    }
    if (m_iCacheLoaded++ > 0)
        return true;
    m_iCacheBlockSize = quads;
    m_iMinLOD = COARSEST_LEVEL;
    uint total = 0;
    for (int k = 1; k <= COARSEST_LEVEL; ++k)
        total += kSmallSlots * RoundUp8(StripLength(k));
    m_pStripCache = static_cast<CacheRecord*>(MemoryManager::Alloc(COARSEST_LEVEL * kSmallSlots * sizeof(CacheRecord)));
    m_pCache = static_cast<uint16_t*>(MemoryManager::Alloc16(total * sizeof(uint16_t)));
    if (!m_pStripCache || !m_pCache) {
        MemoryManager::Free(m_pStripCache);
        if (m_pCache)
            MemoryManager::Free16(m_pCache);
        m_pStripCache = nullptr;
        m_pCache = nullptr;
        m_iCacheLoaded = 0;
        LogSeamF(4, "TerrainBlock: no memory for the strip cache");
        return false;
    }
    std::memset(m_pStripCache, 0, COARSEST_LEVEL * kSmallSlots * sizeof(CacheRecord));
    uint position = 0;
    const auto store = [&](int k, uint slot, uint count) {
        m_pStripCache[(k - 1) * kSmallSlots + slot] = CacheRecord{count, position};
        position = RoundUp8(position + count);
    };
    for (int k = 1; k <= COARSEST_LEVEL; ++k) {
        const uint n = StripGridQuads(k);
        uint16_t* out = m_pCache + position;
        GenerateBlockStripFull(k, quads, out);
        store(k, 0, static_cast<uint>(out - (m_pCache + position)));
        store(k, 1, WriteMiddleStrip(m_pCache + position, n));
        for (uint edge = 0; edge < 4; ++edge)
            for (int neighbour = k; neighbour <= COARSEST_LEVEL; ++neighbour)
                store(k, SmallSlot(edge, neighbour), WriteEdgeBand(m_pCache + position, n, edge, neighbour - k));
    }
    m_UsedCache = CACHE_SMALL;
    return true;
}

const uint16_t* TerrainBlock::StripCachePiece(int level, uint slot, uint& count)
{
    count = 0;
    if (m_UsedCache != CACHE_SMALL || level < 1 || level > COARSEST_LEVEL || slot >= kSmallSlots)
        return nullptr;
    const CacheRecord& r = m_pStripCache[(level - 1) * kSmallSlots + slot];
    count = r.count;
    return m_pCache + r.first;
}

const uint16_t* TerrainBlock::GetFullStripCache(int level, uint& count)
{
    return StripCachePiece(level, 0, count);
}

const uint16_t* TerrainBlock::GetMiddleStripCache(int level, uint& count)
{
    return StripCachePiece(level, 1, count);
}

const uint16_t* TerrainBlock::GetBottomFullStripCache(int level, uint& count)
{
    return StripCachePiece(level, SmallSlot(0, level), count);
}

const uint16_t* TerrainBlock::GetRightFullStripCache(int level, uint& count)
{
    return StripCachePiece(level, SmallSlot(1, level), count);
}

const uint16_t* TerrainBlock::GetTopFullStripCache(int level, uint& count)
{
    return StripCachePiece(level, SmallSlot(2, level), count);
}

const uint16_t* TerrainBlock::GetLeftFullStripCache(int level, uint& count)
{
    return StripCachePiece(level, SmallSlot(3, level), count);
}

// A finer neighbour meets the block's own edge vertices.
const uint16_t* TerrainBlock::GetBottomLODStripCache(int level, int neighbour, uint& count)
{
    return StripCachePiece(level, SmallSlot(0, std::clamp(neighbour, level, COARSEST_LEVEL)), count);
}

const uint16_t* TerrainBlock::GetRightLODStripCache(int level, int neighbour, uint& count)
{
    return StripCachePiece(level, SmallSlot(1, std::clamp(neighbour, level, COARSEST_LEVEL)), count);
}

const uint16_t* TerrainBlock::GetTopLODStripCache(int level, int neighbour, uint& count)
{
    return StripCachePiece(level, SmallSlot(2, std::clamp(neighbour, level, COARSEST_LEVEL)), count);
}

const uint16_t* TerrainBlock::GetLeftLODStripCache(int level, int neighbour, uint& count)
{
    return StripCachePiece(level, SmallSlot(3, std::clamp(neighbour, level, COARSEST_LEVEL)), count);
}

void TerrainBlock::ReleaseCache()
{
    if (m_iCacheLoaded <= 0 || --m_iCacheLoaded > 0)
        return;
    if (m_UsedCache == CACHE_SMALL) {
        MemoryManager::Free(m_pStripCache);
        m_pStripCache = nullptr;
        if (m_pCache)
            MemoryManager::Free16(m_pCache);
        m_pCache = nullptr;
    }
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
    ReleaseHoleCache();
}

} // namespace qlr
