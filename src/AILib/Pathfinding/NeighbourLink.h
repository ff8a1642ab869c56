// One step a graph's neighbour query offers: from the expanded node to a
// neighbour, at a cost. A query writes at most kBufferSize of them.
#pragma once

#include "AILib/Pathfinding/NodeRef.h"

struct NeighbourLink {
    // The room of the buffer a neighbour query writes into.
    static constexpr int kBufferSize = 64;

    NodeRef from;
    NodeRef to;
    float cost = 0.0f;
};
