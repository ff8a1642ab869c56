// The terrain's meshes for one render pass: for every visible tile, nearest
// first, its base mesh (or one per block), the debug overlay, and for every
// block its lighting and detail meshes and its decals; then the grass.
#include <algorithm>
#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialhost.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraindetailrenderdesc.h"
#include "materials/qlr_terraingenmaterial.h"
#include "math/qlr_viewfrustum.h"
#include "render/qlr_texture.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainrendersink.h"
#include "terrain/qlr_terraintilebuffers.h"

namespace qlr {

namespace {

constexpr int kSortBase = -134217728;
constexpr uint kMaxLights = 64;

// The squared distance from a point to a box (0 inside).
float BoxDistanceSq(const AAB& box, const Vector3& p)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float e = 0.0f;
        if (p[i] <= box.min[i])
            e = box.min[i] - p[i];
        else if (p[i] >= box.max[i])
            e = box.max[i] - p[i];
        d += e * e;
    }
    return d;
}

void TouchTexture(Texture* texture, uint size)
{
    if (texture)
        texture->Touch(size);
}

} // namespace

void Terrain::SetMaterialSetting(float multiplier)
{
    TerrainMaterial::m_fSettingDistMul = multiplier;
}

float Terrain::GetMaterialSettingMult()
{
    return TerrainMaterial::m_fSettingDistMul;
}

uint* Terrain::NextMeshKey(uint key)
{
    uint* slot = m_MeshKeys.Append();
    if (slot)
        *slot = key;
    return slot;
}

void Terrain::FillMeshBuffers(TerrainMeshDesc& desc) const
{
    desc.primitiveType = 5;
    if (m_iTileBuffersKey) {
        TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
        desc.vertexBuffer = buffers.GetBuffer(m_iTileBuffersKey);
        const TerrainTileBuffers::Entry* entry = buffers.Find(m_iTileBuffersKey);
        desc.stride = entry && entry->shortPositions ? 4 : 8;
    } else {
        desc.stride = 8;
    }
}

void* Terrain::RenderBlock(TerrainRenderSink* sink, const BlockRenderInfo& info, Material* material,
                           TerrainDetailRenderDesc& desc, uint sortValue, bool near, bool depthAllowed,
                           TerrainLight* const* lights, uint lightCount)
{
    uint* key = NextMeshKey(desc.word);
    TerrainMeshDesc mesh;
    FillMeshBuffers(mesh);
    mesh.indexBuffer = TerrainBlock::m_pIndexBufferCache;
    mesh.baseVertex = info.vertexOffset;
    mesh.startIndex = info.firstIndex;
    const uint side = (32u >> (info.lod - 1)) + 1u;
    mesh.vertexCount = side * side;
    mesh.primitiveCount = info.indexCount >= 3 ? info.indexCount - 3 : 0;
    mesh.userData = key;
    void* item = key ? sink->BeginMesh(static_cast<int>(sortValue), material, mesh) : nullptr;
    if (!item)
        return nullptr;
    if (near && depthAllowed)
        sink->InsertToAmbientDepthSet(item);
    else
        sink->InsertToAmbientSet(item);
    for (uint i = 0; i < lightCount; ++i)
        sink->InsertToLightSet(sortValue, item, lights[i]);
    return item;
}

void* Terrain::RenderFullTile(TerrainRenderSink* sink, const RenderTilePass& pass, Material* material, uint mode,
                              bool depth, uint sortValue)
{
    uint* key = NextMeshKey(mode | (pass.tile << TerrainDetailRenderDesc::TILE_SHIFT) | 8u);
    TerrainMeshDesc mesh;
    FillMeshBuffers(mesh);
    mesh.indexBuffer = m_pFrameIndexBuffer;
    mesh.baseVertex = 0;
    mesh.startIndex = m_iFrameBaseIndex + pass.firstIndex;
    mesh.vertexCount = TerrainTileBuffers::VertexCount(m_iBlocksPerTile);
    mesh.primitiveCount = pass.indexCount >= 3 ? pass.indexCount - 3 : 0;
    mesh.userData = key;
    void* item = key ? sink->BeginMesh(static_cast<int>(sortValue), material, mesh) : nullptr;
    if (!item)
        return nullptr;
    if (depth)
        sink->InsertToAmbientDepthSet(item);
    else
        sink->InsertToAmbientSet(item);
    return item;
}

