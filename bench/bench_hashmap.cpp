// The engine hash map against std::unordered_map on 2,000 and 500,000 keys:
// random integer keys, integer keys on a stride (multiples of 4,096, as
// addresses and ids often are) and case-insensitive string keys; insertion
// into an empty map and lookup of every key. Both string maps use the same
// hash and equality, so the ratio compares the containers. After the runs
// the engine's time / std's time is printed for each case.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "bench_nocasehash.h"

#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/qlr_hashmap.h"

using namespace qlr;

namespace {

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

// An integer key on a stride: the same type as a random one, told apart for
// the key set only.
enum StrideKey : uint {};

// Multiples of 4,096 in ascending order.
const std::vector<StrideKey>& StrideKeys(size_t n)
{
    static std::map<size_t, std::vector<StrideKey>> cache;
    auto& keys = cache[n];
    if (keys.empty()) {
        for (size_t i = 0; i < n; ++i)
            keys.push_back(static_cast<StrideKey>((i + 1) * 4096));
    }
    return keys;
}

template <class K> const std::vector<K>& Keys(size_t n)
{
    if constexpr (std::is_same_v<K, uint>)
        return IntKeys(n);
    else if constexpr (std::is_same_v<K, StrideKey>)
        return StrideKeys(n);
    else
        return TextKeys(n);
}

template <class K> constexpr bool kIntegral = std::is_same_v<K, uint> || std::is_same_v<K, StrideKey>;

template <class K> using EngineMap =
    std::conditional_t<kIntegral<K>, HashMap<uint, void*>, HashMap<const char*, void*, HashTraitsI>>;
template <class K> using StdMap = std::conditional_t<kIntegral<K>, std::unordered_map<uint, void*>,
                                                     std::unordered_map<const char*, void*, NoCaseHash, NoCaseEqual>>;

// The key as the maps take it.
inline uint Key(StrideKey k)
{
    return static_cast<uint>(k);
}
inline uint Key(uint k)
{
    return k;
}
inline const char* Key(const char* k)
{
    return k;
}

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
            Put(map, Key(k), const_cast<void*>(static_cast<const void*>(&k)));
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <class M, class K> void BM_Find(benchmark::State& state)
{
    const auto& keys = Keys<K>(static_cast<size_t>(state.range(0)));
    M map;
    for (const K& k : keys)
        Put(map, Key(k), const_cast<void*>(static_cast<const void*>(&k)));
    // Looked up in another order than inserted, and as copies of the text
    // for string keys (so pointer equality never short-cuts the compare).
    std::vector<K> order(keys.begin(), keys.end());
    std::vector<std::string> copies;
    if constexpr (!kIntegral<K>) {
        copies.assign(keys.begin(), keys.end());
        for (size_t i = 0; i < copies.size(); ++i)
            order[i] = copies[i].c_str();
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (auto _ : state) {
        for (const K& k : order)
            benchmark::DoNotOptimize(Get(map, Key(k)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}

using Text = const char*;

#define QLR_CASES(fn, K, tag)                                                                                       \
    BENCHMARK_TEMPLATE(fn, EngineMap<K>, K)->Name(#fn "/" tag "/engine")->Arg(2000)->Arg(500000);                   \
    BENCHMARK_TEMPLATE(fn, StdMap<K>, K)->Name(#fn "/" tag "/std")->Arg(2000)->Arg(500000);

QLR_CASES(BM_Insert, uint, "int")
QLR_CASES(BM_Find, uint, "int")
QLR_CASES(BM_Insert, StrideKey, "int_stride")
QLR_CASES(BM_Find, StrideKey, "int_stride")
QLR_CASES(BM_Insert, Text, "text_nocase")
QLR_CASES(BM_Find, Text, "text_nocase")

} // namespace

int main(int argc, char** argv)
{
    // Both maps give their blocks back at the end of every iteration. Keep
    // the C library from returning the top of the heap to the system each
    // time, and serve blocks up to its largest mapping threshold (32 MiB:
    // the engine map's 1M-entry table) from the heap: either way the runs
    // would time fresh pages faulted in rather than the maps, on whichever
    // side frees or takes the large block. (Setting one threshold turns off
    // the library's own adjustment of the other, so both are set.)
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::vector<RatioPair> pairs;
    for (const char* keys : {"int", "int_stride", "text_nocase"}) {
        for (const char* op : {"BM_Insert", "BM_Find"}) {
            for (const char* n : {"2000", "500000"}) {
                std::string base = std::string(op) + "/" + keys + "/";
                // Targets: integer keys insert and find, text keys insert at 2,000.
                bool integral = std::string(keys) != "text_nocase";
                double target = integral || (std::string(op) == "BM_Insert" && std::string(n) == "2000") ? 1.0 : 0;
                pairs.push_back({std::string(op + 3) + ", " + keys + " keys, " + n + ", engine / std::unordered_map",
                                 base + "engine/" + n, base + "std/" + n, target});
            }
        }
    }
    // A pass runs 24 benchmarks, the large ones tens to hundreds of
    // milliseconds an iteration and each building its keys and map first:
    // a tenth of a second a benchmark keeps the nine passes within two
    // minutes. A --benchmark_min_time on the command line decides instead.
    static char minTime[] = "--benchmark_min_time=0.1";
    std::vector<char*> args = bench_common::WithDefault(argc, argv, minTime);
    return RunRatioMain(static_cast<int>(args.size()) - 1, args.data(), "items_per_second", pairs);
}
