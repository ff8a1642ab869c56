// Device textures: creation from flags, pools and usages, release and
// flushing, on-demand reloads by touch, swaps, locks, copies, fills, mip
// filtering, holders and the row converter; loading from image files at
// once and in the background.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "render/qlr_texturesave.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"

using namespace qlr;
using namespace resource_fixture;
namespace gfx9 = plat::gfx9;

namespace {

using render_fixture::IdOf;

fixtures::Bytes ColourDDS(uint w, uint h, uint levels, uint8_t value)
{
    const fixtures::DDSFormat argb = {"A8R8G8B8",      0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000,
                                      TEXFMT_A8R8G8B8, 32};
    fixtures::Bytes file = fixtures::DDSHeader(w, h, levels, argb, false);
    for (uint l = 0; l < levels; ++l, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
        file.insert(file.end(), size_t(w) * h * 4, uint8_t(value + l));
    return file;
}

// A texel of a level of a 2D texture (or of face +X of a cube), by a lock.
uint Texel(Texture* texture, uint level = 0, uint x = 0, uint y = 0)
{
    LockedRect locked;
    uint value = 0xDEADBEEF;
    const bool cube = texture->IsCube();
    if (cube ? texture->LockCubeFace(CUBEFACE_POSITIVE_X, level, nullptr, locked, nullptr, true)
             : texture->Lock(level, nullptr, locked, nullptr, true)) {
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + y * uint(locked.Pitch) + x * 4, 4);
        if (cube)
            texture->UnlockCubeFace(CUBEFACE_POSITIVE_X, level);
        else
            texture->Unlock(level);
    }
    return value;
}

struct DeviceTextureTest : ResourceTest {
    IRenderer* renderer = nullptr;
    gfx9::Device* device = nullptr;
    IResourceManager* manager = nullptr;
    void SetUp() override
    {
        ResourceTest::SetUp();
        MakeRenderer();
    }
    void MakeRenderer()
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        device = renderer->GetDXDevice();
        manager = new IResourceManager(renderer);
        manager->SetCurrent();
    }
    void DropRenderer()
    {
        delete manager;
        manager = nullptr;
        if (renderer)
            renderer->Release();
        renderer = nullptr;
    }
    void TearDown() override
    {
        DropRenderer();
        gfx9::SetAdapterTable({});
        ResourceTest::TearDown();
    }
    Texture* Make(uint w, uint h, TextureFormat format, uint flags, const char* name = "")
    {
        return renderer->CreateTextureWithFormat(name, w, h, format, flags, 0);
    }
};

// Counts the texture loads queued.
struct CountingManager : IResourceManager {
    using IResourceManager::IResourceManager;
    int textureLoads = 0;
    void AddLoadResource(LoadResource* request) override
    {
        textureLoads += request->HasType(TYPEID_LOADTEXTURERESOURCE) ? 1 : 0;
        IResourceManager::AddLoadResource(request);
    }
};

// A texture made without the renderer's creation calls.
struct BareTexture : Texture {
    explicit BareTexture(IRenderer* renderer) : Texture(renderer) {}
};

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

TEST_F(DeviceTextureTest, TypesNamesAndMemory)
{
    auto* bare = new BareTexture(renderer);
    EXPECT_EQ(bare->GetTypeID(), 5u);
    EXPECT_STREQ(bare->GetTypeName(), "Texture");
    EXPECT_TRUE(bare->HasType(5));
    EXPECT_TRUE(bare->HasType(TYPEID_DEVICERESOURCE));
    EXPECT_FALSE(bare->HasType(6));
    EXPECT_TRUE(bare->IsManaged());
    EXPECT_EQ(bare->GetUsage(), 9u);
    EXPECT_EQ(bare->GetTouchValue(), 100u);
    EXPECT_EQ(bare->GetFileHandle(), -1);
    EXPECT_EQ(bare->GetMemorySize(), 0u);
    bare->Release();

    Texture* named = Make(16, 8, TEXFMT_A8R8G8B8, 0, "Some/Name");
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->GetName(), "Some/Name");
    EXPECT_EQ(named->GetNumLevels(), 5u); // a full chain: 16x8 down to 1x1
    EXPECT_EQ(named->GetMemorySize(), 4u * (16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1 * 1));
    EXPECT_EQ(named->GetU(0.0f), 0.5f / 16);
    EXPECT_EQ(named->GetV(1.0f), 1.0f + 0.5f / 8);
    named->Release();
    Texture* cube = renderer->CreateTexture("c", 4, 4, TEXFLAG_TRUECOLOR | TEXFLAG_CUBE);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetMemorySize(), 6u * 4 * (16 + 4 + 1));
    cube->Release();
    EXPECT_EQ(Texture::GetMaxMipmaps(16, 8, 1), 5u);
    EXPECT_EQ(Texture::GetMaxMipmaps(1, 1, 1), 1u);
    EXPECT_EQ(Texture::GetMaxMipmaps(1, 1, 64), 7u);

    // The report names textures with their size, format and levels.
    LogCapture log;
    Texture* reported = Make(4, 4, TEXFMT_L8, 0, "reported");
    renderer->DumpResources();
    bool found = false;
    for (const std::string& line : log.lines)
        found |= line.find("reported 'Texture 4x4 L8 mips 3 '") != std::string::npos;
    EXPECT_TRUE(found);
    reported->Release();
}

