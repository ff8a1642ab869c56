// Device resources and their list, the resource report, vertex and index
// buffers with ring allocation, creation retries, queries, swap chains,
// render targets and the render-target stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat_gfx9_device.h"
#include "plat_gfx9_vendor.h"
#include "plat_shell.h"
#include "plat_window.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendquery.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendswapchain.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

using render_fixture::IdOf;

struct Released {
    void operator()(IRenderer* r) const { r->Release(); }
};

// A resource with a name and a size, for the report.
class Named : public DeviceResource {
public:
    Named(IRenderer* renderer, const char* name, uint size) : DeviceResource(renderer), m_pName(name), m_iSize(size)
    {
    }
    const char* GetTypeName() const override { return "Named"; }
    uint GetMemorySize() override { return m_iSize; }
    const char* GetName() override { return m_pName; }

private:
    const char* m_pName;
    uint m_iSize;
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx9::SetAdapterTable({});
        m_pRenderer.reset(render_fixture::NewRenderer(800, 600));
        ASSERT_NE(nullptr, m_pRenderer);
        m_pDevice = m_pRenderer->GetDXDevice();
        m_pDevice->SetCallLogCapacity(64);
        // One frame: the renderer knows its target's size.
        ASSERT_EQ(0u, m_pRenderer->BeginScene());
        m_pRenderer->EndScene();
    }
    void TearDown() override
    {
        m_pRenderer.reset();
        gfx9::SetAdapterTable({});
    }
    // The buffer locks logged since the last call: offset, size, flags.
    std::vector<std::vector<uint32_t>> Locks()
    {
        std::vector<std::vector<uint32_t>> locks;
        for (const gfx9::CallRecord& r : m_pDevice->GetCallLog())
            if (r.call == gfx9::Call::LockBuffer)
                locks.push_back({r.args[1], r.args[2], r.args[3]});
        m_pDevice->ClearRecords();
        return locks;
    }

    std::unique_ptr<IRenderer, Released> m_pRenderer;
    gfx9::Device* m_pDevice = nullptr;
};

TEST(ResourceTypes, IdsNamesBasesAndPools)
{
    IRenderer renderer; // no device: nothing is allocated
    struct Case {
        DeviceResource* resource;
        uint id;
        const char* name;
        std::vector<uint> also; // further ids it reports besides its own and 1
        std::vector<uint> not_;
        bool managed;
    } cases[] = {
        {new VertexBuffer(&renderer, 0, 4, 16), 3, "VertexBuffer", {}, {2, 4}, true},
        {new VertexBuffer(&renderer, BUFFERUSAGE_DYNAMIC, 4, 16), 3, "VertexBuffer", {}, {2}, false},
        {new IndexBuffer(&renderer, INDEXFORMAT_16, 0, 4), 4, "IndexBuffer", {}, {2, 3}, true},
        {new IndexBuffer(&renderer, INDEXFORMAT_32, BUFFERUSAGE_DYNAMIC, 4), 4, "IndexBuffer", {}, {2}, false},
        {new RenderTarget(&renderer, 4, 4, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0), 6, "RenderTarget", {5}, {2}, false},
        {new SwapChain(&renderer, nullptr, 4, 4), 10, "SwapChain", {}, {11}, false},
        {new RenderQuery(&renderer, RENDERQUERY_EVENT), 11, "RenderQuery", {}, {10}, false},
    };
    for (const Case& c : cases) {
        DeviceResource* r = c.resource;
        EXPECT_EQ(c.id, r->GetTypeID()) << c.name;
        EXPECT_STREQ(c.name, r->GetTypeName());
        EXPECT_TRUE(r->HasType(c.id)) << c.name;
        EXPECT_TRUE(r->HasType(TYPEID_DEVICERESOURCE)) << c.name;
        for (uint id : c.also)
            EXPECT_TRUE(r->HasType(id)) << c.name << " " << id;
        for (uint id : c.not_)
            EXPECT_FALSE(r->HasType(id)) << c.name << " " << id;
        EXPECT_EQ(c.managed, r->IsManaged()) << c.name;
        EXPECT_EQ(1u, r->GetID());
        EXPECT_EQ(nullptr, r->GetName());
        EXPECT_EQ(0, r->Release());
    }
    // The renderer is a module of its own type.
    EXPECT_STREQ("Renderer", renderer.GetTypeName());
    EXPECT_EQ(100006u, renderer.GetTypeID());
    for (uint id : {100006u, 100000u, 0u})
        EXPECT_TRUE(renderer.HasType(id)) << id;
    EXPECT_FALSE(renderer.HasType(1));
}

