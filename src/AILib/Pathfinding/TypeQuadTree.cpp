#include "AILib/Pathfinding/TypeQuadTree.h"

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

TypeQuadTree::~TypeQuadTree()
{
    DeleteTree();
}

QuadTree::Node TypeQuadTree::GetChild(Node node, int quadrant) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    if (!n || n->isLeaf || quadrant < 0 || quadrant > 3)
        return nullptr;
    return n->children[quadrant];
}

bool TypeQuadTree::IsLeaf(Node node) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    return n && n->isLeaf != 0;
}

std::uint8_t TypeQuadTree::GetValue(Node node) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    return n ? n->value : 0;
}

bool TypeQuadTree::SetRoot(QuadNode* root)
{
    if (root && (root->isLeaf || root == &m_full))
        return false;
    if (root != m_root) {
        DeleteTree();
        m_root = root;
    }
    return true;
}

void TypeQuadTree::SetRoot(float minCellSize, const qlr::Vector2& min, const qlr::Vector2& max)
{
    GetLock().Lock();
    DeleteTree();
    SetBounds(min, max);
    m_cellSize = minCellSize;
    m_root = new QuadNode(false, kOpenValue);
    GetLock().Unlock();
}

TypeQuadTree::EditStep TypeQuadTree::StepInto(QuadNode* node, const qlr::Vector2& point, qlr::Vector2& min,
                                              qlr::Vector2& max)
{
    const int q = QuadrantOfPoint(min, max, point);
    qlr::Vector2 qmin, qmax;
    ChildBox(min, max, q, qmin, qmax);
    min = qmin;
    max = qmax;
    return EditStep{node, q};
}

int TypeQuadTree::Descend(const qlr::Vector2& point, EditStep* path, qlr::Vector2& min, qlr::Vector2& max) const
{
    min = GetMin();
    max = GetMax();
    int steps = 0;
    QuadNode* node = m_root;
    while (node && node != &m_full && !node->isLeaf) {
        if (steps == kMaxEditDepth)
            return 0;
        path[steps] = StepInto(node, point, min, max);
        node = SlotOf(path[steps++]);
    }
    return steps;
}

int TypeQuadTree::Subdivide(const qlr::Vector2& point, EditStep* path, int steps, qlr::Vector2& min,
                            qlr::Vector2& max)
{
    while (Splits(min, max) && steps < kMaxEditDepth) {
        // The missing child stood for its parent's type.
        auto* inner = new QuadNode(false, path[steps - 1].parent->value);
        SlotOf(path[steps - 1]) = inner;
        path[steps++] = StepInto(inner, point, min, max);
    }
    return steps;
}

int TypeQuadTree::SplitLeaf(const qlr::Vector2& point, EditStep* path, int steps, qlr::Vector2& min,
                            qlr::Vector2& max)
{
    QuadNode*& slot = SlotOf(path[steps - 1]);
    if (!Splits(min, max) || steps == kMaxEditDepth)
        return steps;
    auto* inner = new QuadNode(false, slot->value);
    DeleteNode(slot);
    slot = inner;
    path[steps++] = StepInto(inner, point, min, max);
    return Subdivide(point, path, steps, min, max);
}

void TypeQuadTree::SetType(const qlr::Vector2& point, std::uint8_t type)
{
    if (type == kFullValue) {
        MarkFull(point);
        return;
    }
    GetLock().Lock();
    SetTypeLocked(point, type);
    GetLock().Unlock();
}

void TypeQuadTree::SetTypeLocked(const qlr::Vector2& point, std::uint8_t type)
{
    EditStep path[kMaxEditDepth];
    qlr::Vector2 min, max;
    int steps = Descend(point, path, min, max);
    if (steps == 0 || SlotOf(path[steps - 1]) == &m_full)
        return;
    if (QuadNode* leaf = SlotOf(path[steps - 1]); leaf && leaf->value != type)
        steps = SplitLeaf(point, path, steps, min, max);
    QuadNode*& slot = SlotOf(path[steps - 1]);
    if (slot) {
        slot->value = type;
    } else {
        if (path[steps - 1].parent->value == type)
            return;
        steps = Subdivide(point, path, steps, min, max);
        SlotOf(path[steps - 1]) = new QuadNode(true, type);
    }
    // Merge upward: a parent whose other three children are leaves or
    // childless inner nodes of the type becomes one childless node of it.
    for (int i = steps - 1; i >= 0; --i) {
        QuadNode* parent = path[i].parent;
        if (i < steps - 1) {
            QuadNode* merged = SlotOf(path[i]);
            for (QuadNode*& child : merged->children) {
                DeleteNode(child);
                child = nullptr;
            }
            merged->value = type;
        }
        for (int q = 0; q < 4; ++q) {
            if (q == path[i].quadrant)
                continue;
            const QuadNode* child = parent->children[q];
            if (!child || child == &m_full || child->value != type)
                return;
            if (!child->isLeaf)
                for (const QuadNode* grandchild : child->children)
                    if (grandchild)
                        return;
        }
    }
}

void TypeQuadTree::MarkFull(const qlr::Vector2& point)
{
    GetLock().Lock();
    MarkFullLocked(point);
    GetLock().Unlock();
}

