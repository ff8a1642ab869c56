// The default pipeline's passes: the sun's two shadow cascades, the
// terrain shadow step, the depth pass and the light passes with their omni
// shadow cubes.
#include <cmath>

#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_defaultpipeline.h"

namespace qlr {

namespace {

constexpr float kDegrees = 57.29577951308232f;
constexpr uint kWhite = 0xFFFFFFFFu;
constexpr uint kWriteRed = 0x1;
constexpr uint kWriteGreen = 0x2;
constexpr uint kWriteAll = 0xF;

float SnapDown(float x)
{
    return std::floor(x / 64.0f) * 64.0f - 32.0f - 128.0f;
}

float SnapUp(float x)
{
    return std::ceil(x / 64.0f) * 64.0f + 32.0f + 128.0f;
}

Matrix34 Identity34()
{
    return Matrix34(Matrix43(true));
}

// Face cameras of the omni shadow cube: right, up, forward.
const Vector3 kFaceAxes[6][3] = {
    {Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(-1, 0, 0)}, {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
    {Vector3(-1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)}, {Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)},
    {Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},  {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)},
};

} // namespace

// The depth bias of one cascade (0 far, 1 near) for objects or terrain at a
// depth range and map size.
float ShadowCascadeBias(uint cascade, bool terrain, float range, uint mapSize)
{
    static const float table[2][2][2] = {
        {{0.0010f, 0.0012f}, {0.00055f, 0.00075f}},
        {{0.0014f, 0.0015f}, {0.0005f, 0.0006f}},
    };
    const float* ab = table[cascade ? 1 : 0][terrain ? 1 : 0];
    const float t = (range - 10000.0f) / 10000.0f;
    float bias = ab[0] + (ab[1] - ab[0]) * t;
    if (mapSize <= 1024)
        bias *= 2.0f;
    return bias < 0.00022f ? 0.00022f : (bias > 0.005f ? 0.005f : bias);
}

// The sun direction cut to 0.2 degrees of yaw and pitch.
Vector3 QuantizeSunDirection(const Vector3& d)
{
    float yaw = std::atan2(d.y, d.x) * kDegrees;
    const float z = d.z < -1.0f ? -1.0f : (d.z > 1.0f ? 1.0f : d.z);
    float pitch = std::asin(z) * kDegrees;
    yaw = std::trunc(yaw / 0.2f) * 0.2f / kDegrees;
    pitch = std::trunc(pitch / 0.2f) * 0.2f / kDegrees;
    return Vector3(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch));
}

void DefaultPipeline::ClearShadowMapRT()
{
    IRenderer* device = Device();
    if (!device || !m_pShadowMap)
        return;
    device->PushRenderTarget(0, m_pShadowMap, 0, 0);
    device->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH, nullptr, kWhite, 1.0f, 0);
    device->PopRenderTarget(0);
}

