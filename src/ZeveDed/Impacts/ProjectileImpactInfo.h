// The impact record of one Projectile row, made when the impact manager
// builds its tables: what a projectile of the row carries as the source of
// every hit it reports (its falloffs, rows, sound set and surface table),
// its sizes and speeds in world units, and the projectile class and kind
// that its ProjectileType row names.
#pragma once

#include "ZeveDed/Impacts/ImpactSource.h"

struct CComponentTemplate;
class SurfaceTable;

namespace qlr {
class Class;
class ScriptModule;
class XSoundset;
} // namespace qlr

class ProjectileImpactInfo : public ImpactSource {
public:
    // The projectile class (by name) and kind of a ProjectileType id; null
    // and 0 for an id the projectiles do not know.
    struct TypeEntry {
        const char* className;
        int kind;
    };
    static TypeEntry TypeOf(int typeId);

    ProjectileImpactInfo();
    // The record of a row: its class looked up in the module (none without
    // one), its surface table the one given (null for none).
    ProjectileImpactInfo(const CProjectileTemplate& row, const SurfaceTable* surfaces, qlr::ScriptModule* module);
    // Releases the sound set.
    ~ProjectileImpactInfo() override;

    const CProjectileTemplate* GetTemplate() const override { return templateRow; }
    const CLightsTemplate* GetLight() const override { return light; }
    const CHitDistortTemplate* GetDistort() const override { return distort; }
    const CShakeTemplate* GetShake() const override { return shake; }
    float GetIndirectOffset() const override { return indirectOffset; }

    int kind = 0;
    const CProjectileTemplate* templateRow = nullptr;
    const CComponentTemplate* object = nullptr;
    const CShakeTemplate* shake = nullptr;
    const CHitDistortTemplate* distort = nullptr;
    // Held: one reference of the sound system's, given back with the record.
    qlr::XSoundset* soundSet = nullptr;
    const CLightsTemplate* light = nullptr;
    int id = -1;
    float speed = 0.0f;  // world units
    float length = 0.0f; // world units
    float width = 0.0f;  // world units
    // World units when the row has no impulse; as the row says otherwise.
    float spread = 0.0f;
    float impulse = 0.0f;
    float indirectOffset = 0.0f;
    // The Particles row of the trail.
    int traceId = -1;
    qlr::Class* scriptClass = nullptr;
    const SurfaceTable* surfaceTable = nullptr;
    float homing = 0.0f;
    float timeLimit = 0.0f;
    float weight = 0.0f;
};