void TypeQuadTree::MarkFullLocked(const qlr::Vector2& point)
{
    EditStep path[kMaxEditDepth];
    qlr::Vector2 min, max;
    int steps = Descend(point, path, min, max);
    if (steps == 0 || SlotOf(path[steps - 1]) == &m_full)
        return;
    if (SlotOf(path[steps - 1]))
        steps = SplitLeaf(point, path, steps, min, max);
    else
        steps = Subdivide(point, path, steps, min, max);
    // Collapse upward: the slot that led down becomes the full node (what
    // it held is freed), and so does a parent whose four children are all
    // the full node, up to the root, which stays.
    for (int i = steps - 1; i >= 0; --i) {
        QuadNode*& slot = SlotOf(path[i]);
        DeleteNode(slot);
        slot = &m_full;
        if (i == 0)
            return;
        for (const QuadNode* child : path[i].parent->children)
            if (child != &m_full)
                return;
    }
}

void TypeQuadTree::DeleteTree()
{
    DeleteNode(m_root);
    m_root = nullptr;
}

void TypeQuadTree::DeleteNode(QuadNode* node)
{
    if (!node || node == &m_full)
        return;
    if (!node->isLeaf)
        for (QuadNode* child : node->children)
            DeleteNode(child);
    delete node;
}

std::uint8_t TypeQuadTree::LeafValueFromVersion5(int code)
{
    switch (code) {
    case 0:
        return 1;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 16;
    case 5:
        return 32;
    case 6:
        return 64;
    case 7:
        return 128;
    default:
        return 2;
    }
}

short TypeQuadTree::LeafCodeForVersion5(std::uint8_t value)
{
    switch (value) {
    case 1:
        return 0;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    case 32:
        return 5;
    case 64:
        return 6;
    case 128:
        return 7;
    default:
        return 1;
    }
}

void TypeQuadTree::WriteNode(const QuadNode* node, qlr::IFFOutput& output, int version) const
{
    if (node->isLeaf) {
        output.WriteInt16(version == 5 ? LeafCodeForVersion5(node->value) : static_cast<short>(node->value));
        const float zero = 0.0f;
        for (int i = 0; i < 4; ++i)
            output.WriteFloat(zero);
        return;
    }
    output.WriteInt16(static_cast<short>(node->value));
    for (const QuadNode* child : node->children) {
        if (!child) {
            output.WriteInt16(kNoChild);
        } else if (child == &m_full) {
            output.WriteInt16(kFullChild);
        } else {
            output.WriteInt16(child->isLeaf ? kLeafChild : kInnerChild);
            WriteNode(child, output, version);
        }
    }
}

void TypeQuadTree::WriteBody(qlr::IFFOutput& output, int version) const
{
    if (version >= 13)
        QuadTree::Write(output);
    output.WriteFloat(m_cellSize);
    output.WriteInt16(static_cast<short>(m_root ? 1 : 0));
    if (m_root)
        WriteNode(m_root, output, version);
}

bool TypeQuadTree::ReadNode(QuadNode* node, NavGraphReader& input, int version, int depth, int maxDepth)
{
    if (node->isLeaf) {
        float ignored = 0.0f;
        for (int i = 0; i < 4; ++i)
            if (!input.ReadFloat(ignored, "leaf"))
                return false;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        short code = 0;
        if (!input.ReadInt16(code, "child code"))
            return false;
        if (code == kFullChild) {
            node->children[i] = &m_full;
            continue;
        }
        if (code != kInnerChild && code != kLeafChild)
            continue;
        if (depth + 1 > maxDepth)
            return input.Fail("child code", "tree deeper than the grid allows");
        short value = 0;
        if (!input.ReadInt16(value, code == kLeafChild ? "leaf value" : "node value"))
            return false;
        const bool leaf = code == kLeafChild;
        auto* child = new QuadNode(leaf, leaf && version == 5 ? LeafValueFromVersion5(value)
                                                              : static_cast<std::uint8_t>(value));
        if (!child)
            return input.Fail("child code", "no memory for a node");
        node->children[i] = child;
        if (!ReadNode(child, input, version, depth + 1, maxDepth))
            return false;
    }
    return true;
}

bool TypeQuadTree::ReadBody(NavGraphReader& input, int version, int maxDepth)
{
    DeleteTree();
    if (version >= 13) {
        qlr::Vector2 min(0.0f, 0.0f), max(0.0f, 0.0f);
        if (!input.ReadVector2(min, "tree rectangle") || !input.ReadVector2(max, "tree rectangle"))
            return false;
        SetBounds(min, max);
    }
    short hasRoot = 0;
    if (!input.ReadFloat(m_cellSize, "tree cell size") || !input.ReadInt16(hasRoot, "has root"))
        return false;
    if (hasRoot != 1)
        return hasRoot == 0 ? true : input.Fail("has root", "neither 0 nor 1");
    // The root is an inner node (its form is not in the file).
    short value = 0;
    if (!input.ReadInt16(value, "node value"))
        return false;
    m_root = new QuadNode(false, static_cast<std::uint8_t>(value));
    if (!m_root)
        return input.Fail("has root", "no memory for a node");
    return ReadNode(m_root, input, version, 1, maxDepth);
}
