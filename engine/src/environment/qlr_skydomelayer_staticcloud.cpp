#include "environment/qlr_skydomelayer_staticcloud.h"

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"

namespace qlr {

void SkyDomeLayer_StaticCloud::SetShaderParams(Pipeline*)
{
    if (!m_pRenderer)
        return;
    float* v = m_Static.values;
    const float* sky = m_pRenderer->GetParams().values;
    v[0] = sky[SkyDomeParameters::HeightTranslation];
    const Vector3 fog = m_pRenderer->GetSkyFogLerpParams();
    v[1] = fog.x;
    v[2] = fog.y;
    v[3] = fog.z;
    const Vector3& light = m_pRenderer->GetLightDirection();
    v[5] = light.x;
    v[6] = light.y;
    v[7] = light.z;
    const float turbidity01 = m_pRenderer->GetTurbidity01();
    v[8] = turbidity01 > 0.0f ? turbidity01 : 0.0f;
    v[9] = sky[SkyDomeParameters::StaticCloudColor];
    v[10] = sky[SkyDomeParameters::StaticCloudColor + 1];
    v[11] = sky[SkyDomeParameters::StaticCloudColor + 2];
    v[12] = sky[SkyDomeParameters::StaticCloudOpacity];
    const FColor diffuse = m_pRenderer->GetFinalDiffuseColor();
    v[13] = diffuse.r;
    v[14] = diffuse.g;
    v[15] = diffuse.b;
    v[16] = SkyMaterialScalar(m_pRenderer->GetMaterial(), SKY_V_OFFSET, 1.0f);
    const FColor ambient = m_pRenderer->GetFinalAmbientColor();
    v[17] = ambient.r;
    v[18] = ambient.g;
    v[19] = ambient.b;
    v[20] = ambient.a;
}

void SkyDomeLayer_StaticCloud::Render(Pipeline* pipeline, int sortValue)
{
    RenderRange(pipeline, sortValue, SKY_STATICSKY_MAP, SkyDomeRenderer::SKYMESH_STATICCLOUD, m_Static.values);
}

} // namespace qlr
