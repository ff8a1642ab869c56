#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/qlr_compacthashmap.h"

using namespace qlr;

namespace {

TEST(CompactHashMap, FirstValueStaysAndTextKeysFoldCase)
{
    CompactHashMap<CStr, int, HashTraitsI> map;
    EXPECT_EQ(map.Find(CStr("a")), 0);
    EXPECT_FALSE(map.Remove(CStr("a")));
    EXPECT_TRUE(map.Insert(CStr("Materials/Rock"), 1));
    EXPECT_FALSE(map.Insert(CStr("materials/rock"), 2));
    EXPECT_EQ(map.Find(CStr("MATERIALS/ROCK")), 1);
    int value = 0;
    EXPECT_FALSE(map.Find(CStr("materials/sand"), value));
    EXPECT_TRUE(map.Remove(CStr("materials/ROCK")));
    EXPECT_FALSE(map.Find(CStr("Materials/Rock"), value));
    EXPECT_EQ(map.Count(), 0u);
    // Entering again after a removal, and emptying keeps the map usable.
    EXPECT_TRUE(map.Insert(CStr("Materials/Rock"), 3));
    map.Clear();
    EXPECT_EQ(map.Find(CStr("Materials/Rock")), 0);
    EXPECT_TRUE(map.Insert(CStr("Materials/Rock"), 4));
    EXPECT_EQ(map.Find(CStr("materials/rock")), 4);
}

// Entering a key that is there answers false and keeps its value at every
// fill, the fills at which the table is full and grows on the next new key
// among them.
TEST(CompactHashMap, APresentKeyIsRefusedAtEveryFill)
{
    CompactHashMap<uint, uint> map;
    for (uint n = 1; n <= 70; ++n) {
        ASSERT_TRUE(map.Insert(n * 7919, n));
        for (uint k = 1; k <= n; ++k)
            ASSERT_FALSE(map.Insert(k * 7919, 1000 + k)) << n << " " << k;
        ASSERT_EQ(map.Count(), n);
        for (uint k = 1; k <= n; ++k)
            ASSERT_EQ(map.Find(k * 7919), k) << n << " " << k;
    }
}

// Keys on a stride land in long runs of the table; removals in a random
// order shift the runs back and move the last entry into each gap. Every
// answer must match a plain map throughout.
TEST(CompactHashMap, AnswersAsAMapThroughGrowthAndRemovals)
{
    CompactHashMap<uint, uint> map;
    std::unordered_map<uint, uint> reference;
    std::mt19937 rng(64);
    std::vector<uint> keys;
    for (uint n = 0; n < 3000; ++n) {
        const uint key = n % 3 ? 1 + n * 4096 : 1 + static_cast<uint>(rng() % 50000);
        const bool entered = map.Insert(key, n + 1);
        EXPECT_EQ(entered, reference.emplace(key, n + 1).second) << key;
        if (entered)
            keys.push_back(key);
    }
    EXPECT_EQ(map.Count(), reference.size());
    std::shuffle(keys.begin(), keys.end(), rng);
    for (size_t k = 0; k < keys.size(); ++k) {
        ASSERT_TRUE(map.Remove(keys[k])) << k;
        reference.erase(keys[k]);
        if (k % 97 == 0 || k + 1 == keys.size()) {
            for (uint key : keys) {
                auto it = reference.find(key);
                ASSERT_EQ(map.Find(key), it == reference.end() ? 0u : it->second) << k << " " << key;
            }
        }
    }
    EXPECT_EQ(map.Count(), 0u);
}

} // namespace
