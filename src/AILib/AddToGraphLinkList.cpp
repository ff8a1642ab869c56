#include "AILib/AddToGraphLinkList.h"

#include "AILib/ObjectIndexCell.h"

bool AddToGraphLinkList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    cell.GetGraphLinks().Insert(m_link);
    return true;
}
