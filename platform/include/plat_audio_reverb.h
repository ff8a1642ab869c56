// The reverb effect of a submix voice: a reverberation network that the
// voice's AudioReverbParameters drive, run over the voice's input as it is
// mixed. What each field of the record does here:
//
//   wetDryMix        0-100: the part of the output (in percent) that is the
//                    reverberation; the rest is the input as it came.
//   reflectionsDelay milliseconds from the input to the first of the early
//                    reflections (at most 300).
//   reverbDelay      milliseconds from the first reflection to the late
//                    reverberation (at most 85); the early reflections
//                    spread over this time.
//   earlyDiffusion,  0-15: how much the early reflections and the late
//   lateDiffusion    reverberation's input are smeared into dense echoes.
//   lowEQGain        0-12, 8 neutral: the low band (below lowEQCutoff,
//                    50 + 50 x n Hz) decays in decayTime x 2^((gain-8)/2.4).
//   highEQGain       0-8, 8 neutral: the high band (above highEQCutoff,
//                    1000 + 500 x n Hz) decays in decayTime x 2^((gain-8)/2.4).
//   roomFilterFreq,  the reverberation's input is attenuated by roomFilterMain
//   roomFilterMain,  decibels, and by roomFilterHF decibels more at
//   roomFilterHF     roomFilterFreq Hz (a one-pole low-pass).
//   reflectionsGain, decibels of the early reflections and of the late
//   reverbGain       reverberation (each of unit energy at 0 dB).
//   decayTime        seconds in which the late reverberation falls by 60 dB
//                    between the two band edges (at least 0.1).
//   density          0-100: the modal density of the late reverberation (the
//                    length of its delay lines).
//   roomSize         1-100 feet: scales the delay lines with the density.
// The placement fields (rear delay, positions) are not used: the network
// takes the mean of the voice's channels and gives every channel the same
// reverberation. A record of zeros (wetDryMix 0) passes the input through.
#pragma once
#include "plat_audio.h"

#include <cstdint>
#include <vector>

namespace plat {

class AudioReverb {
public:
    static constexpr uint32_t LINES = 8;
    static constexpr uint32_t EARLY_TAPS = 8;

    // Buffers for the longest delays at this rate, made once: setting
    // parameters and processing allocate nothing.
    explicit AudioReverb(uint32_t sampleRate);
    void SetParameters(const AudioReverbParameters& parameters);
    // Replaces `count` frames of `channels` interleaved values by the
    // effect's output.
    void Process(float* frames, uint32_t count, uint32_t channels);
    // Empties the delay lines and filters.
    void Reset();

    uint32_t GetSampleRate() const { return m_iRate; }
    // The delay lines' lengths in frames, shortest first.
    const uint32_t* GetLineLengths() const { return m_LineLength; }

private:
    // A one-pole low-pass y += a (x - y).
    struct OnePole {
        float a = 1.0f;
        float y = 0.0f;
        float Run(float x)
        {
            y += a * (x - y);
            return y;
        }
    };
    // A first-order shelf y = b0 x + b1 x' - a1 y' (exactly the identity
    // for a gain of 1 on both sides).
    struct Shelf {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
        float x1 = 0.0f, y1 = 0.0f;
        float Run(float x)
        {
            const float y = b0 * x + b1 * x1 - a1 * y1;
            x1 = x;
            y1 = y;
            return y;
        }
    };
    // A Schroeder all-pass on a slice of `m_Diffusers`.
    struct AllPass {
        uint32_t start = 0;
        uint32_t length = 1;
        uint32_t at = 0;
        float gain = 0.0f;
    };
    float RunAllPass(AllPass& pass, float x);
    float ReadInput(uint32_t delay) const;
    void ClearState();

    uint32_t m_iRate;
    AudioReverbParameters m_Parameters{};
    float m_fWet = 0.0f;
    float m_fDry = 1.0f;
    float m_fRoomGain = 1.0f;
    OnePole m_RoomFilter;

    // The input, filtered, for the early taps and the late reverberation.
    std::vector<float> m_Input;
    uint32_t m_iInputMask = 0;
    uint32_t m_iInputAt = 0;
    uint32_t m_TapDelay[EARLY_TAPS] = {};
    float m_TapGain[EARLY_TAPS] = {};
    float m_fEarlyGain = 0.0f;
    float m_fEarlyDiffusion = 0.0f;
    uint32_t m_iLateDelay = 0;

    std::vector<float> m_Diffusers;
    AllPass m_EarlyPass;
    AllPass m_LatePass[2];

    std::vector<float> m_Lines;
    uint32_t m_LineStart[LINES] = {};
    uint32_t m_LineLength[LINES] = {};
    uint32_t m_LineAt[LINES] = {};
    // The loop filter of each line: the middle band's gain per pass, and a
    // low and a high shelf that give the outer bands theirs.
    float m_MidGain[LINES] = {};
    Shelf m_LowShelf[LINES];
    Shelf m_HighShelf[LINES];
    float m_fLateGain = 0.0f;

    // Frames since the input was last not silent, and the largest output of
    // the last block: a network that has gone quiet is not run.
    uint64_t m_iQuietFrames = 0;
    float m_fLastPeak = 0.0f;
    bool m_bQuiet = true;
};

} // namespace plat
