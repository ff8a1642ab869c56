#include "files/qlr_textureformat.h"

namespace qlr {

namespace {

uint BlockBytes(TextureFormat format)
{
    switch (format) {
    case TEXFMT_DXT1:
    case TEXFMT_CTX1:
        return 8;
    case TEXFMT_DXT2:
    case TEXFMT_DXT3:
    case TEXFMT_DXT4:
    case TEXFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

uint BlockSurface(uint blockBytes, uint width, uint height)
{
    uint bw = (width + 3) / 4;
    uint bh = (height + 3) / 4;
    return (bw ? bw : 1) * (bh ? bh : 1) * blockBytes;
}

} // namespace

bool IsBlockFormat(TextureFormat format)
{
    return BlockBytes(format) != 0;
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
    default:
        if (uint block = BlockBytes(format))
            return BlockSurface(block, width, height);
        return 0;
    }
}

uint GetSurfaceSize(uint width, uint height, TextureFormat format)
{
    switch (format) {
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
        return 4 * width * height;
    case TEXFMT_X1R5G5B5:
    case TEXFMT_A1R5G5B5:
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
    default:
        if (uint block = BlockBytes(format))
            return BlockSurface(block, width, height);
        return 0;
    }
}

} // namespace qlr
