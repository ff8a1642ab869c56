#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plat_lightlock.h"

namespace {

TEST(LightLock, TryEnterGivesWayToTheHolderAndNotToItself)
{
    plat::LightLock lock;
    EXPECT_TRUE(lock.TryEnter());
    EXPECT_FALSE(lock.TryEnter()); // not recursive
    bool other = true;
    std::thread([&] { other = lock.TryEnter(); }).join();
    EXPECT_FALSE(other);
    lock.Leave();
    std::thread([&] {
        other = lock.TryEnter();
        if (other)
            lock.Leave();
    }).join();
    EXPECT_TRUE(other);
}

TEST(LightLock, TheHolderEntersAgainAndLeavesLevelByLevel)
{
    plat::LightLock lock;
    lock.Enter();
    lock.Enter(); // a second level, not a deadlock
    EXPECT_FALSE(lock.TryEnter());
    bool other = true;
    lock.Leave();
    std::thread([&] { other = lock.TryEnter(); }).join();
    EXPECT_FALSE(other); // one level is still held
    lock.Leave();
    std::thread([&] {
        other = lock.TryEnter();
        if (other)
            lock.Leave();
    }).join();
    EXPECT_TRUE(other);
}

TEST(LightLock, TryEnterAgainCountsALevelForTheHolderOnly)
{
    plat::LightLock lock;
    EXPECT_TRUE(lock.TryEnterAgain()); // free: taken
    EXPECT_TRUE(lock.TryEnterAgain()); // held by the caller: one level more
    lock.Enter();                      // and a third
    bool other = true;
    std::thread([&] { other = lock.TryEnterAgain(); }).join();
    EXPECT_FALSE(other);
    for (int level = 3; level > 0; --level) {
        std::thread([&] {
            other = lock.TryEnterAgain();
            if (other)
                lock.Leave();
        }).join();
        EXPECT_FALSE(other) << level << " levels still held";
        lock.Leave();
    }
    std::thread([&] {
        other = lock.TryEnterAgain();
        if (other)
            lock.Leave();
    }).join();
    EXPECT_TRUE(other);
}

// Threads that outnumber the processors keep the lock busy, so that waiters
// spin, sleep and are woken; every increment under the lock must count, and
// a lost wake-up would leave a thread asleep and the test hanging.
TEST(LightLock, ExcludesAndWakesUnderContention)
{
    plat::LightLock lock;
    long counter = 0;
    constexpr int threads = 16, rounds = 20000;
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < threads)
                std::this_thread::yield();
            for (int i = 0; i < rounds; ++i) {
                lock.Enter();
                const long seen = counter;
                // A little work inside, so that others find the lock held.
                volatile int work = 0;
                for (int k = 0; k < 20; ++k)
                    work = work + k;
                counter = seen + 1;
                lock.Leave();
            }
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(counter, long(threads) * rounds);
}

} // namespace
