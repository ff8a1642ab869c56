// The headless gfx9 device: adapters, resources and their bytes, the memory
// operations, reset, recording, the scripts, and the vendor GPU stand-ins.
#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"
#include "plat_gfx9_vendor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace plat::gfx9;

namespace {

struct Released {
    void operator()(Object* o) const
    {
        if (o)
            o->Release();
    }
};

class Gfx9Device : public ::testing::Test {
protected:
    void SetUp() override { Make(64, 32); }
    void TearDown() override
    {
        SafeRelease(m_pDevice);
        SetAdapterTable({});
    }

    void Make(uint32_t width, uint32_t height, uint32_t multiSample = 0)
    {
        SafeRelease(m_pDevice);
        System* system = CreateSystem(SDK_VERSION);
        ASSERT_NE(nullptr, system);
        PresentParameters p;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = FMT_A8R8G8B8;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = FMT_D24S8;
        p.multiSampleType = multiSample;
        ASSERT_EQ(OK,
                  system->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &m_pDevice));
        system->Release();
    }

    // Writes a pattern into a lockable surface and answers the rows written.
    static std::vector<uint8_t> Fill(Surface* s, uint8_t seed)
    {
        LockedRect locked;
        EXPECT_EQ(OK, s->LockRect(&locked, nullptr, 0));
        std::vector<uint8_t> rows;
        for (uint32_t y = 0; y < s->Rows(); ++y)
            for (uint32_t x = 0; x < s->RowBytes(); ++x) {
                uint8_t v = uint8_t(seed + 31 * y + 7 * x);
                static_cast<uint8_t*>(locked.bits)[size_t(y) * locked.pitch + x] = v;
                rows.push_back(v);
            }
        s->UnlockRect();
        return rows;
    }
    // The rows of a surface without the padding at their ends.
    static std::vector<uint8_t> Rows(const Surface* s)
    {
        std::vector<uint8_t> rows;
        for (uint32_t y = 0; y < s->Rows(); ++y)
            rows.insert(rows.end(), s->Bits() + size_t(y) * s->Pitch(),
                        s->Bits() + size_t(y) * s->Pitch() + s->RowBytes());
        return rows;
    }
    static uint32_t Pixel(const Surface* s, uint32_t x, uint32_t y)
    {
        uint32_t v;
        std::memcpy(&v, s->Bits() + size_t(y) * s->Pitch() + size_t(x) * 4, 4);
        return v;
    }
    Surface* SysMem(uint32_t w, uint32_t h, uint32_t format = FMT_A8R8G8B8)
    {
        Surface* s = nullptr;
        EXPECT_EQ(OK, m_pDevice->CreateOffscreenPlainSurface(w, h, format, POOL_SYSTEMMEM, &s, nullptr));
        return s;
    }
    Surface* Target(uint32_t w, uint32_t h, uint32_t multiSample = 0)
    {
        Surface* s = nullptr;
        EXPECT_EQ(OK, m_pDevice->CreateRenderTarget(w, h, FMT_A8R8G8B8, multiSample, 0, false, &s, nullptr));
        return s;
    }

    Device* m_pDevice = nullptr;
};

// A minimal blob of the kind the shader compiler emits, without a name.
std::vector<uint32_t> BareBlob(uint32_t version)
{
    return {version, 0x0000FFFF};
}

