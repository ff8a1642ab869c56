// Screen-space ambient occlusion: drawn inside the scene, queued before the
// frame is drawn; its pass after the scene draws nothing. Its material class
// is "SSAOEffect"; it needs quality level 2.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API SSAOEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(SSAOEffect, PostProcessEffectDX9, TYPEID_SSAOEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 2;

    SSAOEffect() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    bool IsMaterialCompatible(const Material* material) const override;
};

} // namespace qlr
