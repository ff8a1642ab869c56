// Mip filtering and surface-to-surface copies of gfx9 textures.
#include "plat_gfx9_device.h"
#include "plat_gfx9_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat::gfx9;

namespace {

class Gfx9Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pDevice = Device::CreateHeadless(16, 16);
        ASSERT_NE(nullptr, m_pDevice);
        m_pDevice->SetPitchPadding(8);
    }
    void TearDown() override { SafeRelease(m_pDevice); }

    Texture* Make(uint32_t w, uint32_t h, uint32_t levels, uint32_t format)
    {
        Texture* t = nullptr;
        EXPECT_EQ(OK, m_pDevice->CreateTexture(w, h, levels, 0, format, POOL_MANAGED, &t, nullptr));
        return t;
    }
    static void Put(Surface* s, uint32_t x, uint32_t y, const void* pixel, uint32_t size)
    {
        std::memcpy(s->Bits() + size_t(y) * s->Pitch() + size_t(x) * size, pixel, size);
    }
    static uint32_t Get32(const Surface* s, uint32_t x, uint32_t y)
    {
        uint32_t v;
        std::memcpy(&v, s->Bits() + size_t(y) * s->Pitch() + size_t(x) * 4, 4);
        return v;
    }

    Device* m_pDevice = nullptr;
};

TEST_F(Gfx9Filter, BoxAveragesTwoByTwo)
{
    Texture* argb = Make(2, 2, 0, FMT_A8R8G8B8);
    const uint32_t texels[4] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x010203FF};
    for (uint32_t i = 0; i < 4; ++i)
        Put(argb->PeekLevel(0, 0), i % 2, i / 2, &texels[i], 4);
    ASSERT_EQ(OK, FilterTexture(argb, nullptr, 0, FILTER_BOX));
    // Per channel (a+b+c+d)/4 rounded to nearest: a 256/4, r 257/4, g 258/4 = 64.5 -> 65, b 255/4 -> 64.
    EXPECT_EQ(0x40404140u, Get32(argb->PeekLevel(0, 1), 0, 0));
    argb->Release();

    Texture* alpha = Make(2, 2, 2, FMT_A8);
    const uint8_t a[4] = {10, 20, 30, 41};
    for (uint32_t i = 0; i < 4; ++i)
        Put(alpha->PeekLevel(0, 0), i % 2, i / 2, &a[i], 1);
    ASSERT_EQ(OK, FilterTexture(alpha, nullptr, 0, FILTER_DEFAULT));
    EXPECT_EQ(25, alpha->PeekLevel(0, 1)->Bits()[0]); // 101/4 = 25.25
    alpha->Release();

    // Point takes one texel; linear at an exact half equals box.
    Texture* row = Make(4, 1, 0, FMT_L8);
    const uint8_t l[4] = {0, 100, 200, 255};
    for (uint32_t i = 0; i < 4; ++i)
        Put(row->PeekLevel(0, 0), i, 0, &l[i], 1);
    ASSERT_EQ(OK, FilterTexture(row, nullptr, 0, FILTER_POINT));
    EXPECT_EQ(100, row->PeekLevel(0, 1)->Bits()[0]);
    EXPECT_EQ(255, row->PeekLevel(0, 1)->Bits()[1]);
    ASSERT_EQ(OK, FilterTexture(row, nullptr, 0, FILTER_LINEAR | FILTER_MIRROR));
    EXPECT_EQ(50, row->PeekLevel(0, 1)->Bits()[0]);
    EXPECT_EQ(228, row->PeekLevel(0, 1)->Bits()[1]);                        // 227.5
    EXPECT_EQ(ERR_INVALIDCALL, FilterTexture(row, nullptr, 3, FILTER_BOX)); // no level 3
    EXPECT_EQ(ERR_INVALIDCALL, FilterTexture(row, nullptr, 0, 9));
    row->Release();
}