// Pools and usages by flags, on devices with and without dynamic textures
// and automatic mipmaps.
TEST_F(DeviceTextureTest, FlagsChoosePoolUsageAndLevels)
{
    enum { BOTH, CAN, CANNOT };
    struct {
        uint flags;
        int device; // BOTH, or only on a device that can (or cannot) make dynamic textures and mipmaps
        uint pool, usage, levels;
        bool managed;
        uint flagsAfter;
    } cases[] = {
        {0, BOTH, gfx9::POOL_MANAGED, 0, 4, true, 0},
        {TEXFLAG_DYNAMIC, CAN, gfx9::POOL_DEFAULT, gfx9::USAGE_DYNAMIC, 4, false, TEXFLAG_DYNAMIC},
        {TEXFLAG_DYNAMIC, CANNOT, gfx9::POOL_MANAGED, 0, 4, true, 0},
        {TEXFLAG_AUTOMIPMAPS, CAN, gfx9::POOL_MANAGED, gfx9::USAGE_AUTOGENMIPMAP, 1, true, TEXFLAG_AUTOMIPMAPS},
        {TEXFLAG_AUTOMIPMAPS, CANNOT, gfx9::POOL_MANAGED, 0, 1, true, TEXFLAG_AUTOMIPMAPS},
        {TEXFLAG_DEFAULTPOOL, BOTH, gfx9::POOL_DEFAULT, 0, 4, false, TEXFLAG_DEFAULTPOOL},
        {TEXFLAG_SYSTEMMEM | TEXFLAG_DYNAMIC, CAN, gfx9::POOL_SYSTEMMEM, 0, 4, false,
         TEXFLAG_SYSTEMMEM | TEXFLAG_DYNAMIC},
        {TEXFLAG_SYSTEMMEM, BOTH, gfx9::POOL_SYSTEMMEM, 0, 4, true, TEXFLAG_SYSTEMMEM},
        {TEXFLAG_RENDERTARGET | TEXFLAG_SYSTEMMEM, BOTH, gfx9::POOL_DEFAULT, gfx9::USAGE_RENDERTARGET, 4, false,
         TEXFLAG_RENDERTARGET | TEXFLAG_SYSTEMMEM},
        {TEXFLAG_RENDERTARGET | TEXFLAG_DYNAMIC, CAN, gfx9::POOL_DEFAULT, gfx9::USAGE_RENDERTARGET, 4, false,
         TEXFLAG_RENDERTARGET | TEXFLAG_DYNAMIC},
        {TEXFLAG_NOMIPMAPS, BOTH, gfx9::POOL_MANAGED, 0, 1, true, TEXFLAG_NOMIPMAPS},
    };
    for (bool can : {true, false}) {
        DropRenderer();
        gfx9::AdapterConfig adapter = gfx9::DefaultAdapter();
        if (!can)
            adapter.caps.caps2 &= ~(gfx9::CAPS2_DYNAMICTEXTURES | gfx9::CAPS2_CANAUTOGENMIPMAP);
        gfx9::SetAdapterTable({adapter});
        MakeRenderer();
        for (const auto& c : cases) {
            if (c.device == (can ? CANNOT : CAN))
                continue;
            Texture* t = Make(8, 8, TEXFMT_A8R8G8B8, c.flags);
            ASSERT_TRUE(t) << c.flags;
            gfx9::BaseTexture* d3d = t->GetD3DTexture();
            EXPECT_EQ(d3d->GetPool(), c.pool) << c.flags << " can " << can;
            EXPECT_EQ(d3d->GetUsage(), c.usage) << c.flags << " can " << can;
            EXPECT_EQ(d3d->GetLevelCount(), c.levels) << c.flags << " can " << can;
            EXPECT_EQ(t->IsManaged(), c.managed) << c.flags << " can " << can;
            EXPECT_EQ(t->GetFlags(), c.flagsAfter) << c.flags << " can " << can;
            t->Release();
        }
    }
}

