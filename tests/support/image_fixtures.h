// Builders of DDS, compressed DDS and TGA files for the image tests, the fuzz
// seeds and the benchmark: headers written field by field, level data from a
// fixed pattern so a decoded image can be checked byte for byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/qlr_compresseddds.h"
#include "files/qlr_imageloader.h"
#include "common/qlr_stream.h"
#include "files/qlr_textureformat.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v >> 16);
    b[at + 3] = uint8_t(v >> 24);
}

inline void Append32(Bytes& b, uint32_t v)
{
    Put32(b, b.size(), v);
}

// One row of the pixel-format table: what the file says and what the loader
// should make of it.
struct DDSFormat {
    const char* name;
    uint32_t pfFlags, fourCC, bits, r, g, b, a;
    qlr::TextureFormat format; // expected
    uint32_t infoBits;         // expected
};

inline const std::vector<DDSFormat>& AllDDSFormats()
{
    using namespace qlr;
    static const std::vector<DDSFormat> formats = {
        {"DXT1", 0x4, TEXFMT_DXT1, 0, 0, 0, 0, 0, TEXFMT_DXT1, 16},
        {"CTX1", 0x4, TEXFMT_CTX1, 0, 0, 0, 0, 0, TEXFMT_CTX1, 16},
        {"A32B32G32R32F", 0x4, 116, 0, 0, 0, 0, 0, TEXFMT_A32B32G32R32F, 128},
        {"DXT2", 0x4, TEXFMT_DXT2, 0, 0, 0, 0, 0, TEXFMT_DXT2, 32},
        {"DXT3", 0x4, TEXFMT_DXT3, 0, 0, 0, 0, 0, TEXFMT_DXT3, 32},
        {"DXT4", 0x4, TEXFMT_DXT4, 0, 0, 0, 0, 0, TEXFMT_DXT4, 32},
        {"DXT5", 0x4, TEXFMT_DXT5, 0, 0, 0, 0, 0, TEXFMT_DXT5, 32},
        {"L8rgb", 0x40, 0, 8, 0xFF, 0, 0, 0, TEXFMT_L8, 8},
        {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, TEXFMT_A8, 8},
        {"A4R4G4B4", 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000, TEXFMT_A4R4G4B4, 16},
        {"R8G8B8", 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, TEXFMT_X8R8G8B8, 24},
        {"X8R8G8B8", 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, TEXFMT_X8R8G8B8, 32},
        {"A8R8G8B8", 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, TEXFMT_A8R8G8B8, 32},
        {"A8B8G8R8", 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, TEXFMT_A8R8G8B8, 32},
        {"L8", 0x20000, 0, 8, 0xFF, 0, 0, 0, TEXFMT_L8, 8},
        {"A8L8", 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00, TEXFMT_A8L8, 16},
    };
    return formats;
}

inline uint32_t Half(uint32_t v)
{
    return v > 1 ? v / 2 : 1;
}

// The stored bytes of one level of one face: a pattern that differs per face
// and level.
inline Bytes LevelPattern(uint32_t size, uint32_t face, uint32_t level)
{
    Bytes b(size);
    for (uint32_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 7 + face * 31 + level * 13 + (i >> 8));
    return b;
}

// 128 bytes: "DDS " and the header. `mips` is written as is (with the mip
// flag when `mipFlag`).
inline Bytes DDSHeader(uint32_t w, uint32_t h, uint32_t mips, const DDSFormat& f, bool cube, uint32_t tag = 0,
                       bool mipFlag = true, uint32_t sizeFlags = 0x6)
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    Put32(b, 8, 0x1 | sizeFlags | 0x1000 | (mipFlag ? 0x20000 : 0));
    Put32(b, 12, h);
    Put32(b, 16, w);
    Put32(b, 28, mips);
    Put32(b, 36, tag);
    Put32(b, 76, 32);
    Put32(b, 80, f.pfFlags);
    Put32(b, 84, f.fourCC);
    Put32(b, 88, f.bits);
    Put32(b, 92, f.r);
    Put32(b, 96, f.g);
    Put32(b, 100, f.b);
    Put32(b, 104, f.a);
    Put32(b, 108, 0x1000 | (cube ? 0x8 : 0));
    Put32(b, 112, cube ? 0xFE00 : 0);
    return b;
}

// A plain DDS file with the pattern in every level of every face.
inline Bytes MakeDDS(uint32_t w, uint32_t h, uint32_t levels, const DDSFormat& f, bool cube = false)
{
    Bytes b = DDSHeader(w, h, levels, f, cube);
    for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
        uint32_t lw = w, lh = h;
        for (uint32_t l = 0; l < levels; ++l) {
            Bytes level = LevelPattern(qlr::GetSourceSurfaceSize(f.format, f.infoBits, lw, lh), face, l);
            b.insert(b.end(), level.begin(), level.end());
            lw = Half(lw);
            lh = Half(lh);
        }
    }
    return b;
}

