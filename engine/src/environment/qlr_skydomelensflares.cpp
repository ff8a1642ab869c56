#include "environment/qlr_skydomelensflares.h"

#include <cmath>
#include <cstring>

#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_occlusionquery.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

namespace {

constexpr float kFlareDegrees = 57.29577951308232f;
const float kFlareQuad[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};

// A point through a row-vector matrix with the perspective divide (x and
// y; w answered).
Vector4 FlareProject(const Matrix44& m, const Vector3& p)
{
    return m.TransformRow(Vector4(p, 1.0f));
}

int FlareInteger(const Material* m, uint index, int def)
{
    return m && m->IsVariableSet(index) ? m->GetInteger(index) : def;
}

float FlareVariable(const Material* m, int index, float def)
{
    return m && index >= 0 ? m->GetScalarDef(uint(index), def) : def;
}

} // namespace

SkyDomeLensFlares::SkyDomeLensFlares(SkyDomeRenderer* renderer, Material* material) : m_pRenderer(renderer)
{
    SetMaterial(material);
    CreateQuad();
}

SkyDomeLensFlares::~SkyDomeLensFlares()
{
    // The query is the flares' own: it leaves its world with them.
    if (OcclusionQuery* query = GetQuery())
        query->Destroy();
    m_pQuery = nullptr;
    Release();
    if (m_pQuad)
        m_pQuad->Release();
    m_pQuad = nullptr;
    m_Elements.Clear();
}

OcclusionQuery* SkyDomeLensFlares::GetQuery() const
{
    OcclusionQuery* query = OcclusionQuery::FromInstance(m_pQuery);
    return query && query->GetSerial() == m_iQuerySerial ? query : nullptr;
}

void SkyDomeLensFlares::SetMaterial(Material* material)
{
    if (!material)
        return;
    if (material != m_pMaterial) {
        Release();
        m_pMaterial = material;
        m_pMaterial->AddRef();
        m_pMaterial->Load();
    }
    m_Elements.Clear();
    for (uint i = 0; i < NUM_ELEMENTS; ++i)
        m_Elements.Insert(LensFlareElement());
}

void SkyDomeLensFlares::Release()
{
    if (!m_pMaterial)
        return;
    m_pMaterial->Unload();
    m_pMaterial->Release();
    m_pMaterial = nullptr;
}

void SkyDomeLensFlares::CreateQuad()
{
    if (!g_pRender)
        return;
    m_pQuad = g_pRender->CreateVertexBuffer(8, 4, 8, CStr("LensFlares"));
    if (void* memory = m_pQuad ? m_pQuad->Lock(0, 0, 0) : nullptr) {
        std::memcpy(memory, kFlareQuad, sizeof kFlareQuad);
        m_pQuad->Unlock();
    }
}

void SkyDomeLensFlares::GetSunScreenSize(const SkyDomePlanet* sun, float farPlane, float viewportWidth,
                                         float viewportHeight, float* pixels, float* probe)
{
    *pixels = 1.0f;
    *probe = 0.0f;
    const MaterialSystem* system = GetMaterialSystem();
    if (!sun || !system)
        return;
    const float g = farPlane * sun->GetParams().angleSize;
    const Matrix34& model = sun->GetModelMatrix();
    const Matrix34& viewTrans = system->GetMatrix34(MV_VIEWTRANS_MATRIX);
    const Matrix44& projection = system->GetMatrix(MV_PROJECT_MATRIX);
    const Vector3 local[3] = {Vector3(0, 0, 0), Vector3(g, 0, 0), Vector3(0, g, 0)};
    Vector2 clip[3];
    for (uint i = 0; i < 3; ++i) {
        const Vector3 p = model.TransformPoint(local[i]);
        // The rotation of the view only.
        Vector3 q;
        for (int r = 0; r < 3; ++r)
            q[r] = viewTrans.m[r][0] * p.x + viewTrans.m[r][1] * p.y + viewTrans.m[r][2] * p.z;
        const Vector4 c = FlareProject(projection, q);
        clip[i] = c.w != 0.0f ? Vector2(c.x / c.w, c.y / c.w) : Vector2(0.0f, 0.0f);
    }
    const float dx1 = (clip[1].x - clip[0].x) * 0.5f * viewportWidth, dy1 = (clip[1].y - clip[0].y) * 0.5f * viewportHeight;
    const float dx2 = (clip[2].x - clip[0].x) * 0.5f * viewportWidth, dy2 = (clip[2].y - clip[0].y) * 0.5f * viewportHeight;
    const float first = std::sqrt(dx1 * dx1 + dy1 * dy1), second = std::sqrt(dx2 * dx2 + dy2 * dy2);
    const float expected = 0.5f * first * second;
    *pixels = std::isfinite(expected) && expected > 1.0f ? expected : 1.0f;
    const float size = 0.35f * std::fabs(clip[1].y - clip[0].y);
    *probe = std::isfinite(size) ? size : 0.0f;
}

