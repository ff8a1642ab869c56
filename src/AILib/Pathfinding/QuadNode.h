// A node of the quad-tree graph's tree in node form: a leaf (is-leaf 1) or
// an inner node (is-leaf 0) with four child slots in quadrant order (0 upper
// right, 1 upper left, 2 lower left, 3 lower right), each null, the tree's
// shared full node, a leaf or an inner node. The value is the cell flag byte
// of the area the node covers. Nodes come from the small-block allocator.
#pragma once

#include <cstdint>

#include "common/qlr_memoryallocator.h"

struct QuadNode {
    QLR_SMALLBLOCK_OPERATORS

    std::uint8_t isLeaf = 1;
    std::uint8_t value = 0;
    QuadNode* children[4] = {nullptr, nullptr, nullptr, nullptr};

    QuadNode() = default;
    QuadNode(bool leaf, std::uint8_t v) : isLeaf(leaf ? 1 : 0), value(v) {}
};
