#include "terrain/qlr_terrainquadmaterial.h"

#include <algorithm>
#include <cstring>

#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainmaterial.h"

namespace qlr {

void TerrainQuadMaterial::Init(Terrain* terrain, TerrainBlock* block)
{
    m_pTerrain = terrain;
    m_pBlock = block;
    m_pMaterial = nullptr;
    std::memset(m_Types, 0, sizeof(m_Types));
}

void TerrainQuadMaterial::Release()
{
    m_pTerrain = nullptr;
    m_pBlock = nullptr;
    m_pMaterial = nullptr;
    std::memset(m_Types, 0, sizeof(m_Types));
}

uint TerrainQuadMaterial::GetPhysMaterial(int u, int v) const
{
    u = std::clamp(u, 0, SIDE - 1);
    v = std::clamp(v, 0, SIDE - 1);
    return static_cast<uint>(m_Types[v * SIDE + u]) << 24;
}

void TerrainQuadMaterial::SetType(int u, int v, uint type)
{
    if (u >= 0 && v >= 0 && u < SIDE && v < SIDE)
        m_Types[v * SIDE + u] = static_cast<uint8_t>(type);
}

bool TerrainQuadMaterial::Load(IFFInput& input, int length)
{
    m_pMaterial = nullptr;
    if (length < 13)
        return false;
    uint count = 0;
    input.ReadUInt32(count);
    // Each name takes at least its 4-byte length.
    if (count == 0 || count > static_cast<uint>(length - 12) / 4)
        return false;
    MaterialSystem* system = GetMaterialSystem();
    Material* first = nullptr;
    for (uint i = 0; i < count; ++i) {
        char name[256];
        input.ReadString(name, sizeof(name));
        Material* material = system ? system->FindMaterial(CStr(name)) : nullptr;
        if (!material && system)
            material = system->FindMaterial(CStr(TerrainMaterial::DEFAULT_MATERIAL));
        if (!material)
            return false;
        if (!first)
            first = material;
    }
    if (count == 1)
        m_pMaterial = first;
    return true;
}

void TerrainQuadMaterial::Save(IFFOutput& output) const
{
    if (!m_pMaterial || !m_pTerrain || !m_pBlock)
        return;
    uint bx = 0;
    uint by = 0;
    m_pTerrain->BlockLinearToXY(m_pTerrain->GetBlockIndex(m_pBlock), bx, by);
    output.BeginHunk("BMAT");
    output.WriteInt32(static_cast<int>(bx));
    output.WriteInt32(static_cast<int>(by));
    output.WriteUInt32(1u);
    output.WriteString(m_pMaterial->GetName());
    output.EndHunk();
}

} // namespace qlr
