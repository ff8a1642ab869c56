#include "standins/qlr_standinparticleeffectinstance.h"

#include <cstdio>

#include "standins/qlr_standinparticleeffect.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

void RecordCall(CallRecord& record, const char* name, uint emitter, uint parm)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %u", name, static_cast<int>(emitter), parm);
    record.Record(text);
}

} // namespace

StandInParticleEffectInstance::StandInParticleEffectInstance(StandInParticleEffect* effect, VObjectOwner* owner)
    : ParticleEffectInstanceBase(effect, owner)
{
    for (uint i = 0; effect && i < effect->GetNumEmitors(); ++i)
        m_Emitors.Insert(new EmitorParms(*effect->GetEmitorParms(i)));
}

StandInParticleEffectInstance::~StandInParticleEffectInstance()
{
    for (uint i = 0; i < m_Emitors.Count(); ++i)
        delete m_Emitors[i];
}

bool StandInParticleEffectInstance::SetParm(uint emitter, uint parm, const IVariable* value)
{
    RecordCall(*this, "SetParm", emitter, parm);
    if (emitter == ParticleEffectBase::ALL_EMITORS) {
        bool set = EmitorParms::Takes(parm);
        for (uint i = 0; set && i < m_Emitors.Count(); ++i)
            set = m_Emitors[i]->Set(parm, value);
        return set;
    }
    return emitter < m_Emitors.Count() && m_Emitors[emitter]->Set(parm, value);
}

bool StandInParticleEffectInstance::GetParm(uint emitter, uint parm, IVariable* value)
{
    RecordCall(*this, "GetParm", emitter, parm);
    return emitter < m_Emitors.Count() && m_Emitors[emitter]->Get(parm, value);
}

void StandInParticleEffectInstance::ResetPosition(Entity* entity)
{
    if (!entity)
        return;
    const Vector3 origin = entity->GetOrigin();
    m_Position[0] = origin.x;
    m_Position[1] = origin.y;
    m_Position[2] = origin.z;
    m_Position[3] = 0.0f;
}

} // namespace qlr
