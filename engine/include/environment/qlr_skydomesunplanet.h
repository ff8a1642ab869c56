// The sun: the first planet of the sky dome, whose intensity follows its
// height above the horizon and the sky's turbidity.
#pragma once
#include "environment/qlr_skydomeplanet.h"

namespace qlr {

// The first planet of the sky: its intensity follows its height above the
// horizon and the turbidity.
class QLR_API SkyDomeSunPlanet : public SkyDomePlanet {
public:
    // Zenith angles 0 to 130 degrees, over which the intensity falls to 0.
    static constexpr float CURVE_END = 2.268928f;

    ~SkyDomeSunPlanet() override = default;
    float GetIntensity() const override;

protected:
    friend class SkyDomeRenderer;
    SkyDomeSunPlanet(float distance, SkyDomeRenderer* renderer, Material* material);
};

} // namespace qlr
