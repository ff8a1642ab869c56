#include "AILib/AddToSubGraphList.h"

#include "AILib/ObjectIndexCell.h"

bool AddToSubGraphList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    qlr::Array<std::uint32_t>& serials = cell.GetSubGraphs();
    for (qlr::uint i = 0; i < serials.Count(); ++i) {
        if (serials[i] == m_serial)
            return true;
    }
    serials.Insert(m_serial);
    return true;
}
