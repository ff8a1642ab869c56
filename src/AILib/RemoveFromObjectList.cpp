#include "AILib/RemoveFromObjectList.h"

#include "AILib/Object.h"
#include "AILib/ObjectIndexCell.h"

bool RemoveFromObjectList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    cell.GetObjects().Remove(ObjectListEntry{m_pObject->GetSerial(), m_pObject});
    return true;
}
