#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "common/qlr_memoryallocator.h"
#include "core/qlr_thread.h"

using namespace qlr;

TEST(SmallBlockAllocator, PageLayoutTable)
{
    struct Row {
        uint size, payload, blocks;
    } rows[] = {
        {8, 4000, 500},   {16, 8000, 500},   {24, 8000, 333},   {32, 12000, 375},
        {64, 20000, 312}, {128, 36000, 281}, {256, 68000, 265}, {504, 132000, 261},
    };
    for (const Row& r : rows) {
        uint payload = 0, blocks = 0;
        ISmallBlockAllocator::GetPageLayout(r.size, &payload, &blocks);
        EXPECT_EQ(payload, r.payload) << r.size;
        EXPECT_EQ(blocks, r.blocks) << r.size;
    }
}

TEST(SmallBlockAllocator, SizesRoundToClassesOfEight)
{
    ISmallBlockAllocator a;
    MemoryStats stats;
    for (uint size : {1u, 5u, 8u}) {
        void* p = a.Alloc(size);
        ASSERT_NE(p, nullptr);
        a.GetStats(stats);
        EXPECT_EQ(stats.bytesInUse, 8u);
        EXPECT_EQ(stats.pages, 1u);
        EXPECT_TRUE(a.Free(p));
    }
    void* p = a.Alloc(9);
    a.GetStats(stats);
    EXPECT_EQ(stats.bytesInUse, 16u);
    EXPECT_EQ(stats.pages, 2u); // the 16-byte class has its own page
    EXPECT_TRUE(a.Free(p));
    EXPECT_EQ(a.Alloc(505), nullptr);
}

TEST(SmallBlockAllocator, PageFillsAndEmptiesAsDescribed)
{
    ISmallBlockAllocator a;
    MemoryStats stats;
    std::vector<void*> first;
    for (int i = 0; i < 499; ++i)
        first.push_back(a.Alloc(8));
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 1u);

    // The 500th block is the first page's last; a second page becomes current.
    first.push_back(a.Alloc(8));
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 2u);
    EXPECT_EQ(stats.blocksInUse, 500u);
    // Blocks of a new page come in address order.
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_EQ(static_cast<char*>(first[i]) - static_cast<char*>(first[i - 1]), 8);

    std::vector<void*> second;
    for (int i = 0; i < 10; ++i)
        second.push_back(a.Alloc(8));
    EXPECT_FALSE(a.CheckPointer(static_cast<char*>(first[499]) + 8));
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 2u);

    // Emptying the second page releases it; the first is full, so a fresh
    // page takes its place.
    for (void* p : second)
        EXPECT_TRUE(a.Free(p));
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 2u);
    EXPECT_EQ(stats.blocksInUse, 500u);
    EXPECT_TRUE(a.Free(a.Alloc(8)));

    // Emptying the first page releases it too (another page exists); the
    // class's only page is kept.
    for (void* p : first)
        EXPECT_TRUE(a.Free(p));
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 1u);
    EXPECT_EQ(stats.blocksInUse, 0u);
    EXPECT_EQ(stats.bytesInUse, 0u);
}

TEST(SmallBlockAllocator, RegisterLimits)
{
    ISmallBlockAllocator a;
    EXPECT_FALSE(a.Register(0));
    EXPECT_FALSE(a.Register(505));
    EXPECT_TRUE(a.Register(504));
    EXPECT_FALSE(a.Register(500)); // same class
    EXPECT_TRUE(a.Register(1));
    EXPECT_TRUE(a.UnRegister(504));
    EXPECT_FALSE(a.UnRegister(504));
    EXPECT_FALSE(a.UnRegister(0));
    EXPECT_FALSE(a.UnRegister(505));
    MemoryStats stats;
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 1u);
}

TEST(SmallBlockAllocator, CheckPointerAndFreeBounds)
{
    ISmallBlockAllocator a;
    auto* p = static_cast<char*>(a.Alloc(24)); // 333 blocks of 24 in 8,000 bytes
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(a.CheckPointer(p));
    EXPECT_FALSE(a.CheckPointer(p - 1)); // inside the page header
    // The tail of the payload (8,000 - 333 * 24 = 8 bytes) holds no block but
    // still counts; the end of the payload does not.
    EXPECT_TRUE(a.CheckPointer(p + 333 * 24));
    EXPECT_TRUE(a.CheckPointer(p + 7999));
    EXPECT_FALSE(a.CheckPointer(p + 8000));
    EXPECT_FALSE(a.Free(nullptr));
    EXPECT_TRUE(a.Free(p));
}

