// Texture saving: the compressed DDS writer read back by the image loader,
// DDS of image data, DDS and TGA of device textures (render targets read
// back), files confined to the profile folder, and read-back into colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_compresseddds.h"
#include "files/qlr_filesystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "render/qlr_texturesave.h"
#include "support/fs_fixture.h"
#include "support/image_fixtures.h"
#include "support/render_fixture.h"

using namespace qlr;
using namespace fixtures;
namespace gfx9 = plat::gfx9;

namespace {

// A source image with the pattern in every level of every face.
void FillPattern(MemoryImageData& image)
{
    for (uint face = 0; face < image.GetNumFaces(); ++face)
        for (uint l = 0; l < image.GetNumLevels(); ++l) {
            Bytes p = LevelPattern(image.GetLevelSize(l), face, l);
            std::memcpy(image.GetLevelData(face, l), p.data(), p.size());
        }
}

Bytes Written(MemoryBuffer& buffer)
{
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

Bytes SaveCompressed(ImageData& image, const CompressedDDSDesc& desc, int expect = CDDS_SAVE_OK)
{
    MemoryBuffer buffer(1024);
    CMemoryOutputStream out(&buffer);
    EXPECT_EQ(SaveCompressedDDS(image, out, desc), expect);
    return Written(buffer);
}

uint32_t At32(const Bytes& b, size_t offset)
{
    return uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
           uint32_t(b[offset + 3]) << 24;
}

std::string Tag(const Bytes& b, size_t offset)
{
    return std::string(reinterpret_cast<const char*>(&b[offset]), 4);
}

// Image data whose rows lie a padded pitch apart, as device locks give them.
class PaddedImage : public ImageData {
public:
    PaddedImage(uint width, uint height, uint pad) : m_iWidth(width), m_iHeight(height), m_iPad(pad)
    {
        m_Bytes.assign(size_t(Pitch()) * height, 0xEE);
        for (uint y = 0; y < height; ++y)
            for (uint x = 0; x < width * 4; ++x)
                m_Bytes[size_t(y) * Pitch() + x] = uint8_t(y * 31 + x);
    }
    void Free() override {}
    uint GetDataSize() override { return uint(m_Bytes.size()); }
    uint GetNumLevels() override { return 1; }
    uint Create(uint, uint, uint, TextureFormat, uint, TextureUsage) override { return 3; }
    bool Lock(uint face, uint level, LockedRect& rect) override
    {
        if (face || level)
            return false;
        rect.Pitch = int(Pitch());
        rect.pBits = m_Bytes.data();
        return true;
    }
    void Unlock(uint, uint) override {}
    void Finnish() override {}
    TextureFormat GetFormat() override { return TEXFMT_A8R8G8B8; }
    uint GetWidth() override { return m_iWidth; }
    uint GetHeight() override { return m_iHeight; }
    uint GetNumFaces() override { return 1; }
    // The rows without their padding.
    Bytes Packed() const
    {
        Bytes out;
        for (uint y = 0; y < m_iHeight; ++y)
            out.insert(out.end(), m_Bytes.begin() + size_t(y) * Pitch(),
                       m_Bytes.begin() + size_t(y) * Pitch() + m_iWidth * 4);
        return out;
    }

private:
    uint Pitch() const { return m_iWidth * 4 + m_iPad; }
    uint m_iWidth, m_iHeight, m_iPad;
    Bytes m_Bytes;
};

} // namespace

// ---- Compressed DDS -------------------------------------------------------------------------

TEST(CompressedDDS, WrittenFilesReadBackInEveryMethod)
{
    struct {
        const char* format;
        uint w, h, levels;
        bool cube;
    } images[] = {
        {"A8R8G8B8", 64, 32, 7, false}, {"DXT5", 32, 32, 6, true}, {"L8", 40, 24, 4, false},
        {"DXT1", 32, 16, 4, false},      {"A8L8", 16, 16, 5, true},
    };
    for (uint method : {uint(CDDS_METHOD_LZO), uint(CDDS_METHOD_ZLIB), uint(CDDS_METHOD_STORE)}) {
        for (const auto& spec : images) {
            const DDSFormat& f = Format(spec.format);
            SCOPED_TRACE(std::string(spec.format) + " method " + std::to_string(method));
            MemoryImageData source;
            ASSERT_EQ(source.Create(spec.w, spec.h, spec.levels, f.format, spec.cube ? uint(IMAGE_CUBE) : 0u, 0),
                      0u);
            FillPattern(source);
            CompressedDDSDesc desc;
            desc.method = method;
            desc.level = method == CDDS_METHOD_LZO ? 8 : 6;
            Bytes file = SaveCompressed(source, desc);
            ASSERT_GT(file.size(), 128u);
            EXPECT_EQ(Tag(file, 36), "QLR1");
            // The table runs from the smallest level; a packed level says so.
            const std::string largest = Tag(file, 128 + 8 * (spec.levels - 1));
            EXPECT_EQ(largest, method == CDDS_METHOD_LZO ? "LZO " : method == CDDS_METHOD_ZLIB ? "ZLIB" : "COPY");
            auto r = Load(file);
            ASSERT_EQ(r->result, 0u);
            EXPECT_EQ(r->info.Format, f.format);
            ASSERT_EQ(r->image.GetNumLevels(), spec.levels);
            ASSERT_EQ(r->image.GetNumFaces(), source.GetNumFaces());
            for (uint face = 0; face < source.GetNumFaces(); ++face)
                for (uint l = 0; l < spec.levels; ++l)
                    EXPECT_EQ(LevelBytes(r->image, face, l), LevelBytes(source, face, l))
                        << "face " << face << " level " << l;
        }
    }
}

TEST(CompressedDDS, DefaultsPackWithZlibAndSmallLevelsAreStored)
{
    CompressedDDSDesc defaults;
    EXPECT_EQ(defaults.method, uint(CDDS_METHOD_ZLIB));
    EXPECT_EQ(defaults.level, 6u);
    EXPECT_EQ(defaults.maxLevels, 0xFFFFFFFFu);
    EXPECT_FALSE(defaults.bigEndian);

    // 2 x 2 pixels are 16 bytes, fewer than 100: stored as they are.
    MemoryImageData small;
    ASSERT_EQ(small.Create(2, 2, 1, TEXFMT_A8R8G8B8, 0, 0), 0u);
    FillPattern(small);
    Bytes file = SaveCompressed(small, defaults);
    ASSERT_EQ(file.size(), 128u + 8 + 16);
    EXPECT_EQ(Tag(file, 128), "COPY");
    EXPECT_EQ(At32(file, 132), 16u);
    EXPECT_EQ(At32(file, 4 + 4), 0x2100Fu); // flags of a format with a pitch
    EXPECT_EQ(At32(file, 4 + 24), 1u);      // mipmap count
}

TEST(CompressedDDS, MaximumLevelsKeepTheSmallestOnes)
{
    MemoryImageData source;
    ASSERT_EQ(source.Create(256, 256, 9, TEXFMT_A8R8G8B8, 0, 0), 0u);
    FillPattern(source);
    CompressedDDSDesc desc;
    desc.maxLevels = 2;
    Bytes file = SaveCompressed(source, desc);
    EXPECT_EQ(At32(file, 4 + 8), 2u);  // height
    EXPECT_EQ(At32(file, 4 + 12), 2u); // width
    EXPECT_EQ(At32(file, 4 + 24), 2u); // mipmap count
    // The 1 x 1 level comes first, then the 2 x 2 one.
    EXPECT_EQ(Tag(file, 128), "COPY");
    EXPECT_EQ(At32(file, 132), 4u);
    EXPECT_EQ(At32(file, 140), 16u);
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->image.GetWidth(), 2u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelBytes(source, 0, 7));
    EXPECT_EQ(LevelBytes(r->image, 0, 1), LevelBytes(source, 0, 8));
}

