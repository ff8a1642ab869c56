// Whether an object is on the memory manager's flush list (compared by
// address only: the object may be gone).
#pragma once

#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"

inline bool IsOnFlushList(const qlr::FlushableObject* object)
{
    for (const qlr::FlushableObject* o = qlr::MemoryManager::GetFlushableObjects(); o; o = o->GetNextFlushableObject())
        if (o == object)
            return true;
    return false;
}
