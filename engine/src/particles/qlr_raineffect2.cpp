#include "particles/qlr_raineffect2.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matrain.h"
#include "math/qlr_matrix.h"
#include "math/qlr_roundtoint.h"
#include "particles/qlr_postprocesspasses.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

namespace {

constexpr float RAIN_MIN_VISIBLE = 0.001f;
// The closest a divisor taken from a material value comes to 0.
constexpr float RAIN_MIN_DIVISOR = 0.001f;
constexpr uint RAIN_MAX_PRIMITIVES = 40000;
constexpr uint RAIN_PRIMITIVES_PER_CHUNK = MatRain::QUADS_PER_CHUNK * 2;
constexpr uint RAIN_VERTICES_PER_CHUNK = MatRain::QUADS_PER_CHUNK * 4;
constexpr uint RAIN_INDICES_PER_CHUNK = MatRain::QUADS_PER_CHUNK * 6;

float RainDivisor(float v)
{
    if (std::fabs(v) >= RAIN_MIN_DIVISOR)
        return v;
    return v < 0.0f ? -RAIN_MIN_DIVISOR : RAIN_MIN_DIVISOR;
}

// Left as it is when its length is 0.
Vector3 RainNormalised(const Vector3& v)
{
    const float length = std::sqrt(Vector3::Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

Texture* RainTexture(const Material* material, uint index, Pipeline* pipeline)
{
    const TextureMap* map = material->GetTextureMap(index, pipeline, nullptr);
    return map ? map->texture : nullptr;
}

void BindRainTexture(Renderer* r, uint stage, Texture* texture, uint address, uint filter)
{
    r->SetTexture(stage, texture);
    r->SetSamplerAddressState(stage, address);
    r->SetSamplerFilterState(stage, filter);
}

void BindRainVertexTexture(Renderer* r, Texture* texture, uint address, uint filter)
{
    r->SetVertexTexture(0, texture);
    r->SetVertexSamplerAddressState(0, address);
    r->SetVertexSamplerFilterState(0, filter);
}

// The rows of the view rotation times v.
Vector3 RainRotate(const Matrix34& view, const Vector3& v)
{
    Vector3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = view.m[i][0] * v.x + view.m[i][1] * v.y + view.m[i][2] * v.z;
    return out;
}

} // namespace

void RainEffect2::DrawQuads(Renderer* renderer, uint baseVertex, uint primitives)
{
    if (!renderer)
        return;
    for (uint k = 0; primitives; ++k) {
        const uint count = primitives < RAIN_PRIMITIVES_PER_CHUNK ? primitives : RAIN_PRIMITIVES_PER_CHUNK;
        const uint base = baseVertex + k * RAIN_VERTICES_PER_CHUNK;
        if (base >= MatRain::VERTEX_COUNT)
            return;
        uint vertices = count * 4 < RAIN_VERTICES_PER_CHUNK ? count * 4 : RAIN_VERTICES_PER_CHUNK;
        if (vertices > MatRain::VERTEX_COUNT - base)
            vertices = MatRain::VERTEX_COUNT - base;
        renderer->DrawIndexedPrimitive(plat::gfx9::PT_TRIANGLELIST, static_cast<int>(base), 0, vertices,
                                       k * RAIN_INDICES_PER_CHUNK, count);
        primitives -= count;
    }
}

void RainEffect2::Render(PPStage, Pipeline* pipeline, uint, BaseWorld* world, void*, const Material* material)
{
    Renderer* r = g_pRender;
    if (!r || !CanRender(material))
        return;
    auto* cls = static_cast<MatRain*>(material->GetMaterialClass());
    MaterialSystem* materials = cls->GetMaterialSystem();
    if (!materials)
        return;

    // A power that is no finite number draws nothing.
    const float power = material->GetScalar(MatRain::MV_POWER) * material->GetScalar(MatRain::MV_USER_POWER) *
                        static_cast<float>(RAIN_MAX_PRIMITIVES);
    uint n = 0;
    if (std::isfinite(power) && power > 0.0f)
        n = power >= static_cast<float>(RAIN_MAX_PRIMITIVES) ? RAIN_MAX_PRIMITIVES : static_cast<uint>(RoundToInt(power));
    const float opacity =
        material->GetScalar(MatRain::MV_INTENSITY) * material->GetScalar(MatRain::MV_USER_INTENSITY);
    if (!(opacity >= RAIN_MIN_VISIBLE) || n == 0)
        return;

    if (material->GetBoolean(MatRain::MV_TRACE)) {
        const float slice = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
        switch (m_iVisibilityState) {
        case VISIBILITY_FADE_OUT:
            m_fVisibilityWeight -= slice;
            break;
        case VISIBILITY_SHOW:
            m_fVisibilityWeight = 1.0f;
            break;
        case VISIBILITY_HIDE:
            m_fVisibilityWeight = 0.0f;
            break;
        default:
            m_fVisibilityWeight += slice;
            break;
        }
        m_fVisibilityWeight = m_fVisibilityWeight < 0.0f ? 0.0f : (m_fVisibilityWeight > 1.0f ? 1.0f : m_fVisibilityWeight);
        if (m_fVisibilityWeight < RAIN_MIN_VISIBLE)
            return;
    } else {
        m_fVisibilityWeight = 1.0f;
    }
    m_fTime = world ? static_cast<float>(world->GetElapsedTime() * 1000.0) : 0.0f;

    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 15);
    r->SetDepthStencilState(DEPTHSTENCIL_TEST, 0);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_SOLID);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    r->SetBlendState(0, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
    r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
    r->SetRenderState(plat::gfx9::RS_ALPHAREF, 1);
    r->SetVertexDeclaration(cls->GetVertexDeclaration());
    VertexBuffer* vertices = cls->GetVB();
    IndexBuffer* indices = cls->GetIB();
    r->SetStreamSource(0, vertices, 0, MatRain::VERTEX_STRIDE);
    r->SetIndices(indices);

    AmbientLight light{};
    if (pipeline && pipeline->GetAmbientLightCount() > 1)
        light = pipeline->GetAmbientLight();
    RenderParticles(r, pipeline, world, material, cls, light, n, opacity);
    const PostProcessManagerBase* manager = GetManager();
    if (material->GetInteger(MatRain::MV_MODE) == 1 && manager && manager->GetRenderSettings() > 0) {
        const float drops = material->GetScalar(MatRain::MV_DROPS_POWER) * static_cast<float>(n);
        uint d = drops >= 2.0f ? (drops >= static_cast<float>(RAIN_MAX_PRIMITIVES) ? RAIN_MAX_PRIMITIVES : static_cast<uint>(drops)) : 2u;
        RenderDrops(r, pipeline, material, cls, d);
    }
    materials->DirtyCurrentRender();
}

void RainEffect2::RenderParticles(Renderer* r, Pipeline* pipeline, BaseWorld* world, const Material* material,
                                  const MatRain* cls, const AmbientLight& light, uint n, float opacity)
{
    MaterialSystem* materials = cls->GetMaterialSystem();
    const float W = static_cast<float>(r->GetTargetWidth() ? r->GetTargetWidth() : 1u);
    const float H = static_cast<float>(r->GetTargetHeight() ? r->GetTargetHeight() : 1u);
    const RenderViewport& viewport = r->GetViewport();
    const Matrix44& projection = materials->GetMatrix(MV_PROJECTTRANS_MATRIX);
    const Matrix34& view = materials->GetMatrix34(MV_VIEWTRANS_MATRIX);
    const Vector4& eye4 = materials->GetVector(MV_EYE_POS);
    const Vector3 eye(eye4.x, eye4.y, eye4.z);

    const Vector4 direction = material->GetVector(MatRain::MV_DIRECTION);
    const Vector3 wind = world ? world->GetWindDir() : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 fall =
        RainNormalised(Vector3(direction.x + 0.25f * wind.x, direction.y + 0.25f * wind.y, direction.z));
    const float radius = RainDivisor(material->GetScalar(MatRain::MV_RADIUS));
    const float speed = material->GetScalar(MatRain::MV_SPEED);
    const float lumSun = material->GetScalar(MatRain::MV_LUM_SUN);
    const float lumBack = material->GetScalar(MatRain::MV_LUM_SUNBACK);
    const float swing = material->GetScalar(MatRain::MV_SNOW_SWING_ANGLE);
    const float snowxy = material->GetScalar(MatRain::MV_SNOW_MOVEXY);
    const Vector3 rf = RainRotate(view, fall);
    const Vector3 rl = RainRotate(view, light.direction);
    const float t = m_fTime;

    float rows[4][4];
    const float c12[4] = {light.direction.x, light.direction.y, light.direction.z, 0.0f};
    SetFiniteVSConstants(12, c12, 1);
    const float c15[4] = {static_cast<float>(viewport.width) / W, static_cast<float>(viewport.height) / H,
                          (static_cast<float>(viewport.x) + 0.5f) / W, (static_cast<float>(viewport.y) + 0.5f) / H};
    SetFiniteVSConstants(15, c15, 1);
    SetFiniteVSConstants(16, &projection.m[0].x, 4);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            rows[i][k] = view.m[i][k];
        rows[i][3] = 0.0f;
    }
    SetFiniteVSConstants(20, &rows[0][0], 3);
    const float c31[4] = {eye.x, eye.y, eye.z, 0.0f};
    SetFiniteVSConstants(31, c31, 1);
    const float c40[6][4] = {
        {material->GetScalar(MatRain::MV_WIDTH), material->GetScalar(MatRain::MV_HEIGHT), t,
         material->GetScalar(MatRain::MV_RADIUS)},
        {fall.x, fall.y, fall.z, material->GetScalar(MatRain::MV_DISSOLVE_OFFS)},
        {rf.x, rf.y, rf.z, material->GetScalar(MatRain::MV_DISTANCE_WIDTH)},
        {eye.x / radius, eye.y / radius, eye.z / radius, 1.0f / radius},
        {rl.x, rl.y, rl.z, 1.0f / RainDivisor(material->GetScalar(MatRain::MV_DISSOLVE))},
        {(lumBack - lumSun) * 0.5f, (lumBack + lumSun) * 0.5f,
         1.0f / RainDivisor(static_cast<float>(material->GetInteger(MatRain::MV_TEX_DROPS))), speed * t / radius},
    };
    SetFiniteVSConstants(40, &c40[0][0], 6);
    const float c47[3][4] = {
        {snowxy, snowxy, material->GetScalar(MatRain::MV_SNOW_MOVEZ), material->GetScalar(MatRain::MV_SNOW_SPEED) * t},
        {swing * 0.5f, 1.0f - swing * 0.5f, swing * 0.5f, material->GetScalar(MatRain::MV_SNOW_SWING_SPEED) * t},
        {material->GetScalar(MatRain::MV_RAND_MOVE), material->GetScalar(MatRain::MV_RAND_SPEED), 0.0f, 0.0f},
    };
    SetFiniteVSConstants(47, &c47[0][0], 3);
    const float c51[4] = {1.0f / W, 0.0f, 0.0f, -1.0f / H};
    SetFiniteVSConstants(51, c51, 1);
    const float c64[4] = {m_fVisibilityWeight, 0.0f, 0.0f, 0.0f};
    SetFiniteVSConstants(64, c64, 1);

