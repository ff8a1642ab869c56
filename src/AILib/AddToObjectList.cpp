#include "AILib/AddToObjectList.h"

#include "AILib/Object.h"
#include "AILib/ObjectIndexCell.h"

bool AddToObjectList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    const qlr::AAB& box = m_pObject->GetFiledBox();
    cell.GetObjects().Insert(
        ObjectListEntry{m_pObject->GetSerial(), m_pObject, box.min.x, box.min.y, box.max.x, box.max.y});
    return true;
}
