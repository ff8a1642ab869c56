// A quad-tree visitor that lists the nodes it is handed in the walk's
// order, going on below each, except the tree's shared full node: that one
// it neither lists nor goes on below. As a query's visitor it enters every
// node and lists each node the query reaches, answering false (the query
// stops and fails) at the full node.
#pragma once

#include <vector>

#include "AILib/Pathfinding/QuadTreeQueryVisitor.h"
#include "AILib/Pathfinding/QuadTreeVisitor.h"

class QuadNodeCollector : public QuadTreeVisitor, public QuadTreeQueryVisitor {
public:
    // The tree's shared full node (null for a tree without one).
    explicit QuadNodeCollector(QuadTree::Node fullNode) : m_full(fullNode) {}

    bool Visit(QuadTree::Node node) override;
    bool Visit(QuadTree::Node node, const qlr::Vector2& min, const qlr::Vector2& max) override;

    const std::vector<QuadTree::Node>& GetNodes() const { return m_nodes; }

private:
    QuadTree::Node m_full;
    std::vector<QuadTree::Node> m_nodes;
};