TEST_F(Gfx9Device, TwoAdaptersAndEveryResourceKindKeepTheirBytes)
{
    AdapterConfig first = DefaultAdapter();
    AdapterConfig second = DefaultAdapter();
    std::strcpy(second.identifier.description, "second adapter");
    second.identifier.vendorId = 0x10DE;
    second.desktop = {1280, 1024, 60, FMT_X8R8G8B8};
    second.caps.maxPointSize = 256.0f;
    SetAdapterTable({first, second});
    System* system = CreateSystem(SDK_VERSION);
    ASSERT_NE(nullptr, system);
    ASSERT_EQ(2u, system->GetAdapterCount());
    AdapterIdentifier id;
    ASSERT_EQ(OK, system->GetAdapterIdentifier(1, 0, &id));
    EXPECT_STREQ("second adapter", id.description);
    EXPECT_EQ(0x10DEu, id.vendorId);
    EXPECT_EQ(ERR_INVALIDCALL, system->GetAdapterIdentifier(2, 0, &id));
    DisplayMode mode;
    ASSERT_EQ(OK, system->GetAdapterDisplayMode(1, &mode));
    EXPECT_EQ(1280u, mode.width);
    EXPECT_EQ(12u, system->GetAdapterModeCount(0, FMT_X8R8G8B8));
    EXPECT_EQ(0u, system->GetAdapterModeCount(0, FMT_A2R10G10B10));
    EXPECT_EQ(OK, system->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_A8R8G8B8, FMT_D24S8));
    EXPECT_EQ(OK,
              system->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE, FMT_R32F));
    EXPECT_EQ(ERR_NOTAVAILABLE,
              system->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE, FMT_DXT1));
    uint32_t qualities = 0;
    EXPECT_EQ(OK, system->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_A8R8G8B8, true, 4, &qualities));
    EXPECT_EQ(ERR_NOTAVAILABLE,
              system->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_A8R8G8B8, true, 3, &qualities));
    Caps caps;
    ASSERT_EQ(OK, system->GetDeviceCaps(1, DEVTYPE_HAL, &caps));
    EXPECT_EQ(256.0f, caps.maxPointSize);
    EXPECT_EQ(0xFFFE0300u, caps.vertexShaderVersion);
    EXPECT_TRUE(caps.caps2 & CAPS2_CANAUTOGENMIPMAP);

    PresentParameters p;
    p.backBufferWidth = 320;
    p.backBufferHeight = 200;
    p.backBufferFormat = FMT_A8R8G8B8;
    p.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
    Device* device = nullptr;
    ASSERT_EQ(OK, system->CreateDevice(1, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    system->Release();
    Caps deviceCaps;
    device->GetDeviceCaps(&deviceCaps);
    EXPECT_EQ(1u, deviceCaps.adapterOrdinal);

    auto lockWriteRead = [](Surface* s, uint8_t seed) {
        std::vector<uint8_t> written = Fill(s, seed);
        LockedRect locked;
        ASSERT_EQ(OK, s->LockRect(&locked, nullptr, LOCK_READONLY));
        for (uint32_t y = 0; y < s->Rows(); ++y)
            ASSERT_EQ(0, std::memcmp(written.data() + size_t(y) * s->RowBytes(),
                                     static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, s->RowBytes()));
        s->UnlockRect();
    };
    device->SetPitchPadding(12);

    Texture* texture = nullptr;
    ASSERT_EQ(OK, device->CreateTexture(16, 8, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(5u, texture->GetLevelCount());
    for (uint32_t level = 0; level < 5; ++level)
        lockWriteRead(texture->PeekLevel(0, level), uint8_t(level));
    EXPECT_EQ(16u * 4 + 12, texture->PeekLevel(0, 0)->Pitch());

    CubeTexture* cube = nullptr;
    ASSERT_EQ(OK, device->CreateCubeTexture(8, 2, 0, FMT_DXT1, POOL_MANAGED, &cube, nullptr));
    EXPECT_EQ(2u, cube->GetLevelCount());
    EXPECT_EQ(2u, cube->PeekLevel(5, 0)->Rows()); // 8x8 in 4x4 blocks
    EXPECT_EQ(16u, cube->PeekLevel(5, 0)->RowBytes());
    EXPECT_EQ(1u, cube->PeekLevel(5, 1)->Rows());
    for (uint32_t face = 0; face < 6; ++face)
        lockWriteRead(cube->PeekLevel(face, 0), uint8_t(face * 40));

    Texture* noAutoMips = nullptr; // R32F cannot generate mipmaps: made without them
    ASSERT_EQ(OK, device->CreateTexture(8, 8, 0, USAGE_AUTOGENMIPMAP, FMT_R32F, POOL_MANAGED, &noAutoMips, nullptr));
    EXPECT_EQ(1u, noAutoMips->GetLevelCount());
    EXPECT_EQ(0u, noAutoMips->GetUsage());
    noAutoMips->Release();
    Texture* autoMips = nullptr;
    ASSERT_EQ(OK,
              device->CreateTexture(64, 64, 0, USAGE_AUTOGENMIPMAP, FMT_A8R8G8B8, POOL_MANAGED, &autoMips, nullptr));
    EXPECT_EQ(1u, autoMips->GetLevelCount());

    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(OK, device->CreateVertexBuffer(96, USAGE_WRITEONLY, 0, POOL_MANAGED, &vb, nullptr));
    ASSERT_EQ(OK, device->CreateIndexBuffer(24, 0, FMT_INDEX16, POOL_MANAGED, &ib, nullptr));
    for (Buffer* b : {static_cast<Buffer*>(vb), static_cast<Buffer*>(ib)}) {
        void* data = nullptr;
        ASSERT_EQ(OK, b->Lock(4, 8, &data, 0));
        std::memcpy(data, "ABCDEFGH", 8);
        ASSERT_EQ(OK, b->Unlock());
        ASSERT_EQ(OK, b->Lock(0, 0, &data, LOCK_READONLY));
        EXPECT_EQ(0, std::memcmp(static_cast<uint8_t*>(data) + 4, "ABCDEFGH", 8));
        b->Unlock();
        EXPECT_EQ(ERR_INVALIDCALL, b->Lock(b->GetSize() - 4, 8, &data, 0)); // past the end
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(ERR_INVALIDCALL, b->Unlock());
    }

    Surface* target = nullptr;
    ASSERT_EQ(OK, device->CreateRenderTarget(32, 16, FMT_A8R8G8B8, 0, 0, true, &target, nullptr));
    lockWriteRead(target, 3);
    Surface* depth = nullptr;
    ASSERT_EQ(OK, device->CreateDepthStencilSurface(32, 16, FMT_D24S8, 0, 0, false, &depth, nullptr));
    LockedRect locked;
    EXPECT_EQ(ERR_INVALIDCALL, depth->LockRect(&locked, nullptr, 0));
    Surface* plain = nullptr;
    ASSERT_EQ(OK, device->CreateOffscreenPlainSurface(8, 8, FMT_L8, POOL_SYSTEMMEM, &plain, nullptr));
    lockWriteRead(plain, 9);
    PresentParameters extra;
    extra.backBufferWidth = 40;
    extra.backBufferHeight = 30;
    extra.backBufferFormat = FMT_A8R8G8B8;
    SwapChain* chain = nullptr;
    ASSERT_EQ(OK, device->CreateAdditionalSwapChain(&extra, &chain));
    Surface* chainBack = nullptr;
    ASSERT_EQ(OK, chain->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &chainBack));
    EXPECT_EQ(40u, chainBack->GetWidth());
    chainBack->Release();
    EXPECT_EQ(OK, chain->Present(nullptr, nullptr, nullptr, 0));
    Query* query = nullptr;
    ASSERT_EQ(OK, device->CreateQuery(QUERYTYPE_OCCLUSION, &query));
    const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}, DECL_END()};
    VertexDeclaration* declaration = nullptr;
    ASSERT_EQ(OK, device->CreateVertexDeclaration(elements, &declaration));
    uint32_t count = 0;
    declaration->GetDeclaration(nullptr, &count);
    EXPECT_EQ(2u, count);
    std::vector<uint32_t> vsBlob = BareBlob(0xFFFE0300), psBlob = BareBlob(0xFFFF0300);
    VertexShader* vs = nullptr;
    PixelShader* ps = nullptr;
    ASSERT_EQ(OK, device->CreateVertexShader(vsBlob.data(), 8, &vs));
    ASSERT_EQ(OK, device->CreatePixelShader(psBlob.data(), 8, &ps));

    // Every object counts until released; the device lists none as leaked.
    Object* objects[] = {texture, cube, autoMips, vb, ib, target, depth, plain, chain, query, declaration, vs, ps};
    const uint32_t live = device->GetLiveObjectCount();
    for (Object* o : objects)
        o->Release();
    EXPECT_EQ(live - 14, device->GetLiveObjectCount()); // the swap chain takes its back buffer along
    System* owner = device->GetSystem();
    owner->AddRef();
    device->Release();
    EXPECT_TRUE(owner->GetLeakReport().empty());
    owner->Release();
}

TEST_F(Gfx9Device, MemoryOperationsGiveExactBytesWithAPaddedPitch)
{
    m_pDevice->SetPitchPadding(20);
    std::unique_ptr<Surface, Released> source(SysMem(8, 4)), readBack(SysMem(8, 4)), target(Target(8, 4)),
        copy(Target(8, 4)), small(Target(4, 2));
    ASSERT_TRUE(source && readBack && target && copy && small);
    EXPECT_EQ(8u * 4 + 20, target->Pitch());

    // UpdateSurface then GetRenderTargetData gives the bytes back.
    std::vector<uint8_t> pattern = Fill(source.get(), 11);
    ASSERT_EQ(OK, m_pDevice->UpdateSurface(source.get(), nullptr, target.get(), nullptr));
    ASSERT_EQ(OK, m_pDevice->GetRenderTargetData(target.get(), readBack.get()));
    EXPECT_EQ(pattern, Rows(readBack.get()));

    // A sub-rectangle lands at the point given, nothing else moves.
    const Rect part = {2, 1, 5, 3};
    const Point at = {0, 2};
    std::vector<uint8_t> before = Rows(target.get());
    ASSERT_EQ(OK, m_pDevice->UpdateSurface(source.get(), &part, target.get(), &at));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool moved = y >= 2 && x < 3;
            uint32_t expect = moved ? Pixel(source.get(), x + 2, y - 1) : [&] {
                uint32_t v;
                std::memcpy(&v, before.data() + (size_t(y) * 8 + x) * 4, 4);
                return v;
            }();
            ASSERT_EQ(expect, Pixel(target.get(), x, y)) << x << "," << y;
        }

    // Clear: colour in two rectangles, the rest untouched.
    before = Rows(target.get());
    ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, target.get()));
    const Rect rects[] = {{0, 0, 2, 1}, {6, 3, 9, 9}}; // the second is clipped to the target
    ASSERT_EQ(OK, m_pDevice->Clear(2, rects, CLEAR_TARGET, 0x11223344, 1.0f, 0));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool cleared = (y == 0 && x < 2) || (y == 3 && x >= 6);
            uint32_t old;
            std::memcpy(&old, before.data() + (size_t(y) * 8 + x) * 4, 4);
            ASSERT_EQ(cleared ? 0x11223344u : old, Pixel(target.get(), x, y)) << x << "," << y;
        }
    // Padding bytes are never written.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t b = 32; b < target->Pitch(); ++b)
            ASSERT_EQ(0, target->Bits()[size_t(y) * target->Pitch() + b]);

    // ColorFill a rectangle of another target.
    const Rect fill = {1, 1, 3, 2};
    ASSERT_EQ(OK, m_pDevice->ColorFill(copy.get(), &fill, 0xFF00FF00));
    EXPECT_EQ(0xFF00FF00u, Pixel(copy.get(), 1, 1));
    EXPECT_EQ(0xFF00FF00u, Pixel(copy.get(), 2, 1));
    EXPECT_EQ(0u, Pixel(copy.get(), 3, 1));
    EXPECT_EQ(0u, Pixel(copy.get(), 1, 0));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->ColorFill(source.get(), nullptr, 0)); // system memory

    // StretchRect: same size copies exactly, half size takes the nearest texels.
    ASSERT_EQ(OK, m_pDevice->StretchRect(target.get(), nullptr, copy.get(), nullptr, 0));
    EXPECT_EQ(Rows(target.get()), Rows(copy.get()));
    ASSERT_EQ(OK, m_pDevice->StretchRect(target.get(), nullptr, small.get(), nullptr, 0));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            ASSERT_EQ(Pixel(target.get(), 2 * x + 1, 2 * y + 1), Pixel(small.get(), x, y));

    // Wrong sizes, formats and pools are refused.
    std::unique_ptr<Surface, Released> other(SysMem(4, 4));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->GetRenderTargetData(target.get(), other.get()));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->GetRenderTargetData(target.get(), copy.get()));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->UpdateSurface(target.get(), nullptr, copy.get(), nullptr));
    const Point outside = {6, 0};
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->UpdateSurface(source.get(), &part, target.get(), &outside));
}

