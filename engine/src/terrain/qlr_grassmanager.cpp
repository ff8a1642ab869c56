#include "terrain/qlr_grassmanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "math/qlr_viewfrustum.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain/qlr_grassclusterbuilder.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainlight.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainrendersink.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

uint GrassManager::m_iPreferredClusterSize = 320;
int GrassManager::m_iStaticInitialized = 0;

namespace {

uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Squared distance from a point to a box (0 inside).
float DistanceSq(const AAB& box, const Vector3& p)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float e = 0.0f;
        if (p[i] < box.min[i])
            e = box.min[i] - p[i];
        else if (p[i] > box.max[i])
            e = p[i] - box.max[i];
        d += e * e;
    }
    return d;
}

bool LightReaches(const TerrainLight* light, const AAB& box)
{
    TerrainLightShape shape;
    light->GetTerrainLightShape(shape);
    return DistanceSq(box, shape.position) <= shape.radius * shape.radius;
}

const GrassMaterialClass::RenderSettings& Options(uint key)
{
    static const GrassMaterialClass::RenderSettings none;
    if (!g_pGrassMaterialManager)
        return none;
    if (const GrassMaterialClass* cls = g_pGrassMaterialManager->GetGrassMaterialClass())
        return cls->GetRenderOptions();
    // The first group can be empty while ours still holds sets.
    for (const GrassMaterialManager::MaterialSetGroup& group : g_pGrassMaterialManager->GetGroups())
        if (group.key == key)
            for (const GrassMaterialManager::MaterialSet* set : group.sets)
                if (set && set->material)
                    if (const auto* cls = dynamic_cast<const GrassMaterialClass*>(set->material->GetMaterialClass()))
                        return cls->GetRenderOptions();
    return none;
}

} // namespace

GrassManager::GrassManager(Terrain* terrain, float preferredClusterSize)
    : m_pTerrain(terrain), m_fPreferredClusterSize(preferredClusterSize)
{
    ++m_iStaticInitialized;
    if (!m_pTerrain || !FindClusterSize() || !LoadMaterials())
        return;
    InitClustersRect();
    m_iFrame = 0;
    m_iCacheRadius = std::max(1u, static_cast<uint>(6400.0f / m_fBlockSize));
    const uint side = 2 * m_iCacheRadius + 1;
    m_CacheA.SetSize(side, side);
    m_CacheB.SetSize(side, side);
    for (uint i = 0; i < side * side; ++i) {
        auto* cell = new GrassBlockCache(m_iClusters, this);
        m_CacheA.GetItem(static_cast<int>(i)) = cell;
        m_CacheB.GetItem(static_cast<int>(i)) = cell;
    }
    SetStartGPUConsts();
    m_pCurrent = &m_CacheA;
    m_pSpare = &m_CacheB;
    m_CacheCentre = {NO_CENTRE, NO_CENTRE};
    m_bValid = true;
}

GrassManager::~GrassManager()
{
    for (uint i = 0; i < m_CacheA.GetItemsCount(); ++i)
        delete m_CacheA.GetItem(static_cast<int>(i));
    --m_iStaticInitialized;
    UnloadMaterials();
    delete m_pTileConsts;
}

uint GrassManager::ClusterColumns() const
{
    return m_pTerrain->GetBlockCountX() * m_iClusters;
}

uint GrassManager::ClusterRows() const
{
    return m_pTerrain->GetBlockCountY() * m_iClusters;
}

const TileGPUConsts* GrassManager::GetGPUConsts(uint tile) const
{
    return m_pTileConsts && tile < m_pTileConsts->GetItemsCount() ? &m_pTileConsts->GetItem(static_cast<int>(tile))
                                                                  : nullptr;
}

GrassBlockCache* GrassManager::GetCacheCell(uint column, uint row) const
{
    return m_pCurrent ? m_pCurrent->GetItem(static_cast<int>(column), static_cast<int>(row)) : nullptr;
}

GrassBlockCache* GrassManager::GetCellA(uint column, uint row) const
{
    return m_CacheA.GetItemsCount() ? m_CacheA.GetItem(static_cast<int>(column), static_cast<int>(row)) : nullptr;
}

