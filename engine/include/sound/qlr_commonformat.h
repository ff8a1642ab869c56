// A sample format: the wave format fields with room for a format extension
// of up to 54 bytes in all (the MS-ADPCM extension fits).
#pragma once
#include "plat_audio.h"
#include "qlr_api.h"

#include <cstdint>

namespace qlr {

#pragma pack(push, 1)
struct CommonFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    // MS-ADPCM: samples per block, coefficient count, seven pairs.
    uint16_t samplesPerBlock = 0;
    uint16_t numCoefficients = 0;
    int16_t coefficients[14] = {};
    uint8_t spare[4] = {};

    static constexpr uint16_t TAG_PCM = 1;
    static constexpr uint16_t TAG_ADPCM = 2;
    static constexpr uint16_t TAG_XMA2 = 0x166;

    // 16-bit PCM of the given channels and rate.
    static CommonFormat Pcm16(uint channels, uint rate)
    {
        CommonFormat format;
        format.formatTag = TAG_PCM;
        format.channels = uint16_t(channels);
        format.samplesPerSec = rate;
        format.blockAlign = uint16_t(2 * channels);
        format.avgBytesPerSec = rate * channels * 2;
        format.bitsPerSample = 16;
        format.extraSize = 18;
        return format;
    }

    // Interned formats are the same when these six fields are.
    bool SameAs(const CommonFormat& other) const
    {
        return formatTag == other.formatTag && channels == other.channels && samplesPerSec == other.samplesPerSec &&
               avgBytesPerSec == other.avgBytesPerSec && blockAlign == other.blockAlign &&
               bitsPerSample == other.bitsPerSample;
    }
    plat::AudioFormat ToAudioFormat() const
    {
        return {formatTag, channels, samplesPerSec, avgBytesPerSec, blockAlign, bitsPerSample, samplesPerBlock};
    }
};
#pragma pack(pop)
static_assert(sizeof(CommonFormat) == 54, "the format record is 54 bytes");

} // namespace qlr
