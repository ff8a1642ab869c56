#include "ZeveDed/Impacts/ImpactSource.h"

ImpactSource::ImpactSource(const CImpactDamageTemplate* damage, const CImpactPhysicsTemplate* physics)
{
    SetFalloffs(damage, physics);
}

ImpactSource::~ImpactSource() = default;

void ImpactSource::SetFalloffs(const CImpactDamageTemplate* damage, const CImpactPhysicsTemplate* physics)
{
    m_damage = damage ? std::make_unique<ImpactFalloff>(*damage) : nullptr;
    m_physics = physics ? std::make_unique<ImpactFalloff>(*physics) : nullptr;
}
