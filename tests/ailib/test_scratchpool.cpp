// The scratch-list pool: a record is one borrower's at a time, comes back
// with what its last borrower left, is kept apart by call-site key, and
// goes at a purge only while nobody holds it; under several threads no two
// borrowers share a record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/ScratchBorrow.h"
#include "common/qlr_memory.h"
#include "core/qlr_thread.h"

TEST(ScratchListPool, ARecordIsOneBorrowersAtATimeAndKeptApartByKey)
{
    ScratchListPool pool;
    const int key = ScratchListPool::NewKey();
    const int otherKey = ScratchListPool::NewKey();
    EXPECT_NE(key, otherKey);
    EXPECT_NE(key, 0);
    {
        ScratchBorrow<std::vector<int>> first(key, pool);
        first->push_back(1);
        {
            // The first is held: the second borrower gets a new, empty one.
            ScratchBorrow<std::vector<int>> second(key, pool);
            EXPECT_TRUE(second->empty());
            second->push_back(2);
            // Another call site never gets this key's records.
            ScratchBorrow<std::vector<float>> other(otherKey, pool);
            EXPECT_TRUE(other->empty());
            EXPECT_EQ(pool.GetRecordCount(), 3u);
        }
        // Given back: the next borrower gets it with what was left in it.
        ScratchBorrow<std::vector<int>> again(key, pool);
        EXPECT_EQ(*again, std::vector<int>{2});
        EXPECT_EQ(pool.GetRecordCount(), 3u);
    }
    ScratchBorrow<std::vector<int>> later(key, pool);
    EXPECT_EQ(later->size(), 1u);
    EXPECT_EQ(pool.GetRecordCount(), 3u);
}

TEST(ScratchListPool, APurgeDestroysOnlyTheRecordsNobodyHolds)
{
    ScratchListPool pool;
    const int key = ScratchListPool::NewKey();
    ScratchRecord* held = pool.Borrow<std::vector<int>>(key);
    held->Get<std::vector<int>>().assign({7, 8});
    pool.Release(pool.Borrow<std::vector<int>>(key));
    pool.Release(pool.Borrow<std::vector<int>>(ScratchListPool::NewKey()));
    EXPECT_EQ(pool.GetRecordCount(), 3u);

    // The memory manager's flush reaches the pool on the main thread.
    qlr::SetMainThread();
    qlr::MemoryManager::Flush(50);
    EXPECT_EQ(pool.GetRecordCount(), 1u);
    EXPECT_EQ(held->Get<std::vector<int>>(), (std::vector<int>{7, 8}));
    pool.Release(held);
    pool.Purge(100);
    EXPECT_EQ(pool.GetRecordCount(), 0u);
    // The pool works on after a purge.
    ScratchBorrow<std::vector<int>> fresh(key, pool);
    EXPECT_TRUE(fresh->empty());
}

TEST(ScratchListPool, ThreadsNeverShareARecord)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 400;
    ScratchListPool pool;
    const int key = ScratchListPool::NewKey();
    std::atomic<int> shared{0};
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                ScratchBorrow<std::vector<int>> list(key, pool);
                list->clear();
                for (int i = 0; i < 8; ++i) {
                    list->push_back(t);
                    if (i == 3)
                        std::this_thread::yield();
                }
                for (int value : *list)
                    if (value != t)
                        shared.fetch_add(1);
            }
            running.fetch_sub(1);
        });
    // The main thread purges while they borrow: only free records go.
    while (running.load() != 0) {
        pool.Purge(50);
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_LE(pool.GetRecordCount(), size_t(kThreads));
}
