// Decodes arbitrary bytes as TGA files, alone and through the image loader.
#include "fuzz_image_common.h"
#include "files/qlr_compresseddds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzimage::DecodeWith(qlr::CreateTGARecognizer, data, size);
    return 0;
}
