#include "AILib/RemoveFromGraphLinkList.h"

#include "AILib/ObjectIndexCell.h"

bool RemoveFromGraphLinkList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    qlr::Array<ShapeGraphLink>& links = cell.GetGraphLinks();
    for (qlr::uint i = 0; i < links.Count();) {
        if (links[i] == m_link)
            links.RemoveAtSwap(i);
        else
            ++i;
    }
    return true;
}
