#include "terrain/qlr_terrainmaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/qlr_logseam.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"

namespace qlr {

float TerrainMaterial::m_fSettingDistMul = 1.0f;
float TerrainMaterial::m_fFOVDistMultZoomIn = 0.25f;
float TerrainMaterial::m_fFOVDistMultZoomOut = 0.5f;

void TerrainMaterial::SetFOVMultiplier(float x)
{
    x = std::clamp(x, 0.01f, 7.0f);
    const float g = std::fabs(x - 1.0f);
    m_fFOVMul = x > 1.0f ? 1.0f + g * m_fFOVDistMultZoomIn : 1.0f - g * m_fFOVDistMultZoomOut;
}

uint TerrainMaterial::AddNewLayerMaterial(const char* name)
{
    if (m_Layers.Count() > MAX_LAYERS - 1)
        return 0xFFFFFFFFu;
    MaterialSystem* system = GetMaterialSystem();
    Material* material = system && name ? system->FindMaterial(CStr(name)) : nullptr;
    if (!material)
        return 0xFFFFFFFFu;
    material->Load();
    return m_Layers.Insert(material);
}

bool TerrainMaterial::Load(const TerrainDescription* description)
{
    if (!description)
        return false;
    m_fMaxDistBase = description->materialParams[0];
    m_fMinDistBase = description->materialParams[1];
    if (AddNewLayerMaterial(DEFAULT_MATERIAL) != 0) {
        LogSeamF(4, "TerrainMaterial::Load: cannot load default material!...");
        return false;
    }
    m_pDefault = m_Layers[0];
    for (uint i = 0; i < description->layers.Count(); ++i) {
        const char* name = description->layers[i].cstr();
        if (AddNewLayerMaterial(name) != 0xFFFFFFFFu)
            continue;
        LogSeamF(4, "TerrainMaterial::Load: cannot load %d layer (material %s), using default...",
                 static_cast<int>(i + 1), name);
        AddNewLayerMaterial(DEFAULT_MATERIAL);
    }
    return true;
}

Material* TerrainMaterial::GetLayerMaterial(const char* name) const
{
    for (Material* material : m_Layers)
        if (name && material->GetName() && std::strcmp(material->GetName(), name) == 0)
            return material;
    return nullptr;
}

const char* TerrainMaterial::GetMaterialName(uint index) const
{
    return index < m_Layers.Count() ? m_Layers[index]->GetName() : nullptr;
}

bool TerrainMaterial::IsDefaultMaterialUsed() const
{
    return m_Layers.Count() && m_Layers[0]->GetName() && std::strstr(m_Layers[0]->GetName(), DEFAULT_MATERIAL);
}

bool TerrainMaterial::SaveLayers(IFFOutput& output) const
{
    const uint blocks = m_pTerrain->GetBlockCount();
    for (uint i = 0; i < blocks && m_pTerrain->GetBlock(i); ++i) {
        const TerrainBlock* block = m_pTerrain->GetBlock(i);
        output.Write(static_cast<int>(i));
        output.Write(static_cast<int>(block->GetLayersCount()));
        for (uint k = 0; k < block->GetLayersCount(); ++k)
            output.Write(static_cast<int>(block->GetLayerMaterial(k)));
    }
    return true;
}

bool TerrainMaterial::LoadLayers(IFFInput& input, int length)
{
    const uint blocks = m_pTerrain->GetBlockCount();
    if (!m_pTerrain->GetBlock(0u))
        return false;
    for (uint i = 0; i < blocks; ++i)
        m_pTerrain->GetBlock(i)->ClearLayers();
    const char* terrainName = m_pTerrain->GetName().cstr() ? m_pTerrain->GetName().cstr() : "";
    uint reported[17];
    uint numReported = 0;
    // A hunk may claim more than the file holds: only what is there is read,
    // in one piece.
    CInputStream* stream = input.GetStream();
    const int held = stream ? std::min(length, stream->GetSize()) : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(held, 0)));
    const int read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    int left = std::max(read, 0);
    const uint8_t* at = bytes.data();
    const auto next = [&at]() {
        const int value = static_cast<int>(static_cast<uint>(at[0]) << 24 | static_cast<uint>(at[1]) << 16 |
                                           static_cast<uint>(at[2]) << 8 | at[3]);
        at += 4;
        return value;
    };
    while (left >= 8) {
        const int number = next();
        const int count = next();
        left -= 8;
        // A count whose first byte is 0x80 or more, or 0, carries nothing.
        if (count <= 0)
            continue;
        for (int k = 0; k < count && left >= 4; ++k) {
            const int index = next();
            left -= 4;
            const uint layer = static_cast<uint>(index);
            if (layer >= m_Layers.Count()) {
                if (std::find(reported, reported + numReported, layer) == reported + numReported) {
                    LogSeamF(0, "Terrain %s ERROR : Terrain has defined %d materials but now trying to use %d material",
                             terrainName, static_cast<int>(m_Layers.Count()), index);
                    if (numReported < 17)
                        reported[numReported++] = layer;
                }
                continue;
            }
            // A block outside the terrain, or a sixth layer, does not fit.
            if (number >= 0 && static_cast<uint>(number) < blocks)
                m_pTerrain->GetBlock(static_cast<uint>(number))->AddLayer(layer);
        }
    }
    bool full = blocks != 0;
    for (uint i = 0; i < blocks; ++i) {
        TerrainBlock* block = m_pTerrain->GetBlock(i);
        if (!block->GetLayersCount()) {
            LogSeamF(4, "TerrainMaterial::LoadLayers, block %d has no material, using default", static_cast<int>(i));
            block->AddLayer(0);
        }
        full = full && block->GetLayersCount() == TerrainBlock::MAX_LAYERS;
    }
    if (full)
        LogSeamF(0, "Terrain %s has just full layers, is't an intent?", terrainName);
    return true;
}

void TerrainMaterial::Release()
{
    m_NormalSet.Release(true);
    m_SuperSet.Release(true);
    m_LayerSet.Release(true);
    // Blocks made anew take their layer constants again.
    m_iLayerTextureSize = 0;
    m_iTextureDetail = 0;
    for (Material* material : m_Layers) {
        material->Unload();
        material->Release();
    }
    m_Layers.Clear();
    m_pDefault = nullptr;
}

} // namespace qlr
