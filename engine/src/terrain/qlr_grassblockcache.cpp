#include "terrain/qlr_grassblockcache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/qlr_viewfrustum.h"
#include "terrain/qlr_grassclusterbuilder.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr {

namespace {

float NeverFlattened()
{
    float f;
    const uint32_t bits = ClusterRenderInfo::NEVER_FLATTENED;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

GrassBlockCache::GrassBlockCache(uint clustersPerSide, GrassManager* owner)
    : m_pOwner(owner), m_iClusters(clustersPerSide)
{
}

void GrassBlockCache::AssignBlock(TerrainBlock* block)
{
    ++m_iAssigns;
    m_iRefreshFrame = -1;
    if (!block) {
        m_pBlock = nullptr;
        m_pGrid = nullptr;
        m_iGridWidth = 0;
        m_iSlots = 0;
        m_Records.Clear();
        m_Boxes.Clear();
        m_Clusters.SetSize(0, 0);
        return;
    }
    if (block == m_pBlock)
        return;
    m_pBlock = block;
    const bool any = CollectBlockMaterials();
    const TerrainQuadMaterial* quads = block->GetQuadMaterials();
    m_pGrid = quads ? quads->GetData() : nullptr;
    if (!any) {
        m_pBlock = nullptr;
        m_pGrid = nullptr;
        m_iGridWidth = 0;
        m_Records.Clear();
        m_Boxes.Clear();
        m_Clusters.SetSize(0, 0);
        return;
    }
    m_iGridWidth = 0;
    if (m_pGrid) {
        int x0, y0, x1, y1;
        m_pGrid->GetRect(x0, y0, x1, y1);
        m_iGridWidth = x1 - x0;
    }
    FillBlockCache();
}

bool GrassBlockCache::CollectBlockMaterials()
{
    m_iSlots = 0;
    for (BlockMaterialSlot& s : m_Slots)
        s = BlockMaterialSlot();
    const TerrainQuadMaterial* quads = m_pBlock ? m_pBlock->GetQuadMaterials() : nullptr;
    if (!quads || !g_pGrassMaterialManager)
        return false;
    const Terrain* terrain = m_pBlock->GetTerrain();
    const TerrainMaterial* materials = terrain->GetMaterials();
    const uint layers = std::min(m_pBlock->GetLayersCount(), GrassManager::GRASS_LAYERS);
    for (int i = 0; i < quads->GetMaterialCount() && m_iSlots < MAX_SLOTS; ++i) {
        Material* material = quads->GetMaterials()[i];
        GrassMaterialManager::MaterialSet* set =
            g_pGrassMaterialManager->FindTerrMaterial(material, m_pOwner->GetMaterialKey());
        if (!set)
            continue;
        uint p = 0;
        while (p < layers) {
            const uint layer = m_pBlock->GetLayerMaterial(p);
            if (materials && layer < materials->GetLayersCount() && materials->GetLayerMaterial(layer) == material)
                break;
            ++p;
        }
        m_Slots[m_iSlots++] = {i, static_cast<int>(p), set};
    }
    return m_iSlots != 0;
}

void GrassBlockCache::FillBlockCache()
{
    m_Records.Clear();
    m_Boxes.Clear();
    // Room for every cluster before the first is made, so that the grid's
    // pointers stay valid; a cell never given a block takes none.
    const uint all = m_iClusters * m_iClusters;
    if ((m_Records.Capacity() < all && !m_Records.SetCapacity(all)) ||
        (m_Boxes.Capacity() < all && !m_Boxes.SetCapacity(all))) {
        m_Clusters.SetSize(0, 0);
        return;
    }
    m_Clusters.SetSize(m_iClusters, m_iClusters);
    const float never = NeverFlattened();
    for (uint r = 0; r < m_iClusters; ++r)
        for (uint c = 0; c < m_iClusters; ++c) {
            ClusterBuildInfo info;
            GrassClusterBuilder::BuildCluster(this, r, c, info);
            if (info.materialCount == 0 || m_Records.Count() >= m_Records.Capacity()) {
                m_Clusters.GetItem(static_cast<int>(c), static_cast<int>(r)) = nullptr;
                continue;
            }
            m_Boxes.Insert(info.box);
            const AAB* box = &m_Boxes[m_Boxes.Count() - 1];
            ClusterRenderInfo* record = m_Records.Append();
            *record = ClusterRenderInfo();
            for (float& cell : record->cells)
                cell = never;
            record->materialCount = info.materialCount;
            for (uint i = 0; i < info.materialCount; ++i) {
                const ClusterBuildMaterial& m = info.materials[i];
                ClusterMaterialEntry& e = record->entries[i];
                std::memset(static_cast<void*>(&e), 0, sizeof e);
                e.owner = record;
                e.origin = m.origin;
                e.layerMask = m.layerMask;
                e.sizeOverlap = m.sizeOverlap;
                e.orientation = m.orientation;
                e.set = m.set;
                e.box = box;
                e.blockConsts = &m_Consts;
                e.block = m_pBlock;
            }
            m_Clusters.GetItem(static_cast<int>(c), static_cast<int>(r)) = record;
        }
    const AAB& b = m_pBlock->GetBoundingBox();
    m_Rect[0] = b.min.x;
    m_Rect[1] = b.max.x - 0.01f;
    m_Rect[2] = b.min.y;
    m_Rect[3] = b.max.y - 0.01f;
}

void GrassBlockCache::CullBlockClusters(const ViewFrustum& frustum, float far)
{
    const Vector3& camera = m_pOwner->GetCameraPos();
    const float radius = m_pOwner->GetClusterRadius();
    const float farSq = far * far;
    const uint planes = std::min(frustum.GetNumClipPlanes(), 6u);
    for (uint i = 0; i < m_Records.Count(); ++i) {
        const AAB& box = m_Boxes[i];
        const Vector3 c = box.GetCenter();
        const Vector3 d = c - camera;
        if (d.x * d.x + d.y * d.y + d.z * d.z - radius * radius >= farSq)
            continue;
        const Vector3 e = box.GetHalfSize();
        bool outside = false;
        for (uint p = 0; p < planes && !outside; ++p) {
            if (!(0x3Du & (1u << p)))
                continue;
            const Vector4& n = frustum.GetClipPlane(static_cast<int>(p));
            outside = n.x * c.x + n.y * c.y + n.z * c.z - n.w + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y +
                          std::fabs(n.z) * e.z <
                      0.0f;
        }
        if (!outside)
            m_pOwner->InsertCluster(&m_Records[i]);
    }
    if (m_iRefreshFrame == -1 || m_Consts.grassLayer.x + m_Consts.grassLayer.z == 0.0f) {
        const Terrain* terrain = m_pBlock->GetTerrain();
        m_Consts.grassLayer = m_pBlock->GetVSGrassLayer();
        m_Consts.linearIndex = static_cast<int>(terrain->GetBlockCountX()) * m_pBlock->GetBlockY() + m_pBlock->GetBlockX();
        m_Consts.tile = m_pOwner->GetGPUConsts(m_pBlock->GetTileNumber());
        m_iRefreshFrame = static_cast<int>(m_pOwner->GetFrameNum());
    }
}

void GrassBlockCache::FlattenBlockCells(const int rect[4], int centreX, int centreY, int radiusSq, float now)
{
    if (!m_pBlock || m_Clusters.GetSizeX() == 0)
        return;
    const float k = 8.0f / m_pOwner->GetClusterSize();
    float cx0, cx1, cy0, cy1;
    m_pBlock->GetTerrain()->GetWorldClipRect(cx0, cx1, cy0, cy1);
    const int span = static_cast<int>(8 * m_iClusters);
    const int bx = static_cast<int>(std::nearbyint((m_Rect[0] - cx0) * k));
    const int by = static_cast<int>(std::nearbyint((m_Rect[2] - cy0) * k));
    const int x0 = std::max(rect[0], bx), x1 = std::min(rect[1], bx + span - 1);
    const int y0 = std::max(rect[2], by), y1 = std::min(rect[3], by + span - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const float never = NeverFlattened();
    for (int row = (y0 - by) / 8; row <= (y1 - by) / 8; ++row)
        for (int col = (x0 - bx) / 8; col <= (x1 - bx) / 8; ++col) {
            ClusterRenderInfo* record = m_Clusters.GetItem(col, row);
            if (!record)
                continue;
            if (record->lastFlatten < 0.0f)
                for (float& cell : record->cells)
                    cell = never;
            record->lastFlatten = now;
            const int ox = bx + col * 8, oy = by + row * 8;
            for (int y = std::max(y0, oy); y <= std::min(y1, oy + 7); ++y)
                for (int x = std::max(x0, ox); x <= std::min(x1, ox + 7); ++x) {
                    if (radiusSq > 0 &&
                        (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY) > radiusSq)
                        continue;
                    float& cell = record->cells[(y - oy) * 8 + (x - ox)];
                    const float age = now - cell;
                    if (age >= ClusterRenderInfo::RECENT_MS)
                        cell = now;
                    else if (age > 600.0f)
                        cell = now - (1.0f - (age - 600.0f) / 14400.0f) * 600.0f;
                }
        }
}

} // namespace qlr