TEST_F(Gfx9Device, MultisampledTargetsResolveOnlyThroughStretchRect)
{
    std::unique_ptr<Surface, Released> msaa(Target(8, 8, 4)), resolved(Target(8, 8)), readBack(SysMem(8, 8));
    ASSERT_TRUE(msaa && resolved && readBack);
    LockedRect locked;
    EXPECT_EQ(ERR_INVALIDCALL, msaa->LockRect(&locked, nullptr, 0)); // never lockable
    ASSERT_EQ(OK, m_pDevice->ColorFill(msaa.get(), nullptr, 0x80402010));
    const Rect corner = {0, 0, 2, 2};
    ASSERT_EQ(OK, m_pDevice->ColorFill(msaa.get(), &corner, 0xFFFFFFFF));

    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->GetRenderTargetData(msaa.get(), readBack.get()));
    ASSERT_EQ(OK, m_pDevice->StretchRect(msaa.get(), nullptr, resolved.get(), nullptr, 0));
    ASSERT_EQ(OK, m_pDevice->GetRenderTargetData(resolved.get(), readBack.get()));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(readBack.get(), 1, 1));
    EXPECT_EQ(0x80402010u, Pixel(readBack.get(), 2, 2));
    EXPECT_EQ(0x80402010u, Pixel(readBack.get(), 7, 7));
    // A resolve does not stretch.
    std::unique_ptr<Surface, Released> half(Target(4, 4));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->StretchRect(msaa.get(), nullptr, half.get(), nullptr, 0));
}

// A copy or fill that would write what the surface holds already writes
// nothing (its content stamp stays), and every change to either side since
// is copied again.
TEST_F(Gfx9Device, RepeatedCopiesAndFillsWriteOnlyWhatChanged)
{
    Surface* backBuffer = nullptr;
    ASSERT_EQ(OK, m_pDevice->GetRenderTarget(0, &backBuffer));
    std::unique_ptr<Surface, Released> held(backBuffer), upload(SysMem(8, 4)), source(Target(8, 4)),
        copy(Target(8, 4)), other(Target(8, 4));
    ASSERT_TRUE(upload && source && copy && other);
    ASSERT_EQ(OK, m_pDevice->ColorFill(other.get(), nullptr, 0x13579BDF));
    Fill(upload.get(), 3);
    ASSERT_EQ(OK, m_pDevice->UpdateSurface(upload.get(), nullptr, source.get(), nullptr));
    ASSERT_EQ(OK, m_pDevice->StretchRect(source.get(), nullptr, copy.get(), nullptr, 0));
    uint64_t stamp = copy->GetContentStamp();
    ASSERT_EQ(OK, m_pDevice->StretchRect(source.get(), nullptr, copy.get(), nullptr, 0));
    EXPECT_EQ(stamp, copy->GetContentStamp());
    EXPECT_EQ(Rows(source.get()), Rows(copy.get()));

    const Rect corner = {0, 0, 3, 2};
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"source cleared",
         [&] {
             ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, source.get()));
             ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_TARGET, 0xAABBCCDD, 1.0f, 0));
         }},
        {"source filled in part", [&] { ASSERT_EQ(OK, m_pDevice->ColorFill(source.get(), &corner, 0x01020304)); }},
        {"source updated",
         [&] {
             Fill(upload.get(), 90);
             ASSERT_EQ(OK, m_pDevice->UpdateSurface(upload.get(), nullptr, source.get(), nullptr));
         }},
        {"source written directly", [&] { source->Bits()[5] ^= 0xFF; }},
        {"copy filled", [&] { ASSERT_EQ(OK, m_pDevice->ColorFill(copy.get(), nullptr, 0x7F7F7F7F)); }},
        {"copy written directly", [&] { copy->Bits()[9] ^= 0x10; }},
        {"part of another surface copied in",
         [&] { ASSERT_EQ(OK, m_pDevice->StretchRect(other.get(), &corner, copy.get(), &corner, 0)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        ASSERT_EQ(OK, m_pDevice->StretchRect(source.get(), nullptr, copy.get(), nullptr, 0));
        EXPECT_EQ(Rows(source.get()), Rows(copy.get()));
        EXPECT_NE(stamp, copy->GetContentStamp());
        stamp = copy->GetContentStamp();
    }

    // A fill repeated writes nothing; a write since is filled over again.
    ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, copy.get()));
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_TARGET, 0x55667788, 1.0f, 0));
    stamp = copy->GetContentStamp();
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_TARGET, 0x55667788, 1.0f, 0));
    EXPECT_EQ(stamp, copy->GetContentStamp());
    copy->Bits()[0] = 0;
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_TARGET, 0x55667788, 1.0f, 0));
    EXPECT_EQ(0x55667788u, Pixel(copy.get(), 0, 0));
    ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, backBuffer));

    // A source made after the last one went (it may take its memory) is
    // still copied.
    source.reset();
    std::unique_ptr<Surface, Released> next(Target(8, 4));
    ASSERT_TRUE(next);
    ASSERT_EQ(OK, m_pDevice->ColorFill(next.get(), nullptr, 0x0BADF00D));
    ASSERT_EQ(OK, m_pDevice->StretchRect(next.get(), nullptr, copy.get(), nullptr, 0));
    EXPECT_EQ(Rows(next.get()), Rows(copy.get()));
}

