// Texture formats: the numbers are the graphics device's own format codes
// (block and video formats as four-character codes), so a format passes
// unchanged between image data, textures and the device. The table gives
// the byte sizes every image, texture and file routine relies on; the
// creation flags choose a format; packed colours split into channels.
#pragma once
#include "common/qlr_endian.h"

namespace qlr {

using TextureFormat = uint;
using TextureUsage = uint;

constexpr uint MakeFourCC(char a, char b, char c, char d)
{
    return CharsLE32(a, b, c, d);
}

enum : TextureFormat {
    TEXFMT_UNKNOWN = 0,
    TEXFMT_A8R8G8B8 = 21,
    TEXFMT_X8R8G8B8 = 22,
    TEXFMT_R5G6B5 = 23,
    TEXFMT_X1R5G5B5 = 24,
    TEXFMT_A1R5G5B5 = 25,
    TEXFMT_A4R4G4B4 = 26,
    TEXFMT_A8 = 28,
    TEXFMT_X4R4G4B4 = 30,
    TEXFMT_G16R16 = 34,
    TEXFMT_A2R10G10B10 = 35,
    TEXFMT_L8 = 50,
    TEXFMT_A8L8 = 51,
    TEXFMT_V8U8 = 60,
    TEXFMT_L6V5U5 = 61,
    TEXFMT_X8L8V8U8 = 62,
    TEXFMT_Q8W8V8U8 = 63,
    TEXFMT_V16U16 = 64,
    TEXFMT_A2W10V10U10 = 67,
    TEXFMT_D32 = 71,
    TEXFMT_D24S8 = 75,
    TEXFMT_D24X8 = 77,
    TEXFMT_D16 = 80,
    TEXFMT_L16 = 81,
    TEXFMT_D24FS8 = 83,
    TEXFMT_R16F = 111,
    TEXFMT_G16R16F = 112,
    TEXFMT_A16B16G16R16F = 113,
    TEXFMT_R32F = 114,
    TEXFMT_G32R32F = 115,
    TEXFMT_A32B32G32R32F = 116,
    TEXFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    TEXFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    TEXFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    TEXFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    TEXFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    TEXFMT_CTX1 = 0x1A20007C, // two-channel blocks of 8 bytes
    TEXFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
    TEXFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
};

// Creation flags that choose a format (ComputeFormat).
enum : uint {
    TEXFMTFLAG_TRUECOLOR = 0x1,
    TEXFMTFLAG_FORCE16 = 0x2,
    TEXFMTFLAG_ALPHA16 = 0x4,
    TEXFMTFLAG_NOALPHA32 = 0x8,
    TEXFMTFLAG_ONELEVEL = 0x40,
};

// True for the 4 x 4 block formats (DXT1 to DXT5, CTX1).
QLR_API bool IsBlockFormat(TextureFormat format);

// The blocks of a w x h surface of a block format: each side that is not a
// multiple of 4 is rounded up to the next one, and every side has at least
// one block.
QLR_API uint GetBlockCount(uint width, uint height);

// Bytes per pixel, or per 4 x 4 block for the block formats; 0 for a format
// outside the table (callers take that as not supported).
QLR_API uint GetFormatStride(TextureFormat format);

// Bytes of a w x h surface in memory (24-bit pixels are kept in four bytes);
// the size of one row gives a level's pitch. 0 for a format outside the table.
QLR_API uint GetSurfaceSize(uint width, uint height, TextureFormat format);

// Bytes of one level as a file or image data stores it; 0 for a format files
// do not hold. `bits` tells 24-bit from 32-bit pixels for formats 21 and 22.
QLR_API uint GetSourceSurfaceSize(TextureFormat format, uint bits, uint width, uint height);

// The format the creation flags ask for; *levels (when given) receives 1 for
// a single level (flag 0x40) and 0 for a full mipmap chain.
QLR_API TextureFormat ComputeFormat(uint flags, ushort* levels = nullptr);

// Splits a packed 32-bit colour: a = bits 24-31, r = 16-23, g = 8-15, b = 0-7,
// whatever the format.
QLR_API void DecodeChannels(TextureFormat format, uint color, uchar& r, uchar& g, uchar& b, uchar& a);

// The format's name ("A8R8G8B8"); "unknown" outside the table.
QLR_API const char* GetTextureFormatName(TextureFormat format);

} // namespace qlr
