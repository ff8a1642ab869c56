// Alloc/free of 8 to 504 bytes: the small-block allocator against glibc
// malloc, in two patterns.
// - Pairs: each thread keeps 64 blocks of mixed sizes live and replaces one
//   per step (the fast path: pages stay partly used), on 1 and 8 threads.
// - Ring: for a few size classes, a ring of live blocks several pages long;
//   each step frees the oldest block of a class and allocates a new one, so
//   pages fill, empty and are released and created all the time.
// After the runs our time / malloc's time is printed for each case.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_memoryallocator.h"

using namespace qlr;

namespace {

constexpr int kLive = 64; // blocks each thread keeps live between pairs

// A fixed pseudo-random sequence of sizes from 8 to 504 bytes.
const std::vector<uint>& Sizes()
{
    static const std::vector<uint> sizes = [] {
        std::vector<uint> s(4096);
        uint x = 12345;
        for (auto& v : s) {
            x = x * 1103515245u + 12345u;
            v = 8 + (x >> 8) % 497;
        }
        return s;
    }();
    return sizes;
}

// The calls the engine's class-level operators make.
struct SmallBlock {
    static void* Alloc(uint n) { return g_SmallBlockAllocator.AllocBlock(n); }
    static void Free(void* p) { g_SmallBlockAllocator.FreeBlock(p); }
};
struct Malloc {
    static void* Alloc(uint n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

template <class A> void BM_Pairs(benchmark::State& state)
{
    const auto& sizes = Sizes();
    void* live[kLive];
    for (int i = 0; i < kLive; ++i)
        live[i] = A::Alloc(sizes[i]);
    size_t k = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        size_t slot = k % kLive;
        A::Free(live[slot]);
        live[slot] = A::Alloc(sizes[k % sizes.size()]);
        benchmark::DoNotOptimize(live[slot]);
        ++k;
    }
    for (int i = 0; i < kLive; ++i)
        A::Free(live[i]);
    state.SetItemsProcessed(state.iterations());
}

// Classes of 16, 64 and 248 bytes (500, 312 and 268 blocks a page); each
// ring holds about three pages of its class, so every few hundred steps the
// oldest page of the class empties and a new one fills.
constexpr uint kRingSizes[] = {16, 64, 248};
constexpr uint kRingLength[] = {1500, 940, 800};

template <class A> void BM_Ring(benchmark::State& state)
{
    constexpr int classes = sizeof(kRingSizes) / sizeof(kRingSizes[0]);
    std::vector<void*> rings[classes];
    size_t head[classes] = {};
    for (int c = 0; c < classes; ++c) {
        rings[c].resize(kRingLength[c]);
        for (void*& p : rings[c])
            p = A::Alloc(kRingSizes[c]);
    }
    int c = 0;
    for (auto _ : state) {
        void*& slot = rings[c][head[c]];
        A::Free(slot); // the oldest block of the class
        slot = A::Alloc(kRingSizes[c]);
        benchmark::DoNotOptimize(slot);
        if (++head[c] == kRingLength[c])
            head[c] = 0;
        c = c == classes - 1 ? 0 : c + 1;
    }
    for (int k = 0; k < classes; ++k) {
        for (void* p : rings[k])
            A::Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// One thread is timed on its processor time, which a busy machine disturbs
// less; eight threads on the wall clock.
BENCHMARK_TEMPLATE(BM_Pairs, SmallBlock)->Name("BM_Pairs/smallblock")->Threads(1);
BENCHMARK_TEMPLATE(BM_Pairs, Malloc)->Name("BM_Pairs/malloc")->Threads(1);
BENCHMARK_TEMPLATE(BM_Ring, SmallBlock)->Name("BM_Ring/smallblock");
BENCHMARK_TEMPLATE(BM_Ring, Malloc)->Name("BM_Ring/malloc");
BENCHMARK_TEMPLATE(BM_Pairs, SmallBlock)->Name("BM_Pairs/smallblock")->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Pairs, Malloc)->Name("BM_Pairs/malloc")->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The engine always has threads besides its main one, and the C library
    // takes cheaper paths in a process that never started one: a thread runs
    // before any benchmark, so that no case depends on its place in the run.
    std::thread([] {}).join();
    const std::vector<RatioPair> pairs = {
        {"pairs, 1 thread, small-block / malloc", "BM_Pairs/smallblock/threads:1", "BM_Pairs/malloc/threads:1", 3.0},
        {"pairs, 8 threads, small-block / malloc (one lock, reported as measured)",
         "BM_Pairs/smallblock/real_time/threads:8", "BM_Pairs/malloc/real_time/threads:8"},
        {"page fill/empty ring, 1 thread, small-block / malloc", "BM_Ring/smallblock", "BM_Ring/malloc", 3.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
