#include "particles/qlr_particleeffect.h"

#include <new>

#include "common/qlr_strings.h"
#include "materials/qlr_material.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_loadparticleeffectresource.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesystem.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_emitorparm.h"
#include "world/qlr_visibleentity.h"

namespace qlr {

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;

} // namespace

ParticleEffect::ParticleEffect()
{
    Init();
}

ParticleEffect::~ParticleEffect()
{
    Unload();
}

bool ParticleEffect::Render(const TVisibleEntity& entity, Pipeline* pipeline)
{
    if (auto* particles = dynamic_cast<ParticleSystem*>(ParticleSystemBase::GetCurrent()))
        particles->AddEffectToRender(pipeline, entity.entity, 0);
    return true;
}

bool ParticleEffect::RenderGroup(TVisibleEntity* list, uint first, VisibleGroup* group, Pipeline* pipeline)
{
    for (uint i = first; i < group->end; ++i)
        Render(list[i], pipeline);
    return true;
}

void ParticleEffect::Init()
{
    SetBoundingBox(AAB(0, 0, 0, 0, 0, 0), 256.0f);
    m_pEmitors = nullptr;
    m_iNumEmitors = 0;
    m_iFlags = 0;
    m_fVelocityAffection = 0.0f;
    m_iSortVersion = -1;
    m_iCountedSize = 0;
}

void ParticleEffect::AllocEmitors(uint count)
{
    FreeEmitors();
    if (!count)
        return;
    void* block = MemoryManager::Alloc16(count * static_cast<uint>(sizeof(EmitorDef)));
    m_pEmitors = static_cast<EmitorDef*>(block);
    for (uint i = 0; i < count; ++i)
        new (m_pEmitors + i) EmitorDef();
    m_iNumEmitors = count;
}

void ParticleEffect::FreeEmitors()
{
    for (uint i = 0; i < m_iNumEmitors; ++i) {
        EmitorDef& d = m_pEmitors[i];
        if (d.material) {
            d.material->Unload();
            d.material->Release();
            d.material = nullptr;
        }
        d.~EmitorDef();
    }
    if (m_pEmitors)
        MemoryManager::Free16(m_pEmitors);
    m_pEmitors = nullptr;
    m_iNumEmitors = 0;
}

void ParticleEffect::Unload()
{
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, -static_cast<int>(m_iCountedSize));
    FreeEmitors();
    Init();
}

LoadResource* ParticleEffect::CreateResourceLoader()
{
    return new LoadParticleEffectResource(this);
}

bool ParticleEffect::Load(CInputStream* stream)
{
    LoadParticleEffectResource loader(this);
    const bool loaded = loader.Load(stream);
    if (loaded)
        loader.Apply();
    return loaded;
}

VObjectInstance* ParticleEffect::AllocInstance(VObjectOwner* owner, CStr)
{
    auto* instance = new ParticleEffectInstance(this, owner);
    if (m_iFlags & 0x1000)
        instance->SetFlags(0x100);
    return instance;
}

uint ParticleEffect::GetSize()
{
    uint bytes = m_iNumEmitors * static_cast<uint>(sizeof(EmitorDef));
    for (uint i = 0; i < m_iNumEmitors; ++i)
        bytes += m_pEmitors[i].GetSampleBytes();
    return bytes;
}

const char* ParticleEffect::EmitorName(uint i) const
{
    return i < m_iNumEmitors ? m_pEmitors[i].name : nullptr;
}

uint ParticleEffect::GetEmitorIndex(const char* name) const
{
    for (uint i = 0; name && i < m_iNumEmitors; ++i)
        if (m_pEmitors[i].name && qlr_strcmpi(m_pEmitors[i].name, name) == 0)
            return i;
    return 0xFFFFFFFFu;
}

uint ParticleEffect::GetEmitorNames(const char** names, uint capacity)
{
    for (uint i = 0; names && i < capacity && i < m_iNumEmitors; ++i)
        names[i] = m_pEmitors[i].name;
    return m_iNumEmitors;
}

