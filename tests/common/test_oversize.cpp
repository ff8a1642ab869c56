// Requests whose size passes the 32-bit range: refused with a line on the
// debugger output, never served with a smaller block.
#include <gtest/gtest.h>

#include "common/qlr_array2d.h"
#include "common/qlr_bitfield.h"
#include "common/qlr_memoryallocator.h"
#include "support/log_capture.h"

using namespace qlr;

TEST(OversizedRequests, AllocatorsRefuseSizesNearTheTopOfTheRange)
{
    int blocks = MemoryManager::GetTotalAllocations();
    MemoryStats before;
    g_pSmallBlockAllocator->GetStats(before);
    struct Case {
        const char* what;
        void* (*alloc)(uint);
        uint size;
    } cases[] = {
        {"small block 0xFFFFFFFF", [](uint n) { return g_pSmallBlockAllocator->Alloc(n); }, 0xFFFFFFFFu},
        {"small block 0xFFFFFFF9", [](uint n) { return g_pSmallBlockAllocator->Alloc(n); }, 0xFFFFFFF9u},
        {"small block 505", [](uint n) { return g_pSmallBlockAllocator->Alloc(n); }, 505u},
        {"Alloc16 0xFFFFFFF8", [](uint n) { return MemoryManager::Alloc16(n); }, 0xFFFFFFF8u},
        {"Alloc16 0xFFFFFFF0", [](uint n) { return MemoryManager::Alloc16(n, "here.cpp", 3); }, 0xFFFFFFF0u},
        {"PhysicalAlloc 0xFFFFFFF8", [](uint n) { return MemoryManager::PhysicalAlloc(n, 0, 0); }, 0xFFFFFFF8u},
        {"PhysicalAlloc 0xFFFFFFFF",
         [](uint n) { return MemoryManager::PhysicalAlloc(n, 0, 0, "here.cpp", 4); }, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        DebugOutputCapture debug;
        void* p = c.alloc(c.size);
        EXPECT_EQ(p, nullptr) << c.what;
        EXPECT_NE(debug.Text().find("refused"), std::string::npos) << c.what << ": " << debug.Text();
    }
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), blocks);
    MemoryStats after;
    g_pSmallBlockAllocator->GetStats(after);
    EXPECT_EQ(after.pages, before.pages) << "no size class was made for a wrapped size";

    // The largest sizes that fit are still served.
    void* block = g_pSmallBlockAllocator->Alloc(504);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(g_pSmallBlockAllocator->Free(block));
    void* aligned = MemoryManager::Alloc16(4096);
    ASSERT_NE(aligned, nullptr);
    MemoryManager::Free16(aligned);
}

TEST(OversizedRequests, GridWhoseItemsPassTheRangeStaysEmpty)
{
    struct Case {
        uint x, y;
    } cases[] = {
        {0x10000, 0x10001}, // 2^32 + 2^16 items: the count wraps to 65,536
        {0x8000, 0x8000},   // 2^30 items of 4 bytes: the byte count wraps to 0
        {0xFFFFFFFF, 2},
    };
    for (const Case& c : cases) {
        DebugOutputCapture debug;
        Array2D<int> grid(c.x, c.y);
        EXPECT_EQ(grid.GetData(), nullptr) << c.x << " x " << c.y;
        EXPECT_EQ(grid.GetSizeX(), 0u);
        EXPECT_EQ(grid.GetSizeY(), 0u);
        EXPECT_FALSE(grid.ValidIndex(c.x - 1, 0)) << "no index reaches past a block";
        EXPECT_NE(debug.Text().find("refused"), std::string::npos) << debug.Text();

        Array2D<int> resized(4, 4);
        EXPECT_FALSE(resized.SetSize(c.x, c.y)) << "a grid that cannot be made says so";
        EXPECT_EQ(resized.GetData(), nullptr);
        EXPECT_EQ(resized.GetItemsCount(), 0u);
        EXPECT_TRUE(resized.SetSize(3, 2));
        EXPECT_EQ(resized.GetItemsCount(), 6u);
    }
}

TEST(OversizedRequests, BitFieldWhoseWordsPassTheRangeIsRefused)
{
    struct Case {
        uint maxValue, count;
    } cases[] = {
        {0xFFFF, 0xFFFFFFFF},     // 16-bit items: 8 GiB (count x bits wraps to a small number)
        {0xFF, 0xFFFFFFFF},       // 8-bit items: 4 GiB and a word
        {0xFFFFFFFF, 0x40000000}, // 32-bit items: count x 32 wraps to 0
        {0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        DebugOutputCapture debug;
        EXPECT_EQ(DynBitField::GetMemorySize(c.maxValue, c.count), 0u) << "no size fits 32 bits";
        DynBitField field;
        EXPECT_FALSE(field.Init(c.maxValue, c.count, true));
        EXPECT_EQ(field.GetData(), nullptr);
        EXPECT_EQ(field.GetCount(), 0u);
        EXPECT_EQ(field.GetSize(), 0u);
        DynBitField built(c.maxValue, c.count, false);
        EXPECT_EQ(built.GetCount(), 0u);
        EXPECT_EQ(built.GetData(), nullptr);
        EXPECT_NE(debug.Text().find("refused"), std::string::npos) << debug.Text();
    }
    // Counts whose bit count passes 32 bits while the block still fits are
    // sized in full, not wrapped to a few words.
    EXPECT_EQ(DynBitField::GetMemorySize(0xFFFFFFFF, 0x08000000), 0x20000004u);
    EXPECT_EQ(DynBitField::GetMemorySize(0xFFFF, 0x10000001), 0x20000004u);
    EXPECT_EQ(DynBitField::GetMemorySize(0xFFFF, 1000), 1000u * 16 / 32 * 4 + 4);
    DynBitField field;
    EXPECT_TRUE(field.Init(0xFFFFFFFF, 1000, true));
    EXPECT_EQ(field.GetSize(), 1001u);
}
