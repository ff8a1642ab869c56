#include "environment/qlr_skydomelayer_nightsky.h"

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"

namespace qlr {

void SkyDomeLayer_NightSky::Update(float step)
{
    m_fTime += step;
    const float turbidity = m_pRenderer ? m_pRenderer->GetTurbidity() : 0.0f;
    float fade = 1.0f;
    if (!(turbidity < 9.0f)) {
        float t = (turbidity - 9.0f) / 3.0f;
        t = t > 1.0f ? 1.0f : t;
        fade = 1.0f - (t > 0.0f ? t : 0.0f);
    }
    m_fVisibility = m_Params.opacity * fade;
}

void SkyDomeLayer_NightSky::SetShaderParams(Pipeline*)
{
    float* v = m_Block.values;
    v[0] = m_pRenderer ? m_pRenderer->GetParams().values[SkyDomeParameters::HeightTranslation] : 0.0f;
    v[5] = m_fTime;
    v[6] = v[7] = 0.0f;
    v[8] = m_fVisibility;
    v[9] = m_bSphereMode ? 1.0f : 2.0f;
    v[10] = m_bSphereMode ? 0.0f : -1.0f;
    v[11] = v[12] = 0.0f;
}

void SkyDomeLayer_NightSky::Render(Pipeline* pipeline, int sortValue)
{
    RenderRange(pipeline, sortValue, SKY_NIGHTSKY_MAP, SkyDomeRenderer::SKYMESH_NIGHTSKY, m_Block.values);
}

} // namespace qlr
