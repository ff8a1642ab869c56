// The engine hash map against std::unordered_map on 2,000 and 500,000 keys,
// integer keys and case-insensitive string keys, insertion into an empty map
// and lookup of every key. Both string maps use the same hash and equality, so
// the ratio compares the containers. After the runs the engine / std ratio of
// items per second is printed for each case.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/qlr_hashmap.h"

using namespace qlr;

namespace {

struct NoCaseHash {
    size_t operator()(const char* s) const { return HashTraitsI::Hash(s); }
};
struct NoCaseEqual {
    bool operator()(const char* a, const char* b) const { return HashTraitsI::Equal(a, b); }
};

const std::vector<uint>& IntKeys(size_t n)
{
    static std::map<size_t, std::vector<uint>> cache;
    auto& keys = cache[n];
    if (keys.empty()) {
        std::mt19937 rng(static_cast<uint>(n));
        std::unordered_map<uint, bool> seen;
        while (keys.size() < n) {
            uint k = rng();
            if (seen.emplace(k, true).second)
                keys.push_back(k);
        }
    }
    return keys;
}

// Resource-like names in mixed case; the pointers stay valid for the run.
const std::vector<const char*>& TextKeys(size_t n)
{
    static std::map<size_t, std::vector<std::string>> storage;
    static std::map<size_t, std::vector<const char*>> cache;
    auto& keys = cache[n];
    if (keys.empty()) {
        auto& texts = storage[n];
        texts.reserve(n);
        static const char* dirs[] = {"Textures/", "Models/Units/", "sounds/", "Worlds/Islands/"};
        for (size_t i = 0; i < n; ++i)
            texts.push_back(std::string(dirs[i % 4]) + "Object_" + std::to_string(i * 7919 % 1000003) + ".Dds");
        for (auto& t : texts)
            keys.push_back(t.c_str());
    }
    return keys;
}

template <class K> const std::vector<K>& Keys(size_t n)
{
    if constexpr (std::is_same_v<K, uint>)
        return IntKeys(n);
    else
        return TextKeys(n);
}

template <class K> using EngineMap =
    std::conditional_t<std::is_same_v<K, uint>, HashMap<uint, void*>, HashMap<const char*, void*, HashTraitsI>>;
template <class K> using StdMap =
    std::conditional_t<std::is_same_v<K, uint>, std::unordered_map<uint, void*>,
                       std::unordered_map<const char*, void*, NoCaseHash, NoCaseEqual>>;

template <class M, class K> void Put(M& map, const K& key, void* value)
{
    if constexpr (requires { map.emplace(key, value); })
        map.emplace(key, value);
    else
        map.Insert(key, value);
}

template <class M, class K> void* Get(const M& map, const K& key)
{
    if constexpr (requires { map.find(key); }) {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    } else {
        return map.Find(key);
    }
}

template <class M, class K> void BM_Insert(benchmark::State& state)
{
    const auto& keys = Keys<K>(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        M map;
        for (const K& k : keys)
            Put(map, k, const_cast<void*>(static_cast<const void*>(&k)));
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <class M, class K> void BM_Find(benchmark::State& state)
{
    const auto& keys = Keys<K>(static_cast<size_t>(state.range(0)));
    M map;
    for (const K& k : keys)
        Put(map, k, const_cast<void*>(static_cast<const void*>(&k)));
    // Looked up in another order than inserted, and as copies of the text
    // for string keys (so pointer equality never short-cuts the compare).
    std::vector<K> order(keys.begin(), keys.end());
    std::vector<std::string> copies;
    if constexpr (!std::is_same_v<K, uint>) {
        copies.assign(keys.begin(), keys.end());
        for (size_t i = 0; i < copies.size(); ++i)
            order[i] = copies[i].c_str();
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (auto _ : state) {
        for (const K& k : order)
            benchmark::DoNotOptimize(Get(map, k));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}

using Text = const char*;

#define QLR_CASES(fn, K, tag)                                                                                       \
    BENCHMARK_TEMPLATE(fn, EngineMap<K>, K)->Name(#fn "/" tag "/engine")->Arg(2000)->Arg(500000);                   \
    BENCHMARK_TEMPLATE(fn, StdMap<K>, K)->Name(#fn "/" tag "/std")->Arg(2000)->Arg(500000);

QLR_CASES(BM_Insert, uint, "int")
QLR_CASES(BM_Find, uint, "int")
QLR_CASES(BM_Insert, Text, "text_nocase")
QLR_CASES(BM_Find, Text, "text_nocase")

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* op : {"BM_Insert", "BM_Find"}) {
        for (const char* keys : {"int", "text_nocase"}) {
            for (const char* n : {"2000", "500000"}) {
                std::string base = std::string(op) + "/" + keys + "/";
                double engine = reporter.rates[base + "engine/" + n];
                double stl = reporter.rates[base + "std/" + n];
                if (engine > 0 && stl > 0)
                    std::printf("engine / std::unordered_map throughput, %s %s keys, %s keys: %.2f\n", op + 3, keys,
                                n, engine / stl);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
