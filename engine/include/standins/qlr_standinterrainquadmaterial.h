// Stand-in: the physics types painted on one block of the stand-in
// terrain, one per grid point of the block.
#pragma once

#include <cstdint>

#include "world/qlr_terrainquadmaterial.h"

namespace qlr {

class QLR_API StandInTerrainQuadMaterial : public TerrainQuadMaterial {
public:
    static constexpr int SIDE = 33;
    uint GetPhysMaterial(int u, int v) const override;
    void SetType(int u, int v, uint type);

private:
    uint8_t m_Types[SIDE * SIDE] = {};
};

} // namespace qlr