TEST_F(Gfx9Device, ClearWritesDepthAndStencilSeparately)
{
    Surface* depth = m_pDevice->PeekDepthStencil();
    ASSERT_NE(nullptr, depth);
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 0x5A));
    EXPECT_EQ(0xFFFFFF5Au, Pixel(depth, 0, 0));
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.0f, 0));
    EXPECT_EQ(0x0000005Au, Pixel(depth, 63, 31)); // stencil kept
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_STENCIL, 0, 0.0f, 7));
    EXPECT_EQ(0x00000007u, Pixel(depth, 5, 5));
    // The viewport bounds a clear.
    const Viewport view = {0, 0, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(OK, m_pDevice->SetViewport(&view));
    ASSERT_EQ(OK, m_pDevice->Clear(0, nullptr, CLEAR_TARGET, 0xABCDEF01, 1.0f, 0));
    Surface* back = m_pDevice->PeekBackBuffer();
    EXPECT_EQ(0xABCDEF01u, Pixel(back, 3, 3));
    EXPECT_EQ(0u, Pixel(back, 4, 0));
    // Engine-style flags (1 depth, 2 stencil, 4 colour) are not the device's: 1 is the target.
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->Clear(0, nullptr, 8, 0, 1.0f, 0));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.5f, 0));
    m_pDevice->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0));
}

TEST_F(Gfx9Device, ResetWaitsForDefaultPoolObjectsAndKeepsManagedContents)
{
    Texture* managed = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &managed, nullptr));
    std::vector<uint8_t> bytes = Fill(managed->PeekLevel(0, 0), 77);
    Surface* target = Target(16, 16);
    ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, target));
    ASSERT_EQ(OK, m_pDevice->SetTexture(0, managed));

    PresentParameters p = m_pDevice->PeekPresentParameters();
    p.backBufferWidth = 128;
    EXPECT_EQ(int32_t(0x8876086C), m_pDevice->Reset(&p));
    EXPECT_EQ(ERR_DEVICENOTRESET, m_pDevice->TestCooperativeLevel());
    target->Release();
    ASSERT_EQ(OK, m_pDevice->Reset(&p));
    EXPECT_EQ(OK, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(128u, m_pDevice->PeekBackBuffer()->GetWidth());
    EXPECT_EQ(128u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(nullptr, m_pDevice->PeekTexture(0)); // state back to its defaults
    EXPECT_EQ(bytes, Rows(managed->PeekLevel(0, 0)));
    // Holding the back buffer blocks a reset too.
    Surface* back = nullptr;
    m_pDevice->GetBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->Reset(&p));
    back->Release();
    EXPECT_EQ(OK, m_pDevice->Reset(&p));
    managed->Release();
}

TEST_F(Gfx9Device, LostDeviceFollowsItsScript)
{
    m_pDevice->ScriptCooperativeLevel({ERR_DEVICELOST, ERR_DEVICELOST, ERR_DEVICENOTRESET});
    PresentParameters p = m_pDevice->PeekPresentParameters();
    EXPECT_EQ(ERR_DEVICELOST, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(ERR_DEVICELOST, m_pDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERR_DEVICELOST, m_pDevice->Reset(&p));
    EXPECT_EQ(ERR_DEVICELOST, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(ERR_DEVICENOTRESET, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(ERR_DEVICELOST, m_pDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERR_DEVICENOTRESET, m_pDevice->TestCooperativeLevel()); // the script is used up: the state stays
    EXPECT_EQ(OK, m_pDevice->Reset(&p));
    EXPECT_EQ(OK, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(OK, m_pDevice->Present(nullptr, nullptr, nullptr, nullptr));
    m_pDevice->FailCreate(CreateKind::Reset, 1, ERR_DRIVERINTERNALERROR);
    EXPECT_EQ(ERR_DRIVERINTERNALERROR, m_pDevice->Reset(&p));
    EXPECT_EQ(ERR_DEVICENOTRESET, m_pDevice->TestCooperativeLevel());
    EXPECT_EQ(OK, m_pDevice->Reset(&p));
}

class Gfx9Drawing : public Gfx9Device {
protected:
    void SetUp() override
    {
        Gfx9Device::SetUp();
        const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},
                                          {1, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_TEXCOORD, 1},
                                          DECL_END()};
        ASSERT_EQ(OK, m_pDevice->CreateVertexDeclaration(elements, &m_pDeclaration));
        ASSERT_EQ(OK, m_pDevice->CreateVertexBuffer(12 * 8, 0, 0, POOL_MANAGED, &m_pVertices, nullptr));
        ASSERT_EQ(OK, m_pDevice->CreateVertexBuffer(16 * 8, 0, 0, POOL_MANAGED, &m_pInstances, nullptr));
        ASSERT_EQ(OK, m_pDevice->CreateIndexBuffer(12, 0, FMT_INDEX16, POOL_MANAGED, &m_pIndices, nullptr));
        void* data;
        m_pIndices->Lock(0, 0, &data, 0);
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        std::memcpy(data, indices, sizeof(indices));
        m_pIndices->Unlock();
        // Shaders from the compiler stand-in, named by their blobs.
        const ShaderMacro macros[] = {{"SKIN", "1"}, {nullptr, nullptr}};
        const char source[] = "main\n";
        plat::gfx9::Blob* vs = nullptr;
        plat::gfx9::Blob* ps = nullptr;
        ASSERT_EQ(OK, CompileShader(source, 5, macros, nullptr, "main", "vs_3_0", 0, &vs, nullptr, "vs_draw"));
        ASSERT_EQ(OK, CompileShader(source, 5, nullptr, nullptr, "main", "ps_3_0", 0, &ps, nullptr, "ps_draw"));
        ASSERT_EQ(OK, m_pDevice->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), &m_pVS));
        ASSERT_EQ(OK, m_pDevice->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), &m_pPS));
        vs->Release();
        ps->Release();
        m_pDevice->SetVertexDeclaration(m_pDeclaration);
        m_pDevice->SetStreamSource(0, m_pVertices, 0, 12);
        m_pDevice->SetStreamSource(1, m_pInstances, 0, 16);
        m_pDevice->SetIndices(m_pIndices);
    }
    void TearDown() override
    {
        for (Object* o :
             std::initializer_list<Object*>{m_pDeclaration, m_pVertices, m_pInstances, m_pIndices, m_pVS, m_pPS})
            o->Release();
        Gfx9Device::TearDown();
    }
    VertexDeclaration* m_pDeclaration = nullptr;
    VertexBuffer* m_pVertices = nullptr;
    VertexBuffer* m_pInstances = nullptr;
    IndexBuffer* m_pIndices = nullptr;
    VertexShader* m_pVS = nullptr;
    PixelShader* m_pPS = nullptr;
};

