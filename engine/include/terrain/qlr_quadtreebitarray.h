// A region quad tree over a rectangle of cells (x0 ... x1, y0 ... y1,
// inclusive) holding a small value per cell: the per-quad material indices
// of a terrain block. Nodes hold four child references; a reference is
// empty (the quadrant has no cells), a constant (every cell of the quadrant
// has the value in its low bits), a leaf (the values bit-packed in a
// DynBitField) or the index of another node. Nodes lie in their array depth
// first, each after its parent. Quadrants: with mx = x0 + ((x1 - x0) >> 1)
// and my likewise, child 0 covers (x0 ... mx, y0 ... my), child 1 (mx + 1 ...
// x1, y0 ... my), child 2 (x0 ... mx, my + 1 ... y1), child 3 (mx + 1 ... x1,
// my + 1 ... y1).
//
// Flags: bit 0 merges uniform subtrees into constants (bit 1: their nodes
// leave the array), bit 2 replaces a subtree by a leaf where the leaf takes
// fewer bytes (16 a node). The "QTRE" hunk holds the tree: node count, root,
// flags, x0, y0, x1, y1, the nodes when the root is a node, the leaves when
// the root is no constant (count, then per leaf x0, y0, x1, y1, value count,
// element count, word count and the words); integers little-endian.
#pragma once

#include <cstdint>

#include "common/qlr_bitfield.h"
#include "common/qlr_containers.h"

namespace qlr {

class IFFOutput;

template <class T, class R> class QLR_API QuadTree_BitArray {
public:
    QLR_MEMORY_OPERATORS
    static constexpr R EMPTY = 0x3fffffffu;
    static constexpr R CONSTANT = 0x80000000u;
    static constexpr R LEAF = 0x40000000u;
    static constexpr uint FLAG_MERGE = 1;
    static constexpr uint FLAG_REMOVE = 2;
    static constexpr uint FLAG_LEAVES = 4;
    // Bytes a node takes in the size comparison.
    static constexpr uint NODE_SIZE = 16;

    struct Leaf {
        QLR_MEMORY_OPERATORS
        DynBitField bits;
        int x0, x1, y0, y1;
        T Get(int x, int y) const
        {
            return static_cast<T>(bits.Get(static_cast<uint>((y - y0) * (x1 - x0 + 1) + (x - x0))));
        }
    };

    explicit QuadTree_BitArray(uint flags) : m_iFlags(flags) {}
    ~QuadTree_BitArray() { Release(); }
    QuadTree_BitArray(const QuadTree_BitArray&) = delete;
    QuadTree_BitArray& operator=(const QuadTree_BitArray&) = delete;

    void Release();
    // Builds the tree over width x height values (row after row) of which
    // there are valueCount kinds (values below it). False for an empty grid.
    bool SetData(const T* values, int width, int height, uint valueCount);
    // The value of a cell inside the rectangle (0 for one outside).
    T GetValue(int x, int y) const;
    // Writes the "QTRE" hunk.
    void Save(IFFOutput& output) const;
    // Reads the body of a "QTRE" hunk for a tree over (0 ... x1, 0 ... y1)
    // holding values below valueCount. False, with the reason in *error and
    // the tree empty, for a hunk too short for what it claims, a reference
    // out of its array or going backwards, an empty quadrant with cells or
    // a node for a single cell, a leaf off its rectangle or of a size that
    // does not match, a value of valueCount or more, or another rectangle.
    bool Load(const uint8_t* data, int length, uint valueCount, int x1, int y1, const char** error);

    // The bytes of a leaf over w x h cells of b bits.
    static uint LeafSize(int w, int h, uint bits) { return static_cast<uint>(w * h) * bits / 32 * 4 + 40; }
    // The nodes of the subtree at node index `node`.
    uint SubtreeNodes(R node) const;

    R GetRoot() const { return m_iRoot; }
    uint GetNodeCount() const { return m_iNodeCount; }
    const R* GetNode(uint i) const { return m_pNodes + static_cast<size_t>(i) * 4; }
    uint GetLeafCount() const { return m_Leaves.Count(); }
    const Leaf* GetLeaf(uint i) const { return m_Leaves[i]; }
    uint GetFlags() const { return m_iFlags; }
    uint GetValueCount() const { return m_iValueCount; }
    void GetRect(int& x0, int& y0, int& x1, int& y1) const
    {
        x0 = m_iX0;
        y0 = m_iY0;
        x1 = m_iX1;
        y1 = m_iY1;
    }

    static bool IsConstant(R ref) { return (ref & CONSTANT) != 0; }
    static bool IsLeaf(R ref) { return !IsConstant(ref) && (ref & LEAF) != 0 && ref != EMPTY; }
    static bool IsNode(R ref) { return ref != EMPTY && !(ref & (CONSTANT | LEAF)); }

private:
    struct Rect {
        int x0, y0, x1, y1;
        bool IsEmpty() const { return x1 < x0 || y1 < y0; }
        bool IsCell() const { return x0 == x1 && y0 == y1; }
        Rect Quadrant(int child) const;
    };
    R Build(const Rect& rect, uint node);
    R MakeLeaf(const Rect& rect);
    // Rebuilds the subtree at `node` of the old array into the new one,
    // leaves replacing subtrees where smaller.
    R ReplaceByLeaves(const R* oldNodes, R node, const Rect& rect, R* newNodes, uint& newCount);
    uint SubtreeNodesIn(const R* nodes, R node) const;
    bool CheckRef(R ref, const Rect& rect, R parent, const char** error) const;

    R* m_pNodes = nullptr;
    uint m_iNodeCapacity = 0;
    R m_iRoot = EMPTY;
    int m_iX0 = 0, m_iY0 = 0, m_iX1 = -1, m_iY1 = -1;
    uint m_iNodeCount = 0;
    uint m_iFlags = 0;
    // The grid while building.
    const T* m_pSource = nullptr;
    int m_iSourceWidth = 0;
    Array<Leaf*> m_Leaves;
    uint m_iValueCount = 0;
};

extern template class QuadTree_BitArray<unsigned char, unsigned int>;

} // namespace qlr
