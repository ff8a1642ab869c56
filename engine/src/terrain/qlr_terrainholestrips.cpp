// The hole strips: the level-1 strips of a block with its hole quads left
// out, written for the block whose holes changed last into one buffer that
// all blocks share. A line of quads is walked like a row of the full strip,
// one pair of indices a vertex column; the first hole quad of a run of
// holes closes the strip with its pair and a repeated index, the next quad
// that is no hole restarts it with a repeated index before its pair, so
// every triangle left keeps the full strip's winding.
#include <cstring>

#include "common/qlr_memory.h"
#include "terrain/qlr_terrainblock.h"

namespace qlr {

TerrainBlock::HoleCache TerrainBlock::m_HoleCache = {};
uint16_t* TerrainBlock::m_pHoleStripBuffer = nullptr;

namespace {

constexpr uint kHoleGrid = TerrainBlock::VERTICES; // vertices on a side

uint16_t HoleVertex(uint x, uint y)
{
    return static_cast<uint16_t>(y * kHoleGrid + x);
}

// One line of quads i = first ... last - 1 between the pairs of columns
// first ... last; pair(i) gives the two indices of column i and hole(i)
// whether quad i is a hole. Answers whether the line ended inside a hole
// (its closing repeat already written).
template <class Pair, class Hole>
bool WriteHoleLine(uint16_t*& p, uint first, uint last, Pair pair, Hole hole)
{
    bool inHole = false;
    for (uint i = first; i < last; ++i) {
        const bool isHole = hole(i);
        if (isHole && !inHole) {
            pair(p, i);
            *p = p[-1];
            ++p;
            inHole = true;
        } else if (!isHole) {
            if (inHole) {
                uint16_t* start = p;
                pair(p, i);
                // The restart: the pair's first index repeated before it.
                const uint16_t a = start[0];
                const uint16_t b = start[1];
                start[0] = a;
                start[1] = a;
                *p++ = b;
                inHole = false;
            } else {
                pair(p, i);
            }
        }
    }
    if (!inHole)
        pair(p, last);
    return inHole;
}

} // namespace

bool TerrainBlock::GetStripHoleCache()
{
    if (!m_pHoleStripBuffer) {
        m_pHoleStripBuffer = static_cast<uint16_t*>(MemoryManager::Alloc(HOLE_BUFFER_INDICES * sizeof(uint16_t)));
        if (!m_pHoleStripBuffer) {
            ClearHoleCache();
            return false;
        }
    }
    // The mask's bit in place (x and y stay within the block here).
    const uint* mask = m_pHoleMask;
    const auto hole = [mask](uint x, uint y) { return mask && (mask[y] >> x & 1u) != 0; };
    uint16_t* const begin = m_pHoleStripBuffer;
    uint16_t* p = begin;
    const auto store = [&](HoleRun run, const uint16_t* start) {
        m_HoleCache.runs[run] = start;
        m_HoleCache.counts[run] = static_cast<uint>(p - start);
    };
    constexpr uint n = QUADS;

    // Rows of quads from row `y0` to `y1` (exclusive), columns x0 ... x1
    // (exclusive), joined as in the full strip.
    const auto rows = [&](uint x0, uint x1, uint y0, uint y1) {
        for (uint y = y0; y < y1; ++y) {
            const bool endedInHole = WriteHoleLine(
                p, x0, x1,
                [y](uint16_t*& q, uint x) {
                    *q++ = HoleVertex(x, y + 1);
                    *q++ = HoleVertex(x, y);
                },
                [&](uint x) { return hole(x, y); });
            // The joint to the next row; a row that ended in a hole has its
            // repeat written already.
            const uint16_t last = p[-1];
            if (!endedInHole)
                *p++ = last;
            *p++ = y + 1 < y1 ? HoleVertex(x0, y + 2) : last;
        }
    };

    uint16_t* start = p;
    *p++ = 0;
    rows(0, n, 0, n);
    store(RUN_FULL, start);

    // The interior starts on vertex (1, 2) once, whatever the corner quad
    // holds: a second copy would turn every interior triangle the other way.
    start = p;
    *p++ = HoleVertex(1, 2);
    rows(1, n - 1, 1, n - 1);
    store(RUN_MIDDLE, start);

    // The bottom and top rows whole.
    start = p;
    *p++ = HoleVertex(0, 0);
    rows(0, n, 0, 1);
    store(RUN_BOTTOM, start);

    // The right and left columns between them, walked upwards with the
    // left vertex of each pair first (the full strip's winding).
    const auto column = [&](uint x) {
        *p++ = HoleVertex(x + 1, 1);
        const bool endedInHole = WriteHoleLine(
            p, 1, n - 1,
            [x](uint16_t*& q, uint y) {
                *q++ = HoleVertex(x, y);
                *q++ = HoleVertex(x + 1, y);
            },
            [&](uint y) { return hole(x, y); });
        const uint16_t last = p[-1];
        if (!endedInHole)
            *p++ = last;
        *p++ = last;
    };
    start = p;
    column(n - 1);
    store(RUN_RIGHT, start);

    start = p;
    *p++ = HoleVertex(0, n - 1);
    rows(0, n, n - 1, n);
    store(RUN_TOP, start);

    start = p;
    column(0);
    store(RUN_LEFT, start);
    return true;
}

const uint16_t* TerrainBlock::GetStripHoleRun(HoleRun run, uint& count)
{
    count = m_HoleCache.counts[run];
    return m_HoleCache.runs[run];
}

// clang-format off
const uint16_t* TerrainBlock::GetStripHoleFullCache(uint& count) { return GetStripHoleRun(RUN_FULL, count); }
const uint16_t* TerrainBlock::GetStripHoleMiddleCache(uint& count) { return GetStripHoleRun(RUN_MIDDLE, count); }
const uint16_t* TerrainBlock::GetStripHoleBottomCache(uint& count) { return GetStripHoleRun(RUN_BOTTOM, count); }
const uint16_t* TerrainBlock::GetStripHoleRightCache(uint& count) { return GetStripHoleRun(RUN_RIGHT, count); }
const uint16_t* TerrainBlock::GetStripHoleTopCache(uint& count) { return GetStripHoleRun(RUN_TOP, count); }
const uint16_t* TerrainBlock::GetStripHoleLeftCache(uint& count) { return GetStripHoleRun(RUN_LEFT, count); }
// clang-format on

int TerrainBlock::GenerateFullStripHoleCache2(uint16_t*& out)
{
    uint count = 0;
    const uint16_t* run = GetStripHoleFullCache(count);
    for (int i = 0; i < 3; ++i)
        *out++ = 0;
    if (run && count) {
        std::memcpy(out, run, count * sizeof(uint16_t));
        out += count;
    }
    return static_cast<int>(count + 3) - 2;
}

int TerrainBlock::GenerateConnectedStripHoleCache2(uint16_t*&)
{
    return -2;
}

void TerrainBlock::ClearHoleCache()
{
    m_HoleCache = HoleCache{};
}

void TerrainBlock::ReleaseHoleCache()
{
    ClearHoleCache();
    MemoryManager::Free(m_pHoleStripBuffer);
    m_pHoleStripBuffer = nullptr;
}

} // namespace qlr
