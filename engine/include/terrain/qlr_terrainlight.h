// A light as a terrain block tests it against its vertices: its kind (a
// spot light has a cone), position, radius and, for spot lights, direction
// and cone cosine. The world's lights (ILight) implement it.
#pragma once

#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

struct TerrainLightShape {
    bool spot = false;
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 direction = Vector3(0.0f, 0.0f, -1.0f);
    float cone = 0.0f;
    float radius = 0.0f;
};

class QLR_API TerrainLight {
public:
    virtual void GetTerrainLightShape(TerrainLightShape& out) const = 0;

protected:
    TerrainLight() = default;
    TerrainLight(const TerrainLight&) = default;
    TerrainLight& operator=(const TerrainLight&) = default;
    virtual ~TerrainLight() = default;
};

} // namespace qlr
