// The sound cone of a directional shader: angles in radians, then the
// volume, low-pass and reverb levels inside and outside the cone.
#pragma once

namespace qlr {

struct XSoundCone {
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
    float innerVolume = 0.0f;
    float outerVolume = 0.0f;
    float innerLPF = 0.0f;
    float outerLPF = 0.0f;
    float innerReverb = 0.0f;
    float outerReverb = 0.0f;
};

} // namespace qlr
