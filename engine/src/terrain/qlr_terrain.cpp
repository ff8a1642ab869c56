#include "terrain/qlr_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_indexbuffercache.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terraininstance.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainshadowmap.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

IndexBufferCache* Terrain::m_pIndexBuffer = nullptr;

Terrain* Terrain::Create(TerrainWorld* world, TERRAIN_MODE mode)
{
    return new Terrain(world, mode);
}

void Terrain::Release(Terrain** terrain)
{
    if (terrain && *terrain) {
        (*terrain)->Release();
        *terrain = nullptr;
    }
}

int Terrain::Release()
{
    return VObject::Release();
}

void Terrain::SetEntity(VObjectOwner* entity)
{
    m_pEntity = entity;
    if (entity)
        entity->SetObject(this, GetName().cstr());
}

Terrain::Terrain(TerrainWorld* world, TERRAIN_MODE mode) : m_pWorld(world)
{
    SetName("");
    m_pMaterials = new TerrainMaterial(this);
    Init(mode);
}

Terrain::~Terrain()
{
    ReleaseData();
    delete m_pMaterials;
}

void Terrain::Init(TERRAIN_MODE mode)
{
    m_iColumns = m_iRows = 0;
    m_fColumns = m_fRows = 0.0f;
    m_iBlocksX = m_iBlocksY = 0;
    m_fUnitScale = m_fInvUnitScale = m_fHeightScale = m_fInvHeightScale = 1.0f;
    m_Translation = Vector3(0.0f, 0.0f, 0.0f);
    m_fArea = AREA_UNSET;
    m_iEntityID = 0xFFFFFFFFu;
    m_bEditorMode = mode == TERRAIN_MODE_EDIT;
}

void Terrain::SetPath(CStr path)
{
    std::snprintf(m_szPath, sizeof(m_szPath), "%s", path.cstr() ? path.cstr() : "");
}

// --- sizing

bool Terrain::SetSize(uint width, uint height, uint blocksPerTile)
{
    const uint quads = m_iBlockSize - 1;
    if (width % quads || height % quads || !width || !height)
        return false;
    // A terrain narrower than one block and its seam takes one block a
    // tile: without tiles it could never be drawn.
    if (!blocksPerTile)
        blocksPerTile = std::max(width / m_iBlockSize, 1u);
    // The sizes are capped before anything is allocated for them: the
    // tile vertex buffer takes 1493 vertices for each block of a tile.
    if (width > MAX_SIZE || height > MAX_SIZE || blocksPerTile > MAX_BLOCKS_PER_TILE) {
        LogSeamF(4,
                 "Terrain %s: size %u x %u with %u blocks per tile is too large (at most %u quads a side, %u blocks "
                 "per tile), refused",
                 GetName().cstr() ? GetName().cstr() : "", width, height, blocksPerTile, MAX_SIZE,
                 MAX_BLOCKS_PER_TILE);
        return false;
    }
    // Normals of another size are of no use.
    if (width + 1 != m_iColumns || height + 1 != m_iRows) {
        delete[] m_pNormals;
        m_pNormals = nullptr;
    }
    m_iBlocksX = width / quads;
    m_iBlocksY = height / quads;
    m_iColumns = width + 1;
    m_iRows = height + 1;
    m_fColumns = static_cast<float>(m_iColumns);
    m_fRows = static_cast<float>(m_iRows);
    m_iBlocksPerTile = blocksPerTile;
    m_iTilesX = m_iBlocksX / m_iBlocksPerTile + (m_iBlocksX % m_iBlocksPerTile ? 1 : 0);
    m_iTilesY = m_iBlocksY / m_iBlocksPerTile + (m_iBlocksY % m_iBlocksPerTile ? 1 : 0);
    m_TerrClip[0] = 0;
    m_TerrClip[1] = static_cast<int>(width);
    m_TerrClip[2] = 0;
    m_TerrClip[3] = static_cast<int>(height);
    m_iBlocksPerTileSq = m_iBlocksPerTile * m_iBlocksPerTile;
    // The shared geometry: the tile positions of this blocks-per-tile count
    // and the strips every block is drawn with.
    if (m_iTileBuffersKey != m_iBlocksPerTile) {
        if (m_iTileBuffersKey)
            TerrainTileBuffers::Get().Release(m_iTileBuffersKey);
        m_iTileBuffersKey = TerrainTileBuffers::Get().Acquire(m_iBlocksPerTile) >= 0 ? m_iBlocksPerTile : 0;
    }
    if (!m_bBlocksCacheHeld)
        m_bBlocksCacheHeld = TerrainBlock::InitBlocksCache(TerrainBlock::QUADS) ||
                             TerrainBlock::ComputeStripCache(TerrainBlock::QUADS);
    return true;
}

