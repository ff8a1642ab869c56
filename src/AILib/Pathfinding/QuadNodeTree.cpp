#include "AILib/Pathfinding/QuadNodeTree.h"

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

QuadNodeTree::~QuadNodeTree()
{
    DeleteTree();
}

QuadTree::Node QuadNodeTree::GetChild(Node node, int quadrant) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    if (!n || n->isLeaf || quadrant < 0 || quadrant > 3)
        return nullptr;
    return n->children[quadrant];
}

bool QuadNodeTree::IsLeaf(Node node) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    return n && n->isLeaf != 0;
}

std::uint8_t QuadNodeTree::GetValue(Node node) const
{
    const auto* n = static_cast<const QuadNode*>(node);
    return n ? n->value : 0;
}

bool QuadNodeTree::SetRoot(QuadNode* root)
{
    if (root && (root->isLeaf || root == &m_full))
        return false;
    if (root != m_root) {
        DeleteTree();
        m_root = root;
    }
    return true;
}

void QuadNodeTree::DeleteTree()
{
    DeleteNode(m_root);
    m_root = nullptr;
}

void QuadNodeTree::DeleteNode(QuadNode* node)
{
    if (!node || node == &m_full)
        return;
    if (!node->isLeaf)
        for (QuadNode* child : node->children)
            DeleteNode(child);
    delete node;
}

std::uint8_t QuadNodeTree::LeafValueFromVersion5(int code)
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

short QuadNodeTree::LeafCodeForVersion5(std::uint8_t value)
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

void QuadNodeTree::WriteNode(const QuadNode* node, qlr::IFFOutput& output, int version) const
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

void QuadNodeTree::WriteBody(qlr::IFFOutput& output, int version) const
{
    if (version >= 13)
        QuadTree::Write(output);
    output.WriteFloat(m_cellSize);
    output.WriteInt16(static_cast<short>(m_root ? 1 : 0));
    if (m_root)
        WriteNode(m_root, output, version);
}

bool QuadNodeTree::ReadNode(QuadNode* node, NavGraphReader& input, int version, int depth, int maxDepth)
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

bool QuadNodeTree::ReadBody(NavGraphReader& input, int version, int maxDepth)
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
