// What every node of the object index starts with: whether it is a cell
// (a leaf) and a value byte (0). Nodes come from the engine's small-block
// allocator.
#pragma once

#include <cstdint>

#include "common/qlr_memoryallocator.h"

class ObjectIndexNode {
public:
    QLR_SMALLBLOCK_OPERATORS

    bool IsLeaf() const { return m_isLeaf != 0; }

protected:
    explicit ObjectIndexNode(bool leaf) : m_isLeaf(leaf ? 1 : 0) {}
    ~ObjectIndexNode() = default;

private:
    std::uint8_t m_isLeaf;
    [[maybe_unused]] std::uint8_t m_value = 0;
};
