// An instance of a particle effect as the script natives drive it: the
// parameters of its own emitters (ParticleEffectBase::ALL_EMITORS sets every
// emitter), its count of live particles, and the emitter position it
// remembers between frames. The particle subsystem's instance implements
// it; until that subsystem exists the resource manager makes the
// stand-in's.
#pragma once

#include "resources/qlr_vobject.h"

namespace qlr {

class Entity;
struct IVariable;

class QLR_API ParticleEffectInstanceBase : public VObjectInstance {
    QLR_TYPE_INFO(ParticleEffectInstanceBase, VObjectInstance, TYPEID_PARTICLEEFFECTINSTANCE)
public:
    ParticleEffectInstanceBase() = default;
    ParticleEffectInstanceBase(VObject* effect, VObjectOwner* owner) : VObjectInstance(effect, owner) {}

    // False (and nothing changed) for an emitter past the last or a
    // parameter the values do not take.
    virtual bool SetParm(uint emitter, uint parm, const IVariable* value) = 0;
    // The instance's value; false as for SetParm.
    virtual bool GetParm(uint emitter, uint parm, IVariable* value) = 0;
    virtual uint GetTotalActiveParticles() const = 0;
    // The next update emits from the entity's position without sweeping
    // from the old place.
    virtual void ResetPosition(Entity* entity) = 0;
};

} // namespace qlr
