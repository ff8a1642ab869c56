#include <gtest/gtest.h>

#include <functional>
#include <lzo/lzo1x.h>
#include <memory>
#include <zlib.h>

#include "files/qlr_bytestream.h"
#include "files/qlr_compresseddds.h"
#include "common/qlr_stream.h"
#include "support/image_fixtures.h"

using namespace qlr;
using namespace fixtures;

namespace {

Bytes Lzo(const Bytes& raw)
{
    static bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    Bytes out(raw.size() + raw.size() / 16 + 67);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = out.size();
    lzo1x_1_compress(raw.data(), raw.size(), out.data(), &length, work.data());
    out.resize(length);
    return out;
}

Bytes Zlib(const Bytes& raw)
{
    uLongf length = compressBound(uLong(raw.size()));
    Bytes out(length);
    compress2(out.data(), &length, raw.data(), uLong(raw.size()), 6);
    out.resize(length);
    return out;
}

uint32_t Method(const char* name)
{
    return MakeFourCC(name[0], name[1], name[2], name[3]);
}

} // namespace

TEST(CompressedDDS, TwentyFourBitLevelsInEveryMethodAreWidened)
{
    const DDSFormat& f = Format("R8G8B8");
    for (bool cube : {false, true}) {
        uint faces = cube ? 6 : 1;
        std::vector<CBlock> blocks;
        // 8x8, 4 levels; entry 0 is the 1x1 level. Each method on a level.
        const char* methods[] = {"COPY", "LZO ", "ZLIB", "LZO "};
        for (uint k = 0; k < 4; ++k) {
            uint level = 3 - k;
            uint side = 8 >> level;
            Bytes raw;
            for (uint face = 0; face < faces; ++face) {
                Bytes p = LevelPattern(side * side * 3, face, level);
                raw.insert(raw.end(), p.begin(), p.end());
            }
            uint32_t m = Method(methods[k]);
            blocks.push_back({m, m == CDDS_LZO ? Lzo(raw) : m == CDDS_ZLIB ? Zlib(raw) : raw});
        }
        auto r = Load(MakeCompressedDDS(8, 8, f, cube, blocks));
        ASSERT_EQ(r->result, 0u) << cube;
        for (uint face = 0; face < faces; ++face)
            for (uint l = 0; l < 4; ++l)
                EXPECT_EQ(LevelBytes(r->image, face, l), DecodedPattern(f, 8 >> l, 8 >> l, face, l));
    }
}

TEST(CompressedDDS, SizeLimitDropsTheLargestBlocksUnread)
{
    const DDSFormat& f = Format("L8");
    std::vector<CBlock> blocks;
    for (uint k = 0; k < 10; ++k) {
        uint level = 9 - k;
        uint side = 512 >> level;
        blocks.push_back({CDDS_ZLIB, Zlib(LevelPattern(side * side, 0, level))});
    }
    // The two largest blocks are garbage under an unknown method: reading
    // them would fail the load.
    blocks[8] = {Method("XXXX"), Bytes(100, 0xCC)};
    blocks[9] = {Method("XXXX"), Bytes(100, 0xCC)};
    auto r = Load(MakeCompressedDDS(512, 512, f, false, blocks), 2);
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->image.GetWidth(), 128u);
    ASSERT_EQ(r->image.GetNumLevels(), 8u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelPattern(128 * 128, 0, 2));
    EXPECT_EQ(LevelBytes(r->image, 0, 7), LevelPattern(1, 0, 9));

    // One level (flag 0x800) reads the largest block whatever the limit.
    blocks[9] = {CDDS_LZO, Lzo(LevelPattern(512 * 512, 0, 0))};
    auto one = Load(MakeCompressedDDS(512, 512, f, false, blocks), 2, IMAGE_ONELEVEL);
    ASSERT_EQ(one->result, 0u);
    EXPECT_EQ(one->image.GetWidth(), 512u);
    ASSERT_EQ(one->image.GetNumLevels(), 1u);
    EXPECT_EQ(LevelBytes(one->image, 0, 0), LevelPattern(512 * 512, 0, 0));
}

