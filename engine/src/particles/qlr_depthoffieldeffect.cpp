#include "particles/qlr_depthoffieldeffect.h"

#include "particles/qlr_postprocesspasses.h"

namespace qlr {

DepthOfFieldEffect::DepthOfFieldEffect() : PostProcessEffectDX9(REQUIRED_LEVEL)
{
    ComputeGaussWeights9(m_GaussWeights, 0.0f, 2.75f);
}

bool DepthOfFieldEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "DepthOfFieldEffect");
}

} // namespace qlr