TEST(ResourceReport, EmptyListGivesTotalsOnly)
{
    IRenderer renderer;
    LogCapture log;
    renderer.DumpResources();
    EXPECT_EQ((std::vector<std::string>{"0 Totals:", "0 Total 00000000 bytes"}), log.lines);
}

TEST_F(ResourceTest, ReportListsBySizeAndNameWithTotalsPerType)
{
    IndexBuffer* ib16 = m_pRenderer->CreateIndexBuffer(INDEXFORMAT_16, 0, 300, "");
    IndexBuffer* ib32 = m_pRenderer->CreateIndexBuffer(INDEXFORMAT_32, 0, 10, "");
    VertexBuffer* vb = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC, 100, 12, "");
    RenderTarget* flat = m_pRenderer->CreateRenderTarget(16, 16, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    RenderTarget* cube =
        m_pRenderer->CreateRenderTarget(8, 8, gfx9::FMT_A8R8G8B8, gfx9::FMT_D24S8, 0, 0, 0, RTFLAG_CUBE, "");
    ASSERT_TRUE(flat && cube);
    for (const char* name : {"beta", "alpha", static_cast<const char*>(nullptr), ""})
        m_pRenderer->AddResource(new Named(m_pRenderer.get(), name, 40));
    EXPECT_EQ(600u, ib16->GetMemorySize());
    EXPECT_EQ(1792u, cube->GetMemorySize()); // 6 faces of 8 x 8 x 4 and the depth surface

    LogCapture log;
    m_pRenderer->DumpResources();
    const std::vector<std::string> expected = {
        "0 00001792 unknown 'RenderTarget 8x8 A8R8G8B8 mips 1 cube'",
        "0 00001200 unknown 'VertexBuffer vertices 100 stride 12'",
        "0 00001024 unknown 'RenderTarget 16x16 A8R8G8B8 mips 1 '",
        "0 00000600 unknown 'IndexBuffer indices 300 format 16bit'",
        // Equal sizes by name, resources without one first.
        "0 00000040 unknown 'Named'",
        "0 00000040 unknown 'Named'",
        "0 00000040 unknown 'IndexBuffer indices 10 format 32bit'",
        "0 00000040 alpha 'Named'",
        "0 00000040 beta 'Named'",
        "0 Totals:",
    };
    ASSERT_EQ(expected.size() + 5, log.lines.size());
    EXPECT_EQ(expected, std::vector<std::string>(log.lines.begin(), log.lines.begin() + expected.size()));
    // One line per type, in the order of the type names' addresses.
    std::vector<std::pair<const char*, std::string>> types = {
        {flat->GetTypeName(), "0 Type RenderTarget count 2 00002816 bytes"},
        {vb->GetTypeName(), "0 Type VertexBuffer count 1 00001200 bytes"},
        {ib16->GetTypeName(), "0 Type IndexBuffer count 2 00000640 bytes"},
        {"Named", "0 Type Named count 4 00000160 bytes"},
    };
    types[3].first = Named(nullptr, nullptr, 0).GetTypeName();
    std::sort(types.begin(), types.end(),
              [](const auto& a, const auto& b) { return std::less<const char*>()(a.first, b.first); });
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i].second, log.lines[expected.size() + i]);
    EXPECT_EQ("0 Total 00004816 bytes", log.lines.back());
    for (DeviceResource* r : std::initializer_list<DeviceResource*>{ib16, ib32, vb, flat, cube})
        r->Release();
}

