// The materials painted on one terrain block as the physics reads them: the
// physics type of a grid point of the block (the block's origin at (0, 0),
// its far edge at 32), in the top 8 bits; points outside the block take the
// nearest edge's. The terrain subsystem's per-quad material implements it.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class QLR_API TerrainQuadMaterial {
public:
    virtual ~TerrainQuadMaterial() = default;
    virtual uint GetPhysMaterial(int u, int v) const = 0;
};

} // namespace qlr
