// The damage effects of one entity template: its damage rows in the Damage
// table's order, each with what the session made of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Shell/DamageEffect.h"

class DamageEffects {
public:
    explicit DamageEffects(std::int32_t entity) : entityId(entity) {}
    DamageEffects(const DamageEffects&) = delete;
    DamageEffects& operator=(const DamageEffects&) = delete;

    // Appends the effect of the row, taking over the caller's reference to
    // the sound set; answers it.
    DamageEffect& Append(const CDamageTemplate* row, qlr::XSoundset* soundSet);

    std::int32_t entityId;
    std::vector<std::unique_ptr<DamageEffect>> effects;
};