TEST_F(ResourceTest, ListAddRemoveAndTheResetProtocol)
{
    EXPECT_EQ(3u, m_pRenderer->AddResource(nullptr));
    EXPECT_EQ(3u, m_pRenderer->RemoveResource(nullptr));
    Named outside(m_pRenderer.get(), "x", 1);
    outside.AddRef(); // a stack object: never destroyed by a release
    EXPECT_EQ(3u, m_pRenderer->RemoveResource(&outside));
    EXPECT_FALSE(m_pRenderer->ExistsResource(&outside));
    EXPECT_EQ(0u, m_pRenderer->AddResource(&outside));
    EXPECT_TRUE(m_pRenderer->ExistsResource(&outside));
    EXPECT_EQ(0u, m_pRenderer->RemoveResource(&outside));
    EXPECT_FALSE(m_pRenderer->ExistsResource(&outside));

    // Managed buffers keep their device object and ID; default-pool ones
    // free it, gain 2 and allocate again.
    VertexBuffer* managed = m_pRenderer->CreateVertexBuffer(0, 10, 16, "");
    VertexBuffer* dynamic = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC, 10, 16, "");
    const int counted = MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES);
    const uint32_t keptId = IdOf(managed->GetD3DBuffer());
    ASSERT_NE(0u, keptId);
    EXPECT_TRUE(managed->IsManaged());
    EXPECT_FALSE(dynamic->IsManaged());
    managed->BeforeReset();
    dynamic->BeforeReset();
    EXPECT_EQ(keptId, IdOf(managed->GetD3DBuffer()));
    EXPECT_EQ(1u, managed->GetID());
    EXPECT_EQ(nullptr, dynamic->GetD3DBuffer());
    EXPECT_EQ(3u, dynamic->GetID());
    EXPECT_EQ(counted - 160, MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES));
    EXPECT_EQ(0u, managed->AfterReset());
    EXPECT_EQ(0u, dynamic->AfterReset());
    EXPECT_NE(nullptr, dynamic->GetD3DBuffer());
    EXPECT_EQ(counted, MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES));
    managed->Release();
    dynamic->Release();
    EXPECT_EQ(counted - 320, MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES));
    EXPECT_EQ(nullptr, m_pRenderer->CreateVertexBuffer(0, 10, 0, "")); // no stride
}

TEST_F(ResourceTest, VertexRingAllocatesWithoutOverwriteAndDiscardsWhenFull)
{
    VertexBuffer* vb = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY, 100, 16, "");
    Locks();
    struct Step {
        uint count;
        bool allocated;
        uint start;
        uint id;
        uint32_t flags;
    } steps[] = {
        {60, true, 0, 1, BUFFERLOCK_NOOVERWRITE},
        {30, true, 60, 1, BUFFERLOCK_NOOVERWRITE},
        {10, true, 0, 2, BUFFERLOCK_DISCARD}, // 60 + 30 + 10 is not below 100
        {100, false, 0, 2, 0},                // as many as the buffer holds
        {89, true, 10, 2, BUFFERLOCK_NOOVERWRITE},
    };
    for (const Step& s : steps) {
        uint id = 0;
        void* data = vb->BeginAlloc(s.count, &id);
        ASSERT_EQ(s.allocated, data != nullptr) << s.count;
        std::vector<std::vector<uint32_t>> locks = Locks();
        if (!s.allocated) {
            EXPECT_TRUE(locks.empty());
            EXPECT_EQ(0u, id);
            continue;
        }
        EXPECT_EQ(s.start, vb->EndAlloc()) << s.count;
        EXPECT_EQ(s.id, id);
        ASSERT_EQ(1u, locks.size());
        EXPECT_EQ((std::vector<uint32_t>{s.start * 16, s.count * 16, s.flags}), locks[0]) << s.count;
    }
    EXPECT_EQ(99u, vb->GetWritePos());
    EXPECT_TRUE(vb->IsValid(10, 2));
    EXPECT_FALSE(vb->IsValid(99, 2));
    EXPECT_FALSE(vb->IsValid(0, 1));
    vb->Reset();
    uint id = 0;
    ASSERT_NE(nullptr, vb->BeginAlloc(1, &id));
    vb->EndAlloc();
    EXPECT_EQ(3u, id);
    vb->Release();
}

