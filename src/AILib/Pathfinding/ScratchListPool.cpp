#include "AILib/Pathfinding/ScratchListPool.h"

#include <atomic>

#include "common/qlr_assert.h"
#include "common/qlr_memory.h"

namespace {

std::atomic<int> g_scratchKeys{0};

} // namespace

ScratchListPool::ScratchListPool()
{
    qlr::MemoryManager::RegisterFlushableObject(this);
}

ScratchListPool::~ScratchListPool()
{
    qlr::MemoryManager::UnregisterFlushableObject(this);
    Purge(100);
}

ScratchListPool& ScratchListPool::Get()
{
    static ScratchListPool pool;
    return pool;
}

int ScratchListPool::NewKey()
{
    return g_scratchKeys.fetch_add(1) + 1;
}

ScratchRecord* ScratchListPool::BorrowKind(int key, Make make, ScratchRecord::Destroy destroy)
{
    m_lock.Lock();
    for (ScratchRecord* record : m_records) {
        if (record->GetKey() != key)
            continue;
        // One call site, one kind of object.
        QLR_ASSERT(record->GetKind() == destroy);
        if (record->TryClaim()) {
            m_lock.Unlock();
            return record;
        }
    }
    auto* record = new ScratchRecord(key, make(), destroy);
    m_records.push_back(record);
    m_lock.Unlock();
    return record;
}

void ScratchListPool::Release(ScratchRecord* record)
{
    if (record)
        record->Release();
}

void ScratchListPool::Purge(unsigned)
{
    // Every level takes the lock: a borrow may run on another thread while
    // the memory manager flushes.
    m_lock.Lock();
    size_t kept = 0;
    for (ScratchRecord* record : m_records) {
        if (record->TryClaim())
            delete record;
        else
            m_records[kept++] = record;
    }
    m_records.resize(kept);
    if (m_records.empty())
        std::vector<ScratchRecord*>().swap(m_records);
    m_lock.Unlock();
}

size_t ScratchListPool::GetRecordCount() const
{
    m_lock.Lock();
    const size_t count = m_records.size();
    m_lock.Unlock();
    return count;
}