bool Terrain::AllocHeightMap(bool zero)
{
    if (m_pHeights)
        MemoryManager::Free16(m_pHeights);
    m_pHeights = nullptr;
    const uint64 bytes = static_cast<uint64>(m_iColumns) * m_iRows * sizeof(uint16_t);
    if (!bytes || !MemoryManager::SizeFits(bytes, "terrain heights"))
        return false;
    m_pHeights = static_cast<uint16_t*>(MemoryManager::Alloc16(static_cast<uint>(bytes)));
    if (!m_pHeights)
        return false;
    if (zero)
        std::memset(m_pHeights, 0, static_cast<size_t>(bytes));
    return true;
}

bool Terrain::SetHeights(const uint16_t* samples)
{
    if (!samples || !m_iColumns || !m_iRows)
        return false;
    // Blocks hold the old map's addresses: they go first.
    const bool linked = m_bLinked;
    UnlinkFromBSP();
    if (!AllocHeightMap())
        return false;
    std::memcpy(m_pHeights, samples, static_cast<size_t>(m_iColumns) * m_iRows * sizeof(uint16_t));
    InitTerrain();
    CreateHeightMapTexture();
    InitRenderTile();
    if (linked)
        LinkToBSP();
    return true;
}

bool Terrain::InitTerrain()
{
    CreateTerrainBlocks();
    GetMinMax();
    m_VisibleBlocks.SetCapacity(m_iBlocksX * m_iBlocksY);
    return true;
}

void Terrain::CreateTerrainBlocks()
{
    if (m_pGrassManager)
        m_pGrassManager->DropCache();
    ReleaseTiles();
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i)
        delete m_Blocks.GetItem(i);
    for (uint i = 0; i < m_QuadMaterials.GetItemsCount(); ++i)
        delete m_QuadMaterials.GetItem(i);
    m_Rebuild.Clear();
    m_iBlocksX = m_iColumns ? (m_iColumns - 1) >> m_iBlockShift : 0;
    m_iBlocksY = m_iRows ? (m_iRows - 1) >> m_iBlockShift : 0;
    m_Blocks.SetSize(m_iBlocksX, m_iBlocksY);
    m_QuadMaterials.SetSize(m_iBlocksX, m_iBlocksY);
    m_Blocks.Zero();
    m_QuadMaterials.Zero();
    for (uint y = 0; y < m_Blocks.GetSizeY(); ++y)
        for (uint x = 0; x < m_Blocks.GetSizeX(); ++x) {
            auto* material = new TerrainQuadMaterial();
            m_QuadMaterials.SetItem(material, x, y);
            auto* block = new TerrainBlock(this, static_cast<int>(x), static_cast<int>(y), m_Translation);
            m_Blocks.SetItem(block, x, y);
            block->ComputeBoundingBox();
            material->Init(this, block);
        }
}

