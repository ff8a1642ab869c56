// What the impact effects ask of a particle entity they start (the game's
// particle classes implement it): play the particle of a Particles row, and
// stop emitting, OR-ing the given entity flags in (0x8000: what was emitted
// plays out and the effect ends by itself).
#pragma once

#include "qlr_api.h"

class ImpactParticle {
public:
    // The flags a one-shot effect stops with at once.
    static constexpr qlr::uint ONE_SHOT = 0x8000;

    virtual void SetParticle(int particleId, bool play) = 0;
    virtual void Stop(qlr::uint flags) = 0;

protected:
    ~ImpactParticle() = default;
};
