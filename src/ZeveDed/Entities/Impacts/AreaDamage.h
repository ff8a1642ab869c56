// The damage and push of an explosion on everything around it: a hit whose
// damage has the sphere bit, and a dying entity's explosion. The candidates
// are the interactive entities and loose parts near the explosion (the
// nearest 64 of what the world finds in 1.66 times the larger outer radius,
// nearest first and by entity id, then serial, among equals); each is rated
// with the source's falloffs, takes its share through the hit processing
// when the line from the explosion reaches it, and is pushed away and
// upwards whether or not it was reached.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class ImpactManager;
class ImpactSource;
struct CImpactDamageTemplate;
struct CPerishTemplate;

namespace qlr {
class Entity;
}

namespace game {

class GameEntity;
struct HitInfo;

class AreaDamage {
public:
    // How many candidates an explosion looks at.
    static constexpr unsigned MAX_CANDIDATES = 64;
    // The query radius over the larger outer radius.
    static constexpr float QUERY_SCALE = 1.66f;
    // The line-of-sight trace's flags.
    static constexpr std::uint32_t TRACE_FLAGS = 112;

    explicit AreaDamage(ImpactManager& impacts) : m_impacts(impacts) {}

    // The explosion of the hit (its source must have a damage falloff;
    // nothing happens without one), with the direct target (may be null)
    // left out; adds 1 to the hit's depth. Runs in the game's world.
    // Answers the candidates it looked at.
    unsigned ApplyAreaDamage(HitInfo& hit, GameEntity* directTarget);
    // A dying entity's explosion at center from a perish source: the wind
    // of the Perish row's ImpactDamage on the effect entity, then the area
    // damage of a hit of depth 2 that leaves the dying entity out. Answers
    // the candidates it looked at.
    unsigned PerishExplosion(GameEntity* dying, const ImpactSource* source, const CPerishTemplate* perish,
                         qlr::Entity* effect, const qlr::Vector3& center);
    // How many entities the explosion of the hit would look at (what its
    // sphere query keeps, at most MAX_CANDIDATES), in the game's world.
    static unsigned CountCandidates(const HitInfo& hit);
    // Wind on the effect entity when the row's WindRange is above 0.
    static void ApplyWind(qlr::Entity* effect, const CImpactDamageTemplate* row);

private:
    ImpactManager& m_impacts;
};

} // namespace game
