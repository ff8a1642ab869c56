// The engine's compressed DDS variant: a DDS header tagged "QLR1" at file
// offset 36, a table of levels from the smallest to the largest, and one
// block per level stored "LZO ", "ZLIB" or "COPY".
#pragma once
#include "files/qlr_imageloader.h"

namespace qlr {

class COutputStream;

enum : uint {
    CDDS_TAG = MakeFourCC('Q', 'L', 'R', '1'),
    CDDS_LZO = MakeFourCC('L', 'Z', 'O', ' '),
    CDDS_ZLIB = MakeFourCC('Z', 'L', 'I', 'B'),
    CDDS_COPY = MakeFourCC('C', 'O', 'P', 'Y'),
};

QLR_API ImageRecognizer* CreateCompressedDDSRecognizer();

// How SaveCompressedDDS stores an image: the method of every block (0 stores
// them all "COPY"), the compression level (0 also means "COPY"; LZO1X-999
// and zlib levels 1 to 9) and the number of levels kept (0 keeps all; fewer
// drop the largest).
struct CompressedDDSDesc {
    uint Method = CDDS_LZO;
    int Level = 8;
    uint Levels = 0;
};

// Writes the image as a compressed DDS file: 0, or a negative code when the
// image's format has no DDS pixel format, a level cannot be locked or a
// compressor fails.
QLR_API int SaveCompressedDDS(ImageData& image, COutputStream& stream, const CompressedDDSDesc& desc);

} // namespace qlr
