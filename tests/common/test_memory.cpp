#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"
#include "core/qlr_thread.h"
#include "plat_heap.h"
#include "support/log_capture.h"
#include "support/thread_block.h"

using namespace qlr;

namespace {

// Refuses requests of one size, either a number of times or for ever.
struct Refusal {
    size_t size;
    int remaining; // -1: for ever
    int refused = 0;
    Refusal(size_t s, int n) : size(s), remaining(n) { plat::SetHeapFaultHook(&Hook, this); }
    ~Refusal() { plat::SetHeapFaultHook(nullptr, nullptr); }
    static bool Hook(size_t size, void* user)
    {
        auto* r = static_cast<Refusal*>(user);
        if (size != r->size || r->remaining == 0)
            return false;
        if (r->remaining > 0)
            --r->remaining;
        ++r->refused;
        return true;
    }
};

struct CountingFlushable : FlushableObject {
    std::vector<uint> levels;
    void Flush(uint level) override { levels.push_back(level); }
};

} // namespace

TEST(MemoryManager, TotalsFollowRequestedSizes)
{
    int bytes = MemoryManager::GetTotalAllocated();
    int blocks = MemoryManager::GetTotalAllocations();

    void* a = MemoryManager::Alloc(13);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(a), 13u);
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes + 13);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks + 1);
    EXPECT_EQ(MemoryManager::GetAllocOverhead(), 32u * (blocks + 1));

    a = MemoryManager::ReAlloc(a, 1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes + 1000);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks + 1);

    void* b = MemoryManager::ReAlloc(nullptr, 7); // acts as Alloc
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks + 2);
    MemoryManager::Free(b);
    MemoryManager::Free(a);
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
    EXPECT_EQ(MemoryManager::GetSize(nullptr), 0u);
    MemoryManager::Free(nullptr);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
}

TEST(MemoryManager, ReAllocKeepsContents)
{
    auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(64));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i * 3);
    p = static_cast<unsigned char*>(MemoryManager::ReAlloc(p, 100000));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], static_cast<unsigned char>(i * 3));
    p = static_cast<unsigned char*>(MemoryManager::ReAlloc(p, 10));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(p[i], static_cast<unsigned char>(i * 3));
    MemoryManager::Free(p);
}

TEST(MemoryManager, Alloc16IsAlignedAndRemembersItsDistance)
{
    int bytes = MemoryManager::GetTotalAllocated();
    for (uint size : {1u, 15u, 16u, 17u, 1000u}) {
        auto* p = static_cast<unsigned char*>(MemoryManager::Alloc16(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        unsigned distance = p[-1];
        EXPECT_GE(distance, 1u);
        EXPECT_LE(distance, 16u);
        unsigned char* raw = p - distance;
        EXPECT_EQ(MemoryManager::GetSize(raw), size + 16);
        // A 16-aligned raw block puts the result a full 16 bytes above it.
        if (reinterpret_cast<uintptr_t>(raw) % 16 == 0) {
            EXPECT_EQ(distance, 16u);
        }
        MemoryManager::Free16(p);
    }
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes);
}

TEST(MemoryManager, FreeMemoryIsTheSmallerOfMachineAndMemoryLimit)
{
    constexpr int64_t MiB = 1024 * 1024;
    ASSERT_EQ(MemoryManager::GetMemoryLimit(), 0);
    plat::SetAvailablePhysicalMemoryOverride(2048 * MiB);
    EXPECT_EQ(MemoryManager::GetFreeMemory(), 512 * MiB);
    plat::SetAvailablePhysicalMemoryOverride(50 * MiB);
    EXPECT_EQ(MemoryManager::GetFreeMemory(), 0);
    plat::SetAvailablePhysicalMemoryOverride(64 * MiB + 1000);
    EXPECT_EQ(MemoryManager::GetFreeMemory(), 1000);

    // By default only the machine limits: holding more than 1,280 MiB of
    // textures leaves the machine's figure.
    plat::SetAvailablePhysicalMemoryOverride(2048 * MiB);
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, 1300 * MiB);
    EXPECT_EQ(MemoryManager::GetFreeMemory(), 512 * MiB);

    // With a limit set, texture memory counts against it.
    MemoryManager::SetMemoryLimit(1280 * MiB);
    EXPECT_EQ(MemoryManager::GetFreeMemory(), 0);
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, -300 * MiB);
    int64_t expected = 1280 * MiB - MemoryManager::GetTotalAllocated() - 1000 * MiB;
    EXPECT_EQ(MemoryManager::GetFreeMemory(), expected);
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, -1000 * MiB);
    MemoryManager::SetMemoryLimit(0);
    plat::SetAvailablePhysicalMemoryOverride(-1);
    EXPECT_GE(MemoryManager::GetFreeMemory(), 0);
}

