// The triangle a ray met on a terrain: its corners and the texture
// coordinates of the hit (grid coordinates: cells along X and Y, height
// units along Z) and the fraction of the ray.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {

struct TerrainTriangle {
    Vector3 corners[3];
    float u = 0.0f;
    float v = 0.0f;
    float fraction = 1.0f;
};

} // namespace qlr
