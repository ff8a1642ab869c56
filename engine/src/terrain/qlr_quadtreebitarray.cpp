#include "terrain/qlr_quadtreebitarray.h"

#include <cstring>

#include "common/qlr_endian.h"
#include "files/qlr_iff.h"

namespace qlr {

template <class T, class R> typename QuadTree_BitArray<T, R>::Rect QuadTree_BitArray<T, R>::Rect::Quadrant(int child) const
{
    const int mx = x0 + ((x1 - x0) >> 1);
    const int my = y0 + ((y1 - y0) >> 1);
    switch (child) {
    case 0:
        return {x0, y0, mx, my};
    case 1:
        return {mx + 1, y0, x1, my};
    case 2:
        return {x0, my + 1, mx, y1};
    default:
        return {mx + 1, my + 1, x1, y1};
    }
}

template <class T, class R> void QuadTree_BitArray<T, R>::Release()
{
    delete[] m_pNodes;
    m_pNodes = nullptr;
    m_iNodeCapacity = 0;
    m_iNodeCount = 0;
    m_iRoot = EMPTY;
    m_iX0 = m_iY0 = 0;
    m_iX1 = m_iY1 = -1;
    for (uint i = 0; i < m_Leaves.Count(); ++i)
        delete m_Leaves[i];
    m_Leaves.Clear();
    m_pSource = nullptr;
    m_iSourceWidth = 0;
    m_iValueCount = 0;
}

template <class T, class R> R QuadTree_BitArray<T, R>::Build(const Rect& rect, uint node)
{
    if (rect.IsCell())
        return CONSTANT | m_pSource[static_cast<size_t>(rect.y0) * m_iSourceWidth + rect.x0];
    R* children = m_pNodes + static_cast<size_t>(node) * 4;
    for (int c = 0; c < 4; ++c) {
        const Rect q = rect.Quadrant(c);
        if (q.IsEmpty()) {
            children[c] = EMPTY;
            continue;
        }
        const uint next = m_iNodeCount++;
        const R built = Build(q, next);
        if (IsConstant(built))
            --m_iNodeCount; // the index was the last one taken
        children[c] = built;
    }
    if (m_iFlags & FLAG_MERGE) {
        // Children all the same constant make the node that constant; they
        // took no nodes, so the node is the last one taken.
        R same = EMPTY;
        bool uniform = true;
        for (int c = 0; c < 4 && uniform; ++c) {
            if (children[c] == EMPTY)
                continue;
            uniform = IsConstant(children[c]) && (same == EMPTY || children[c] == same);
            same = children[c];
        }
        if (uniform && same != EMPTY)
            return same;
    }
    return node;
}

template <class T, class R> R QuadTree_BitArray<T, R>::MakeLeaf(const Rect& rect)
{
    auto* leaf = new Leaf();
    leaf->x0 = rect.x0;
    leaf->x1 = rect.x1;
    leaf->y0 = rect.y0;
    leaf->y1 = rect.y1;
    const int w = rect.x1 - rect.x0 + 1;
    const int h = rect.y1 - rect.y0 + 1;
    leaf->bits.Init(m_iValueCount, static_cast<uint>(w * h), true);
    for (int y = rect.y0; y <= rect.y1; ++y)
        for (int x = rect.x0; x <= rect.x1; ++x)
            leaf->bits.Set(m_pSource[static_cast<size_t>(y) * m_iSourceWidth + x],
                           static_cast<uint>((y - rect.y0) * w + (x - rect.x0)));
    m_Leaves.Insert(leaf);
    return LEAF | (m_Leaves.Count() - 1);
}

template <class T, class R> uint QuadTree_BitArray<T, R>::SubtreeNodesIn(const R* nodes, R node) const
{
    // Nodes lie depth first: the subtree ends with the node reached by
    // always descending into the last child that is a node.
    R last = node;
    for (;;) {
        R next = EMPTY;
        for (int c = 3; c >= 0; --c)
            if (IsNode(nodes[static_cast<size_t>(last) * 4 + c])) {
                next = nodes[static_cast<size_t>(last) * 4 + c];
                break;
            }
        if (next == EMPTY)
            break;
        last = next;
    }
    return last - node + 1;
}

template <class T, class R> uint QuadTree_BitArray<T, R>::SubtreeNodes(R node) const
{
    return IsNode(node) && node < m_iNodeCount ? SubtreeNodesIn(m_pNodes, node) : 0;
}

template <class T, class R>
R QuadTree_BitArray<T, R>::ReplaceByLeaves(const R* oldNodes, R node, const Rect& rect, R* newNodes,
                                           uint& newCount)
{
    const uint at = newCount++;
    const uint bits = DynBitField::BitsFor(m_iValueCount);
    for (int c = 0; c < 4; ++c) {
        const R child = oldNodes[static_cast<size_t>(node) * 4 + c];
        const Rect q = rect.Quadrant(c);
        R out = child;
        if (IsNode(child)) {
            const uint size = LeafSize(q.x1 - q.x0 + 1, q.y1 - q.y0 + 1, bits);
            out = size < NODE_SIZE * SubtreeNodesIn(oldNodes, child) ? MakeLeaf(q)
                                                                     : ReplaceByLeaves(oldNodes, child, q, newNodes,
                                                                                       newCount);
        }
        newNodes[static_cast<size_t>(at) * 4 + c] = out;
    }
    return at;
}

template <class T, class R> bool QuadTree_BitArray<T, R>::SetData(const T* values, int width, int height, uint valueCount)
{
    const uint flags = m_iFlags;
    Release();
    m_iFlags = flags;
    if (!values || width <= 0 || height <= 0)
        return false;
    m_iValueCount = valueCount;
    m_pSource = values;
    m_iSourceWidth = width;
    m_iX0 = 0;
    m_iY0 = 0;
    m_iX1 = width - 1;
    m_iY1 = height - 1;
    m_iNodeCapacity = static_cast<uint>(width * height);
    m_pNodes = new R[static_cast<size_t>(m_iNodeCapacity) * 4];
    m_iNodeCount = 1;
    const Rect whole{0, 0, width - 1, height - 1};
    m_iRoot = Build(whole, 0);
    if (!IsNode(m_iRoot))
        m_iNodeCount = 0;

    if ((m_iFlags & FLAG_LEAVES) && m_iRoot == 0) {
        const uint bits = DynBitField::BitsFor(m_iValueCount);
        if (LeafSize(width, height, bits) < NODE_SIZE * m_iNodeCount) {
            m_iNodeCount = 0;
            m_iRoot = MakeLeaf(whole);
        } else {
            R* rebuilt = new R[static_cast<size_t>(m_iNodeCount) * 4];
            uint count = 0;
            m_iRoot = ReplaceByLeaves(m_pNodes, 0, whole, rebuilt, count);
            delete[] m_pNodes;
            m_pNodes = rebuilt;
            m_iNodeCapacity = m_iNodeCount;
            m_iNodeCount = count;
        }
    }
    // The array shrinks to the nodes in use.
    if (m_iNodeCount < m_iNodeCapacity) {
        R* shrunk = m_iNodeCount ? new R[static_cast<size_t>(m_iNodeCount) * 4] : nullptr;
        if (m_iNodeCount)
            std::memcpy(shrunk, m_pNodes, static_cast<size_t>(m_iNodeCount) * 4 * sizeof(R));
        delete[] m_pNodes;
        m_pNodes = shrunk;
        m_iNodeCapacity = m_iNodeCount;
    }
    m_pSource = nullptr;
    return true;
}

template <class T, class R> T QuadTree_BitArray<T, R>::GetValue(int x, int y) const
{
    if (x < m_iX0 || x > m_iX1 || y < m_iY0 || y > m_iY1)
        return 0;
    Rect rect{m_iX0, m_iY0, m_iX1, m_iY1};
    R ref = m_iRoot;
    // Loaded trees are checked: nodes only point forward and cover more
    // than a cell, so this ends within the tree's depth.
    while (IsNode(ref) && ref < m_iNodeCount) {
        const int mx = rect.x0 + ((rect.x1 - rect.x0) >> 1);
        const int my = rect.y0 + ((rect.y1 - rect.y0) >> 1);
        const int child = (x > mx ? 1 : 0) + (y > my ? 2 : 0);
        rect = rect.Quadrant(child);
        ref = m_pNodes[static_cast<size_t>(ref) * 4 + child];
    }
    if (IsConstant(ref))
        return static_cast<T>(ref & 0xFFu);
    if (IsLeaf(ref) && (ref & ~LEAF) < m_Leaves.Count()) {
        const Leaf* leaf = m_Leaves[ref & ~LEAF];
        if (x >= leaf->x0 && x <= leaf->x1 && y >= leaf->y0 && y <= leaf->y1)
            return leaf->Get(x, y);
    }
    return 0;
}

template <class T, class R> void QuadTree_BitArray<T, R>::Save(IFFOutput& output) const
{
    output.BeginHunk("QTRE");
    output.WriteInt32(static_cast<int>(m_iNodeCount));
    output.WriteUInt32(m_iRoot);
    output.WriteUInt32(m_iFlags);
    output.WriteInt32(m_iX0);
    output.WriteInt32(m_iY0);
    output.WriteInt32(m_iX1);
    output.WriteInt32(m_iY1);
    if (IsNode(m_iRoot))
        for (uint i = 0; i < m_iNodeCount * 4; ++i)
            output.WriteUInt32(m_pNodes[i]);
    if (!IsConstant(m_iRoot)) {
        output.WriteInt32(static_cast<int>(m_Leaves.Count()));
        for (uint i = 0; i < m_Leaves.Count(); ++i) {
            const Leaf* leaf = m_Leaves[i];
            output.WriteInt32(leaf->x0);
            output.WriteInt32(leaf->y0);
            output.WriteInt32(leaf->x1);
            output.WriteInt32(leaf->y1);
            // A leaf read from a file with a value count of its own keeps its
            // width: the count written must give the same bits a value.
            const uint values = leaf->bits.GetItemBitSize() == DynBitField::BitsFor(m_iValueCount)
                                    ? m_iValueCount
                                    : leaf->bits.GetMaxAvailableNumber();
            output.WriteInt32(static_cast<int>(values));
            output.WriteInt32(static_cast<int>(leaf->bits.GetCount()));
            output.WriteInt32(static_cast<int>(leaf->bits.GetSize()));
            for (uint w = 0; w < leaf->bits.GetSize(); ++w)
                output.WriteUInt32(leaf->bits.GetData()[w]);
        }
    }
    output.EndHunk();
}

template <class T, class R>
bool QuadTree_BitArray<T, R>::CheckRef(R ref, const Rect& rect, R parent, const char** error) const
{
    if (ref == EMPTY) {
        if (rect.IsEmpty())
            return true;
        *error = "empty quadrant with cells";
        return false;
    }
    if (rect.IsEmpty()) {
        *error = "reference for an empty quadrant";
        return false;
    }
    if (IsConstant(ref)) {
        if ((ref & ~CONSTANT) < m_iValueCount)
            return true;
        *error = "value out of range";
        return false;
    }
    if (IsLeaf(ref)) {
        const R index = ref & ~LEAF;
        if (index >= m_Leaves.Count()) {
            *error = "leaf out of range";
            return false;
        }
        const Leaf* leaf = m_Leaves[index];
        if (rect.x0 < leaf->x0 || rect.x1 > leaf->x1 || rect.y0 < leaf->y0 || rect.y1 > leaf->y1) {
            *error = "leaf does not cover its quadrant";
            return false;
        }
        return true;
    }
    if (ref >= m_iNodeCount || (parent != EMPTY && ref <= parent)) {
        *error = "node out of range or not forward";
        return false;
    }
    if (rect.IsCell()) {
        *error = "node for a single cell";
        return false;
    }
    for (int c = 0; c < 4; ++c)
        if (!CheckRef(m_pNodes[static_cast<size_t>(ref) * 4 + c], rect.Quadrant(c), ref, error))
            return false;
    return true;
}

template <class T, class R>
bool QuadTree_BitArray<T, R>::Load(const uint8_t* data, int length, uint valueCount, int x1, int y1,
                                   const char** error)
{
    const uint flags = m_iFlags;
    Release();
    m_iFlags = flags;
    const char* reason = nullptr;
    int at = 0;
    const auto take = [&](uint& value) {
        if (length - at < 4)
            return false;
        value = LoadLE32(data + at);
        at += 4;
        return true;
    };
    const auto fail = [&](const char* why) {
        Release();
        m_iFlags = flags;
        if (error)
            *error = why;
        return false;
    };
    uint count = 0, root = 0, fileFlags = 0, rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    if (!data || !take(count) || !take(root) || !take(fileFlags) || !take(rx0) || !take(ry0) || !take(rx1) ||
        !take(ry1))
        return fail("header cut short");
    if (static_cast<int>(rx0) != 0 || static_cast<int>(ry0) != 0 || static_cast<int>(rx1) != x1 ||
        static_cast<int>(ry1) != y1)
        return fail("rectangle does not match the block");
    m_iFlags = fileFlags;
    m_iValueCount = valueCount;
    m_iRoot = root;
    m_iX1 = x1;
    m_iY1 = y1;
    if (IsNode(root)) {
        if (count == 0 || count > static_cast<uint>(length - at) / 16)
            return fail("nodes cut short");
        m_iNodeCount = count;
        m_iNodeCapacity = count;
        m_pNodes = new R[static_cast<size_t>(count) * 4];
        for (uint i = 0; i < count * 4; ++i)
            take(m_pNodes[i]);
    }
    if (!IsConstant(root)) {
        uint leaves = 0;
        if (!take(leaves) || leaves > static_cast<uint>(length - at) / 28)
            return fail("leaves cut short");
        for (uint i = 0; i < leaves; ++i) {
            uint lx0, ly0, lx1, ly1, values, elements, words;
            if (!take(lx0) || !take(ly0) || !take(lx1) || !take(ly1) || !take(values) || !take(elements) ||
                !take(words))
                return fail("leaf cut short");
            const int ix0 = static_cast<int>(lx0), iy0 = static_cast<int>(ly0);
            const int ix1 = static_cast<int>(lx1), iy1 = static_cast<int>(ly1);
            if (ix0 < 0 || iy0 < 0 || ix1 > x1 || iy1 > y1 || ix0 > ix1 || iy0 > iy1)
                return fail("leaf outside the tree");
            if (values == 0 || values > 255)
                return fail("leaf value count out of range");
            const uint cells = static_cast<uint>((ix1 - ix0 + 1) * (iy1 - iy0 + 1));
            auto* leaf = new Leaf();
            leaf->x0 = ix0;
            leaf->x1 = ix1;
            leaf->y0 = iy0;
            leaf->y1 = iy1;
            m_Leaves.Insert(leaf);
            if (!leaf->bits.Init(values, cells, true) || elements != cells || words != leaf->bits.GetSize())
                return fail("leaf size does not match its rectangle");
            if (words > static_cast<uint>(length - at) / 4)
                return fail("leaf words cut short");
            for (uint w = 0; w < words; ++w)
                take(leaf->bits.GetData()[w]);
            for (uint c = 0; c < cells; ++c)
                if (leaf->bits.Get(c) >= valueCount)
                    return fail("value out of range");
        }
    }
    if (!CheckRef(root, Rect{0, 0, x1, y1}, EMPTY, &reason))
        return fail(reason);
    return true;
}

template class QuadTree_BitArray<unsigned char, unsigned int>;

} // namespace qlr
