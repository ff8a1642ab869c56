// What a terrain is painted with: its ordered layer materials (at most 16,
// entry 0 always "terrain/default_material"), of which each block names up
// to five by index, and the distances between which the detail layers fade
// out. The block layers travel in the data file's "LRS2" hunk. The terrain
// makes one with itself and releases it with its data.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"

namespace qlr {

class IFFInput;
class IFFOutput;
class Material;
class Terrain;
class TerrainDescription;

class QLR_API TerrainMaterial {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_LAYERS = 16;
    static constexpr const char* DEFAULT_MATERIAL = "terrain/default_material";
    // The setting's distance multiplier and the FOV multiplier's slopes.
    static float m_fSettingDistMul;
    static float m_fFOVDistMultZoomIn;
    static float m_fFOVDistMultZoomOut;

    explicit TerrainMaterial(Terrain* terrain) : m_pTerrain(terrain) {}
    // Frees the list; the layer materials are Release's to let go.
    ~TerrainMaterial() = default;
    TerrainMaterial(const TerrainMaterial&) = default;
    TerrainMaterial& operator=(const TerrainMaterial&) = default;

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
    // Unloads and lets go of every layer material.
    void Release();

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
    Array<Material*> m_Layers;
    Material* m_pDefault = nullptr;
    Terrain* m_pTerrain;
    float m_fFOVMul = 1.0f;
    float m_fMinDistBase = 12800.0f;
    float m_fMaxDistBase = 17920.0f;
    float m_fDebugMul = 1.0f;
};

} // namespace qlr
