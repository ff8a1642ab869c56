#include "AILib/Pathfinding/QuadNodeFinder.h"

bool QuadNodeFinder::Visit(QuadTree::Node node)
{
    if (!node || node == m_full)
        return false;
    m_node = node;
    return true;
}

bool QuadNodeFinder::Visit(QuadTree::Node node, const qlr::Vector2&, const qlr::Vector2&)
{
    return Visit(node);
}
