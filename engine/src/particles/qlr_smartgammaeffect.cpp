#include "particles/qlr_smartgammaeffect.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "particles/qlr_hdradaptation.h"
#include "particles/qlr_hdrmeasure.h"
#include "particles/qlr_postprocesspasses.h"
#include "particles/qlr_postprocesssettings.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_light.h"

namespace qlr {

namespace {

constexpr float kGammaMinDivisor = 0.001f;

bool HoldsExactly(const Texture* texture, const PPRect& rect)
{
    return texture && static_cast<int>(texture->GetWidth()) == rect.w &&
           static_cast<int>(texture->GetHeight()) == rect.h;
}

bool FillsTexture(const Texture* texture, const PPRect& rect)
{
    return rect.x == 0 && rect.y == 0 && HoldsExactly(texture, rect);
}

void SetGammaRow(Renderer* r, uint reg, float x, float y, float z, float w)
{
    const float row[4] = {x, y, z, w};
    r->SetPixelShaderConstantF(reg, row, 1);
}

// The bright pass: 2 x 2 texels of the image a pixel, only what is brighter
// than the threshold of c7; clamped to the viewport when the image is
// larger.
void BrightDownsizePass(const PostProcessEffectDX9* effect, const MatSmartGamma* cls, Texture* image,
                        const PPRect& viewport, Texture* target, const PPRect& targetRect)
{
    Renderer* r = g_pRender;
    const PPRect* rects[1] = {&viewport};
    Texture* textures[1] = {image};
    SetScreenTexCoords(rects, textures, 1, false, 1, nullptr);
    SetSampleGrid(image, 2, 0, 0);
    r->SetSamplerFilterState(0, SAMPLERFILTER_POINT);
    const bool clamp = !HoldsExactly(image, viewport);
    if (clamp)
        SetClampRect(viewport, image, 8);
    RenderScreenPass(effect, image, targetRect, cls->GetScreenSpaceVS(1), target, cls->GetDownSizeBrightPS(clamp));
}

// Spreads the bright areas: the brightest of 3 x 3 texels around each one.
void DilatePass(const PostProcessEffectDX9* effect, const MatSmartGamma* cls, Texture* source,
                const PPRect& sourceRect, Texture* target, const PPRect& targetRect)
{
    Renderer* r = g_pRender;
    const PPRect* rects[1] = {&sourceRect};
    Texture* textures[1] = {source};
    SetScreenTexCoords(rects, textures, 1, false, 1, nullptr);
    SetSampleGrid(source, 3, 2, -1);
    r->SetSamplerFilterState(0, SAMPLERFILTER_POINT);
    const bool clamp = !FillsTexture(source, sourceRect);
    if (clamp)
        SetClampRect(sourceRect, source, 0);
    RenderScreenPass(effect, source, targetRect, cls->GetScreenSpaceVS(1), target, cls->GetDiletatePS(clamp));
}

// The exposure values of the final pass.
struct Exposure {
    float e1 = 1.0f;
    float e2 = 1.0f;
    float m = 0.5f;
    float a = 0.001f;
};

float ToneScale(float a)
{
    return 1.0f / (1.0f - std::exp(-a));
}

} // namespace

SmartGammaEffect::SmartGammaEffect() : PostProcessEffectDX9(REQUIRED_LEVEL)
{
    ComputeGaussWeights9(m_GaussWeights, 0.0f, 2.75f);
}

bool SmartGammaEffect::OnChangeSettings(TiXmlElement* settingsRoot)
{
    m_iFXAALevel = static_cast<int>(ReadPostProcessLevel(settingsRoot, "fxaa", "1", MAX_FXAA_LEVEL));
    return true;
}

bool SmartGammaEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "SmartGammaEffect");
}

float SmartGammaEffect::SafeDivisor(float x)
{
    if (std::fabs(x) >= kGammaMinDivisor)
        return x;
    return std::signbit(x) ? -kGammaMinDivisor : kGammaMinDivisor;
}