TEST_F(ResourceTest, IndexRingsRoundSixteenBitAllocationsToEven)
{
    IndexBuffer* ib = m_pRenderer->CreateIndexBuffer(INDEXFORMAT_16, BUFFERUSAGE_DYNAMIC, 10, "");
    IndexBuffer* wide = m_pRenderer->CreateIndexBuffer(INDEXFORMAT_32, BUFFERUSAGE_DYNAMIC, 10, "");
    Locks();
    struct Step {
        IndexBuffer* buffer;
        uint count;
        bool allocated;
        uint start;
        uint writePos;
        uint32_t flags;
    } steps[] = {
        {ib, 3, true, 0, 4, BUFFERLOCK_NOOVERWRITE}, // 3 advance 4
        {ib, 3, true, 4, 8, BUFFERLOCK_NOOVERWRITE},
        {ib, 2, true, 0, 2, BUFFERLOCK_DISCARD}, // would end exactly at the end
        {ib, 11, false, 0, 2, 0},                // larger than the buffer
        {ib, 10, true, 0, 10, BUFFERLOCK_DISCARD},
        {wide, 3, true, 0, 3, BUFFERLOCK_NOOVERWRITE},
        {wide, 3, true, 3, 6, BUFFERLOCK_NOOVERWRITE},
    };
    for (const Step& s : steps) {
        void* data = s.buffer->BeginAlloc(s.count, nullptr);
        ASSERT_EQ(s.allocated, data != nullptr) << s.count;
        std::vector<std::vector<uint32_t>> locks = Locks();
        EXPECT_EQ(s.writePos, s.buffer->GetWritePos()) << s.count;
        if (!s.allocated) {
            EXPECT_TRUE(locks.empty());
            continue;
        }
        EXPECT_EQ(s.start, s.buffer->EndAlloc());
        const uint size = s.buffer->GetIndexSize();
        EXPECT_EQ((std::vector<uint32_t>{s.start * size, s.count * size, s.flags}), locks[0]) << s.count;
    }
    EXPECT_TRUE(wide->IsAllocated(1, 3));
    EXPECT_FALSE(wide->IsAllocated(1, 4));
    EXPECT_FALSE(wide->IsAllocated(2, 0));
    EXPECT_EQ(10u, ib->GetSize());
    EXPECT_EQ(40u, wide->GetMemorySize());
    ib->Release();
    wide->Release();
}