TEST(CompressedDDS, RefusedImagesAndStreams)
{
    MemoryImageData dxt;
    ASSERT_EQ(dxt.Create(6, 8, 1, TEXFMT_DXT1, 0, 0), 0u);
    SaveCompressed(dxt, CompressedDDSDesc(), CDDS_SAVE_UNSUPPORTED);
    for (TextureFormat format : {TEXFMT_A1R5G5B5, TEXFMT_DXT2, TEXFMT_DXT4}) {
        MemoryImageData other;
        ASSERT_EQ(other.Create(8, 8, 1, format, 0, 0), 0u);
        SaveCompressed(other, CompressedDDSDesc(), CDDS_SAVE_UNSUPPORTED);
        MemoryBuffer buffer(64);
        CMemoryOutputStream out(&buffer);
        EXPECT_EQ(SaveDDSTexture(out, other, false), 3u) << format;
    }
    MemoryImageData fine;
    ASSERT_EQ(fine.Create(4, 4, 1, TEXFMT_A8R8G8B8, 0, 0), 0u);
    CMemoryOutputStream closed(nullptr);
    EXPECT_EQ(SaveCompressedDDS(fine, closed, CompressedDDSDesc()), CDDS_SAVE_STREAM);
}

// Levels whose packed form is larger than the level itself (incompressible
// data in a long thin level), and packers that refuse, are stored whole.
TEST(CompressedDDS, EveryLevelFitsItsBoundAndFailedPackingStoresIt)
{
    MemoryImageData noise;
    ASSERT_EQ(noise.Create(1, 1024, 1, TEXFMT_A8R8G8B8, 0, 0), 0u);
    std::mt19937 random(7);
    uint8_t* data = noise.GetLevelData(0, 0);
    for (uint i = 0; i < noise.GetLevelSize(0); ++i)
        data[i] = uint8_t(random());
    for (uint method : {uint(CDDS_METHOD_LZO), uint(CDDS_METHOD_ZLIB)}) {
        CompressedDDSDesc desc;
        desc.method = method;
        Bytes file = SaveCompressed(noise, desc);
        auto r = Load(file);
        ASSERT_EQ(r->result, 0u) << method;
        EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelBytes(noise, 0, 0)) << method;
    }
    // zlib refuses level 10: the level is stored.
    CompressedDDSDesc refused;
    refused.level = 10;
    Bytes file = SaveCompressed(noise, refused);
    EXPECT_EQ(Tag(file, 128), "COPY");
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelBytes(noise, 0, 0));
}