// The device takes shaders at once and translates each at the first draw
// that binds it: made shaders are counted as made, a shader only set counts
// as bound once a draw uses it, and a second draw binds nothing new.
TEST_F(Gfx9Drawing, AShaderIsTranslatedByTheFirstDrawThatBindsIt)
{
    const Counters& counts = m_pDevice->GetCounters();
    EXPECT_EQ(2u, counts.shadersMade);
    EXPECT_EQ(0u, counts.shadersBound);
    EXPECT_FALSE(m_pVS->IsBound());
    m_pDevice->SetVertexShader(m_pVS);
    m_pDevice->SetPixelShader(m_pPS);
    EXPECT_EQ(0u, counts.shadersBound);
    ASSERT_EQ(OK, m_pDevice->BeginScene());
    // A draw the device refuses binds nothing.
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 0));
    EXPECT_EQ(0u, counts.shadersBound);
    m_pDevice->SetSnapshotCapacity(2);
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_EQ(2u, counts.shadersBound);
    EXPECT_TRUE(m_pVS->IsBound());
    EXPECT_TRUE(m_pPS->IsBound());
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_EQ(2u, counts.shadersBound);
    // What the translation read: the names of the blobs.
    const std::vector<const DrawSnapshot*> shots = m_pDevice->GetSnapshots();
    ASSERT_EQ(2u, shots.size());
    EXPECT_EQ("vs_draw[SKIN=1]", shots[0]->vertexShaderLabel);
    EXPECT_EQ("ps_draw[]", shots[0]->pixelShaderLabel);
    ASSERT_EQ(OK, m_pDevice->EndScene());
}

// Each draw the device takes counts for the shaders it drew with, by their
// names (the macros apart); a refused draw counts for none.
TEST_F(Gfx9Drawing, DrawsAreCountedForTheirShadersByName)
{
    m_pDevice->SetVertexShader(m_pVS);
    m_pDevice->SetPixelShader(m_pPS);
    ASSERT_EQ(OK, m_pDevice->BeginScene());
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 0));
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 1));
    m_pDevice->SetPixelShader(nullptr);
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 1));
    ASSERT_EQ(OK, m_pDevice->EndScene());
    EXPECT_EQ(3u, m_pVS->GetDrawCount());
    EXPECT_EQ(2u, m_pPS->GetDrawCount());
    const struct {
        ObjectKind kind;
        const char* name;
        uint64_t draws;
    } cases[] = {{ObjectKind::VertexShader, "vs_draw", 3},  {ObjectKind::PixelShader, "ps_draw", 2},
                 {ObjectKind::PixelShader, "vs_draw", 0},   {ObjectKind::VertexShader, "vs_draw[SKIN=1]", 0},
                 {ObjectKind::VertexShader, "vs", 0},       {ObjectKind::Texture, "vs_draw", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.draws, m_pDevice->CountShaderDraws(c.kind, c.name)) << c.name;
}

TEST_F(Gfx9Drawing, EveryCallIsLoggedAndDrawsKeepSnapshots)
{
    m_pDevice->SetCallLogCapacity(64);
    m_pDevice->SetSnapshotCapacity(4);
    ASSERT_EQ(OK, m_pDevice->SetRenderState(RS_CULLMODE, 1));
    ASSERT_EQ(OK, m_pDevice->SetRenderState(RS_CULLMODE, 1)); // no cache: sent again
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetRenderState(6, 1));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetRenderState(196, 1));
    ASSERT_EQ(OK, m_pDevice->SetSamplerState(VERTEXTEXTURESAMPLER0 + 3, SAMP_MINFILTER, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetSamplerState(16, SAMP_MINFILTER, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetSamplerState(0, 11, 2));
    m_pDevice->SetVertexShader(m_pVS);
    m_pDevice->SetPixelShader(m_pPS);
    const float c32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(OK, m_pDevice->SetVertexShaderConstantF(32, c32, 2));
    const float top[4] = {9, 9, 9, 9};
    ASSERT_EQ(OK, m_pDevice->SetPixelShaderConstantF(223, top, 1));
    const int32_t yes = 1;
    ASSERT_EQ(OK, m_pDevice->SetVertexShaderConstantB(15, &yes, 1));
    ASSERT_EQ(OK, m_pDevice->BeginScene());
    ASSERT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));

    std::vector<CallRecord> log = m_pDevice->GetCallLog();
    int cull = 0;
    for (const CallRecord& c : log)
        if (c.call == Call::SetRenderState && c.args[0] == RS_CULLMODE && c.args[1] == 1 && c.result == OK)
            ++cull;
    EXPECT_EQ(2, cull);
    EXPECT_EQ(Call::DrawIndexedPrimitive, log.back().call);
    EXPECT_EQ(2u, log.back().args[5]);

    std::vector<const DrawSnapshot*> snaps = m_pDevice->GetSnapshots();
    ASSERT_EQ(1u, snaps.size());
    const DrawSnapshot& s = *snaps[0];
    EXPECT_EQ(m_pVS->GetId(), s.vertexShader);
    EXPECT_EQ(m_pPS->GetId(), s.pixelShader);
    EXPECT_EQ("vs_draw[SKIN=1]", s.vertexShaderLabel);
    EXPECT_EQ("ps_draw[]", s.pixelShaderLabel);
    EXPECT_EQ(5.0f, s.vsFloat[33][0]);
    EXPECT_EQ(9.0f, s.psFloat[223][3]);
    EXPECT_EQ(1, s.vsBool[15]);
    EXPECT_EQ(1u, s.renderStates[RS_CULLMODE]);
    EXPECT_EQ(2u, s.samplerStates[PIXEL_SAMPLERS + 3][SAMP_MINFILTER]);
    EXPECT_EQ(m_pIndices->GetId(), s.indexBuffer);
    EXPECT_EQ(m_pInstances->GetId(), s.streams[1].buffer);
    EXPECT_EQ(m_pDeclaration->GetId(), s.declaration);
    EXPECT_EQ(2u, m_pDevice->GetCounters().primitives);

    // Writes past the register files are refused and flagged.
    const float many[8] = {};
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetVertexShaderConstantF(255, many, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetPixelShaderConstantF(223, many, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetPixelShaderConstantB(16, &yes, 1));
    EXPECT_EQ(3u, m_pDevice->CountFlags(Flag::ConstantRange));
    std::vector<FlagRecord> flags = m_pDevice->GetFlags();
    bool named = false;
    for (const FlagRecord& f : flags)
        named |= std::string(f.text).find("past VS c255") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(0.0f, m_pDevice->PeekVertexConstant(255)[0]); // nothing written
}

