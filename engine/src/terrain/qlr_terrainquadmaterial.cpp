#include "terrain/qlr_terrainquadmaterial.h"

#include <algorithm>
#include <cstring>

namespace qlr {

void TerrainQuadMaterial::Init(Terrain* terrain, TerrainBlock* block)
{
    m_pTerrain = terrain;
    m_pBlock = block;
    std::memset(m_Types, 0, sizeof(m_Types));
}

void TerrainQuadMaterial::Release()
{
    m_pTerrain = nullptr;
    m_pBlock = nullptr;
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

} // namespace qlr
