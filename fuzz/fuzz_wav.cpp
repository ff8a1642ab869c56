// Reads arbitrary bytes as a sample's RIFF file. A file that loads holds no
// more data than the input, has a sound format, and plays through a source
// voice of the audio layer; any other ends as "cannot load".
#include <cstddef>
#include <cstdint>

#include "fuzz_sample_common.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_wav");
    if (size > (1u << 16))
        return 0;
    fuzz_sound::LoadAndPlay("input.wav", data, size, [size](const XAudio2Sample& sample, const CommonFormat& format) {
        return sample.GetDataSize() <= size && format.channels != 0 && format.blockAlign != 0;
    });
    return 0;
}