void Terrain::Render(TerrainRenderSink* sink, const ViewFrustum& frustum, uint renderType)
{
    ++m_iRenders;
    // 1.
    if (!sink || !m_bReady || m_VisibleBlocks.Count() == 0)
        return;
    if (m_pMaterials)
        m_pMaterials->SetDebugMultiplier(1.0f);
    // 2.
    if (!sink->BeginObject(m_pEntity))
        return;
    // 3.
    MaterialSystem* system = GetMaterialSystem();
    const auto* cls = system ? dynamic_cast<TerrainGenMaterial*>(system->FindMaterialClass(CStr("TerrainMaterial")))
                             : nullptr;
    Material* baseMaterial = cls ? cls->GetSuperTextureMaterial() : nullptr;
    Material* overlayMaterial = cls ? cls->GetDebugMaterial() : nullptr;
    const uint pipelineType = sink->RenderType();
    const bool overlay = pipelineType != MATERIAL_RENDERTYPE_WIREFRAME && IsDebugOverlayEnabledInternal();
    // 4. zoom
    const float fov = std::max(sink->CameraFOV(), 0.1f);
    const float r = fov * 3.14159265f / 180.0f;
    const float width = sink->TargetWidth(), height = sink->TargetHeight();
    const float texelScale = width / std::tan(r);
    const float aspect = height != 0.0f ? width / height : 1.7777778f;
    const float zoom = std::tan(0.5235988f) * (1.7777778f / aspect) / std::tan(r * 0.5f);
    if (m_pMaterials)
        m_pMaterials->SetFOVMultiplier(zoom);
    // 5.
    const float dmax = m_pMaterials ? m_pMaterials->GetMaxDetailDistance() : 0.0f;
    const float depthRange = sink->DepthRange();
    // 6. the layer materials ready this frame
    uint ready = 0;
    for (uint l = 0; m_pMaterials && l < m_pMaterials->GetLayersCount() && l < 32; ++l) {
        Material* m = m_pMaterials->GetLayerMaterial(l);
        if (m && m->Touch(1.0f))
            ready |= 1u << l;
    }
    // Room for every key of the pass, so that the pointers handed out stay.
    const uint bound = 2 * m_TileSort.Count() + 3 * m_VisibleBlocks.Count() + 1;
    m_MeshKeys.Clear();
    if (m_MeshKeys.Capacity() < bound && !m_MeshKeys.SetCapacity(bound)) {
        sink->EndObject();
        return;
    }
    const uint N = m_iBlocksX * m_iBlocksY;
    const Vector3 camera = sink->CameraPosition();
    int baseSort = kSortBase;
    int overlaySort = kSortBase + static_cast<int>(3 * N);
    TerrainLight* lights[kMaxLights];
    // 7.
    for (uint ordinal = 0; ordinal < m_TileSort.Count(); ++ordinal) {
        const float d = m_TileSort[ordinal].distance;
        const RenderTilePass& pass = m_TilePasses[m_TileSort[ordinal].pass];
        const AAB& tileBox = m_Tiles.GetItem(static_cast<int>(pass.tile)).box;
        // 7.1
        uint size = 2147483647u;
        if (d > 0.0f) {
            // A view wider than 90 degrees makes the texel scale negative:
            // such a request asks for nothing rather than a wrapped size.
            const float wanted =
                std::max(tileBox.max.x - tileBox.min.x, tileBox.max.y - tileBox.min.y) * texelScale / d;
            size = !(wanted > 0.0f) ? 0u : wanted >= 2147483647.0f ? 2147483647u : static_cast<uint>(wanted);
        }
        if (m_pMaterials) {
            TouchTexture(m_pMaterials->GetSuperSet().Get(pass.tile), size);
            TouchTexture(m_pMaterials->GetLayerSet().Get(pass.tile), size);
            TouchTexture(m_pMaterials->GetNormalSet().Get(pass.tile), size);
        }
        // 7.2 base meshes
        if (m_TerrainRenderMode == RENDER_MERGED) {
            RenderFullTile(sink, pass, baseMaterial, 1, depthRange > d, static_cast<uint>(baseSort++));
        } else {
            for (uint k = 0; k < pass.blocks.Count(); ++k) {
                const BlockRenderInfo& info = m_VisibleBlocks[pass.blocks[k]];
                const bool near = depthRange > d &&
                                  BoxDistanceSq(info.block->GetBoundingBox(), camera) < depthRange * depthRange;
                TerrainDetailRenderDesc desc{(pass.tile << TerrainDetailRenderDesc::TILE_SHIFT) |
                                             (GetBlockIndex(info.block) << TerrainDetailRenderDesc::BLOCK_SHIFT) | 9u};
                RenderBlock(sink, info, baseMaterial, desc, static_cast<uint>(baseSort++), near, true, nullptr, 0);
            }
        }
        // 7.3 the overlay (drawn from the tile lists of the merged mode)
        if (overlay && m_TerrainRenderMode == RENDER_MERGED)
            RenderFullTile(sink, pass, overlayMaterial, 2, false, static_cast<uint>(overlaySort++));
        // 7.4
        const bool detail = pipelineType != MATERIAL_RENDERTYPE_WIREFRAME && dmax > d && renderType != 3;
        // 7.5
        for (uint k = 0; k < pass.blocks.Count(); ++k) {
            const BlockRenderInfo& info = m_VisibleBlocks[pass.blocks[k]];
            TerrainBlock* block = info.block;
            uint count = 0;
            for (uint i = 0; i < block->GetSLightsCount() && count < kMaxLights; ++i) {
                TerrainLight* light = block->GetSLight(i);
                if (light && sink->IsLightVisible(light) && sink->InsertLight(light) != -1)
                    lights[count++] = light;
            }
            const uint mask = block->GetDLights(m_iVisFrame);
            for (int bit = 31; bit >= 0 && count < kMaxLights; --bit) {
                if (!(mask & (1u << bit)))
                    continue;
                TerrainLight* light = sink->DynamicLight(static_cast<uint>(bit));
                if (light && sink->InsertLight(light) != -1)
                    lights[count++] = light;
            }
            const uint blockIndex = GetBlockIndex(block);
            const uint head = (pass.tile << TerrainDetailRenderDesc::TILE_SHIFT) |
                              (blockIndex << TerrainDetailRenderDesc::BLOCK_SHIFT);
            if (count) {
                TerrainDetailRenderDesc desc{head | 1u};
                RenderBlock(sink, info, baseMaterial, desc, N + static_cast<uint>(kSortBase) + ordinal + 1, false,
                            false, lights, count);
            }
            if (detail && dmax > info.distance) {
                const uint layers = block->GetLayersCount();
                for (uint i = 0; i < layers; ++i) {
                    const uint layer = block->GetLayerMaterial(i);
                    if (layer >= 32 || !(ready & (1u << layer)))
                        continue;
                    TerrainDetailRenderDesc desc{head | (layers & TerrainDetailRenderDesc::LAYER_MASK)};
                    Material* material = cls ? cls->GetDetailMaterial(layers - 1) : nullptr;
                    RenderBlock(sink, info, material, desc, 2 * N + static_cast<uint>(kSortBase) + (layers - 1), false,
                                false, lights, count);
                    break;
                }
                if (block->GetDecals())
                    sink->RenderDecals(block->GetDecals(), count ? lights : nullptr, count);
            }
        }
    }
    // 8. the grass
    if (m_pGrassManager && renderType != 3)
        m_pGrassManager->Render(sink, frustum, m_iVisFrame);
    // 10.
    sink->EndObject();
}

} // namespace qlr
