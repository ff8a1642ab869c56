#include "materials/qlr_matsmartgamma.h"

#include <cstring>

#include "common/qlr_defineset.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texture.h"

namespace qlr {

uint MatSmartGamma::MV_DISABLE_FXAA, MatSmartGamma::MV_DISABLE_HDR, MatSmartGamma::MV_HDR_MAX_APERTURE,
    MatSmartGamma::MV_HDR_BORDER, MatSmartGamma::MV_HDR_MAX_WORLDLIGHT, MatSmartGamma::MV_HDR_APERTURE_CLOSE,
    MatSmartGamma::MV_HDR_APERTURE_OPEN, MatSmartGamma::MV_HDR_WANTBRIGHTNESS, MatSmartGamma::MV_HDR_AVGMAX_LERP,
    MatSmartGamma::MV_HDR_ENLARGE_TOMAX, MatSmartGamma::MV_HDR_ENLARGE_TOMIN, MatSmartGamma::MV_BLOOM_MULTIPLIER,
    MatSmartGamma::MV_BLOOM_BRIGHTPASS, MatSmartGamma::MV_BLOOM_OVERBRIGHT, MatSmartGamma::MV_BLOOM_DARKAREAS,
    MatSmartGamma::MV_BLOOM_RES, MatSmartGamma::MV_P1, MatSmartGamma::MV_P2, MatSmartGamma::MV_P3, MatSmartGamma::MV_P4,
    MatSmartGamma::MV_COLORIZE, MatSmartGamma::MV_ORIGINAL_MULTIPLIER, MatSmartGamma::MV_DESATURATION,
    MatSmartGamma::MV_SHADOWS, MatSmartGamma::MV_MIDTONES, MatSmartGamma::MV_HIGHLIGHTS, MatSmartGamma::MV_BLEACH,
    MatSmartGamma::MV_CHROMA_POWER, MatSmartGamma::MV_LENS_DISTORT, MatSmartGamma::MV_VIGNETTE_POWER,
    MatSmartGamma::MV_SCREEN_ADDITION;

namespace {

// The gradient: A8R8G8B8, one level, kept at full size, destroyed at its
// last release.
constexpr uint kGradientFormat = 21;
constexpr uint kGradientFlags = TEXFLAG_TRUECOLOR | TEXFLAG_NOMIPMAPS | TEXFLAG_NOSIZELIMIT | TEXFLAG_NOCACHE;

// The defines of the five final modes; mode 0 has none.
const char* const kFinalModeDefines[MatSmartGamma::FINAL_MODES] = {nullptr, "NOBLOOM", "DORIG", "DBLOOM", "DAPERT"};

PixelShader* SmartGammaShader(IRenderer* renderer, const char* name, const char* const* defines, uint count)
{
    Define list[4];
    uint n = 0;
    for (uint i = 0; i < count && n < 4; ++i)
        if (defines[i])
            list[n++] = Define(defines[i]);
    return renderer->GetPShader(CStr(name), PROFILE_PS_3_0, n ? list : nullptr, n);
}

} // namespace

MatSmartGamma::MatSmartGamma(MaterialSystem* system) : MatPostprocess(system)
{
    InitInternal();
    MV_DISABLE_FXAA = AddVarDef(MaterialVarDef(DVT_BOOL, "disable_fxaa", "false", "checkbox", nullptr,
                                               "Disable fxaa for current SG preset -> e.g. in 2d renderers"));
    MV_DISABLE_HDR = AddVarDef(MaterialVarDef(DVT_BOOL, "disable_hdr", "false", "checkbox", nullptr,
                                              "Disable HDR for current SG preset -> e.g. in 2d renderers"));
    MV_HDR_MAX_APERTURE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_maxaperture", "4.0", "slider", "0 16 0.01",
                                 "Maximum aperture change -> exponentinal curve of image exposure"));
    MV_HDR_BORDER = AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_screenborder", "0.0", "slider", "0 1 0.01",
                                             "Screen border, 0 = full screen for screen luminance computation"));
    MV_HDR_MAX_WORLDLIGHT =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_maxworldlight", "2.0", "slider", "0 4 0.01",
                                 "Maximum worldlight change, together with aperture -> linear light"));
    MV_HDR_APERTURE_CLOSE = AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_apclose", "40.0", "slider", "0 200 0.1",
                                                     "Aperture close -> when scene has more light than wanted"));
    MV_HDR_APERTURE_OPEN = AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_apopen", "20.0", "slider", "0 200 0.1",
                                                    "Aperture open -> when scene has less light than wanted"));
    MV_HDR_WANTBRIGHTNESS = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "hdr_wantedbrightness", "160", "slider", "1 255 1", "Wanted brightness of framebuffer"));
    MV_HDR_AVGMAX_LERP =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_avgmaxlerp", "0.3", "slider", "0 1 0.001",
                                 "Framebuffer lightness computation -> 0 just average framebuffer value"));
    MV_HDR_ENLARGE_TOMAX = AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_enlargemax", "1.5", "slider", "0.01 4 0.001",
                                                    "Enlarge visual interval towards maximum"));
    MV_HDR_ENLARGE_TOMIN = AddVarDef(MaterialVarDef(DVT_FLOAT, "hdr_enlargemin", "1.5", "slider", "0.01 4 0.001",
                                                    "Enlarge visual interval towards minimum"));
    MV_BLOOM_MULTIPLIER = AddVarDef(MaterialVarDef(DVT_FLOAT, "bloom_multiplier", "1.0", "slider", "0 2 0.01", ""));
    MV_BLOOM_BRIGHTPASS = AddVarDef(MaterialVarDef(
        DVT_FLOAT, "bloom_brightpass", "0.65", "slider", "0 0.99 0.01",
        "Bloom bright pass threshold, colors with max channel bigger then this will be used in bloom (linearly "
        "interpolated to 1)"));
    MV_BLOOM_OVERBRIGHT = AddVarDef(MaterialVarDef(DVT_FLOAT, "bloom_overbright", "0.0", "slider", "0 1 0.001",
                                                   "Bloom overbright of very bright color"));
    MV_BLOOM_DARKAREAS = AddVarDef(MaterialVarDef(DVT_FLOAT, "bloom_darkareas", "0.75", "slider", "0.01 2 0.01",
                                                  "Bloom influence to luminance in areas - the bigger the value is, the "
                                                  "more will be bloom applied to light areas"));
    MV_BLOOM_RES = AddVarDef(
        MaterialVarDef(DVT_INT, "bloom_res", "3", "slider", "1 3 1",
                       "Bloom final resolution, 1 = half, 2 = quarter, 3 = 8times less, 4 = 16times less"));
    MV_P1 = AddVarDef(MaterialVarDef(DVT_FLOAT, "p1", "1.0", "slider", "0 2 0.001", "param1"));
    MV_P2 = AddVarDef(MaterialVarDef(DVT_FLOAT, "p2", "1.0", "slider", "0 2 0.001", "param2"));
    MV_P3 = AddVarDef(MaterialVarDef(DVT_FLOAT, "p3", "1.0", "slider", "0 2 0.001", "param3"));
    MV_P4 = AddVarDef(MaterialVarDef(DVT_FLOAT, "p4", "1.0", "slider", "0 2 0.001", "param4"));
    MV_COLORIZE = AddVarDef(MaterialVarDef(DVT_COLOR, "colorize", "0.5 0.5 0.5 0", "color", nullptr,
                                           "Color multiplier, default value is 0.5 = white to allow overburn !"));
    MV_ORIGINAL_MULTIPLIER = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "original_multiplier", "1.0", "slider", "0 1 0.01", "multiplikator zdroje"));
    MV_DESATURATION = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "desaturation", "1.0", "slider", "0 1 0.01", "desaturace barev cele sceny"));
    MV_SHADOWS = AddVarDef(
        MaterialVarDef(DVT_COLOR, "shadows", "0.5 0.5 0.5 1.0", "color", nullptr, "color balance korekce, stiny"));
    MV_MIDTONES = AddVarDef(
        MaterialVarDef(DVT_COLOR, "midtones", "0.5 0.5 0.5 1.0", "color", nullptr, "color balance korekce, stiny"));
    MV_HIGHLIGHTS = AddVarDef(
        MaterialVarDef(DVT_COLOR, "highlights", "0.5 0.5 0.5 1.0", "color", nullptr, "color balance korekce, stiny"));
    MV_BLEACH = AddVarDef(MaterialVarDef(DVT_FLOAT, "bleach_bypass", "0.0", "slider", "0 1 0.01",
                                         "kontrastni filtr (ala valecne filmy)"));
    MV_CHROMA_POWER = AddVarDef(MaterialVarDef(DVT_FLOAT, "chroma", "0.0", "slider", "0 1 0.01", "aberace"));
    MV_LENS_DISTORT =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "lensdistort", "0.0", "slider", "-4 4 0.01", "Lens distortion"));
    MV_VIGNETTE_POWER = AddVarDef(MaterialVarDef(DVT_FLOAT, "vignette", "1.0", "slider", "0 1 0.01", "vignette"));
    MV_SCREEN_ADDITION =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "screen_addition", "0.0", "slider", "0 1 0.01", "Screen addition"));
    Init();
}