TEST_F(Gfx9Filter, BlockFormatsCopyTheNearestBlock)
{
    Texture* dxt = Make(16, 8, 0, FMT_DXT1);
    ASSERT_EQ(5u, dxt->GetLevelCount());
    Surface* top = dxt->PeekLevel(0, 0);
    ASSERT_EQ(2u, top->Rows());
    for (uint32_t by = 0; by < 2; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx) {
            uint8_t block[8];
            std::memset(block, int(by * 4 + bx + 1), 8);
            Put(top, bx, by, block, 8);
        }
    ASSERT_EQ(OK, FilterTexture(dxt, nullptr, 0, FILTER_BOX));
    Surface* level1 = dxt->PeekLevel(0, 1); // 8x4: 2x1 blocks from (0,0) and (2,0)
    EXPECT_EQ(1, level1->Bits()[0]);
    EXPECT_EQ(3, level1->Bits()[8]);
    for (uint32_t level = 2; level < 5; ++level)
        EXPECT_EQ(1, dxt->PeekLevel(0, level)->Bits()[7]) << level;
    dxt->Release();
}

TEST_F(Gfx9Filter, LoadSurfaceCopiesAndDownscales)
{
    Surface* source = nullptr;
    Surface* same = nullptr;
    Surface* half = nullptr;
    Surface* other = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateOffscreenPlainSurface(4, 4, FMT_A8R8G8B8, POOL_SYSTEMMEM, &source, nullptr));
    ASSERT_EQ(OK, m_pDevice->CreateOffscreenPlainSurface(4, 4, FMT_A8R8G8B8, POOL_SYSTEMMEM, &same, nullptr));
    ASSERT_EQ(OK, m_pDevice->CreateOffscreenPlainSurface(2, 2, FMT_A8R8G8B8, POOL_SYSTEMMEM, &half, nullptr));
    ASSERT_EQ(OK, m_pDevice->CreateOffscreenPlainSurface(4, 4, FMT_X8R8G8B8, POOL_SYSTEMMEM, &other, nullptr));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint32_t v = 0x10000000u * (x + 4 * y) + (x * 16 << 16) + (y * 16 << 8) + 4 * (x + y);
            Put(source, x, y, &v, 4);
        }
    ASSERT_EQ(OK, LoadSurfaceFromSurface(same, nullptr, nullptr, source, nullptr, nullptr, FILTER_NONE, 0));
    for (uint32_t y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(source->Bits() + y * source->Pitch(), same->Bits() + y * same->Pitch(), 16));
    ASSERT_EQ(OK, LoadSurfaceFromSurface(half, nullptr, nullptr, source, nullptr, nullptr, FILTER_BOX, 0));
    // Texel (1,1) of the half surface averages source texels (2..3, 2..3).
    const uint32_t a = (0x10 * (10 + 11 + 14 + 15) + 2) / 4, r = (32 + 48 + 32 + 48) / 4,
                   g = (32 + 32 + 48 + 48) / 4, b = (16 + 20 + 20 + 24) / 4;
    EXPECT_EQ(a << 24 | r << 16 | g << 8 | b, Get32(half, 1, 1));
    // A conversion sets the unused byte.
    ASSERT_EQ(OK, LoadSurfaceFromSurface(other, nullptr, nullptr, source, nullptr, nullptr, FILTER_NONE, 0));
    EXPECT_EQ((Get32(source, 2, 3) & 0xFFFFFF) | 0xFF000000u, Get32(other, 2, 3));
    EXPECT_EQ(ERR_INVALIDCALL,
              LoadSurfaceFromSurface(half, nullptr, nullptr, source, nullptr, nullptr, FILTER_BOX, 1));
    // A surface that cannot be locked is refused.
    Surface* target = nullptr;
    ASSERT_EQ(OK, m_pDevice->CreateRenderTarget(4, 4, FMT_A8R8G8B8, 0, 0, false, &target, nullptr));
    EXPECT_EQ(ERR_INVALIDCALL,
              LoadSurfaceFromSurface(same, nullptr, nullptr, target, nullptr, nullptr, FILTER_NONE, 0));
    for (Surface* s : {source, same, half, other, target})
        s->Release();
}

} // namespace
