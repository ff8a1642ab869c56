// Stand-in: a particle effect of named emitters with a value per emitter
// parameter, read back by parameter; it simulates and draws nothing. Its
// instances (StandInParticleEffectInstance) start with a copy of the
// emitters' values. It records the calls it receives.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "standins/qlr_callrecord.h"
#include "standins/qlr_emitorparms.h"
#include "world/qlr_particleeffectbase.h"

namespace qlr {

class QLR_API StandInParticleEffect : public ParticleEffectBase, public CallRecord {
public:
    StandInParticleEffect() = default;
    ~StandInParticleEffect() override;
    StandInParticleEffect(const StandInParticleEffect&) = delete;
    StandInParticleEffect& operator=(const StandInParticleEffect&) = delete;

    // Adds an emitter with every value 0; answers its index.
    uint AddEmitor(const char* name);
    uint GetNumEmitors() const override { return m_Emitors.Count(); }
    const char* EmitorName(uint i) const override
    {
        return i < m_Emitors.Count() ? m_Emitors[i]->name.cstr() : nullptr;
    }
    // The values of emitter i as loaded; null past the last emitter.
    EmitorParms* GetEmitorParms(uint i) { return i < m_Emitors.Count() ? &m_Emitors[i]->parms : nullptr; }
    const EmitorParms* GetEmitorParms(uint i) const
    {
        return i < m_Emitors.Count() ? &m_Emitors[i]->parms : nullptr;
    }
    uint GetEmitorNames(const char** names, uint capacity) override;
    bool GetParm(uint emitter, uint parm, IVariable* value) override;

    // A stand-in instance with the emitters' values.
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;

private:
    struct Emitor {
        QLR_MEMORY_OPERATORS
        BaseString<CStrTraits> name;
        EmitorParms parms;
    };
    Array<Emitor*> m_Emitors;
};

} // namespace qlr