int GrassManager::GetQuadMaterialsCount(RectangleTemplate<int>& rect) const
{
    int result = 0;
    for (uint i = 0; i < m_pTerrain->GetBlockCount(); ++i) {
        const TerrainBlock* block = m_pTerrain->GetBlock(i);
        const TerrainQuadMaterial* quads = block ? block->GetQuadMaterials() : nullptr;
        if (!quads || quads->GetMaterialCount() == 0)
            return result;
        if (quads->GetMaterialCount() == 1 || !quads->GetData()) {
            result = 1;
            continue;
        }
        int x0, y0, x1, y1;
        quads->GetData()->GetRect(x0, y0, x1, y1);
        rect = {x0, y0, x1, y1};
        return 2;
    }
    return m_pTerrain->GetBlockCount() ? 1 : 0;
}

bool GrassManager::FindClusterSize()
{
    m_fBlockSize = static_cast<float>(m_pTerrain->GetBlockSize() - 1) * m_pTerrain->GetUnitScale();
    RectangleTemplate<int> rect = {0, 0, -1, -1};
    const int mode = GetQuadMaterialsCount(rect);
    if (mode == 0) {
        LogSeamF(0, "GrassManager::FindClusterSize -> No block contains information about material distribution, "
                    "materials were not compiled, grass disabled");
        return false;
    }
    int m = rect.x1 - rect.x0 + 1;
    if (m <= 0)
        m = static_cast<int>(std::nearbyint(m_fBlockSize));
    if (m <= 0)
        return false;
    m_iMatQuads = static_cast<uint>(m);
    m_fMatQuadSize = m_fBlockSize / static_cast<float>(m);
    if (m_fPreferredClusterSize < m_fMatQuadSize) {
        m_iClusters = m_iMatQuads;
        m_fClusterSize = m_fMatQuadSize;
    } else {
        m_iClusters = std::max(2u, static_cast<uint>(m_fBlockSize / m_fPreferredClusterSize));
        m_fClusterSize = m_fBlockSize / static_cast<float>(m_iClusters);
    }
    m_iQuadMaterialMode = mode;
    return true;
}

void GrassManager::InitClustersRect()
{
    m_ClusterRects.SetSize(m_iClusters, m_iClusters);
    const float s = m_fBlockSize / static_cast<float>(m_iClusters);
    for (uint r = 0; r < m_iClusters; ++r)
        for (uint c = 0; c < m_iClusters; ++c) {
            RectangleTemplate<float>& rect = m_ClusterRects.GetItem(static_cast<int>(c), static_cast<int>(r));
            rect.x0 = static_cast<float>(c) * s;
            rect.x1 = std::min(static_cast<float>(c + 1) * s, m_fBlockSize);
            rect.y0 = static_cast<float>(r) * s;
            rect.y1 = std::min(static_cast<float>(r + 1) * s, m_fBlockSize);
        }
    m_fClusterRadius = std::sqrt(2.0f) * (m_fBlockSize * 0.5f / static_cast<float>(m_iClusters));
}

void GrassManager::SetStartGPUConsts()
{
    const uint tx = m_pTerrain->GetTilesX(), ty = m_pTerrain->GetTilesY();
    if (!m_pTileConsts)
        m_pTileConsts = new Array2D<TileGPUConsts>();
    m_pTileConsts->SetSize(tx, ty);
    TerrainMaterial* materials = m_pTerrain->GetMaterials();
    const float tileSize = static_cast<float>(m_pTerrain->GetBlockSize() - 1) *
                           static_cast<float>(m_pTerrain->GetBlocksPerTile()) * m_pTerrain->GetUnitScale();
    const Vector3& t = m_pTerrain->GetTranslation();
    for (uint i = 0; i < tx * ty; ++i) {
        TileGPUConsts& c = m_pTileConsts->GetItem(static_cast<int>(i));
        c = TileGPUConsts();
        c.tile = i;
        c.originX = t.x + tileSize * static_cast<float>(i % tx);
        c.originY = t.y + tileSize * static_cast<float>(i / tx);
        c.invSizeX = c.invSizeY = tileSize != 0.0f ? 1.0f / tileSize : 0.0f;
        if (materials) {
            c.normalUV = materials->GetNormalTexGrassUV();
            c.superUV = materials->GetSuperTexGrassUV();
            c.superTexture = materials->GetSuperSet().Get(i);
            c.normalTexture = materials->GetNormalSet().Get(i);
            c.layerTexture = materials->GetLayerSet().Get(i);
        }
    }
}