TEST(CompressedDDS, BigEndianLevelsAreSwappedWhateverTheirSize)
{
    MemoryImageData source;
    ASSERT_EQ(source.Create(16, 16, 5, TEXFMT_A8R8G8B8, 0, 0), 0u);
    FillPattern(source);
    CompressedDDSDesc desc;
    desc.method = CDDS_METHOD_STORE;
    desc.bigEndian = true;
    Bytes file = SaveCompressed(source, desc);
    size_t at = 128 + 8 * 5;
    for (uint l = 5; l-- > 0;) {
        Bytes expected = LevelBytes(source, 0, l);
        for (size_t i = 0; i + 4 <= expected.size(); i += 4)
            std::swap(expected[i], expected[i + 3]), std::swap(expected[i + 1], expected[i + 2]);
        ASSERT_LE(at + expected.size(), file.size());
        EXPECT_EQ(Bytes(file.begin() + long(at), file.begin() + long(at + expected.size())), expected) << l;
        at += expected.size();
    }
    EXPECT_EQ(at, file.size());

    // SaveDDSTexture swaps the same way, the largest level first.
    MemoryBuffer buffer(1024);
    CMemoryOutputStream out(&buffer);
    ASSERT_EQ(SaveDDSTexture(out, source, true), 0u);
    Bytes plain = Written(buffer);
    Bytes top = LevelBytes(source, 0, 0);
    EXPECT_EQ(plain[128], top[3]);
    EXPECT_EQ(plain[131], top[0]);
}

