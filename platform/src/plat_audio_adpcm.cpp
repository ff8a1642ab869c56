// MS-ADPCM block decoding for the audio layer's source voices.
#include "plat_audio.h"

#include <algorithm>

namespace plat {

namespace {

constexpr int kAdpcmCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int kAdpcmCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
constexpr int kAdpcmAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

struct AdpcmChannel {
    int coef1 = 0;
    int coef2 = 0;
    int delta = 0;
    int sample1 = 0;
    int sample2 = 0;
};

int16_t AdpcmExpand(AdpcmChannel& ch, unsigned nibble) {
    int signedNibble = (nibble & 8) ? int(nibble) - 16 : int(nibble);
    // Damaged data can drive the step size up without end: it stays within
    // what the 64-bit arithmetic below holds.
    int64_t predicted = (int64_t(ch.sample1) * ch.coef1 + int64_t(ch.sample2) * ch.coef2) / 256 +
                        int64_t(signedNibble) * ch.delta;
    predicted = std::clamp<int64_t>(predicted, -32768, 32767);
    ch.sample2 = ch.sample1;
    ch.sample1 = int(predicted);
    ch.delta = int(std::clamp<int64_t>(int64_t(kAdpcmAdapt[nibble]) * ch.delta / 256, 16, 1 << 24));
    return int16_t(predicted);
}

int16_t ReadI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

} // namespace

bool DecodeAdpcm(const uint8_t* data, size_t bytes, uint16_t channels, uint16_t blockAlign,
                 uint16_t samplesPerBlock, std::vector<int16_t>& out) {
    out.clear();
    if (channels < 1 || channels > 2 || blockAlign < 7u * channels || samplesPerBlock < 2)
        return false;
    const size_t headerBytes = 7u * channels;
    const size_t fullFrames = (size_t(blockAlign) - headerBytes) * 2 / channels + 2;
    if (samplesPerBlock > fullFrames)
        return false;
    out.reserve((bytes / blockAlign + 1) * size_t(samplesPerBlock) * channels);
    for (size_t at = 0; at < bytes; at += blockAlign) {
        const size_t blockBytes = std::min<size_t>(blockAlign, bytes - at);
        if (blockBytes < headerBytes)
            return false;
        const uint8_t* p = data + at;
        AdpcmChannel state[2];
        for (unsigned c = 0; c < channels; ++c) {
            if (p[c] > 6)
                return false;
            state[c].coef1 = kAdpcmCoef1[p[c]];
            state[c].coef2 = kAdpcmCoef2[p[c]];
            state[c].delta = ReadI16(p + channels + 2 * c);
            state[c].sample1 = ReadI16(p + 3 * channels + 2 * c);
            state[c].sample2 = ReadI16(p + 5 * channels + 2 * c);
        }
        const size_t frames = std::min<size_t>(samplesPerBlock, (blockBytes - headerBytes) * 2 / channels + 2);
        for (unsigned c = 0; c < channels; ++c)
            out.push_back(int16_t(state[c].sample2));
        for (unsigned c = 0; c < channels; ++c)
            out.push_back(int16_t(state[c].sample1));
        const size_t nibbles = (frames - 2) * channels;
        const uint8_t* q = p + headerBytes;
        for (size_t n = 0; n < nibbles; ++n) {
            const unsigned byte = q[n / 2];
            const unsigned nibble = (n & 1) ? (byte & 0x0F) : (byte >> 4);
            out.push_back(AdpcmExpand(state[n % channels], nibble));
        }
    }
    return true;
}

} // namespace plat
