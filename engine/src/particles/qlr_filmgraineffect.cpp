#include "particles/qlr_filmgraineffect.h"

namespace qlr {

bool FilmGrainEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "FilmGrainEffect");
}

} // namespace qlr
