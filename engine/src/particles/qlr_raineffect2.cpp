#include "particles/qlr_raineffect2.h"

namespace qlr {

bool RainEffect2::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "RainEffect2");
}

} // namespace qlr
