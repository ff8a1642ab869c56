// What the impact effects ask of the effect entities they drive (the pooled
// hit effects and distortions and the standalone particle effects), whose
// classes live with the game world: a hit effect's reset for reuse, a
// particle set and played once, the wind an explosion blows, a distortion's
// set-up and start. The game's set-up chooses the one in use; without one
// the effects are not shown.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
}

class ImpactEffects {
public:
    virtual ~ImpactEffects() = default;

    // The one in use; null while none is chosen.
    static ImpactEffects* Get() { return Chosen(); }
    // The game's set-up (ChooseGameParts); tests choose their own.
    static void Choose(ImpactEffects* effects) { Chosen() = effects; }

    // A pooled hit effect taken again: its particle position starts over.
    virtual void ResetHitEffect(qlr::Entity* effect) = 0;
    // The effect placed at the matrix, playing the Particles row (started
    // with play).
    virtual void SetParticle(qlr::Entity* effect, const qlr::Matrix43& placement, int particleId, bool play) = 0;
    // Its emitters repeat or not; a standalone effect that stops repeating
    // stops emitting at once.
    virtual void SetRepeat(qlr::Entity* effect, bool repeat) = 0;
    // A wind emitter at the effect: range in world units, strength, time in
    // milliseconds.
    virtual void AddWind(qlr::Entity* effect, float range, float strength, float milliseconds) = 0;
    // A distortion's values and sprite, then its start at a position.
    virtual void SetUpDistortion(qlr::Entity* distortion, float maxTime, float maxSize, float maxRefraction,
                                 const char* sprite) = 0;
    virtual void StartDistortion(qlr::Entity* distortion, const qlr::Vector3& position) = 0;

private:
    static ImpactEffects*& Chosen()
    {
        static ImpactEffects* chosen = nullptr;
        return chosen;
    }
};
