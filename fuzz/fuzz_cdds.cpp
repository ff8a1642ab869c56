// Decodes arbitrary bytes as compressed DDS files (LZO, zlib and stored levels), alone and through the image loader.
#include "fuzz_image_common.h"
#include "files/qlr_compresseddds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzimage::DecodeWith(qlr::CreateCompressedDDSRecognizer, data, size);
    return 0;
}