void Terrain::GetMinMax()
{
    if (m_Blocks.IsEmpty() || !m_pHeights)
        return;
    float lo = m_pHeights[0];
    float hi = lo;
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i) {
        const AAB& box = m_Blocks.GetItem(i)->GetTerrBoundingBox();
        lo = std::fmin(lo, box.min.z);
        hi = std::fmax(hi, box.max.z);
    }
    const float w = static_cast<float>(m_iColumns - 1);
    const float h = static_cast<float>(m_iRows - 1);
    const Vector3& t = m_Translation;
    m_BoundBox =
        AAB(0.0f, 0.0f, lo * m_fHeightScale + t.z, w * m_fUnitScale, h * m_fUnitScale, hi * m_fHeightScale + t.z);
    m_BBox = AAB(t.x, t.y, lo * m_fHeightScale + t.z, t.x + w * m_fUnitScale, t.y + h * m_fUnitScale,
                 hi * m_fHeightScale + t.z);
    m_TerrBBox = AAB(0.0f, 0.0f, lo, w, h, hi);
    m_WorldClip[0] = m_BBox.min.x;
    m_WorldClip[1] = m_BBox.max.x;
    m_WorldClip[2] = m_BBox.min.y;
    m_WorldClip[3] = m_BBox.max.y;
}

void Terrain::InitRenderTile()
{
    ReleaseTiles();
    if (!m_iBlocksPerTile || m_Blocks.IsEmpty())
        return;
    m_Tiles.SetSize(m_iTilesX, m_iTilesY);
    m_Tiles.Zero();
    for (uint ty = 0; ty < m_iTilesY; ++ty)
        for (uint tx = 0; tx < m_iTilesX; ++tx) {
            RenderTile& tile = m_Tiles.GetItem(tx, ty);
            tile.box = AAB(1e10f, 1e10f, 1e10f, -1e10f, -1e10f, -1e10f);
            tile.frame = 0xFFFFFFFFu;
            tile.blocks =
                static_cast<TerrainBlock**>(MemoryManager::Alloc(m_iBlocksPerTileSq * sizeof(TerrainBlock*)));
            if (!tile.blocks)
                continue;
            const uint bx1 = std::min((tx + 1) * m_iBlocksPerTile, m_iBlocksX);
            const uint by1 = std::min((ty + 1) * m_iBlocksPerTile, m_iBlocksY);
            for (uint by = ty * m_iBlocksPerTile; by < by1; ++by)
                for (uint bx = tx * m_iBlocksPerTile; bx < bx1; ++bx) {
                    TerrainBlock* block = m_Blocks.GetItem(bx, by);
                    tile.blocks[tile.count++] = block;
                    const AAB& b = block->GetBoundingBox();
                    tile.box = AAB(std::fmin(tile.box.min.x, b.min.x), std::fmin(tile.box.min.y, b.min.y),
                                   std::fmin(tile.box.min.z, b.min.z), std::fmax(tile.box.max.x, b.max.x),
                                   std::fmax(tile.box.max.y, b.max.y), std::fmax(tile.box.max.z, b.max.z));
                }
        }
}

void Terrain::ReleaseTiles()
{
    for (uint i = 0; i < m_Tiles.GetItemsCount(); ++i)
        MemoryManager::Free(m_Tiles.GetItem(i).blocks);
    m_Tiles.Release();
}

void Terrain::CreateBuffers()
{
    if (m_bIndexBufferReferenced)
        return;
    IndexBufferCache::Acquire(m_pIndexBuffer);
    m_bIndexBufferReferenced = true;
}

void Terrain::ReleaseGrid()
{
    if (m_pGrassManager)
        m_pGrassManager->DropCache();
    if (!m_Blocks.IsEmpty())
        UnlinkFromBSP();
    if (m_pHeights)
        MemoryManager::Free16(m_pHeights);
    m_pHeights = nullptr;
    delete[] m_pNormals;
    m_pNormals = nullptr;
    ReleaseTiles();
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i) {
        TerrainBlock* block = m_Blocks.GetItem(i);
        if (block->GetDecals() && m_pWorld)
            m_pWorld->ReleaseTerrainDecals(block->GetDecals());
        delete block;
    }
    m_Blocks.Release();
    for (uint i = 0; i < m_QuadMaterials.GetItemsCount(); ++i) {
        m_QuadMaterials.GetItem(i)->Release();
        delete m_QuadMaterials.GetItem(i);
    }
    m_QuadMaterials.Release();
    m_Rebuild.Clear();
    m_bHolesLoaded = false;
}

