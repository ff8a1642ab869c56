// Film grain: noise over the final picture. Its material class is
// "FilmGrainEffect"; it draws from quality level 0.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API FilmGrainEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(FilmGrainEffect, PostProcessEffectDX9, TYPEID_FILMGRAINEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 0;

    FilmGrainEffect() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    bool IsMaterialCompatible(const Material* material) const override;
};

} // namespace qlr
