// Stand-in: an instance of a particle effect. It holds its own copy of the
// effect's emitter values (none when made without an effect), a count of
// active particles a test may set, and the emitter position it remembers
// between frames; it records the calls it receives. The resource manager's
// item factory "ParticleEffectInstance" makes it.
#pragma once

#include "common/qlr_containers.h"
#include "standins/qlr_callrecord.h"
#include "standins/qlr_emitorparms.h"
#include "world/qlr_particleeffectinstancebase.h"

namespace qlr {

class StandInParticleEffect;

class QLR_API StandInParticleEffectInstance : public ParticleEffectInstanceBase, public CallRecord {
public:
    StandInParticleEffectInstance() = default;
    // Joins the effect like any instance and copies its emitters' values.
    StandInParticleEffectInstance(StandInParticleEffect* effect, VObjectOwner* owner);
    ~StandInParticleEffectInstance() override;
    StandInParticleEffectInstance(const StandInParticleEffectInstance&) = delete;
    StandInParticleEffectInstance& operator=(const StandInParticleEffectInstance&) = delete;

    uint GetNumEmitors() const { return m_Emitors.Count(); }
    const EmitorParms* GetEmitorParms(uint i) const { return i < m_Emitors.Count() ? m_Emitors[i] : nullptr; }

    bool SetParm(uint emitter, uint parm, const IVariable* value) override;
    bool GetParm(uint emitter, uint parm, IVariable* value) override;
    uint GetTotalActiveParticles() const override { return m_iActiveParticles; }
    void SetTotalActiveParticles(uint count) { m_iActiveParticles = count; }
    void ResetPosition(Entity* entity) override;

    // The remembered emitter position: three floats and a fourth kept 0.
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    Array<EmitorParms*> m_Emitors;
    uint m_iActiveParticles = 0;
};

} // namespace qlr
