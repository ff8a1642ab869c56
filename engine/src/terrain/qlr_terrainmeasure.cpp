// The blocks' bounds and errors, measured block row by block row: after the
// heights are set, or while the data file's heights come in, band after
// band. A terrain of many blocks hands block rows to the engine's job
// threads as well; a block row's measure is the same whoever takes it.
#include <algorithm>
#include <atomic>

#include "core/qlr_jobsplit.h"
#include "files/qlr_iff.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainblockmetrics.h"

namespace qlr {

namespace {

// From this many blocks on, the job threads help.
constexpr uint kSplitBlocks = 256;

// How far the heights have come: the rows in so far, or the end of the
// reading when it failed.
struct HeightArrival {
    explicit HeightArrival(Terrain* t, uint in) : terrain(t), rows(in) {}

    void Arrived(uint count)
    {
        rows.store(count, std::memory_order_release);
        rows.notify_all();
    }
    void Failed()
    {
        failed.store(true, std::memory_order_relaxed);
        Arrived(~0u);
    }
    // Waits until that many rows are in; false when they never will be.
    bool WaitFor(uint count)
    {
        for (uint in = rows.load(std::memory_order_acquire); in < count; in = rows.load(std::memory_order_acquire))
            rows.wait(in, std::memory_order_acquire);
        return !failed.load(std::memory_order_relaxed);
    }

    Terrain* terrain;
    std::atomic<uint> rows;
    std::atomic<bool> failed{false};
};

// The rows that block row by reads: its 32 quads and the row after them.
uint RowsOfBlockRow(uint by)
{
    return (by + 1) * TerrainBlock::QUADS + 1;
}

} // namespace

void Terrain::MeasureBlockRow(uint blockY)
{
    const size_t stride = m_iColumns;
    const uint16_t* row = m_pHeights + static_cast<size_t>(blockY) * TerrainBlock::QUADS * stride;
    for (uint x = 0; x < m_iBlocksX; ++x) {
        TerrainBlockMetrics metrics;
        metrics.Measure(row + static_cast<size_t>(x) * TerrainBlock::QUADS, stride);
        m_Blocks.GetItem(x, blockY)->SetMetrics(metrics);
    }
}

void Terrain::MeasureArrivedRow(void* context, uint blockY)
{
    auto* arrival = static_cast<HeightArrival*>(context);
    if (arrival->WaitFor(RowsOfBlockRow(blockY)))
        arrival->terrain->MeasureBlockRow(blockY);
}

void Terrain::MeasureBlocks()
{
    if (!m_pHeights || m_Blocks.IsEmpty())
        return;
    HeightArrival arrival(this, m_iRows);
    CThreadManager* threads[JobSplit::ENGINE_SLOTS];
    const uint count = m_iBlocksX * m_iBlocksY >= kSplitBlocks ? JobSplit::GetEngineThreads(threads) : 0;
    JobSplit split(m_iBlocksY, &Terrain::MeasureArrivedRow, &arrival, threads, count);
    split.Finish();
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i)
        m_Blocks.GetItem(i)->UpdateWaterLODBias();
}

bool Terrain::ReadHeights(IFFInput& input, uint bytes)
{
    if (!PlaceBlocks())
        return false;
    const uint rowBytes = m_iColumns * static_cast<uint>(sizeof(uint16_t));
    if (!rowBytes || bytes != rowBytes * m_iRows)
        return false;
    HeightArrival arrival(this, 0);
    CThreadManager* threads[JobSplit::ENGINE_SLOTS];
    const uint count = m_iBlocksX * m_iBlocksY >= kSplitBlocks ? JobSplit::GetEngineThreads(threads) : 0;
    JobSplit split(m_iBlocksY, &Terrain::MeasureArrivedRow, &arrival, threads, count);
    auto* bits = reinterpret_cast<char*>(m_pHeights);
    bool ok = true;
    for (uint in = 0; in < m_iRows;) {
        // A band of a block row's 32 rows; the block rows whose rows are all
        // in are measured here unless a helper has taken them.
        const uint rows = std::min(TerrainBlock::QUADS, m_iRows - in);
        const int length = static_cast<int>(rows * rowBytes);
        if (input.Read(bits + static_cast<size_t>(in) * rowBytes, length) != length) {
            ok = false;
            break;
        }
        in += rows;
        arrival.Arrived(in);
        const uint ready = in > TerrainBlock::QUADS ? (in - 1) / TerrainBlock::QUADS : 0;
        while (split.RunNextBelow(ready)) {
        }
    }
    if (!ok)
        arrival.Failed();
    split.Finish();
    if (!ok)
        return false;
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i)
        m_Blocks.GetItem(i)->UpdateWaterLODBias();
    return true;
}

} // namespace qlr