bool GrassManager::LoadMaterials()
{
    if (!g_pGrassMaterialManager)
        return false;
    if (!g_pGrassMaterialManager->LoadMaterials(m_pTerrain, GetMaterialKey()))
        return false;
    m_bMaterialsLoaded = true;
    if (m_pTerrain->GetEditorMode()) {
        g_pGrassMaterialManager->Register(this);
        m_bRegistered = true;
        const TerrainMaterial* materials = m_pTerrain->GetMaterials();
        for (uint i = 0; materials && i < materials->GetLayersCount(); ++i) {
            Material* layer = materials->GetLayerMaterial(i);
            const GrassMaterialManager::MaterialSet* set = g_pGrassMaterialManager->FindTerrMaterial(layer, GetMaterialKey());
            m_MaterialPairs.Insert({layer, set ? set->material : nullptr});
        }
    }
    return true;
}

void GrassManager::UnloadMaterials()
{
    if (!g_pGrassMaterialManager || !m_bMaterialsLoaded)
        return;
    const uint key = GetMaterialKey();
    if (m_bRegistered) {
        for (const MaterialPair& pair : m_MaterialPairs)
            if (pair.grass)
                g_pGrassMaterialManager->DeleteGrassMaterial(pair.grass, key);
        g_pGrassMaterialManager->Unregister(this);
        m_bRegistered = false;
    } else if (const TerrainMaterial* materials = m_pTerrain->GetMaterials()) {
        for (uint i = 0; i < materials->GetLayersCount(); ++i)
            g_pGrassMaterialManager->DeleteTerrMaterial(materials->GetLayerMaterial(i), key);
    }
    m_MaterialPairs.Clear();
    m_bMaterialsLoaded = false;
}

GrassManager::RebuildData GrassManager::TestRebuildability() const
{
    const TerrainMaterial* materials = m_pTerrain->GetMaterials();
    const uint layers = materials ? materials->GetLayersCount() : 0;
    if (layers != m_MaterialPairs.Count())
        return REBUILD_ALL;
    RectangleTemplate<int> rect = {0, 0, -1, -1};
    const int mode = GetQuadMaterialsCount(rect);
    int m = rect.x1 - rect.x0 + 1;
    if (m <= 0)
        m = static_cast<int>(std::nearbyint(m_fBlockSize));
    if (mode != m_iQuadMaterialMode || static_cast<uint>(m) != m_iMatQuads)
        return REBUILD_ALL;
    auto sameName = [](const Material* a, const Material* b) {
        const char* x = a ? a->GetName() : nullptr;
        const char* y = b ? b->GetName() : nullptr;
        if (!x || !y)
            return x == y;
        return std::strcmp(x, y) == 0;
    };
    for (uint i = 0; i < layers; ++i) {
        Material* layer = materials->GetLayerMaterial(i);
        const MaterialPair& pair = m_MaterialPairs[i];
        if (!sameName(layer, pair.layer))
            return REBUILD_ALL;
        const GrassMaterialManager::MaterialSet* set =
            g_pGrassMaterialManager ? g_pGrassMaterialManager->FindTerrMaterial(layer, GetMaterialKey()) : nullptr;
        const Material* grass = set ? set->material : nullptr;
        if (grass && (!pair.grass || !sameName(grass, pair.grass)))
            return REBUILD_ALL;
        if (!grass && pair.grass)
            return REBUILD_ALL;
    }
    return REBUILD_POSITION;
}

void GrassManager::ClearCompilationInfo()
{
    m_ClusterInfo.SetSize(0, 0);
}

