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

    // Reads "fxaa" of the element "render" (written "1" when missing).
    bool OnChangeSettings(TiXmlElement* settingsRoot) override;
    bool IsMaterialCompatible(const Material* material) const override;

    int GetFXAALevel() const { return m_iFXAALevel; }
    const float* GetGaussWeights() const { return m_GaussWeights; }

private:
    int m_iFXAALevel = 1;
    float m_GaussWeights[9];
};

} // namespace qlr
