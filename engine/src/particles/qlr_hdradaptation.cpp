#include "particles/qlr_hdradaptation.h"

#include <algorithm>
#include <cmath>

#include "core/qlr_services.h"

namespace qlr {

namespace {

bool ParamMoved(float stored, float given)
{
    return std::fabs(stored - given) > 0.001f;
}

} // namespace

HDRAdaptation::HDRAdaptation() = default;
HDRAdaptation::~HDRAdaptation() = default;

void HDRAdaptation::SetParams(ViewCamera::Aperture& record, float maxAp, float maxWL, float wanted, float close,
                              float open, float lerp, float enlMin, float enlMax)
{
    const bool changed = ParamMoved(enlargeMin, enlMin) || ParamMoved(enlargeMax, enlMax) || ParamMoved(closeRate, close) ||
                         ParamMoved(openRate, open);
    paramsChanged = changed ? 1.0f : 0.0f;
    maxAperture = maxAp < MIN_MAX_APERTURE ? MIN_MAX_APERTURE : maxAp;
    maxWorldLight = maxWL;
    closeRate = close;
    openRate = open;
    avgMaxLerp = lerp;
    enlargeMin = enlMin;
    enlargeMax = enlMax;
    record.wantedBrightness = wanted > 1.0f ? wanted : 1.0f;
}

float HDRAdaptation::ToneCurve(float a, float b)
{
    return 255.0f * (1.0f - std::exp(-a * b / 255.0f)) / (1.0f - std::exp(-a));
}

void HDRAdaptation::Update(ViewCamera::Aperture& record, float average, float minimum, float maximum, uint frame,
                           uint)
{
    const EngineService* engine = GetEngineService();
    Advance(record, average, minimum, maximum, frame, engine ? engine->GetTimeSlice() : 0.0);
}

void HDRAdaptation::Advance(ViewCamera::Aperture& record, float average, float minimum, float maximum, uint frame,
                            double sliceMs)
{
    if (frame == frameStamp)
        return;
    frameStamp = frame;
    avgHistory.Push(average, sliceMs);
    minHistory.Push(minimum, sliceMs);
    maxHistory.Push(maximum, sliceMs);

    const float z = avgHistory.smoothed;
    const float b = z + (maxHistory.smoothed - z) * avgMaxLerp;
    const float w = record.wantedBrightness;
    float a = record.aperture;
    if (avgHistory.IsWarmingUp()) {
        // The aperture that maps B to W at once; W of 255 or more has none,
        // so the ratio stays just below 1.
        const float d = std::min(w / 255.0f, MAX_FIRST_RATIO);
        a = (b / 255.0f - d) - std::log(1.0f - d);
    }
    if (std::fabs(a) < MIN_APERTURE)
        a = MIN_APERTURE;
    // A measurement that gives no number leaves the aperture it had.
    if (!std::isfinite(a))
        a = record.aperture;
    record.aperture = a;

    const float error = w - ToneCurve(a, b);
    if (std::fabs(error) <= errorThreshold && paramsChanged == 0.0f)
        return;
    const float rate = error > 0.0f ? openRate : closeRate;
    const float t = static_cast<float>(sliceMs * 0.001);
    float moved = a + error * (1.0f - std::exp(-rate * 0.01f * t));
    moved = std::clamp(moved, -maxAperture, maxAperture);
    if (std::isfinite(moved)) {
        record.aperture = moved;
        record.worldLightFactor = moved / maxAperture * maxWorldLight + 1.0f;
    }

    const float dl = std::max(z - minHistory.smoothed, 0.01f);
    const float tl = std::max(z - enlargeMin * dl, 0.0f);
    enlargeMinFactor = (z - tl) / dl;
    const float du = std::max(maxHistory.smoothed - z, 0.01f);
    const float tu = std::min(z + enlargeMax * du, 255.0f);
    enlargeMaxFactor = (tu - z) / du;
}

} // namespace qlr