// A device that keeps refusing with "out of memory" gets a bounded number
// of tries, then the creation fails; other refusals are not retried.
TEST_F(DeviceTextureTest, CreationRetriesAreBounded)
{
    const uint64_t before = device->GetCallCount(gfx9::Call::CreateTexture);
    for (uint nth = 1; nth <= 50; ++nth)
        device->FailCreate(gfx9::CreateKind::Texture, nth, gfx9::E_OUTOFMEMORY);
    EXPECT_EQ(Make(8, 8, TEXFMT_A8R8G8B8, 0), nullptr);
    EXPECT_EQ(device->GetCallCount(gfx9::Call::CreateTexture) - before, 5u);

    DropRenderer();
    MakeRenderer();
    const uint64_t start = device->GetCallCount(gfx9::Call::CreateTexture);
    device->FailCreate(gfx9::CreateKind::Texture, 1, gfx9::ERR_INVALIDCALL);
    EXPECT_EQ(Make(8, 8, TEXFMT_A8R8G8B8, 0), nullptr);
    EXPECT_EQ(device->GetCallCount(gfx9::Call::CreateTexture) - start, 1u);
    // One "out of memory" and then success: the second try makes it.
    device->FailCreate(gfx9::CreateKind::Texture, 1, gfx9::ERR_OUTOFVIDEOMEMORY);
    Texture* t = Make(8, 8, TEXFMT_A8R8G8B8, 0);
    EXPECT_NE(t, nullptr);
    if (t)
        t->Release();
}

TEST_F(DeviceTextureTest, CopiesShareTheDeviceTextureAndOutliveTheSource)
{
    Texture* source = Make(4, 4, TEXFMT_A8R8G8B8, TEXFLAG_NOMIPMAPS);
    ASSERT_TRUE(source);
    source->FillColor(0xFF336699u, 0, 0, 4, 4);
    const uint64_t creates = device->GetCallCount(gfx9::Call::CreateTexture);
    Texture* copy = renderer->CreateTexture("copy", source, TEXFLAG_TRUECOLOR);
    ASSERT_TRUE(copy);
    EXPECT_EQ(device->GetCallCount(gfx9::Call::CreateTexture), creates); // no allocation
    EXPECT_EQ(IdOf(copy->GetD3DTexture()), IdOf(source->GetD3DTexture()));
    EXPECT_TRUE(source->IsFlagSet(TEXFLAG_SHARED));
    EXPECT_TRUE(copy->IsFlagSet(TEXFLAG_BORROWED));
    EXPECT_EQ(copy->GetFormat(), TEXFMT_A8R8G8B8); // from the copy's own flags
    source->Release();
    EXPECT_EQ(Texel(copy), 0xFF336699u);
    // Neither shares nor borrowed textures give their data up.
    EXPECT_EQ(copy->Flush(100u), 0u);
    EXPECT_EQ(Texel(copy), 0xFF336699u);
    copy->Release();
}

// ---- Release and the cache ----------------------------------------------------------------------