TEST_F(ResourceTest, CreationRetriesOnlyWhenMemoryRanOut)
{
    struct Case {
        gfx9::Result code;
        uint failures;
        uint64_t attempts;
        bool made;
    } cases[] = {
        {gfx9::ERR_INVALIDCALL, 1, 1, false}, // a bad request is not retried
        {gfx9::E_OUTOFMEMORY, 1, 2, true},    // memory came back
        {gfx9::ERR_OUTOFVIDEOMEMORY, 2, 3, true},
        {gfx9::ERR_OUTOFVIDEOMEMORY, 9, 5, false}, // a few attempts, then give up
    };
    DebugOutputCapture quiet; // the memory manager's reports
    for (const Case& c : cases) {
        for (uint k = 1; k <= c.failures; ++k)
            m_pDevice->FailCreate(gfx9::CreateKind::VertexBuffer, k, c.code);
        uint64_t before = m_pDevice->GetCallCount(gfx9::Call::CreateVertexBuffer);
        VertexBuffer* vb = m_pRenderer->CreateVertexBuffer(0, 4, 16, "");
        ASSERT_NE(nullptr, vb); // returned even when its buffer is missing
        EXPECT_EQ(c.attempts, m_pDevice->GetCallCount(gfx9::Call::CreateVertexBuffer) - before);
        EXPECT_EQ(c.made, vb->GetD3DBuffer() != nullptr);
        EXPECT_EQ(c.made, vb->Lock(0, 1, 0) != nullptr);
        if (c.made)
            vb->Unlock();
        vb->Release();
        // Render targets the same way; a failed one is not returned.
        for (uint k = 1; k <= c.failures; ++k)
            m_pDevice->FailCreate(gfx9::CreateKind::Texture, k, c.code);
        before = m_pDevice->GetCallCount(gfx9::Call::CreateTexture);
        const uint listed = m_pRenderer->GetNumResources();
        RenderTarget* rt = m_pRenderer->CreateRenderTarget(8, 8, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
        EXPECT_EQ(c.attempts, m_pDevice->GetCallCount(gfx9::Call::CreateTexture) - before);
        EXPECT_EQ(c.made, rt != nullptr);
        EXPECT_EQ(listed + (c.made ? 1 : 0), m_pRenderer->GetNumResources());
        if (rt)
            rt->Release();
        // Faults left over from the give-up case go with the next creations.
        for (int i = 0; i < 8; ++i) {
            m_pRenderer->CreateVertexBuffer(0, 1, 4, "")->Release();
            if (RenderTarget* spare = m_pRenderer->CreateRenderTarget(4, 4, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, ""))
                spare->Release();
        }
    }
}

TEST_F(ResourceTest, QueriesIssueAndAnswer)
{
    RenderQuery* query = m_pRenderer->CreateQuery(RENDERQUERY_OCCLUSION);
    ASSERT_NE(nullptr, query->GetD3DQuery());
    EXPECT_FALSE(query->IsManaged());
    EXPECT_EQ(0u, query->GetMemorySize());
    uint pixels = 0;
    EXPECT_EQ(3u, query->GetData(&pixels, 4, 0)); // never issued
    m_pDevice->ScriptOcclusionResult(42, 1);
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    query->Issue(RenderQuery::ISSUE_BEGIN);
    EXPECT_FALSE(query->IsIssued());
    query->Issue(RenderQuery::ISSUE_END);
    EXPECT_TRUE(query->IsIssued());
    m_pRenderer->EndScene();
    EXPECT_EQ(3u, query->GetData(&pixels, 4, 0)); // not ready yet
    EXPECT_EQ(0u, query->GetData(&pixels, 4, 0));
    EXPECT_EQ(42u, pixels);
    // Its end asks once more with a flush.
    Locks();
    query->Release();
    int flushes = 0;
    for (const gfx9::CallRecord& r : m_pDevice->GetCallLog())
        flushes += r.call == gfx9::Call::QueryGetData && r.args[1] == 0 && r.args[2] == RenderQuery::GETDATA_FLUSH;
    EXPECT_EQ(1, flushes);

    // A query the device refuses still exists, without a device query.
    m_pDevice->RefuseQueries(true);
    RenderQuery* refused = m_pRenderer->CreateQuery(RENDERQUERY_OCCLUSION);
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ(nullptr, refused->GetD3DQuery());
    EXPECT_TRUE(m_pRenderer->ExistsResource(refused));
    refused->Issue(RenderQuery::ISSUE_END);
    EXPECT_FALSE(refused->IsIssued());
    EXPECT_EQ(3u, refused->GetData(&pixels, 4, 0));
    EXPECT_EQ(3u, refused->Allocate());
    refused->Release();
    m_pDevice->RefuseQueries(false);
}

TEST_F(ResourceTest, SwapChainsForOtherWindows)
{
    plat::SetHeadless(true);
    plat::Window* window = plat::Window::Create("second", plat::WS_WINDOWED, 320, 200, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, m_pRenderer->CreateSwapChain(window, 0, 200));
    EXPECT_EQ(nullptr, m_pRenderer->CreateSwapChain(nullptr, 320, 200));
    SwapChain* chain = m_pRenderer->CreateSwapChain(window, 320, 200);
    ASSERT_NE(nullptr, chain);
    EXPECT_FALSE(chain->IsManaged());
    ASSERT_NE(nullptr, chain->GetD3DSwapChain());
    ASSERT_NE(nullptr, chain->GetDepthSurface());
    EXPECT_EQ(320u * 200u * 4u, chain->GetMemorySize());
    gfx9::Surface* back = chain->GetBackBuffer();
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(320u, back->GetWidth());
    back->Release();
    chain->Present(nullptr, nullptr);
    EXPECT_EQ(1u, chain->GetD3DSwapChain()->GetPresentCount());

    EXPECT_EQ(3u, chain->Reset(window, 640, 0));
    EXPECT_EQ(0u, chain->Reset(window, 640, 480));
    EXPECT_EQ(640u, chain->GetWidth());
    EXPECT_EQ(480u, chain->GetDepthSurface()->GetHeight());

    // On the render-target stack: the device's viewport changes, the
    // renderer's record does not.
    const RenderViewport record = m_pRenderer->GetViewport();
    ASSERT_TRUE(m_pRenderer->PushRenderTarget(0, chain));
    EXPECT_EQ(IdOf(chain->GetDepthSurface()), IdOf(m_pDevice->PeekDepthStencil()));
    EXPECT_EQ(640u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(record.width, m_pRenderer->GetViewport().width);
    EXPECT_EQ(640u, m_pRenderer->GetTargetWidth());
    m_pRenderer->PopRenderTarget(0);
    EXPECT_EQ(IdOf(m_pDevice->PeekBackBuffer()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(800u, m_pRenderer->GetTargetWidth());

    // A device reset frees and makes it again.
    LogCapture log;
    EXPECT_EQ(0u, m_pRenderer->Reset(nullptr));
    EXPECT_NE(nullptr, chain->GetD3DSwapChain());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "0 SwapChain::AfterReset"), log.lines.end());
    chain->Release();
    window->Destroy();
}

TEST_F(ResourceTest, RenderTargetsMultisampledCubeAndDepth)
{
    const int counted = MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS);
    RenderTarget* plain = m_pRenderer->CreateRenderTarget(32, 16, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->IsManaged());
    EXPECT_EQ(uint(RTUSAGE_RENDERTARGET), plain->GetUsage());
    EXPECT_EQ(IdOf(plain->GetD3DTexture()->PeekLevel(0, 0)), IdOf(plain->GetSurface()));
    EXPECT_EQ(nullptr, plain->GetDepthSurface());
    EXPECT_EQ(2048, MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS) - counted);

    // Multisampled: its own surface, resolved into the texture.
    RenderTarget* ms = m_pRenderer->CreateRenderTarget(32, 16, gfx9::FMT_A8R8G8B8, gfx9::FMT_D24S8, 4, 0, 0, 0, "");
    ASSERT_NE(nullptr, ms);
    ASSERT_NE(nullptr, ms->GetSurface());
    EXPECT_EQ(4u, ms->GetSurface()->GetMultiSampleType());
    EXPECT_EQ(4u, ms->GetDepthSurface()->GetMultiSampleType());
    EXPECT_NE(IdOf(ms->GetD3DTexture()->PeekLevel(0, 0)), IdOf(ms->GetSurface()));
    ASSERT_EQ(gfx9::OK, m_pDevice->ColorFill(ms->GetSurface(), nullptr, 0xFF00FF00));
    const gfx9::Rect corner = {0, 0, 4, 4};
    const gfx9::Point at = {8, 8};
    ms->Resolve(0, &corner, &at);
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t v;
        const gfx9::Surface* s = ms->GetD3DTexture()->PeekLevel(0, 0);
        std::memcpy(&v, s->Bits() + y * s->Pitch() + x * 4, 4);
        return v;
    };
    EXPECT_EQ(0xFF00FF00u, pixel(9, 9));
    EXPECT_EQ(0u, pixel(0, 0));
    ms->Resolve(0, nullptr, nullptr);
    EXPECT_EQ(0xFF00FF00u, pixel(0, 0));
    plain->Resolve(0, nullptr, nullptr); // nothing to resolve

    RenderTarget* cube = m_pRenderer->CreateRenderTarget(16, 16, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, RTFLAG_CUBE, "");
    ASSERT_NE(nullptr, cube);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(nullptr, cube->GetSurface());
    EXPECT_EQ(uint32_t(gfx9::RTYPE_CUBETEXTURE), cube->GetD3DTexture()->GetType());

    // Mipmaps by the device: kept when the device can make them.
    RenderTarget* mips =
        m_pRenderer->CreateRenderTarget(64, 64, gfx9::FMT_A8R8G8B8, 0, 0, RTUSAGE_AUTOGENMIPMAP, 0, 0, "");
    ASSERT_NE(nullptr, mips);
    EXPECT_TRUE(mips->GetUsage() & RTUSAGE_AUTOGENMIPMAP);
    EXPECT_TRUE(mips->GetD3DTexture()->GetUsage() & gfx9::USAGE_AUTOGENMIPMAP);

    // A failed part: no target, nothing counted, nothing listed.
    const uint listed = m_pRenderer->GetNumResources();
    const int before = MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS);
    m_pDevice->FailCreate(gfx9::CreateKind::DepthStencil, 1, gfx9::ERR_INVALIDCALL);
    EXPECT_EQ(nullptr, m_pRenderer->CreateRenderTarget(8, 8, gfx9::FMT_A8R8G8B8, gfx9::FMT_D24S8, 0, 0, 0, 0, ""));
    EXPECT_EQ(listed, m_pRenderer->GetNumResources());
    EXPECT_EQ(before, MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS));

    for (RenderTarget* t : {plain, ms, cube, mips})
        t->Release();
    EXPECT_EQ(counted, MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS));
}

