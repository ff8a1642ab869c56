// One hit as the impact manager processes it: what was hit, by whom and
// with what, where and from which direction, the damage it deals and how
// deep in a chain of explosions it stands. Built on the stack by the
// caller; it owns nothing it points to.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class ImpactSource;
class SurfaceTable;
struct ImpactSurfaceEntry;

namespace qlr {
class Instance;
class XSoundset;
} // namespace qlr

namespace game {

class GameEntity;

struct HitInfo {
    // Parts ignore the hit.
    static constexpr std::uint8_t FLAG_IGNORE_PARTS = 0x1;
    // The second constructor flag; the damage entries read it.
    static constexpr std::uint8_t FLAG_SECOND = 0x2;
    // Set by projectiles from their owner flag.
    static constexpr std::uint8_t FLAG_OWNER = 0x4;
    // The surface kind of a hit no surface was reported for ("metal").
    static constexpr int DEFAULT_SURFACE = 1;

    // Damage that no projectile caused: no entity, source or table, the
    // surface "metal", zero vectors, depth 0 and no slot.
    HitInfo(float damageValue, bool second);
    // A projectile's hit; the depth is 0 and the owner player is the
    // attacker's (none without an attacker).
    HitInfo(GameEntity* hitEntity, GameEntity* attackerEntity, GameEntity* weaponEntity,
            const ImpactSource* impactSource, const qlr::Vector3& hitPosition,
            const qlr::Vector3& hitDirection, const qlr::Vector3& hitNormal, float damageValue,
            const SurfaceTable* table, int surfaceKind, qlr::XSoundset* sounds, bool ignoreParts,
            bool second, int hitSlot);

    bool IgnoresParts() const { return (flags & FLAG_IGNORE_PARTS) != 0; }
    // Entry number `surface` of the surface table; null without a table or
    // for a kind outside it.
    const ImpactSurfaceEntry* GetSurfaceEntry() const;

    qlr::Instance* ownerPlayer = nullptr;
    GameEntity* entity = nullptr;
    GameEntity* attacker = nullptr;
    GameEntity* weapon = nullptr;
    const ImpactSource* source = nullptr;
    int surface = DEFAULT_SURFACE;
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 normal = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float damage = 0.0f;
    const SurfaceTable* surfaceTable = nullptr;
    qlr::XSoundset* soundSet = nullptr;
    std::uint32_t indirectDepth = 0;
    int slot = -1;
    std::uint8_t flags = 0;
};

} // namespace game