TEST_F(Gfx9Drawing, DrawRulesAreEnforced)
{
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1)); // outside a scene
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::OutsideScene));
    ASSERT_EQ(OK, m_pDevice->BeginScene());
    EXPECT_EQ(OK, m_pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));

    // Instancing only with indexed draws.
    ASSERT_EQ(OK, m_pDevice->SetStreamSourceFreq(0, STREAMSOURCE_INDEXEDDATA | 4));
    ASSERT_EQ(OK, m_pDevice->SetStreamSourceFreq(1, STREAMSOURCE_INSTANCEDATA | 1));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::InstancedDraw));
    EXPECT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetStreamSourceFreq(0, STREAMSOURCE_INSTANCEDATA | 1));
    ASSERT_EQ(OK,
              m_pDevice->SetStreamSourceFreq(0, STREAMSOURCE_INDEXEDDATA | 9)); // 9 instances of 16 bytes: too many
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::DrawRange));
    m_pDevice->SetStreamSourceFreq(0, 1);
    m_pDevice->SetStreamSourceFreq(1, 1);

    // Ranges: vertices and indices past their buffers, indices outside the range named.
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 6, 1));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 4, 1));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 3, 0, 2)); // index 3
    EXPECT_EQ(OK, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 5, 0, 4, 0, 2));

    // DrawPrimitiveUP leaves stream 0 unbound.
    const float user[3 * 3] = {};
    m_pDevice->SetStreamSource(1, nullptr, 0, 0);
    const VertexElement one[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}, DECL_END()};
    VertexDeclaration* single = nullptr;
    m_pDevice->CreateVertexDeclaration(one, &single);
    m_pDevice->SetVertexDeclaration(single);
    EXPECT_EQ(OK, m_pDevice->DrawPrimitiveUP(PT_TRIANGLELIST, 1, user, 12));
    EXPECT_EQ(0u, m_pDevice->PeekStream(0).buffer);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::UnboundInput));
    single->Release();

    // SetRenderTarget(0) resets the viewport to the whole target.
    const Viewport small = {1, 1, 8, 8, 0.25f, 0.5f};
    ASSERT_EQ(OK, m_pDevice->SetViewport(&small));
    Surface* target = Target(20, 10);
    ASSERT_EQ(OK, m_pDevice->SetRenderTarget(0, target));
    EXPECT_EQ(20u, m_pDevice->PeekViewport().width);
    EXPECT_EQ(0u, m_pDevice->PeekViewport().x);
    EXPECT_EQ(1.0f, m_pDevice->PeekViewport().maxZ);
    const Viewport tooWide = {0, 0, 21, 10, 0.0f, 1.0f};
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetViewport(&tooWide));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetRenderTarget(0, nullptr));
    m_pDevice->SetRenderTarget(0, m_pDevice->PeekBackBuffer());
    target->Release();
    ASSERT_EQ(OK, m_pDevice->EndScene());
}

TEST_F(Gfx9Drawing, RecordsStayBoundedOverManyFrames)
{
    m_pDevice->SetCallLogCapacity(100);
    m_pDevice->SetSnapshotCapacity(8);
    for (int frame = 0; frame < 300; ++frame) {
        m_pDevice->BeginScene();
        for (int draw = 0; draw < 5; ++draw) {
            const float c[4] = {float(frame), float(draw), 0, 0};
            m_pDevice->SetVertexShaderConstantF(0, c, 1);
            m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        m_pDevice->EndScene();
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(100u, m_pDevice->GetCallLog().size());
    std::vector<const DrawSnapshot*> snaps = m_pDevice->GetSnapshots();
    ASSERT_EQ(8u, snaps.size());
    EXPECT_EQ(299.0f, snaps.back()->vsFloat[0][0]); // the newest last
    EXPECT_EQ(4.0f, snaps.back()->vsFloat[0][1]);
    EXPECT_EQ(298.0f, snaps.front()->vsFloat[0][0]);
    EXPECT_EQ(5u, m_pDevice->GetLastFrameCounters().calls[uint32_t(Call::DrawIndexedPrimitive)]);
    EXPECT_EQ(10u, m_pDevice->GetLastFrameCounters().primitives);
    EXPECT_EQ(1500u, m_pDevice->GetCallCount(Call::DrawIndexedPrimitive));
}

TEST_F(Gfx9Device, StateSettersKeepWhatTheyAreSent)
{
    // Render states read back as sent; the defaults are the device's own.
    uint32_t value = 0;
    EXPECT_EQ(OK, m_pDevice->GetRenderState(RS_COLORWRITEENABLE, &value));
    EXPECT_EQ(0xFu, value);
    EXPECT_EQ(1u, m_pDevice->PeekRenderState(RS_ZENABLE)); // there is an automatic depth buffer
    m_pDevice->SetRenderState(RS_POINTSPRITEENABLE, 1);
    EXPECT_EQ(OK, m_pDevice->GetRenderState(RS_POINTSPRITEENABLE, &value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->GetRenderState(200, &value));
    // Vertex textures go to samplers 257 to 260; system-memory textures are refused.
    Texture* managed = nullptr;
    Texture* system = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, 0, FMT_R32F, POOL_MANAGED, &managed, nullptr));
    ASSERT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, 0, FMT_R32F, POOL_SYSTEMMEM, &system, nullptr));
    EXPECT_EQ(OK, m_pDevice->SetTexture(VERTEXTEXTURESAMPLER0 + 3, managed));
    // Sampler 260 holds the managed texture: a reference taken through it counts on that texture.
    ASSERT_NE(m_pDevice->PeekTexture(260), nullptr);
    const uint32_t held = managed->GetRefCount();
    m_pDevice->PeekTexture(260)->AddRef();
    EXPECT_EQ(managed->GetRefCount(), held + 1);
    m_pDevice->PeekTexture(260)->Release();
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetTexture(261, managed));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetTexture(0, system));
    const uint32_t references = managed->GetRefCount();
    m_pDevice->SetTexture(VERTEXTEXTURESAMPLER0 + 3, nullptr); // the binding held a reference
    EXPECT_EQ(references - 1, managed->GetRefCount());
    managed->Release();
    system->Release();
    // Clip planes, the scissor rectangle, targets.
    const float plane[4] = {0, 0, 1, -2};
    EXPECT_EQ(OK, m_pDevice->SetClipPlane(5, plane));
    EXPECT_EQ(-2.0f, m_pDevice->PeekClipPlane(5)[3]);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->SetClipPlane(6, plane));
    const Rect scissor = {1, 2, 3, 4};
    m_pDevice->SetScissorRect(&scissor);
    Rect back = {};
    m_pDevice->GetScissorRect(&back);
    EXPECT_EQ(4, back.bottom);
    Surface* target = nullptr;
    ASSERT_EQ(OK, m_pDevice->GetRenderTarget(0, &target));
    // Target 0 is the back buffer: a reference taken through one counts on the other.
    ASSERT_NE(m_pDevice->PeekBackBuffer(), nullptr);
    const uint32_t targetReferences = target->GetRefCount();
    m_pDevice->PeekBackBuffer()->AddRef();
    EXPECT_EQ(target->GetRefCount(), targetReferences + 1);
    m_pDevice->PeekBackBuffer()->Release();
    target->Release();
    EXPECT_EQ(ERR_NOTFOUND, m_pDevice->GetRenderTarget(1, &target));
    Surface* depth = nullptr;
    ASSERT_EQ(OK, m_pDevice->GetDepthStencilSurface(&depth));
    SurfaceDesc desc;
    depth->GetDesc(&desc);
    EXPECT_EQ(FMT_D24S8, desc.format);
    EXPECT_EQ(USAGE_DEPTHSTENCIL, desc.usage);
    depth->Release();
    // Modes enumerate per format.
    DisplayMode mode;
    ASSERT_EQ(OK, m_pDevice->GetSystem()->EnumAdapterModes(0, FMT_X8R8G8B8, 11, &mode));
    EXPECT_EQ(1920u, mode.width);
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->GetSystem()->EnumAdapterModes(0, FMT_X8R8G8B8, 12, &mode));
}

