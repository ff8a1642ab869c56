#include "standins/qlr_standinparticleeffect.h"

#include <cstdio>

#include "standins/qlr_standinparticleeffectinstance.h"

namespace qlr {

StandInParticleEffect::~StandInParticleEffect()
{
    for (uint i = 0; i < m_Emitors.Count(); ++i)
        delete m_Emitors[i];
}

uint StandInParticleEffect::AddEmitor(const char* name)
{
    auto* emitor = new Emitor();
    emitor->name = name ? name : "";
    m_Emitors.Insert(emitor);
    return m_Emitors.Count() - 1;
}

uint StandInParticleEffect::GetEmitorNames(const char** names, uint capacity)
{
    Record("GetEmitorNames");
    for (uint i = 0; names && i < capacity && i < m_Emitors.Count(); ++i)
        names[i] = m_Emitors[i]->name.cstr();
    return m_Emitors.Count();
}

bool StandInParticleEffect::GetParm(uint emitter, uint parm, IVariable* value)
{
    char text[64];
    std::snprintf(text, sizeof text, "GetParm %d %u", static_cast<int>(emitter), parm);
    Record(text);
    const EmitorParms* parms = GetEmitorParms(emitter);
    return parms && parms->Get(parm, value);
}

VObjectInstance* StandInParticleEffect::AllocInstance(VObjectOwner* owner, CStr)
{
    return new StandInParticleEffectInstance(this, owner);
}

} // namespace qlr
