// The texture format table: sizes and strides, sizes as files store them,
// the format the creation flags choose, channels of a packed colour, names.
#include <gtest/gtest.h>

#include "files/qlr_textureformat.h"

using namespace qlr;

TEST(TextureFormats, SurfaceSizesAndStrides)
{
    struct {
        TextureFormat format;
        uint w, h;
        uint size, stride;
    } cases[] = {
        {TEXFMT_DXT1, 1, 1, 8, 8},     {TEXFMT_DXT1, 4, 4, 8, 8},
        {TEXFMT_DXT5, 5, 3, 32, 16},   {TEXFMT_DXT3, 8, 9, 96, 16},
        {TEXFMT_CTX1, 0, 0, 8, 8},     {TEXFMT_A8R8G8B8, 3, 5, 60, 4},
        {TEXFMT_R5G6B5, 3, 5, 30, 2},  {TEXFMT_A8, 3, 5, 15, 1},
        {TEXFMT_A16B16G16R16F, 2, 2, 32, 8}, {TEXFMT_A32B32G32R32F, 2, 2, 64, 16},
        {TEXFMT_D24S8, 2, 2, 16, 4},   {TEXFMT_L16, 2, 2, 8, 2},
        // Named, but without a size: not supported.
        {TEXFMT_G16R16, 4, 4, 0, 0},   {TEXFMT_YUY2, 4, 4, 0, 0},
        {TEXFMT_UNKNOWN, 4, 4, 0, 0},  {20, 4, 4, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSurfaceSize(c.w, c.h, c.format), c.size) << GetTextureFormatName(c.format) << " " << c.w;
        EXPECT_EQ(GetFormatStride(c.format), c.stride) << GetTextureFormatName(c.format);
    }
    EXPECT_TRUE(IsBlockFormat(TEXFMT_CTX1));
    EXPECT_FALSE(IsBlockFormat(TEXFMT_A8R8G8B8));
    EXPECT_EQ(GetBlockCount(1, 1), 1u);
    EXPECT_EQ(GetBlockCount(8, 5), 4u);
}

TEST(TextureFormats, SourceSizesAsFilesStoreThem)
{
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_A8R8G8B8, 24, 2, 2), 12u);
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_A8R8G8B8, 32, 2, 2), 16u);
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_X8R8G8B8, 24, 3, 1), 9u);
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_A8L8, 16, 3, 3), 18u);
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_DXT1, 16, 6, 6), 32u);
    EXPECT_EQ(GetSourceSurfaceSize(TEXFMT_DXT5, 32, 2, 2), 16u);
    for (TextureFormat format : {TEXFMT_R5G6B5, TEXFMT_R32F, TEXFMT_X1R5G5B5, TEXFMT_V8U8})
        EXPECT_EQ(GetSourceSurfaceSize(format, 16, 2, 2), 0u) << GetTextureFormatName(format);
}

TEST(TextureFormats, CreationFlagsChooseTheFormat)
{
    struct {
        uint flags;
        TextureFormat format;
        ushort levels;
    } cases[] = {
        {0, TEXFMT_R5G6B5, 0},          {0x1, TEXFMT_A8R8G8B8, 0},  {0x1 | 0x2, TEXFMT_R5G6B5, 0},
        {0x1 | 0x8, TEXFMT_X8R8G8B8, 0}, {0x4 | 0x40, TEXFMT_A4R4G4B4, 1}, {0x1 | 0x2 | 0x4, TEXFMT_A4R4G4B4, 0},
        {0x8, TEXFMT_R5G6B5, 0},        {0x1 | 0x40, TEXFMT_A8R8G8B8, 1},
    };
    for (const auto& c : cases) {
        ushort levels = 99;
        EXPECT_EQ(ComputeFormat(c.flags, &levels), c.format) << c.flags;
        EXPECT_EQ(levels, c.levels) << c.flags;
        EXPECT_EQ(ComputeFormat(c.flags), c.format) << c.flags;
    }
}

TEST(TextureFormats, ChannelsAndNames)
{
    uchar r = 0, g = 0, b = 0, a = 0;
    DecodeChannels(TEXFMT_L8, 0x80402010u, r, g, b, a);
    EXPECT_EQ(a, 0x80);
    EXPECT_EQ(r, 0x40);
    EXPECT_EQ(g, 0x20);
    EXPECT_EQ(b, 0x10);
    EXPECT_STREQ(GetTextureFormatName(TEXFMT_A2R10G10B10), "A2R10G10B10");
    EXPECT_STREQ(GetTextureFormatName(TEXFMT_CTX1), "CTX1");
    EXPECT_STREQ(GetTextureFormatName(TEXFMT_DXT4), "DXT4");
    EXPECT_STREQ(GetTextureFormatName(12345), "unknown");
}
