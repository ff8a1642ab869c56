// The material class of the smart-gamma presets ("SmartGammaEffect"): its 31
// variables (exposure adaptation, bloom, colour grading, lens effects), the
// final-pass shaders with and without HDR and with FXAA, the bright-pass and
// dilate shaders of the bloom chain, the brightness measure shader and the
// 256 x 1 gradient texture the measure compares against. Accessors add no
// reference; a shader that does not compile stays null.
#pragma once
#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class QLR_API MatSmartGamma : public MatPostprocess {
public:
    // The final passes without FXAA: 0 normal, 1 no bloom, and the three
    // debug views (the scene alone, the bloom alone, the aperture).
    enum FinalMode : uint { FINAL_NORMAL = 0, FINAL_NOBLOOM, FINAL_ORIGINAL, FINAL_BLOOM, FINAL_APERTURE, FINAL_MODES };
    static constexpr uint FXAA_SHADERS = 8;
    static constexpr uint GRADIENT_WIDTH = 256;

    // Variable indices, in the order the constructor registers them.
    static uint MV_DISABLE_FXAA, MV_DISABLE_HDR, MV_HDR_MAX_APERTURE, MV_HDR_BORDER, MV_HDR_MAX_WORLDLIGHT,
        MV_HDR_APERTURE_CLOSE, MV_HDR_APERTURE_OPEN, MV_HDR_WANTBRIGHTNESS, MV_HDR_AVGMAX_LERP, MV_HDR_ENLARGE_TOMAX,
        MV_HDR_ENLARGE_TOMIN, MV_BLOOM_MULTIPLIER, MV_BLOOM_BRIGHTPASS, MV_BLOOM_OVERBRIGHT, MV_BLOOM_DARKAREAS,
        MV_BLOOM_RES, MV_P1, MV_P2, MV_P3, MV_P4, MV_COLORIZE, MV_ORIGINAL_MULTIPLIER, MV_DESATURATION, MV_SHADOWS,
        MV_MIDTONES, MV_HIGHLIGHTS, MV_BLEACH, MV_CHROMA_POWER, MV_LENS_DISTORT, MV_VIGNETTE_POWER,
        MV_SCREEN_ADDITION;

    explicit MatSmartGamma(MaterialSystem* system);
    MatSmartGamma(const MatSmartGamma& other);
    MatSmartGamma& operator=(const MatSmartGamma& other);
    ~MatSmartGamma() override;
    const char* GetName() const override { return "SmartGammaEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;

    // The final shader of the mode, from the set with HDR when `hdr` is set.
    PixelShader* GetNoFXAAShader(uint mode, bool hdr) const
    {
        return mode < FINAL_MODES ? m_NoFXAA[hdr ? 1 : 0][mode].Get() : nullptr;
    }
    // The anti-aliasing final shader of that combination.
    PixelShader* GetFXAAShader(bool full, bool bloom, bool hdr) const
    {
        return m_FXAA[FXAAIndex(full, bloom, hdr)].Get();
    }
    static uint FXAAIndex(bool full, bool bloom, bool hdr) { return (full ? 4u : 0u) + (bloom ? 0u : 2u) + (hdr ? 1u : 0u); }
    PixelShader* GetDownSizeBrightPS(bool clamp) const { return m_DownSizeBright[clamp ? 1 : 0].Get(); }
    PixelShader* GetDiletatePS(bool clamp) const { return m_Diletate[clamp ? 1 : 0].Get(); }
    PixelShader* GetHDRMeasurePS() const { return m_HDRMeasure.Get(); }
    // No pass copies colour with a shader of its own: always null.
    PixelShader* GetCopyColorPS() const { return m_CopyColor.Get(); }
    Texture* GetGradTexture() const { return m_GradTexture.Get(); }

private:
    void Init();
    void MakeGradientTexture(IRenderer* renderer);

    SharedRef<PixelShader> m_NoFXAA[2][FINAL_MODES];
    SharedRef<PixelShader> m_FXAA[FXAA_SHADERS];
    SharedRef<PixelShader> m_DownSizeBright[2];
    SharedRef<PixelShader> m_Diletate[2];
    SharedRef<PixelShader> m_HDRMeasure;
    SharedRef<PixelShader> m_CopyColor;
    SharedRef<Texture> m_GradTexture;
};

} // namespace qlr
