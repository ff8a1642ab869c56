#include "sound/qlr_i3dl2reverb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qlr {

const char* const I3DL2Reverb::PARAMETER_NAMES[NUM_PARAMETERS] = {
    "WetDryMix",        "Room",   "RoomHF",      "RoomRolloffFactor", "DecayTime", "DecayHFRatio", "Reflections",
    "ReflectionsDelay", "Reverb", "ReverbDelay", "Diffusion",         "Density",   "HFReference"};

bool I3DL2Reverb::IsIntegerParameter(uint index)
{
    return index == 1 || index == 2 || index == 6 || index == 8;
}

void I3DL2Reverb::SetParameter(uint index, double value)
{
    // A number past the float range is kept as the largest float of its
    // sign: an infinity would blend with another environment into no number.
    const float f = static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    const int i = static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
    switch (index) {
    case 0: wetDryMix = f; break;
    case 1: room = i; break;
    case 2: roomHF = i; break;
    case 3: roomRolloffFactor = f; break;
    case 4: decayTime = f; break;
    case 5: decayHFRatio = f; break;
    case 6: reflections = i; break;
    case 7: reflectionsDelay = f; break;
    case 8: reverb = i; break;
    case 9: reverbDelay = f; break;
    case 10: diffusion = f; break;
    case 11: density = f; break;
    case 12: hfReference = f; break;
    default: break;
    }
}

I3DL2Reverb I3DL2Reverb::Default()
{
    return {100.0f, -10000, 0, 0.0f, 1.0f, 0.5f, -10000, 0.02f, -10000, 0.04f, 100.0f, 100.0f, 5000.0f};
}

I3DL2Reverb I3DL2Reverb::Generic()
{
    return {100.0f, -1000, -3300, 0.0f, 1.49f, 0.54f, -2560, 0.162f, -613, 0.088f, 79.0f, 100.0f, 5000.0f};
}

I3DL2Reverb I3DL2Reverb::Clamped() const
{
    I3DL2Reverb r;
    r.wetDryMix = std::clamp(wetDryMix, 0.0f, 100.0f);
    r.room = std::clamp(room, -10000, 0);
    r.roomHF = std::clamp(roomHF, -10000, 0);
    r.roomRolloffFactor = std::clamp(roomRolloffFactor, 0.0f, 10.0f);
    r.decayTime = std::clamp(decayTime, 0.1f, 20.0f);
    r.decayHFRatio = std::clamp(decayHFRatio, 0.1f, 2.0f);
    r.reflections = std::clamp(reflections, -10000, 1000);
    r.reflectionsDelay = std::clamp(reflectionsDelay, 0.0f, 0.3f);
    r.reverb = std::clamp(reverb, -10000, 2000);
    r.reverbDelay = std::clamp(reverbDelay, 0.0f, 0.1f);
    r.diffusion = std::clamp(diffusion, 0.0f, 100.0f);
    r.density = std::clamp(density, 0.0f, 100.0f);
    r.hfReference = std::clamp(hfReference, 20.0f, 20000.0f);
    return r;
}

I3DL2Reverb I3DL2Reverb::Blend(const I3DL2Reverb& a, const I3DL2Reverb& b, float t)
{
    auto lf = [t](float x, float y) { return x + (y - x) * t; };
    auto li = [t](int x, int y) {
        return static_cast<int>(static_cast<double>(x) + (static_cast<double>(y) - x) * static_cast<double>(t));
    };
    I3DL2Reverb r;
    r.wetDryMix = lf(a.wetDryMix, b.wetDryMix);
    r.room = li(a.room, b.room);
    r.roomHF = li(a.roomHF, b.roomHF);
    r.roomRolloffFactor = lf(a.roomRolloffFactor, b.roomRolloffFactor);
    r.decayTime = lf(a.decayTime, b.decayTime);
    r.decayHFRatio = lf(a.decayHFRatio, b.decayHFRatio);
    r.reflections = li(a.reflections, b.reflections);
    r.reflectionsDelay = lf(a.reflectionsDelay, b.reflectionsDelay);
    r.reverb = li(a.reverb, b.reverb);
    r.reverbDelay = lf(a.reverbDelay, b.reverbDelay);
    r.diffusion = lf(a.diffusion, b.diffusion);
    r.density = lf(a.density, b.density);
    r.hfReference = lf(a.hfReference, b.hfReference);
    return r;
}

// Our conversion to the effect record: delays in milliseconds; both
// diffusions 0..15 from Diffusion 0..100; the decay HF ratio shapes the
// equaliser (a ratio above 1 lowers the low band, below 1 the high band,
// 8 being flat, one step per 2.4 of log2 of the ratio's distance from 1);
// filter and gains in decibels from the millibel levels; fixed rear delay,
// positions and room size. The effect's decay time is that of its middle
// band: the environment's (low-frequency) decay time, or with a ratio above
// 1 the longer high-frequency one, the low band then shortened back to the
// environment's.
plat::AudioReverbParameters I3DL2Reverb::ToNative() const
{
    const I3DL2Reverb p = Clamped();
    plat::AudioReverbParameters n{};
    n.wetDryMix = p.wetDryMix;
    n.reflectionsDelay = static_cast<uint32_t>(std::lround(p.reflectionsDelay * 1000.0f));
    n.reverbDelay = static_cast<uint8_t>(std::min(85L, std::lround(p.reverbDelay * 1000.0f)));
    n.rearDelay = 5;
    n.positionLeft = 6;
    n.positionRight = 6;
    n.positionMatrixLeft = 27;
    n.positionMatrixRight = 27;
    const auto diffusion = static_cast<uint8_t>(std::lround(p.diffusion * 15.0f / 100.0f));
    n.earlyDiffusion = diffusion;
    n.lateDiffusion = diffusion;
    const double octaves = std::log2(static_cast<double>(p.decayHFRatio)) * 2.4;
    n.lowEQGain = static_cast<uint8_t>(std::clamp(8L - (octaves > 0 ? std::lround(octaves) : 0L), 0L, 12L));
    n.highEQGain = static_cast<uint8_t>(std::clamp(8L + (octaves < 0 ? std::lround(octaves) : 0L), 0L, 8L));
    n.lowEQCutoff = 4;
    n.highEQCutoff = 6;
    n.roomFilterFreq = p.hfReference;
    n.roomFilterMain = static_cast<float>(p.room) / 100.0f;
    n.roomFilterHF = static_cast<float>(p.roomHF) / 100.0f;
    n.reflectionsGain = static_cast<float>(p.reflections) / 100.0f;
    n.reverbGain = static_cast<float>(p.reverb) / 100.0f;
    n.decayTime = p.decayHFRatio > 1.0f ? p.decayTime * p.decayHFRatio : p.decayTime;
    n.density = p.density;
    n.roomSize = 100.0f;
    return n;
}

} // namespace qlr
