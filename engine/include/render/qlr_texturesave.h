// Texture saving: device textures written as DDS or TGA files (render
// targets read back through a system-memory surface), image data in memory
// as DDS, the engine's compressed DDS variant whose levels are packed with
// zlib or LZO (read back by the image loader), and the read-back of a
// texture into an array of colours.
#pragma once
#include "common/qlr_array2d.h"
#include "common/qlr_strings.h"
#include "files/qlr_imageloader.h"
#include "math/qlr_vector.h"

namespace plat::gfx9 {
class BaseTexture;
} // namespace plat::gfx9

namespace qlr {

class COutputStream;
class Texture;

enum ImageFileFormat : uint {
    IMAGEFILE_BYNAME = 0, // DDS when the name contains ".dds", else TGA
    IMAGEFILE_TGA = 1,
    IMAGEFILE_DDS = 2,
    IMAGEFILE_COMPRESSEDDDS = 3,
};

// Packing of the compressed DDS levels.
enum : uint {
    CDDS_METHOD_STORE = 0, // every level stored as it is
    CDDS_METHOD_ZLIB = 1,
    CDDS_METHOD_LZO = 2, // LZO1X-999 at level 8
};

struct CompressedDDSDesc {
    uint method = CDDS_METHOD_ZLIB;
    uint level = 6; // the zlib level; 0 stores every level whatever the method
    uint reserved = 0;
    uint maxLevels = 0xFFFFFFFFu; // the smallest levels to write; 0 or more than the image has: all
    bool bigEndian = false;       // level data in big-endian byte order
};

// Result codes of SaveCompressedDDS.
enum : int {
    CDDS_SAVE_OK = 0,
    CDDS_SAVE_STREAM = -2,      // the stream is not open, or a write failed
    CDDS_SAVE_UNSUPPORTED = -3, // faces, format or block size not supported, or a level not readable
};

// Writes the texture to a file of the profile folder ("$profile:" names, or
// plain names, which go there) through a temporary file that only a whole
// write renames: false for names outside the profile folder or with "..",
// for textures that cannot be written, and when writing fails.
QLR_API bool SaveTextureToFile(CStr name, Texture* texture, ImageFileFormat format);
// False for a texture that is neither 2D nor cube, one whose data cannot be
// read back, a format the writer does not take, or a failed write.
QLR_API bool SaveTextureToStream(COutputStream& stream, Texture* texture, ImageFileFormat format);
// 0, or 3 for an image that has neither one face nor six, a format DDS
// files do not hold, or a failed write.
QLR_API uint SaveDDSTexture(COutputStream& stream, MemoryImageData& image, bool bigEndian);
QLR_API int SaveCompressedDDS(ImageData& image, COutputStream& stream,
                              const CompressedDDSDesc& desc = CompressedDDSDesc());
// Level 0 of a 2D texture into colours (channels in memory order become r,
// g, b, a); an array over outside storage keeps its size and receives what
// fits. False for other textures and formats, or when level 0 cannot be read.
QLR_API bool SaveTextureToArray(Array2D<FColor>& out, plat::gfx9::BaseTexture* texture);

// The 124-byte DDS header of an image as the writers build it; false for a
// format they cannot write. bytesPerPixel receives the pixel size (1 for the
// block formats).
QLR_API bool BuildDDSHeader(TextureFormat format, uint width, uint height, uint levels, bool cube,
                            uchar header[124], uint* bytesPerPixel);

} // namespace qlr
