#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "common/qlr_bitfield.h"

using namespace qlr;

TEST(DynBitField, ItemWidthAndWords)
{
    struct Case {
        uint maxValue, count;
        uint bits, mask, words;
    };
    const Case cases[] = {
        {0, 10, 1, 1, 1},
        {1, 32, 1, 1, 2}, // one spare word even when 32 bits fit exactly
        {255, 4, 8, 255, 2},
        {256, 4, 9, 511, 2},
        {5, 100, 3, 7, 10},
        {31, 7, 5, 31, 2},
        {0x7FFFFFFF, 2, 31, 0x7FFFFFFF, 2},
    };
    for (const Case& c : cases) {
        DynBitField f(c.maxValue, c.count, true);
        EXPECT_EQ(f.GetItemBitSize(), c.bits) << c.maxValue;
        EXPECT_EQ(f.GetMaxAvailableNumber(), c.mask) << c.maxValue;
        EXPECT_EQ(f.GetSize(), c.words) << c.maxValue << " x " << c.count;
        EXPECT_EQ(f.GetMemorySize(), c.words * 4);
        EXPECT_EQ(DynBitField::GetMemorySize(c.maxValue, c.count), c.words * 4);
        EXPECT_EQ(f.GetInstanceSize(), c.words * 4 + sizeof(DynBitField));
        for (uint i = 0; i < c.count; ++i)
            ASSERT_EQ(f.Get(i), 0u);
    }
}

TEST(DynBitField, StraddlingItemsKeepTheirNeighbours)
{
    // With 5-bit items, item 6 covers bits 30..34 across words 0 and 1.
    DynBitField f(31, 13, true);
    f.Set(21u, 5);
    f.Set(9u, 7);
    f.Set(0x1Bu, 6); // 11011: low two bits in word 0, high three in word 1
    EXPECT_EQ(f.Get(6), 0x1Bu);
    EXPECT_EQ(f[5], 21u);
    EXPECT_EQ(f[7], 9u);
    EXPECT_EQ(f.GetData()[0] >> 30, 0x3u);
    EXPECT_EQ(f.GetData()[1] & 0x7, 0x6u);
    f.Set(0u, 6);
    EXPECT_EQ(f.Get(6), 0u);
    EXPECT_EQ(f[5], 21u);
    EXPECT_EQ(f[7], 9u);

    // Every width against a plain reference, with straddles at many offsets.
    std::mt19937 rng(7);
    for (uint bits = 1; bits <= 31; ++bits) {
        uint maxValue = (1u << bits) - 1;
        const uint count = 97;
        DynBitField g(maxValue, count, true);
        std::vector<uint> ref(count, 0);
        for (int round = 0; round < 400; ++round) {
            uint i = rng() % count;
            uint v = rng() & maxValue;
            g.Set(v, i);
            ref[i] = v;
        }
        for (uint i = 0; i < count; ++i)
            ASSERT_EQ(g.Get(i), ref[i]) << bits << " bits, item " << i;
    }
}

TEST(DynBitField, FillCopyAndReinit)
{
    DynBitField f(6, 20, true);
    f.Set(5u);
    for (uint i = 0; i < 20; ++i)
        EXPECT_EQ(f.Get(i), 5u);
    f.Set();
    EXPECT_EQ(f.Get(19), 7u);
    DynBitField copy(f);
    f.Clear();
    EXPECT_EQ(f.Get(3), 0u);
    EXPECT_EQ(copy.Get(3), 7u);
    EXPECT_EQ(copy.GetCount(), 20u);

    const uint* block = copy.GetData();
    copy.Init(5, 20, false); // same word count: the block stays
    EXPECT_EQ(copy.GetData(), block);
    EXPECT_EQ(copy.Get(0), 7u) << "no clear asked";
    copy.Init(1000, 20, true);
    EXPECT_EQ(copy.GetSize(), 20u * 10 / 32 + 1);
    EXPECT_EQ(copy.Get(19), 0u);
    copy.Release();
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(copy.GetCount(), 0u);
}

TEST(DynBitField32_1Bit, Bits)
{
    const std::pair<uint, uint> words[] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (auto [count, n] : words) {
        DynBitField32_1Bit f(count);
        EXPECT_EQ(f.GetSize(), n) << count;
        EXPECT_EQ(DynBitField32_1Bit::GetMemorySize(count), n * 4) << count;
        EXPECT_EQ(f.GetInstanceSize(), n * 4 + sizeof(DynBitField32_1Bit));
    }
    DynBitField32_1Bit empty(0);
    EXPECT_EQ(empty.GetData(), nullptr);

    DynBitField32_1Bit f(40);
    f.Set(33u);
    f.Set(true, 0);
    f.Set(true, 31);
    f.Clear(0u);
    EXPECT_EQ(f.Get(33), 1u << 1);
    EXPECT_EQ(f[31], 1u << 31);
    EXPECT_TRUE(f.IsSet(33));
    EXPECT_FALSE(f.IsSet(0));
    EXPECT_FALSE(f.IsSet(32));
    DynBitField32_1Bit copy;
    copy = f;
    f.Set(false, 33);
    EXPECT_FALSE(f.IsSet(33));
    EXPECT_TRUE(copy.IsSet(33));
    copy.Set();
    EXPECT_TRUE(copy.IsSet(7));
    copy.Init(50); // same two words: kept and zero-filled
    EXPECT_FALSE(copy.IsSet(31));
    EXPECT_EQ(copy.GetCount(), 50u);
}