TEST_F(Gfx9Device, RenderStateSetsAreCountedPerStateAndPerFrame)
{
    const uint64_t cull = m_pDevice->GetRenderStateSetCount(RS_CULLMODE);
    const uint64_t bias = m_pDevice->GetRenderStateSetCount(RS_DEPTHBIAS);
    const uint64_t fill = m_pDevice->GetRenderStateSetCount(RS_FILLMODE);
    const uint64_t calls = m_pDevice->GetCallCount(Call::SetRenderState);
    // Two frames: the device counts every set, the same value again too; an
    // unknown state is a call but no set of any state.
    const struct {
        uint32_t state, value;
    } frames[2][4] = {
        {{RS_CULLMODE, CULL_CW}, {RS_CULLMODE, CULL_CW}, {RS_DEPTHBIAS, 7}, {200, 1}},
        {{RS_CULLMODE, CULL_NONE},
         {RS_FILLMODE, FILL_WIREFRAME},
         {RS_FILLMODE, FILL_SOLID},
         {RS_FILLMODE, FILL_SOLID}},
    };
    for (const auto& frame : frames) {
        for (const auto& set : frame)
            m_pDevice->SetRenderState(set.state, set.value);
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(cull + 3, m_pDevice->GetRenderStateSetCount(RS_CULLMODE));
    EXPECT_EQ(bias + 1, m_pDevice->GetRenderStateSetCount(RS_DEPTHBIAS));
    EXPECT_EQ(fill + 3, m_pDevice->GetRenderStateSetCount(RS_FILLMODE));
    EXPECT_EQ(0u, m_pDevice->GetRenderStateSetCount(200));
    EXPECT_EQ(0u, m_pDevice->GetRenderStateSetCount(RENDERSTATE_COUNT));
    EXPECT_EQ(calls + 8, m_pDevice->GetCallCount(Call::SetRenderState));
    // The last presented frame holds only its own sets.
    const Counters& last = m_pDevice->GetLastFrameCounters();
    EXPECT_EQ(1u, last.renderStateSets[RS_CULLMODE]);
    EXPECT_EQ(0u, last.renderStateSets[RS_DEPTHBIAS]);
    EXPECT_EQ(3u, last.renderStateSets[RS_FILLMODE]);
}

TEST_F(Gfx9Device, CallsFromTwoThreadsAtOnceAreFlagged)
{
    bool once = true;
    m_pDevice->SetCallHook([&](Call) {
        if (!once)
            return;
        once = false;
        // Another thread calls in while this thread is inside a call.
        std::thread other([&] { m_pDevice->SetRenderState(RS_ZENABLE, 0); });
        other.join();
    });
    m_pDevice->SetRenderState(RS_ZENABLE, 1);
    m_pDevice->SetCallHook(nullptr);
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::ConcurrentCall));
    // One thread after the other is fine.
    std::thread later([&] { m_pDevice->SetRenderState(RS_ZENABLE, 1); });
    later.join();
    m_pDevice->SetRenderState(RS_ZENABLE, 1);
    EXPECT_EQ(1u, m_pDevice->CountFlags(Flag::ConcurrentCall));
}

TEST_F(Gfx9Device, QueriesAnswerFromTheirScript)
{
    Query* occlusion = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateQuery(QUERYTYPE_OCCLUSION, &occlusion));
    uint32_t pixels = 0;
    EXPECT_EQ(ERR_INVALIDCALL, occlusion->GetData(&pixels, 4, 0)); // never issued
    m_pDevice->ScriptOcclusionResult(1234, 2);
    occlusion->Issue(ISSUE_BEGIN);
    occlusion->Issue(ISSUE_END);
    EXPECT_EQ(S_FALSE, occlusion->GetData(&pixels, 4, 0));
    EXPECT_EQ(S_FALSE, occlusion->GetData(&pixels, 4, GETDATA_FLUSH));
    ASSERT_EQ(OK, occlusion->GetData(&pixels, 4, 0));
    EXPECT_EQ(1234u, pixels);
    EXPECT_EQ(ERR_INVALIDCALL, occlusion->GetData(&pixels, 2, 0));

    Query* event = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateQuery(QUERYTYPE_EVENT, &event));
    m_pDevice->SetEventQueryPolls(Device::READY_AT_PRESENT);
    event->Issue(ISSUE_END);
    int32_t done = 0;
    EXPECT_EQ(S_FALSE, event->GetData(&done, 4, GETDATA_FLUSH));
    EXPECT_EQ(S_FALSE, event->GetData(nullptr, 0, GETDATA_FLUSH));
    m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(OK, event->GetData(&done, 4, 0));
    EXPECT_EQ(1, done);
    EXPECT_EQ(ERR_INVALIDCALL, event->Issue(ISSUE_BEGIN));
    occlusion->Release();
    event->Release();
}

TEST_F(Gfx9Device, ScriptedFailures)
{
    // The second texture creation fails with the code chosen.
    m_pDevice->FailCreate(CreateKind::Texture, 2, ERR_OUTOFVIDEOMEMORY);
    Texture* t[3] = {};
    EXPECT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t[0], nullptr));
    EXPECT_EQ(ERR_OUTOFVIDEOMEMORY,
              m_pDevice->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t[1], nullptr));
    EXPECT_EQ(nullptr, t[1]);
    EXPECT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t[2], nullptr));

    // Locks answer NOTAVAILABLE the number of times asked.
    m_pDevice->FailLocks(2);
    LockedRect locked;
    EXPECT_EQ(ERR_NOTAVAILABLE, t[0]->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(ERR_NOTAVAILABLE, t[0]->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(OK, t[0]->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(ERR_INVALIDCALL, t[0]->LockRect(0, &locked, nullptr, 0)); // locked already
    t[0]->UnlockRect(0);
    const Rect outside = {2, 2, 5, 4};
    EXPECT_EQ(ERR_INVALIDCALL, t[0]->LockRect(0, &locked, &outside, 0));

    m_pDevice->RefuseQueries(true);
    Query* q = nullptr;
    EXPECT_EQ(ERR_NOTAVAILABLE, m_pDevice->CreateQuery(QUERYTYPE_EVENT, nullptr));
    EXPECT_EQ(ERR_NOTAVAILABLE, m_pDevice->CreateQuery(QUERYTYPE_EVENT, &q));
    m_pDevice->RefuseVertexDeclarations(true);
    const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}, DECL_END()};
    VertexDeclaration* d = nullptr;
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->CreateVertexDeclaration(elements, &d));
    Surface* target = Target(4, 4);
    Surface* copy = SysMem(4, 4);
    m_pDevice->FailGetRenderTargetData(1);
    EXPECT_TRUE(Failed(m_pDevice->GetRenderTargetData(target, copy)));
    EXPECT_EQ(OK, m_pDevice->GetRenderTargetData(target, copy));
    target->Release();
    copy->Release();
    for (Texture* x : t)
        if (x)
            x->Release();

    // Default-pool memory runs out at the adapter's texture memory.
    AdapterConfig small = DefaultAdapter();
    small.textureMemory = 64 * 32 * 8 + 1024;
    SetAdapterTable({small});
    Make(64, 32);
    Surface* big = nullptr;
    EXPECT_EQ(ERR_OUTOFVIDEOMEMORY, m_pDevice->CreateRenderTarget(32, 32, FMT_A8R8G8B8, 0, 0, false, &big, nullptr));
    EXPECT_EQ(1024u, m_pDevice->GetAvailableTextureMem());
}

