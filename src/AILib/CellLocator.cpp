#include "AILib/CellLocator.h"

bool CellLocator::Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max)
{
    m_pCell = &cell;
    m_min = min;
    m_max = max;
    return true;
}

bool CellLocator::CellHolds(const qlr::Vector3& point) const
{
    return m_pCell && point.x >= m_min.x && point.x <= m_max.x && point.y >= m_min.y && point.y <= m_max.y;
}
