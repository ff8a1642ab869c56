// What entities show when they die, expire or fall into the water, from
// their Perish row: an explosion particle with its area damage, debris
// parts flying off, a particle on expiry or water entry, a water decal and
// a sound from their own sound set; and the small effects at a point the
// parts and projectiles use (a one-shot particle, a surface's particle, a
// water decal, a shake of the player's unit). Each operation works over the
// impact manager it is handed, the framework's one when none is: its
// entity maker makes the particles and debris parts, its sound sources play
// the sounds. Random draws come from the game's generator, in a fixed order.
#pragma once

#include <cstdint>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class ImpactManager;
struct CPerishTemplate;

namespace qlr {
class Entity;
}

namespace game {

class GameEntity;

class PerishEffects {
public:
    // How far above and around its point debris starts, and the collision
    // layer of its bodies.
    static constexpr float DEBRIS_RADIUS = 32.0f;
    static constexpr std::uint32_t DEBRIS_LAYER = 0x400;
    // The largest speed debris takes over from what threw it off.
    static constexpr float DEBRIS_MAX_SPEED = 33.0f;
    // How far above the water a water decal lies.
    static constexpr float WATER_DECAL_LIFT = 7.5f;

    // The entity's Perish row when it is a real one; null for none and for
    // the dummy row.
    static const CPerishTemplate* PerishRowOf(const GameEntity* entity);

    // The death effects, with the game's world current: the PExplode
    // particle at the centre of the entity's box and the explosion's area
    // damage (none without an ImpactDamage row), the WDecal water decal at
    // the entity and its debris; then, with sound, "death" (or "deathfar"
    // out of its range) from the entity's sound set. Nothing at all without
    // a Perish row.
    static void Perish(GameEntity* entity, bool withSound, ImpactManager* impacts = nullptr);
    // The PExpire particle with the entity's matrix, then, with sound,
    // "expire". Nothing without a Perish row.
    static void Expire(GameEntity* entity, bool withSound, ImpactManager* impacts = nullptr);
    // With the effect, the PWater particle at the position (oriented like
    // the entity) and the set's "liquid" sound; the WDecal water decal in
    // every case. Nothing without a Perish row.
    static void EnterWater(GameEntity* entity, const qlr::Vector3& position, bool withEffect,
                           ImpactManager* impacts = nullptr);
    // The Perish row's debris: DebrisMin plus [0, DebrisMax - DebrisMin)
    // pieces of its DebrisType, thrown with the entity's velocity ((0, 0, 1)
    // without a body). Answers the pieces made.
    static int SpawnDebris(GameEntity* entity, ImpactManager* impacts = nullptr);
    // Minimum + [0, range) pieces (the minimum for a range not above 0) in a
    // jittered fan around the position, each a preloaded debris variant of
    // the type with a share of its time to live, a body and a scheduled
    // push. Per piece the generator gives two jitters, then the variant.
    // Answers the pieces made.
    static int LaunchDebris(const qlr::Vector3& position, const qlr::Vector3& velocity, int debrisType, float radius,
                            int minimum, int range, ImpactManager* impacts = nullptr);
    // A one-shot particle of the row (none for -1) at the position,
    // oriented like the entity, and a water decal (none for -1) there.
    static void SpawnEffectAt(GameEntity* entity, int particleId, int waterDecalId, const qlr::Vector3& position,
                              ImpactManager* impacts = nullptr);
    // The particle of the Impact row's surface entry of that kind; nothing
    // for an Impact id without a table.
    static void SpawnSurfaceEffect(GameEntity* entity, int impactId, int surfaceKind, const qlr::Vector3& position,
                                   ImpactManager* impacts = nullptr);
    // The preloaded decal on the current world's water, above a point under
    // the water (nothing at or above the water level, without water, or for
    // a decal that is not preloaded). Answers whether it was laid.
    static bool AddWaterDecalById(int decalId, const qlr::Vector3& position);
    // The local player's current unit shakes with the Shake row at full
    // strength; nothing without a unit or for an unknown row.
    static void ShakePlayerUnit(int shakeId);
    // The near sound of the entity's sound set, or the far one when the
    // controlled entity is at or beyond the near sound's range; nothing
    // without a sound set or a controlled entity.
    // Answers the name of the sound that started (null for none).
    static const char* PlayEntitySound(GameEntity* entity, const char* nearName, const char* farName,
                                ImpactManager* impacts = nullptr);

    // A one-shot particle effect of the row at the matrix, driven through
    // the chosen effects (ImpactEffects): it stops emitting at once, plays
    // what it emitted out and ends by itself. Null for -1, without chosen
    // effects, and when none can be made.
    static qlr::Entity* StartOneShotParticle(int particleId, const qlr::Matrix43& matrix,
                                             ImpactManager* impacts = nullptr);
};

} // namespace game
