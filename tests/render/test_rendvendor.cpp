// Vendor GPU support through the vendor interface (GPU counts, stereo and its
// parameter texture), the gamma ramp, screenshots and the cursor calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texturesave.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

using Bytes = std::vector<uint8_t>;

// A renderer on an adapter of that vendor, with a scripted vendor library.
struct VendorTest : ::testing::Test {
    gfx9::ScriptedVendorGpu vendor;
    IRenderer* renderer = nullptr;

    void Make(uint32_t vendorId, uint width = 800, uint height = 600)
    {
        gfx9::AdapterConfig adapter = gfx9::DefaultAdapter();
        adapter.identifier.vendorId = vendorId;
        gfx9::SetAdapterTable({adapter});
        renderer = render_fixture::NewRenderer(width, height);
        ASSERT_NE(nullptr, renderer);
    }
    void Drop()
    {
        if (renderer)
            renderer->Release();
        renderer = nullptr;
    }
    void SetUp() override { gfx9::SetVendorGpu(&vendor); }
    void TearDown() override
    {
        Drop();
        gfx9::SetVendorGpu(nullptr);
        gfx9::SetAdapterTable({});
    }
};

Bytes Shot(Renderer* renderer, gfx9::Surface* surface)
{
    MemoryBuffer buffer(1024);
    CMemoryOutputStream out(&buffer);
    renderer->MakeScreenshot(surface, out);
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

uint32_t At32(const Bytes& b, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, &b[offset], 4);
    return v;
}

} // namespace

TEST_F(VendorTest, GpuCountsByVendor)
{
    struct {
        uint32_t vendorId;
        uint32_t logical, physical, amd;
        uint count;
        bool noAutoMipmaps;
    } cases[] = {
        {0x10DE, 1, 1, 0, 1, false}, {0x10DE, 1, 2, 0, 2, false}, {0x10DE, 2, 2, 0, 1, false},
        {0x1002, 1, 1, 0, 1, true},  {0x1002, 1, 1, 20, 16, true}, {0x1002, 1, 1, 3, 3, true},
        {0x8086, 1, 4, 4, 1, false}, {0x1234, 1, 4, 4, 1, false},
    };
    for (const auto& c : cases) {
        vendor.logicalGpus = c.logical;
        vendor.physicalGpus = c.physical;
        vendor.multiGpuCount = c.amd;
        Make(c.vendorId);
        EXPECT_EQ(renderer->GetGPUCount(), c.count) << std::hex << c.vendorId << " " << c.physical << " " << c.amd;
        EXPECT_EQ(renderer->GetGPUVendor(), c.vendorId == 0x1234 ? 0u : c.vendorId);
        EXPECT_EQ(renderer->HasNoAutoMipmaps(), c.noAutoMipmaps);
        EXPECT_FALSE(renderer->IsStereoAvailable());
        Drop();
    }
    // Without stereo the library is unloaded again.
    EXPECT_GE(vendor.unloadCalls, 3u);
}

