// Reads arbitrary bytes as a sample's Ogg Vorbis file. A file that loads has a
// 16-bit mono or stereo format and plays through a source voice of the audio
// layer; any other ends as "cannot load".
#include <cstddef>
#include <cstdint>

#include "fuzz_sample_common.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_ogg");
    if (size > (1u << 16))
        return 0;
    fuzz_sound::LoadAndPlay("input.ogg", data, size, [](const XAudio2Sample&, const CommonFormat& format) {
        return format.channels != 0 && format.channels <= 2 && format.bitsPerSample == 16;
    });
    return 0;
}
