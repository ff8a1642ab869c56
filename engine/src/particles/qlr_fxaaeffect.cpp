#include "particles/qlr_fxaaeffect.h"

#include "particles/qlr_postprocesssettings.h"

namespace qlr {

bool FXAAEffect::OnChangeSettings(TiXmlElement* settingsRoot)
{
    m_iFXAALevel = static_cast<int>(ReadPostProcessLevel(settingsRoot, "fxaa", "0", MAX_FXAA_LEVEL));
    return true;
}

bool FXAAEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "FXAAEffect");
}

} // namespace qlr
