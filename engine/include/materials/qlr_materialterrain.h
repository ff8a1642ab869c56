// A terrain as the material classes hold it.
#pragma once
#include "qlr_api.h"

namespace qlr {

// A terrain as the material classes hold it: kept in a class's frame record
// and handed back to the material host (materials/qlr_materialhost.h),
// which answers what the class reads of it. The world's terrain
// (terrain/qlr_terrain.h) is the one engine class that implements it.
class QLR_API MaterialTerrain {
protected:
    MaterialTerrain() = default;
    MaterialTerrain(const MaterialTerrain&) = default;
    MaterialTerrain& operator=(const MaterialTerrain&) = default;
    ~MaterialTerrain() = default;
};

} // namespace qlr