void SmartGammaEffect::Render(PPStage, Pipeline* pipeline, uint camera, BaseWorld* world, void*,
                              const Material* material)
{
    Renderer* r = g_pRender;
    if (!r || !CanRender(material))
        return;
    const auto* cls = static_cast<const MatSmartGamma*>(material->GetMaterialClass());
    MaterialSystem* materials = cls->GetMaterialSystem();
    if (!materials)
        return;

    // 1. The camera's adaptation and its parameters.
    const bool hdrOn = !material->GetBoolean(MatSmartGamma::MV_DISABLE_HDR);
    ViewCamera::Aperture* record = world ? world->GetCameraAperture(camera) : nullptr;
    HDRAdaptation* adaptation = nullptr;
    if (hdrOn && record) {
        if (!record->adaptation)
            record->adaptation = new HDRAdaptation();
        adaptation = dynamic_cast<HDRAdaptation*>(record->adaptation);
    }
    if (adaptation) {
        const WorldLight* light = world->GetWorldLight();
        const float mul = light ? light->GetGlobalHDRMul() : 1.0f;
        adaptation->SetParams(*record, material->GetScalar(MatSmartGamma::MV_HDR_MAX_APERTURE),
                              material->GetScalar(MatSmartGamma::MV_HDR_MAX_WORLDLIGHT),
                              material->GetScalar(MatSmartGamma::MV_HDR_WANTBRIGHTNESS) * mul,
                              material->GetScalar(MatSmartGamma::MV_HDR_APERTURE_CLOSE),
                              material->GetScalar(MatSmartGamma::MV_HDR_APERTURE_OPEN),
                              material->GetScalar(MatSmartGamma::MV_HDR_AVGMAX_LERP),
                              material->GetScalar(MatSmartGamma::MV_HDR_ENLARGE_TOMIN),
                              material->GetScalar(MatSmartGamma::MV_HDR_ENLARGE_TOMAX));
    }
    // 2, 3. Bloom, the viewport and the image.
    const bool bloomOn = material->GetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER) >= MIN_BLOOM;
    const RenderViewport& viewport = r->GetViewport();
    const PPRect v = {static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.width),
                      static_cast<int>(viewport.height)};
    const uint sw = r->GetTargetWidth();
    const uint sh = r->GetTargetHeight();
    Texture* image = materials->GetViewTexture();
    if (!image)
        return;

    // 4. States, samplers and the screen quad.
    SetFullscreenStates();
    for (uint stage = 0; stage < 2; ++stage) {
        r->SetSamplerAddressState(stage, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(stage, SAMPLERFILTER_POINT);
    }
    r->SetVertexShader(cls->GetScreenSpaceVS(1));
    if (!BindScreenQuad(pipeline, this, cls->GetVertexDeclaration()))
        return;

    // 5, 6. The bloom rectangle and the exposure.
    int res = material->GetInteger(MatSmartGamma::MV_BLOOM_RES);
    res = res < MIN_BLOOM_RES ? MIN_BLOOM_RES : (res > MAX_BLOOM_RES ? MAX_BLOOM_RES : res);
    const PPRect bloomRect = {0, 0, v.w >> res, v.h >> res};
    Exposure exposure;
    if (adaptation) {
        exposure.e1 = adaptation->enlargeMinFactor;
        exposure.e2 = adaptation->enlargeMaxFactor;
        exposure.m = adaptation->avgHistory.smoothed / 255.0f;
        exposure.a = record->aperture > 0.001f ? record->aperture : 0.001f;
    }
    const float chroma = material->GetScalar(MatSmartGamma::MV_CHROMA_POWER);

    // 7. Bloom: bright pass at half size, further down to the bloom size,
    // dilated into the bloom target and blurred there.
    uint bloomId = 0;
    Texture* bloom = nullptr;
    if (bloomOn) {
        const float b = material->GetScalar(MatSmartGamma::MV_BLOOM_BRIGHTPASS);
        const float above = SafeDivisor(1.0f - b);
        SetGammaRow(r, 5, exposure.e1, exposure.e2, exposure.m, chroma);
        SetGammaRow(r, 6, ToneScale(exposure.a), exposure.a, material->GetScalar(MatSmartGamma::MV_P3),
               material->GetScalar(MatSmartGamma::MV_P4));
        SetGammaRow(r, 7, 1.0f / above, -b / above, 0.0f, 0.0f);
        bloom = GetScaledRenderTarget(materials, sh, static_cast<uint>(bloomRect.w), static_cast<uint>(bloomRect.h),
                                      sw, &bloomId);
        uint halfId = 0;
        const PPRect halfRect = {0, 0, v.w / 2, v.h / 2};
        Texture* half = GetScaledRenderTarget(materials, sh, static_cast<uint>(halfRect.w),
                                              static_cast<uint>(halfRect.h), sw, &halfId);
        if (bloom && half) {
            BrightDownsizePass(this, cls, image, v, half, halfRect);
            Texture* dilateSource = half;
            PPRect dilateRect = halfRect;
            uint thirdId = 0;
            if (res >= 2) {
                Texture* third = GetScaledRenderTarget(materials, sh, static_cast<uint>(bloomRect.w),
                                                       static_cast<uint>(bloomRect.h), sw, &thirdId);
                if (third) {
                    DownsizePass(true, halfRect, this, cls, half, third, 1u << (res - 1), bloomRect, DOWNSIZE_MODE0);
                    dilateSource = third;
                    dilateRect = bloomRect;
                }
            }
            DilatePass(this, cls, dilateSource, dilateRect, bloom, bloomRect);
            if (thirdId)
                materials->ReleaseRenderTarget(thirdId);
            materials->ReleaseRenderTarget(halfId);
            halfId = 0;
            GaussBlur9(materials, m_GaussWeights, this, cls, bloom, bloomRect, sw, sh, nullptr);
        }
        if (halfId)
            materials->ReleaseRenderTarget(halfId);
    }

    // 8. The exposure follows the image; without HDR the sun keeps its
    // brightness.
    if (adaptation) {
        const EngineService* engine = GetEngineService();
        const HDRMeasureSource source = {this, cls, materials, image, v, sw, sh};
        MeasureHDR(source, material->GetScalar(MatSmartGamma::MV_HDR_BORDER), *adaptation, *record,
                   engine ? engine->GetFrameCount() : 0, camera);
    } else if (!hdrOn && world) {
        world->UpdateWorldLight(1.0f);
    }

    // 9. The final shader.
    const bool fxaa = !material->GetBoolean(MatSmartGamma::MV_DISABLE_FXAA) && m_iFXAALevel != 0;
    const bool full = m_iFXAALevel == 2;
    PixelShader* finalPS = fxaa ? cls->GetFXAAShader(full, bloomOn, hdrOn)
                                : cls->GetNoFXAAShader(bloomOn ? MatSmartGamma::FINAL_NORMAL
                                                               : MatSmartGamma::FINAL_NOBLOOM,
                                                       hdrOn);
    r->SetVertexShader(cls->GetScreenSpaceVS(2));

    // 10. Coordinates of the image and the bloom.
    const float lens = material->GetScalar(MatSmartGamma::MV_LENS_DISTORT);
    const bool lensOn = std::fabs(lens) > MIN_LENS_DISTORT;
    Texture* second = bloom ? bloom : image;
    const PPRect secondRect = bloom ? bloomRect : v;
    const PPRect* rects[2] = {&v, &secondRect};
    Texture* textures[2] = {image, second};
    float corners[2][8] = {};
    SetScreenTexCoords(rects, textures, 2, false, 2, &v, lensOn ? corners : nullptr);

    // 11. The constants of the final pass.
    const FColor colorize = material->GetColor(MatSmartGamma::MV_COLORIZE);
    const FColor shadows = material->GetColor(MatSmartGamma::MV_SHADOWS);
    const FColor midtones = material->GetColor(MatSmartGamma::MV_MIDTONES);
    const FColor highlights = material->GetColor(MatSmartGamma::MV_HIGHLIGHTS);
    const float vignette = material->GetScalar(MatSmartGamma::MV_VIGNETTE_POWER);
    SetGammaRow(r, 0, material->GetScalar(MatSmartGamma::MV_DESATURATION),
           material->GetScalar(MatSmartGamma::MV_ORIGINAL_MULTIPLIER), material->GetScalar(MatSmartGamma::MV_BLEACH),
           material->GetScalar(MatSmartGamma::MV_SCREEN_ADDITION));
    SetGammaRow(r, 1, 2.0f * colorize.r, 2.0f * colorize.g, 2.0f * colorize.b, vignette);
    SetGammaRow(r, 2, 0.5f - shadows.r, 0.5f - shadows.g, 0.5f - shadows.b, 0.5f - shadows.a);
    SetGammaRow(r, 3, 1.5f - midtones.r, 1.5f - midtones.g, 1.5f - midtones.b, 1.5f - midtones.a);
    SetGammaRow(r, 4, 1.0f / SafeDivisor(1.5f - highlights.r), 1.0f / SafeDivisor(1.5f - highlights.g),
           1.0f / SafeDivisor(1.5f - highlights.b), 1.0f / SafeDivisor(1.5f - highlights.a));
    SetGammaRow(r, 5, exposure.e1, exposure.e2, exposure.m, chroma);
    const float k = lens > 0.0f ? lens / 2.0f : lens / 16.0f;
    const float s = 1.0f / SafeDivisor(1.0f + k);
    SetGammaRow(r, 6, ToneScale(exposure.a), exposure.a, lens * s, s);
    const float over = 1.0f + material->GetScalar(MatSmartGamma::MV_BLOOM_OVERBRIGHT);
    SetGammaRow(r, 7, over * over * over * over,
           -1.0f / SafeDivisor(material->GetScalar(MatSmartGamma::MV_BLOOM_DARKAREAS)),
           material->GetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER), lens);
    const float tu = 1.0f / static_cast<float>(image->GetWidth() ? image->GetWidth() : 1u);
    const float tv = 1.0f / static_cast<float>(image->GetHeight() ? image->GetHeight() : 1u);
    SetGammaRow(r, 8, -tu, tv, tu, tv);
    SetGammaRow(r, 9, -tu, -tv, tu, -tv);
    SetGammaRow(r, 10, -tu, 0.0f, tu, 0.0f);
    SetGammaRow(r, 11, 0.0f, -tv, 0.0f, tv);
    if (lensOn) {
        // Corner copy: (ulo, ulo, uhi, uhi, vhi, vlo, vhi, vlo).
        float du[2], dv[2], ulo[2], vlo[2];
        for (uint t = 0; t < 2; ++t) {
            ulo[t] = corners[t][0];
            vlo[t] = corners[t][5];
            du[t] = std::fmax(corners[t][2] - ulo[t], 0.0001f);
            dv[t] = std::fmax(corners[t][4] - vlo[t], 0.0001f);
        }
        SetGammaRow(r, 12, 1.0f / du[0], 1.0f / dv[0], ulo[0] / du[0], vlo[0] / dv[0]);
        SetGammaRow(r, 13, du[0], dv[0], ulo[0], vlo[0]);
        SetGammaRow(r, 14, ulo[0], vlo[0], ulo[0] + du[0], vlo[0] + dv[0]);
        SetGammaRow(r, 15, du[1], dv[1], du[1] * ulo[1], dv[1] * vlo[1]);
        SetGammaRow(r, 16, du[1], dv[1], ulo[1], vlo[1]);
        SetGammaRow(r, 17, ulo[1], vlo[1], ulo[1] + du[1], vlo[1] + dv[1]);
    } else {
        for (uint reg : {12u, 13u, 15u, 16u})
            SetGammaRow(r, reg, 1.0f, 1.0f, 0.0f, 0.0f);
        SetGammaRow(r, 14, 0.0f, 0.0f, 1.0f, 1.0f);
        SetGammaRow(r, 17, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    // 12. The switches.
    const int switches[3] = {std::fabs(chroma) > 0.001f ? 1 : 0, std::fabs(vignette) < 0.999f ? 1 : 0,
                             lensOn ? 1 : 0};
    r->SetPixelShaderConstantB(0, switches, 3);

    // 13. Textures.
    const uint stageTextures = 4;
    Texture* bound[stageTextures] = {image, bloom, image, image};
    const uint filters[stageTextures] = {lens != 0.0f ? SAMPLERFILTER_LINEAR : SAMPLERFILTER_POINT,
                                         SAMPLERFILTER_LINEAR, SAMPLERFILTER_LINEAR, SAMPLERFILTER_POINT};
    for (uint stage = 0; stage < stageTextures; ++stage) {
        r->SetTexture(stage, bound[stage]);
        r->SetSamplerAddressState(stage, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(stage, filters[stage]);
    }

    // 14. The final pass over the current target.
    r->SetPixelShader(finalPS);
    DrawScreenQuad(this);
    r->SetVertexShader(nullptr);
    r->SetPixelShader(nullptr);
    if (bloomId)
        materials->ReleaseRenderTarget(bloomId);
    materials->DirtyCurrentRender();
}

} // namespace qlr