TEST(CompressedDDS, PaddedRowsAreWrittenWithoutTheirPadding)
{
    PaddedImage image(40, 8, 12);
    CompressedDDSDesc desc;
    desc.method = CDDS_METHOD_STORE;
    Bytes file = SaveCompressed(image, desc);
    ASSERT_EQ(file.size(), 128u + 8 + 40 * 8 * 4);
    EXPECT_EQ(Bytes(file.begin() + 136, file.end()), image.Packed());
}

// ---- DDS of image data ---------------------------------------------------------------------

TEST(DDSWriter, ImageDataHeadersFlagsAndFaces)
{
    struct {
        TextureFormat format;
        uint flags, pitch, pfFlags, bits;
    } cases[] = {
        {TEXFMT_A8R8G8B8, 0x2100F, 8 * 4, 0x41, 32},   {TEXFMT_L8, 0x2100F, 8, 0x40, 8},
        {TEXFMT_A8L8, 0xA1007, 2 * 8 * 8, 0x20001, 16}, {TEXFMT_DXT5, 0xA1007, 4 * 16, 0x4, 0},
        {TEXFMT_A16B16G16R16F, 0x21007, 0, 0x4, 0},
    };
    for (const auto& c : cases) {
        MemoryImageData image;
        ASSERT_EQ(image.Create(8, 8, 2, c.format, IMAGE_CUBE, 0), 0u);
        FillPattern(image);
        MemoryBuffer buffer(1024);
        CMemoryOutputStream out(&buffer);
        ASSERT_EQ(SaveDDSTexture(out, image, false), 0u) << c.format;
        Bytes file = Written(buffer);
        EXPECT_EQ(At32(file, 4 + 4), c.flags) << c.format;
        EXPECT_EQ(At32(file, 4 + 16), c.pitch) << c.format;
        EXPECT_EQ(At32(file, 4 + 76), c.pfFlags) << c.format;
        EXPECT_EQ(At32(file, 4 + 84), c.bits) << c.format;
        EXPECT_EQ(At32(file, 4 + 104), 0x1000u | 0x8 | 0x400008) << c.format;
        EXPECT_EQ(At32(file, 4 + 108), 0xFE00u) << c.format;
        EXPECT_EQ(file.size(), 128u + 6 * (image.GetLevelSize(0) + image.GetLevelSize(1))) << c.format;
        // Face 5's last level ends the file.
        Bytes last = LevelBytes(image, 5, 1);
        EXPECT_EQ(Bytes(file.end() - long(last.size()), file.end()), last) << c.format;
    }
}

// ---- Device textures --------------------------------------------------------------------------

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx9::SetAdapterTable({});
        m_pRenderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(nullptr, m_pRenderer);
        m_pDevice = m_pRenderer->GetDXDevice();
    }
    void TearDown() override
    {
        if (m_pRenderer)
            m_pRenderer->Release();
    }
    Bytes Save(Texture* texture, ImageFileFormat format, bool expect = true)
    {
        MemoryBuffer buffer(1024);
        CMemoryOutputStream out(&buffer);
        EXPECT_EQ(SaveTextureToStream(out, texture, format), expect);
        return Written(buffer);
    }
    void Fill(RenderTarget* target, uint face, uint color)
    {
        gfx9::Surface* surface = nullptr;
        gfx9::BaseTexture* d3d = target->GetD3DTexture();
        if (d3d->GetType() == gfx9::RTYPE_CUBETEXTURE)
            static_cast<gfx9::CubeTexture*>(d3d)->GetCubeMapSurface(face, 0, &surface);
        else
            static_cast<gfx9::Texture*>(d3d)->GetSurfaceLevel(0, &surface);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(m_pDevice->ColorFill(surface, nullptr, color), gfx9::OK);
        surface->Release();
    }
    IRenderer* m_pRenderer = nullptr;
    gfx9::Device* m_pDevice = nullptr;
};

