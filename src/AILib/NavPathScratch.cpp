#include "AILib/NavPathScratch.h"

namespace {

std::atomic<int> g_nextKey{0};

} // namespace

NavPathScratch& NavPathScratch::Get()
{
    static NavPathScratch pool;
    return pool;
}

int NavPathScratch::NewKey()
{
    return g_nextKey.fetch_add(1) + 1;
}

NavPathScratch::Lease::Lease(int key)
{
    NavPathScratch& pool = Get();
    std::lock_guard<std::mutex> hold(pool.m_lock);
    for (const std::unique_ptr<Entry>& entry : pool.m_entries) {
        int expected = 0;
        if (entry->key == key && entry->inUse.compare_exchange_strong(expected, 1)) {
            m_inUse = &entry->inUse;
            m_points = &entry->points;
            m_points->clear();
            return;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->inUse.store(1);
    m_inUse = &entry->inUse;
    m_points = &entry->points;
    pool.m_entries.push_back(std::move(entry));
}

NavPathScratch::Lease::~Lease()
{
    m_inUse->store(0);
}
