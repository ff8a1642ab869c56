// What one hit shows, sounds and does: the hit moved onto a shield that is
// up, its particle, distortion, decal or water decal, flattened grass and
// the drops it throws onto the player's lens (none of them for a hit deep
// in a chain of explosions, depth 1 or more, nor out of view); then, on
// every machine but a network client, the direct damage through the hit
// entity's (or its owner's) damage entry and the area damage it starts.
#pragma once

#include "math/qlr_vector.h"

class ImpactManager;
struct ImpactSurfaceEntry;

namespace qlr {
class Material;
}

namespace game {

class GameEntity;
struct HitInfo;

class HitProcessing {
public:
    // A decal's lifetime as hits lay it.
    static constexpr float DECAL_TIME = 33.0f;

    explicit HitProcessing(ImpactManager& impacts) : m_impacts(impacts) {}

    // The one entry: a projectile's hit, or a victim's share of an
    // explosion (area damage hands it in with depth 1 or more). The hit's
    // surface entry decides the effects; its source's damage falloff the
    // damage: value C for a direct hit, replacing what the caller put in.
    void ProcessHit(HitInfo& hit);

    // The effects of the hit are shown: not on a static body for a
    // projectile whose row shows no effects on static ones, and only when a
    // sphere ten times the damage's outer radius (32 at least) around the
    // hit is in the player's view.
    bool IsHitVisible(const HitInfo& hit, const ImpactSurfaceEntry& entry) const;
    // Water drops (for an entry with the drop-water flag) or else dirt on
    // the lens of the player's camera, stronger the nearer it is, within
    // the entry's drop range.
    void ApplyLensDrops(const HitInfo& hit, const ImpactSurfaceEntry& entry) const;

    // What a hit decal is laid with: its size s (a random share between the
    // minimum and maximum, times the entry's size), the projection vector
    // (along normalize(direction - normal)) and the projection depth
    // (s, 16 at least; 8 at most on a Character).
    struct DecalShape {
        float size = 0.0f;
        float depth = 0.0f;
        qlr::Vector3 projection = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    static DecalShape ShapeHitDecal(GameEntity& entity, float size, float minimum, float maximum,
                                    const qlr::Vector3& direction, const qlr::Vector3& normal);
    // The decal on the entity in its world; nothing without an entity or
    // for a material that forbids hit decals (surface parameter 0x20).
    static void CreateHitDecal(GameEntity* entity, qlr::Material* material, float size, float minimum, float maximum,
                               float time, const qlr::Vector3& position, const qlr::Vector3& direction,
                               const qlr::Vector3& normal);
    // A decal floating on the current world's water (nothing without
    // water): at the hit's height on a WaterModel, else at 7.5, drifting
    // with the water's speed times the decal's speed.
    static void AddHitWaterDecal(GameEntity* entity, qlr::Material* material, float minimum, float maximum,
                                 float time, const qlr::Vector3& position, float speed);
    // The entry's decal size for units (DecalSizeUnit) or other entities
    // (DecalSize); 0 without a surface row.
    static float GetDecalSize(const ImpactSurfaceEntry& entry, bool isUnit);
    // The weapon that fired hears where its shot struck.
    static void NotifyImpactNoise(GameEntity* weapon, const qlr::Vector3& position);

private:
    void ShowParticle(const HitInfo& hit, const ImpactSurfaceEntry& entry);
    void ApplyDamage(HitInfo& hit);

    ImpactManager& m_impacts;
};

} // namespace game
