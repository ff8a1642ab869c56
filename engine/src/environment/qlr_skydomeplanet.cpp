#include "environment/qlr_skydomeplanet.h"

#include <cmath>
#include <cstring>

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_matrixfromangles.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_skyparamset.h"

namespace qlr {

namespace {

constexpr float kPlanetDegrees = 3.14159265f / 180.0f;

VertexBuffer* g_pPlanetQuad = nullptr;
uint g_iLivePlanets = 0;

// The four corners of the shared quad: position, then texture coordinate.
const float kPlanetQuad[4][5] = {
    {0.70710678f, 0.70710678f, 0.0f, 0.0f, 1.0f},
    {-0.70710678f, 0.70710678f, 0.0f, 1.0f, 1.0f},
    {0.70710678f, -0.70710678f, 0.0f, 0.0f, 0.0f},
    {-0.70710678f, -0.70710678f, 0.0f, 1.0f, 0.0f},
};

void HoldPlanetMaterial(Material* material)
{
    if (!material)
        return;
    material->AddRef();
    material->Load();
}

void DropPlanetMaterial(Material*& material)
{
    if (!material)
        return;
    material->Unload();
    material->Release();
    material = nullptr;
}

} // namespace

void SkyDomePlanet::AddQuadReference()
{
    if (g_iLivePlanets++ == 0 && g_pRender) {
        g_pPlanetQuad = g_pRender->CreateVertexBuffer(8, 4, QUAD_STRIDE, CStr("SkyDomePlanet"));
        if (void* memory = g_pPlanetQuad ? g_pPlanetQuad->Lock(0, 0, 0) : nullptr) {
            std::memcpy(memory, kPlanetQuad, sizeof kPlanetQuad);
            g_pPlanetQuad->Unlock();
        }
    }
}

void SkyDomePlanet::ReleaseQuadReference()
{
    if (g_iLivePlanets == 0)
        return;
    if (--g_iLivePlanets == 0 && g_pPlanetQuad) {
        g_pPlanetQuad->Release();
        g_pPlanetQuad = nullptr;
    }
}

VertexBuffer* SkyDomePlanet::GetSharedQuad()
{
    return g_pPlanetQuad;
}

uint SkyDomePlanet::GetLivePlanets()
{
    return g_iLivePlanets;
}

SkyDomePlanet::SkyDomePlanet(float distance, SkyDomeRenderer* renderer, Material* material)
    : m_pRenderer(renderer)
{
    m_Params.zenith = 0.7853982f;
    m_Params.distance = 200000.0f;
    AddQuadReference();
    m_pMaterial = material;
    HoldPlanetMaterial(m_pMaterial);
    Init(distance);
}

SkyDomePlanet::SkyDomePlanet(const SkyDomePlanet& other)
    : m_pMaterial(other.m_pMaterial), m_IntensityCurve(other.m_IntensityCurve), m_fDARatio(other.m_fDARatio),
      m_fIntensity(other.m_fIntensity), m_fIntensityMul(other.m_fIntensityMul),
      m_fIntensitySecond(other.m_fIntensitySecond), m_Direction(other.m_Direction), m_fEdge(other.m_fEdge),
      m_fDistanceFactor(other.m_fDistanceFactor), m_Model(other.m_Model), m_pRenderer(other.m_pRenderer),
      m_Params(other.m_Params)
{
    AddQuadReference();
    HoldPlanetMaterial(m_pMaterial);
}

SkyDomePlanet& SkyDomePlanet::operator=(const SkyDomePlanet& other)
{
    m_Params.angleSize = other.m_Params.angleSize;
    SetPosition(other.m_Params.azimuth, other.m_Params.zenith, other.m_Params.distance);
    return *this;
}

SkyDomePlanet::~SkyDomePlanet()
{
    DropPlanetMaterial(m_pMaterial);
    ReleaseQuadReference();
}

void SkyDomePlanet::Init(float distance)
{
    SetPosition(0.0f, 0.7853982f, distance);
    m_fIntensitySecond = 1.5707964f;
    m_fIntensityMul = 1.0f;
    m_Params.angleSize = 0.15f;
    m_Params.opacity = 1.0f;
    m_Params.reserved = 0.0f;
    m_Params.glowOpacity = 0.5f;
}

void SkyDomePlanet::SetPosition(float azimuth, float zenith, float distance)
{
    m_Params.azimuth = azimuth;
    m_Params.zenith = zenith;
    m_Params.distance = distance;
    const float sz = std::sin(zenith);
    const Vector3 direction(std::cos(azimuth) * sz, std::sin(azimuth) * sz, std::cos(zenith));
    m_Params.position = direction * distance;
    const Vector3& p = m_Params.position;
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (length != 0.0f)
        m_Direction = p * (1.0f / length);
}

void SkyDomePlanet::SetMaterial(Material* material)
{
    Material* old = m_pMaterial;
    m_pMaterial = material;
    HoldPlanetMaterial(m_pMaterial);
    DropPlanetMaterial(old);
}

void SkyDomePlanet::ComputeDARatio()
{
    const float t = m_pRenderer ? m_pRenderer->GetTurbidity01() : 0.0f;
    m_fDARatio = 0.2f + 0.6f * t * t;
}

void SkyDomePlanet::SetAmbientColor(const Vector3& color)
{
    m_Params.ambientColor[0] = color.x;
    m_Params.ambientColor[1] = color.y;
    m_Params.ambientColor[2] = color.z;
}

float SkyDomePlanet::GetEdgeSize(float d) const
{
    return d * std::sin(0.5f * m_Params.angleSize);
}

float SkyDomePlanet::GetDistance(float d) const
{
    return d * std::cos(0.5f * m_Params.angleSize);
}

bool SkyDomePlanet::LoadXML(const TiXmlElement* element)
{
    if (!element)
        return false;
    float* fields[3] = {&m_Params.azimuth, &m_Params.zenith, &m_Params.angleSize};
    const char* names[3] = {"Azimuth", "Zenith", "Radius"};
    for (int i = 0; i < 3; ++i) {
        float value = 0.0f;
        if (ReadSkyNumber(element->Attribute(names[i], static_cast<const char*>(nullptr)).cstr(), value))
            *fields[i] = value * kPlanetDegrees;
    }
    SetPosition(m_Params.azimuth, m_Params.zenith, m_Params.distance);
    return true;
}

void SkyDomePlanet::UpdateGeometry(float distance, bool planetMode)
{
    const SkyDomeParameters* params = m_pRenderer ? &m_pRenderer->GetParams() : nullptr;
    const float sunGlow = params ? params->values[SkyDomeParameters::SunGlow] : 0.0f;
    m_fEdge = std::sin(0.5f * m_Params.angleSize);
    m_fDistanceFactor = std::cos(0.5f * m_Params.angleSize);
    m_Params.quadHalfSize = planetMode ? m_fEdge * distance : m_fEdge * distance * (1.0f + 2.0f * sunGlow);

    // The rotation's third row is the direction, its first two the quad's
    // tangents.
    Matrix34 rotation(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    MatrixFromAngles(rotation, 0.0f, m_Params.zenith / kPlanetDegrees, m_Params.azimuth / kPlanetDegrees, 1.0f);
    const Vector3 rows[3] = {Vector3(rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]),
                             Vector3(rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]),
                             Vector3(rotation.m[2][0], rotation.m[2][1], rotation.m[2][2])};
    const Vector3 t = m_Direction * (m_fDistanceFactor * distance);
    for (int r = 0; r < 3; ++r) {
        const float* axis0 = &rows[0].x;
        const float* axis1 = &rows[1].x;
        const float* axis2 = &rows[2].x;
        m_Model.m[r][0] = axis0[r];
        m_Model.m[r][1] = axis1[r];
        m_Model.m[r][2] = axis2[r];
        m_Model.m[r][3] = (&t.x)[r];
    }