// What a level of the pattern looks like once decoded: 24-bit pixels widened
// with 255.
inline Bytes DecodedPattern(const DDSFormat& f, uint32_t w, uint32_t h, uint32_t face, uint32_t level)
{
    Bytes stored = LevelPattern(qlr::GetSourceSurfaceSize(f.format, f.infoBits, w, h), face, level);
    if (f.infoBits != 24)
        return stored;
    Bytes out;
    for (size_t i = 0; i + 2 < stored.size(); i += 3) {
        out.insert(out.end(), {stored[i], stored[i + 1], stored[i + 2], 255});
    }
    return out;
}

// One block of a hand-built compressed DDS file.
struct CBlock {
    uint32_t method;
    Bytes data;
};

// A compressed DDS file from blocks given smallest level first.
inline Bytes MakeCompressedDDS(uint32_t w, uint32_t h, const DDSFormat& f, bool cube,
                               const std::vector<CBlock>& blocks)
{
    Bytes b = DDSHeader(w, h, uint32_t(blocks.size()), f, cube, qlr::CDDS_TAG);
    for (const CBlock& block : blocks) {
        Append32(b, block.method);
        Append32(b, uint32_t(block.data.size()));
    }
    for (const CBlock& block : blocks)
        b.insert(b.end(), block.data.begin(), block.data.end());
    return b;
}

// ---- TGA ----

struct TGAOptions {
    uint32_t depth = 32; // 8, 15, 16, 24, 32 (of the stored pixel)
    bool rle = false;
    bool topFirst = false;
    bool rightToLeft = false;
    uint32_t idLength = 0;
};

// `pixels` holds the image top row first, left to right, `depth` bits a
// pixel; the file stores them in the order the options ask for.
inline Bytes MakeTGA(uint32_t w, uint32_t h, const Bytes& pixels, const TGAOptions& o)
{
    uint32_t bpp = (o.depth + 7) / 8;
    Bytes b(18, 0);
    b[0] = uint8_t(o.idLength);
    b[2] = uint8_t((o.depth == 8 ? 3 : 2) | (o.rle ? 8 : 0));
    b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    b[16] = uint8_t(o.depth);
    b[17] = uint8_t((o.topFirst ? 0x20 : 0) | (o.rightToLeft ? 0x10 : 0));
    for (uint32_t i = 0; i < o.idLength; ++i)
        b.push_back(uint8_t(0xA0 + i));
    std::vector<const uint8_t*> order;
    for (uint32_t r = 0; r < h; ++r) {
        uint32_t y = o.topFirst ? r : h - 1 - r;
        for (uint32_t i = 0; i < w; ++i) {
            uint32_t x = o.rightToLeft ? w - 1 - i : i;
            order.push_back(&pixels[(size_t(y) * w + x) * bpp]);
        }
    }
    if (!o.rle) {
        for (const uint8_t* p : order)
            b.insert(b.end(), p, p + bpp);
        return b;
    }
    // Packets ignore row ends, as writers may do.
    size_t i = 0;
    while (i < order.size()) {
        size_t run = 1;
        while (i + run < order.size() && run < 128 && std::memcmp(order[i], order[i + run], bpp) == 0)
            ++run;
        if (run > 1) {
            b.push_back(uint8_t(0x80 | (run - 1)));
            b.insert(b.end(), order[i], order[i] + bpp);
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < order.size() && raw < 128 &&
               !(i + raw + 1 < order.size() && std::memcmp(order[i + raw], order[i + raw + 1], bpp) == 0))
            ++raw;
        b.push_back(uint8_t(raw - 1));
        for (size_t k = 0; k < raw; ++k)
            b.insert(b.end(), order[i + k], order[i + k] + bpp);
        i += raw;
    }
    return b;
}

// Pixels with runs of three equal values that cross row ends.
inline Bytes TGAPixels(uint32_t w, uint32_t h, uint32_t bpp)
{
    Bytes p(size_t(w) * h * bpp);
    for (uint32_t n = 0; n < w * h; ++n)
        for (uint32_t k = 0; k < bpp; ++k)
            p[size_t(n) * bpp + k] = uint8_t((n / 3) * 17 + k * 5);
    return p;
}

struct LoaderDeleter {
    void operator()(qlr::ImageLoader* l) const { delete l; }
};
using LoaderPtr = std::unique_ptr<qlr::ImageLoader, LoaderDeleter>;

// The outcome of decoding one file through the engine's image loader.
struct Loaded {
    qlr::uint result;
    qlr::ImageInfo info{};
    qlr::MemoryImageData image;
};

inline std::unique_ptr<Loaded> Load(const Bytes& file, qlr::uint skip = 0, qlr::uint flags = 0,
                                    qlr::uint override_ = 0)
{
    LoaderPtr loader(qlr::CreateImageLoader());
    auto out = std::make_unique<Loaded>();
    qlr::CBufferInputStream stream(file.data(), int(file.size()));
    out->result = loader->Load(stream, out->info, skip, override_, flags, &out->image);
    return out;
}

inline Bytes LevelBytes(qlr::MemoryImageData& image, qlr::uint face, qlr::uint level)
{
    const qlr::uchar* p = image.GetLevelData(face, level);
    return p ? Bytes(p, p + image.GetLevelSize(level)) : Bytes();
}

inline const DDSFormat& Format(const char* name)
{
    for (const DDSFormat& f : AllDDSFormats())
        if (std::string(f.name) == name)
            return f;
    throw std::runtime_error(name);
}

} // namespace fixtures
