#include "environment/qlr_skydomelayer_dynamiccloud.h"

#include <cmath>

#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

// The drift per millisecond of step and unit of wind power.
constexpr float kWindDrift = 0.001f * 3.125e-6f;

} // namespace

SkyDomeLayer_DynamicCloud::SkyDomeLayer_DynamicCloud(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer)
    : SkyDomeLayer_StaticCloud(geometry, renderer, SKY_TEXCOORD_DOME)
{
    const SkyDomePlanet* sun = renderer ? renderer->GetPlanetSun() : nullptr;
    m_fZTranslation = sun ? -0.25f * sun->GetParams().distance : 0.0f;
}

SkyDomeLayer_DynamicCloud& SkyDomeLayer_DynamicCloud::operator=(const SkyDomeLayer_DynamicCloud& other)
{
    m_Params.opacity = other.m_Params.opacity;
    m_fOvercast = other.m_fOvercast;
    m_fOffsetU = other.m_fOffsetU;
    m_fOffsetV = other.m_fOffsetV;
    m_Clouds = other.m_Clouds;
    m_Dynamic = other.m_Dynamic;
    return *this;
}

void SkyDomeLayer_DynamicCloud::SetParameters(const SkyDomeLayerDynParams& params)
{
    m_Clouds = params;
    UpdateParameters();
}

void SkyDomeLayer_DynamicCloud::UpdateParameters()
{
    float& coverage = m_Clouds.values[SkyDomeLayerDynParams::Coverage];
    // A coverage that is no number is the thinnest.
    if (!(coverage >= MIN_COVERAGE))
        coverage = MIN_COVERAGE;
    else if (coverage > MAX_COVERAGE)
        coverage = MAX_COVERAGE;
    m_fOvercast = coverage >= 1.4f ? (coverage - 1.4f) / 0.6f : 0.0f;
}

void SkyDomeLayer_DynamicCloud::Update(float step)
{
    m_fTime += step;
    const BaseWorld* world = m_pRenderer ? m_pRenderer->GetWorld() : nullptr;
    if (!world)
        return;
    const float d = world->GetWindPower() * kWindDrift * step;
    const Vector3 wind = world->GetWindDir();
    m_fOffsetU -= wind.x * d;
    m_fOffsetV -= wind.y * d;
}

void SkyDomeLayer_DynamicCloud::SetShaderParams(Pipeline* pipeline)
{
    if (!m_pRenderer)
        return;
    const float* c = m_Clouds.values;
    float* v = m_Dynamic.values;
    using P = SkyDomeLayerDynParams;
    float s = 0.0f, b = 0.0f;
    if (std::fabs(c[P::ZAlphaMax] - c[P::ZAlphaMin]) > 0.001f) {
        const float lo = std::sin(c[P::ZAlphaMin]);
        s = 1.0f / (std::sin(c[P::ZAlphaMax]) - lo);
        b = -lo * s;
    }
    v[0] = m_pRenderer->GetParams().values[SkyDomeParameters::HeightTranslation];
    const Vector3& light = m_pRenderer->GetLightDirection();
    v[5] = light.x;
    v[6] = light.y;
    v[7] = light.z;
    v[8] = s;
    v[9] = c[P::CloudSize1];
    v[10] = c[P::CloudSize2];
    v[11] = c[P::NoiseSize];
    v[12] = b;
    v[13] = c[P::CloudSpeed1] * m_fOffsetU * c[P::CloudSize1];
    v[14] = m_fOffsetV * c[P::CloudSpeed1] * c[P::CloudSize1];
    v[15] = c[P::CloudSpeed2] * m_fOffsetU * c[P::CloudSize2];
    v[16] = c[P::CloudSpeed2] * m_fOffsetV * c[P::CloudSize2];
    const Vector3& sun = m_pRenderer->GetSunDirection();
    v[17] = sun.x;
    v[18] = sun.y;
    v[19] = sun.z;
    v[20] = m_pRenderer->GetParams().values[SkyDomeParameters::Rainbow];
    v[21] = m_fOvercast;
    v[22] = 1.0f / c[P::Coverage];
    v[23] = 1.0f - c[P::Coverage];
    v[24] = c[P::Intensity];
    const FColor ambient = m_pRenderer->GetFinalAmbientColor();
    const FColor diffuse = m_pRenderer->GetFinalDiffuseColor();
    v[25] = (ambient.r + diffuse.r) * c[P::Color];
    v[26] = (ambient.g + diffuse.g) * c[P::Color + 1];
    v[27] = (ambient.b + diffuse.b) * c[P::Color + 2];
    v[28] = c[P::Plasticity];
    v[29] = c[P::BasicTurbulence];
    v[30] = c[P::ModifTurbulence];
    v[31] = c[P::Opacity];
    v[32] = c[P::TraceDist];
    v[33] = c[P::SunAlphaSize];
    v[34] = c[P::SunAlphaAdd];
    v[35] = c[P::SunColorPower];
    v[36] = pipeline && pipeline->GetAmbientLightCount() > 1 ? pipeline->GetAmbientLight().intensity : 0.0f;
}

void SkyDomeLayer_DynamicCloud::FillMeshItem(MeshItem& item)
{
    item.meshFlags |= SkyDomeRenderer::SKYMESH_DYNCLOUD;
    item.userData = m_Dynamic.values;
    item.indexBuffer = m_pGeometry->GetIndexBuffer();
    item.vertexBuffer = m_pGeometry->GetVertexBuffer();
    item.vertexStride = 20;
    item.vertexBuffer2 = nullptr;
    item.vertexStride2 = 0;
    const SkyDomeGeometry::Range& half = m_pGeometry->GetHalfSphere();
    item.startIndex = int(half.startIndex);
    item.baseVertex = int(half.baseVertex);
    item.vertexCount = int(half.vertices);
    item.primitiveCount = int(half.triangles);
}

void SkyDomeLayer_DynamicCloud::Render(Pipeline* pipeline, int sortValue)
{
    if (!IsVisible() || !m_pRenderer)
        return;
    const Material* material = m_pRenderer->GetMaterial();
    if (!SkyMaterialHasTexture(material, SKY_DYNCLOUD_MAP1) || !SkyMaterialHasTexture(material, SKY_DYNCLOUD_MAP2))
        return;
    SetShaderParams(pipeline);
    MeshItem* mesh = BeginItem(pipeline, sortValue);
    if (!mesh)
        return;
    FillMeshItem(*mesh);
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
