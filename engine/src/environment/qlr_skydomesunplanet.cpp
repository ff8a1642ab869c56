#include "environment/qlr_skydomesunplanet.h"

#include "environment/qlr_skydomerenderer.h"

namespace qlr {

SkyDomeSunPlanet::SkyDomeSunPlanet(float distance, SkyDomeRenderer* renderer, Material* material)
    : SkyDomePlanet(distance, renderer, material)
{
    m_IntensityCurve = SkyUniformCurve(0.0f, CURVE_END);
    for (float sample : {1.0f, 1.0f, 1.0f, 0.0f})
        m_IntensityCurve.AddKey(sample);
}

float SkyDomeSunPlanet::GetIntensity() const
{
    const float turbidity = m_pRenderer ? m_pRenderer->GetTurbidityIntensity() : 1.0f;
    return m_IntensityCurve.Evaluate(m_Params.zenith) * m_fIntensityMul * turbidity;
}

} // namespace qlr