TEST_F(DeviceTextureTest, LastReleaseDestroysUnlessAManagerCachesIt)
{
    const uint resources = renderer->GetNumResources();
    Texture* anonymous = Make(4, 4, TEXFMT_A8R8G8B8, 0);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(renderer->GetNumResources(), resources + 1);
    anonymous->Release();
    EXPECT_EQ(renderer->GetNumResources(), resources);

    Texture* named = Make(4, 4, TEXFMT_A8R8G8B8, 0, "kept");
    ASSERT_TRUE(manager->AddTexture(named));
    const uint32_t namedTexture = IdOf(named->GetD3DTexture());
    ASSERT_NE(namedTexture, 0u);
    const int cachedBefore = MemoryManager::GetUsage(MEMUSAGE_UNREFERENCEDTEXTURES);
    EXPECT_EQ(named->Release(), 0);
    EXPECT_EQ(renderer->GetNumResources(), resources + 1); // alive, cached
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_UNREFERENCEDTEXTURES) - cachedBefore, int(named->GetMemorySize()));
    Texture* again = Texture::From(manager->GetTexture("kept"));
    ASSERT_TRUE(again);
    EXPECT_STREQ(again->GetName(), "kept");
    EXPECT_EQ(IdOf(again->GetD3DTexture()), namedTexture);
    EXPECT_EQ(renderer->GetNumResources(), resources + 1); // the cached one, no other
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_UNREFERENCEDTEXTURES), cachedBefore);
    EXPECT_FALSE(again->Flush()); // referenced
    again->Release();
    EXPECT_TRUE(again->Flush());
    EXPECT_EQ(renderer->GetNumResources(), resources);
    EXPECT_EQ(Texture::From(manager->GetTexture("kept")), nullptr);

    // No caching with NOCACHE.
    Texture* once = Make(4, 4, TEXFMT_A8R8G8B8, TEXFLAG_NOCACHE, "once");
    ASSERT_TRUE(manager->AddTexture(once));
    once->Release();
    EXPECT_EQ(Texture::From(manager->GetTexture("once")), nullptr);
    EXPECT_EQ(renderer->GetNumResources(), resources);

    // Released while another thread owns the device: destroyed at the next
    // scene start.
    Texture* late = Make(4, 4, TEXFMT_A8R8G8B8, 0);
    std::thread([this] { renderer->ThreadLock(); }).join();
    late->Release();
    EXPECT_EQ(renderer->GetNumDelayedResources(), 1u);
    renderer->ThreadUnlock();
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    EXPECT_EQ(renderer->GetNumDelayedResources(), 0u);
    EXPECT_EQ(renderer->GetNumResources(), resources);
}