TEST_F(VendorTest, VendorFailuresLeaveOneGpuAndNoStereo)
{
    LogCapture log;
    vendor.initializeStatus = gfx9::VENDOR_LIBRARY_NOT_FOUND;
    Make(0x10DE);
    EXPECT_EQ(renderer->GetGPUCount(), 1u);
    EXPECT_FALSE(renderer->IsStereoAvailable());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 NVIDIA HW detected, but unable to work with nvapi.dll (error -2)"}));
    Drop();

    // A driver version that cannot be read: no GPU count, stereo still
    // asked for, the status logged.
    log.lines.clear();
    vendor.initializeStatus = gfx9::VENDOR_OK;
    vendor.versionStatus = gfx9::VENDOR_ERROR;
    vendor.physicalGpus = 2;
    vendor.stereoAvailable = true;
    Make(0x10DE);
    EXPECT_EQ(renderer->GetGPUCount(), 1u);
    EXPECT_TRUE(renderer->IsStereoAvailable());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 NVIDIA HW detected, but unable to work with nvapi.dll (error -1)"}));
    Drop();

    // No vendor library at all (the one in use without a scripted one).
    gfx9::SetVendorGpu(nullptr);
    log.lines.clear();
    Make(0x10DE);
    EXPECT_EQ(renderer->GetGPUCount(), 1u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 NVIDIA HW detected, but unable to work with nvapi.dll (error -2)"}));
}

TEST_F(VendorTest, StereoParameterTextureFollowsTheDriver)
{
    vendor.stereoAvailable = true;
    vendor.stereoActive = true;
    vendor.eyeSeparation = 6.0f;
    vendor.separation = 50.0f;
    vendor.convergence = 2.0f;
    Make(0x10DE);
    ASSERT_TRUE(renderer->IsStereoAvailable());
    gfx9::Device* device = renderer->GetDXDevice();
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    RenderTarget* target = renderer->GetStereoTarget();
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(target->GetWidth(), 2u);
    EXPECT_EQ(target->GetFormat(), TEXFMT_A32B32G32R32F);
    renderer->SetStereoDepthRange(0.5f); // below 1 counts as 1
    Array2D<FColor> texels;
    ASSERT_TRUE(SaveTextureToArray(texels, target->GetD3DTexture()));
    const float s = 50.0f * 0.01f * 6.0f * 0.5f;
    EXPECT_FLOAT_EQ(texels.GetItem(0, 0).r, s);
    EXPECT_FLOAT_EQ(texels.GetItem(0, 0).g, 2.0f);
    EXPECT_FLOAT_EQ(texels.GetItem(0, 0).b, 1.0f);
    EXPECT_FLOAT_EQ(texels.GetItem(0, 0).a, 2.0f * s);
    // The right eye's texel lies in the right half of the staging image,
    // which the stereo driver hands to the other eye: the target holds the
    // left one.
    EXPECT_FLOAT_EQ(texels.GetItem(1, 0).r, 0.0f);

    // Unchanged parameters: nothing is written; a new convergence or a
    // re-created target (a device reset) writes again.
    const uint64_t updates = device->GetCallCount(gfx9::Call::UpdateSurface);
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    EXPECT_EQ(device->GetCallCount(gfx9::Call::UpdateSurface), updates);
    vendor.convergence = 4.0f;
    renderer->SetStereoDepthRange(8.0f);
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    EXPECT_EQ(device->GetCallCount(gfx9::Call::UpdateSurface), updates + 1);
    ASSERT_TRUE(SaveTextureToArray(texels, target->GetD3DTexture()));
    EXPECT_FLOAT_EQ(texels.GetItem(0, 0).a, 4.0f * s / 8.0f);
    ASSERT_EQ(renderer->Reset(nullptr), 0u);
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    EXPECT_EQ(device->GetCallCount(gfx9::Call::UpdateSurface), updates + 2);

    // Stereo switched off in the driver: the texture is left as it is.
    vendor.stereoActive = false;
    vendor.convergence = 9.0f;
    ASSERT_EQ(renderer->BeginScene(), 0u);
    renderer->EndScene();
    EXPECT_EQ(device->GetCallCount(gfx9::Call::UpdateSurface), updates + 2);
    EXPECT_FALSE(renderer->IsStereoEnabled());
    renderer->CaptureStereoImage();
    EXPECT_EQ(vendor.captures, 0u);
}

TEST_F(VendorTest, GammaRampsAndCursorCalls)
{
    Make(0);
    gfx9::Device* device = renderer->GetDXDevice();
    gfx9::GammaRamp ramp;
    renderer->SetBrightness(50, 0);
    device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.green[255], 65535);
    EXPECT_EQ(ramp.blue[128], uint16_t(std::lround(128 / 255.0 * 65535)));
    EXPECT_EQ(device->GetGammaRampFlags(), uint32_t(gfx9::SGR_CALIBRATE));
    renderer->SetBrightness(100, 0);
    device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[64], uint16_t(std::lround(std::pow(64 / 255.0, 1.0 / 3.0) * 65535)));
    renderer->SetBrightness(-40, 0); // held to 0: exponent 3
    device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[128], uint16_t(std::lround(std::pow(128 / 255.0, 3.0) * 65535)));

    // The hardware cursor keeps what it is told: no image without a
    // texture, numbers from 1, the previous cursor and visibility answered.
    EXPECT_EQ(renderer->LoadCursorImage(nullptr, RRect{0, 0, 4, 4}, 0, 0), 0u);
    EXPECT_EQ(renderer->SetCursor(1), 0u);
    EXPECT_FALSE(renderer->ShowCursor(1, 1));
    EXPECT_TRUE(renderer->IsCursorVisible());
    EXPECT_TRUE(renderer->ShowCursor(0, 0));
    EXPECT_FALSE(renderer->IsCursorVisible());
    renderer->SetCursorPos(3, 4);
    EXPECT_EQ(renderer->GetCursorX(), 3);
    EXPECT_EQ(renderer->GetCursorY(), 4);
    renderer->ResetCursor();
    EXPECT_EQ(renderer->GetNumCursors(), 0u);
}

