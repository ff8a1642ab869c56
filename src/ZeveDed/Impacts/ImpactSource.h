// What caused an impact: its damage and physics falloffs (either may be
// absent) and the rows of the effects it shows. A projectile's record
// answers its rows; the plain source, built on the spot from a dying
// entity's Perish row, has none.
#pragma once

#include <memory>

#include "ZeveDed/Impacts/ImpactFalloff.h"

struct CProjectileTemplate;
struct CLightsTemplate;
struct CHitDistortTemplate;
struct CShakeTemplate;

class ImpactSource {
public:
    // A falloff for each row given (null for none).
    ImpactSource(const CImpactDamageTemplate* damage, const CImpactPhysicsTemplate* physics);
    virtual ~ImpactSource();
    ImpactSource(const ImpactSource&) = delete;
    ImpactSource& operator=(const ImpactSource&) = delete;

    // The Projectile row (projectile records only).
    virtual const CProjectileTemplate* GetTemplate() const { return nullptr; }
    virtual const CLightsTemplate* GetLight() const { return nullptr; }
    virtual const CHitDistortTemplate* GetDistort() const { return nullptr; }
    virtual const CShakeTemplate* GetShake() const { return nullptr; }
    // How far the effects are lifted off the hit surface.
    virtual float GetIndirectOffset() const { return 0.0f; }

    const ImpactFalloff* GetDamage() const { return m_damage.get(); }
    const ImpactFalloff* GetPhysics() const { return m_physics.get(); }

protected:
    ImpactSource() = default;
    void SetFalloffs(const CImpactDamageTemplate* damage, const CImpactPhysicsTemplate* physics);

private:
    std::unique_ptr<ImpactFalloff> m_damage;
    std::unique_ptr<ImpactFalloff> m_physics;
};
