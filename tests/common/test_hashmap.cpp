#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/qlr_hashmap.h"

using namespace qlr;

namespace {

// The slot a key occupies, or -1.
template <class M, class K> int SlotOf(const M& map, const K& key)
{
    for (uint i = 0; i < map.GetCapacity(); ++i) {
        const auto& e = map.GetEntry(i);
        if (e.state == HASH_USED && e.key == key)
            return static_cast<int>(i);
    }
    return -1;
}

// Integer keys that hash to their own value, so the probe sequence of the
// probing rules (start h mod m, step (2h + 1) mod m) can be written down.
struct IdentityTraits {
    static uint Hash(uint key) { return key; }
    static bool Equal(uint a, uint b) { return a == b; }
};

} // namespace

TEST(HashMap, GrowsFrom8To16AtTheFifthKey)
{
    HashMap<uint, int> map;
    EXPECT_EQ(map.GetCapacity(), 0u);
    EXPECT_EQ(map.Find(1u), 0);
    const uint capacityAfter[] = {8, 8, 8, 8, 16, 16, 16, 16, 32};
    for (uint k = 0; k < 9; ++k) {
        EXPECT_TRUE(map.Insert(k * 7 + 1, static_cast<int>(k) + 100));
        EXPECT_EQ(map.GetCapacity(), capacityAfter[k]) << "after key " << k + 1;
        EXPECT_EQ(map.Count(), k + 1);
    }
    for (uint k = 0; k < 9; ++k)
        EXPECT_EQ(map.Find(k * 7 + 1), static_cast<int>(k) + 100);
}

TEST(HashMap, ProbeOrderAndDeletedEntries)
{
    // In 8 slots, keys 1, 9 and 17 all start at slot 1 with step 3.
    HashMap<uint, int, IdentityTraits> map;
    map.Insert(1, 10);
    map.Insert(9, 90);
    map.Insert(17, 170);
    EXPECT_EQ(SlotOf(map, 1u), 1);
    EXPECT_EQ(SlotOf(map, 9u), 4);
    EXPECT_EQ(SlotOf(map, 17u), 7);

    EXPECT_FALSE(map.Insert(9, 99)) << "a present key keeps its first value";
    EXPECT_EQ(map.Find(9u), 90);

    EXPECT_TRUE(map.Remove(1));
    EXPECT_FALSE(map.Remove(1));
    EXPECT_EQ(map.GetDeleted(), 1u);
    EXPECT_EQ(map.Find(1u), 0);
    int value = -1;
    EXPECT_FALSE(map.Find(1u, value));
    EXPECT_EQ(value, -1) << "untouched when absent";
    EXPECT_TRUE(map.Find(17u, value)) << "the probe passes the deleted slot";
    EXPECT_EQ(value, 170);

    EXPECT_FALSE(map.Insert(17, 1)) << "found beyond the deleted slot";
    EXPECT_EQ(map.GetDeleted(), 1u);

    EXPECT_TRUE(map.Insert(9 + 8 * 3, 330)); // same sequence: takes the deleted slot 1
    EXPECT_EQ(SlotOf(map, 33u), 1);
    EXPECT_EQ(map.GetDeleted(), 0u);
    EXPECT_EQ(map.Count(), 3u);
}

TEST(HashMap, StableKeyCountNeverGrows)
{
    HashMap<uint, uint> map;
    std::map<uint, uint> reference;
    std::mt19937 rng(42);
    for (uint k = 0; k < 5; ++k) {
        map.Insert(k, k);
        reference[k] = k;
    }
    ASSERT_EQ(map.GetCapacity(), 16u);
    for (int round = 0; round < 5000; ++round) {
        // Swap one live key for a fresh one: 5 keys at every insertion.
        auto it = std::next(reference.begin(), static_cast<long>(rng() % reference.size()));
        ASSERT_TRUE(map.Remove(it->first));
        reference.erase(it);
        uint key;
        do
            key = rng();
        while (reference.count(key));
        ASSERT_TRUE(map.Insert(key, key ^ 0x55u));
        reference[key] = key ^ 0x55u;
        ASSERT_LE(map.Count() + map.GetDeleted(), map.GetCapacity() / 2);
    }
    EXPECT_EQ(map.GetCapacity(), 16u) << "rebuilt in place, never doubled";
    for (auto [k, v] : reference)
        EXPECT_EQ(map.Find(k), v);
}

TEST(HashMap, AgreesWithAReferenceUnderChurn)
{
    HashMap<int, int> map;
    std::map<int, int> reference;
    std::mt19937 rng(3);
    for (int round = 0; round < 20000; ++round) {
        int key = static_cast<int>(rng() % 600);
        switch (rng() % 3) {
        case 0:
            EXPECT_EQ(map.Insert(key, round), reference.emplace(key, round).second);
            break;
        case 1:
            EXPECT_EQ(map.Remove(key), reference.erase(key) == 1);
            break;
        default:
            EXPECT_EQ(map.Find(key), reference.count(key) ? reference[key] : 0);
        }
    }
    EXPECT_EQ(map.Count(), reference.size());
    uint walked = 0;
    for (uint i = 0; i < map.GetCapacity(); ++i) {
        const auto& e = map.GetEntry(i);
        if (e.state == HASH_USED) {
            ++walked;
            EXPECT_EQ(reference.at(e.key), e.value);
        }
    }
    EXPECT_EQ(walked, reference.size());
}