TEST(CRC32, CheckValueAndIncremental)
{
    uint crc = 0xFFFFFFFFu;
    EXPECT_EQ(GetCRC32(crc, "123456789", 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u) << "the result is also stored";

    uint same = 0x12345678u;
    EXPECT_EQ(GetCRC32(same, "", 0), 0x12345678u);
    EXPECT_EQ(same, 0x12345678u);
}

TEST(CRC32, AgreesWithZlib)
{
    std::mt19937 rng(1234);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    for (uint length : {1u, 2u, 255u, 4096u, 70000u}) {
        uint crc = 0xFFFFFFFFu;
        GetCRC32(crc, data.data(), length);
        EXPECT_EQ(crc ^ 0xFFFFFFFFu, crc32(0L, data.data(), length)) << length;
    }
    // Buffers fed in turn give the CRC of their concatenation.
    uint crc = 0xFFFFFFFFu;
    GetCRC32(crc, data.data(), 1000);
    GetCRC32(crc, data.data() + 1000, 0);
    GetCRC32(crc, data.data() + 1000, 9000);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, crc32(0L, data.data(), 10000));
}

// ---- 128-bit masks ---------------------------------------------------------------

namespace {

using Mask = qlr::BitField64<128>;

struct MaskCase {
    const char* what;
    Mask mask;
    qlr::uint q[4];
};

Mask Bones0To95()
{
    Mask m;
    for (qlr::uint i = 0; i < 96; ++i)
        m.SetBit(i);
    return m;
}

} // namespace

TEST(BoneMask, QuartersOfBuiltMasks)
{
    const MaskCase cases[] = {
        {"empty", Mask(), {0, 0, 0, 0}},
        {"bit 0", Mask(0u), {1, 0, 0, 0}},
        {"bit 63", Mask(63u), {0, 0x80000000u, 0, 0}},
        {"bit 64", Mask(64u), {0, 0, 1, 0}},
        {"bit 127 safe", Mask().SetBitSafe(127), {0, 0, 0, 0x80000000u}},
        {"bit 128 safe", Mask().SetBitSafe(128), {0, 0, 0, 0}},
        {"huge safe", Mask(5u).SetBitSafe(0xFFFFFFFFu), {32, 0, 0, 0}},
        {"bones 0..95", Bones0To95(), {~0u, ~0u, ~0u, 0}},
        {"all", Mask().SetAll(), {~0u, ~0u, ~0u, ~0u}},
        {"cleared", Mask().SetAll().ClearBit(96).ClearBit(0), {~0u - 1, ~0u, ~0u, ~0u - 1}},
        {"quarters", Mask(1, 2, 3, 4), {1, 2, 3, 4}},
        {"not all", ~Mask().SetAll(), {0, 0, 0, 0}},
        {"and", Mask(1, 3, 0xF0, 8) & Mask(3, 1, 0x30, 0), {1, 1, 0x30, 0}},
        {"xor", Mask(1, 3, 0xF0, 8) ^ Mask(3, 1, 0x30, 0), {2, 2, 0xC0, 8}},
        {"or", Mask(1u) |= Mask(100u), {2, 0, 0, 16}},
    };
    for (const MaskCase& c : cases) {
        ASSERT_EQ(c.mask.GetUInt32Count(), 4u);
        for (qlr::uint i = 0; i < 4; ++i)
            EXPECT_EQ(c.mask.GetUInt32(i), c.q[i]) << c.what << " quarter " << i;
    }
}

TEST(BoneMask, TestsAndComparison)
{
    Mask m(70u);
    EXPECT_TRUE(m.IsSetBit(70));
    EXPECT_FALSE(m.IsSetBit(6));
    EXPECT_TRUE(m.IsSet(Mask(70u)));
    EXPECT_FALSE(m.IsSet(Mask(6u)));
    EXPECT_FALSE(Mask().SetAll().IsSet(Mask()));
    EXPECT_TRUE((~Mask().SetAll()).IsZero());
    EXPECT_FALSE(m.IsZero());
    m.SetUInt32(2, 0);
    EXPECT_TRUE(m.IsZero());
    EXPECT_EQ(Mask(1, 2, 3, 4), Mask(1, 2, 3, 4));
    EXPECT_NE(Mask(1, 2, 3, 4), Mask(1, 2, 3, 5));
    Mask q(0xAAAAAAAAu, 0, 0, 0);
    q.SetUInt32(1, 7); // the other half of the word stays
    EXPECT_EQ(q, Mask(0xAAAAAAAAu, 7, 0, 0));
}