void Terrain::ReleaseData()
{
    if (!m_Blocks.IsEmpty())
        UnlinkFromBSP();
    delete m_pGrassManager;
    m_pGrassManager = nullptr;
    if (m_pMaterials)
        m_pMaterials->Release();
    ReleaseGrid();
    m_VisibleBlocks.Clear();
    m_iTilePassCount = 0;
    m_TilePasses.Clear();
    m_TileSort.Clear();
    m_TileOrder.Clear();
    m_pFrameIndexBuffer = nullptr;
    if (m_bIndexBufferReferenced) {
        IndexBufferCache::Drop(m_pIndexBuffer);
        m_bIndexBufferReferenced = false;
    }
    if (m_iTileBuffersKey)
        TerrainTileBuffers::Get().Release(m_iTileBuffersKey);
    m_iTileBuffersKey = 0;
    if (m_bBlocksCacheHeld)
        TerrainBlock::ReleaseCache();
    m_bBlocksCacheHeld = false;
    ReleaseHeightTexture();
    ReleaseDebugOverlays();
    if (m_pShadowMap)
        m_pShadowMap->Release();
    m_pShadowMap = nullptr;
    m_bShadowMapFailed = false;
    m_bReady = false;
    m_bHolesLoaded = false;
    m_iColumns = m_iRows = m_iBlocksX = m_iBlocksY = m_iTilesX = m_iTilesY = 0;
    m_iBlocksPerTile = m_iBlocksPerTileSq = 0;
    m_fColumns = m_fRows = 0.0f;
    m_TerrClip[0] = m_TerrClip[2] = 0;
    m_TerrClip[1] = m_TerrClip[3] = -1;
    m_WorldClip[0] = m_WorldClip[2] = 0.0f;
    m_WorldClip[1] = m_WorldClip[3] = -1.0f;
    m_fArea = AREA_UNSET;
}

VObjectInstance* Terrain::AllocInstance(VObjectOwner* owner, CStr)
{
    return new TerrainInstance(this, owner);
}

// --- indices, clips and conversions

uint Terrain::GetBlockIndex(const TerrainBlock* block) const
{
    return static_cast<uint>(block->GetBlockY()) * m_iBlocksX + static_cast<uint>(block->GetBlockX());
}

void Terrain::GetBlockPosInTile(const TerrainBlock* block, uint& x, uint& y) const
{
    const uint perTile = m_iBlocksPerTile ? m_iBlocksPerTile : 1;
    x = static_cast<uint>(block->GetBlockX()) % perTile;
    y = static_cast<uint>(block->GetBlockY()) % perTile;
}

void Terrain::GetTerrClipRect(int& x0, int& x1, int& y0, int& y1) const
{
    x0 = m_TerrClip[0];
    x1 = m_TerrClip[1];
    y0 = m_TerrClip[2];
    y1 = m_TerrClip[3];
}

void Terrain::GetWorldClipRect(float& x0, float& x1, float& y0, float& y1) const
{
    x0 = m_WorldClip[0];
    x1 = m_WorldClip[1];
    y0 = m_WorldClip[2];
    y1 = m_WorldClip[3];
}

void Terrain::ClampCoordTC(int& x, int& y) const
{
    x = std::clamp(x, m_TerrClip[0], std::max(m_TerrClip[0], m_TerrClip[1]));
    y = std::clamp(y, m_TerrClip[2], std::max(m_TerrClip[2], m_TerrClip[3]));
}

void Terrain::ClampCoordTC(float& x, float& y) const
{
    x = std::clamp(x, 0.0f, std::max(0.0f, m_fColumns - 1.0f));
    y = std::clamp(y, 0.0f, std::max(0.0f, m_fRows - 1.0f));
}

Vector3 Terrain::WorldToTerrCoord(const Vector3& v) const
{
    return Vector3((v.x - m_Translation.x) * m_fInvUnitScale, (v.y - m_Translation.y) * m_fInvUnitScale,
                   (v.z - m_Translation.z) * m_fInvHeightScale);
}

