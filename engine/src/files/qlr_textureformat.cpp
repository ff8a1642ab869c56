#include "files/qlr_textureformat.h"

namespace qlr {

namespace {

struct FormatEntry {
    TextureFormat format;
    const char* name;
    uint stride; // bytes per pixel, or per block
    bool block;
};

// The formats the engine knows, with their names and sizes. G16R16 is named
// but has no size: nothing in the engine creates it.
constexpr FormatEntry kFormats[] = {
    {TEXFMT_A8R8G8B8, "A8R8G8B8", 4, false},
    {TEXFMT_X8R8G8B8, "X8R8G8B8", 4, false},
    {TEXFMT_R5G6B5, "R5G6B5", 2, false},
    {TEXFMT_X1R5G5B5, "X1R5G5B5", 2, false},
    {TEXFMT_A1R5G5B5, "A1R5G5B5", 2, false},
    {TEXFMT_A4R4G4B4, "A4R4G4B4", 2, false},
    {TEXFMT_A8, "A8", 1, false},
    {TEXFMT_X4R4G4B4, "X4R4G4B4", 2, false},
    {TEXFMT_G16R16, "G16R16", 0, false},
    {TEXFMT_A2R10G10B10, "A2R10G10B10", 4, false},
    {TEXFMT_L8, "L8", 1, false},
    {TEXFMT_A8L8, "A8L8", 2, false},
    {TEXFMT_V8U8, "V8U8", 2, false},
    {TEXFMT_L6V5U5, "L6V5U5", 2, false},
    {TEXFMT_X8L8V8U8, "X8L8V8U8", 4, false},
    {TEXFMT_Q8W8V8U8, "Q8W8V8U8", 4, false},
    {TEXFMT_V16U16, "V16U16", 4, false},
    {TEXFMT_A2W10V10U10, "A2W10V10U10", 4, false},
    {TEXFMT_D32, "D32", 4, false},
    {TEXFMT_D24S8, "D24S8", 4, false},
    {TEXFMT_D24X8, "D24X8", 4, false},
    {TEXFMT_D16, "D16", 2, false},
    {TEXFMT_L16, "L16", 2, false},
    {TEXFMT_D24FS8, "D24FS8", 4, false},
    {TEXFMT_R16F, "R16F", 2, false},
    {TEXFMT_G16R16F, "G16R16F", 4, false},
    {TEXFMT_A16B16G16R16F, "A16B16G16R16F", 8, false},
    {TEXFMT_R32F, "R32F", 4, false},
    {TEXFMT_G32R32F, "G32R32F", 8, false},
    {TEXFMT_A32B32G32R32F, "A32B32G32R32F", 16, false},
    {TEXFMT_CTX1, "CTX1", 8, true},
    {TEXFMT_DXT1, "DXT1", 8, true},
    {TEXFMT_DXT2, "DXT2", 16, true},
    {TEXFMT_DXT3, "DXT3", 16, true},
    {TEXFMT_DXT4, "DXT4", 16, true},
    {TEXFMT_DXT5, "DXT5", 16, true},
    // Named only: no texture or image of these is ever made.
    {TEXFMT_YUY2, "YUY2", 0, false},
    {TEXFMT_UYVY, "UYVY", 0, false},
};

const FormatEntry* Find(TextureFormat format)
{
    for (const FormatEntry& e : kFormats)
        if (e.format == format)
            return &e;
    return nullptr;
}

uint RoundUp4(uint d)
{
    return (d & 3) ? (d & ~3u) + 4 : d;
}

} // namespace

bool IsBlockFormat(TextureFormat format)
{
    const FormatEntry* e = Find(format);
    return e && e->block;
}

uint GetBlockCount(uint width, uint height)
{
    uint bw = RoundUp4(width) / 4;
    uint bh = RoundUp4(height) / 4;
    return (bw ? bw : 1) * (bh ? bh : 1);
}

uint GetFormatStride(TextureFormat format)
{
    const FormatEntry* e = Find(format);
    return e ? e->stride : 0;
}

uint GetSurfaceSize(uint width, uint height, TextureFormat format)
{
    const FormatEntry* e = Find(format);
    if (!e)
        return 0;
    if (e->block)
        return GetBlockCount(width, height) * e->stride;
    return width * height * e->stride;
}

uint GetSourceSurfaceSize(TextureFormat format, uint bits, uint width, uint height)
{
    switch (format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
        return (bits == 24 ? 3 : 4) * width * height;
    case TEXFMT_A4R4G4B4:
    case TEXFMT_A8L8:
        return 2 * width * height;
    case TEXFMT_A8:
    case TEXFMT_L8:
        return width * height;
    case TEXFMT_A16B16G16R16F:
        return 8 * width * height;
    case TEXFMT_A32B32G32R32F:
        return 16 * width * height;
    case TEXFMT_CTX1:
    case TEXFMT_DXT1:
        return 8 * GetBlockCount(width, height);
    case TEXFMT_DXT2:
    case TEXFMT_DXT3:
    case TEXFMT_DXT4:
    case TEXFMT_DXT5:
        return 16 * GetBlockCount(width, height);
    default:
        return 0;
    }
}

TextureFormat ComputeFormat(uint flags, ushort* levels)
{
    if (levels)
        *levels = (flags & TEXFMTFLAG_ONELEVEL) ? 1 : 0;
    if ((flags & TEXFMTFLAG_TRUECOLOR) && !(flags & TEXFMTFLAG_FORCE16))
        return (flags & TEXFMTFLAG_NOALPHA32) ? TEXFMT_X8R8G8B8 : TEXFMT_A8R8G8B8;
    return (flags & TEXFMTFLAG_ALPHA16) ? TEXFMT_A4R4G4B4 : TEXFMT_R5G6B5;
}

void DecodeChannels(TextureFormat, uint color, uchar& r, uchar& g, uchar& b, uchar& a)
{
    a = uchar(color >> 24);
    r = uchar(color >> 16);
    g = uchar(color >> 8);
    b = uchar(color);
}

const char* GetTextureFormatName(TextureFormat format)
{
    const FormatEntry* e = Find(format);
    return e ? e->name : "unknown";
}

} // namespace qlr