    const int soft = material->GetInteger(MatRain::MV_SOFT_DIST);
    const FColor color = material->GetColor(MatRain::MV_COLOR);
    const FColor emissive = material->GetColor(MatRain::MV_EMISSIVE);
    const float s = light.intensity;
    const float L[3] = {s * (light.ambient.r + 0.5f * light.diffuse.r), s * (light.ambient.g + 0.5f * light.diffuse.g),
                        s * (light.ambient.b + 0.5f * light.diffuse.b)};
    const float refract = material->GetScalar(MatRain::MV_REFRACTION_OFFSET);
    const float ps[2][4] = {
        {emissive.r + color.r * L[0], emissive.g + color.g * L[1], emissive.b + color.b * L[2], opacity},
        {refract, refract * W / H, 0.0f, 0.0f},
    };
    SetFinitePSConstants(1, &ps[0][0], 2);
    const float c4[4] = {1.0f / W, 1.0f / H, 0.5f / W, 0.5f / H};
    SetFinitePSConstants(4, c4, 1);
    if (soft != 0) {
        const Vector4 depth = materials->GetVector(MV_DEPTH_PARAMS);
        SetFinitePSConstants(0, &depth.x, 1);
        const float c3[4] = {materials->GetScalar(MV_DEPTH_RANGE) / static_cast<float>(soft),
                             -static_cast<float>(material->GetInteger(MatRain::MV_SOFT_BIAS)) / static_cast<float>(soft),
                             0.0f, 0.0f};
        SetFinitePSConstants(3, c3, 1);
    }