void Terrain::WorldToTerrCoord(float x, float y, float& tx, float& ty) const
{
    tx = (x - m_Translation.x) * m_fInvUnitScale;
    ty = (y - m_Translation.y) * m_fInvUnitScale;
}

Vector3 Terrain::LocalToTerrCoord(const Vector3& v) const
{
    return Vector3(v.x * m_fInvUnitScale, v.y * m_fInvUnitScale, (v.z + SAMPLE_ZERO) * m_fInvHeightScale);
}

Vector3 Terrain::TerrToWorldCoord(const Vector3& v) const
{
    return Vector3(v.x * m_fUnitScale + m_Translation.x, v.y * m_fUnitScale + m_Translation.y,
                   v.z * m_fHeightScale + m_Translation.z);
}

Vector3 Terrain::TerrToLocalCoord(const Vector3& v) const
{
    return Vector3(v.x * m_fUnitScale, v.y * m_fUnitScale, v.z * m_fHeightScale - SAMPLE_ZERO);
}

Vector3 Terrain::TerrToWorldCoordRel(const Vector3& v) const
{
    return Vector3(v.x * m_fUnitScale, v.y * m_fUnitScale, v.z * m_fHeightScale);
}

namespace {

Vector3 Normalised(Vector3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
        v = Vector3(v.x / length, v.y / length, v.z / length);
    return v;
}

} // namespace

Vector3 Terrain::WorldToTerrDir(const Vector3& v) const
{
    return Normalised(Vector3(v.x * m_fInvUnitScale, v.y * m_fInvUnitScale, v.z * m_fInvHeightScale));
}

Vector3 Terrain::TerrToWorldDir(const Vector3& v) const
{
    return Normalised(Vector3(v.x * m_fUnitScale, v.y * m_fUnitScale, v.z * m_fHeightScale));
}

AAB Terrain::WorldToTerrAAB(const AAB& box) const
{
    const Vector3 a = WorldToTerrCoord(box.min);
    const Vector3 b = WorldToTerrCoord(box.max);
    return AAB(a.x, a.y, a.z, b.x, b.y, b.z);
}

AAB Terrain::TerrToWorldAAB(const AAB& box) const
{
    const Vector3 a = TerrToWorldCoord(box.min);
    const Vector3 b = TerrToWorldCoord(box.max);
    return AAB(a.x, a.y, a.z, b.x, b.y, b.z);
}

// --- changes

void Terrain::SetTranslation(const Vector3& v)
{
    const Vector3 t(v.x, v.y, v.z - SAMPLE_ZERO);
    const Vector3 d = t - m_Translation;
    if (!(d.x * d.x + d.y * d.y + d.z * d.z > 1.0f))
        return;
    m_Translation = t;
    RebuildAll();
}

void Terrain::SetUnitScale(float scale)
{
    m_fUnitScale = scale;
    m_fInvUnitScale = static_cast<float>(1.0 / static_cast<double>(scale));
}

void Terrain::SetHeightScale(float scale)
{
    m_fHeightScale = scale;
    m_fInvHeightScale = static_cast<float>(1.0 / static_cast<double>(scale));
}

void Terrain::RebuildAdd(TerrainBlock* block)
{
    if (block)
        m_Rebuild.Insert(block);
}

void Terrain::RebuildAdd(const Array<TerrainBlock*>& blocks)
{
    for (uint i = 0; i < blocks.Count(); ++i)
        RebuildAdd(blocks[i]);
}

void Terrain::Rebuild()
{
    for (uint i = 0; i < m_Rebuild.Count(); ++i) {
        m_Rebuild[i]->ComputeBoundingBox();
        m_Rebuild[i]->ComputeError();
    }
    GetMinMax();
    m_Rebuild.Clear();
}

