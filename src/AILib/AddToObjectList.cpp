#include "AILib/AddToObjectList.h"

#include "AILib/Object.h"
#include "AILib/ObjectIndexCell.h"

bool AddToObjectList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    cell.GetObjects().Insert(ObjectListEntry{m_pObject->GetSerial(), m_pObject});
    return true;
}
