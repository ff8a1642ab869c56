// Depth of field: blurs the picture by the scene's depth. Its material
// class is "DepthOfFieldEffect"; it draws from quality level 0 and keeps the
// Gaussian weights of its blur.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API DepthOfFieldEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(DepthOfFieldEffect, PostProcessEffectDX9, TYPEID_DEPTHOFFIELDEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 0;

    DepthOfFieldEffect();

    bool IsMaterialCompatible(const Material* material) const override;

    const float* GetGaussWeights() const { return m_GaussWeights; }

private:
    float m_GaussWeights[9];
};

} // namespace qlr
