// One damage row of an entity template as the session keeps it: where it
// sits in its template's list, the row itself, the sound set the row names
// (one reference the effect holds until it goes), the first hit zone the
// row lists, and the health fractions below which its fire and smoke show.
#pragma once

#include <cstdint>

struct CDamageTemplate;
class DamageEffects;

namespace qlr {
class XSoundset;
}

class DamageEffect {
public:
    // Takes over the caller's reference to the sound set (may be null).
    DamageEffect(DamageEffects* owner, std::int32_t index, const CDamageTemplate* row, qlr::XSoundset* soundSet);
    ~DamageEffect();
    DamageEffect(const DamageEffect&) = delete;
    DamageEffect& operator=(const DamageEffect&) = delete;

    // A damage level in percent (0 to 100, anything else held to that
    // range, not a number counting as 0) as a fraction of health.
    static float FractionOfPercent(float percent);

    DamageEffects* owner;
    std::int32_t index;
    qlr::XSoundset* soundSet;
    const CDamageTemplate* row;
    // The ID of the first hit zone of the row; -1 when it lists none.
    std::int32_t firstLinkedId = -1;
    float fireFraction = 0.0f;
    float smokeFraction = 0.0f;
};
