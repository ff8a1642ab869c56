#include "AILib/PointCellLocator.h"

bool PointCellLocator::Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max)
{
    if (m_point.x >= min.x && m_point.x < max.x && m_point.y >= min.y && m_point.y < max.y) {
        m_pCell = &cell;
        return false;
    }
    return true;
}
