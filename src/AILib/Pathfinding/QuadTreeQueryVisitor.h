// What the point, segment and box queries of a quad tree (QuadTree::
// QueryPoint, QuerySegment, TestBox) hand their nodes to: every inner node
// the query passes on its way down (Enter), and every node where it ends,
// with that node's rectangle (Visit): a leaf, or an inner node whose child
// there is missing. Either answers false to stop the query, which then
// answers false itself.
#pragma once

#include "AILib/Pathfinding/QuadTree.h"

class QuadTreeQueryVisitor {
public:
    virtual ~QuadTreeQueryVisitor() = default;

    // An inner node on the way down; true: the query goes on below it.
    virtual bool Enter(QuadTree::Node) { return true; }
    virtual bool Visit(QuadTree::Node node, const qlr::Vector2& min, const qlr::Vector2& max) = 0;
};
