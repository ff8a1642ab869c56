#include <gtest/gtest.h>

#include <memory>

#include "common/qlr_memorybuffer.h"
#include "files/qlr_compresseddds.h"
#include "files/qlr_imageloader.h"
#include "common/qlr_stream.h"
#include "plat_heap.h"
#include "support/image_fixtures.h"

using namespace qlr;
using namespace fixtures;

TEST(ImageLoader, EveryDDSFormatDecodesEveryLevelAndFace)
{
    for (const DDSFormat& f : AllDDSFormats()) {
        for (bool cube : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (cube ? " cube" : ""));
            const uint w = 16, h = 8, levels = 5;
            auto r = Load(MakeDDS(w, h, levels, f, cube));
            ASSERT_EQ(r->result, 0u);
            EXPECT_EQ(r->info.Format, f.format);
            EXPECT_EQ(r->info.Bits, f.infoBits);
            EXPECT_EQ(r->info.Cube, cube ? 1 : 0);
            ASSERT_EQ(r->image.GetNumLevels(), levels);
            ASSERT_EQ(r->image.GetNumFaces(), cube ? 6u : 1u);
            EXPECT_EQ(r->image.GetWidth(), w);
            EXPECT_EQ(r->image.GetHeight(), h);
            for (uint face = 0; face < r->image.GetNumFaces(); ++face) {
                uint lw = w, lh = h;
                for (uint l = 0; l < levels; ++l) {
                    EXPECT_EQ(LevelBytes(r->image, face, l), DecodedPattern(f, lw, lh, face, l))
                        << "face " << face << " level " << l;
                    lw = Half(lw);
                    lh = Half(lh);
                }
            }
        }
    }
}

TEST(ImageLoader, TwentyFourBitPixelsAreWidenedWith255)
{
    Bytes file = DDSHeader(2, 1, 1, Format("R8G8B8"), false);
    file.insert(file.end(), {1, 2, 3, 4, 5, 6});
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(ImageLoader, SkipLevelsKeepTexturesUnderTheLimit)
{
    const DDSFormat& dxt1 = Format("DXT1");
    Bytes big = MakeDDS(2048, 2048, 12, dxt1);
    auto skipped = Load(big, 1);
    ASSERT_EQ(skipped->result, 0u);
    EXPECT_EQ(skipped->image.GetWidth(), 1024u);
    EXPECT_EQ(skipped->image.GetHeight(), 1024u);
    EXPECT_EQ(skipped->image.GetNumLevels(), 11u);
    // Level 0 of the image is level 1 of the file.
    EXPECT_EQ(LevelBytes(skipped->image, 0, 0), DecodedPattern(dxt1, 1024, 1024, 0, 1));
    EXPECT_EQ(LevelBytes(skipped->image, 0, 10), DecodedPattern(dxt1, 1, 1, 0, 11));

    auto unlimited = Load(big, 1, IMAGE_NOSIZELIMIT);
    ASSERT_EQ(unlimited->result, 0u);
    EXPECT_EQ(unlimited->image.GetWidth(), 2048u);
    EXPECT_EQ(unlimited->image.GetNumLevels(), 12u);

    // 32 >> 2 is 8, raised to 16.
    auto small = Load(MakeDDS(32, 32, 6, Format("A8R8G8B8")), 2);
    ASSERT_EQ(small->result, 0u);
    EXPECT_EQ(small->image.GetWidth(), 16u);
    EXPECT_EQ(small->image.GetNumLevels(), 5u);

    // The first-level override reads level 0 alone, whatever the limit.
    auto first = Load(big, 1, 0, 1);
    ASSERT_EQ(first->result, 0u);
    EXPECT_EQ(first->image.GetWidth(), 2048u);
    EXPECT_EQ(first->image.GetNumLevels(), 1u);
}

TEST(ImageLoader, FullMipChainsOfLargeImagesAndOversizedCountsFit)
{
    // 4096 x 4096 has 13 levels.
    auto full = Load(MakeDDS(4096, 4096, 13, Format("DXT1")), 0, IMAGE_NOSIZELIMIT);
    ASSERT_EQ(full->result, 0u);
    ASSERT_EQ(full->image.GetNumLevels(), 13u);
    EXPECT_EQ(LevelBytes(full->image, 0, 12), DecodedPattern(Format("DXT1"), 1, 1, 0, 12));

    // A count beyond any image is cut to the level table; missing data stays unread.
    Bytes file = MakeDDS(64, 64, 7, Format("L8"));
    Put32(file, 28, 1000);
    auto clamped = Load(file);
    ASSERT_EQ(clamped->result, 0u);
    EXPECT_EQ(clamped->info.Levels, MemoryImageData::MAX_LEVELS);
    EXPECT_EQ(clamped->image.GetNumLevels(), MemoryImageData::MAX_LEVELS);
    EXPECT_EQ(LevelBytes(clamped->image, 0, 6), DecodedPattern(Format("L8"), 1, 1, 0, 6));
}

TEST(ImageLoader, BlockLevelsRoundUpToWholeBlocks)
{
    auto r = Load(MakeDDS(2, 2, 1, Format("DXT1")));
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->image.GetLevelSize(0), 8u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelPattern(8, 0, 0));
}

