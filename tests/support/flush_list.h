// How many objects of a class the memory manager's flush list holds, told
// by what each listed object is rather than by its address: a test counts
// them before it makes one, while it lives and after it is gone.
#pragma once

#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"

template <class T> unsigned CountOnFlushList()
{
    unsigned count = 0;
    for (const qlr::FlushableObject* o = qlr::MemoryManager::GetFlushableObjects(); o; o = o->GetNextFlushableObject())
        count += dynamic_cast<const T*>(o) ? 1u : 0u;
    return count;
}