TEST_F(Gfx9Device, ObjectsLeftAliveAreListedWhenTheDeviceGoes)
{
    Texture* leaked = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateTexture(8, 8, 1, 0, FMT_DXT5, POOL_MANAGED, &leaked, nullptr));
    System* system = m_pDevice->GetSystem();
    system->AddRef();
    SafeRelease(m_pDevice);
    std::vector<std::string> leaks = system->GetLeakReport();
    ASSERT_EQ(1u, leaks.size());
    EXPECT_NE(std::string::npos, leaks[0].find("Texture")) << leaks[0];
    EXPECT_NE(std::string::npos, leaks[0].find("DXT5")) << leaks[0];
    system->Release();
    // The orphan refuses device work and can still be released.
    LockedRect locked;
    EXPECT_EQ(ERR_INVALIDCALL, leaked->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(nullptr, leaked->GetDevice());
    leaked->Release();
}

TEST_F(Gfx9Device, GammaRampAndCreationChecks)
{
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(65535 - i);
    m_pDevice->SetGammaRamp(0, SGR_CALIBRATE, &ramp);
    GammaRamp back;
    m_pDevice->GetGammaRamp(0, &back);
    EXPECT_EQ(0, std::memcmp(&ramp, &back, sizeof(ramp)));
    EXPECT_EQ(SGR_CALIBRATE, m_pDevice->GetGammaRampFlags());

    Texture* t = nullptr;
    EXPECT_EQ(ERR_INVALIDCALL,
              m_pDevice->CreateTexture(4, 4, 4, 0, FMT_A8R8G8B8, POOL_MANAGED, &t, nullptr)); // 3 levels at most
    EXPECT_EQ(ERR_INVALIDCALL,
              m_pDevice->CreateTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED, &t, nullptr));
    EXPECT_EQ(ERR_INVALIDCALL,
              m_pDevice->CreateTexture(4, 4, 1, USAGE_DYNAMIC, FMT_A8R8G8B8, POOL_MANAGED, &t, nullptr));
    EXPECT_EQ(ERR_INVALIDCALL, m_pDevice->CreateTexture(4, 4, 1, 0, 12345, POOL_MANAGED, &t, nullptr));
    // A default-pool texture locks only with dynamic usage.
    LockedRect locked;
    ASSERT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t, nullptr));
    EXPECT_EQ(ERR_INVALIDCALL, t->LockRect(0, &locked, nullptr, 0));
    t->Release();
    ASSERT_EQ(OK, m_pDevice->CreateTexture(4, 4, 1, USAGE_DYNAMIC, FMT_A8R8G8B8, POOL_DEFAULT, &t, nullptr));
    EXPECT_EQ(OK, t->LockRect(0, &locked, nullptr, LOCK_DISCARD));
    t->UnlockRect(0);
    t->Release();
    // Without the capability, automatic mipmaps are refused.
    AdapterConfig plain = DefaultAdapter();
    plain.caps.caps2 = 0;
    SetAdapterTable({plain});
    Make(16, 16);
    EXPECT_EQ(ERR_INVALIDCALL,
              m_pDevice->CreateTexture(4, 4, 0, USAGE_AUTOGENMIPMAP, FMT_A8R8G8B8, POOL_MANAGED, &t, nullptr));
    EXPECT_EQ(ERR_INVALIDCALL,
              m_pDevice->CreateTexture(4, 4, 1, USAGE_DYNAMIC, FMT_A8R8G8B8, POOL_DEFAULT, &t, nullptr));
}

TEST(Gfx9System, CreationIsRefusedWhenAsked)
{
    EXPECT_EQ(nullptr, CreateSystem(31));
    SetSystemRefused(true);
    EXPECT_EQ(nullptr, CreateSystem(SDK_VERSION));
    SetSystemRefused(false);
    System* system = CreateSystem(SDK_VERSION);
    ASSERT_NE(nullptr, system);
    PresentParameters p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = FMT_A8R8G8B8;
    p.windowed = false;
    p.backBufferCount = 2;
    p.swapEffect = SWAPEFFECT_FLIP;
    Device* device = nullptr;
    system->FailCreateDevice(1, ERR_NOTAVAILABLE);
    EXPECT_EQ(ERR_NOTAVAILABLE,
              system->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    EXPECT_EQ(ERR_INVALIDCALL,
              system->CreateDevice(0, DEVTYPE_HAL, nullptr, 0, &p, &device)); // no vertex processing
    p.backBufferWidth = 801;                                                  // no such mode
    EXPECT_EQ(ERR_INVALIDCALL,
              system->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    p.backBufferWidth = 800;
    ASSERT_EQ(OK, system->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    DisplayMode mode;
    device->GetDisplayMode(0, &mode);
    EXPECT_EQ(FMT_X8R8G8B8, mode.format);
    device->Release();
    system->Release();
}

TEST(Gfx9Vendor, NullAndScriptedLibraries)
{
    IVendorGpu* none = GetVendorGpu();
    EXPECT_EQ(VENDOR_LIBRARY_NOT_FOUND, none->Initialize());
    uint32_t gpus = 0;
    EXPECT_EQ(VENDOR_OK, none->EnumPhysicalGpus(&gpus));
    EXPECT_EQ(1u, gpus);
    EXPECT_EQ(0u, none->GetMultiGpuCount());

    ScriptedVendorGpu sli;
    sli.logicalGpus = 1;
    sli.physicalGpus = 2;
    sli.stereoAvailable = true;
    sli.stereoActive = true;
    sli.convergence = 3.5f;
    sli.driverVersion.version = 19675;
    SetVendorGpu(&sli);
    IVendorGpu* v = GetVendorGpu();
    EXPECT_EQ(VENDOR_NOT_INITIALIZED, v->EnumLogicalGpus(&gpus));
    ASSERT_EQ(VENDOR_OK, v->Initialize());
    VendorDriverVersion version;
    ASSERT_EQ(VENDOR_OK, v->GetDisplayDriverVersion(&version));
    EXPECT_EQ(19675u, version.version);
    v->EnumPhysicalGpus(&gpus);
    EXPECT_EQ(2u, gpus);
    bool enabled = true;
    EXPECT_EQ(VENDOR_OK, v->IsStereoEnabled(&enabled));
    StereoHandle handle = nullptr;
    ASSERT_EQ(VENDOR_OK, v->CreateStereoHandle(nullptr, &handle));
    float convergence = 0;
    uint8_t active = 0;
    v->GetConvergence(handle, &convergence);
    v->IsStereoActivated(handle, &active);
    EXPECT_EQ(3.5f, convergence);
    EXPECT_EQ(1, active);
    sli.captureStatus = VENDOR_ERROR;
    EXPECT_EQ(VENDOR_ERROR, v->CaptureStereoImage(handle));
    EXPECT_EQ(VENDOR_OK, v->DestroyStereoHandle(handle));
    EXPECT_EQ(1u, sli.captures);
    EXPECT_EQ(1u, sli.handlesDestroyed);
    SetVendorGpu(nullptr);
    // The stand-in without a library answers again.
    EXPECT_EQ(VENDOR_LIBRARY_NOT_FOUND, GetVendorGpu()->Initialize());
}

TEST(Gfx9Headless, BackBufferOfTheSizeAsked)
{
    Device* device = Device::CreateHeadless(33, 17);
    ASSERT_NE(nullptr, device);
    Surface* back = nullptr;
    ASSERT_EQ(OK, device->GetBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &back));
    EXPECT_EQ(33u, back->GetWidth());
    EXPECT_EQ(17u, back->GetHeight());
    EXPECT_TRUE(back->IsLockable());
    back->Release();
    device->Release();
    EXPECT_EQ(nullptr, Device::CreateHeadless(0, 5));
}

} // namespace
