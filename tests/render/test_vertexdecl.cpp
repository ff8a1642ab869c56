// Vertex declarations (layouts, hashes, the renderer's handles) and vertex
// caches (rings of buffer pairs).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_vcache.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

struct Released {
    void operator()(IRenderer* r) const { r->Release(); }
};

VertexDeclaration PositionTexcoord(uint skip = 0)
{
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    if (skip)
        d.Seek(0, skip);
    d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    d.End();
    return d;
}

TEST(VertexDeclarations, LayoutStridesAndHash)
{
    VertexDeclaration d = PositionTexcoord();
    ASSERT_EQ(2u, d.GetNumElements());
    EXPECT_EQ(0u, d.GetElement(0).offset);
    EXPECT_EQ(12u, d.GetElement(1).offset);
    EXPECT_EQ(20u, d.GetStride(0));
    EXPECT_EQ(0u, d.GetStride(1));
    EXPECT_EQ(VertexDeclaration::END_STREAM, d.GetElement(2).stream);
    // Stream + type + method + usage + index of each element.
    EXPECT_EQ(uint(0 + 2 + 0 + 0 + 0 + 0 + 1 + 0 + 5 + 0), d.GetHash());

    struct Size {
        uint type;
        uint bytes;
    } sizes[] = {{DECLTYPE_FLOAT1, 4},    {DECLTYPE_FLOAT2, 8},    {DECLTYPE_FLOAT3, 12}, {DECLTYPE_FLOAT4, 16},
                 {DECLTYPE_D3DCOLOR, 4},  {DECLTYPE_SHORT4, 8},    {DECLTYPE_SHORT4N, 8}, {DECLTYPE_USHORT4N, 8},
                 {DECLTYPE_FLOAT16_4, 8}, {DECLTYPE_FLOAT16_2, 4}, {DECLTYPE_UBYTE4N, 4}, {17, 0}};
    for (const Size& s : sizes)
        EXPECT_EQ(s.bytes, VertexDeclaration::GetTypeSize(s.type)) << s.type;

    // Seek skips bytes and counts them in the hash until the next element.
    VertexDeclaration sought;
    sought.Append(1, DECLTYPE_FLOAT4, DECLUSAGE_COLOR, 2);
    sought.Seek(1, 4);
    EXPECT_EQ(4u * 65536u, sought.GetHash());
    EXPECT_EQ(20u, sought.GetStride(1));

    // Fifteen elements and the end marker fill the list.
    VertexDeclaration full;
    for (uint i = 0; i < 20; ++i)
        full.Append(0, DECLTYPE_FLOAT1, DECLUSAGE_TEXCOORD, i);
    EXPECT_EQ(15u, full.GetNumElements());
    EXPECT_EQ(60u, full.GetStride(0));

    // A copy takes the layout, not the device declaration.
    VertexDeclaration copy = d;
    EXPECT_TRUE(copy.IsEqual(d));
    EXPECT_EQ(nullptr, copy.GetD3DDeclaration());
    // Equal hashes, other strides.
    VertexDeclaration skipped = PositionTexcoord(4);
    EXPECT_EQ(d.GetHash(), skipped.GetHash());
    EXPECT_FALSE(skipped.IsEqual(d));
    VertexDeclaration other;
    other.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
    other.End();
    EXPECT_FALSE(other.IsEqual(d));
}

