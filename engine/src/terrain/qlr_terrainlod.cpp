// The front half of a terrain's frame: the visible blocks the world's walk
// hands over, a level of detail for each from its projected error, the
// blocks grouped by tile and the tiles ordered near to far, every block's
// strip stitched to its visible neighbours within the frame's index budget,
// and one strip per tile written into the shared index ring.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_rootbound.h"
#include "render/qlr_rendindexbuffer.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_indexbuffercache.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

float Terrain::m_fSettingDiff = 0.005f;
float Terrain::m_fSettingMaxDiff = 5.0f;
Terrain::_TerrainRenderMode Terrain::m_TerrainRenderMode = Terrain::RENDER_MERGED;

namespace {

// Grass is drawn to at least this distance around the camera, and the
// ground under it at full detail.
constexpr float MIN_GRASS_DISTANCE = 1000.0f;
constexpr float WATER_LOD_BIAS = 0.005f;

// A point through the view and projection (row vectors) with the
// perspective divide.
struct Projector {
    Matrix44 viewProject;
    Vector3 offset; // the terrain's horizontal translation

    Vector3 operator()(const Vector3& p) const
    {
        const Vector4 r = viewProject.TransformRow(Vector4(p + offset, 1.0f));
        const float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
        return Vector3(r.x * inv, r.y * inv, r.z * inv);
    }
};

float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt(SquaredDistance(a, b));
}

// Writes the pointer forward to a 16-byte boundary and 16 bytes beyond it
// when it is not on one already.
uint16_t* AlignWrite(uint16_t* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if ((at & 15u) == 0)
        return p;
    return reinterpret_cast<uint16_t*>((at & ~static_cast<std::uintptr_t>(15)) + 32);
}

} // namespace

bool Terrain::InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask)
{
    // The list is one frame's and stays bounded for a caller that never
    // begins a frame: the first offer of a new frame drops what an earlier
    // frame left, and offers past the block count within one frame are
    // refused.
    if (frame != m_iVisFrame)
        m_VisibleBlocks.Clear();
    else if (m_VisibleBlocks.Count() >= m_Blocks.GetItemsCount())
        return false;
    float level = 0.0f;
    if (!m_bEditorMode && m_pWorld && m_pWorld->GetTerrainWaterLevel(level) &&
        level - m_pWorld->GetTerrainWaterDepthVisibility() > block->GetBoundingBox().max.z)
        return false;
    BlockRenderInfo* info = m_VisibleBlocks.Append();
    if (!info)
        return false;
    block->SetVisIndex(m_VisibleBlocks.Count() - 1);
    *info = BlockRenderInfo();
    info->block = block;
    info->distance = distance;
    block->SetWindEmitters(windMask);
    m_iVisFrame = frame;
    return true;
}

void Terrain::Prepare(MaterialHost*, const ViewFrustum&, uint, uint frame)
{
    LODView view;
    view.view.SetIdentity();
    view.project.SetIdentity();
    if (const MaterialSystem* system = GetMaterialSystem()) {
        view.view = system->GetMatrix(MV_VIEW_MATRIX);
        view.project = system->GetMatrix(MV_PROJECT_MATRIX);
        view.eye = system->GetMatrix(MV_INVVIEW_MATRIX).m[3].XYZ();
        // An orthographic projection keeps w: its last column is (0, 0, 0, 1).
        const Matrix44& p = view.project;
        view.orthographic = p.m[0].w == 0.0f && p.m[1].w == 0.0f && p.m[2].w == 0.0f && p.m[3].w == 1.0f;
    }
    Prepare(view, frame);
}

void Terrain::Prepare(const LODView& view, uint)
{
    ++m_iPrepares;
    if (!m_bReady || m_VisibleBlocks.Count() == 0)
        return;
    if (!m_bWaterBiasApplied) {
        float level = 0.0f;
        if (m_pWorld && m_pWorld->GetTerrainWaterLevel(level))
            for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i) {
                TerrainBlock* block = m_Blocks.GetItem(static_cast<int>(i));
                const AAB& box = block->GetBoundingBox();
                if (box.min.z <= level && level <= box.max.z)
                    block->SetLODBias(WATER_LOD_BIAS);
            }
        m_bWaterBiasApplied = true;
    }
    float grassDistance = 0.0f;
    if (g_pGrassMaterialManager)
        if (const GrassMaterialClass* grass = g_pGrassMaterialManager->GetGrassMaterialClass())
            grassDistance = grass->GetRenderOptions().distance;
    grassDistance = std::max(grassDistance, MIN_GRASS_DISTANCE);
    TestLOD(view, grassDistance);
    SortBlocks();
}

