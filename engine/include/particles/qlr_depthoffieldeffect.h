// Depth of field: blurs the picture by the distance from a focal plane in
// the scene's linear depth. The full mode gathers twelve taps (four at
// quality level 0, over a 1.25 times larger radius) around each pixel; the
// simple mode blends a down-sized, Gaussian-blurred copy of the picture
// with the sharp one. Its material class is "DepthOfFieldEffect"; it draws
// from quality level 0 and keeps the Gaussian weights of its blur.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API DepthOfFieldEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(DepthOfFieldEffect, PostProcessEffectDX9, TYPEID_DEPTHOFFIELDEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 0;
    static constexpr uint TAPS = 12;
    static constexpr uint LOW_TAPS = 4;
    // The tap directions, the first LOW_TAPS used at level 0.
    static const float TAP_DIRECTIONS[TAPS][2];
    // The largest divisor of the simple mode's copy, and the most Gaussian
    // passes over it.
    static constexpr int MAX_SIMPLE_SIZE = 4;
    static constexpr int MAX_SIMPLE_GAUSS = 4;

    DepthOfFieldEffect();

    bool IsMaterialCompatible(const Material* material) const override;
    // Draws over the current render target from the material system's
    // current-frame copy; nothing for a material of another class.
    void Render(PPStage stage, Pipeline* pipeline, uint camera, BaseWorld* world, void* userData,
                const Material* material) override;

    const float* GetGaussWeights() const { return m_GaussWeights; }

private:
    float m_GaussWeights[9];
};

} // namespace qlr
