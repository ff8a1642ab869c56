// The ring of index buffers the terrains write their frames into: where an
// allocation lands, when writing moves to the next buffer, and whether
// indices kept from an earlier allocation are still in place.
#include <gtest/gtest.h>

#include "marks.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "support/render_fixture.h"
#include "terrain/qlr_indexbuffercache.h"

using namespace qlr;

namespace {

struct IndexRingTest : ::testing::Test {
    IRenderer* renderer = nullptr;
    IndexBufferCache* ring = nullptr;
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        renderer->SetCurrent();
        ring = new IndexBufferCache();
    }
    void TearDown() override
    {
        if (ring)
            ring->Release();
        if (renderer)
            renderer->Release();
    }
    // One allocation, written and unlocked at once.
    IndexBufferCache::Entry Put(uint count)
    {
        IndexBufferCache::Entry entry;
        uint16_t* p = ring->Alloc(count, &entry);
        EXPECT_NE(p, nullptr);
        if (p) {
            p[0] = 7;
            ring->EndAlloc();
        }
        return entry;
    }
};

TEST_F(IndexRingTest, FourDynamicBuffersOfTheRingCapacity)
{
    ASSERT_EQ(ring->GetBufferCount(), 4u);
    for (uint i = 0; i < 4; ++i) {
        const IndexBuffer* b = ring->GetBuffer(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetSize(), 1500001u);
        EXPECT_TRUE(b->Is16Bit());
        EXPECT_EQ(b->GetUsage(), 520u);
        EXPECT_EQ(ring->GetUseCounter(i), 0u);
    }
    EXPECT_EQ(ring->GetCapacity(), 1500001u);
}

// Where each allocation of a sequence starts, in which buffer, and the
// use counter the first buffer has afterwards.
TEST_F(IndexRingTest, AllocationsMoveOnAtTheCapacityAndStartEven)
{
    const uint C = IndexBufferCache::CAPACITY;
    const struct {
        const char* what;
        std::vector<uint> counts;
        uint buffer, start, firstCounter;
    } cases[] = {
        {"an odd count skips one index", {3, 4}, 0, 4, 0},
        {"an end one short of the capacity stays", {C - 1}, 0, 0, 0},
        {"an end on the capacity moves on", {10, C - 10}, 1, 0, 1},
        {"the fourth move comes back to the first", {C - 1, C - 1, C - 1, C - 1, C - 1}, 0, 0, 1},
        {"the first again after two rounds", {C - 1, C - 1, C - 1, C - 1, C - 1, C - 1, C - 1, C - 1, C - 1}, 0, 0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ring->Init();
        IndexBufferCache::Entry last;
        for (uint count : c.counts)
            last = Put(count);
        EXPECT_EQ(ring->GetCurrent(), c.buffer);
        EXPECT_TRUE(marks::SameBuffer(last.buffer, ring->GetBuffer(c.buffer)));
        EXPECT_EQ(last.first, c.start);
        EXPECT_EQ(ring->GetAllocStart(), c.start);
        EXPECT_EQ(ring->GetWriteEnd(), c.start + c.counts.back());
        EXPECT_EQ(ring->GetUseCounter(0), c.firstCounter);
    }
    // Nothing that cannot fit a whole buffer is handed out.
    ring->Init();
    EXPECT_EQ(ring->Alloc(C), nullptr);
    EXPECT_EQ(ring->GetCurrent(), 0u);
    EXPECT_EQ(ring->GetWriteEnd(), 0u);
}

TEST_F(IndexRingTest, EntriesLastUntilWritingComesBackOverThem)
{
    const uint C = IndexBufferCache::CAPACITY;
    const IndexBufferCache::Entry early = Put(100);
    const IndexBufferCache::Entry late = Put(1000);
    EXPECT_TRUE(ring->IsValidEntry(early));
    EXPECT_TRUE(ring->IsValidEntry(late));
    // Three more buffers: the first is left but not yet written again.
    for (int i = 0; i < 3; ++i)
        Put(C - 1);
    EXPECT_TRUE(ring->IsValidEntry(early));
    // Back in the first buffer: indices before the write end are gone,
    // those beyond it still there.
    Put(C - 1);
    ring->Init();
    const IndexBufferCache::Entry a = Put(100);
    const IndexBufferCache::Entry b = Put(1000);
    for (int i = 0; i < 3; ++i)
        Put(C - 1);
    Put(50);
    ASSERT_EQ(ring->GetCurrent(), 0u);
    EXPECT_FALSE(ring->IsValidEntry(a));
    EXPECT_TRUE(ring->IsValidEntry(b));
    Put(2000);
    EXPECT_FALSE(ring->IsValidEntry(b));
    // After another full round nothing of the first round is left.
    const IndexBufferCache::Entry c = Put(10);
    for (int i = 0; i < 8; ++i)
        Put(C - 1);
    EXPECT_FALSE(ring->IsValidEntry(c));
    EXPECT_FALSE(ring->IsValidEntry(IndexBufferCache::Entry{}));
}

TEST_F(IndexRingTest, ADeviceResetOrADiscardLosesTheEntries)
{
    const IndexBufferCache::Entry kept = Put(64);
    ASSERT_TRUE(ring->IsValidEntry(kept));
    renderer->BeforeReset();
    renderer->AfterReset();
    EXPECT_FALSE(ring->IsValidEntry(kept));

    ring->Init();
    const IndexBufferCache::Entry second = Put(64);
    ring->Advance();
    EXPECT_EQ(ring->GetCurrent(), 1u);
    EXPECT_EQ(ring->GetUseCounter(0), 1u);
    // Writing left the first buffer: its entry stays until it comes back.
    EXPECT_TRUE(ring->IsValidEntry(second));
    const IndexBufferCache::Entry fresh = Put(8);
    EXPECT_TRUE(marks::SameBuffer(fresh.buffer, ring->GetBuffer(1)));
    EXPECT_FALSE(marks::SameBuffer(fresh.buffer, ring->GetBuffer(0)));
    EXPECT_EQ(fresh.first, 0u);
    ring->Advance();
    ring->Advance();
    ring->Advance();
    // Advancing onto the first buffer discarded it.
    EXPECT_EQ(ring->GetCurrent(), 0u);
    EXPECT_FALSE(ring->IsValidEntry(second));
}

TEST(IndexRingWithoutRenderer, AllocationsFailWithoutBuffers)
{
    IndexBufferCache* slot = nullptr;
    IndexBufferCache::Acquire(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Alloc(16), nullptr);
    IndexBufferCache::Acquire(slot);
    IndexBufferCache::Drop(slot);
    EXPECT_NE(slot, nullptr);
    IndexBufferCache::Drop(slot);
    EXPECT_EQ(slot, nullptr);
}

} // namespace