TEST(CompressedDDS, DamagedBlocksFailAndKeepEarlierLevels)
{
    const DDSFormat& f = Format("A8R8G8B8");
    auto blocksFor = [&](uint32_t method) {
        std::vector<CBlock> blocks;
        for (uint k = 0; k < 3; ++k) {
            uint side = 16 >> (2 - k);
            Bytes raw = LevelPattern(side * side * 4, 0, 2 - k);
            blocks.push_back({method, method == CDDS_LZO ? Lzo(raw) : method == CDDS_ZLIB ? Zlib(raw) : raw});
        }
        return blocks;
    };
    struct {
        const char* name;
        uint32_t method;
        std::function<void(std::vector<CBlock>&)> damage;
    } cases[] = {
        {"LZO cut short", CDDS_LZO, [](auto& b) { b[2].data.resize(b[2].data.size() / 2); }},
        {"LZO garbage", CDDS_LZO, [](auto& b) { std::fill(b[2].data.begin(), b[2].data.end(), 0xFF); }},
        {"ZLIB garbage", CDDS_ZLIB, [](auto& b) { std::fill(b[2].data.begin() + 2, b[2].data.end(), 0xFF); }},
        // The inflater runs out of input before the level is full.
        {"ZLIB cut short", CDDS_ZLIB, [](auto& b) { b[2].data.resize(b[2].data.size() / 2); }},
        {"COPY wrong size", CDDS_COPY, [](auto& b) { b[2].data.pop_back(); }},
        {"unknown method", CDDS_COPY, [](auto& b) { b[2].method = Method("LZMA"); }},
    };
    for (const auto& c : cases) {
        auto blocks = blocksFor(c.method);
        c.damage(blocks);
        auto r = Load(MakeCompressedDDS(16, 16, f, false, blocks));
        EXPECT_EQ(r->result, 3u) << c.name;
        EXPECT_EQ(LevelBytes(r->image, 0, 2), LevelPattern(64, 0, 2)) << c.name;
    }

    // A cube stored "COPY" whose block is not six faces.
    std::vector<CBlock> cube = {{CDDS_COPY, LevelPattern(4 * 5, 0, 0)}};
    EXPECT_EQ(Load(MakeCompressedDDS(1, 1, f, true, cube))->result, 3u);

    // A level table or block larger than the file.
    Bytes file = MakeCompressedDDS(16, 16, f, false, blocksFor(CDDS_COPY));
    Bytes shortTable(file.begin(), file.begin() + 140);
    EXPECT_EQ(Load(shortTable)->result, 3u);
    Put32(file, 128 + 8 * 2 + 4, 0x7FFFFFF0);
    EXPECT_EQ(Load(file)->result, 3u);

    // Without the tag the plain DDS reader takes the file.
    Bytes untagged = MakeDDS(4, 4, 1, f);
    auto plain = Load(untagged);
    EXPECT_EQ(plain->result, 0u);
}

TEST(CompressedDDS, TwoByTwoBlockImagesAreCreatedAsFourByFour)
{
    std::vector<CBlock> blocks = {{CDDS_COPY, LevelPattern(8, 0, 0)}};
    auto r = Load(MakeCompressedDDS(2, 2, Format("DXT1"), false, blocks));
    ASSERT_EQ(r->result, 0u);
    EXPECT_EQ(r->image.GetWidth(), 4u);
    EXPECT_EQ(r->image.GetHeight(), 4u);
    EXPECT_EQ(LevelBytes(r->image, 0, 0), LevelPattern(8, 0, 0));
}

// ---- Byte stream ----

TEST(ByteInputStream, PutBackComesFirstInReverseOrder)
{
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    CBufferInputStream stream(data.data(), int(data.size()));
    CByteInputStream<8192> in(stream, CByteInputStream<8192>::ALL);
    EXPECT_EQ(in.GetStreamSize(), 300);
    EXPECT_EQ(in.GetUChar(), 0);
    EXPECT_EQ(in.GetUChar(), 1);
    in.PutBack(0xA1);
    in.PutBack(0xB2);
    EXPECT_EQ(in.GetStreamSize(), 300);
    EXPECT_EQ(in.GetUCharAllowBack(), 0xB2);
    EXPECT_EQ(in.GetUCharAllowBack(), 0xA1);
    EXPECT_EQ(in.GetUCharAllowBack(), 2);
    EXPECT_EQ(in.GetUInt(), 0x06050403u);
    uint8_t block[20];
    EXPECT_EQ(in.Read(block, 20), 20u);
    EXPECT_EQ(block[0], 7);
    EXPECT_EQ(block[19], 26);
    EXPECT_EQ(in.GetStreamSize(), 300 - 27);
}

TEST(ByteInputStream, LimitBoundsEveryRead)
{
    Bytes data(100, 7);
    CBufferInputStream stream(data.data(), int(data.size()));
    CByteInputStream<16> in(stream, 1000);
    EXPECT_EQ(in.GetStreamSize(), 1000);

    CBufferInputStream s2(data.data(), int(data.size()));
    CByteInputStream<16> limited(s2, 40);
    uint8_t out[64] = {};
    EXPECT_EQ(limited.Read(out, 5), 5u);   // through the cache
    EXPECT_EQ(limited.Read(out, 64), 35u); // the rest of the cache, then direct up to the limit
    EXPECT_EQ(limited.GetStreamSize(), 0);
    EXPECT_EQ(limited.GetUChar(), 0);
    EXPECT_EQ(s2.GetCurrentPosition(), 40);
    EXPECT_EQ(limited.DirectCopy(out, 10), 0u);
}