// Under memory pressure a loaded on-demand texture gives its data up for a
// placeholder; binding it again starts one load, however often it is bound
// before the load is done.
TEST_F(DeviceTextureTest, AFlushedTextureTouchedManyTimesStartsOneLoad)
{
    delete manager;
    auto* counting = new CountingManager(renderer);
    manager = counting;
    manager->SetCurrent();
    WriteData("sky.dds", ColourDDS(8, 8, 1, 0x40));
    Texture* sky = Texture::From(manager->CreateTextureFromFile("sky", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(sky);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    ASSERT_TRUE(sky->IsLoaded());
    EXPECT_EQ(Texel(sky), 0x40404040u);
    EXPECT_EQ(sky->GetNumLevels(), 1u); // a single-level image gives a single level
    EXPECT_EQ(counting->textureLoads, 1);

    const uint size = sky->GetMemorySize();
    EXPECT_EQ(sky->Flush(100u), size);
    EXPECT_FALSE(sky->IsLoaded());
    EXPECT_TRUE(sky->IsFlagSet(TEXFLAG_BORROWED));
    EXPECT_EQ(Texel(sky), 0u); // the placeholder of the texture's usage, 9: black
    EXPECT_EQ(sky->Flush(100u), 0u);     // borrowed now: nothing more to give

    for (int frame = 0; frame < 5; ++frame) {
        ResourceRef::m_iCurrentFrame.fetch_add(1);
        for (int bind = 0; bind < 3; ++bind)
            renderer->SetTexture(0, sky);
    }
    EXPECT_EQ(counting->textureLoads, 2);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_TRUE(sky->IsLoaded());
    EXPECT_EQ(Texel(sky), 0x40404040u);
    if (!sky->GetD3DTexture()) {
        EXPECT_EQ(device->PeekTexture(0), nullptr);
    }
    renderer->SetTexture(0, nullptr);
    sky->Release();
}

TEST_F(DeviceTextureTest, SwapKeepsNameUsageAndRecord)
{
    Texture* a = Make(4, 4, TEXFMT_A8R8G8B8, 0, "a");
    Texture* b = Make(8, 2, TEXFMT_L8, TEXFLAG_DEFAULTPOOL | TEXFLAG_NOMIPMAPS, "b");
    ASSERT_TRUE(a && b);
    a->SetPriority(7);
    const uint32_t d3dA = IdOf(a->GetD3DTexture());
    ASSERT_NE(d3dA, 0u);
    EXPECT_TRUE(a->Swap(b));
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_EQ(a->GetPriority(), 7);
    EXPECT_EQ(a->GetWidth(), 8u);
    EXPECT_EQ(a->GetFormat(), TEXFMT_L8);
    EXPECT_EQ(a->GetFlags(), uint(TEXFLAG_DEFAULTPOOL | TEXFLAG_NOMIPMAPS));
    EXPECT_FALSE(a->IsManaged());
    EXPECT_TRUE(b->IsManaged());
    EXPECT_EQ(IdOf(b->GetD3DTexture()), d3dA);
    a->Release();
    b->Release();
}

TEST_F(DeviceTextureTest, DefaultPoolTexturesComeBackAfterAReset)
{
    Texture* managed = Make(4, 4, TEXFMT_A8R8G8B8, 0);
    Texture* dynamic = Make(4, 4, TEXFMT_A8R8G8B8, TEXFLAG_DYNAMIC);
    ASSERT_TRUE(managed && dynamic);
    const uint32_t kept = IdOf(managed->GetD3DTexture());
    ASSERT_NE(kept, 0u);
    ASSERT_EQ(renderer->Reset(nullptr), 0u);
    EXPECT_EQ(IdOf(managed->GetD3DTexture()), kept);
    EXPECT_EQ(managed->GetID(), 1u);
    EXPECT_NE(dynamic->GetD3DTexture(), nullptr);
    EXPECT_EQ(dynamic->GetID(), 3u);
    managed->Release();
    dynamic->Release();
}

// ---- Locks and copies --------------------------------------------------------------------------

TEST_F(DeviceTextureTest, LocksByKindAndBoundedRetries)
{
    Texture* flat = Make(4, 4, TEXFMT_A8R8G8B8, 0);
    Texture* cube = Make(4, 4, TEXFMT_A8R8G8B8, TEXFLAG_CUBE);
    ASSERT_TRUE(flat && cube);
    LockedRect locked;
    SurfaceDesc desc{};
    EXPECT_FALSE(cube->Lock(0, nullptr, locked, nullptr, false));
    EXPECT_FALSE(flat->LockCubeFace(CUBEFACE_POSITIVE_X, 0, nullptr, locked, nullptr, false));
    ASSERT_TRUE(cube->LockCubeFace(CUBEFACE_NEGATIVE_Z, 1, nullptr, locked, &desc, true));
    cube->UnlockCubeFace(CUBEFACE_NEGATIVE_Z, 1);
    EXPECT_EQ(desc.width, 4u); // level 0's description
    EXPECT_EQ(desc.pool, uint(gfx9::POOL_MANAGED));

    // "Not available" a few times is retried; a device that keeps answering
    // it fails the lock instead of hanging.
    device->FailLocks(3);
    ASSERT_TRUE(flat->Lock(0, nullptr, locked, nullptr, false));
    flat->Unlock(0);
    device->FailLocks(1000);
    EXPECT_FALSE(flat->Lock(0, nullptr, locked, nullptr, false));
    device->FailLocks(0);
    flat->Release();
    cube->Release();
}

TEST_F(DeviceTextureTest, CopyDataChecksRectanglesLengthsAndBlockRows)
{
    Texture* t = Make(8, 8, TEXFMT_A8R8G8B8, 0);
    ASSERT_TRUE(t);
    std::vector<uint32_t> source(64, 0xAABBCCDD);
    const uint bytes = uint(source.size() * 4);
    struct {
        uint level;
        RRect rect;
        uint length;
        uint result;
    } cases[] = {
        {0, {0, 0, 8, 8}, bytes, 0},    {0, {0, 0, 9, 8}, bytes, 3},   {0, {8, 0, 8, 1}, bytes, 3},
        {0, {2, 2, 2, 4}, bytes, 3},    {0, {4, 4, 2, 6}, bytes, 3},   {0, {0, 0, 8, 8}, bytes - 1, 3},
        {1, {0, 0, 4, 4}, 64, 0},       {1, {0, 0, 4, 5}, bytes, 3},   {3, {0, 0, 1, 1}, 4, 0},
        {0, {6, 7, 8, 8}, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t->CopyData(c.level, source.data(), c.length, c.rect), c.result)
            << c.level << " " << c.rect.left << "," << c.rect.top << "-" << c.rect.right << "," << c.rect.bottom
            << " " << c.length;
    EXPECT_EQ(Texel(t, 0, 7, 7), 0xAABBCCDDu);
    t->Release();

    // Block formats count in rows of blocks: 8 x 8 DXT1 is 2 rows of 16 bytes.
    Texture* dxt = Make(8, 8, TEXFMT_DXT1, TEXFLAG_NOMIPMAPS);
    ASSERT_TRUE(dxt);
    std::vector<uint8_t> blocks(32, 0x5A);
    EXPECT_EQ(dxt->CopyData(0, blocks.data(), 32, RRect{0, 0, 8, 8}), 0u);
    EXPECT_EQ(dxt->CopyData(0, blocks.data(), 31, RRect{0, 0, 8, 8}), 3u);
    LockedRect locked;
    ASSERT_TRUE(dxt->Lock(0, nullptr, locked, nullptr, true));
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[uint(locked.Pitch) + 15], 0x5A);
    dxt->Unlock(0);
    dxt->Release();
}

TEST_F(DeviceTextureTest, ColoursFillsAndFilters)
{
    Texture* t = Make(4, 4, TEXFMT_R5G6B5, 0);
    ASSERT_TRUE(t);
    const FColor red[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(t->CopyRGBAData(0, 1, 1, red, 2, 1, RRect{0, 0, 2, 1}), 0u);
    EXPECT_EQ(t->CopyRGBAData(0, 3, 0, red, 2, 1, RRect{0, 0, 2, 1}), 3u); // past the level
    LockedRect locked;
    ASSERT_TRUE(t->Lock(0, nullptr, locked, nullptr, true));
    const uint8_t* row = static_cast<uint8_t*>(locked.pBits) + uint(locked.Pitch);
    EXPECT_EQ(row[2] | row[3] << 8, 0xF800);
    EXPECT_EQ(row[4] | row[5] << 8, 0x07E0);
    t->Unlock(0);
    t->Release();
    Texture* g16 = Make(2, 2, TEXFMT_G16R16, TEXFLAG_NOMIPMAPS);
    ASSERT_TRUE(g16);
    EXPECT_EQ(g16->CopyRGBAData(0, 0, 0, red, 2, 1, RRect{0, 0, 2, 1}), 3u);
    g16->Release();

    // Fills: a rectangle of level 0, every face of a cube, render targets by
    // the device.
    Texture* flat = Make(4, 4, TEXFMT_A8R8G8B8, 0);
    ASSERT_EQ(flat->FillColor(FColor{1.0f, 0.5f, 0.0f, 1.0f}, 1, 1, 2, 2), 0u);
    EXPECT_EQ(Texel(flat, 0, 1, 1), 0xFFFF7F00u);
    EXPECT_EQ(Texel(flat, 0, 0, 0), 0u);
    flat->Release();
    Texture* cube = Make(2, 2, TEXFMT_L8, TEXFLAG_CUBE | TEXFLAG_NOMIPMAPS);
    ASSERT_EQ(cube->FillColor(0x12345678u, 0, 0, 2, 2), 0u);
    for (uint face = 0; face < 6; ++face) {
        ASSERT_TRUE(cube->LockCubeFace(CubeMapFaces(face), 0, nullptr, locked, nullptr, true));
        EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[1], 0x78) << face;
        cube->UnlockCubeFace(CubeMapFaces(face), 0);
    }
    cube->Release();
    const uint64_t fills = device->GetCallCount(gfx9::Call::ColorFill);
    Texture* target = Make(4, 4, TEXFMT_A8R8G8B8, TEXFLAG_RENDERTARGET | TEXFLAG_NOMIPMAPS);
    ASSERT_EQ(target->FillColor(0xFF00FF00u, 0, 0, 4, 4), 0u);
    EXPECT_EQ(device->GetCallCount(gfx9::Call::ColorFill), fills + 1);
    Array2D<FColor> colors;
    ASSERT_TRUE(SaveTextureToArray(colors, target->GetD3DTexture()));
    EXPECT_EQ(colors.GetItem(3, 3).g, 255.0f); // green is the second byte
    target->Release();

    // Box filtering from level 0.
    Texture* mips = Make(2, 2, TEXFMT_A8R8G8B8, 0);
    const uint32_t texels[4] = {0x00000000, 0x00000010, 0x00000020, 0x00000030};
    ASSERT_EQ(mips->CopyData(0, texels, sizeof(texels), RRect{0, 0, 2, 2}), 0u);
    EXPECT_EQ(mips->FilterMipMaps(0, TEXFILTER_BOX), 0);
    EXPECT_EQ(Texel(mips, 1), 0x00000018u);
    mips->Release();
}

TEST(RowConverter, PackedColoursByFormat)
{
    const FColor red = {1.0f, 0.0f, 0.0f, 1.0f};
    struct {
        TextureFormat format;
        uint bytes;
        uint value;
    } cases[] = {
        {TEXFMT_A8R8G8B8, 4, 0xFFFF0000}, {TEXFMT_X8R8G8B8, 4, 0x00FF0000}, {TEXFMT_R5G6B5, 2, 0xF800},
        {TEXFMT_X1R5G5B5, 2, 0x7C00},     {TEXFMT_A1R5G5B5, 2, 0xFC00},     {TEXFMT_A4R4G4B4, 2, 0xFF00},
        {TEXFMT_L8, 1, 0xFF},             {TEXFMT_A8, 1, 0xFF},             {TEXFMT_A8L8, 2, 0xFFFF},
        {TEXFMT_V8U8, 2, 0xFF00},         {TEXFMT_V16U16, 4, 0xFFFF0000},   {TEXFMT_L6V5U5, 2, 0xFC00},
        {TEXFMT_X8L8V8U8, 4, 0x00FF0000}, {TEXFMT_L16, 2, 0},
    };
    for (const auto& c : cases) {
        uint out = 0xCDCDCDCD;
        ASSERT_TRUE(ConvertColorRows(c.format, RRect{0, 0, 1, 1}, &out, 4, 1, 1, &red, 1)) << c.format;
        const uint mask = c.bytes == 4 ? 0xFFFFFFFF : (1u << (c.bytes * 8)) - 1;
        EXPECT_EQ(out & mask, c.value) << GetTextureFormatName(c.format);
        EXPECT_EQ(out & ~mask, 0xCDCDCDCD & ~mask) << GetTextureFormatName(c.format);
    }
    // No converter: nothing written.
    uint untouched = 0xCDCDCDCD;
    EXPECT_FALSE(ConvertColorRows(TEXFMT_G16R16, RRect{0, 0, 1, 1}, &untouched, 4, 1, 1, &red, 1));
    EXPECT_EQ(untouched, 0xCDCDCDCDu);
    // Rows and pixels are the smaller of the destination and the rectangle;
    // out-of-range channels are held to their range.
    const FColor colors[4] = {{2.0f, -1.0f, 0.5f, 1.0f}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    uint8_t dest[3][2] = {{9, 9}, {9, 9}, {9, 9}};
    ASSERT_TRUE(ConvertColorRows(TEXFMT_L8, RRect{0, 0, 1, 5}, dest, 2, 2, 2, colors, 2));
    EXPECT_EQ(dest[0][0], 255);
    EXPECT_EQ(dest[0][1], 9);
    EXPECT_EQ(dest[1][0], 0);
    EXPECT_EQ(dest[2][0], 9);
}

// ---- Holders -------------------------------------------------------------------------------------

TEST_F(DeviceTextureTest, HoldersCountReferences)
{
    Texture* t = Make(2, 2, TEXFMT_A8R8G8B8, 0);
    ASSERT_TRUE(t);
    {
        ResourceHolder<Texture> a(t);
        EXPECT_EQ(t->RefCount(), 2);
        ResourceHolder<Texture> b(a);
        EXPECT_EQ(t->RefCount(), 3);
        b = t; // the same object: nothing changes
        EXPECT_EQ(t->RefCount(), 3);
        b = nullptr;
        EXPECT_EQ(t->RefCount(), 2);
        a.Reset();
        EXPECT_EQ(a.Get(), nullptr);
        EXPECT_EQ(t->RefCount(), 1);
        a = t;
    }
    EXPECT_EQ(t->RefCount(), 1);
    Texture* held = t;
    SafeReleaseTexture(held);
    EXPECT_EQ(held, nullptr);
}

// ---- Loading -------------------------------------------------------------------------------------

TEST_F(DeviceTextureTest, ImagesLoadStraightIntoTextures)
{
    // Three levels in the file of a full chain of seven: the rest is filtered.
    fixtures::Bytes file = ColourDDS(64, 64, 3, 0x20);
    CBufferInputStream stream(file.data(), int(file.size()));
    Texture* t = renderer->CreateTextureFromImage("loaded", stream, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->RefCount(), 1);
    EXPECT_STREQ(t->GetName(), "loaded");
    EXPECT_EQ(t->GetNumLevels(), 7u);
    EXPECT_EQ(Texel(t, 0), 0x20202020u);
    EXPECT_EQ(Texel(t, 2), 0x22222222u);
    EXPECT_EQ(Texel(t, 6), 0x22222222u); // filtered from level 2
    t->Release();

    // A texture detail of 1 drops the top level: half as wide and high.
    CBufferInputStream again(file.data(), int(file.size()));
    manager->SetTextureDetail(1);
    t = renderer->CreateTextureFromImage("half", again, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 32u);
    EXPECT_EQ(t->GetHeight(), 32u);
    EXPECT_EQ(Texel(t, 0), 0x21212121u);
    t->Release();
    manager->SetTextureDetail(0);

    // A single level asked for: a texture of one level.
    CBufferInputStream single(file.data(), int(file.size()));
    t = renderer->CreateTextureFromImage("single", single, TEXFLAG_NOMIPMAPS);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetNumLevels(), 1u);
    EXPECT_EQ(Texel(t, 0), 0x20202020u);
    t->Release();

    // A cube texture is square: a cube asked for a taller image is refused
    // (the image's rows would not fit the faces).
    EXPECT_EQ(Make(4, 8, TEXFMT_A8R8G8B8, TEXFLAG_CUBE), nullptr);
    fixtures::TGAOptions tall;
    fixtures::Bytes tga = fixtures::MakeTGA(2, 6, fixtures::Bytes(2 * 6 * 4, 0x7E), tall);
    CBufferInputStream cubeStream(tga.data(), int(tga.size()));
    EXPECT_EQ(renderer->CreateTextureFromImage("tall", cubeStream, TEXFLAG_CUBE), nullptr);

    // A file that fails to decode leaves no texture behind.
    const uint resources = renderer->GetNumResources();
    fixtures::Bytes garbage(200, 0x11);
    CBufferInputStream broken(garbage.data(), int(garbage.size()));
    EXPECT_EQ(renderer->CreateTextureFromImage("broken", broken, 0), nullptr);
    EXPECT_EQ(renderer->GetNumResources(), resources);
}

TEST_F(DeviceTextureTest, BackgroundLoadsSwapIntoTheTexture)
{
    // A detail of 1 halves textures loaded in the background too.
    manager->SetTextureDetail(1);
    WriteData("sea.dds", ColourDDS(64, 32, 2, 0x60));
    Texture* sea = Texture::From(manager->CreateTextureFromFile("sea", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(sea);
    EXPECT_TRUE(sea->IsFlagSet(TEXFLAG_BORROWED));
    EXPECT_FALSE(sea->IsFlagSet(TEXFLAG_LOADED));
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(sea->GetWidth(), 32u);
    EXPECT_EQ(sea->GetHeight(), 16u);
    EXPECT_EQ(sea->GetNumLevels(), 1u); // one level was left in the image
    EXPECT_EQ(Texel(sea), 0x61616161u);
    EXPECT_TRUE(sea->IsLoaded());
    EXPECT_FALSE(sea->IsFlagSet(TEXFLAG_BORROWED));
    sea->Release();
    manager->SetTextureDetail(0);

    // A 16-bit TGA (outside the 32, 16 and 8-bit colour list) keeps its data.
    fixtures::TGAOptions o;
    o.depth = 16;
    WriteData("small.tga", fixtures::MakeTGA(2, 2, fixtures::Bytes(8, 0x3C), o));
    Texture* small =
        Texture::From(manager->CreateTextureFromFile("small", TEXFLAG_ONDEMAND | TEXFLAG_NOSIZELIMIT, 0, 0));
    ASSERT_TRUE(small);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    ASSERT_TRUE(small->IsLoaded());
    EXPECT_EQ(small->GetFormat(), TEXFMT_A1R5G5B5);
    EXPECT_EQ(small->GetWidth(), 2u);
    EXPECT_EQ(Texel(small) & 0xFFFF, 0x3C3Cu);
    small->Release();

    // A file that cannot be decoded keeps the placeholder.
    WriteData("bad.dds", fixtures::Bytes(200, 0x11));
    Texture* bad = Texture::From(manager->CreateTextureFromFile("bad", TEXFLAG_ONDEMAND, 2, 0));
    ASSERT_TRUE(bad);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_FALSE(bad->IsFlagSet(TEXFLAG_LOADED));
    EXPECT_EQ(Texel(bad), 0xFF7F7FFFu);
    bad->Release();
}