TEST(VertexDeclarations, TheRendererHandsOutOneHandlePerLayout)
{
    std::unique_ptr<IRenderer, Released> renderer(render_fixture::NewRenderer(800, 600));
    ASSERT_NE(nullptr, renderer);
    gfx9::Device* device = renderer->GetDXDevice();
    const uint first = renderer->CreateVertexDeclaration(PositionTexcoord());
    EXPECT_EQ(1u, first);
    EXPECT_EQ(first, renderer->CreateVertexDeclaration(PositionTexcoord()));
    const uint skipped = renderer->CreateVertexDeclaration(PositionTexcoord(4));
    EXPECT_EQ(2u, skipped);
    EXPECT_EQ(2u, device->GetCallCount(gfx9::Call::CreateVertexDeclaration));

    // The device sees its own usage numbers and the end element.
    VertexDeclaration all;
    const VertexDeclUsage usages[] = {DECLUSAGE_POSITION,    DECLUSAGE_NORMAL,       DECLUSAGE_TANGENT,
                                      DECLUSAGE_BINORMAL,    DECLUSAGE_COLOR,        DECLUSAGE_TEXCOORD,
                                      DECLUSAGE_BLENDWEIGHT, DECLUSAGE_BLENDINDICES, DECLUSAGE_PSIZE};
    for (VertexDeclUsage u : usages)
        all.Append(0, DECLTYPE_FLOAT1, u, 0);
    all.End();
    const uint handle = renderer->CreateVertexDeclaration(all);
    ASSERT_EQ(3u, handle);
    renderer->SetVertexDeclaration(handle);
    ASSERT_NE(nullptr, device->PeekDeclaration());
    const std::vector<gfx9::VertexElement>& e = device->PeekDeclaration()->Elements();
    ASSERT_EQ(10u, e.size());
    const uint8_t mapped[] = {0, 3, 6, 7, 10, 5, 1, 2, 4};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(mapped[i], e[i].usage) << i;
        EXPECT_EQ(i * 4, e[i].offset);
    }
    EXPECT_EQ(0xFFu, e[9].stream);
    EXPECT_EQ(17u, e[9].type);
    renderer->SetVertexDeclaration(0);
    EXPECT_EQ(nullptr, device->PeekDeclaration());

    // Refused by the device, or outside the tables: handle 0.
    VertexDeclaration normal;
    normal.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
    normal.End();
    device->RefuseVertexDeclarations(true);
    EXPECT_EQ(0u, renderer->CreateVertexDeclaration(normal));
    device->RefuseVertexDeclarations(false);
    VertexDeclaration odd;
    odd.Append(0, DECLTYPE_FLOAT3, VertexDeclUsage(12), 0);
    odd.End();
    EXPECT_EQ(0u, renderer->CreateVertexDeclaration(odd));
    EXPECT_EQ(4u, renderer->CreateVertexDeclaration(normal));
}

class VCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRenderer.reset(render_fixture::NewRenderer(800, 600));
        ASSERT_NE(nullptr, m_pRenderer);
        m_pRenderer->SetCurrent();
        m_pRenderer->GetDXDevice()->SetCallLogCapacity(32);
    }
    void TearDown() override
    {
        m_Cache.Free();
        m_pRenderer.reset();
    }
    uint Alloc(uint count, uint stride, VCacheEntry* entry = nullptr)
    {
        VCacheEntry local;
        EXPECT_NE(nullptr, m_Cache.Alloc(0, count, stride, entry ? entry : &local));
        m_Cache.EndAlloc();
        return (entry ? entry : &local)->offset;
    }

    std::unique_ptr<IRenderer, Released> m_pRenderer;
    VCache m_Cache;
};