TEST(RenderTargets, NoDeviceMipmapsDropTheRequest)
{
    gfx9::AdapterConfig adapter = gfx9::DefaultAdapter();
    adapter.caps.caps2 &= ~gfx9::CAPS2_CANAUTOGENMIPMAP;
    gfx9::SetAdapterTable({adapter});
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(nullptr, renderer);
    RenderTarget* target =
        renderer->CreateRenderTarget(64, 64, gfx9::FMT_A8R8G8B8, 0, 0, RTUSAGE_AUTOGENMIPMAP, 0, 0, "");
    ASSERT_NE(nullptr, target);
    EXPECT_FALSE(target->GetUsage() & RTUSAGE_AUTOGENMIPMAP);
    EXPECT_EQ(1u, target->GetNumLevels());
    target->Release();
    renderer->Release();
    gfx9::SetAdapterTable({});
}

// A renderer whose vendor library reports stereo usable.
class StereoRenderer : public IRenderer {
public:
    void FindGPUInfo() override
    {
        IRenderer::FindGPUInfo();
        m_bStereoAvailable = gfx9::GetVendorGpu()->Initialize() == gfx9::VENDOR_OK;
    }
};

TEST(RenderTargets, StereoTargetsGetTheSignatureOnlyWhileStereoIsAvailable)
{
    gfx9::ScriptedVendorGpu vendor;
    vendor.stereoAvailable = true;
    gfx9::SetVendorGpu(&vendor);
    for (bool available : {true, false}) {
        IRenderer* renderer = available ? new StereoRenderer() : new IRenderer();
        renderer->SetWaitHooks(render_fixture::NoWaits::Hooks());
        ASSERT_TRUE(renderer->Init(nullptr));
        ASSERT_EQ(0u, renderer->Create());
        EXPECT_EQ(available, renderer->IsStereoAvailable());
        gfx9::Device* device = renderer->GetDXDevice();
        device->SetCallLogCapacity(64);
        RenderTarget* target =
            renderer->CreateRenderTarget(64, 32, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, RTFLAG_STEREO, "");
        ASSERT_NE(nullptr, target);
        EXPECT_TRUE(target->GetFlags() & RTFLAG_STEREO);
        // A system-memory image twice as wide and one row higher, whose
        // first width x height go into the target.
        std::vector<std::vector<uint32_t>> made, copied;
        for (const gfx9::CallRecord& r : device->GetCallLog()) {
            if (r.call == gfx9::Call::CreateOffscreenPlainSurface)
                made.push_back({r.args[0], r.args[1], r.args[2], r.args[3]});
            if (r.call == gfx9::Call::UpdateSurface && r.result == gfx9::OK)
                copied.push_back({r.args[1]});
        }
        if (available) {
            EXPECT_EQ((std::vector<std::vector<uint32_t>>{{128, 33, gfx9::FMT_A8R8G8B8, gfx9::POOL_SYSTEMMEM}}),
                      made);
            EXPECT_EQ((std::vector<std::vector<uint32_t>>{{target->GetSurface()->GetId()}}), copied);
        } else {
            EXPECT_TRUE(made.empty());
            EXPECT_TRUE(copied.empty());
        }
        target->Release();
        renderer->Release();
    }
    gfx9::SetVendorGpu(nullptr);
}

