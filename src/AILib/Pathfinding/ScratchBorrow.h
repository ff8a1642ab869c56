// A scratch object borrowed from a ScratchListPool for a scope:
//     static const int key = ScratchListPool::NewKey();
//     ScratchBorrow<std::vector<Item*>> list(key);
//     list->clear();
// It holds whatever the last borrower left in it.
#pragma once

#include "AILib/Pathfinding/ScratchListPool.h"

template <class T> class ScratchBorrow {
public:
    explicit ScratchBorrow(int key, ScratchListPool& pool = ScratchListPool::Get())
        : m_pool(pool), m_record(pool.Borrow<T>(key))
    {
    }
    ~ScratchBorrow() { m_pool.Release(m_record); }
    ScratchBorrow(const ScratchBorrow&) = delete;
    ScratchBorrow& operator=(const ScratchBorrow&) = delete;

    T& operator*() { return m_record->Get<T>(); }
    T* operator->() { return &m_record->Get<T>(); }

private:
    ScratchListPool& m_pool;
    ScratchRecord* m_record;
};