MatSmartGamma::MatSmartGamma(const MatSmartGamma& other) = default;
MatSmartGamma& MatSmartGamma::operator=(const MatSmartGamma& other) = default;
MatSmartGamma::~MatSmartGamma() = default;

bool MatSmartGamma::HasType(CStr type) const
{
    return IsTypeOf(type, "SmartGammaEffect");
}

void MatSmartGamma::Init()
{
    InitPostprocessShaders(PP_ALL);
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!renderer)
        return;
    MakeGradientTexture(renderer);
    for (uint mode = 0; mode < FINAL_MODES; ++mode) {
        const char* withHDR[1] = {kFinalModeDefines[mode]};
        const char* withoutHDR[2] = {"NOHDR", kFinalModeDefines[mode]};
        m_NoFXAA[1][mode].Reset(SmartGammaShader(renderer, "ps_SGFinal", withHDR, 1));
        m_NoFXAA[0][mode].Reset(SmartGammaShader(renderer, "ps_SGFinal", withoutHDR, 2));
    }
    for (bool full : {false, true}) {
        for (bool bloom : {true, false}) {
            for (bool hdr : {false, true}) {
                const char* defines[3] = {hdr ? nullptr : "NOHDR", full ? "FXAAFULL" : "FXAA",
                                          bloom ? nullptr : "NOBLOOM"};
                m_FXAA[FXAAIndex(full, bloom, hdr)].Reset(SmartGammaShader(renderer, "ps_SGFinal", defines, 3));
            }
        }
    }
    const char* clamp[1] = {"CLAMP"};
    m_DownSizeBright[0].Reset(SmartGammaShader(renderer, "ps_SGDownsize4bright", nullptr, 0));
    m_DownSizeBright[1].Reset(SmartGammaShader(renderer, "ps_SGDownsize4bright", clamp, 1));
    m_Diletate[0].Reset(SmartGammaShader(renderer, "ps_SGDiletate", nullptr, 0));
    m_Diletate[1].Reset(SmartGammaShader(renderer, "ps_SGDiletate", clamp, 1));
    m_HDRMeasure.Reset(SmartGammaShader(renderer, "ps_hdr_measure", nullptr, 0));
    m_CopyColor.Reset(nullptr);
}

void MatSmartGamma::MakeGradientTexture(IRenderer* renderer)
{
    Texture* texture =
        renderer->CreateTextureWithFormat(CStr("sg_gradient"), GRADIENT_WIDTH, 1, kGradientFormat, kGradientFlags, 0);
    if (!texture)
        return;
    uint texels[GRADIENT_WIDTH];
    for (uint i = 0; i < GRADIENT_WIDTH; ++i)
        texels[i] = i * 0x01010101u;
    const RRect all = {0, 0, GRADIENT_WIDTH, 1};
    texture->CopyData(0, texels, sizeof texels, all);
    m_GradTexture.Reset(texture);
}

} // namespace qlr