TEST_F(VendorTest, ScreenshotsOfTheBackBufferAndOfSurfaces)
{
    Make(0, 1024, 768);
    gfx9::Device* device = renderer->GetDXDevice();
    gfx9::Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, gfx9::BACKBUFFER_TYPE_MONO, &back), gfx9::OK);
    ASSERT_EQ(device->ColorFill(back, nullptr, 0xFF203040), gfx9::OK);
    back->Release();
    // The copy read back gets a padded pitch: the rows still come out whole.
    device->SetPitchPadding(36);
    Bytes file = Shot(renderer, nullptr);
    ASSERT_EQ(file.size(), 18u + 1024 * 768 * 4);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12] | file[13] << 8, 1024);
    EXPECT_EQ(file[14] | file[15] << 8, 768);
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 0x20);
    EXPECT_EQ(At32(file, 18), 0xFF203040u);
    EXPECT_EQ(At32(file, 18 + 1024 * 4), 0xFF203040u); // the second row, not padding
    EXPECT_EQ(At32(file, file.size() - 4), 0xFF203040u);
    device->SetPitchPadding(0);

    // A multisampled surface is resolved first.
    gfx9::Surface* multi = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(16, 8, gfx9::FMT_A8R8G8B8, 4, 0, false, &multi, nullptr), gfx9::OK);
    ASSERT_EQ(device->ColorFill(multi, nullptr, 0xFF0A0B0C), gfx9::OK);
    file = Shot(renderer, multi); // takes the reference
    ASSERT_EQ(file.size(), 18u + 16 * 8 * 4);
    EXPECT_EQ(At32(file, 18), 0xFF0A0B0Cu);

    // Ten bits a channel become eight.
    gfx9::Surface* wide = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(4, 2, gfx9::FMT_A2R10G10B10, 0, 0, true, &wide, nullptr), gfx9::OK);
    gfx9::LockedRect locked;
    ASSERT_EQ(wide->LockRect(&locked, nullptr, 0), gfx9::OK);
    const uint32_t packed = 3u << 30 | 0x3FFu << 20 | 0x200u << 10 | 0x004u;
    for (uint y = 0; y < 2; ++y)
        for (uint x = 0; x < 4; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * uint(locked.pitch) + x * 4, &packed, 4);
    wide->UnlockRect();
    file = Shot(renderer, wide);
    ASSERT_EQ(file.size(), 18u + 4 * 2 * 4);
    EXPECT_EQ(Bytes(file.begin() + 18, file.begin() + 22), (Bytes{0x01, 0x80, 0xFF, 0xFF}));

    // Other formats and failed copies write nothing.
    LogCapture log;
    gfx9::Surface* narrow = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(4, 4, gfx9::FMT_R5G6B5, 0, 0, false, &narrow, nullptr), gfx9::OK);
    EXPECT_TRUE(Shot(renderer, narrow).empty());
    device->FailGetRenderTargetData(1);
    EXPECT_TRUE(Shot(renderer, nullptr).empty());
    EXPECT_EQ(log.lines.size(), 2u);
}