TEST(ImageLoader, DamagedAndForeignFilesGiveTheirCodes)
{
    Bytes unknownCode = MakeDDS(8, 8, 1, Format("DXT1"));
    Put32(unknownCode, 84, MakeFourCC('A', 'T', 'I', '2'));
    EXPECT_EQ(Load(unknownCode)->result, 3u);

    Bytes noWidth = DDSHeader(8, 8, 1, Format("L8"), false, 0, true, 0x2);
    noWidth.resize(128 + 64);
    EXPECT_EQ(Load(noWidth)->result, 3u);

    Bytes tooWide = MakeDDS(8, 8, 1, Format("L8"));
    Put32(tooWide, 16, 0x10000);
    EXPECT_EQ(Load(tooWide)->result, 3u);

    Bytes text(200, 'x');
    EXPECT_EQ(Load(text)->result, 4u);
    EXPECT_EQ(Load(Bytes{'D', 'D', 'S', ' '})->result, 4u);

    // A header without levels behind it: nothing is read, the call succeeds.
    Bytes cut = MakeDDS(16, 16, 3, Format("A8R8G8B8"));
    cut.resize(128 + 16 * 16 * 4 + 10);
    auto r = Load(cut);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->image.GetLockedMask(0), 1u);
    // The levels the file did not hold are black, not stale heap bytes.
    for (uint level = 1; level < 3; ++level)
        EXPECT_EQ(LevelBytes(r->image, 0, level), Bytes(r->image.GetLevelSize(level), 0)) << level;
}

TEST(ImageLoader, RecognizersAreKeptOnceAndRemovable)
{
    LoaderPtr loader(CreateImageLoader());
    ImageRecognizer* tga = CreateTGARecognizer();
    loader->AddCodec(tga);
    loader->AddCodec(tga); // a second add does nothing
    Bytes file = MakeTGA(2, 2, TGAPixels(2, 2, 4), {});
    ImageInfo info{};
    MemoryImageData image;
    CBufferInputStream s1(file.data(), int(file.size()));
    EXPECT_EQ(loader->Load(s1, info, 0, 0, 0, &image), 0u);
    // The loader's own TGA recognizer still reads it after ours leaves.
    loader->RemoveCodec(tga);
    delete tga;
    CBufferInputStream s2(file.data(), int(file.size()));
    EXPECT_EQ(loader->Load(s2, info, 0, 0, 0, &image), 0u);
}

// Refuses the k-th heap request and every later one of its size.
struct Refuse {
    long target;
    long seen = 0;
    size_t size = 0;
    static bool Hook(size_t size, void* user)
    {
        auto* r = static_cast<Refuse*>(user);
        if (r->size)
            return size == r->size;
        if (++r->seen == r->target)
            r->size = size;
        return r->size != 0;
    }
};

class CountedRecognizer : public ImageRecognizer {
public:
    CountedRecognizer() { ++alive; }
    ~CountedRecognizer() override { --alive; }
    uint Recognize(CInputStream&, ImageCodec*&, ImageInfo&) override { return IMAGE_ERR_NOTMINE; }
    static int alive;
};
int CountedRecognizer::alive = 0;

