#include "terrain/qlr_grassclusterbuilder.h"

#include <algorithm>
#include <cmath>

#include "core/qlr_logseam.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr {

namespace {

// The rotations and reflections of the square, row major.
const float kOrientations[8][4] = {
    {1, 0, 0, 1}, {0, 1, 1, 0}, {-1, 0, 0, -1}, {0, -1, -1, 0},
    {-1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, -1, 0}, {0, -1, 1, 0},
};

// The layer-texture component that weighs the layer at a block position
// (position 0, the base layer, has none).
const int kLayerChannel[5] = {-1, 2, 1, 0, 3};

bool g_bDecodeErrorLogged = false;

int Truncate(float v)
{
    return static_cast<int>(v);
}

void AppendSlot(ClusterBuildInfo& info, const GrassBlockCache* cell, int slot)
{
    const BlockMaterialSlot& s = cell->GetSlot(static_cast<uint>(slot));
    ClusterBuildMaterial& m = info.materials[info.materialCount++];
    m = ClusterBuildMaterial();
    m.layerPosition = s.layerPosition;
    m.slot = slot;
    m.set = s.set;
}

} // namespace

uint32_t GrassClusterBuilder::WangHash(uint32_t k)
{
    k = ~k + (k << 15);
    k ^= k >> 12;
    k += k << 2;
    k ^= k >> 4;
    k *= 2057u;
    k ^= k >> 16;
    return k;
}

Vector4 GrassClusterBuilder::Orientation(float worldMinX, float worldMinY)
{
    const uint32_t key = static_cast<uint32_t>(Truncate(worldMinX + worldMinY));
    const float* m = kOrientations[WangHash(key) & 7u];
    return Vector4(m[0], m[1], m[2], m[3]);
}

bool GrassClusterBuilder::DecodeErrorLogged()
{
    return g_bDecodeErrorLogged;
}

int GrassClusterBuilder::DecodeMaterials(uint32_t word, uint slotCount, int (&slots)[5])
{
    if (word == NO_MATERIALS)
        return 0;
    int count = 0;
    uint seen = 0;
    for (;;) {
        const uint slot = word & 15u;
        if (slot >= slotCount || slot >= 5 || (seen & (1u << slot)) || count >= 5)
            return -1;
        seen |= 1u << slot;
        slots[count++] = static_cast<int>(slot);
        if (word < 16)
            break;
        word >>= 4;
    }
    return count;
}

void GrassClusterBuilder::BuildCluster(GrassBlockCache* cell, uint row, uint column, ClusterBuildInfo& out)
{
    out = ClusterBuildInfo();
    out.cell = cell;
    GrassManager* manager = cell->GetOwner();
    const RectangleTemplate<float>& rect = manager->GetClusterRect(column, row);
    const GrassManager::ClusterInfo* compiled = manager->GetClusterInfo(cell->GetBlock(), column, row);
    ComputeClusterBounds(out, rect, compiled);
    CollectClusterMaterials(out, rect, compiled);
    ComputeClusterMaterialParams(out);
}

void GrassClusterBuilder::ComputeClusterBounds(ClusterBuildInfo& info, const RectangleTemplate<float>& rect,
                                               const GrassManager::ClusterInfo* compiled)
{
    const TerrainBlock* block = info.cell->GetBlock();
    const Terrain* terrain = block->GetTerrain();
    const float unit = terrain->GetUnitScale();
    const float U = static_cast<float>(terrain->GetBlockSize() - 1) * unit;
    const float ox = static_cast<float>(block->GetPosX()) * unit;
    const float oy = static_cast<float>(block->GetPosY()) * unit;
    const AAB& tbox = terrain->GetBoundingBox();
    const float fx = rect.x0 / U;
    const float fy = rect.y0 / U;
    const float w = rect.x1 - rect.x0;
    const float h = rect.y1 - rect.y0;

    info.centreX = ((w / U) * 0.5f + fx) * U + ox + tbox.min.x;
    info.centreY = ((h / U) * 0.5f + fy) * U + oy + tbox.min.y;
    info.centreZ = 0.0f;
    terrain->GetHeightWC(info.centreX, info.centreY, info.centreZ);
    info.localMinX = fx * U + ox;
    info.localMinY = fy * U + oy;
    info.worldMinX = info.localMinX + tbox.min.x;
    info.worldMinY = info.localMinY + tbox.min.y;

    if (compiled) {
        info.minSample = compiled->minHeight;
        info.maxSample = compiled->maxHeight;
    } else {
        const float bs = static_cast<float>(terrain->GetBlockSize());
        const AAB& local = block->GetTerrBoundingBox();
        const int a = Truncate(static_cast<float>(Truncate(bs * fx)) + local.min.x);
        const int aEnd = std::min(a + Truncate(w / unit) + 2, static_cast<int>(terrain->GetWidth()) - 1);
        const int b = Truncate(static_cast<float>(Truncate(bs * fy)) + local.min.y);
        const int bEnd = std::min(b + Truncate(h / unit) + 2, static_cast<int>(terrain->GetHeight()) - 1);
        uint16_t low = 0xFFFF, high = 0;
        const uint16_t* heights = terrain->GetHeightMap();
        const size_t pitch = terrain->GetWidth();
        if (heights)
            for (int y = std::max(b, 0); y < bEnd; ++y)
                for (int x = std::max(a, 0); x < aEnd; ++x) {
                    const uint16_t s = heights[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)];
                    low = std::min(low, s);
                    high = std::max(high, s);
                }
        info.minSample = low;
        info.maxSample = high;
    }
    const Vector3& t = terrain->GetTranslation();
    const float hs = terrain->GetHeightScale();
    const float plants = g_pGrassMaterialManager ? static_cast<float>(g_pGrassMaterialManager->GetMaxPlansHeight()) : 0.0f;
    info.box = AAB(info.worldMinX, info.worldMinY, t.z + static_cast<float>(info.minSample) * hs,
                   info.worldMinX + w, info.worldMinY + h, t.z + static_cast<float>(info.maxSample) * hs + plants);
}