    Vector3 eye(0.0f, 0.0f, 0.0f);
    float farPlane = 1.0f;
    if (const MaterialSystem* system = GetMaterialSystem()) {
        const Vector4& e = system->GetVector(MV_EYE_POS);
        eye = Vector3(e.x, e.y, e.z);
        farPlane = system->GetScalar(MV_FARPLANE);
    }
    m_Params.worldPosition = eye + m_Direction * (m_fDistanceFactor * distance * 0.95f);

    if (params) {
        const uint at = planetMode ? SkyDomeParameters::GlobPlanetColor : SkyDomeParameters::GlobSunColor;
        m_Params.color = FColor{params->values[at], params->values[at + 1], params->values[at + 2],
                                params->values[at + 3]};
    }
    m_Params.axes[0] = m_Direction.Negated();
    m_Params.axes[1] = rows[0].Negated();
    m_Params.axes[2] = rows[1];

    const Vector3 fog = m_pRenderer ? m_pRenderer->GetSkyFogLerpParams() : Vector3(0.0f, 0.0f, 0.0f);
    // Without a far plane the scale stays as the sky gives it.
    m_Params.skyFogScale = farPlane != 0.0f ? fog.x / farPlane : fog.x;
    m_Params.skyFogOffset = fog.y;
    m_Params.skyFogDensity = 4.0f * fog.z;
}

void SkyDomePlanet::RenderPlanet(Pipeline* pipeline, const CameraParams& camera, int sortKey)
{
    if (!m_pMaterial || !pipeline)
        return;
    const bool planetMode = SkyMaterialInteger(m_pMaterial, SKY_PLANET_MODE, 0) != 0;
    UpdateGeometry(camera.m_fFarPlane, planetMode);
    m_Params.planetMode = planetMode;
    m_Params.model = m_Model;
    if (m_pRenderer) {
        const SkyDomeParameters& params = m_pRenderer->GetParams();
        m_Params.sunGlow = params.values[SkyDomeParameters::SunGlow];
        m_Params.drawOpacity = params.values[SkyDomeParameters::PlanetOpacity] * m_Params.opacity;
        m_Params.heightTranslation = params.values[SkyDomeParameters::HeightTranslation];
    }
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, sortKey, m_pMaterial, 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->indexBuffer = nullptr;
    mesh->userData = &m_Params;
    mesh->vertexBuffer = g_pPlanetQuad;
    mesh->vertexStride = QUAD_STRIDE;
    mesh->baseVertex = 0;
    mesh->vertexCount = 4;
    mesh->primitiveCount = 2;
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
