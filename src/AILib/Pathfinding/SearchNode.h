// One node of an A* search: the graph node it stands for, the node it was
// reached from, and its costs. Nodes come from the engine's small-block
// allocator and go back to it.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/NodeRef.h"

struct SearchNode {
    NodeRef node;
    // The node this one was reached from; null for the start node.
    SearchNode* parent = nullptr;
    // Cost of the best known way from the start.
    float g = 0.0f;
    // Estimated cost to the goal (weighted, and scaled when asked).
    float h = 0.0f;
    // The open list's key: g + h after any change (the start node excepted).
    float f = 0.0f;
    // Where the open set keeps it while it is open: bucket and position in
    // the bucket's array. Kept by the open set alone.
    std::uint32_t bucket = 0;
    std::uint32_t slot = 0;

    // A new node from the small-block allocator, all costs 0; null when the
    // allocator has no memory left.
    static SearchNode* Create(const NodeRef& node, SearchNode* parent);
    static void Destroy(SearchNode* node);
};
