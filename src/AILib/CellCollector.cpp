#include "AILib/CellCollector.h"

bool CellCollector::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    m_cells.Insert(&cell);
    return true;
}

ObjectIndexCell* CellCollector::GetResult(int index) const
{
    if (index < 0 || index >= GetResultCount())
        return nullptr;
    return m_cells[static_cast<qlr::uint>(index)];
}
