// What a terrain is painted with: its ordered layer materials (at most 16,
// entry 0 always "terrain/default_material"), of which each block names up
// to five by index, and the distances between which the detail layers fade
// out. The block layers travel in the data file's "LRS2" hunk. Three
// texture sets hold its tiles' normal maps ("_normal"), supertextures
// ("_supertexture") and layer alpha textures ("_0_layer"). The terrain
// makes one with itself and releases it with its data.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "files/qlr_textureformat.h"
#include "terrain/qlr_terraintextureset.h"

namespace qlr {

class IFFInput;
class IFFOutput;
class Material;
class Terrain;
class TerrainDescription;
class Texture;

class QLR_API TerrainMaterial {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_LAYERS = 16;
    static constexpr const char* DEFAULT_MATERIAL = "terrain/default_material";
    // The setting's distance multiplier and the FOV multiplier's slopes.
    static float m_fSettingDistMul;
    static float m_fFOVDistMultZoomIn;
    static float m_fFOVDistMultZoomOut;

    explicit TerrainMaterial(Terrain* terrain)
        : m_pTerrain(terrain), m_NormalSet(terrain, false), m_SuperSet(terrain, true), m_LayerSet(terrain, true)
    {
    }
    // Frees the list and lets go of the textures; the layer materials are
    // Release's to let go.
    ~TerrainMaterial() = default;
    // The texture sets hold references: a copy would let them go twice.
    TerrainMaterial(const TerrainMaterial&) = delete;
    TerrainMaterial& operator=(const TerrainMaterial&) = delete;

    // The default material, then the description's layers (a layer that
    // cannot be added takes the default material's place, with a line);
    // false, with a line, without the default material.
    bool Load(const TerrainDescription* description);
    // Appends the named existing material, loaded; its index, or -1 with
    // 16 layers held or no such material.
    uint AddNewLayerMaterial(const char* name);
    // The blocks' layers, one record a block: block number, count, indices
    // (big-endian 32-bit).
    bool SaveLayers(IFFOutput& output) const;
    // Reads the records to the hunk's end; indices that name no layer are
    // dropped with a line, blocks left without layers take layer 0.
    bool LoadLayers(IFFInput& output, int length);
    // Lets go of the textures, then unloads and lets go of every layer
    // material.
    void Release();

    // ---- Textures
    // The normal maps and the supertextures of every tile; a tile without
    // its file takes the material system's default texture and the result
    // is false, with a line.
    bool InitGlobalTexture();
    // pixels -1 (the first load): the layer textures of every tile; then
    // each block of a tile without one keeps only its first layer, with a
    // line. True unless the layer textures fail.
    bool InitDetailPasses(int pixels);
    // The tile textures path/name_<tile><suffix> (index -1) or
    // path/name_<tile>_<index><suffix> into the set, sized columns x rows;
    // tiles already holding a texture reload it in place. False when a
    // tile fails.
    bool LoadTerrainTextures(const char* suffix, TerrainTextureSet& set, uint columns, uint rows, int index,
                             TerrainTextureType type);
    // The texture of the name (the terrain's tile file of that suffix when
    // fromTerrain), loaded at once for a console's data and in the
    // background otherwise; "Texture/Terrain/empty" when there is no such
    // file; null when that is missing too.
    Texture* LoadTexture(const char* name, bool fromTerrain, uint tile, uint flags, TextureUsage usage, int priority);
    // Reloads the set's textures after a change of their size to pixels; a
    // forced reload of the layer textures loads them anew.
    void ReloadTextures(TerrainTextureType type, int pixels, bool force);

    // Sizes: the constants follow the textures' sizes and the texture
    // detail.
    void CheckTextureSizes(uint detail);
    uint CheckLayerTextureSize();
    uint FindLayerTextureSize() const;
    uint FindNormalTextureSize();
    uint FindSuperTextureSize();
    uint GetLayerTextureSize() const { return m_iLayerTextureSize; }

    TerrainTextureSet& GetNormalSet() { return m_NormalSet; }
    TerrainTextureSet& GetSuperSet() { return m_SuperSet; }
    TerrainTextureSet& GetLayerSet() { return m_LayerSet; }
    const Vector4& GetNormalTexTerrainUV() const { return m_NormalSet.GetUVTerrain(); }
    const Vector4& GetNormalTexGrassUV() const { return m_NormalSet.GetUVGrass(); }
    const Vector4& GetSuperTexTerrainUV() const { return m_SuperSet.GetUVTerrain(); }
    const Vector4& GetSuperTexGrassUV() const { return m_SuperSet.GetUVGrass(); }
    void RepairTileInfo() {}
    bool TestTileInfo(bool) const { return true; }

    uint GetLayersCount() const { return m_Layers.Count(); }
    const Array<Material*>& GetLayers() const { return m_Layers; }
    Array<Material*>& GetLayers() { return m_Layers; }
    Material* GetLayerMaterial(uint index) const { return m_Layers[index]; }
    // Exact, case-sensitive; null when absent.
    Material* GetLayerMaterial(const char* name) const;
    const char* GetMaterialName(uint index) const;
    Material* GetDefaultMaterial() const { return m_pDefault; }
    bool IsDefaultMaterialUsed() const;
    static bool IsLayerUsed(uint mask, uint i) { return (mask >> i) & 1u; }

    float GetMinDetailDistance() const { return m_fDebugMul * m_fSettingDistMul * m_fMinDistBase * m_fFOVMul; }
    float GetMaxDetailDistance() const { return m_fDebugMul * m_fSettingDistMul * m_fMaxDistBase * m_fFOVMul; }
    // x limited to 0.01 ... 7; above 1 the distances grow by a quarter of
    // the excess, below it they shrink by half the shortfall.
    void SetFOVMultiplier(float x);
    float GetFOVMultiplier() const { return m_fFOVMul; }
    void SetDebugMultiplier(float x) { m_fDebugMul = x; }
    static void SetDistanceMultiplier(float x) { m_fSettingDistMul = x; }

private:
    // A tile texture loaded anew: the old one let go, the new one read once
    // more at once; true when it came.
    bool LoadTileAnew(TerrainTextureSet& set, uint tile, const char* name, uint flags, TextureUsage usage,
                      int priority);
    // Reloads the normal maps or supertextures and logs the outcome.
    void ReloadGlobalTextures(TerrainTextureSet& set, const char* name, const char* what, int pixels);

    uint m_iTextureDetail = 0;
    Array<Material*> m_Layers;
    Material* m_pDefault = nullptr;
    Terrain* m_pTerrain;
    uint m_iLayerTextureSize = 0;
    float m_fFOVMul = 1.0f;
    float m_fMinDistBase = 12800.0f;
    float m_fMaxDistBase = 17920.0f;
    float m_fDebugMul = 1.0f;
    TerrainTextureSet m_NormalSet;
    TerrainTextureSet m_SuperSet;
    TerrainTextureSet m_LayerSet;
};

} // namespace qlr
