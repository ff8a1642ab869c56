// A quad-tree visitor that remembers the last node it was handed, going on
// below it, except the tree's shared full node: that one it neither
// remembers nor goes on below. Walked over a point, it ends holding the
// deepest node there that is not the full node. As a query's visitor it
// enters every node and remembers the node the query ends on, answering
// false (the query fails) when that is the full node.
#pragma once

#include "AILib/Pathfinding/QuadTreeQueryVisitor.h"
#include "AILib/Pathfinding/QuadTreeVisitor.h"

class QuadNodeFinder : public QuadTreeVisitor, public QuadTreeQueryVisitor {
public:
    // The tree's shared full node (null for a tree without one).
    explicit QuadNodeFinder(QuadTree::Node fullNode) : m_full(fullNode) {}

    bool Visit(QuadTree::Node node) override;
    bool Visit(QuadTree::Node node, const qlr::Vector2& min, const qlr::Vector2& max) override;

    // Null before a node was found.
    QuadTree::Node GetNode() const { return m_node; }

private:
    QuadTree::Node m_full;
    QuadTree::Node m_node = nullptr;
};
