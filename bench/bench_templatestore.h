// Shared by the two template-store benchmarks (the template cache against a
// database holding the same rows): the engine's log kept quiet, the check
// that both sources give the same store, and the timed load.
#pragma once
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/StoreCompare.h"

namespace bench_templates {

inline void QuietLog(int, const char*, void*) {}

// What both benchmarks do first: no log output, freed memory kept.
inline void Prepare()
{
    KeepFreedMemory();
    qlr::SetLogSeamSink(&QuietLog, nullptr);
}

// Whether the cache and the database factory set now (named `source` in
// the message) give the same records; prints the difference when not.
inline bool SameStores(const std::vector<uint8_t>& cache, const char* identifier, const char* source)
{
    DataTemplateStore cached("", cache.data(), cache.size(), identifier);
    DataTemplateStore read("", nullptr, 0, "");
    std::string difference;
    if (cached.Result == 0 && read.Result == 0 && EqualStores(cached, read, &difference))
        return true;
    std::fprintf(stderr, "the cache and %s give different stores (results %d, %d): %s\n", source, cached.Result,
                 read.Result, difference.c_str());
    return false;
}

// Times loading (and linking) every table from the cache or from the
// database factory set now; each table has `records` records once loaded.
inline void TimeLoads(benchmark::State& state, bool fromCache, const std::vector<uint8_t>& cache,
                      const char* identifier, size_t records, long rows)
{
    for (auto _ : state) {
        auto store = fromCache ? std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), identifier)
                               : std::make_unique<DataTemplateStore>("", nullptr, 0, "");
        if (store->Result != 0 || store->GetEntityList()->Records.size() != records)
            state.SkipWithError("the data set did not load");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The size of the data set, printed after the runs.
inline void PrintDataSet(long rows, size_t cacheBytes)
{
    std::printf("data set: %ld rows in %d tables, cache %.1f MB\n", rows, TemplateListSet::TableCount,
                cacheBytes / 1e6);
}

} // namespace bench_templates
