// The quad-tree graph's tree in node form: QuadNode records under one root,
// with one shared full node (a leaf of blocked cells) that any number of
// parents may point to and that is never freed through a child pointer.
//
// File body (inside the graph's body): from file version 13 the rectangle
// (minimum, maximum), then the finest cell size, an Int16 "has root" and
// the root's records depth first. A leaf is an Int16 value and two float
// pairs (written as zeros, ignored on read); an inner node is an Int16
// value and four Int16 child codes (0 none, 1 the full node, 2 an inner
// node, 3 a leaf), each code 2 or 3 followed at once by that child.
// Version-5 files hold leaf codes, turned into values on read and back on
// write.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/QuadNode.h"
#include "AILib/Pathfinding/QuadTree.h"

class NavGraphReader;

class QuadNodeTree : public QuadTree {
public:
    // Child codes in the file.
    static constexpr short kNoChild = 0;
    static constexpr short kFullChild = 1;
    static constexpr short kInnerChild = 2;
    static constexpr short kLeafChild = 3;
    // The value of the shared full node.
    static constexpr std::uint8_t kFullValue = 0x02;

    QuadNodeTree() = default;
    ~QuadNodeTree() override;

    Node GetRoot() const override { return m_root; }
    Node GetChild(Node node, int quadrant) const override;
    bool HasChild(Node node, int quadrant) const override { return GetChild(node, quadrant) != nullptr; }
    bool IsLeaf(Node node) const override;
    std::uint8_t GetValue(Node node) const;

    // For child slots that point to it.
    QuadNode* GetFullNode() { return &m_full; }
    const QuadNode* GetFullNode() const { return &m_full; }
    // Takes the root, an inner node (null: an empty tree); the tree before
    // is deleted. A leaf is refused (false, not taken): the file holds a
    // root as an inner node.
    bool SetRoot(QuadNode* root);
    QuadNode* GetRootNode() const { return m_root; }
    // Deletes the root with DeleteNode and clears it.
    void DeleteTree();
    float GetCellSize() const { return m_cellSize; }
    void SetCellSize(float size) { m_cellSize = size; }

    // The body for a file version (the rectangle only from version 13).
    void WriteBody(qlr::IFFOutput& output, int version) const;
    // False with the reader's message when the body is not sound; records
    // deeper than maxDepth (the root at depth 1) are refused.
    bool ReadBody(NavGraphReader& input, int version, int maxDepth);

    void WriteNode(const QuadNode* node, qlr::IFFOutput& output, int version) const;
    // Reads the records below a node whose value is already read.
    bool ReadNode(QuadNode* node, NavGraphReader& input, int version, int depth, int maxDepth);
    // Nothing for the shared full node; an inner node's children first.
    void DeleteNode(QuadNode* node);

    // Version-5 leaf codes and values.
    static std::uint8_t LeafValueFromVersion5(int code);
    static short LeafCodeForVersion5(std::uint8_t value);

private:
    QuadNode* m_root = nullptr;
    QuadNode m_full{true, kFullValue};
    float m_cellSize = 0.0f;
};
