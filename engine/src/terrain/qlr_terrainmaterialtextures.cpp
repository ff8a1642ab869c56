// The terrain material set's textures: each tile's normal map, supertexture
// and layer alpha texture, read from files beside the terrain's own, and
// the constants that follow their sizes.
#include <cstdio>

#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"

namespace qlr {

namespace {

// What the resource manager is told for each kind of tile texture.
struct TileTextureArgs {
    uint flags;
    TextureUsage usage;
    int priority;
};

constexpr TileTextureArgs kTileTextureArgs[] = {
    {0, 3, -50},  // normal maps
    {0, 0, 50},   // supertextures
    {8192, 0, 1}, // layer textures
};

const char* const kEmptyTerrainTexture = "Texture/Terrain/empty";

// The material system's stand-in for a missing normal map or supertexture,
// with a reference for the set.
Texture* DefaultTileTexture(TerrainTextureType type)
{
    MaterialSystem* system = GetMaterialSystem();
    Texture* texture = system ? system->GetTexture(type == TTT_NORMAL ? MV_IDENTNORMAL_TEXTURE : MV_GRAY_TEXTURE)
                              : nullptr;
    if (texture)
        texture->AddRef();
    return texture;
}

} // namespace

Texture* TerrainMaterial::LoadTexture(const char* name, bool fromTerrain, uint tile, uint flags, TextureUsage usage,
                                      int priority)
{
    if (!g_pResources || !name)
        return nullptr;
    char file[256];
    if (fromTerrain) {
        if (!m_pTerrain->GetTerrainFileName(file, name, static_cast<int>(tile), -1))
            return nullptr;
    } else {
        std::snprintf(file, sizeof(file), "%s", name);
    }
    if (m_pTerrain->IsConsoleData())
        flags |= fromTerrain ? 0x4801u : 0x4001u;
    else
        flags |= 0x4004001u;
    if (m_pTerrain->GetEditorMode())
        flags |= TEXFLAG_NOSIZELIMIT;
    if (TextureService* texture = g_pResources->CreateTextureFromFile(CStr(file), flags, usage, priority))
        return Texture::From(texture);
    return Texture::From(
        g_pResources->CreateTextureFromFile(CStr(kEmptyTerrainTexture), flags | TEXFLAG_ONDEMAND, usage, 0));
}

bool TerrainMaterial::LoadTerrainTextures(const char* suffix, TerrainTextureSet& set, uint columns, uint rows,
                                          int index, TerrainTextureType type)
{
    if ((set.GetTilesX() != columns || set.GetTilesY() != rows) && !set.Resize(columns, rows))
        return false;
    char name[64];
    if (index == -1)
        std::snprintf(name, sizeof(name), "%s", suffix);
    else
        std::snprintf(name, sizeof(name), "_%d%s", index, suffix);
    const TileTextureArgs& args = kTileTextureArgs[type];
    bool loaded = true;
    for (uint tile = 0; tile < set.GetCount(); ++tile) {
        if (set.IsSet(tile)) {
            if (!g_pResources || !g_pResources->ReloadTexture(set.Get(tile)))
                loaded = false;
            continue;
        }
        Texture* texture = LoadTexture(name, true, tile, args.flags, args.usage, args.priority);
        if (!texture && type != TTT_LAYER) {
            LogSeamF(4, type == TTT_NORMAL ? "Cannot load normal texture %s for tile %d"
                                           : "Cannot load supertexture %s for tile %d",
                     suffix, static_cast<int>(tile));
            texture = DefaultTileTexture(type);
            loaded = false;
        }
        set.Replace(tile, texture);
    }
    return loaded;
}

bool TerrainMaterial::InitGlobalTexture()
{
    const uint tilesX = m_pTerrain->GetTilesX();
    const uint tilesY = m_pTerrain->GetTilesY();
    m_LayerSet.Resize(tilesX, tilesY);
    if (!LoadTerrainTextures("_normal", m_NormalSet, tilesX, tilesY, -1, TTT_NORMAL)) {
        LogSeamF(4, "TerrainMaterial::Load : cannot load normal maps");
        return false;
    }
    if (!LoadTerrainTextures("_supertexture", m_SuperSet, tilesX, tilesY, -1, TTT_SUPER)) {
        LogSeamF(4, "TerrainMaterial::Load : cannot load supertexture");
        return false;
    }
    return true;
}

bool TerrainMaterial::InitDetailPasses(int pixels)
{
    if (pixels == -1 &&
        !LoadTerrainTextures("_layer", m_LayerSet, m_pTerrain->GetTilesX(), m_pTerrain->GetTilesY(), 0, TTT_LAYER))
        return false;
    const uint blocks = m_pTerrain->GetBlockCount();
    for (uint i = 0; i < blocks; ++i) {
        TerrainBlock* block = m_pTerrain->GetBlock(i);
        if (!block || m_LayerSet.IsSet(block->GetTileNumber()) || block->GetLayersCount() <= 1)
            continue;
        LogSeamF(4,
                 "TerrainMaterial::InitDetailPasses, more layers than loaded alpha texture for block %d defined, "
                 "disabling more layers",
                 static_cast<int>(i));
        const uint first = block->GetLayerMaterial(0);
        block->ClearLayers();
        block->AddLayer(first);
    }
    return true;
}

uint TerrainMaterial::FindLayerTextureSize() const
{
    for (uint tile = 0; tile < m_LayerSet.GetCount(); ++tile) {
        const Texture* texture = m_LayerSet.Get(tile);
        if (texture && texture->GetWidth() > 1)
            return texture->GetWidth();
    }
    return 1;
}

uint TerrainMaterial::CheckLayerTextureSize()
{
    const uint size = FindLayerTextureSize();
    if (size < 2 || size == m_iLayerTextureSize)
        return m_iLayerTextureSize;
    m_iLayerTextureSize = size;
    m_LayerSet.ComputeTexScale(size, 0);
    for (uint i = 0; i < m_pTerrain->GetBlockCount(); ++i)
        if (TerrainBlock* block = m_pTerrain->GetBlock(i))
            block->SetVSTileAlpha(size);
    return size;
}

uint TerrainMaterial::FindNormalTextureSize()
{
    m_NormalSet.TestTextureSize();
    return m_NormalSet.GetCurrSize();
}

uint TerrainMaterial::FindSuperTextureSize()
{
    m_SuperSet.TestTextureSize();
    return m_SuperSet.GetCurrSize();
}

void TerrainMaterial::CheckTextureSizes(uint detail)
{
    if (detail == m_iTextureDetail)
        return;
    m_iTextureDetail = detail;
    CheckLayerTextureSize();
    m_SuperSet.TestTextureSize();
    m_NormalSet.TestTextureSize();
}

bool TerrainMaterial::LoadTileAnew(TerrainTextureSet& set, uint tile, const char* name, uint flags,
                                   TextureUsage usage, int priority)
{
    if (Texture* old = set.Get(tile))
        old->Release();
    Texture* texture = LoadTexture(name, true, tile, flags, usage, priority);
    set.Replace(tile, texture);
    return texture && g_pResources && g_pResources->ReloadTexture(texture);
}

void TerrainMaterial::ReloadGlobalTextures(TerrainTextureSet& set, const char* name, const char* what, int pixels)
{
    bool sized = true;
    for (uint tile = 0; tile < set.GetCount(); ++tile) {
        Texture* texture = set.Get(tile);
        if (!texture || !g_pResources || !g_pResources->ReloadTexture(texture))
            LoadTileAnew(set, tile, name, 0, 2, 0);
        texture = set.Get(tile);
        if (!texture || static_cast<int>(texture->GetWidth()) != pixels)
            sized = false;
    }
    LogSeamF(0, "Reloading %s textures of size %d pixels %s", what, pixels, sized ? "succeeded" : "failed !");
}

void TerrainMaterial::ReloadTextures(TerrainTextureType type, int pixels, bool force)
{
    if (type == TTT_NORMAL) {
        ReloadGlobalTextures(m_NormalSet, "_normal", "normal", pixels);
        return;
    }
    if (type == TTT_SUPER) {
        ReloadGlobalTextures(m_SuperSet, "_supertexture", "super", pixels);
        return;
    }
    bool differs = false;
    for (uint tile = 0; tile < m_LayerSet.GetCount(); ++tile) {
        Texture* texture = m_LayerSet.Get(tile);
        if (force)
            LoadTileAnew(m_LayerSet, tile, "_0_layer", 8192, 0, 0x7FFFFFFF);
        else if (texture && (!g_pResources || !g_pResources->ReloadTexture(texture)))
            LoadTileAnew(m_LayerSet, tile, "_0_layer", 8192, 0, 1);
        texture = m_LayerSet.Get(tile);
        if (!differs && texture && static_cast<int>(texture->GetWidth()) != pixels) {
            LogSeamF(0, "Reloading layer textures of size %d pixels - new loaded size is %d", pixels,
                     static_cast<int>(texture->GetWidth()));
            differs = true;
        }
    }
    if (differs)
        CheckLayerTextureSize();
    else
        LogSeamF(0, "Reloading layer textures of size %d pixels succeeded", pixels);
    if (!force)
        InitDetailPasses(pixels);
}

} // namespace qlr