void Terrain::TestLOD(const LODView& view, float grassDistance)
{
    const int maxLevel = GetMaxLevel();
    const bool ortho = view.orthographic;
    Projector project{view.view * view.project, Vector3(m_Translation.x, m_Translation.y, 0.0f)};
    const float maxDetail = m_pMaterials ? m_pMaterials->GetMaxDetailDistance() : 0.0f;
    float boundOf = std::numeric_limits<float>::quiet_NaN(), bound = 0.0f;
    for (BlockRenderInfo& info : m_VisibleBlocks) {
        const TerrainBlock* block = info.block;
        if (ortho) {
            // The block's box measured on screen stands for its distance.
            const AAB& box = block->GetBoundingBox();
            const Vector3 shift(m_Translation.x, m_Translation.y, 0.0f);
            const float s = std::min(Distance(project(box.min - shift), project(box.max - shift)), 1.0f);
            info.distance = maxDetail * (1.0f - s) * 1.5f;
        }
        if (block->IsMaxLOD() || block->HolesEnabled() || grassDistance > info.distance) {
            info.lod = 1;
            continue;
        }
        if (block->GetLOD(static_cast<uint>(maxLevel)).error < m_fSettingMaxDiff) {
            info.lod = maxLevel;
            continue;
        }
        const Vector3 centre = project(block->GetCentre());
        float bias = block->GetLODBias();
        int lowest = 1 + (ortho ? 1 : 0);
        if (ortho && bias > 0.0f) {
            bias *= 10.0f;
            lowest = 1;
        }
        // The error on screen is compared squared, against the bound of
        // the threshold.
        const float threshold = m_fSettingDiff - bias;
        if (!(threshold == boundOf)) {
            boundOf = threshold;
            bound = RootBound(threshold);
        }
        int level = maxLevel;
        while (level > lowest) {
            const TerrainBlock::LODRecord& r = block->GetLOD(static_cast<uint>(level));
            if (SquaredDistance(project(Vector3(r.x, r.y, r.z)), centre) < bound)
                break;
            --level;
        }
        info.lod = level;
    }
}

void Terrain::FillBlockLevels()
{
    if (m_BlockLevels.GetSizeX() != m_iBlocksX || m_BlockLevels.GetSizeY() != m_iBlocksY)
        if (!m_BlockLevels.SetSize(m_iBlocksX, m_iBlocksY))
            return;
    if (m_BlockLevels.GetItemsCount())
        std::memset(m_BlockLevels.GetData(), 1, m_BlockLevels.GetDataSize());
    // A block listed twice holds the level of the entry its index names.
    for (uint i = 0; i < m_VisibleBlocks.Count(); ++i) {
        const TerrainBlock* block = m_VisibleBlocks[i].block;
        if (block->GetVisFrame() == m_iVisFrame && block->GetVisIndex() == i)
            m_BlockLevels.GetItem(block->GetBlockX(), block->GetBlockY()) =
                static_cast<unsigned char>(m_VisibleBlocks[i].lod);
    }
}

void Terrain::SetBlockLevel(uint i, int lod)
{
    BlockRenderInfo& info = m_VisibleBlocks[i];
    info.lod = lod;
    const TerrainBlock* block = info.block;
    if (m_BlockLevels.GetItemsCount() && block->GetVisFrame() == m_iVisFrame && block->GetVisIndex() == i)
        m_BlockLevels.GetItem(block->GetBlockX(), block->GetBlockY()) = static_cast<unsigned char>(lod);
}

