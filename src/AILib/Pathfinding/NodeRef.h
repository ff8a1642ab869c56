// A reference to one node of a navigation graph: the graph that owns the
// node and the node's index in it. Copied by value everywhere. Two
// references are equal when their node ids are; the graph is not compared.
#pragma once

#include <cstdint>

class NavGraph;

struct NodeRef {
    NavGraph* graph = nullptr;
    std::int32_t nodeId = -1;

    NodeRef() = default;
    NodeRef(NavGraph* owner, std::int32_t id) : graph(owner), nodeId(id) {}

    bool IsEmpty() const { return nodeId < 0; }
    bool operator==(const NodeRef& other) const { return nodeId == other.nodeId; }
};
