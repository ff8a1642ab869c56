// The quad-tree graph's tree in packed form: one byte array holding every
// inner node first (5 bytes each) and every leaf after them (its value
// byte), with the offset where the leaves begin; the root lies 5 bytes into
// the array. An inner node is a UInt32 whose low 24 bits are the distance in
// bytes from the node to its first stored child, and a child byte in which
// bit 0x01 << i says that child i exists and bit 0x10 << i that it is the
// shared full node (a leaf of blocked cells).
//
// File body: the rectangle (minimum, maximum), the byte count n, the n
// bytes, the leaf offset, the node count (inner nodes and leaves) and the
// inner node count, with n = node count + 4 x inner node count.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/QuadTree.h"

class NavGraphReader;

class PackedTypeQuadTree : public QuadTree {
public:
    static constexpr int kInnerSize = 5;
    static constexpr int kRootOffset = 5;
    static constexpr std::uint8_t kFullValue = 0x02;

    PackedTypeQuadTree() = default;

    Node GetRoot() const override;
    Node GetChild(Node node, int quadrant) const override;
    bool HasChild(Node node, int quadrant) const override;
    bool IsLeaf(Node node) const override;
    std::uint8_t GetValue(Node node) const;
    Node GetFullNode() const { return &m_full; }

    // Takes a packed array as it is (for trees built in memory); false, the
    // tree unchanged, when it is not sound (see ReadBody).
    bool Assign(std::vector<std::uint8_t> data, unsigned leafOffset, unsigned nodeCount, unsigned innerCount,
                int maxDepth);
    const std::vector<std::uint8_t>& GetData() const { return m_data; }
    unsigned GetLeafOffset() const { return m_leafOffset; }
    unsigned GetNodeCount() const { return m_nodeCount; }
    unsigned GetInnerCount() const { return m_innerCount; }

    void WriteBody(qlr::IFFOutput& output) const;
    // Refuses (false with the reader's message) counts that do not agree,
    // a leaf offset or child beyond the node data, a child that does not lie
    // after its parent, and a tree deeper than maxDepth (the root at 1).
    bool ReadBody(NavGraphReader& input, int maxDepth);

private:
    // The first failing check (field set to the field it blames), or null
    // when the array is sound.
    static const char* Check(const std::vector<std::uint8_t>& data, unsigned leafOffset, unsigned nodeCount,
                             unsigned innerCount, int maxDepth, const char*& field);
    // The offset of child i of the inner node at offset o; -1 for the full
    // node or a missing child.
    static long long ChildOffset(const std::vector<std::uint8_t>& data, unsigned leafOffset, long long o, int i);
    long long OffsetOf(Node node) const;

    std::vector<std::uint8_t> m_data;
    unsigned m_leafOffset = 0;
    unsigned m_nodeCount = 0;
    unsigned m_innerCount = 0;
    // The shared full node's handle.
    std::uint8_t m_full = kFullValue;
};
