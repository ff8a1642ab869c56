// A sphere that pushes cloth points out: centre (x, y, z, w), radius, squared
// radius and two floats the cloth does not read.
#pragma once

namespace qlr {

struct ClothCollider {
    float centre[4];
    float radius;
    float radiusSq;
    float unused[2];
};

static_assert(sizeof(ClothCollider) == 32, "colliders are read as eight floats");

} // namespace qlr
