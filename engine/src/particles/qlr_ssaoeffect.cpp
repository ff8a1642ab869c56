#include "particles/qlr_ssaoeffect.h"

namespace qlr {

bool SSAOEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "SSAOEffect");
}

} // namespace qlr
