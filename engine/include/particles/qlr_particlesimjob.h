// A queued simulation step of one particle instance, run on the particle
// job thread: a copy of everything the step reads from the entity, so the
// main thread may move the entity meanwhile.
#pragma once

#include "core/qlr_threadmanager.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class BaseWorld;
class Entity;
class ParticleEffectInstance;

class QLR_API ParticleSimJob : public CThreadJob {
public:
    ParticleSimJob(BaseWorld* world, Entity* entity, ParticleEffectInstance* instance, float dt, uint flags,
                   const Matrix43& transform, const Vector3& inherited, const AAB& bounds);

    // Steps the instance and stores the result in it.
    int Run() override;

private:
    BaseWorld* m_pWorld;
    Entity* m_pEntity;
    ParticleEffectInstance* m_pInstance;
    float m_fDelta;
    uint m_iFlags;
    Matrix43 m_Transform;
    Vector3 m_Inherited;
    AAB m_Bounds;
};

} // namespace qlr