void DefaultPipeline::RenderShadowPass(uint slot)
{
    IRenderer* device = Device();
    MaterialSystem* materials = GetMaterialSystem();
    if (!materials || slot >= GetNumLights())
        return;
    const bool bound = device && m_pShadowMap && device->PushRenderTarget(0, m_pShadowMap, 0, 0);
    const uint mapSize = m_pShadowMap ? m_pShadowMap->GetWidth() : (m_Description.shadowMapSize ? m_Description.shadowMapSize : 64);
    if (m_iShadowReceivers == 0) {
        for (uint e = 0; e < 2; ++e) {
            materials->SetMatrix34(MV_SHADOWVIEWPROJ_TRANS_MAT, Identity34(), e);
            materials->SetMatrix34(MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT, Identity34(), e);
        }
        materials->SetVector(MV_SHADOWMAP_PARAMS, Vector4(0.0f, 1.0f, 1.0f, 1.0f));
        if (bound)
            device->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH, nullptr, kWhite, 1.0f, 0);
    } else {
        const float dMin = materials->GetScalar(MV_SHADOW_MIN_DISTANCE);
        const float dMax = materials->GetScalar(MV_SHADOW_MAX_DISTANCE);
        const float h = 0.5f / static_cast<float>(mapSize);
        const float k = mapSize < 2048 ? 1.25f : (mapSize < 4096 ? 1.6f : 2.0f);
        const float s = 1.0f / ((dMax - dMin) / 4096.0f);
        materials->SetVector(MV_SHADOWMAP_PARAMS, Vector4(s, -(dMin / 4096.0f) * s, 2.0f * std::sqrt(2.0f) * k * h,
                                                          -std::sqrt(2.0f) * k * h));

        const ILight* light = GetLight(slot);
        const Vector3 d = QuantizeSunDirection(light->direction);
        const Vector3 F = d * -1.0f;
        Vector3 A = Vector3(d.x, d.y, 0.0f) * d.z - Vector3(0.0f, 0.0f, 1.0f) * (d.x * d.x + d.y * d.y);
        if (A.Normalize() == 0.0f)
            A = Vector3(1.0f, 0.0f, 0.0f);
        const Vector3 B = Vector3::Cross(A, d).Normalized();

        auto lightBox = [&](const Vector3* points, uint count, float lo[3], float hi[3]) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = 3.0e38f;
                hi[i] = -3.0e38f;
            }
            for (uint p = 0; p < count; ++p) {
                const float c[3] = {Vector3::Dot(A, points[p]), Vector3::Dot(B, points[p]), Vector3::Dot(F, points[p])};
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::fmin(lo[i], c[i]);
                    hi[i] = std::fmax(hi[i], c[i]);
                }
            }
        };
        const AAB& casters = GetCasterBounds(slot);
        Vector3 casterCorners[8];
        for (int i = 0; i < 8; ++i)
            casterCorners[i] = Vector3((i & 1) ? casters.max.x : casters.min.x, (i & 2) ? casters.max.y : casters.min.y,
                                       (i & 4) ? casters.max.z : casters.min.z);
        float cLo[3], cHi[3];
        lightBox(casterCorners, 8, cLo, cHi);

        const CameraParams* camera = m_pWorld && m_iCamera < BaseWorld::NUM_CAMERAS ? &m_pWorld->GetCamera(m_iCamera) : nullptr;
        const float cascadeEnd[2] = {dMax, 512.0f};
        for (uint cascade = 0; cascade < 2; ++cascade) {
            float aLo = cLo[0], aHi = cHi[0], bLo = cLo[1], bHi = cHi[1];
            if (camera && camera->IsSet()) {
                Vector3 corners[8];
                const float farEnd = std::fmin(cascadeEnd[cascade], camera->m_fFarPlane);
                camera->SetupFrustumCorners(materials->GetScalar(MV_ASPECT), camera->m_fNearPlane, farEnd, 0.0f, corners);
                float vLo[3], vHi[3];
                lightBox(corners, 8, vLo, vHi);
                aLo = std::fmax(vLo[0], cLo[0]);
                aHi = std::fmin(vHi[0], cHi[0]);
                bLo = std::fmax(vLo[1], cLo[1]);
                bHi = std::fmin(vHi[1], cHi[1]);
            }
            aLo = SnapDown(aLo);
            bLo = SnapDown(bLo);
            aHi = SnapUp(aHi);
            bHi = SnapUp(bHi);
            const float fLo = SnapDown(cLo[2]);
            const float fHi = SnapUp(cHi[2]);
            const Vector3 C = A * ((aLo + aHi) * 0.5f) + B * ((bLo + bHi) * 0.5f) + F * fHi;
            Vector3 X(-d.y, d.x, 0.0f);
            if (X.Normalize() == 0.0f)
                X = Vector3(1.0f, 0.0f, 0.0f);
            const Vector3 Y = Vector3::Cross(d, X);
            const float width = std::fmax(1.0f, bHi - bLo);
            const float height = std::fmax(1.0f, aHi - aLo);
            const float R = std::fmax(dMax, fHi - fLo);
            for (int terrain = 0; terrain < 2; ++terrain) {
                const float bias = ShadowCascadeBias(cascade, terrain != 0, R, mapSize);
                Matrix34 m;
                const Vector3 u = X * (1.0f / width);
                const Vector3 v = Y * (-1.0f / height);
                const Vector3 z = d * (1.0f / R);
                const Vector3 rows[3] = {u, v, z};
                const float offsets[3] = {-Vector3::Dot(u, C) + 0.5f + h, -Vector3::Dot(v, C) + 0.5f + h,
                                          -Vector3::Dot(z, C) - bias};
                for (int r = 0; r < 3; ++r) {
                    m.m[r][0] = rows[r].x;
                    m.m[r][1] = rows[r].y;
                    m.m[r][2] = rows[r].z;
                    m.m[r][3] = offsets[r];
                }
                materials->SetMatrix34(terrain ? MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT : MV_SHADOWVIEWPROJ_TRANS_MAT, m,
                                       cascade);
            }
            PipelineSet& set = GetShadowSet(slot);
            if (set.entries.Count() != 0) {
                Matrix44 projection;
                projection.SetIdentity();
                projection.m[0].x = 2.0f / width;
                projection.m[1].y = 2.0f / height;
                projection.m[2].z = 1.0f / R;
                const Matrix43 shadowCamera(Matrix33::FromRows(X, Y, d), C);
                const bool pushedView = materials->PushProjection(0, 0, static_cast<int>(mapSize), static_cast<int>(mapSize),
                                                                  projection, 0.0f, R);
                const bool pushedMatrix = materials->PushCamera(shadowCamera, shadowCamera.Inverse());
                materials->ToggleReverseCulling();
                if (bound) {
                    device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, cascade == 0 ? kWriteRed : kWriteGreen);
                    if (cascade == 0)
                        device->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH, nullptr, kWhite, 1.0f, 0);
                    else
                        device->ClearRenderTarget(CLEAR_DEPTH, nullptr, kWhite, 1.0f, 0);
                }
                DrawSet(PASS_SHADOW, set, nullptr);
                materials->ToggleReverseCulling();
                if (pushedView)
                    materials->PopProjection();
                if (pushedMatrix)
                    materials->PopCamera();
            }
        }
    }
    if (bound) {
        m_pShadowMap->Resolve(0, nullptr, nullptr);
        device->PopRenderTarget(0);
        device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, kWriteAll);
    }
}

