// The cell collectors the AI's index queries borrow from the scratch-list
// pool: one borrower at a time per collector, handed back with what it
// holds, kept through a purge while held, never shared between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AILib/BorrowCollector.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ScratchCellCollector.h"

namespace {

ScratchCellCollector& CollectorOf(ScratchRecord* record)
{
    return record->Get<ScratchCellCollector>();
}

void Visit(ScratchRecord* record, ObjectIndexCell& cell, int times)
{
    for (int i = 0; i < times; ++i)
        CollectorOf(record).Visit(cell, qlr::Vector2(0.0f, 0.0f), qlr::Vector2(1.0f, 1.0f));
}

} // namespace

TEST(BorrowCollector, AHeldCollectorIsNotLentAgainUntilItIsReleased)
{
    ScratchListPool pool;
    ObjectIndexCell cell;
    const int key = ScratchListPool::NewKey();
    ScratchRecord* first = BorrowCollector(key, pool);
    ASSERT_NE(first, nullptr);
    Visit(first, cell, 3);
    // The first is held: a second borrow of the key makes a new collector.
    ScratchRecord* second = BorrowCollector(key, pool);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pool.GetRecordCount(), 2u);
    EXPECT_EQ(CollectorOf(second).GetResultCount(), 0);
    EXPECT_EQ(CollectorOf(first).GetResultCount(), 3);
    pool.Release(first);
    // Given back: the next borrow gets it with what it gathered.
    ScratchRecord* again = BorrowCollector(key, pool);
    EXPECT_EQ(CollectorOf(again).GetResultCount(), 3);
    EXPECT_EQ(pool.GetRecordCount(), 2u);

    // A purge keeps what is held and destroys the rest.
    pool.Release(again);
    pool.Purge(50);
    EXPECT_EQ(pool.GetRecordCount(), 1u);
    EXPECT_EQ(CollectorOf(second).GetResultCount(), 0) << "the held collector is intact";
    pool.Release(second);
    pool.Purge(100);
    EXPECT_EQ(pool.GetRecordCount(), 0u);
}

TEST(BorrowCollector, ThreadsNeverShareACollector)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    ScratchListPool pool;
    const int key = ScratchListPool::NewKey();
    std::vector<ObjectIndexCell> cells(kThreads);
    std::atomic<int> shared{0};
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                ScratchRecord* record = BorrowCollector(key, pool);
                const int before = CollectorOf(record).GetResultCount();
                Visit(record, cells[size_t(t)], 2);
                std::this_thread::yield();
                Visit(record, cells[size_t(t)], 2);
                // Nobody else added to it while this thread held it.
                if (CollectorOf(record).GetResultCount() != before + 4)
                    shared.fetch_add(1);
                pool.Release(record);
            }
            running.fetch_sub(1);
        });
    // The purges of the memory manager's flush run beside the borrowers.
    while (running.load() != 0) {
        pool.Purge(50);
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_LE(pool.GetRecordCount(), size_t(kThreads));
}