void Terrain::ComputeBlockRange(uint i, const uint* offsets)
{
    BlockRenderInfo& info = m_VisibleBlocks[i];
    const TerrainBlock* block = info.block;
    const int x = block->GetBlockX();
    const int y = block->GetBlockY();
    // A neighbour off the grid or not seen this frame counts as the finest
    // level: the edge keeps all its vertices.
    const bool grid = m_BlockLevels.GetSizeX() == m_iBlocksX && m_BlockLevels.GetSizeY() == m_iBlocksY &&
                      m_BlockLevels.GetItemsCount() != 0;
    const unsigned char* levels = grid ? m_BlockLevels.GetData() : nullptr;
    const int columns = static_cast<int>(m_iBlocksX);
    const auto levelOf = [&](int nx, int ny) {
        if (!ValidBlock(nx, ny))
            return 1;
        if (levels)
            return static_cast<int>(levels[nx + ny * columns]);
        const TerrainBlock* n = m_Blocks.GetItem(nx, ny);
        if (!n || n->GetVisFrame() != m_iVisFrame)
            return 1;
        const uint at = n->GetVisIndex();
        if (at >= m_VisibleBlocks.Count() || m_VisibleBlocks[at].block != n)
            return 1;
        return m_VisibleBlocks[at].lod;
    };
    TerrainBlock::ComputeIBOffset(info, levelOf(x - 1, y), levelOf(x + 1, y), levelOf(x, y + 1), levelOf(x, y - 1));
    if (offsets) {
        const uint bpt = m_iBlocksPerTile ? m_iBlocksPerTile : 1;
        uint column = static_cast<uint>(x), row = static_cast<uint>(y);
        // Tiles hold a power of two of blocks a side but for odd sizes.
        if ((bpt & (bpt - 1)) == 0) {
            column &= bpt - 1;
            row &= bpt - 1;
        } else {
            column %= bpt;
            row %= bpt;
        }
        const uint slot = (row * bpt + column) * 5u + static_cast<uint>(info.lod - 1);
        info.vertexOffset = static_cast<int>(offsets[slot]);
    } else {
        info.vertexOffset = 0;
    }
}