void DefaultPipeline::RenderTerrainShadow()
{
    MaterialSystem* materials = GetMaterialSystem();
    if (!materials)
        return;
    // The terrain nearest to the camera across the ground (0 inside its x
    // and y range) hands over its shadow map; the first of equals wins.
    Vector4 v(0.0f, 0.0f, 0.0f, 0.0f);
    Texture* map = nullptr;
    BaseWorld* world = GetWorld();
    if (world && world->GetTerrainsCount()) {
        const Vector4& eye = materials->GetVector(MV_EYE_POS);
        auto outside = [](float p, float lo, float hi) { return p < lo ? lo - p : (p > hi ? p - hi : 0.0f); };
        Terrain* nearest = nullptr;
        float best = 1e20f;
        for (uint i = 0; i < world->GetTerrainsCount(); ++i) {
            Terrain* terrain = world->GetTerrain(i);
            if (!terrain)
                continue;
            const AAB& box = terrain->GetBoundingBox();
            const float dx = outside(eye.x, box.min.x, box.max.x);
            const float dy = outside(eye.y, box.min.y, box.max.y);
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                nearest = terrain;
            }
        }
        if (nearest)
            map = nearest->AdvanceShadowMap(this, v);
    }
    if (!map)
        map = materials->GetTexture(MV_BLACK_TEXTURE);
    materials->SetTexture(MV_TERRAIN_SHADOW_MAP, map);
    materials->SetVector(MV_TERRAIN_SHADOW, v);
}