TEST_F(SaveTest, RenderTargetsAreReadBackForDDS)
{
    RenderTarget* target = m_pRenderer->CreateRenderTarget(320, 240, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    ASSERT_NE(nullptr, target);
    Fill(target, 0, 0xFF102030);
    Bytes file = Save(target, IMAGEFILE_DDS);
    ASSERT_EQ(file.size(), 4u + 124 + 307200);
    EXPECT_EQ(Tag(file, 0), "DDS ");
    EXPECT_EQ(At32(file, 4 + 104), 0x1000u);
    EXPECT_EQ(At32(file, 128), 0xFF102030u);
    EXPECT_EQ(At32(file, file.size() - 4), 0xFF102030u);
    target->Release();

    RenderTarget* cube =
        m_pRenderer->CreateRenderTarget(8, 8, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, RTFLAG_CUBE, "");
    ASSERT_NE(nullptr, cube);
    for (uint face = 0; face < 6; ++face)
        Fill(cube, face, 0xFF000000 | face);
    file = Save(cube, IMAGEFILE_DDS);
    ASSERT_EQ(file.size(), 128u + 6 * 8 * 8 * 4);
    EXPECT_EQ(At32(file, 4 + 104), 0x1008u);
    EXPECT_EQ(At32(file, 4 + 108), 0xFE00u);
    for (uint face = 0; face < 6; ++face)
        EXPECT_EQ(At32(file, 128 + face * 256), 0xFF000000u | face);
    cube->Release();
}

TEST_F(SaveTest, PaddedPitchesDoNotShearTheFiles)
{
    m_pDevice->SetPitchPadding(20);
    Texture* texture = m_pRenderer->CreateTextureWithFormat("padded", 10, 6, TEXFMT_A8R8G8B8, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, texture);
    LockedRect locked;
    ASSERT_TRUE(texture->Lock(0, nullptr, locked, nullptr, false));
    EXPECT_EQ(locked.Pitch, 10 * 4 + 20);
    for (uint y = 0; y < 6; ++y)
        for (uint x = 0; x < 10; ++x) {
            const uint v = 0xFF000000 | y << 8 | x;
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * uint(locked.Pitch) + x * 4, &v, 4);
        }
    texture->Unlock(0);
    for (ImageFileFormat format : {IMAGEFILE_DDS, IMAGEFILE_TGA}) {
        Bytes file = Save(texture, format);
        const size_t start = format == IMAGEFILE_DDS ? 128 : 18;
        ASSERT_EQ(file.size(), start + 10 * 6 * 4);
        for (uint y = 0; y < 6; ++y)
            for (uint x = 0; x < 10; ++x)
                ASSERT_EQ(At32(file, start + (y * 10 + x) * 4), 0xFF000000u | y << 8 | x) << x << "," << y;
    }
    texture->Release();
}

