// A quad-tree visitor that lists the nodes it is handed in the walk's
// order, going on below each, except the tree's shared full node: that one
// it neither lists nor goes on below.
#pragma once

#include <vector>

#include "AILib/Pathfinding/QuadTreeVisitor.h"

class QuadNodeCollector : public QuadTreeVisitor {
public:
    // The tree's shared full node (null for a tree without one).
    explicit QuadNodeCollector(QuadTree::Node fullNode) : m_full(fullNode) {}

    bool Visit(QuadTree::Node node) override;

    const std::vector<QuadTree::Node>& GetNodes() const { return m_nodes; }

private:
    QuadTree::Node m_full;
    std::vector<QuadTree::Node> m_nodes;
};
