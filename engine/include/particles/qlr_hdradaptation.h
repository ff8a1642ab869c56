// The eye adaptation of one camera of a world: the smoothed average,
// minimum and maximum brightness it measured, and how the camera's exposure
// record (aperture, world-light factor) and the two enlarge factors of the
// tone curve follow them. The smart-gamma effect creates it on the first
// frame it measures the camera and feeds it once per engine frame; the
// camera owns it.
#pragma once

#include "particles/qlr_lumhistory.h"
#include "particles/qlr_lumqueryset.h"
#include "world/qlr_camera.h"

namespace qlr {

class QLR_API HDRAdaptation : public ViewCamera::ApertureObject {
public:
    // Below this exposure error (on the 0-255 scale) the aperture stays.
    static constexpr float ERROR_THRESHOLD = 2.0f / 255.0f;
    // The first estimate of the aperture needs W / 255 below 1.
    static constexpr float MAX_FIRST_RATIO = 0.999f;
    static constexpr float MIN_APERTURE = 0.001f;
    static constexpr float MIN_MAX_APERTURE = 0.01f;

    HDRAdaptation();
    ~HDRAdaptation() override;

    // The preset's parameters, each frame before measuring; `wanted` (the
    // preset's brightness times the world light's HDR multiplier) becomes
    // the record's wanted brightness, at least 1.
    void SetParams(ViewCamera::Aperture& record, float maxAperture, float maxWorldLight, float wanted,
                   float closeRate, float openRate, float avgMaxLerp, float enlargeMin, float enlargeMax);
    // One measurement (0-256 scale) of the engine frame `frame`; a second
    // call in the same frame changes nothing. The engine's time slice paces
    // the smoothing and the aperture's movement.
    virtual void Update(ViewCamera::Aperture& record, float average, float minimum, float maximum, uint frame,
                        uint camera);
    // The same with the frame's length given in milliseconds.
    void Advance(ViewCamera::Aperture& record, float average, float minimum, float maximum, uint frame,
                 double sliceMs);

    // The tone curve: the brightness (0-255) aperture `a` gives to `b`.
    static float ToneCurve(float a, float b);

    uint frameStamp = 0;
    float enlargeMinFactor = 1.0f;
    float enlargeMaxFactor = 1.0f;
    float maxWorldLight = 1.0f;
    float maxAperture = 4.0f;
    float avgMaxLerp = 0.3f;
    float closeRate = 20.0f;
    float openRate = 20.0f;
    float enlargeMin = 1.5f;
    float enlargeMax = 1.5f;
    float errorThreshold = ERROR_THRESHOLD;
    float paramsChanged = 0.0f;
    LumHistory minHistory;
    LumHistory maxHistory;
    LumHistory avgHistory;
    LumQuerySet avgMeasure{1.0f, 0.0f, 0.0f, 0.0f};
    LumQuerySet minMeasure{0.0f, 1.0f, 0.0f, 0.0f};
    LumQuerySet maxMeasure{0.0f, 0.0f, 1.0f, 0.0f};
};

} // namespace qlr
