#include "ZeveDed/Shell/DamageEffects.h"

DamageEffect& DamageEffects::Append(const CDamageTemplate* row, qlr::XSoundset* soundSet)
{
    effects.push_back(std::make_unique<DamageEffect>(this, std::int32_t(effects.size()), row, soundSet));
    return *effects.back();
}