uint GrassClusterBuilder::CollectClusterMaterials(ClusterBuildInfo& info, const RectangleTemplate<float>& rect,
                                                  const GrassManager::ClusterInfo* compiled)
{
    info.materialCount = 0;
    const GrassBlockCache* cell = info.cell;
    if (compiled) {
        if (compiled->materials == NO_MATERIALS)
            return 0;
        int slots[5];
        const int count = DecodeMaterials(compiled->materials, cell->GetSlotCount(), slots);
        if (count >= 0) {
            for (int i = 0; i < count; ++i)
                AppendSlot(info, cell, slots[i]);
            return info.materialCount;
        }
        if (!g_bDecodeErrorLogged) {
            g_bDecodeErrorLogged = true;
            LogSeamF(0, "%s", DECODE_ERROR);
        }
        info.materialCount = 0;
    }
    const auto* grid = cell->GetGrid();
    if (!grid) {
        if (cell->GetSlotCount())
            AppendSlot(info, cell, 0);
        return info.materialCount;
    }
    const float q = cell->GetOwner()->GetMatQuadSize();
    int gx0, gy0, gx1, gy1;
    grid->GetRect(gx0, gy0, gx1, gy1);
    const int x0 = Truncate(rect.x0 / q);
    const int x1 = std::min(Truncate(rect.x1 / q) + 1, gx1);
    const int y0 = Truncate(rect.y0 / q);
    const int y1 = std::min(Truncate(rect.y1 / q) + 1, gy1);
    const uint slots = cell->GetSlotCount();
    for (int y = y0; y <= y1 && info.materialCount < slots; ++y)
        for (int x = x0; x <= x1 && info.materialCount < slots; ++x) {
            const int index = grid->GetValue(x, y);
            for (uint s = 0; s < slots; ++s) {
                if (cell->GetSlot(s).quadMaterial != index)
                    continue;
                bool have = false;
                for (uint i = 0; i < info.materialCount; ++i)
                    have = have || info.materials[i].slot == static_cast<int>(s);
                if (!have)
                    AppendSlot(info, cell, static_cast<int>(s));
            }
        }
    return info.materialCount;
}

float GrassClusterBuilder::ComputeLayerMask(const ClusterBuildInfo& info,
                                            const GrassMaterialManager::MaterialSet* set, Vector4& mask)
{
    mask = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    int L = -1;
    for (uint i = 0; i < info.materialCount && L < 0; ++i)
        if (info.materials[i].set == set)
            L = info.materials[i].layerPosition;
    if (L < 0)
        return 0.0f;
    const TerrainBlock* block = info.cell->GetBlock();
    const int layers = static_cast<int>(std::min(block->GetLayersCount(), GrassManager::GRASS_LAYERS));
    for (int j = L + 1; j < layers; ++j)
        mask[kLayerChannel[j]] = -1.0f;
    if (L == 0)
        return 1.0f;
    if (L < 5)
        mask[kLayerChannel[L]] = 1.0f;
    return 0.0f;
}

void GrassClusterBuilder::ComputeClusterMaterialParams(ClusterBuildInfo& info)
{
    const float s = info.box.max.x - info.box.min.x;
    const Vector4 orientation = Orientation(info.worldMinX, info.worldMinY);
    for (uint i = 0; i < info.materialCount; ++i) {
        ClusterBuildMaterial& m = info.materials[i];
        const float term = ComputeLayerMask(info, m.set, m.layerMask);
        const float overlap = m.set ? m.set->desc.overlap : 0.0f;
        m.sizeOverlap = Vector4(s != 0.0f ? 1.0f / s : 0.0f, s * 0.5f, overlap, term);
        m.orientation = orientation;
        m.origin = Vector4(info.worldMinX, info.worldMinY, info.localMinX, info.localMinY);
    }
}

uint32_t GrassClusterBuilder::EncodeMaterials(const ClusterBuildInfo& info)
{
    if (info.materialCount == 0)
        return NO_MATERIALS;
    int slots[5];
    for (uint i = 0; i < info.materialCount; ++i)
        slots[i] = info.materials[i].slot;
    if (info.materialCount > 1) {
        // Slot 0 above the lowest nibble would end the list when decoding.
        for (uint i = info.materialCount - 1; i > 0; --i)
            if (slots[i] == 0) {
                std::swap(slots[i], slots[0]);
                break;
            }
    }
    uint32_t word = 0;
    for (uint i = 0; i < info.materialCount; ++i)
        word |= (static_cast<uint32_t>(slots[i]) & 15u) << (4 * i);
    return word;
}

GrassManager::ClusterInfo GrassClusterBuilder::Pack(const ClusterBuildInfo& info)
{
    GrassManager::ClusterInfo out;
    if (info.materialCount == 0)
        return out;
    out.materials = EncodeMaterials(info);
    out.minHeight = info.minSample;
    out.maxHeight = info.maxSample;
    return out;
}

} // namespace qlr
