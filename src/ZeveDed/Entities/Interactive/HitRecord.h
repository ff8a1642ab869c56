// One hit on an interactive entity as projectiles, rays and explosions
// report it: who caused it, the flags of the projectile that carried it,
// where it struck and from which direction, its base damage and its flags.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace game {

class GameEntity;

struct HitRecord {
    // Bit 0 of the projectile's flag byte: the damage also counts as the
    // value that bypasses a shield.
    static constexpr std::uint8_t ProjectileBypass = 0x1;
    // Hit flags.
    static constexpr std::uint8_t RepairHit = 0x1;
    static constexpr std::uint8_t AchievementBit = 0x4;

    GameEntity* attacker = nullptr;
    // The flag byte of the weapon's projectile record; null without one.
    const std::uint8_t* projectileFlags = nullptr;
    qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float damage = 0.0f;
    std::uint8_t flags = 0;
    // The weapon that fired, when the hit came from one: its template id,
    // whether its projectile may damage buildings and its building-damage
    // factor; the player the hit counts for and the entity it was aimed at.
    struct Weapon {
        int templateId = -1;
        bool damagesBuildings = true;
        float buildingFactor = 1.0f;
        // The chance in percent that a character it kills keeps its body
        // intact (dies the plain death instead of a ragdoll).
        float intactPercent = 0.0f;
    };
    const Weapon* weapon = nullptr;
    void* player = nullptr;
    GameEntity* target = nullptr;
    // The bone the hit struck (-1: none) and the direction of its impulse.
    int boneIndex = -1;
    qlr::Vector3 impulseDirection = qlr::Vector3(0.0f, 0.0f, 0.0f);

    bool IsRepairHit() const { return (flags & RepairHit) != 0; }
    bool Bypasses() const { return projectileFlags && (*projectileFlags & ProjectileBypass); }
};

} // namespace game