TEST_F(SaveTest, TGAHeadersAndConvertedFormats)
{
    // The header: true colour, size, depth, rows from the top.
    Texture* argb = m_pRenderer->CreateTextureWithFormat("argb", 3, 2, TEXFMT_A8R8G8B8, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, argb);
    Bytes tga = Save(argb, IMAGEFILE_TGA);
    ASSERT_EQ(tga.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12], 3);
    EXPECT_EQ(tga[14], 2);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17], 0x20);
    argb->Release();

    // A8L8 becomes 0, 0, luminance, alpha.
    Texture* la = m_pRenderer->CreateTextureWithFormat("la", 2, 1, TEXFMT_A8L8, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, la);
    const uint8_t texels[4] = {0x40, 0x80, 0x41, 0x81};
    ASSERT_EQ(la->CopyData(0, texels, sizeof(texels), RRect{0, 0, 2, 1}), 0u);
    tga = Save(la, IMAGEFILE_TGA);
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.end()), (Bytes{0, 0, 0x40, 0x80, 0, 0, 0x41, 0x81}));
    la->Release();

    // R32F spreads between its smallest and largest value; a uniform image
    // is written as 0.
    Texture* depth = m_pRenderer->CreateTextureWithFormat("depth", 4, 1, TEXFMT_R32F, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, depth);
    const float spread[4] = {1.0f, 2.0f, 3.0f, 5.0f};
    ASSERT_EQ(depth->CopyData(0, spread, sizeof(spread), RRect{0, 0, 4, 1}), 0u);
    tga = Save(depth, IMAGEFILE_TGA);
    EXPECT_EQ(tga[16], 8);
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.end()), (Bytes{0, 63, 127, 255}));
    const float uniform[4] = {2.5f, 2.5f, 2.5f, 2.5f};
    ASSERT_EQ(depth->CopyData(0, uniform, sizeof(uniform), RRect{0, 0, 4, 1}), 0u);
    tga = Save(depth, IMAGEFILE_TGA);
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.end()), (Bytes{0, 0, 0, 0}));
    depth->Release();

    // Formats no writer takes, or a TGA writer does not: nothing, and false.
    for (TextureFormat format : {TEXFMT_DXT2, TEXFMT_DXT4}) {
        Texture* t = m_pRenderer->CreateTextureWithFormat("dxt", 8, 8, format, TEXFLAG_NOMIPMAPS, 0);
        ASSERT_NE(nullptr, t);
        for (ImageFileFormat f : {IMAGEFILE_TGA, IMAGEFILE_DDS, IMAGEFILE_COMPRESSEDDDS})
            EXPECT_TRUE(Save(t, f, false).empty()) << format;
        t->Release();
    }
}

TEST_F(SaveTest, CompressedDeviceTexturesReadBackThroughTheLoader)
{
    Texture* texture = m_pRenderer->CreateTextureWithFormat("mips", 32, 32, TEXFMT_A8R8G8B8, 0, 0);
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(texture->GetNumLevels(), 6u);
    MemoryImageData source;
    ASSERT_EQ(source.Create(32, 32, 6, TEXFMT_A8R8G8B8, 0, 0), 0u);
    FillPattern(source);
    ASSERT_EQ(texture->CopyData(source, 0), 0u);
    Bytes file = Save(texture, IMAGEFILE_COMPRESSEDDDS);
    EXPECT_EQ(Tag(file, 36), "QLR1");
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    ASSERT_EQ(r->image.GetNumLevels(), 6u);
    for (uint l = 0; l < 6; ++l)
        EXPECT_EQ(LevelBytes(r->image, 0, l), LevelBytes(source, 0, l)) << l;
    texture->Release();
}

// A default-pool texture that is neither dynamic nor a render target can
// be read neither by a lock nor through a render-target copy.
TEST_F(SaveTest, UnreadableDefaultPoolTexturesAreRefused)
{
    Texture* texture =
        m_pRenderer->CreateTextureWithFormat("gpu", 8, 8, TEXFMT_A8R8G8B8, TEXFLAG_DEFAULTPOOL | TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, texture);
    for (ImageFileFormat format : {IMAGEFILE_TGA, IMAGEFILE_DDS, IMAGEFILE_COMPRESSEDDDS})
        EXPECT_TRUE(Save(texture, format, false).empty());
    Array2D<FColor> colors;
    EXPECT_FALSE(SaveTextureToArray(colors, texture->GetD3DTexture()));
    texture->Release();
}

