// Alloc/free pairs of 8 to 504 bytes: the small-block allocator against glibc
// malloc, on 1 and on 8 threads. After the runs the ratio of the two is
// printed for each thread count.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

template <class Alloc, class Free> void Pairs(benchmark::State& state, Alloc alloc, Free release)
{
    const auto& sizes = Sizes();
    void* live[kLive];
    for (int i = 0; i < kLive; ++i)
        live[i] = alloc(sizes[i]);
    size_t k = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        size_t slot = k % kLive;
        release(live[slot]);
        live[slot] = alloc(sizes[k % sizes.size()]);
        benchmark::DoNotOptimize(live[slot]);
        ++k;
    }
    for (int i = 0; i < kLive; ++i)
        release(live[i]);
    state.SetItemsProcessed(state.iterations());
}

void BM_SmallBlock(benchmark::State& state)
{
    Pairs(
        state, [](uint n) { return g_pSmallBlockAllocator->Alloc(n); },
        [](void* p) { g_pSmallBlockAllocator->Free(p); });
}

void BM_Malloc(benchmark::State& state)
{
    Pairs(
        state, [](uint n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_SmallBlock)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* threads : {"threads:1", "threads:8"}) {
        double sba = reporter.rates["BM_SmallBlock/real_time/" + std::string(threads)];
        double libc = reporter.rates["BM_Malloc/real_time/" + std::string(threads)];
        if (sba > 0 && libc > 0)
            std::printf("small-block / malloc throughput (%s): %.2f\n", threads, sba / libc);
    }
    benchmark::Shutdown();
    return 0;
}
