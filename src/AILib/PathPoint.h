// One point of a navigation path: where it is, what kind of point it is,
// and the graph node it came from (none for points that no node gave).
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/NodeRef.h"
#include "math/qlr_vector.h"

struct PathPoint {
    // An ordinary point that straightening and thinning may drop.
    static constexpr std::int32_t kOrdinary = 1;
    // A point that straightening and thinning keep, and at which the
    // look-ahead along the path stops.
    static constexpr std::int32_t kAnchor = 3;

    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::int32_t kind = kOrdinary;
    // The graph that owns the point's node and the node id; null and -1
    // when the point has no node.
    NodeRef link;

    PathPoint() = default;
    PathPoint(const qlr::Vector3& where, std::int32_t pointKind, const NodeRef& node = NodeRef())
        : position(where), kind(pointKind), link(node)
    {
    }

    bool IsAnchor() const { return kind == kAnchor; }
};