TEST_F(SaveTest, ArraysTakeTheChannelsInMemoryOrder)
{
    Texture* argb = m_pRenderer->CreateTextureWithFormat("a", 2, 2, TEXFMT_A8R8G8B8, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, argb);
    argb->FillColor(0x80402010u, 0, 0, 2, 2);
    Array2D<FColor> colors;
    ASSERT_TRUE(SaveTextureToArray(colors, argb->GetD3DTexture()));
    ASSERT_EQ(colors.GetSizeX(), 2u);
    const FColor& c = colors.GetItem(1, 1);
    EXPECT_EQ(c.r, 16.0f); // blue comes first in memory
    EXPECT_EQ(c.g, 32.0f);
    EXPECT_EQ(c.b, 64.0f);
    EXPECT_EQ(c.a, 128.0f);
    // Outside storage keeps its size: only what fits is written.
    FColor one[1] = {};
    Array2D<FColor> fixed(one, 1, 1, false);
    ASSERT_TRUE(SaveTextureToArray(fixed, argb->GetD3DTexture()));
    EXPECT_EQ(fixed.GetSizeX(), 1u);
    EXPECT_EQ(one[0].a, 128.0f);
    argb->Release();

    RenderTarget* target = m_pRenderer->CreateRenderTarget(4, 4, gfx9::FMT_R32F, 0, 0, 0, 0, 0, "");
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(SaveTextureToArray(colors, target->GetD3DTexture()));
    EXPECT_EQ(colors.GetSizeX(), 4u);
    EXPECT_EQ(colors.GetItem(3, 3).g, 0.0f);
    target->Release();

    Texture* cube = m_pRenderer->CreateTextureWithFormat("c", 4, 4, TEXFMT_A8R8G8B8, TEXFLAG_CUBE, 0);
    ASSERT_NE(nullptr, cube);
    EXPECT_FALSE(SaveTextureToArray(colors, cube->GetD3DTexture()));
    cube->Release();
}

class SaveFileTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        m_pFS = CreateFileSystem((m_Root / "profile").c_str(), false);
        ASSERT_NE(nullptr, m_pFS);
    }
    void TearDown() override
    {
        delete m_pFS;
        SaveTest::TearDown();
    }
    std::string Profile(const std::string& name) { return m_Root / ("profile/" + name); }
    TempFolder m_Root;
    FileSystem* m_pFS = nullptr;
};

TEST_F(SaveFileTest, FilesGoToTheProfileFolderByName)
{
    Texture* texture = m_pRenderer->CreateTextureWithFormat("t", 4, 4, TEXFMT_A8R8G8B8, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(SaveTextureToFile("cube_0.dds", texture, IMAGEFILE_BYNAME));
    ASSERT_TRUE(SaveTextureToFile("$profile:shot.tga", texture, IMAGEFILE_BYNAME));
    EXPECT_EQ(fsfix::ReadFileText(Profile("cube_0.dds")).substr(0, 4), "DDS ");
    EXPECT_EQ(fsfix::ReadFileText(Profile("shot.tga")).size(), 18u + 64);
    EXPECT_FALSE(std::filesystem::exists(Profile("cube_0.dds.tmp")));

    // Names that leave the profile folder are refused; nothing is written.
    const std::string outside = m_Root / "outside.tga";
    for (const std::string& name : {std::string("../outside.tga"), std::string("$profile:../outside.tga"),
                                    std::string("sub/../../outside.tga"), outside, std::string("$data:x.tga"),
                                    std::string("c:/x.tga"), std::string("")})
        EXPECT_FALSE(SaveTextureToFile(name.c_str(), texture, IMAGEFILE_TGA)) << name;
    EXPECT_FALSE(std::filesystem::exists(outside));

    // A write that fails leaves the old file as it was.
    Texture* unsaveable = m_pRenderer->CreateTextureWithFormat("u", 8, 8, TEXFMT_DXT2, TEXFLAG_NOMIPMAPS, 0);
    ASSERT_NE(nullptr, unsaveable);
    const std::string before = fsfix::ReadFileText(Profile("shot.tga"));
    EXPECT_FALSE(SaveTextureToFile("shot.tga", unsaveable, IMAGEFILE_TGA));
    EXPECT_EQ(fsfix::ReadFileText(Profile("shot.tga")), before);
    EXPECT_FALSE(std::filesystem::exists(Profile("shot.tga.tmp")));
    unsaveable->Release();
    texture->Release();
}
