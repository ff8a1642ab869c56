// One sub-graph attached to a container graph: the sub-graph (owned by the
// container from attachment on), the container, and the base identifier
// under which the sub-graph's nodes appear in the container's numbering
// (the container's identifier count when it was attached): the sub-graph's
// local node n is the container's node firstNode + n.
// A record filed in the object index's cells is listed there by its serial
// (unique in the process, never 0); it remembers where and under which box
// it was filed, so that it leaves the same cells.
#pragma once

#include <cstdint>
#include <memory>

#include "math/qlr_vector.h"

class NavGraph;
class SubGraphFiling;

struct SubGraphRecord {
    std::unique_ptr<NavGraph> graph;
    NavGraph* container = nullptr;
    int firstNode = 0;
    std::uint32_t serial = 0;
    SubGraphFiling* filing = nullptr;
    qlr::AAB filedBounds = qlr::AAB(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
};