bool ParticleEffect::GetParm(uint emitter, uint parm, IVariable* value)
{
    if (emitter >= m_iNumEmitors || !value)
        return false;
    const EmitorDef& d = m_pEmitors[emitter];
    auto vector = [&](const float* v, float scale) {
        if (auto* out = static_cast<float*>(value->p))
            for (int a = 0; a < 3; ++a)
                out[a] = v[a] * scale;
    };
    switch (parm) {
    case EP_CONEANGLE: vector(d.cone, RADIANS_TO_DEGREES); break;
    case EP_EMITOFFSET: vector(d.offset, 1.0f); break;
    case EP_VELOCITY: value->SetFloat(d.velocity); break;
    case EP_VELOCITY_RND: value->SetFloat(d.velocityRnd); break;
    case EP_AVELOCITY: value->SetFloat(d.rotationSpeed * RADIANS_TO_DEGREES); break;
    case EP_SIZE: value->SetFloat(d.sizeMul); break;
    case EP_STRETCH: value->SetFloat(d.stretchMul); break;
    case EP_RANDOM_ANGLE: value->SetInt((d.flags & EF_RANDOMANGLE) ? 1 : 0); break;
    case EP_RANDOM_ROT: value->SetInt((d.flags & EF_RANDOMROTDIR) ? 1 : 0); break;
    case EP_AIR_RESISTANCE: value->SetFloat(d.airResistance); break;
    case EP_AIR_RESISTANCE_RND: value->SetFloat(d.airResistanceRnd); break;
    case EP_GRAVITY_SCALE: value->SetFloat(d.gravity); break;
    case EP_GRAVITY_SCALE_RND: value->SetFloat(d.gravityRnd); break;
    case EP_BIRTH_RATE: value->SetFloat(d.birthRate); break;
    case EP_BIRTH_RATE_RND: value->SetFloat(d.birthRateRnd); break;
    case EP_LIFETIME: value->SetFloat(d.lifetime); break;
    case EP_LIFETIME_RND: value->SetFloat(d.lifetimeRnd); break;
    case EP_EFFECT_TIME: value->SetFloat(d.effectTime); break;
    case EP_REPEAT: value->SetInt((d.flags & EF_REPEAT) ? 1 : 0); break;
    case EP_CURRENT_TIME: value->SetFloat(0.0f); break;
    case EP_ACTIVE_PARTICLES: value->SetInt(0); break;
    case EP_SORT: value->SetInt((d.flags & EF_SORT) ? 1 : 0); break;
    case EP_WIND: value->SetInt((d.flags & EF_WIND) ? 1 : 0); break;
    case EP_SPRING: value->SetFloat(d.spring); break;
    default: break;
    }
    return true;
}

const Vector3& ParticleEffect::GetConeAngle(uint i) const
{
    return *reinterpret_cast<const Vector3*>(m_pEmitors[i].cone);
}
const Vector3& ParticleEffect::GetEmitOffset(uint i) const
{
    return *reinterpret_cast<const Vector3*>(m_pEmitors[i].offset);
}
float ParticleEffect::GetVelocity(uint i) const { return m_pEmitors[i].velocity; }
float ParticleEffect::GetAngularVelocity(uint i) const { return m_pEmitors[i].rotationSpeed; }
float ParticleEffect::GetSize(uint i) const { return m_pEmitors[i].sizeMul; }
float ParticleEffect::GetStretch(uint i) const { return m_pEmitors[i].stretchMul; }
bool ParticleEffect::GetRandomAngle(uint i) const { return (m_pEmitors[i].flags & EF_RANDOMANGLE) != 0; }
bool ParticleEffect::GetRandomRotation(uint i) const { return (m_pEmitors[i].flags & EF_RANDOMROTDIR) != 0; }
float ParticleEffect::GetAirResistance(uint i) const { return m_pEmitors[i].airResistance; }
float ParticleEffect::GetAirResistanceRand(uint i) const { return m_pEmitors[i].airResistanceRnd; }
float ParticleEffect::GetGravityScale(uint i) const { return m_pEmitors[i].gravity; }
float ParticleEffect::GetGravityScaleRand(uint i) const { return m_pEmitors[i].gravityRnd; }
float ParticleEffect::GetBirthRate(uint i) const { return m_pEmitors[i].birthRate; }
float ParticleEffect::GetBirthRateRand(uint i) const { return m_pEmitors[i].birthRateRnd; }
float ParticleEffect::GetLifetime(uint i) const { return m_pEmitors[i].lifetime; }
float ParticleEffect::GetLifetimeRand(uint i) const { return m_pEmitors[i].lifetimeRnd; }
float ParticleEffect::GetEffectTime(uint i) const { return m_pEmitors[i].effectTime; }
bool ParticleEffect::GetRepeat(uint i) const { return (m_pEmitors[i].flags & EF_REPEAT) != 0; }
float ParticleEffect::GetSpring(uint i) const { return m_pEmitors[i].spring; }

} // namespace qlr
