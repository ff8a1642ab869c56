// The economy's containers over an item table of 300 rows. Storage: counts
// looked up by item in a stockpile that holds every item, and a round of
// transfers of every item from the stockpile to the barque and back; the
// peer keeps the same entries (limit, count, weight) in a
// boost::container::flat_map by item and does the same arithmetic.
//
// Prints our time / the peer's time; pin it to one core (taskset -c N) on a
// shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <boost/container/flat_map.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "support/template_rows.h"

namespace {

constexpr int kItems = 300;
constexpr int kFirstItem = 1000;
constexpr int kLookups = 4096;

// The item table: weights 0.5 to 2, limits 50 to 99 (the barque's half).
struct Economy {
    std::unique_ptr<DataTemplateStore> store;
    Economy()
    {
        qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        Rows items;
        for (int i = 0; i < kItems; ++i)
            items[kFirstItem + 3 * i] = {{"Weight", 0.5f + float(i % 4) * 0.5f},
                                         {"MaxStockpile", float(50 + i % 50)},
                                         {"MaxCarrier", float(50 + i % 50)},
                                         {"MaxBarque", float(25 + i % 25)}};
        std::vector<uint8_t> cache;
        WriteTemplateRows({{"Item", items},
                           {"Constant", {{12707, {{"FloatValue", 1.0e7f}}}, {12709, {{"FloatValue", 1.0e7f}}}}}},
                          "bench-economy", cache);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "bench-economy");
        GetGameConstants().Load(store.get());
    }
};

Economy& TheEconomy()
{
    static Economy economy;
    return economy;
}

std::vector<int> LookupOrder()
{
    std::mt19937 random(300);
    std::vector<int> order(kLookups);
    for (int& item : order)
        item = kFirstItem + 3 * int(random() % kItems) + (random() % 8 == 0 ? 1 : 0);
    return order;
}

// The peer's storage: the same fields per item, the same rules.
struct PeerEntry {
    float weight;
    int limit;
    int count;
};
struct PeerStorage {
    boost::container::flat_map<int, PeerEntry> items;
    float capacity = 1.0e7f;
    float used = 0.0f;

    int Count(int item) const
    {
        const auto found = items.find(item);
        return found == items.end() ? 0 : found->second.count;
    }
    int Add(int item, int count, const PeerEntry& row)
    {
        PeerEntry& entry = items.try_emplace(item, PeerEntry{row.weight, row.limit, 0}).first->second;
        if (used + entry.weight * float(count) > capacity)
            return 0;
        const int fits = std::max(entry.limit - entry.count, 0);
        const int taken = std::min(count, fits);
        entry.count += taken;
        used += entry.weight * float(taken);
        return count - taken;
    }
    int Transfer(PeerStorage& source, int item, int count)
    {
        const auto from = source.items.find(item);
        if (from == source.items.end())
            return count;
        const int moved = std::min(count, from->second.count);
        from->second.count -= moved;
        source.used -= from->second.weight * float(moved);
        const int refused = Add(item, moved, from->second);
        from->second.count += refused;
        source.used += from->second.weight * float(refused);
        return refused;
    }
};

PeerEntry PeerRow(int i, bool barque)
{
    return PeerEntry{0.5f + float(i % 4) * 0.5f, barque ? 25 + i % 25 : 50 + i % 50, 0};
}

void BM_Lookup_Quellar(benchmark::State& state)
{
    TheEconomy();
    GameStorage stockpile(GameStorage::KindStockpile, nullptr);
    for (int i = 0; i < kItems; ++i)
        stockpile.AddItem(GameStorage::KindStockpile, kFirstItem + 3 * i, 10);
    const std::vector<int> order = LookupOrder();
    for (auto _ : state) {
        int sum = 0;
        for (const int item : order)
            sum += stockpile.GetItemCount(item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
}

void BM_Lookup_Boost(benchmark::State& state)
{
    PeerStorage stockpile;
    for (int i = 0; i < kItems; ++i)
        stockpile.Add(kFirstItem + 3 * i, 10, PeerRow(i, false));
    const std::vector<int> order = LookupOrder();
    for (auto _ : state) {
        int sum = 0;
        for (const int item : order)
            sum += stockpile.Count(item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
}

void BM_Transfer_Quellar(benchmark::State& state)
{
    TheEconomy();
    GameStorage stockpile(GameStorage::KindStockpile, nullptr);
    GameStorage barque(GameStorage::KindBarque, nullptr);
    for (int i = 0; i < kItems; ++i)
        stockpile.AddItem(GameStorage::KindStockpile, kFirstItem + 3 * i, 40);
    for (auto _ : state) {
        int refused = 0;
        for (int i = 0; i < kItems; ++i)
            refused += barque.TransferItem(&stockpile, kFirstItem + 3 * i, 30);
        for (int i = 0; i < kItems; ++i)
            refused += stockpile.TransferItem(&barque, kFirstItem + 3 * i, 30);
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems * 2);
}

void BM_Transfer_Boost(benchmark::State& state)
{
    PeerStorage stockpile;
    PeerStorage barque;
    for (int i = 0; i < kItems; ++i) {
        stockpile.Add(kFirstItem + 3 * i, 40, PeerRow(i, false));
        barque.items.emplace(kFirstItem + 3 * i, PeerRow(i, true));
    }
    for (auto _ : state) {
        int refused = 0;
        for (int i = 0; i < kItems; ++i)
            refused += barque.Transfer(stockpile, kFirstItem + 3 * i, 30);
        for (int i = 0; i < kItems; ++i)
            refused += stockpile.Transfer(barque, kFirstItem + 3 * i, 30);
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems * 2);
}

BENCHMARK(BM_Lookup_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup_Boost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transfer_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transfer_Boost)->Unit(benchmark::kMicrosecond);

// The island network analysis comes here, with its pairs below.

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"storage lookups over 300 items, quellar / boost flat_map", "BM_Lookup_Quellar", "BM_Lookup_Boost", 1.0},
        {"storage transfers over 300 items, quellar / boost flat_map", "BM_Transfer_Quellar", "BM_Transfer_Boost",
         1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
