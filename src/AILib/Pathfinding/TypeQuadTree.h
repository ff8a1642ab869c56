// The quad-tree graph's cell-type tree in node form: QuadNode records under
// one root, with one shared full node (a leaf of blocked cells) that any
// number of parents may point to and that is never freed through a child
// pointer. Each tree has its own full node, so the visitors that pass it
// over (QuadNodeFinder, QuadNodeCollector) tell the blocked squares of one
// tree from those of another.
//
// A node's value is the type byte of the square it covers; an inner node's
// value stands wherever a child is missing. Edits (SetType, MarkFull) keep
// uniform squares as one node: they split a square down to the finest cell
// size only along the edited point, the new inner nodes taking the type of
// the square they split, and merge siblings back into their parent when
// all four end up alike (four full nodes become the full node). The root
// itself is never merged away.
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

class TypeQuadTree : public QuadTree {
public:
    // Child codes in the file.
    static constexpr short kNoChild = 0;
    static constexpr short kFullChild = 1;
    static constexpr short kInnerChild = 2;
    static constexpr short kLeafChild = 3;
    // The value of the shared full node (a blocked cell).
    static constexpr std::uint8_t kFullValue = 0x02;
    // The value of a square no edit has touched (an open cell).
    static constexpr std::uint8_t kOpenValue = 0x01;

    TypeQuadTree() = default;
    ~TypeQuadTree() override;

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
    // Starts over: the tree before is deleted, the rectangle and the finest
    // cell size set, and the root is a new inner node of the open type.
    void SetRoot(float minCellSize, const qlr::Vector2& min, const qlr::Vector2& max);

    // The type of the finest square at the point (a point outside the
    // rectangle takes the nearest square). The blocked type is MarkFull; in
    // a blocked square nothing changes; a square that has the type already
    // stays as it is. Under the tree's lock; nothing for an empty tree.
    void SetType(const qlr::Vector2& point, std::uint8_t type);
    // Blocks the finest square at the point: its slot holds the full node,
    // and a parent whose four children are the full node becomes the full
    // node in its own parent. Nothing for an empty tree.
    //
    // Both edits go no deeper than kMaxWalkDepth (the root at 1), whatever
    // the cell size and rectangle, and keep their way down on the caller's
    // stack, so the workers of two graphs may edit their trees at once.
    void MarkFull(const qlr::Vector2& point);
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
    // The deepest an edit goes (the root at 1).
    static constexpr int kMaxEditDepth = kMaxWalkDepth;
    // An inner node on an edit's way down and the quadrant taken there.
    struct EditStep {
        QuadNode* parent;
        int quadrant;
    };
    QuadNode*& SlotOf(const EditStep& step) const { return step.parent->children[step.quadrant]; }
    // Goes down from the root to the slot at the point that holds nothing,
    // the full node or a leaf, with the slot's rectangle; answers the number
    // of steps (0: no root or too deep).
    // The step from the node into its quadrant that holds the point; the
    // rectangle becomes that quadrant's.
    static EditStep StepInto(QuadNode* node, const qlr::Vector2& point, qlr::Vector2& min, qlr::Vector2& max);
    int Descend(const qlr::Vector2& point, EditStep* path, qlr::Vector2& min, qlr::Vector2& max) const;
    // Fills the empty slot at the end of the path with inner nodes of the
    // square's type down to the finest cell size; answers the new length.
    int Subdivide(const qlr::Vector2& point, EditStep* path, int steps, qlr::Vector2& min, qlr::Vector2& max);
    // Turns the leaf in the slot at the end of the path, when its square is
    // larger than the finest cell, into an inner node of its type and goes
    // on down to the finest cell; answers the new length.
    int SplitLeaf(const qlr::Vector2& point, EditStep* path, int steps, qlr::Vector2& min, qlr::Vector2& max);
    void SetTypeLocked(const qlr::Vector2& point, std::uint8_t type);
    void MarkFullLocked(const qlr::Vector2& point);
    bool Splits(const qlr::Vector2& min, const qlr::Vector2& max) const { return m_cellSize < max.x - min.x; }

    QuadNode* m_root = nullptr;
    QuadNode m_full{true, kFullValue};
    float m_cellSize = 0.0f;
};
