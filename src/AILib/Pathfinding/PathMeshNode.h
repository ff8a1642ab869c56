// One node of a path-mesh graph: its position in the model's space, the
// graph edges that meet it (indices into the graph's edge table, in
// increasing order) and the polygons of the mesh it belongs to (in
// increasing order).
#pragma once

#include <cstdint>
#include <set>

#include "math/qlr_vector.h"

struct PathMeshNode {
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::set<std::int16_t> edges;
    std::set<std::uint16_t> polygons;
};
