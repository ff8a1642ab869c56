// The terrain as the terrain material class reads it while it draws: the
// shared tile vertex buffer, the scales and translation, the height
// texture, the material set's detail distances and tile textures, each
// block's constants and layer materials, and the enabled debug overlays.
#include <algorithm>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terraintilebuffers.h"

namespace qlr {

void Terrain::GetDrawRecord(TerrainDrawRecord* out) const
{
    *out = TerrainDrawRecord();
    out->heightTexture = m_pHeightTexture;
    if (m_iTileBuffersKey) {
        TerrainTileBuffers& buffers = TerrainTileBuffers::Get();
        out->vertexBuffer = buffers.GetBuffer(m_iTileBuffersKey);
        const TerrainTileBuffers::Entry* entry = buffers.Find(m_iTileBuffersKey);
        out->shortPositions = entry && entry->shortPositions;
    }
    out->unitScale = m_fUnitScale;
    out->heightScale = m_fHeightScale;
    out->translation = m_Translation;
    out->blockSize = m_iBlockSize;
    out->blocksPerTile = m_iBlocksPerTile;
    out->tilesX = m_iTilesX;
    if (m_pMaterials) {
        out->minDetailDistance = m_pMaterials->GetMinDetailDistance();
        out->maxDetailDistance = m_pMaterials->GetMaxDetailDistance();
        out->normalMapUV = m_pMaterials->GetNormalTexTerrainUV();
        out->superTextureUV = m_pMaterials->GetSuperTexTerrainUV();
        out->hasLayerTextures = m_pMaterials->GetLayerSet().GetCount() != 0;
    }
}

void Terrain::CheckTextureDetail(uint detail)
{
    if (m_pMaterials)
        m_pMaterials->CheckTextureSizes(detail);
}

bool Terrain::GetDrawTile(uint tile, TerrainDrawTile* out) const
{
    *out = TerrainDrawTile();
    if (tile >= GetTilesCount())
        return false;
    if (m_pMaterials) {
        out->normalMap = m_pMaterials->GetNormalSet().Get(tile);
        out->superTexture = m_pMaterials->GetSuperSet().Get(tile);
        out->layerTexture = m_pMaterials->GetLayerSet().Get(tile);
    }
    return true;
}

bool Terrain::GetDrawBlock(uint index, TerrainDrawBlock* out) const
{
    *out = TerrainDrawBlock();
    TerrainBlock* block = index < GetBlockCount() ? GetBlock(index) : nullptr;
    if (!block)
        return false;
    out->tileCoord = block->GetVSTileCoord();
    out->tileAlpha = block->GetVSTileAlpha();
    const uint count = std::min(block->GetLayersCount(), TerrainDrawBlock::MAX_LAYERS);
    for (uint i = 0; i < count; ++i) {
        const uint layer = block->GetLayerMaterial(i);
        Material* material = m_pMaterials && layer < m_pMaterials->GetLayersCount()
                                 ? m_pMaterials->GetLayerMaterial(layer)
                                 : nullptr;
        out->layers[out->layerCount++] = material;
    }
    return true;
}

uint Terrain::GetDrawOverlays(TerrainDrawOverlay* out, uint max) const
{
    if (!m_bDebugOverlays)
        return 0;
    uint n = 0;
    for (uint i = 0; i < m_DebugOverlays.Count() && n < max; ++i) {
        const DebugOverlayDesc& d = m_DebugOverlays[i];
        if (!d.enabled)
            continue;
        out[n].texture = d.texture;
        out[n].uScale = d.uScale;
        out[n].vScale = d.vScale;
        out[n].pointFilter = d.flag != 0;
        ++n;
    }
    return n;
}

} // namespace qlr
