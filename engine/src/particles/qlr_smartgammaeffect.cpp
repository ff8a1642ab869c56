#include "particles/qlr_smartgammaeffect.h"

#include "particles/qlr_postprocesspasses.h"
#include "particles/qlr_postprocesssettings.h"

namespace qlr {

SmartGammaEffect::SmartGammaEffect() : PostProcessEffectDX9(REQUIRED_LEVEL)
{
    ComputeGaussWeights9(m_GaussWeights, 0.0f, 2.75f);
}

bool SmartGammaEffect::OnChangeSettings(TiXmlElement* settingsRoot)
{
    m_iFXAALevel = static_cast<int>(ReadPostProcessLevel(settingsRoot, "fxaa", "1", MAX_FXAA_LEVEL));
    return true;
}

bool SmartGammaEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "SmartGammaEffect");
}

} // namespace qlr