TEST(MemoryManager, RefusedRequestReportsFlushesAndRetries)
{
    SetMainThread();
    CountingFlushable flushable;
    MemoryManager::RegisterFlushableObject(&flushable);
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, 5 * 1024 + 1023);
    {
        DebugOutputCapture capture;
        Refusal refusal(4096, 1);
        void* p = MemoryManager::Alloc(4096);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(refusal.refused, 1);
        MemoryManager::Free(p);

        ASSERT_EQ(capture.lines.size(), 11u);
        const std::string& first = capture.lines[0];
        std::string tail = "qlr_memory.cpp(1255) Out of memory when requested 4096 Type: General  \n";
        ASSERT_GE(first.size(), tail.size());
        EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
        const char* expected[] = {
            "Animations            0 Kbytes\n", "TotalIndices          0 Kbytes\n",
            "TotalVertices         0 Kbytes\n", "ObjectIndices         0 Kbytes\n",
            "ObjectVertices        0 Kbytes\n", "RenderTargets         0 Kbytes\n",
            "Textures              5 Kbytes\n", "LevelData             0 Kbytes\n",
            "Particles             0 Kbytes\n", "Objects               0 Kbytes\n",
        };
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(capture.lines[i + 1], expected[i]) << i;
    }
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, -(5 * 1024 + 1023));
    EXPECT_EQ(flushable.levels, std::vector<uint>{0});

    // On another thread the recovery step still runs, but flushable objects
    // are left alone.
    flushable.levels.clear();
    {
        DebugOutputCapture capture;
        Refusal refusal(4096, 1);
        std::thread([] {
            void* p = MemoryManager::Alloc(4096);
            EXPECT_NE(p, nullptr);
            MemoryManager::Free(p);
        }).join();
        EXPECT_EQ(refusal.refused, 1);
    }
    EXPECT_TRUE(flushable.levels.empty());
    MemoryManager::UnregisterFlushableObject(&flushable);
}

TEST(MemoryManager, ReportNamesEveryRequestedType)
{
    DebugOutputCapture capture;
    EXPECT_TRUE(MemoryManager::OutOfMemory("dev.cpp", 7, OOM_VIDEO | OOM_PHYSICAL, 12));
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_EQ(capture.lines[0], "dev.cpp(7) Out of memory when requested 12 Type:  Video Physical\n");
}

TEST(MemoryManager, UnsatisfiableRequestGivesUp)
{
    SetMainThread();
    int bytes = MemoryManager::GetTotalAllocated();
    DebugOutputCapture capture;
    Refusal refusal(123456789, -1);
    EXPECT_EQ(MemoryManager::Alloc(123456789), nullptr);
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), bytes);
    // Nothing was freed by the first pass, so the next refusal ends it.
    EXPECT_EQ(refusal.refused, 2);
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_NE(capture.lines.back().find("gave up"), std::string::npos);

    // A failed ReAlloc leaves the block and the totals as they were.
    void* p = MemoryManager::Alloc(16);
    int before = MemoryManager::GetTotalAllocated();
    EXPECT_EQ(MemoryManager::ReAlloc(p, 123456789), nullptr);
    EXPECT_EQ(MemoryManager::GetTotalAllocated(), before);
    EXPECT_EQ(MemoryManager::GetSize(p), 16u);
    MemoryManager::Free(p);
}

TEST(MemoryManager, RecoveryThatFreesMemoryKeepsTryingButIsBounded)
{
    SetMainThread();
    // A cache that always has something to give back, yet never enough.
    struct Releasing : FlushableObject {
        std::vector<void*> held;
        int calls = 0;
        void Flush(uint) override
        {
            ++calls;
            if (!held.empty()) {
                MemoryManager::Free(held.back());
                held.pop_back();
            }
        }
    } cache;
    for (int i = 0; i < 2 * MemoryManager::MAX_RECOVERY_PASSES; ++i)
        cache.held.push_back(MemoryManager::Alloc(100));
    MemoryManager::RegisterFlushableObject(&cache);
    {
        DebugOutputCapture capture;
        Refusal refusal(98765432, -1);
        EXPECT_EQ(MemoryManager::Alloc(98765432), nullptr);
        EXPECT_EQ(cache.calls, MemoryManager::MAX_RECOVERY_PASSES);
    }
    MemoryManager::UnregisterFlushableObject(&cache);
    for (void* p : cache.held)
        MemoryManager::Free(p);
}

TEST(MemoryManager, NestedRecoveryStopsAtTheHundredthLevel)
{
    SetMainThread();
    struct Greedy : FlushableObject {
        std::vector<uint> levels;
        void Flush(uint level) override
        {
            levels.push_back(level);
            EXPECT_EQ(MemoryManager::Alloc(55555), nullptr);
        }
    } greedy;
    MemoryManager::RegisterFlushableObject(&greedy);
    {
        DebugOutputCapture capture;
        Refusal refusal(55555, -1);
        EXPECT_EQ(MemoryManager::Alloc(55555), nullptr);
    }
    MemoryManager::UnregisterFlushableObject(&greedy);
    // 99 handlers ran, flushing at levels 0 to 98; the 100th answered false.
    ASSERT_EQ(greedy.levels.size(), 99u);
    for (uint i = 0; i < 99; ++i)
        EXPECT_EQ(greedy.levels[i], i);
}