    const bool rain = material->GetInteger(MatRain::MV_MODE) == 1;
    const int texmode = material->GetInteger(MatRain::MV_TEXMODE);
    BindRainVertexTexture(r, pipeline ? pipeline->PassTexture(MPT_SHADOWROT) : nullptr, SAMPLERADDRESS_WRAP,
                          SAMPLERFILTER_LINEARMIN);
    Texture* drop = RainTexture(material, rain ? MatRain::MV_TEXTURE_RAIN : MatRain::MV_TEXTURE_SNOW, pipeline);
    BindRainTexture(r, 0, drop ? drop : materials->GetTexture(MV_GRAY_TEXTURE), SAMPLERADDRESS_WRAP,
                    SAMPLERFILTER_TRILINEAR);
    BindRainTexture(r, 1, texmode == 1 ? materials->GetViewTexture() : materials->GetTexture(MV_BLACK_TEXTURE),
                    SAMPLERADDRESS_CLAMP, SAMPLERFILTER_LINEAR);
    BindRainTexture(r, 2, cls->GetRainbowTex(material), SAMPLERADDRESS_CLAMP, SAMPLERFILTER_TRILINEAR);
    if (soft != 0)
        BindRainTexture(r, 3, pipeline ? pipeline->DepthTexture() : nullptr, SAMPLERADDRESS_CLAMP,
                        SAMPLERFILTER_POINT);

