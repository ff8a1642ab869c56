#include "AILib/RemoveFromSubGraphList.h"

#include "AILib/ObjectIndexCell.h"

bool RemoveFromSubGraphList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    qlr::Array<std::uint32_t>& serials = cell.GetSubGraphs();
    for (qlr::uint i = 0; i < serials.Count();) {
        if (serials[i] == m_serial)
            serials.RemoveAtSwap(i);
        else
            ++i;
    }
    return true;
}