// A recognizer the loader cannot enter is deleted, not lost; a loader that
// cannot enter one of its own recognizers is not handed out, since it would
// answer "not mine" for every file of that kind.
TEST(ImageLoader, RecognizersThatCannotBeEnteredAreNotLost)
{
    {
        LoaderPtr loader(CreateImageLoader());
        ASSERT_NE(loader, nullptr);
        // The lists hold three and must grow for a fourth.
        Refuse all{1};
        plat::SetHeapFaultHook(&Refuse::Hook, &all);
        bool added = loader->AddCodec(new CountedRecognizer);
        plat::SetHeapFaultHook(nullptr, nullptr);
        EXPECT_FALSE(added);
        EXPECT_EQ(CountedRecognizer::alive, 0);
        EXPECT_TRUE(loader->AddCodec(new CountedRecognizer));
        EXPECT_EQ(CountedRecognizer::alive, 1);
    }
    EXPECT_EQ(CountedRecognizer::alive, 0);

    const Bytes files[] = {
        MakeTGA(2, 2, TGAPixels(2, 2, 4), {}),
        MakeDDS(4, 4, 1, Format("A8R8G8B8")),
        MakeCompressedDDS(4, 4, Format("A8R8G8B8"), false, {{CDDS_COPY, LevelPattern(64, 0, 0)}}),
    };
    int made = 0;
    for (long k = 1; k <= 40; ++k) {
        Refuse refuse{k};
        plat::SetHeapFaultHook(&Refuse::Hook, &refuse);
        LoaderPtr loader(CreateImageLoader());
        plat::SetHeapFaultHook(nullptr, nullptr);
        if (!loader)
            continue;
        ++made;
        for (const Bytes& file : files) {
            ImageInfo info{};
            MemoryImageData image;
            CBufferInputStream stream(file.data(), int(file.size()));
            EXPECT_EQ(loader->Load(stream, info, 0, 0, 0, &image), 0u) << "request " << k << " refused";
        }
    }
    EXPECT_GT(made, 0);
}

// ---- TGA ----

struct TGACase {
    const char* name;
    TGAOptions options;
};

TEST(ImageLoader, TGAVariantsDecodeToTheSameImage)
{
    const uint w = 7, h = 5;
    const TGACase cases[] = {
        {"32 bottom-up", {32, false, false, false, 0}},
        {"32 top-first", {32, false, true, false, 0}},
        {"24 bottom-up", {24, false, false, false, 3}},
        {"32 right-to-left", {32, false, true, true, 0}},
        {"24 right-to-left bottom-up", {24, false, false, true, 0}},
        {"32 RLE", {32, true, false, false, 0}},
        {"24 RLE top-first", {24, true, true, false, 0}},
        {"32 RLE right-to-left", {32, true, false, true, 0}},
        {"8 grey RLE", {8, true, true, false, 0}},
        {"8 grey", {8, false, false, false, 0}},
        {"16 A1R5G5B5", {16, false, false, false, 0}},
        {"15 X1R5G5B5 RLE", {15, true, true, false, 0}},
    };
    for (const TGACase& c : cases) {
        SCOPED_TRACE(c.name);
        uint bpp = (c.options.depth + 7) / 8;
        Bytes pixels = TGAPixels(w, h, bpp);
        auto r = Load(MakeTGA(w, h, pixels, c.options));
        ASSERT_EQ(r->result, 0u);
        EXPECT_EQ(r->info.Width, w);
        EXPECT_EQ(r->info.Levels, 1u);
        Bytes expected;
        for (size_t i = 0; i < pixels.size(); i += bpp) {
            expected.insert(expected.end(), pixels.begin() + i, pixels.begin() + i + bpp);
            if (bpp == 3)
                expected.push_back(255);
        }
        EXPECT_EQ(LevelBytes(r->image, 0, 0), expected);
    }
}

TEST(ImageLoader, TGAFormatsAndPackets)
{
    struct {
        uint depth;
        TextureFormat format;
        uint bits;
    } formats[] = {{15, TEXFMT_X1R5G5B5, 16},
                   {16, TEXFMT_A1R5G5B5, 16},
                   {24, TEXFMT_X8R8G8B8, 24},
                   {32, TEXFMT_A8R8G8B8, 32},
                   {8, TEXFMT_L8, 8}};
    for (const auto& f : formats) {
        TGAOptions o;
        o.depth = f.depth;
        auto r = Load(MakeTGA(1, 1, Bytes(4, 9), o));
        ASSERT_EQ(r->result, 0u) << f.depth;
        EXPECT_EQ(r->info.Format, f.format);
        EXPECT_EQ(r->info.Bits, f.bits);
    }

    // Packet 0x83 and one pixel: the pixel four times.
    TGAOptions rle;
    rle.rle = true;
    rle.topFirst = true;
    Bytes file = MakeTGA(4, 1, Bytes(16, 0), rle);
    file.resize(18);
    file.insert(file.end(), {0x83, 1, 2, 3, 4});
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));

    // A run longer than the whole image stops at its end.
    file.resize(18);
    file.insert(file.end(), {0xFF, 5, 6, 7, 8});
    r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), (Bytes{5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8}));
}

