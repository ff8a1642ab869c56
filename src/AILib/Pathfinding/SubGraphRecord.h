// One sub-graph attached to a container graph: the sub-graph (owned by the
// container from attachment on), the container, and the base identifier
// under which the sub-graph's nodes appear in the container's numbering
// (the container's identifier count when it was attached): the sub-graph's
// local node n is the container's node firstNode + n.
#pragma once

#include <memory>

class NavGraph;

struct SubGraphRecord {
    std::unique_ptr<NavGraph> graph;
    NavGraph* container = nullptr;
    int firstNode = 0;
};
