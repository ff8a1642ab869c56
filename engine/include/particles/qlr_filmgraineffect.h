// Film grain: noise over the final picture. Its material class is
// "FilmGrainEffect"; it draws from quality level 0. The noise texture is
// sampled at an offset that jumps to a random texel whenever more than the
// material's "Frequency" milliseconds have gathered (at most once a frame,
// the excess carried on); each material keeps its own animation, which
// advances only in frames that draw. The normal mode reads the current
// picture and writes the grained one; the simple mode blends the noise over
// the picture by the shader's alpha.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API FilmGrainEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(FilmGrainEffect, PostProcessEffectDX9, TYPEID_FILMGRAINEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 0;

    FilmGrainEffect() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    // Nothing for an incompatible material or an "Intensity" below 0.001.
    void Render(PPStage, Pipeline* pipeline, uint, BaseWorld* world, void*, const Material* material) override;
    bool IsMaterialCompatible(const Material* material) const override;
};

} // namespace qlr