void Terrain::SortBlocks()
{
    // 1. the tile passes, in the order their first blocks came
    m_iTilePassCount = 0;
    m_TileSort.Clear();
    const uint count = m_VisibleBlocks.Count();
    for (uint i = 0; i < count; ++i) {
        const BlockRenderInfo& info = m_VisibleBlocks[i];
        const uint tileNumber = info.block->GetTileNumber();
        if (tileNumber >= m_Tiles.GetItemsCount())
            continue;
        RenderTile& tile = m_Tiles.GetItem(static_cast<int>(tileNumber));
        // The tile's pass is one of this sort's: a second Prepare in the
        // same frame finds the stamps of the first, whose passes are gone.
        const bool listed = tile.frame == m_iVisFrame && tile.pass < m_iTilePassCount &&
                            m_TilePasses[tile.pass].tile == tileNumber;
        if (!listed) {
            tile.frame = m_iVisFrame;
            tile.pass = m_iTilePassCount;
            if (m_TilePasses.Count() <= m_iTilePassCount && m_TilePasses.Insert(RenderTilePass()) < 0)
                continue;
            RenderTilePass& pass = m_TilePasses[m_iTilePassCount];
            pass.blocks.Clear();
            pass.tile = tileNumber;
            pass.firstIndex = pass.indexCount = 0;
            m_TileSort.Insert(TileSortEntry{info.distance, m_iTilePassCount});
            ++m_iTilePassCount;
        } else if (info.distance < m_TileSort[tile.pass].distance) {
            m_TileSort[tile.pass].distance = info.distance;
        }
        m_TilePasses[tile.pass].blocks.Insert(i);
    }
    // Passes of earlier frames beyond this frame's count are dropped.
    while (m_TilePasses.Count() > m_iTilePassCount) {
        RenderTilePass& last = m_TilePasses[m_TilePasses.Count() - 1];
        last.blocks.Clear();
        m_TilePasses.RemoveAtSwap(m_TilePasses.Count() - 1);
    }

    // 2. near to far
    std::sort(m_TileSort.begin(), m_TileSort.end(),
              [](const TileSortEntry& a, const TileSortEntry& b) { return a.distance < b.distance; });
    m_TileOrder.Clear();
    for (const TileSortEntry& e : m_TileSort)
        m_TileOrder.Insert(e.pass);

    // 3. every block's stitched range
    FillBlockLevels();
    const TerrainTileBuffers::Entry* entry =
        m_iTileBuffersKey ? TerrainTileBuffers::Get().Find(m_iTileBuffersKey) : nullptr;
    const uint* offsets = entry ? entry->offsets : nullptr;
    uint total = FRAME_RESERVE;
    for (uint i = 0; i < count; ++i) {
        ComputeBlockRange(i, offsets);
        total += m_VisibleBlocks[i].indexCount + BLOCK_RESERVE;
    }
    m_pFrameIndexBuffer = nullptr;
    m_iFrameBaseIndex = 0;

    // 4. drawn block by block from the cache
    if (m_TerrainRenderMode == RENDER_BLOCKS)
        return;

    // 5. the shared ring
    CreateBuffers();

    // 6. the budget: blocks go coarser from the last to the first, sweep
    // after sweep. Once the levels are settled every range is stitched
    // again, so that no block keeps an edge made for a neighbour's earlier
    // level.
    const int maxLevel = GetMaxLevel();
    while (total > m_iMaxIndices) {
        bool coarsened = false;
        for (uint k = count; k-- > 0 && total > m_iMaxIndices;) {
            BlockRenderInfo& info = m_VisibleBlocks[k];
            if (info.lod >= maxLevel || info.block->HolesEnabled())
                continue;
            total -= info.indexCount + BLOCK_RESERVE;
            SetBlockLevel(k, info.lod + 1);
            ComputeBlockRange(k, offsets);
            total += info.indexCount + BLOCK_RESERVE;
            coarsened = true;
        }
        if (!coarsened) {
            LogSeamF(0, "Terrain::Prepare FATAL: too much vertices or indices generated, cannot render, increase lod "
                        "errors (Terrain::SetGeometricLODError())");
            m_VisibleBlocks.Clear();
            m_iTilePassCount = 0;
            m_TileSort.Clear();
            m_TileOrder.Clear();
            while (m_TilePasses.Count() > 0) {
                m_TilePasses[m_TilePasses.Count() - 1].blocks.Clear();
                m_TilePasses.RemoveAtSwap(m_TilePasses.Count() - 1);
            }
            return;
        }
        if (total <= m_iMaxIndices) {
            total = FRAME_RESERVE;
            for (uint i = 0; i < count; ++i) {
                ComputeBlockRange(i, offsets);
                total += m_VisibleBlocks[i].indexCount + BLOCK_RESERVE;
            }
        }
    }

    // 7. the frame's lock
    if (!m_pIndexBuffer)
        return;
    uint16_t* const lockStart = m_pIndexBuffer->Alloc(total);
    if (!lockStart)
        return;
    m_pFrameIndexBuffer = m_pIndexBuffer->GetCurrentBuffer();
    m_iFrameBaseIndex = m_pIndexBuffer->GetAllocStart();
    uint16_t* p = AlignWrite(lockStart);

    // 8. one strip per tile
    const uint16_t* cache = TerrainBlock::m_pIndexBufferCacheTemp;
    for (uint pass = 0; pass < m_iTilePassCount; ++pass) {
        uint16_t* start = p;
        if (cache)
            CreateTileIndexBuffer(pass, &p, cache);
        RenderTilePass& tp = m_TilePasses[pass];
        tp.firstIndex = static_cast<uint>(start - lockStart);
        tp.indexCount = static_cast<uint>(p - start);
        p = AlignWrite(p);
    }

    // 9.
    m_pIndexBuffer->EndAlloc();
}

void Terrain::CreateTileIndexBuffer(uint pass, uint16_t** writePointer, const uint16_t* blockIndexCache)
{
    const RenderTilePass& tp = m_TilePasses[pass];
    uint16_t* const passStart = *writePointer;
    uint16_t* p = passStart;
    for (uint k = 0; k < tp.blocks.Count(); ++k) {
        const BlockRenderInfo& info = m_VisibleBlocks[tp.blocks[k]];
        if (info.indexCount == 0)
            continue;
        uint16_t* slot = nullptr;
        if (p != passStart)
            slot = p++;
        // The first and last indices are made from the source rather than
        // read back from the copy just written.
        const uint16_t* source = blockIndexCache + info.firstIndex;
        const uint base = static_cast<uint>(info.vertexOffset);
        const uint16_t first = static_cast<uint16_t>(source[0] + base);
        const uint16_t last = static_cast<uint16_t>(source[info.indexCount - 1] + base);
        TerrainBlock::CopyIndices(p, source, info.indexCount, base);
        if (slot)
            *slot = first;
        *p++ = last;
        if (((p - 1 - passStart) & 1) != 0)
            *p++ = last;
        while ((reinterpret_cast<std::uintptr_t>(p) & 15u) != 14u)
            *p++ = last;
    }
    *writePointer = p;
}

} // namespace qlr
