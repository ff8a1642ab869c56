#include "particles/qlr_particlesimjob.h"

#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"

namespace qlr {

ParticleSimJob::ParticleSimJob(BaseWorld* world, Entity* entity, ParticleEffectInstance* instance, float dt,
                               uint flags, const Matrix43& transform, const Vector3& inherited, const AAB& bounds)
    : m_pWorld(world), m_pEntity(entity), m_pInstance(instance), m_fDelta(dt), m_iFlags(flags),
      m_Transform(transform), m_Inherited(inherited), m_Bounds(bounds)
{
}

int ParticleSimJob::Run()
{
    ParticleEffect* effect = m_pInstance->GetEffect();
    if (!effect)
        return 0;
    const bool result = effect->InternalUpdate(m_pWorld, m_pEntity, m_pInstance, m_fDelta, m_iFlags, m_Transform,
                                               m_Bounds, m_Inherited);
    m_pInstance->SetLastResult(result);
    return result ? 1 : 0;
}

} // namespace qlr