float SkyDomeLensFlares::UpdateVisibility(float step, uint camera, float expectedPixels, float zenith, float radius,
                                          const Pipeline* pipeline)
{
    // The visibility has one slot per camera index: other cameras see none.
    if (camera >= NUM_CAMERAS)
        return 0.0f;
    const float up = FlareVariable(m_pMaterial, int(MatLensFlare::MV_LENS_UP_TIME), 1.0f);
    const float down = FlareVariable(m_pMaterial, int(MatLensFlare::MV_LENS_DOWN_TIME), 1.0f);
    OcclusionQuery* query = GetQuery();
    const int visible = query ? query->GetResult(camera) : -1;
    float v = m_Visibility[camera];
    if (expectedPixels != -1.0f) {
        float fraction = expectedPixels > 0.0f ? float(visible) / expectedPixels : 0.0f;
        fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        const float target = std::sqrt(fraction);
        if (target > v) {
            v += up * step;
            v = v < target ? v : target;
        } else {
            v -= down * step;
            v = v > target ? v : target;
        }
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        m_Visibility[camera] = v;
    }
    float fade = 1.0f;
    const BaseWorld* world = pipeline ? pipeline->GetWorld() : nullptr;
    const WaterSurfaceRenderer* water = world ? world->GetWaterSurfaceRenderer() : nullptr;
    if (water && water->IsEnabled() && water->IsVisibleInCamera(camera)) {
        const float z = zenith * kFlareDegrees, r = radius * kFlareDegrees;
        if (r <= 0.0f)
            fade = z <= 90.0f ? 1.0f : 0.0f; // a point sun: no band to fade through
        else if (z < 90.0f - r)
            fade = 1.0f;
        else if (z > 90.0f + r)
            fade = 0.0f;
        else
            fade = (90.0f + r - z) / (2.0f * r);
    }
    const float turbidity = m_pRenderer ? m_pRenderer->GetTurbidity() : 1.9f;
    const float t = (turbidity - 1.9f) / 14.1f;
    const float godRays =
        m_pRenderer ? m_pRenderer->GetParams().values[SkyDomeParameters::GodRays] : 0.0f;
    return (1.0f - t * t * t * t) * godRays * v * fade;
}

void SkyDomeLensFlares::AddElement(Pipeline* pipeline, uint element)
{
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, int(element), m_pMaterial, 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->indexBuffer = nullptr;
    mesh->vertexBuffer = m_pQuad;
    mesh->vertexStride = 8;
    mesh->baseVertex = 0;
    mesh->vertexCount = 4;
    mesh->primitiveCount = 2;
    mesh->userData = &m_Elements[element];
    pipeline->InsertToAmbientSet(mesh);
}

