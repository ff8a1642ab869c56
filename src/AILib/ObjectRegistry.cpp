#include "AILib/ObjectRegistry.h"

#include "AILib/AddToObjectList.h"
#include "AILib/CellLocator.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/RemoveFromObjectList.h"

bool ObjectRegistry::Add(Object* object)
{
    m_lock.Lock();
    const bool added = m_objects.Insert(ObjectListEntry{object->GetSerial(), object});
    if (added) {
        // The filed point changes under the index's lock (a query reads it).
        m_index.GetLock().Lock();
        object->ResetFiledPoint();
        object->SetFiledBox(object->GetBoxLocked());
        AddToObjectList add(object);
        m_index.Query(object->GetFiledBox(), &add);
        m_index.GetLock().Unlock();
    }
    m_lock.Unlock();
    return added;
}

bool ObjectRegistry::Remove(Object* object)
{
    m_lock.Lock();
    const bool removed = m_objects.Remove(ObjectListEntry{object->GetSerial(), object});
    if (removed) {
        RemoveFromObjectList remove(object);
        m_index.Query(object->GetFiledBox(), &remove);
    }
    m_lock.Unlock();
    return removed;
}

int ObjectRegistry::RefileMoved()
{
    int refiled = 0;
    m_lock.Lock();
    m_index.GetLock().Lock();
    for (const ObjectListEntry& entry : m_objects) {
        Object* object = entry.object;
        if (!object->IsAlive() || !object->HasMovedFromFiledPoint())
            continue;
        qlr::Vector3 position;
        object->GetPositionLocked(position);
        const qlr::Vector3 filed = object->GetFiledPoint();
        CellLocator locator;
        m_index.Query(qlr::AAB(filed, filed), &locator);
        if (locator.CellHolds(position)) {
            object->SetFiledPoint(position);
            continue;
        }
        RemoveFromObjectList remove(object);
        m_index.Query(object->GetFiledBox(), &remove);
        object->SetFiledPoint(position);
        object->SetFiledBox(qlr::AAB(position - object->GetExtent(), position + object->GetExtent()));
        AddToObjectList add(object);
        m_index.Query(object->GetFiledBox(), &add);
        ++refiled;
    }
    m_index.GetLock().Unlock();
    m_lock.Unlock();
    return refiled;
}

int ObjectRegistry::GetCount() const
{
    m_lock.Lock();
    const int count = static_cast<int>(m_objects.Count());
    m_lock.Unlock();
    return count;
}
