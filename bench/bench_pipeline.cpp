// The pipeline's set sort against std::sort with the same order, on set
// entries (a mesh, an object and a key: 12 bytes on the original 32-bit
// layout, 24 here) of 100 to 20,000 entries filed the way a frame files
// them: runs of objects sharing one mesh and key, a few materials, and
// object flags that differ now and then. Both sides copy the filed order
// before sorting, so the copy weighs the same on both.
#include <algorithm>
#include <random>
#include <vector>

#include "bench_common.h"
#include "world/qlr_pipeline.h"

using namespace qlr;

namespace {

struct Frame {
    std::vector<ModelContext> objects;
    std::vector<MeshItem> meshes;
    std::vector<SetEntry> filed;

    explicit Frame(size_t n) : objects(n), meshes(n / 8 + 1)
    {
        std::mt19937 random(static_cast<unsigned>(n));
        for (size_t i = 0; i < objects.size(); ++i)
            if (random() % 16 == 0)
                objects[i].SetFlags(0x2);
        // Runs of 1 to 16 entries of one mesh, filed in no particular order.
        while (filed.size() < n) {
            MeshItem* mesh = &meshes[random() % meshes.size()];
            const int key = static_cast<int>(random() % 24) << 8;
            const size_t run = 1 + random() % 16;
            for (size_t k = 0; k < run && filed.size() < n; ++k)
                filed.push_back(SetEntry{mesh, &objects[random() % objects.size()], key});
        }
    }
};

const Frame& GetFrame(size_t n)
{
    static std::vector<std::pair<size_t, Frame*>> frames;
    for (auto& f : frames)
        if (f.first == n)
            return *f.second;
    frames.emplace_back(n, new Frame(n));
    return *frames.back().second;
}

void BM_SetSort(benchmark::State& state)
{
    const Frame& frame = GetFrame(static_cast<size_t>(state.range(0)));
    std::vector<SetEntry> work(frame.filed.size());
    for (auto _ : state) {
        std::copy(frame.filed.begin(), frame.filed.end(), work.begin());
        SortSetEntries(work.data(), static_cast<uint>(work.size()));
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSort(benchmark::State& state)
{
    const Frame& frame = GetFrame(static_cast<size_t>(state.range(0)));
    std::vector<SetEntry> work(frame.filed.size());
    for (auto _ : state) {
        std::copy(frame.filed.begin(), frame.filed.end(), work.begin());
        std::sort(work.begin(), work.end(), SetEntryLess);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SetSort)->Arg(100)->Arg(1000)->Arg(20000);
BENCHMARK(BM_StdSort)->Arg(100)->Arg(1000)->Arg(20000);

} // namespace

int main(int argc, char** argv)
{
    std::vector<RatioPair> pairs;
    for (const char* n : {"100", "1000", "20000"})
        pairs.push_back({std::string("Set sort, ") + n + " entries with duplicate runs, set quicksort / std::sort",
                         std::string("BM_SetSort/") + n, std::string("BM_StdSort/") + n});
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
