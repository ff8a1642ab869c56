#include "particles/qlr_ssaoeffect.h"

#include <algorithm>
#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_postprocesspasses.h"
#include "particles/qlr_ppconstants.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

// Sampler presets and filter words: min | mag << 4, no mipmaps.
// The most passes of each kind a material may ask for.
constexpr int kMaxSSAOPasses = static_cast<int>(MatSSAO::SSAO_SHADERS);
constexpr int kMaxBlurPasses = 8;
// The least distance of a divisor from 0.
constexpr float kMinDivisor = 0.001f;

float Size(uint texels)
{
    return static_cast<float>(texels ? texels : 1u);
}

float WidthOf(const Texture* t)
{
    return Size(t ? t->GetWidth() : 1u);
}

float HeightOf(const Texture* t)
{
    return Size(t ? t->GetHeight() : 1u);
}

// The value, moved at least kMinDivisor away from 0 (keeping its sign).
float AwayFromZero(float v)
{
    if (std::fabs(v) >= kMinDivisor)
        return v;
    return v < 0.0f ? -kMinDivisor : kMinDivisor;
}

RenderViewport ViewportOf(const PPRect& rect)
{
    return RenderViewport{static_cast<uint>(rect.x), static_cast<uint>(rect.y), static_cast<uint>(rect.w),
                          static_cast<uint>(rect.h), 0.0f, 1.0f};
}

// The quad drawn into a rectangle of a target, the viewport kept.
void DrawInto(Renderer* r, const PostProcessEffectDX9* effect, Texture* target, const PPRect& rect)
{
    if (!target || !target->HasType(RenderTarget::TYPE_ID))
        return;
    auto* renderTarget = static_cast<RenderTarget*>(target);
    const RenderViewport saved = r->GetViewport();
    if (!r->PushRenderTarget(0, renderTarget, 0, 0))
        return;
    r->SetViewport(ViewportOf(rect));
    DrawScreenQuad(effect);
    if (renderTarget->GetFSAAType())
        renderTarget->Resolve(0, nullptr, nullptr);
    r->PopRenderTarget(0);
    r->SetViewport(saved);
}

// The temporary targets of one frame, given back as the frame ends.
class FrameTargets {
public:
    explicit FrameTargets(MaterialSystem* materials) : m_pMaterials(materials) {}
    FrameTargets(const FrameTargets&) = delete;
    FrameTargets& operator=(const FrameTargets&) = delete;
    ~FrameTargets()
    {
        for (uint i = 0; i < m_iCount; ++i)
            m_pMaterials->ReleaseRenderTarget(m_Ids[i]);
    }
    Texture* Take(uint screenWidth, uint screenHeight, uint width, uint height)
    {
        uint id = 0;
        Texture* target = GetScaledRenderTarget(m_pMaterials, screenHeight, width, height, screenWidth, &id);
        if (target)
            m_Ids[m_iCount++] = id;
        return target;
    }

private:
    MaterialSystem* m_pMaterials;
    uint m_Ids[3] = {};
    uint m_iCount = 0;
};

} // namespace

bool SSAOEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "SSAOEffect");
}

