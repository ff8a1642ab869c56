// One particle slot of an emitter's ring: position with inverse lifetime,
// and velocity with the rotation angle, each one 16-byte vector, then the
// gravity factor, air resistance, rotation speed and birth phase.
#pragma once

#include "common/qlr_memory.h"

namespace qlr {

struct alignas(16) Particle {
    float position[3];
    float invLifetime; // 1 / seconds
    float velocity[3];
    float angle; // radians
    float gravity;
    float airResistance;
    float rotationSpeed; // radians per second
    float birthPhase;
};

static_assert(sizeof(Particle) == 48, "particles are moved as aligned vectors");

} // namespace qlr