TEST(SmallBlockAllocator, PointersOutsideEveryPageAreRefused)
{
    // Pages are found from a block's address alone: an address past a
    // page's end, or one of memory the allocator never gave out, names no
    // page, and Free leaves everything as it was.
    ISmallBlockAllocator a;
    auto* p = static_cast<char*>(a.Alloc(24)); // a payload of 8,000 bytes
    ASSERT_NE(p, nullptr);
    char* end = p + 8000;
    std::vector<char> elsewhere(64);
    MemoryStats before, after;
    a.GetStats(before);
    for (void* q : {static_cast<void*>(end), static_cast<void*>(end + 4096), static_cast<void*>(elsewhere.data())}) {
        EXPECT_FALSE(a.CheckPointer(q));
        EXPECT_FALSE(a.Free(q));
    }
    a.GetStats(after);
    EXPECT_EQ(after.blocksInUse, before.blocksInUse);
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    EXPECT_TRUE(a.Free(p));
}

TEST(SmallBlockAllocator, FlushReleasesEmptyPagesUnlessLocked)
{
    ISmallBlockAllocator a;
    std::vector<void*> blocks;
    for (int i = 0; i < 600; ++i)
        blocks.push_back(a.Alloc(8));
    void* other = a.Alloc(64);
    a.Free(other);
    MemoryStats stats;
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 3u);

    // Another thread holds the lock: nothing happens.
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        a.GetLock()->Enter();
        held = true;
        while (!done)
            std::this_thread::yield();
        a.GetLock()->Leave();
    });
    while (!held)
        std::this_thread::yield();
    a.Flush();
    done = true;
    holder.join();
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 3u);

    // The empty 64-byte page is replaced by a fresh one; full pages stay.
    a.Flush();
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 3u);
    for (void* p : blocks)
        a.Free(p);
    a.FreeAll();
    a.GetStats(stats);
    EXPECT_EQ(stats.pages, 0u);
    EXPECT_EQ(stats.bytesInUse, 0u);
}

TEST(SmallBlockAllocator, ManyThreadsAllocateAndFree)
{
    // Through the process-wide allocator, as the engine uses it.
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            std::mt19937 rng(1234 + t);
            std::vector<std::pair<unsigned char*, uint>> live;
            for (int i = 0; i < 20000; ++i) {
                if (live.size() < 300 && (live.empty() || rng() % 3 != 0)) {
                    uint size = 1 + rng() % 504;
                    auto* p = static_cast<unsigned char*>(g_pSmallBlockAllocator->Alloc(size));
                    if (!p) {
                        ++failures;
                        continue;
                    }
                    std::memset(p, static_cast<int>(size & 0xFF), size);
                    live.emplace_back(p, size);
                } else {
                    size_t k = rng() % live.size();
                    auto [p, size] = live[k];
                    for (uint j = 0; j < size; ++j)
                        if (p[j] != static_cast<unsigned char>(size & 0xFF)) {
                            ++failures;
                            break;
                        }
                    g_pSmallBlockAllocator->Free(p);
                    live[k] = live.back();
                    live.pop_back();
                }
            }
            for (auto [p, size] : live)
                g_pSmallBlockAllocator->Free(p);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

namespace {
struct SmallThing {
    QLR_SMALLBLOCK_OPERATORS
    virtual ~SmallThing() = default;
    char data[40];
};
struct LargeThing : SmallThing {
    char more[1000];
};
} // namespace

TEST(SmallBlockAllocator, ClassOperatorsRouteBySize)
{
    SmallThing* s = new SmallThing;
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(s));
    delete s;
    int blocks = MemoryManager::GetTotalAllocations();
    SmallThing* l = new LargeThing; // too large for a block: the memory manager holds it
    EXPECT_FALSE(g_pSmallBlockAllocator->CheckPointer(l));
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks + 1);
    delete l;
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
}