void SkyDomeLensFlares::Render(Pipeline* pipeline, const CameraParams& camera, const SkyDomePlanet* sun)
{
    const MaterialSystem* system = GetMaterialSystem();
    if (!sun || !pipeline || !m_pMaterial || !system || m_Elements.Count() < NUM_ELEMENTS)
        return;
    BaseWorld* world = pipeline->GetWorld();
    OcclusionQuery* query = GetQuery();
    if (!query && world) {
        query = world->CreateOcclusionQuery(Vector3(0.0f, 0.0f, 0.0f), 0.01f);
        m_pQuery = query;
        m_iQuerySerial = query ? query->GetSerial() : 0;
    }

    const Matrix44& view = system->GetMatrix(MV_VIEW_MATRIX);
    const Vector3 forward(view.m[0][2], view.m[1][2], view.m[2][2]);
    if (Vector3::Dot(sun->GetDirection(), forward) < 0.0f)
        return;

    const float height = m_pRenderer ? m_pRenderer->GetParams().values[SkyDomeParameters::HeightTranslation] : 0.0f;
    Matrix44 skyView = view;
    skyView.m[3] = Vector4(0.0f, -(height + system->GetVector(MV_EYE_POS).z), 0.0f, 1.0f);
    const Vector3 onDome = sun->GetModelMatrix().TransformPoint(Vector3(1.0f, 0.0f, 0.0f));
    const Vector4 c = FlareProject(system->GetMatrix(MV_PROJECT_MATRIX), skyView.TransformCoord(onDome));
    const float sunX = c.w != 0.0f ? c.x / c.w : 0.0f, sunY = c.w != 0.0f ? c.y / c.w : 0.0f;

    float pixels = 1.0f, probe = 0.0f;
    const RenderViewport& viewport = g_pRender ? g_pRender->GetViewport() : RenderViewport{0, 0, 0, 0, 0.0f, 1.0f};
    GetSunScreenSize(sun, camera.m_fFarPlane, float(viewport.width), float(viewport.height), &pixels, &probe);
    if (query)
        query->SetPositionSize(sun->GetAbsoluteTrans(), probe);
    const float step = world ? float(world->GetTimeSlice()) : 0.0f;
    const float strength = UpdateVisibility(step, pipeline->GetCamera(), pixels, sun->GetParams().zenith,
                                            0.5f * sun->GetParams().angleSize, pipeline);

    const float aspect = system->GetScalar(MV_ASPECT);
    const float godRays = m_pRenderer ? m_pRenderer->GetParams().values[SkyDomeParameters::GodRays] : 0.0f;
    uint next = 0;
    if (godRays > 0.001f && m_pMaterial->IsVariableSet(MatLensFlare::MV_ENABLE_GODRAYS) &&
        m_pMaterial->GetBoolean(MatLensFlare::MV_ENABLE_GODRAYS)) {
        const float size = FlareVariable(m_pMaterial, int(MatLensFlare::MV_GODRAYS_SIZE), 0.1f);
        LensFlareElement& e = m_Elements[0];
        e = LensFlareElement{2.0f, -1.0f, godRays,
                             m_pRenderer->GetParams().values[SkyDomeParameters::GodRaysOverburn],
                             {sunX, sunY, 0.0f, 0.0f},
                             {sunX, sunY},
                             {size, size * aspect}};
        AddElement(pipeline, 0);
        next = 1;
    }
    const int count = FlareInteger(m_pMaterial, MatLensFlare::MV_FLARES_COUNT, 0);
    if (count <= 0 || !(strength >= 0.01f))
        return;
    for (int i = 0; i < count && i < int(MatLensFlare::MAX_FLARES); ++i, ++next) {
        const MatLensFlare::_MatFlares& f = MatLensFlare::FlaresVar[i];
        const float angle = FlareVariable(m_pMaterial, f.rotation, 0.0f) * sunX;
        const float distance = FlareVariable(m_pMaterial, f.distance, 1.0f);
        const float radius = FlareVariable(m_pMaterial, f.radius, 1.0f);
        const float ca = std::cos(angle), sa = std::sin(angle);
        m_Elements[next] = LensFlareElement{1.0f, float(i), strength, 0.0f,
                                            {ca, sa, -sa, ca},
                                            {distance * sunX, distance * sunY},
                                            {radius, radius * aspect}};
        AddElement(pipeline, next);
    }
}

} // namespace qlr
