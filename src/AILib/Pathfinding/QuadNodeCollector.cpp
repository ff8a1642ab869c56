#include "AILib/Pathfinding/QuadNodeCollector.h"

bool QuadNodeCollector::Visit(QuadTree::Node node)
{
    if (!node || node == m_full)
        return false;
    m_nodes.push_back(node);
    return true;
}

bool QuadNodeCollector::Visit(QuadTree::Node node, const qlr::Vector2&, const qlr::Vector2&)
{
    return Visit(node);
}