TEST_F(ResourceTest, RenderTargetStackRestoresTargetDepthAndViewport)
{
    RenderTarget* first =
        m_pRenderer->CreateRenderTarget(64, 32, gfx9::FMT_A8R8G8B8, gfx9::FMT_D24S8, 0, 0, 0, 0, "");
    RenderTarget* second = m_pRenderer->CreateRenderTarget(16, 8, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    RenderTarget* cube = m_pRenderer->CreateRenderTarget(8, 8, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, RTFLAG_CUBE, "");
    ASSERT_TRUE(first && second && cube);
    const uint32_t back = IdOf(m_pDevice->PeekBackBuffer());
    const uint32_t autoDepth = IdOf(m_pDevice->PeekDepthStencil());
    m_pRenderer->SetViewport({0, 0, 800, 600, 0.0f, 1.0f});

    m_pRenderer->PopRenderTarget(0); // empty: nothing
    EXPECT_EQ(back, IdOf(m_pDevice->PeekRenderTarget(0)));

    ASSERT_TRUE(m_pRenderer->PushRenderTarget(0, first, 0, 0));
    EXPECT_EQ(IdOf(first->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(IdOf(first->GetDepthSurface()), IdOf(m_pDevice->PeekDepthStencil()));
    EXPECT_EQ(64u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(64u, m_pRenderer->GetTargetWidth());
    // Keep the depth surface and the viewport (one that fits the target).
    m_pRenderer->SetViewport({0, 0, 10, 5, 0.0f, 1.0f});
    ASSERT_TRUE(m_pRenderer->PushRenderTarget(0, second, 0, RT_KEEP_DEPTH | RT_KEEP_VIEWPORT));
    EXPECT_EQ(IdOf(second->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(IdOf(first->GetDepthSurface()), IdOf(m_pDevice->PeekDepthStencil()));
    EXPECT_EQ(10u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(16u, m_pRenderer->GetTargetWidth());
    // Keep the colour: a face of the cube is not bound.
    ASSERT_TRUE(m_pRenderer->PushRenderTarget(0, cube, 3, RT_KEEP_COLOR));
    EXPECT_EQ(IdOf(second->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(nullptr, m_pDevice->PeekDepthStencil()); // the cube has none
    m_pRenderer->SetRenderTarget(0, cube, 3, RT_KEEP_DEPTH);
    EXPECT_EQ(IdOf(cube->GetD3DTexture()->PeekLevel(3, 0)), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(3u, m_pRenderer->GetRenderTargetDepth(0));

    m_pRenderer->PopRenderTarget(0);
    EXPECT_EQ(IdOf(second->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(IdOf(first->GetDepthSurface()), IdOf(m_pDevice->PeekDepthStencil()));
    m_pRenderer->PopRenderTarget(0);
    EXPECT_EQ(IdOf(first->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(64u, m_pRenderer->GetTargetWidth());
    EXPECT_EQ(10u, m_pDevice->PeekViewport().width);
    m_pRenderer->PopRenderTarget(0);
    EXPECT_EQ(back, IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(autoDepth, IdOf(m_pDevice->PeekDepthStencil()));
    EXPECT_EQ(800u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(800u, m_pRenderer->GetViewport().width);
    EXPECT_EQ(800u, m_pRenderer->GetTargetWidth());

    // Another slot: popping its first level unbinds it again.
    RenderTarget* extra = m_pRenderer->CreateRenderTarget(800, 600, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    ASSERT_NE(nullptr, extra);
    ASSERT_TRUE(m_pRenderer->PushRenderTarget(1, extra, 0, 0));
    EXPECT_EQ(IdOf(extra->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(1)));
    EXPECT_EQ(back, IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_EQ(autoDepth, IdOf(m_pDevice->PeekDepthStencil()));
    m_pRenderer->PopRenderTarget(1);
    EXPECT_EQ(nullptr, m_pDevice->PeekRenderTarget(1));
    extra->Release();

    // Eight levels a slot; a ninth push is refused and logged.
    LogCapture log;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(m_pRenderer->PushRenderTarget(0, i % 2 ? first : second, 0, 0));
    EXPECT_FALSE(m_pRenderer->PushRenderTarget(0, first, 0, 0));
    EXPECT_EQ(8u, m_pRenderer->GetRenderTargetDepth(0));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("4 Renderer: render target slot 0 is 8 levels deep, push refused", log.lines[0]);
    EXPECT_EQ(IdOf(first->GetSurface()), IdOf(m_pDevice->PeekRenderTarget(0)));
    for (int i = 0; i < 8; ++i)
        m_pRenderer->PopRenderTarget(0);
    EXPECT_EQ(back, IdOf(m_pDevice->PeekRenderTarget(0)));
    EXPECT_FALSE(m_pRenderer->PushRenderTarget(4, first, 0, 0));

    // Every saved surface was given back: the device resets.
    EXPECT_EQ(0u, m_pRenderer->Reset(nullptr));
    for (RenderTarget* t : {first, second, cube})
        t->Release();
}

} // namespace
