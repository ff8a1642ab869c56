#include "standins/qlr_particlestandin.h"

#include <cstdio>
#include <cstring>

#include "render/qlr_texture.h"
#include "script/qlr_scriptvariable.h"
#include "standins/qlr_instancestandin.h"

namespace qlr {

namespace {

bool TakesParm(uint parm)
{
    return parm >= EP_CONEANGLE && parm < EP_COUNT && parm != 20;
}

void RecordCall(CallRecord& record, const char* name, uint emitter, uint parm)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %u", name, static_cast<int>(emitter), parm);
    record.Record(text);
}

} // namespace

bool EmitorParms::Set(uint parm, const IVariable* value)
{
    if (!TakesParm(parm) || !value)
        return false;
    if (IsVectorEmitorParm(parm)) {
        if (!value->p)
            return false;
        std::memcpy(values[parm], value->p, sizeof values[parm]);
    } else {
        std::memcpy(&values[parm][0], &value->i, sizeof(float));
    }
    return true;
}

bool EmitorParms::Get(uint parm, IVariable* value) const
{
    if (!TakesParm(parm) || !value)
        return false;
    if (IsVectorEmitorParm(parm)) {
        if (!value->p)
            return false;
        std::memcpy(value->p, values[parm], sizeof values[parm]);
    } else {
        int bits;
        std::memcpy(&bits, &values[parm][0], sizeof bits);
        value->SetInt(bits);
    }
    return true;
}

// --- the effect

ParticleEffect::~ParticleEffect()
{
    for (uint i = 0; i < m_Emitors.Count(); ++i)
        delete m_Emitors[i];
}

uint ParticleEffect::AddEmitor(const char* name)
{
    auto* emitor = new Emitor();
    emitor->name = name ? name : "";
    m_Emitors.Insert(emitor);
    return m_Emitors.Count() - 1;
}

uint ParticleEffect::GetEmitorNames(const char** names, uint capacity)
{
    Record("GetEmitorNames");
    for (uint i = 0; names && i < capacity && i < m_Emitors.Count(); ++i)
        names[i] = m_Emitors[i]->name.cstr();
    return m_Emitors.Count();
}

bool ParticleEffect::GetParm(uint emitter, uint parm, IVariable* value)
{
    RecordCall(*this, "GetParm", emitter, parm);
    const EmitorParms* parms = GetEmitorParms(emitter);
    return parms && parms->Get(parm, value);
}

VObjectInstance* ParticleEffect::AllocInstance(VObjectOwner* owner, CStr)
{
    return new ParticleEffectInstance(this, owner);
}

// --- its instance

ParticleEffectInstance::ParticleEffectInstance(ParticleEffect* effect, VObjectOwner* owner)
    : VObjectInstance(effect, owner)
{
    for (uint i = 0; effect && i < effect->GetNumEmitors(); ++i)
        m_Emitors.Insert(new EmitorParms(*effect->GetEmitorParms(i)));
}

ParticleEffectInstance::~ParticleEffectInstance()
{
    for (uint i = 0; i < m_Emitors.Count(); ++i)
        delete m_Emitors[i];
}

bool ParticleEffectInstance::SetParm(uint emitter, uint parm, const IVariable* value)
{
    RecordCall(*this, "SetParm", emitter, parm);
    if (emitter == ParticleEffect::ALL_EMITORS) {
        bool set = TakesParm(parm);
        for (uint i = 0; set && i < m_Emitors.Count(); ++i)
            set = m_Emitors[i]->Set(parm, value);
        return set;
    }
    return emitter < m_Emitors.Count() && m_Emitors[emitter]->Set(parm, value);
}

bool ParticleEffectInstance::GetParm(uint emitter, uint parm, IVariable* value)
{
    RecordCall(*this, "GetParm", emitter, parm);
    return emitter < m_Emitors.Count() && m_Emitors[emitter]->Get(parm, value);
}

// --- the emitter parameter textures

ParticleParameterTextures::~ParticleParameterTextures()
{
    for (Texture*& t : m_Textures)
        if (t) {
            t->Release();
            t = nullptr;
        }
}

bool ParticleParameterTextures::Set(uint index, Texture* texture)
{
    if (index >= COUNT)
        return false;
    if (texture)
        texture->AddRef();
    if (m_Textures[index])
        m_Textures[index]->Release();
    m_Textures[index] = texture;
    return true;
}

} // namespace qlr