TEST_F(VCacheTest, AllocationsWrapAndOldEntriesStayValidBeyondTheCursor)
{
    ASSERT_TRUE(m_Cache.Init(1000, 0, 2));
    EXPECT_EQ(2u, m_Cache.GetNumPairs());
    EXPECT_EQ(nullptr, m_Cache.GetIndexBuffer());
    VertexBuffer* vb = m_Cache.GetVertexBuffer();
    ASSERT_NE(nullptr, vb);
    EXPECT_EQ(1000u, vb->GetSize());
    const uint id = vb->GetID();
    VCacheEntry e[4];
    EXPECT_EQ(0u, Alloc(10, 28, &e[0]));
    EXPECT_EQ(280u, Alloc(10, 28, &e[1]));
    EXPECT_EQ(560u, Alloc(10, 28, &e[2]));
    EXPECT_EQ(0u, Alloc(10, 28, &e[3])); // 840 + 280 > 1000
    EXPECT_EQ(id + 1, vb->GetID());
    EXPECT_EQ(280u, m_Cache.GetWritePos(0));
    EXPECT_FALSE(m_Cache.IsValidEntry(e[0])); // overwritten since the wrap
    EXPECT_FALSE(m_Cache.IsValidEntry(e[1])); // 280 is not beyond the cursor
    EXPECT_TRUE(m_Cache.IsValidEntry(e[2]));
    EXPECT_TRUE(m_Cache.IsValidEntry(e[3]));
    EXPECT_FALSE(m_Cache.IsValidEntry({560, id - 1}));

    // Aligned to the stride.
    VCache aligned;
    ASSERT_TRUE(aligned.Init(1000, 0, 1));
    VCacheEntry entry;
    ASSERT_NE(nullptr, aligned.Alloc(0, 25, 4, &entry));
    aligned.EndAlloc();
    ASSERT_NE(nullptr, aligned.Alloc(0, 1, 12, &entry));
    aligned.EndAlloc();
    EXPECT_EQ(108u, entry.offset);
    // More than the buffer holds: nothing, the cursor stays.
    EXPECT_EQ(nullptr, aligned.Alloc(0, 101, 10, &entry));
    EXPECT_EQ(120u, aligned.GetWritePos(0));
    EXPECT_NE(nullptr, aligned.Alloc(0, 100, 10, &entry)); // all of it
    aligned.EndAlloc();

    // Locks never discard here.
    for (const gfx9::CallRecord& r : m_pRenderer->GetDXDevice()->GetCallLog()) {
        if (r.call == gfx9::Call::LockBuffer) {
            EXPECT_EQ(uint32_t(BUFFERLOCK_NOOVERWRITE), r.args[3]);
        }
    }
}

TEST_F(VCacheTest, AdvanceDiscardsTheNextPair)
{
    const uint listed = m_pRenderer->GetNumResources();
    ASSERT_TRUE(m_Cache.Init(256, 30, 3));
    EXPECT_EQ(listed + 6, m_pRenderer->GetNumResources());
    IndexBuffer* ib = m_Cache.GetIndexBuffer();
    ASSERT_NE(nullptr, ib);
    EXPECT_EQ(INDEXFORMAT_16, ib->GetFormat());
    EXPECT_EQ(uint(BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY), ib->GetUsage());
    Alloc(4, 16);
    m_pRenderer->GetDXDevice()->ClearRecords();
    m_Cache.Advance();
    EXPECT_EQ(1u, m_Cache.GetCurrent());
    std::vector<uint32_t> discards;
    for (const gfx9::CallRecord& r : m_pRenderer->GetDXDevice()->GetCallLog())
        if (r.call == gfx9::Call::LockBuffer)
            discards.push_back(r.args[3]);
    EXPECT_EQ((std::vector<uint32_t>{BUFFERLOCK_DISCARD, BUFFERLOCK_DISCARD}), discards);
    // Its own rings start over at their next allocation.
    EXPECT_EQ(30u, m_Cache.GetIndexBuffer()->GetWritePos());
    EXPECT_EQ(256u, m_Cache.GetVertexBuffer()->GetWritePos());
    m_Cache.Advance();
    m_Cache.Advance();
    EXPECT_EQ(0u, m_Cache.GetCurrent());
    EXPECT_EQ(64u, m_Cache.GetWritePos(0)); // the cache's cursor is kept

    // Without index buffers Advance discards the vertex buffers only.
    VCache bare;
    ASSERT_TRUE(bare.Init(64, 0, 2));
    bare.Advance();
    EXPECT_EQ(1u, bare.GetCurrent());
    bare.Free();
    m_Cache.Free();
    EXPECT_EQ(listed, m_pRenderer->GetNumResources());
    EXPECT_EQ(nullptr, m_Cache.Alloc(0, 1, 4, nullptr));
}

TEST(VCacheWithoutRenderer, InitNeedsTheCurrentRenderer)
{
    Renderer* previous = g_pRender;
    g_pRender = nullptr;
    VCache cache;
    EXPECT_FALSE(cache.Init(100, 0, 1));
    EXPECT_EQ(0u, cache.GetNumPairs());
    g_pRender = previous;
}

} // namespace
