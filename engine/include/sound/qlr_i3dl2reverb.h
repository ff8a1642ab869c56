// A reverb environment in I3DL2 terms (levels in millibels, times in
// seconds), its limits, blending between two environments and the
// conversion to the audio layer's reverb effect record.
#pragma once
#include "plat_audio.h"
#include "qlr_api.h"

namespace qlr {

struct QLR_API I3DL2Reverb {
    float wetDryMix = 0.0f;
    int room = 0;
    int roomHF = 0;
    float roomRolloffFactor = 0.0f;
    float decayTime = 0.0f;
    float decayHFRatio = 0.0f;
    int reflections = 0;
    float reflectionsDelay = 0.0f;
    int reverb = 0;
    float reverbDelay = 0.0f;
    float diffusion = 0.0f;
    float density = 0.0f;
    float hfReference = 0.0f;

    static constexpr uint NUM_PARAMETERS = 13;
    // The parameter names as the environments file writes them, in order.
    static const char* const PARAMETER_NAMES[NUM_PARAMETERS];
    static bool IsIntegerParameter(uint index);
    // Sets a parameter by its index in PARAMETER_NAMES.
    void SetParameter(uint index, double value);

    // The scene default before any environment is set, and the reverb the
    // scenes start with.
    static I3DL2Reverb Default();
    static I3DL2Reverb Generic();

    // Each parameter limited to its range.
    I3DL2Reverb Clamped() const;
    // a at t = 0, b at t = 1; floats linearly; the millibel levels linearly
    // in millibels (they are logarithmic already), truncated.
    static I3DL2Reverb Blend(const I3DL2Reverb& a, const I3DL2Reverb& b, float t);
    // The effect record the audio layer's reverb takes.
    plat::AudioReverbParameters ToNative() const;

    bool operator==(const I3DL2Reverb& other) const = default;
};

} // namespace qlr