    r->SetVertexShader(cls->GetVertexShader(material->GetBoolean(MatRain::MV_SPRITE) ? 1 : 0, rain ? 1 : 0,
                                            soft != 0 ? 1 : 0,
                                            material->GetBoolean(MatRain::MV_SNOW_USE_SWING) ? 1 : 0));
    r->SetPixelShader(cls->GetPixelShader(soft != 0 ? 1 : 0, static_cast<uint>(texmode)));
    DrawQuads(r, 0, n);
}

void RainEffect2::RenderDrops(Renderer* r, Pipeline* pipeline, const Material* material, const MatRain* cls, uint d)
{
    MaterialSystem* materials = cls->GetMaterialSystem();
    BindRainVertexTexture(r, pipeline ? pipeline->DepthTexture() : nullptr, SAMPLERADDRESS_CLAMP,
                          SAMPLERFILTER_POINT);
    Texture* drop = RainTexture(material, MatRain::MV_DROPS_TEX, pipeline);
    BindRainTexture(r, 4, drop ? drop : materials->GetTexture(MV_GRAY_TEXTURE), SAMPLERADDRESS_WRAP,
                    SAMPLERFILTER_TRILINEAR);

    const float lumSun = material->GetScalar(MatRain::MV_DROPS_LUM_SUN);
    const float lumBack = material->GetScalar(MatRain::MV_DROPS_LUM_SUNBACK);
    const float c52[3][4] = {
        {1.0f / RainDivisor(static_cast<float>(material->GetInteger(MatRain::MV_DROPS_TEXNUMS))),
         material->GetScalar(MatRain::MV_DROPS_SIZE),
         m_fVisibilityWeight * material->GetScalar(MatRain::MV_DROPS_OPACITY) *
             material->GetScalar(MatRain::MV_USER_INTENSITY),
         material->GetScalar(MatRain::MV_DROPS_Z)},
        {material->GetScalar(MatRain::MV_DROPS_DISTWIDTH), (lumBack - lumSun) * 0.5f, (lumBack + lumSun) * 0.5f, 0.0f},
        {1.0f / RainDivisor(material->GetScalar(MatRain::MV_DROPS_DISSOLVE)),
         material->GetScalar(MatRain::MV_DROPS_DISSOLVE_OFFS), 0.0f, 0.0f},
    };
    SetFiniteVSConstants(52, &c52[0][0], 3);

    // The rays through the screen's corners in world space.
    float rays[4][4] = {};
    Matrix44 inverse;
    const Matrix44& view = materials->GetMatrix(MV_VIEW_MATRIX);
    if (materials->GetMatrix(MV_PROJECT_MATRIX).GetInverse(inverse)) {
        const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
        for (int c = 0; c < 4; ++c) {
            const Vector3 p = inverse.TransformCoord(Vector3(corners[c][0], corners[c][1], 1.0f));
            Vector3 ray;
            for (int j = 0; j < 3; ++j)
                ray[j] = view.m[j].x * p.x + view.m[j].y * p.y + view.m[j].z * p.z;
            ray = RainNormalised(ray);
            rays[c][0] = ray.x;
            rays[c][1] = ray.y;
            rays[c][2] = ray.z;
        }
    }
    SetFiniteVSConstants(60, &rays[0][0], 4);

    const uint permutation = material->GetInteger(MatRain::MV_TEXMODE) == 1 ? 1 : 0;
    r->SetVertexShader(cls->GetVertexShaderDrops(permutation));
    r->SetPixelShader(cls->GetPixelShaderDrops(permutation));

    // A window of N triangles that moves through the quads with the time.
    const uint N = d & ~1u;
    const float u = (static_cast<float>(N) * 12.0f / static_cast<float>(RAIN_MAX_PRIMITIVES)) * m_fTime * 0.001f;
    float f = u - std::floor(u);
    if (!(f >= 0.0f && f < 1.0f))
        f = 0.0f;
    uint s = static_cast<uint>(RoundToInt(f * 39999.0f));
    s += s & 1u;
    if (s >= RAIN_MAX_PRIMITIVES)
        s = 0;
    const uint first = s + N <= RAIN_MAX_PRIMITIVES ? N : RAIN_MAX_PRIMITIVES - s;
    const uint second = N - first;
    const float c50[4] = {static_cast<float>(s), 1.0f / static_cast<float>(N), static_cast<float>(first),
                          static_cast<float>(second)};
    SetFiniteVSConstants(50, c50, 1);
    DrawQuads(r, 4 * s, first);
    if (second)
        DrawQuads(r, 0, second);
}

bool RainEffect2::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "RainEffect2");
}

} // namespace qlr