TEST(MemoryManager, ReclaimerIsAskedBeforeFlushables)
{
    SetMainThread();
    struct Reclaimer : MemoryReclaimer {
        std::vector<std::string> calls;
        uint FlushCache() override
        {
            calls.push_back("cache");
            return 10;
        }
        uint FreeManagedMemory(uint wanted) override
        {
            calls.push_back("managed " + std::to_string(wanted));
            return 0;
        }
    } reclaimer;
    MemoryManager::SetReclaimer(&reclaimer);
    {
        DebugOutputCapture capture;
        Refusal refusal(4096, 1);
        void* p = MemoryManager::Alloc(4096);
        EXPECT_NE(p, nullptr);
        MemoryManager::Free(p);
    }
    MemoryManager::SetReclaimer(nullptr);
    EXPECT_EQ(reclaimer.calls, (std::vector<std::string>{"cache", "managed 4096"}));
}

TEST(FlushableObject, ListOrderAndRemoval)
{
    SetMainThread();
    FlushableObject* head = MemoryManager::GetFlushableObjects();
    std::vector<char> order;
    struct Named : FlushableObject {
        char name;
        std::vector<char>* order;
        Named(char n, std::vector<char>* o) : name(n), order(o) {}
        void Flush(uint) override { order->push_back(name); }
    } a('A', &order), b('B', &order);

    MemoryManager::RegisterFlushableObject(&a);
    MemoryManager::RegisterFlushableObject(&b);
    MemoryManager::Flush(0);
    EXPECT_EQ(order, (std::vector<char>{'B', 'A'}));

    MemoryManager::UnregisterFlushableObject(&b);
    ASSERT_NE(MemoryManager::GetFlushableObjects(), nullptr);
    EXPECT_EQ(static_cast<Named*>(MemoryManager::GetFlushableObjects())->name, 'A');
    EXPECT_EQ(a.GetPreviousFlushableObject(), nullptr);
    MemoryManager::UnregisterFlushableObject(&a);
    EXPECT_EQ(MemoryManager::GetFlushableObjects(), head);
}

TEST(FlushableObject, RemovalFromAnotherThreadWaitsForTheWalk)
{
    SetMainThread();
    struct Node : FlushableObject {
        void Flush(uint) override {}
    } other;
    std::atomic<bool> inFlush{false}, removed{false};
    std::atomic<pid_t> remover{0};
    struct Blocking : FlushableObject {
        std::atomic<bool>* inFlush;
        std::atomic<bool>* removed;
        std::atomic<pid_t>* remover;
        bool removerBlocked = false;
        bool removedDuringWalk = false;
        void Flush(uint) override
        {
            *inFlush = true;
            // The other thread asks to remove its node now, and must wait.
            while (!remover->load())
                std::this_thread::yield();
            removerBlocked = WaitUntilBlocked(*remover, *removed);
            removedDuringWalk = removed->load();
        }
    } blocking;
    blocking.inFlush = &inFlush;
    blocking.removed = &removed;
    blocking.remover = &remover;
    MemoryManager::RegisterFlushableObject(&other);
    MemoryManager::RegisterFlushableObject(&blocking); // walked first

    std::thread removerThread([&] {
        while (!inFlush)
            std::this_thread::yield();
        remover = CurrentThreadTid();
        MemoryManager::UnregisterFlushableObject(&other);
        removed = true;
    });
    MemoryManager::Flush(0);
    removerThread.join();
    EXPECT_TRUE(blocking.removerBlocked);
    EXPECT_FALSE(blocking.removedDuringWalk);
    EXPECT_TRUE(removed.load());
    MemoryManager::UnregisterFlushableObject(&blocking);
}

TEST(RefCountObject, CountsAndReleases)
{
    static int destroyed = 0;
    struct Shared : RefCountObject {
        ~Shared() override { ++destroyed; }
    };
    destroyed = 0;
    int blocks = MemoryManager::GetTotalAllocations();
    auto* s = new Shared;
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks + 1);
    EXPECT_EQ(s->RefCount(), 1);
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(s->Unref(), 0); // never destroys
    EXPECT_EQ(destroyed, 0);
    s->AddRef();

    Shared* held = s;
    EXPECT_EQ(ReleaseRef(held), 0);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(ReleaseRef(held), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
}

TEST(RefCountObject, ConcurrentAddRefAndRelease)
{
    struct Shared : RefCountObject {};
    auto* s = new Shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([s] {
            for (int i = 0; i < 10000; ++i) {
                s->AddRef();
                s->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s->RefCount(), 1);
    EXPECT_EQ(s->Release(), 0);
}
