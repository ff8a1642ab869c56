// The engine's compressed DDS variant: a DDS header tagged "QLR1" at file
// offset 36, a table of levels from the smallest to the largest, and one
// block per level stored "LZO ", "ZLIB" or "COPY". This is its reader; the
// renderer writes it (render/qlr_texturesave.h).
#pragma once
#include "files/qlr_imageloader.h"

namespace qlr {

enum : uint {
    CDDS_TAG = MakeFourCC('Q', 'L', 'R', '1'),
    CDDS_LZO = MakeFourCC('L', 'Z', 'O', ' '),
    CDDS_ZLIB = MakeFourCC('Z', 'L', 'I', 'B'),
    CDDS_COPY = MakeFourCC('C', 'O', 'P', 'Y'),
};

QLR_API ImageRecognizer* CreateCompressedDDSRecognizer();

} // namespace qlr