TEST(HashMap, IntegerKeysOnAStrideSpreadOverTheTable)
{
    // Multiples of 4,096 share their low 12 bits: hashed to themselves they
    // would all start at slot 0 of any table up to 4,096 entries and probe
    // with the same step. Mixed, the probe sequences stay short.
    HashMap<uint, uint> map;
    for (uint i = 1; i <= 2000; ++i)
        ASSERT_TRUE(map.Insert(i * 4096, i));
    uint firstSlotTaken = 0;
    for (uint i = 0; i < map.GetCapacity(); ++i) {
        const auto& e = map.GetEntry(i);
        if (e.state == HASH_USED) {
            uint h = HashTraits<uint>::Hash(e.key);
            firstSlotTaken += (h & (map.GetCapacity() - 1)) == i;
        }
    }
    EXPECT_GT(firstSlotTaken, 1000u) << "most keys sit at their start slot";
    for (uint i = 1; i <= 2000; ++i)
        EXPECT_EQ(map.Find(i * 4096), i);
    EXPECT_EQ(map.Find(4096u * 2001), 0u);
    // 64-bit keys that differ only in their high half hash apart too.
    EXPECT_NE(HashTraits<uint64>::Hash(1ull << 32), HashTraits<uint64>::Hash(2ull << 32));
}

TEST(HashMap, CopyClearAndSelfAssignment)
{
    HashMap<const char*, int> map;
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (int i = 0; i < 5; ++i)
        map.Insert(names[i], i + 1);
    map.Remove("beta");

    HashMap<const char*, int> copy(map);
    EXPECT_EQ(copy.Count(), 4u);
    EXPECT_EQ(copy.GetDeleted(), 0u);
    EXPECT_EQ(copy.Find("epsilon"), 5);
    EXPECT_EQ(copy.Find("beta"), 0);

    const auto& same = map; // through a reference, which the compiler does not flag
    map = same;
    EXPECT_EQ(map.Count(), 4u);
    EXPECT_EQ(map.Find("gamma"), 3);

    HashMap<const char*, int> target;
    for (int i = 0; i < 20; ++i)
        target.Insert(names[i % 5] + i / 5, i); // suffixes of the names
    uint capacity = target.GetCapacity();
    target = map;
    EXPECT_EQ(target.GetCapacity(), capacity) << "the block is kept";
    EXPECT_EQ(target.Count(), 4u);
    EXPECT_EQ(target.Find("delta"), 4);
    EXPECT_EQ(target.Find("lta"), 0);

    target.Clear();
    EXPECT_EQ(target.Count(), 0u);
    EXPECT_EQ(target.GetCapacity(), capacity);
    EXPECT_EQ(target.Find("delta"), 0);
    EXPECT_FALSE(target.Remove("delta"));
}

TEST(HashMap, TextKeys)
{
    // Keys compare by text, not by pointer, and hash with h * 37 + c.
    char buffer[] = "abc";
    HashMap<const char*, int> map;
    EXPECT_TRUE(map.Insert("abc", 1));
    EXPECT_EQ(map.Find(buffer), 1);
    EXPECT_FALSE(map.Insert(buffer, 2));
    EXPECT_EQ(HashTraits<const char*>::Hash("abc"), 136518u);
    EXPECT_EQ(HashTraits<const char*>::Hash("\xE9"), static_cast<uint>(-23));

    // A null key hashes to 0 and equals only another null key.
    EXPECT_EQ(HashTraits<const char*>::Hash(nullptr), 0u);
    EXPECT_EQ(map.Find(nullptr), 0);
    EXPECT_TRUE(map.Insert(nullptr, 7));
    EXPECT_TRUE(map.Insert("", 8)) << "the empty text is another key";
    EXPECT_EQ(map.Find(nullptr), 7);
    EXPECT_EQ(map.Find(""), 8);
    EXPECT_TRUE(map.Remove(nullptr));
    EXPECT_EQ(map.Find(""), 8);

    HashMap<CStr, int> handles;
    handles.Insert(CStr("Name"), 3);
    EXPECT_EQ(handles.Find(CStr("Name")), 3);
    EXPECT_EQ(handles.Find(CStr("name")), 0);
    handles.Insert(CStr(), 4);
    EXPECT_EQ(handles.Find(CStr()), 4);
}

TEST(HashMap, TextKeysWithoutCase)
{
    HashMap<const char*, int, HashTraitsI> map;
    EXPECT_TRUE(map.Insert("Textures/Sky.DDS", 1));
    EXPECT_EQ(map.Find("textures/sky.dds"), 1);
    EXPECT_FALSE(map.Insert("TEXTURES/SKY.DDS", 2));
    EXPECT_EQ(HashTraitsI::Hash("ABC"), HashTraits<const char*>::Hash("abc"));
    // Only A-Z fold: brackets and accented bytes stay apart.
    EXPECT_TRUE(map.Insert("Z[", 3));
    EXPECT_EQ(map.Find("z{"), 0);
    EXPECT_EQ(map.Find("z["), 3);
    EXPECT_TRUE(map.Insert("\xC9", 4));
    EXPECT_EQ(map.Find("\xE9"), 0);
}
