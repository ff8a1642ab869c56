// A movement trace as a terrain clips it: the world's trace hands its start
// and end (world coordinates) and reads back the part of the move that can
// be made, the hit flag, the plane met, and the hit material with its
// physics value.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {

class Material;

struct TerrainTrace {
    Vector3 start = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 end = Vector3(0.0f, 0.0f, 0.0f);
    float fraction = 1.0f;
    int hit = 0;
    // The hit material's physics value (its surface parameters), 0 without
    // material.
    uint surface = 0;
    MPlane plane;
    Material* material = nullptr;
};

} // namespace qlr
