// One node record of an A* search: the graph node it stands for, the node
// it was reached from, its costs, which of the search's sets holds it and
// where the open set keeps it. Records live in the node pages of their
// search (SearchPages), one for each graph node, and are reused from one
// search to the next.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/NodeRef.h"

struct SearchNode {
    // The positions a bucket of the open set can give its nodes.
    static constexpr std::uint32_t kBucketBits = 9;
    static constexpr std::uint32_t kMaxPosition = (1u << (32 - kBucketBits)) - 1;

    // The graph node: its id in the searched graph.
    std::int32_t nodeId = -1;
    // The tag of the set that holds the record (the pages' open or closed
    // tag); any other value: in neither set.
    std::uint32_t tag = 0;
    // The node this one was reached from; null for the start node.
    SearchNode* parent = nullptr;
    // Cost of the best known way from the start.
    float g = 0.0f;
    // Estimated cost to the goal (weighted, and scaled when asked).
    float h = 0.0f;
    // The open list's key: g + h after any change (the start node excepted).
    float f = 0.0f;
    // Where the open set keeps it while it is open: the bucket in the low
    // bits, the position in the bucket's array above them. Kept by the open
    // set alone.
    std::uint32_t place = 0;

    std::uint32_t GetBucket() const { return place & ((1u << kBucketBits) - 1); }
    std::uint32_t GetPosition() const { return place >> kBucketBits; }
    void SetPlace(std::uint32_t bucket, std::uint32_t position) { place = (position << kBucketBits) | bucket; }

    // A fresh record for the node: no parent, all costs 0, in no set.
    void Init(const NodeRef& ref, SearchNode* from)
    {
        nodeId = ref.nodeId;
        parent = from;
        g = 0.0f;
        h = 0.0f;
        f = 0.0f;
        tag = 0;
    }
};
