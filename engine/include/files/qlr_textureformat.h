// Texture formats in the Direct3D 9 numbering and the surface sizes the
// image loader and the texture writer rely on. A stand-in for the renderer's
// own definitions until the renderer is built; values and sizes are theirs.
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
    TEXFMT_X1R5G5B5 = 24,
    TEXFMT_A1R5G5B5 = 25,
    TEXFMT_A4R4G4B4 = 26,
    TEXFMT_A8 = 28,
    TEXFMT_L8 = 50,
    TEXFMT_A8L8 = 51,
    TEXFMT_A16B16G16R16F = 113,
    TEXFMT_A32B32G32R32F = 116,
    TEXFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    TEXFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    TEXFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    TEXFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    TEXFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    TEXFMT_CTX1 = 0x1A20007C, // two-channel blocks of 8 bytes
};

// True for the 4 x 4 block formats (DXT1 to DXT5, CTX1).
QLR_API bool IsBlockFormat(TextureFormat format);

// Bytes of one level as a file stores it; 0 for a format files do not hold.
// `bits` tells 24-bit from 32-bit pixels for formats 21 and 22.
QLR_API uint GetSourceSurfaceSize(TextureFormat format, uint bits, uint width, uint height);

// Bytes of a surface in memory (24-bit pixels are kept in four bytes); the
// size of one row gives a level's pitch. 0 for an unknown format.
QLR_API uint GetSurfaceSize(uint width, uint height, TextureFormat format);

} // namespace qlr
