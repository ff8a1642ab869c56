// Smart gamma: the effect that turns a camera's scene into the displayed
// picture (exposure, bloom, colour grading, FXAA in its final pass). Its
// material class is "SmartGammaEffect"; it draws from quality level 0. It
// keeps its own reading of the "fxaa" setting (0 to 2) and the Gaussian
// weights of its bloom blur.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API SmartGammaEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(SmartGammaEffect, PostProcessEffectDX9, TYPEID_SMARTGAMMAEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 0;
    static constexpr uint MAX_FXAA_LEVEL = 2;

    SmartGammaEffect();

    // Bloom is built at the viewport's size divided by 2 to the power of
    // "bloom_res", which counts from 1 to 3.
    static constexpr int MIN_BLOOM_RES = 1;
    static constexpr int MAX_BLOOM_RES = 3;
    // Bloom below this multiplier is off.
    static constexpr float MIN_BLOOM = 0.001f;
    // Lens distortion below this strength is off.
    static constexpr float MIN_LENS_DISTORT = 0.01f;

    // Reads "fxaa" of the element "render" (written "1" when missing).
    bool OnChangeSettings(TiXmlElement* settingsRoot) override;
    // Turns the camera's image into the displayed picture: adapts the
    // camera's exposure (unless the preset disables HDR), builds the bloom
    // and draws the final pass over the current render target.
    void Render(PPStage stage, Pipeline* pipeline, uint camera, BaseWorld* world, void* userData,
                const Material* material) override;
    bool IsMaterialCompatible(const Material* material) const override;

    // A divisor kept at least 0.001 away from 0, with its sign.
    static float SafeDivisor(float x);

    int GetFXAALevel() const { return m_iFXAALevel; }
    const float* GetGaussWeights() const { return m_GaussWeights; }

private:
    int m_iFXAALevel = 1;
    float m_GaussWeights[9];
};

} // namespace qlr