void DefaultPipeline::RenderDepthPass()
{
    IRenderer* device = Device();
    // Without a depth texture there is nothing to draw into: the pass is
    // skipped.
    if (!device || !m_pDepthTexture)
        return;
    if (!device->PushRenderTarget(0, m_pDepthTexture, 0, 6))
        return;
    device->ClearRenderTarget(CLEAR_COLOR, nullptr, kWhite, 1.0f, 0);
    device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, kWriteAll);
    for (uint g = 0; g < MAX_SORT_NUM; ++g)
        DrawSet(PASS_DEPTH, GetAmbientDepthSet(g), nullptr);
    if (m_pDepthTexture->GetFSAAType() != 0)
        m_pDepthTexture->Resolve(0, nullptr, nullptr);
    device->PopRenderTarget(0);
}

void DefaultPipeline::RenderOneLightPass(uint group, uint slot)
{
    PipelineSet& lightSet = GetLightSet(group, slot);
    if (lightSet.entries.Count() == 0)
        return;
    const ILight* light = GetLight(slot);
    IRenderer* device = Device();
    MaterialSystem* materials = GetMaterialSystem();
    if (group == 0 && !(light->flags & LFL_WORLDLIGHT) && m_pOmniShadowMap && light->type != LT_DIRECTIONAL &&
        device && materials) {
        PipelineSet& shadow = GetShadowSet(slot);
        if (shadow.entries.Count() == 0) {
            bool any = false;
            for (uint face = 0; face < 6; ++face) {
                if (m_iCleanFaces & (1u << face))
                    continue;
                m_iCleanFaces |= 1u << face;
                if (!any)
                    any = device->PushRenderTarget(0, m_pOmniShadowMap, face, 0);
                else
                    device->SetRenderTarget(0, m_pOmniShadowMap, face, 0);
                if (any)
                    device->ClearRenderTarget(CLEAR_COLOR, nullptr, kWhite, 1.0f, 0);
            }
            if (any)
                device->PopRenderTarget(0);
        } else {
            const float size = static_cast<float>(m_pOmniShadowMap->GetWidth());
            const float radius = light->range > 0.5f ? light->range : 1.0f;
            const bool pushedView = materials->PushProjection(0, 0, static_cast<int>(size), static_cast<int>(size),
                                                        Matrix44::Perspective(1.5707963f, 1.0f, 0.5f, radius), 0.5f, radius);
            bool pushed = false;
            for (uint face = 0; face < 6; ++face) {
                if (face == 0)
                    pushed = device->PushRenderTarget(0, m_pOmniShadowMap, face, 0);
                else if (pushed)
                    device->SetRenderTarget(0, m_pOmniShadowMap, face, 0);
                if (pushed) {
                    const bool clean = (m_iCleanFaces >> face) & 1u;
                    device->ClearRenderTarget(clean ? CLEAR_DEPTH : (CLEAR_DEPTH | CLEAR_COLOR), nullptr, kWhite, 1.0f, 0);
                }
                const Matrix43 camera(Matrix33::FromRows(kFaceAxes[face][0], kFaceAxes[face][1], kFaceAxes[face][2]),
                                      light->position);
                const bool pushedMatrix = materials->PushCamera(camera, camera.Inverse());
                DrawSet(PASS_SHADOWOMNI, shadow, const_cast<ILight*>(light));
                if (pushedMatrix)
                    materials->PopCamera();
                m_iCleanFaces &= ~(1u << face);
            }
            if (pushed)
                device->PopRenderTarget(0);
            if (pushedView)
                materials->PopProjection();
        }
    }
    DrawSet(PASS_DIFFUSESPECULAR, lightSet, const_cast<ILight*>(light));
}

} // namespace qlr
