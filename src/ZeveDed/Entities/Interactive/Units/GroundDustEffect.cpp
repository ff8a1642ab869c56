#include "ZeveDed/Entities/Interactive/Units/GroundDustEffect.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

GroundDustEffect::~GroundDustEffect()
{
    Stop(true);
}

qlr::Vector3 GroundDustEffect::GetOffset() const
{
    return m_entry ? qlr::Vector3(m_entry->OX, m_entry->OY, m_entry->OZ) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 GroundDustEffect::GetAngles() const
{
    return m_entry ? qlr::Vector3(m_entry->AX, m_entry->AY, m_entry->AZ) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void GroundDustEffect::Start(GameEntity* entity, int particle)
{
    if (!m_entry || m_particle != 0 || !entity)
        return;
    if (particle == -1)
        particle = m_entry->ParticleRef ? m_entry->Particle : -1;
    if (particle == -1)
        return;
    m_particle =
        RizirEffectServices::Get().StartParticle(entity, particle, entity->CoordToParent(GetOffset()), GetAngles());
}

void GroundDustEffect::Stop(bool now)
{
    if (m_particle == 0)
        return;
    RizirEffectServices::Get().StopParticle(m_particle, now);
    m_particle = 0;
}

void GroundDustEffect::Update()
{
    if (m_particle != 0)
        RizirEffectServices::Get().MoveParticle(m_particle, hitPosition);
}

} // namespace game