const GrassManager::ClusterInfo* GrassManager::GetClusterInfo(const TerrainBlock* block, uint x, uint y) const
{
    if (!IsCompiled() || !block)
        return nullptr;
    const uint width = m_ClusterInfo.GetSizeX();
    const uint column = static_cast<uint>(block->GetBlockX()) * m_iClusters + x;
    const uint row = static_cast<uint>(block->GetBlockY()) * m_iClusters + y;
    if (column >= width || row >= m_ClusterInfo.GetSizeY())
        return nullptr;
    return &m_ClusterInfo.GetItem(static_cast<int>(row * width + column));
}

bool GrassManager::LoadClusterInfo(const void* bytes, uint length)
{
    const uint64_t w = ClusterColumns(), h = ClusterRows();
    if (!bytes || static_cast<uint64_t>(length) != w * h * 8 + 4) {
        LogSeamF(0, "GrassManager::Load -> inconsistent data file");
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (ReadLE32(data) != GRAS_VERSION) {
        LogSeamF(0, "GrassManager::Load -> bad version");
        return false;
    }
    if (!m_ClusterInfo.SetSize(static_cast<uint>(w), static_cast<uint>(h)))
        return false;
    for (uint i = 0; i < w * h; ++i) {
        const uint8_t* record = data + 4 + 8 * static_cast<size_t>(i);
        ClusterInfo& info = m_ClusterInfo.GetItem(static_cast<int>(i));
        info.materials = ReadLE32(record);
        info.minHeight = ReadLE16(record + 4);
        info.maxHeight = ReadLE16(record + 6);
    }
    return true;
}

void GrassManager::SaveClusterInfo(IFFOutput& output) const
{
    if (!IsCompiled())
        return;
    if (m_ClusterInfo.GetSizeX() != ClusterColumns() || m_ClusterInfo.GetSizeY() != ClusterRows()) {
        LogSeamF(0, "GrassManager::Save -> inconsistent data file");
        return;
    }
    output.BeginHunk("GRAS");
    output.WriteUInt32(GRAS_VERSION);
    for (uint i = 0; i < m_ClusterInfo.GetItemsCount(); ++i) {
        const ClusterInfo& info = m_ClusterInfo.GetItem(static_cast<int>(i));
        output.WriteUInt32(info.materials);
        output.WriteUInt16(info.minHeight);
        output.WriteUInt16(info.maxHeight);
    }
    output.EndHunk();
}

void GrassManager::CompileClusterInfo()
{
    ClearCompilationInfo();
    const uint w = ClusterColumns(), h = ClusterRows();
    Array2D<ClusterInfo> grid(w, h);
    for (uint i = 0; i < grid.GetItemsCount(); ++i)
        grid.GetItem(static_cast<int>(i)) = ClusterInfo();
    GrassBlockCache cell(m_iClusters, this);
    for (uint by = 0; by < m_pTerrain->GetBlockCountY(); ++by)
        for (uint bx = 0; bx < m_pTerrain->GetBlockCountX(); ++bx) {
            cell.AssignBlock(m_pTerrain->GetBlock(bx, by));
            if (!cell.GetBlock())
                continue;
            for (uint j = 0; j < m_iClusters; ++j)
                for (uint k = 0; k < m_iClusters; ++k) {
                    ClusterBuildInfo info;
                    GrassClusterBuilder::BuildCluster(&cell, j, k, info);
                    if (info.materialCount)
                        grid.GetItem(static_cast<int>(bx * m_iClusters + k), static_cast<int>(by * m_iClusters + j)) =
                            GrassClusterBuilder::Pack(info);
                }
        }
    m_ClusterInfo.SetData(grid.GetData(), w, h, true);
}

// ---- the cache

void GrassManager::DropCache()
{
    for (uint i = 0; i < m_CacheA.GetItemsCount(); ++i)
        m_CacheA.GetItem(static_cast<int>(i))->AssignBlock(nullptr);
    m_RenderList.Clear();
    m_CacheCentre = {NO_CENTRE, NO_CENTRE};
}

void GrassManager::UpdateCache()
{
    const Vector3& t = m_pTerrain->GetTranslation();
    const float inv = m_pTerrain->GetInvUnitScale();
    const int shift = static_cast<int>(m_pTerrain->GetBlockSizeShift());
    const Index2<int> block = {static_cast<int>((m_CameraPos.x - t.x) * inv) >> shift,
                               static_cast<int>((m_CameraPos.y - t.y) * inv) >> shift};
    if (m_bRebuildPosition) {
        // The cells keep no block, so that refilling them builds their
        // clusters again (a cell handed its own block keeps it as it is).
        DropCache();
        m_bRebuildPosition = false;
    }
    if (!(block == m_CacheCentre))
        MoveCache(block);
}

void GrassManager::MoveCache(const Index2<int>& centre)
{
    const int r = static_cast<int>(m_iCacheRadius);
    const int size = 2 * r + 1;
    auto blockAt = [this](int x, int y) -> TerrainBlock* {
        return m_pTerrain->ValidBlock(x, y) ? m_pTerrain->GetBlock(static_cast<uint>(x), static_cast<uint>(y)) : nullptr;
    };
    const long long dx = static_cast<long long>(centre.x) - m_CacheCentre.x;
    const long long dy = static_cast<long long>(centre.y) - m_CacheCentre.y;
    if (dx > r || dx < -r || dy > r || dy < -r) {
        for (int j = 0; j < size; ++j)
            for (int c = 0; c < size; ++c)
                m_pSpare->GetItem(c, j)->AssignBlock(blockAt(centre.x + c - r, centre.y + j - r));
    } else {
        for (int t = 0; t < size; ++t)
            for (int s = 0; s < size; ++s) {
                GrassBlockCache* cell = m_pCurrent->GetItem(s, t);
                int x = s - static_cast<int>(dx), y = t - static_cast<int>(dy);
                const bool wraps = x < 0 || y < 0 || x >= size || y >= size;
                x = ((x % size) + size) % size;
                y = ((y % size) + size) % size;
                if (wraps)
                    cell->AssignBlock(blockAt(centre.x + x - r, centre.y + y - r));
                m_pSpare->GetItem(x, y) = cell;
            }
    }
    std::swap(m_pCurrent, m_pSpare);
    m_CacheCentre = centre;
}

void GrassManager::RetestTextureSizes()
{
    TerrainMaterial* materials = m_pTerrain->GetMaterials();
    if (!materials || m_iTextureCheckFrame == m_iFrame)
        return;
    m_iTextureCheckFrame = m_iFrame;
    materials->CheckLayerTextureSize();
    materials->GetSuperSet().TestTextureSize();
    materials->GetNormalSet().TestTextureSize();
    const uint super = materials->GetSuperSet().GetCurrSize();
    const uint normal = materials->GetNormalSet().GetCurrSize();
    if (super == m_iSuperSizeSeen && normal == m_iNormalSizeSeen)
        return;
    m_iSuperSizeSeen = super;
    m_iNormalSizeSeen = normal;
    for (uint i = 0; m_pTileConsts && i < m_pTileConsts->GetItemsCount(); ++i) {
        TileGPUConsts& c = m_pTileConsts->GetItem(static_cast<int>(i));
        c.normalUV = materials->GetNormalTexGrassUV();
        c.superUV = materials->GetSuperTexGrassUV();
    }
}

void GrassManager::Render(TerrainRenderSink* sink, const ViewFrustum& frustum, uint frame)
{
    if (!m_bValid || m_bDisabled || !sink)
        return;
    const GrassMaterialClass::RenderSettings& options = Options(GetMaterialKey());
    m_iFrame = frame;
    m_CameraPos = sink->EyePosition();
    RetestTextureSizes();
    m_RenderList.Clear();
    UpdateCache();
    const int size = static_cast<int>(2 * m_iCacheRadius + 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            GrassBlockCache* cell = m_pCurrent->GetItem(x, y);
            if (cell->GetBlock() && cell->GetBlock()->GetVisFrame() == frame)
                cell->CullBlockClusters(frustum, options.distance);
        }
    if (m_RenderList.Count())
        RenderClusters(sink, m_RenderList, options.distance, static_cast<uint>(options.lodShift),
                       static_cast<uint>(options.depth));
}

void GrassManager::RenderClusters(TerrainRenderSink* sink, Array<ClusterRenderInfo*>& clusters, float, uint lodShift,
                                  uint depth)
{
    const double worldTime = sink->WorldTime();
    const float now = static_cast<float>(worldTime * 1000.0);
    TerrainWindRecord wind = sink->WorldWind();
    wind.time = static_cast<float>(worldTime);
    wind.sway = 0.1f;
    IndexBuffer* indices = g_pGrassMaterialManager ? g_pGrassMaterialManager->GetIndexBuffer() : nullptr;
    for (ClusterRenderInfo* record : clusters) {
        if (!record->materialCount)
            continue;
        const BlockGrassConsts* consts = record->entries[0].blockConsts;
        const AAB box = *record->entries[0].box;
        const uint tile = consts && consts->tile ? consts->tile->tile : 0;
        const int linear = consts ? consts->linearIndex : 0;
        const uint sortKey = 0x58000000u + (tile & 3u) * 64u + (static_cast<uint>(linear) & 31u);
        record->recent = now - record->lastFlatten < ClusterRenderInfo::RECENT_MS;
        const TerrainBlock* block = linear >= 0 ? m_pTerrain->GetBlock(static_cast<uint>(linear)) : nullptr;
        const uint emitter = block ? block->GetWindEmitters() : 0;
        const float midZ = (box.min.z + box.max.z) * 0.5f;
        const Vector3 corners[4] = {Vector3(box.min.x, box.min.y, midZ), Vector3(box.max.x, box.min.y, midZ),
                                    Vector3(box.min.x, box.max.y, midZ), Vector3(box.max.x, box.max.y, midZ)};
        for (uint m = 0; m < record->materialCount; ++m) {
            ClusterMaterialEntry& entry = record->entries[m];
            GrassMaterialManager::MaterialSet* set = entry.set;
            if (!set || !set->material)
                continue;
            const float f = set->material->GetScalar(GrassMaterialClass::MV_WIND_FREQ);
            for (int c = 0; c < 4; ++c) {
                Vector3 dir;
                float speed;
                if (!emitter) {
                    const float phase = (wind.time * f + corners[c].x * 0.01f + corners[c].y * 0.01f) * 6.2831855f;
                    // One call for both: the frame's hottest lines.
                    float s, co;
                    ::sincosf(phase, &s, &co);
                    dir = Vector3(co * wind.dirX + 0.1f * s * wind.dirY, co * wind.dirY - 0.1f * s * wind.dirX, 0.0f);
                    speed = wind.speed;
                } else {
                    speed = sink->LocalWind(emitter, corners[c], wind, f, dir);
                }
                entry.wind[c] = Vector4(dir.x, dir.y, dir.z, std::clamp(speed * 0.001f, 0.001f, 10.0f));
            }
            if (consts) {
                entry.blockGrassLayer = consts->grassLayer;
                if (const TileGPUConsts* t = consts->tile) {
                    entry.tile = t->tile;
                    entry.tileSuperUV = t->superUV;
                    entry.tileNormalUV = t->normalUV;
                    entry.tileOrigin = Vector4(t->originX, t->originY, t->invSizeX, t->invSizeY);
                    entry.tileLayerTexture = t->layerTexture;
                    entry.tileSuperTexture = t->superTexture;
                    entry.tileNormalTexture = t->normalTexture;
                }
            }
            entry.flattenRecent = record->recent;
            if (record->recent)
                std::memcpy(static_cast<void*>(entry.flatten), record->cells, sizeof record->cells);

            const uint per = 2u * static_cast<uint>(std::max(1, set->desc.blades));
            uint count = std::max(per, (set->vertexCount / 2) >> lodShift);
            count = (count + per - 1) / per * per;
            TerrainMeshDesc desc;
            desc.primitiveType = 4;
            desc.vertexBuffer = set->geometry;
            desc.indexBuffer = indices;
            desc.stride = 12;
            desc.vertexCount = set->vertexCount;
            desc.primitiveCount = count;
            desc.userData = &entry;
            void* mesh = sink->BeginMesh(static_cast<int>(sortKey), set->material, desc);
            if (!mesh)
                continue;
            if (depth == 1)
                sink->InsertToAmbientDepthSet(mesh);
            sink->InsertToAmbientSet(mesh);
            if (!block)
                continue;
            TestStaticLights(sink, mesh, sortKey, box, block);
            const uint mask = block->GetDLights(m_pTerrain->GetVisFrame());
            if (mask)
                TestDynamicLights(sink, mesh, sortKey, box, mask);
        }
    }
}

void GrassManager::TestStaticLights(TerrainRenderSink* sink, void* mesh, uint sortKey, const AAB& box,
                                    const TerrainBlock* block)
{
    for (uint i = 0; i < block->GetSLightsCount(); ++i) {
        TerrainLight* light = block->GetSLight(i);
        if (!light || !sink->IsLightVisible(light) || !LightReaches(light, box))
            continue;
        if (sink->InsertLight(light) != -1)
            sink->InsertToLightSet(sortKey, mesh, light);
    }
}

void GrassManager::TestDynamicLights(TerrainRenderSink* sink, void* mesh, uint sortKey, const AAB& box, uint mask)
{
    const uint count = sink->DynamicLightCount();
    for (uint i = 0; i < count; ++i) {
        if (mask & 1u) {
            TerrainLight* light = sink->DynamicLight(i);
            if (light && LightReaches(light, box) && sink->InsertLight(light) != -1)
                sink->InsertToLightSet(sortKey, mesh, light);
        }
        if (mask < 2)
            break;
        mask >>= 1;
    }
}

// ---- flattening

void GrassManager::FlattenGrass(const Vector2& position, float radius, bool circle)
{
    if (!m_bValid)
        return;
    float cx0, cx1, cy0, cy1;
    m_pTerrain->GetWorldClipRect(cx0, cx1, cy0, cy1);
    const float k = 8.0f / m_fClusterSize;
    const float px = position.x - cx0, py = position.y - cy0;
    int rect[4];
    int centreX = 0, centreY = 0, radiusSq = 0;
    float world[4];
    const int g = static_cast<int>(std::nearbyint(radius * k));
    if (radius >= 8.0f && circle && g != 0) {
        centreX = static_cast<int>(std::floor(px * k));
        centreY = static_cast<int>(std::floor(py * k));
        rect[0] = centreX - g;
        rect[1] = centreX + g;
        rect[2] = centreY - g;
        rect[3] = centreY + g;
        radiusSq = g * g;
        const float cell = m_fClusterSize / 8.0f;
        world[0] = static_cast<float>(rect[0]) * cell + cx0;
        world[1] = static_cast<float>(rect[1] + 1) * cell + cx0;
        world[2] = static_cast<float>(rect[2]) * cell + cy0;
        world[3] = static_cast<float>(rect[3] + 1) * cell + cy0;
    } else {
        rect[0] = static_cast<int>(std::floor((px - radius) * k));
        rect[1] = static_cast<int>(std::floor((px + radius) * k));
        rect[2] = static_cast<int>(std::floor((py - radius) * k));
        rect[3] = static_cast<int>(std::floor((py + radius) * k));
        world[0] = position.x - radius;
        world[1] = position.x + radius;
        world[2] = position.y - radius;
        world[3] = position.y + radius;
    }
    const float now = m_pTerrain->GetWorld() ? static_cast<float>(m_pTerrain->GetWorld()->GetTerrainWorldTime() * 1000.0)
                                             : 0.0f;
    for (uint i = 0; i < m_CacheA.GetItemsCount(); ++i) {
        GrassBlockCache* cell = m_CacheA.GetItem(static_cast<int>(i));
        if (!cell->GetBlock())
            continue;
        const float* b = cell->GetRect();
        if (b[0] > world[1] || b[1] < world[0] || b[2] > world[3] || b[3] < world[2])
            continue;
        cell->FlattenBlockCells(rect, centreX, centreY, radiusSq, now);
    }
}

} // namespace qlr