void Terrain::RebuildAll()
{
    m_Rebuild.Clear();
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i)
        m_Rebuild.Insert(m_Blocks.GetItem(i));
    Rebuild();
    InitRenderTile();
    ModifyVertexTexture(m_TerrClip[0], m_TerrClip[2], m_TerrClip[1], m_TerrClip[3]);
    if (m_bLinked) {
        UnlinkFromBSP();
        LinkToBSP();
    }
}

void Terrain::InvalidateMaterials()
{
    delete m_pGrassManager;
    m_pGrassManager = nullptr;
    for (uint y = 0; y < m_Blocks.GetSizeY(); ++y)
        for (uint x = 0; x < m_Blocks.GetSizeX(); ++x)
            m_QuadMaterials.GetItem(x, y)->Init(this, m_Blocks.GetItem(x, y));
}

void Terrain::CreateGrassManager()
{
    auto* manager = new GrassManager(this, static_cast<float>(GrassManager::m_iPreferredClusterSize));
    if (manager->IsValid())
        m_pGrassManager = manager;
    else
        delete manager;
}

bool Terrain::RebuildGrassManager()
{
    if (!m_bEditorMode)
        return true;
    if (m_pGrassManager && m_pGrassManager->TestRebuildability() == GrassManager::REBUILD_POSITION) {
        m_pGrassManager->RebuildPosition();
    } else {
        delete m_pGrassManager;
        m_pGrassManager = nullptr;
        CreateGrassManager();
    }
    return m_pGrassManager != nullptr;
}

void Terrain::FlattenGrass(const Vector2& centre, float radius, bool flag)
{
    const float w = std::fmin(centre.x + radius, m_WorldClip[1]) - std::fmax(centre.x - radius, m_WorldClip[0]);
    const float h = std::fmin(centre.y + radius, m_WorldClip[3]) - std::fmax(centre.y - radius, m_WorldClip[2]);
    if (m_pGrassManager && w >= 0.0f && h >= 0.0f)
        m_pGrassManager->FlattenGrass(centre, radius, flag);
}

// --- the world's visibility structure

void Terrain::WalkBlocks(bool link)
{
    if (!m_pWorld)
        return;
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i) {
        TerrainBlock* block = m_Blocks.GetItem(i);
        if (!block->IsDisabled())
            m_pWorld->LinkTerrainBlock(m_BBox, block, link);
    }
}

void Terrain::LinkToBSP()
{
    WalkBlocks(true);
    m_bLinked = true;
}

void Terrain::UnlinkFromBSP()
{
    if (!m_bLinked)
        return;
    WalkBlocks(false);
    m_bLinked = false;
}

// --- the grid as the physics reads it

uint Terrain::GetBlockIndexOfPoint(int x, int y) const
{
    if (!m_iBlocksX || !m_iBlocksY)
        return 0;
    const uint bx = std::min(static_cast<uint>(std::max(x, 0)) >> m_iBlockShift, m_iBlocksX - 1);
    const uint by = std::min(static_cast<uint>(std::max(y, 0)) >> m_iBlockShift, m_iBlocksY - 1);
    return by * m_iBlocksX + bx;
}

void Terrain::GetBlockOrigin(int x, int y, int& originX, int& originY) const
{
    const uint bx = m_iBlocksX ? std::min(static_cast<uint>(std::max(x, 0)) >> m_iBlockShift, m_iBlocksX - 1) : 0;
    const uint by = m_iBlocksY ? std::min(static_cast<uint>(std::max(y, 0)) >> m_iBlockShift, m_iBlocksY - 1) : 0;
    originX = static_cast<int>(bx << m_iBlockShift);
    originY = static_cast<int>(by << m_iBlockShift);
}

float Terrain::GetBlockMaxHeight(uint block) const
{
    if (block >= m_Blocks.GetItemsCount())
        return GetMaxHeight();
    return (m_Blocks.GetItem(block)->GetTerrBoundingBox().max.z - SAMPLE_ZERO) * m_fHeightScale;
}

const TerrainQuadMaterial* Terrain::GetQuadMaterial(uint block) const
{
    return block < m_QuadMaterials.GetItemsCount() ? m_QuadMaterials.GetItem(block) : nullptr;
}

} // namespace qlr
