// The light of a storm's lightning as the sky hands it out: while a bolt
// is lit it is active, with the bolt's angles, the summed weight of the
// bolts (and that sum clamped to [0, 1]), the factor the direct light is
// multiplied by while the bolt takes over from the sun, and the bolts'
// colour.
#pragma once
#include <cstddef>

#include "math/qlr_vector.h"

namespace qlr {

struct LightningLight {
    uchar active = 0;
    float azimuth = 0.0f;
    float zenith = 0.0f;
    float weightSum = 0.0f;
    float weight = 0.0f;
    float lightFactor = 1.0f; // the direct-light multiplier
    FColor color{0.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(offsetof(LightningLight, lightFactor) == 5 * sizeof(uint),
              "the flash factor is the lightning record's sixth word");

} // namespace qlr
