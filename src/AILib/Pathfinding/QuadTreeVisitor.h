// What a walk of a quad tree (QuadTree::Traverse) hands its nodes to. The
// plain visitor goes on below every node and does nothing when the walk
// leaves one.
#pragma once

#include "AILib/Pathfinding/QuadTree.h"

class QuadTreeVisitor {
public:
    virtual ~QuadTreeVisitor() = default;

    // A node the walk reached; true: the walk goes on below it.
    virtual bool Visit(QuadTree::Node) { return true; }
    // The walk is done with the node and everything below it.
    virtual void Leave(QuadTree::Node) {}
};