TEST(ImageLoader, ColourMappedTGALooksItsIndicesUp)
{
    // Two 24-bit entries starting at index 1; a 3 x 1 image of indices 1, 2, 1.
    Bytes file(18, 0);
    file[1] = 1;
    file[2] = 1;
    file[3] = 1; // first entry index
    file[5] = 2; // entries
    file[7] = 24;
    file[12] = 3;
    file[14] = 1;
    file[16] = 8;
    file[17] = 0x20;
    file.insert(file.end(), {10, 11, 12, 20, 21, 22, 1, 2, 1});
    auto r = Load(file);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->info.Format, TEXFMT_X8R8G8B8);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), (Bytes{10, 11, 12, 255, 20, 21, 22, 255, 10, 11, 12, 255}));

    // An index outside the map is a damaged file.
    file.back() = 3;
    EXPECT_EQ(Load(file)->result, 3u);

    // A true-colour image may carry a map it does not use: it is passed over.
    Bytes skipMap(18, 0);
    skipMap[1] = 1;
    skipMap[2] = 2;
    skipMap[5] = 1;
    skipMap[7] = 32;
    skipMap[12] = 1;
    skipMap[14] = 1;
    skipMap[16] = 32;
    skipMap.insert(skipMap.end(), {0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 4});
    r = Load(skipMap);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), (Bytes{1, 2, 3, 4}));
}

TEST(ImageLoader, TGAHeadersAndTruncatedData)
{
    TGAOptions o;
    Bytes good = MakeTGA(4, 4, TGAPixels(4, 4, 4), o);
    struct {
        const char* name;
        size_t at;
        uint8_t value;
        uint expected;
    } cases[] = {
        {"colour-map type 2", 1, 2, 4},
        {"type bit 0x40", 2, 0x42, 4},
        {"type 0", 2, 0, 4},
        {"width 0", 12, 0, 4},
        {"depth 12", 16, 12, 4},
        {"grey depth 16", 2, 3, 4}, // type 3 with the file's depth 32
        {"ID longer than the file", 0, 200, 3},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        if (c.at == 12)
            bad[13] = 0;
        EXPECT_EQ(Load(bad)->result, c.expected) << c.name;
    }
    Bytes cut = good;
    cut.resize(cut.size() - 5);
    EXPECT_EQ(Load(cut)->result, 3u);
    o.rle = true;
    Bytes cutRle = MakeTGA(4, 4, TGAPixels(4, 4, 4), o);
    cutRle.resize(cutRle.size() - 1);
    EXPECT_EQ(Load(cutRle)->result, 3u);
}

TEST(ImageLoader, MemoryImageDataLayout)
{
    MemoryImageData image;
    ASSERT_EQ(image.Create(8, 4, 4, TEXFMT_A8R8G8B8, IMAGE_CUBE, 0), 0u);
    EXPECT_EQ(image.GetNumFaces(), 6u);
    EXPECT_EQ(image.GetDataSize(), 6u * (128 + 32 + 8 + 4));
    LockedRect rect;
    ASSERT_TRUE(image.Lock(5, 2, rect));
    EXPECT_EQ(rect.Pitch, 8);
    EXPECT_EQ(static_cast<uchar*>(rect.pBits), image.GetLevelData(5, 0) + 160);
    EXPECT_EQ(image.GetLockedMask(5), 4u);
    EXPECT_FALSE(image.Lock(6, 0, rect));
    EXPECT_FALSE(image.Lock(0, 4, rect));
    // Formats without a file size keep two bytes a pixel.
    ASSERT_EQ(image.Create(3, 3, 1, TEXFMT_A1R5G5B5, 0, 0), 0u);
    EXPECT_EQ(image.GetDataSize(), 18u);
    EXPECT_EQ(image.Create(3, 3, 1, 12345, 0, 0), 3u);

    MemoryBuffer buffer(4096);
    MemoryBufferImageData inBuffer;
    EXPECT_EQ(inBuffer.Create(4, 4, 1, TEXFMT_L8, 0, 0), 4u);
    ASSERT_EQ(inBuffer.Create(4, 4, 1, TEXFMT_L8, IMAGE_CUBE, 0, buffer, 100), 0u);
    EXPECT_EQ(inBuffer.GetLevelData(1, 0), buffer.GetData() + 116);
    EXPECT_EQ(inBuffer.Create(64, 64, 1, TEXFMT_L8, 0, 0, buffer, 100), 3u);
}
