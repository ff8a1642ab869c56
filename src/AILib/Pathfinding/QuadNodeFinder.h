// A quad-tree visitor that remembers the last node it was handed, going on
// below it, except the tree's shared full node: that one it neither
// remembers nor goes on below. Walked over a point, it ends holding the
// deepest node there that is not the full node.
#pragma once

#include "AILib/Pathfinding/QuadTreeVisitor.h"

class QuadNodeFinder : public QuadTreeVisitor {
public:
    // The tree's shared full node (null for a tree without one).
    explicit QuadNodeFinder(QuadTree::Node fullNode) : m_full(fullNode) {}

    bool Visit(QuadTree::Node node) override;

    // Null before a node was found.
    QuadTree::Node GetNode() const { return m_node; }

private:
    QuadTree::Node m_full;
    QuadTree::Node m_node = nullptr;
};
