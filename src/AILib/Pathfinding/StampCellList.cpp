#include "AILib/Pathfinding/StampCellList.h"

#include "common/qlr_memory.h"

StampCellList::~StampCellList()
{
    std::lock_guard<std::recursive_mutex> hold(m_use);
    if (m_registered)
        qlr::MemoryManager::UnregisterFlushableObject(this);
}

void StampCellList::Begin()
{
    m_use.lock();
    m_cells.Clear();
    if (!m_registered) {
        qlr::MemoryManager::RegisterFlushableObject(this);
        m_registered = true;
    }
}

void StampCellList::End()
{
    if (m_registered) {
        qlr::MemoryManager::UnregisterFlushableObject(this);
        m_registered = false;
    }
    m_use.unlock();
}

bool StampCellList::Add(int cell)
{
    m_adding.store(true, std::memory_order_relaxed);
    const bool added = m_cells.Insert(cell) >= 0;
    m_adding.store(false, std::memory_order_relaxed);
    return added;
}

void StampCellList::Flush(qlr::uint level)
{
    // Another thread's stamping holds the list: it is left alone (waiting
    // for it here could wait on a stamping that waits for this flush).
    if (!m_use.try_lock())
        return;
    if (!m_adding.load(std::memory_order_relaxed)) {
        if (level >= 100 && m_cells.Count() == 0)
            m_cells.SetCapacity(0);
        else
            m_cells.SetCapacity(m_cells.Count());
    }
    m_use.unlock();
}