void SSAOEffect::BeforeRender(Pipeline* pipeline, uint, BaseWorld*, void*, const Material* material)
{
    // A material of another class would be handed an item it cannot draw.
    if (!pipeline || pipeline->GetRenderType() == RENDER_ENVMAP || !IsMaterialCompatible(material))
        return;
    MeshItem* mesh =
        pipeline->BeginMesh(ITEM_PRIMITIVE, ITEM_SORT_VALUE, const_cast<Material*>(material), 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->streamOffset = 0;
    mesh->instanceStreamOffset = 0;
    mesh->vertexCount = ITEM_COUNT;
    mesh->primitiveCount = ITEM_COUNT;
    mesh->meshFlags = ITEM_FLAGS;
    mesh->userData = static_cast<SSAOPassSource*>(this);
    pipeline->InsertToAmbientSet(mesh->sortKey, mesh);
}

void SSAOEffect::RenderOcclusion(const MaterialHost* host, const MatSSAO* cls, Material* material)
{
    Renderer* r = g_pRender;
    if (!r || !cls || !IsLevelReached() || !IsMaterialCompatible(material))
        return;
    const float intensity = material->GetScalar(MatSSAO::MV_INTENSITY) * material->GetScalar(MatSSAO::MV_USER_INTENSITY);
    if (!(intensity >= MIN_INTENSITY))
        return;
    auto* pipeline = dynamic_cast<Pipeline*>(const_cast<MaterialHost*>(host));
    MaterialSystem* materials = material->GetMaterialSystem();
    if (!pipeline || !materials)
        return;

    const bool half = material->GetBoolean(MatSSAO::MV_HALF_RES);
    const bool blurHalf = material->GetBoolean(MatSSAO::MV_BLURHALF_RES);
    const RenderViewport viewport = r->GetViewport();
    const uint w = viewport.width, h = viewport.height;
    const PPRect whole = {0, 0, static_cast<int>(w), static_cast<int>(h)};
    const PPRect halved = {0, 0, static_cast<int>(w / 2), static_cast<int>(h / 2)};
    const PPRect occlusionRect = half ? halved : whole;
    const PPRect blurRect = blurHalf ? halved : whole;
    const PPRect current = {static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(w),
                            static_cast<int>(h)};

    FrameTargets targets(materials);
    Texture* ta = targets.Take(w, h, w >> (half ? 1 : 0), h >> (half ? 1 : 0));
    Texture* tb = targets.Take(w, h, w >> (blurHalf ? 1 : 0), h >> (blurHalf ? 1 : 0));
    Texture* tc = half != blurHalf ? targets.Take(w, h, w >> (blurHalf ? 1 : 0), h >> (blurHalf ? 1 : 0)) : nullptr;
    if (!ta || !tb || (half != blurHalf && !tc))
        return;
    if (!BindScreenQuad(pipeline, this, cls->GetVertexDeclaration()))
        return;
    SetFullscreenStates();
    r->SetSamplerAddressState(0, SAMPLERADDRESS_BORDERWHITE);
    r->SetSamplerFilterState(0, SAMPLERFILTER_LINEAR);
    r->SetSamplerAddressState(1, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(1, SAMPLERFILTER_LINEAR);
    r->SetSamplerAddressState(2, SAMPLERADDRESS_WRAP);
    r->SetSamplerFilterState(2, SAMPLERFILTER_POINT);
    Texture* rotation = host->PassTexture(MPT_ROTMATRIX);
    r->SetTexture(2, rotation);
    const bool clamp = r->GetTargetWidth() != w || r->GetTargetHeight() != h;

    const float t0 = material->GetScalar(MatSSAO::MV_TRESHOLD0);
    const float d = std::max(material->GetScalar(MatSSAO::MV_TRESHOLD1) - t0, kMinDivisor);
    SendFinitePS(3, 1.0f / d, -t0 / d, intensity, 0.0f);

    Texture* depth = host->DepthTexture();
    r->SetTexture(0, depth);
    r->SetVertexShader(cls->GetSSAOVS());

    // The view rays through the far corners, scaled from the far plane to
    // the depth range: in world orientation for the vertex shader, in view
    // space for the pixel shader.
    const float depthRange = AwayFromZero(materials->GetScalar(MV_DEPTH_RANGE));
    const float farPlane = AwayFromZero(materials->GetScalar(MV_FARPLANE));
    const float s = depthRange / farPlane;
    Matrix44 inverseProjection, inverseView;
    if (!materials->GetMatrix(MV_PROJECT_MATRIX).GetInverse(inverseProjection))
        inverseProjection.SetIdentity();
    if (!materials->GetMatrix(MV_VIEW_MATRIX).GetInverse(inverseView))
        inverseView.SetIdentity();
    inverseView.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    static const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    float worldRays[4][4], viewRays[4][4];
    for (uint i = 0; i < 4; ++i) {
        const Vector4 p = inverseProjection.TransformRow(Vector4(kCorners[i][0], kCorners[i][1], 1.0f, 1.0f));
        const Vector4 ray(p.x / p.w, p.y / p.w, p.z / p.w, 0.0f);
        const Vector4 turned = inverseView.TransformRow(ray);
        const float world[4] = {turned.x * s, turned.y * s, turned.z * s, 0.0f};
        const float view[4] = {ray.x * s, ray.y * s, ray.z * s, 0.0f};
        std::copy(world, world + 4, worldRays[i]);
        std::copy(view, view + 4, viewRays[i]);
    }
    SendFiniteVS(10, worldRays, 4);
    SendFinitePS(10, viewRays, 4);

    const PPRect* depthRects[1] = {&current};
    Texture* depthTextures[1] = {depth};
    SetScreenTexCoords(depthRects, depthTextures, 1, false, 1, nullptr);
    SendFiniteVS(8, WidthOf(depth) / WidthOf(rotation), HeightOf(depth) / HeightOf(rotation),
                 0.5f / WidthOf(rotation), 0.5f / HeightOf(rotation));

    const float nearRadius = static_cast<float>(material->GetInteger(MatSSAO::MV_RADIUS_NEAR));
    const float farRadius = static_cast<float>(material->GetInteger(MatSSAO::MV_RADIUS_FAR));
    const float farDist = material->GetScalar(MatSSAO::MV_FAR_DIST);
    const float nearDist = material->GetScalar(MatSSAO::MV_NEAR_DIST);
    const float f = farDist >= 2.0f ? farDist : 2.0f; // not a number counts as 2 too
    const float falloff = f / depthRange;
    const float angleMin = material->GetScalar(MatSSAO::MV_ANGLE_MIN_CLIP);
    float angleMax = material->GetScalar(MatSSAO::MV_ANGLE_MAX_CLIP);
    if (angleMax == angleMin)
        angleMax += 0.001f;
    const float angleRange = AwayFromZero(angleMax - angleMin);
    MaterialFogParams fog = {};
    if (!host->FogParams(&fog))
        fog = MaterialFogParams{};
    const float eyeZ = materials->GetVector(MV_EYE_POS).z;
    const float constants[7][4] = {
        {1.0f / WidthOf(depth), 0.0f, 0.0f, 1.0f / HeightOf(depth)},
        {nearRadius * farRadius, nearRadius - farRadius, farRadius, 0.0f},
        {depthRange / f, std::min(f - 1.0f, nearDist) / depthRange, 0.975f / (falloff * falloff * 0.025f), 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f}, // c3, sent above
        {fog.lerp.x, fog.lerp.y, fog.lerp.z, 0.0f},
        {fog.color.w, host->HeightFogAt(eyeZ), eyeZ, depthRange},
        {1.0f / angleRange, -angleMin / angleRange, 0.0f, 0.0f},
    };
    SendFinitePS(0, constants, 3);
    SendFinitePS(4, constants + 4, 3);
    SendFinitePS(9, farDist, nearDist, farRadius, nearRadius);

    const int passes = std::clamp(material->GetInteger(MatSSAO::MV_SSAO_PASSES), 1, kMaxSSAOPasses);
    r->SetPixelShader(cls->GetSSAOPS(static_cast<uint>(passes - 1)));
    DrawInto(r, this, ta, occlusionRect);

    // The occlusion image and the rectangle it covers.
    Texture* image = ta;
    PPRect imageRect = occlusionRect;
    if (!half && blurHalf) {
        DownsizePass(true, occlusionRect, this, cls, ta, tc, 2, halved, DOWNSIZE_MODE0);
        image = tc;
        imageRect = halved;
    }

    // The bilateral blur: each pass a vertical step into Tb and a
    // horizontal one back.
    const int normalPasses =
        material->GetBoolean(MatSSAO::MV_DEPTH_TEST)
            ? 0
            : std::clamp(material->GetInteger(MatSSAO::MV_BLUR_PASSES), 0, kMaxBlurPasses);
    const int totalPasses =
        normalPasses + std::clamp(material->GetInteger(MatSSAO::MV_DEPTH_BLUR_PASSES), 0, kMaxBlurPasses);
    if (totalPasses > 0) {
        r->SetTexture(0, depth);
        r->SetVertexShader(cls->GetSSAOVSBlur());
        const float k = half && !blurHalf ? 0.5f : 1.0f;
        SendFinitePS(0, k / WidthOf(image), k / HeightOf(image), s, s);
        const float b0 = material->GetScalar(MatSSAO::MV_BLUR_BILATERAL_DEPTH) / farPlane;
        const float b2 = material->GetScalar(MatSSAO::MV_BLUR_BILATERAL_DEPTH_BIAS) / farPlane + b0;
        const float bilateral = AwayFromZero(b0 - b2);
        SendFinitePS(3, 1.0f / bilateral, -b2 / bilateral, 0.0f, 0.0f);
    }
    auto step = [&](Texture* source, const PPRect& sourceRect, Texture* target, const PPRect& targetRect,
                    bool depthBlur, bool vertical) {
        const PPRect* rects[1] = {&sourceRect};
        Texture* textures[2] = {source, depth};
        SetScreenTexCoords(rects, textures, 2, false, 1, nullptr);
        if (clamp)
            SetClampRect(sourceRect, source, 4);
        r->SetTexture(1, source);
        r->SetPixelShader(cls->GetSSAOBlurPS(depthBlur, clamp, vertical));
        DrawInto(r, this, target, targetRect);
    };
    for (int pass = 0; pass < totalPasses; ++pass) {
        const bool depthBlur = pass >= normalPasses;
        step(image, imageRect, tb, blurRect, depthBlur, true);
        if (pass == 0 && half && !blurHalf) {
            // On at full size from here.
            image = tc;
            imageRect = blurRect;
            SendFinitePS(0, 1.0f / WidthOf(tc), 1.0f / HeightOf(tc), s, s);
        }
        step(tb, blurRect, image, imageRect, depthBlur, false);
    }

    // The scene multiplied by the result.
    r->SetTexture(1, image);
    const PPRect* rects[1] = {&imageRect};
    Texture* textures[1] = {image};
    SetScreenTexCoords(rects, textures, 1, false, 1, nullptr);
    r->SetVertexShader(cls->GetScreenSpaceVS(1));
    r->SetBlendState(0, BlendState(BLEND_ZERO, BLENDOP_ADD, BLEND_SRCCOLOR));
    r->SetPixelShader(cls->GetSSAOFinalPS(false));
    DrawScreenQuad(this);
    materials->DirtyCurrentRender();
}

} // namespace qlr
