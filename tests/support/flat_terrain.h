// Terrains built in code for tests: width x height quads (multiples of 32)
// of `scale` units from the corner, flat at the corner's height (raw
// heights 32768 + that height, translation z -32768), blocks made and not
// linked. Null when the size is refused.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "terrain/qlr_terrain.h"

namespace qlr_test {

struct TerrainRelease {
    void operator()(qlr::Terrain* terrain) const { qlr::Terrain::Release(&terrain); }
};
using TerrainPtr = std::unique_ptr<qlr::Terrain, TerrainRelease>;

inline qlr::Terrain* MakeFlatTerrain(qlr::TerrainWorld* world, const qlr::Vector3& corner, unsigned width,
                                     unsigned height, float scale)
{
    qlr::Terrain* terrain = qlr::Terrain::Create(world, qlr::TERRAIN_MODE_GAME);
    terrain->SetUnitScale(scale);
    if (!terrain->SetSize(width, height, 0)) {
        qlr::Terrain::Release(&terrain);
        return nullptr;
    }
    terrain->SetTranslation(qlr::Vector3(corner.x, corner.y, 0.0f));
    const long level = std::lround(corner.z) + qlr::Terrain::SAMPLE_ZERO;
    std::vector<uint16_t> heights(static_cast<size_t>(width + 1) * (height + 1),
                                  static_cast<uint16_t>(level < 0 ? 0 : (level > 65535 ? 65535 : level)));
    terrain->SetHeights(heights.data());
    return terrain;
}

} // namespace qlr_test
