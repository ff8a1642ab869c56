#include "standins/qlr_standinterrainquadmaterial.h"

#include <algorithm>

namespace qlr {

uint StandInTerrainQuadMaterial::GetPhysMaterial(int u, int v) const
{
    u = std::clamp(u, 0, SIDE - 1);
    v = std::clamp(v, 0, SIDE - 1);
    return static_cast<uint>(m_Types[v * SIDE + u]) << 24;
}

void StandInTerrainQuadMaterial::SetType(int u, int v, uint type)
{
    if (u >= 0 && v >= 0 && u < SIDE && v < SIDE)
        m_Types[v * SIDE + u] = static_cast<uint8_t>(type);
}

} // namespace qlr
