#include "terrain/qlr_terraintextureset.h"

#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

bool TerrainTextureSet::Resize(uint columns, uint rows)
{
    Release(true);
    if (!m_Textures.SetSize(columns, rows))
        return false;
    m_Textures.Zero();
    return true;
}

void TerrainTextureSet::Replace(uint tile, Texture* texture)
{
    if (tile < GetCount())
        m_Textures.SetItem(texture, static_cast<int>(tile));
}

void TerrainTextureSet::Release(bool textures)
{
    if (textures) {
        for (uint i = 0; i < GetCount(); ++i) {
            Texture*& texture = m_Textures.GetItem(static_cast<int>(i));
            if (texture)
                texture->Release();
            texture = nullptr;
        }
    }
    m_Textures.Release();
}

uint TerrainTextureSet::ComputeTexScale(uint size, uint shift)
{
    if (!size) {
        const Texture* first = Get(0);
        size = first ? first->GetWidth() : 0;
        if (!size)
            return 0;
    }
    m_iCurrSize = size;
    const uint d = size << shift;
    const float e = 1.0f / static_cast<float>(d);
    const uint tileQuads = (m_pTerrain->GetBlockSize() - 1) * m_pTerrain->GetBlocksPerTile();
    const float f = tileQuads ? 1.0f / static_cast<float>(tileQuads) : 0.0f;
    if (!m_bBorder || size < 8) {
        const float scale = (1.0f - e) * f;
        m_UVTerrain = Vector4(scale, scale, e * 0.5f, e * 0.5f);
        m_UVGrass = Vector4(1.0f - 2.0f * e, 1.0f - 2.0f * e, e * 0.5f, e * 0.5f);
    } else {
        // 3.5 texels of each side lie beyond the tile.
        const float scale = (static_cast<float>(d) - 7.0f) * e * f;
        m_UVTerrain = Vector4(scale, scale, 3.5f * e, 3.5f * e);
        m_UVGrass = Vector4(1.0f - 6.0f * e, 1.0f - 6.0f * e, 3.5f * e, 3.5f * e);
    }
    return d;
}

bool TerrainTextureSet::TestTextureSize()
{
    const uint detail = g_pResources ? g_pResources->GetTextureDetail() : 0;
    bool changed = false;
    if (detail != m_iDetail) {
        m_iCurrSize = 1;
        changed = true;
    }
    for (uint i = 0; i < GetCount(); ++i) {
        const Texture* texture = Get(i);
        if (texture && texture->GetWidth() > m_iCurrSize) {
            m_iCurrSize = texture->GetWidth();
            changed = true;
        }
    }
    if (changed) {
        ComputeTexScale(m_iCurrSize, detail);
        m_iDetail = detail;
    }
    return changed;
}

} // namespace qlr
