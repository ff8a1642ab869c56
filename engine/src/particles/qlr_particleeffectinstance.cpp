#include "particles/qlr_particleeffectinstance.h"

#include <algorithm>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_services.h"
#include "core/qlr_threadmanager.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_pemitor.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_emitorparm.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

constexpr float INSTANCE_DEG_TO_RAD = 0.017453293f;
constexpr float INSTANCE_RAD_TO_DEG = 57.29578f;

void UpdateAirFlag(PEmitor& s)
{
    if (s.airResistance + s.airResistanceRnd == 0.0f)
        s.flags |= EF_NOAIRRESISTANCE;
    else
        s.flags &= ~EF_NOAIRRESISTANCE;
}

void SetFlag(PEmitor& s, uint flag, bool on)
{
    if (on)
        s.flags |= flag;
    else
        s.flags &= ~flag;
}

// A saved emitter's fields, read before they are known to fit.
struct SavedEmitor {
    uint capacity, tail, head;
    float accumulator, elapsed, velocity, velocityRnd;
    float offset[3], cone[3];
    float gravity, gravityRnd, size, stretch, lifetime, lifetimeRnd, birthRate, birthRateRnd, rotationSpeed,
        airResistance, airResistanceRnd, effectTime, spring;
    uint flags;
};

} // namespace

ParticleEffectInstance::ParticleEffectInstance(ParticleEffect* effect, VObjectOwner* owner)
    : ParticleEffectInstanceBase(effect, owner)
{
    SetPosition(owner);
    Init();
}

ParticleEffectInstance::~ParticleEffectInstance()
{
    Unload();
}

ParticleEffect* ParticleEffectInstance::GetEffect() const
{
    return static_cast<ParticleEffect*>(GetVObject());
}

void ParticleEffectInstance::SetPosition(VObjectOwner* owner)
{
    if (owner) {
        const Vector3& origin = Entity::From(owner)->GetOrigin();
        m_PrevPosition[0] = origin.x;
        m_PrevPosition[1] = origin.y;
        m_PrevPosition[2] = origin.z;
    } else {
        m_PrevPosition[0] = m_PrevPosition[1] = m_PrevPosition[2] = 0.0f;
    }
    m_PrevPosition[3] = 0.0f;
}

uint ParticleEffectInstance::GetInstanceSize() const
{
    return static_cast<uint>(sizeof(*this) + m_iNumStates * sizeof(PEmitor*));
}

bool ParticleEffectInstance::Init()
{
    ParticleEffect* effect = GetEffect();
    const uint count = effect ? effect->GetNumEmitors() : 0;
    Unload();
    m_bInitialized = true;
    m_iNumStates = count;
    m_pStates = count ? new PEmitor*[count] : nullptr;
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, static_cast<int>(GetInstanceSize()));
    m_LocalBounds = AAB(-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f);
    for (uint i = 0; i < count; ++i)
        m_pStates[i] = effect->GetEmitor(i)->TakeState();
    SetFlags(VIF_PARTICLES);
    m_fVelocityAffection = effect ? effect->GetVelocityAffection() : 0.0f;
    return true;
}

void ParticleEffectInstance::WaitForJob() const
{
    if (m_iJobState.load() != JOB_QUEUED)
        return;
    EngineService* engine = GetEngineService();
    if (CThreadManager* jobs = engine ? engine->GetThreadManager(1) : nullptr)
        jobs->WaitForIdle();
}

void ParticleEffectInstance::Unload()
{
    if (!m_bInitialized)
        return;
    WaitForJob();
    m_bInitialized = false;
    ParticleEffect* effect = GetEffect();
    for (uint i = 0; i < m_iNumStates; ++i)
        if (m_pStates[i]) {
            if (effect && i < effect->GetNumEmitors())
                effect->GetEmitor(i)->ReturnState(m_pStates[i]);
            else
                delete m_pStates[i];
        }
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, -static_cast<int>(GetInstanceSize()));
    delete[] m_pStates;
    m_pStates = nullptr;
    m_iNumStates = 0;
}

void ParticleEffectInstance::Destroy()
{
    if (ChangeJobState(JOB_QUEUED, JOB_DELETE))
        return;
    if (GetJobState() == JOB_IDLE)
        delete this;
}

AAB ParticleEffectInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint)
{
    const Vector3& t = matrix.m[3];
    return AAB(m_LocalBounds.min + t, m_LocalBounds.max + t);
}

void ParticleEffectInstance::ResetPosition(Entity* entity)
{
    SetPosition(entity);
}

template <class F> void ParticleEffectInstance::ForEach(uint emitter, F f)
{
    WaitForJob();
    if (emitter == ALL_EMITORS) {
        for (uint i = 0; i < m_iNumStates; ++i)
            f(*m_pStates[i]);
    } else {
        f(*m_pStates[emitter]);
    }
}

bool ParticleEffectInstance::SetParm(uint emitter, uint parm, const IVariable* value)
{
    WaitForJob();
    if (emitter != ALL_EMITORS && emitter >= m_iNumStates)
        return false;
    if (!value)
        return true;
    const float f = value->f;
    const bool on = value->i != 0;
    auto vector = [&](float* to, float scale) {
        if (const auto* v = static_cast<const float*>(value->p))
            for (int a = 0; a < 3; ++a)
                to[a] = v[a] * scale;
    };
    ForEach(emitter, [&](PEmitor& s) {
        switch (parm) {
        case EP_CONEANGLE: vector(s.cone, INSTANCE_DEG_TO_RAD); break;
        case EP_EMITOFFSET:
            vector(s.offset, 1.0f);
            SetFlag(s, EF_EMITOFFSET, s.offset[0] != 0.0f || s.offset[1] != 0.0f || s.offset[2] != 0.0f);
            break;
        case EP_VELOCITY: s.velocity = f; break;
        case EP_VELOCITY_RND: s.velocityRnd = f; break;
        case EP_AVELOCITY: s.rotationSpeed = f * INSTANCE_DEG_TO_RAD; break;
        case EP_SIZE: s.size = f; break;
        case EP_STRETCH: s.stretch = f; break;
        case EP_RANDOM_ANGLE: SetFlag(s, EF_RANDOMANGLE, on); break;
        case EP_RANDOM_ROT: SetFlag(s, EF_RANDOMROTDIR, on); break;
        case EP_AIR_RESISTANCE:
            s.airResistance = f;
            UpdateAirFlag(s);
            break;
        case EP_AIR_RESISTANCE_RND:
            s.airResistanceRnd = f;
            UpdateAirFlag(s);
            break;
        case EP_GRAVITY_SCALE: s.gravity = f; break;
        case EP_GRAVITY_SCALE_RND: s.gravityRnd = f; break;
        case EP_BIRTH_RATE: s.birthRate = f; break;
        case EP_BIRTH_RATE_RND: s.birthRateRnd = f; break;
        case EP_LIFETIME: s.lifetime = f; break;
        case EP_LIFETIME_RND: s.lifetimeRnd = f; break;
        case EP_EFFECT_TIME: s.effectTime = f; break;
        case EP_REPEAT: SetFlag(s, EF_REPEAT, on); break;
        case EP_CURRENT_TIME: s.elapsed = std::clamp(f, 0.0f, s.effectTime); break;
        case EP_SORT: SetFlag(s, EF_SORT, on); break;
        case EP_WIND: SetFlag(s, EF_WIND, on); break;
        case EP_SPRING: s.spring = f; break;
        default: break; // taken and ignored
        }
    });
    return true;
}

bool ParticleEffectInstance::GetParm(uint emitter, uint parm, IVariable* value)
{
    WaitForJob();
    if (emitter >= m_iNumStates)
        return false;
    if (!value)
        return true;
    const PEmitor& s = *m_pStates[emitter];
    auto vector = [&](const float* from, float scale) {
        if (auto* out = static_cast<float*>(value->p))
            for (int a = 0; a < 3; ++a)
                out[a] = from[a] * scale;
    };
    auto flag = [&](uint bit) { value->SetInt((s.flags & bit) ? 1 : 0); };
    switch (parm) {
    case EP_CONEANGLE: vector(s.cone, INSTANCE_RAD_TO_DEG); break;
    case EP_EMITOFFSET: vector(s.offset, 1.0f); break;
    case EP_VELOCITY: value->SetFloat(s.velocity); break;
    case EP_VELOCITY_RND: value->SetFloat(s.velocityRnd); break;
    case EP_AVELOCITY: value->SetFloat(s.rotationSpeed * INSTANCE_RAD_TO_DEG); break;
    case EP_SIZE: value->SetFloat(s.size); break;
    case EP_STRETCH: value->SetFloat(s.stretch); break;
    case EP_RANDOM_ANGLE: flag(EF_RANDOMANGLE); break;
    case EP_RANDOM_ROT: flag(EF_RANDOMROTDIR); break;
    case EP_AIR_RESISTANCE: value->SetFloat(s.airResistance); break;
    case EP_AIR_RESISTANCE_RND: value->SetFloat(s.airResistanceRnd); break;
    case EP_GRAVITY_SCALE: value->SetFloat(s.gravity); break;
    case EP_GRAVITY_SCALE_RND: value->SetFloat(s.gravityRnd); break;
    case EP_BIRTH_RATE: value->SetFloat(s.birthRate); break;
    case EP_BIRTH_RATE_RND: value->SetFloat(s.birthRateRnd); break;
    case EP_LIFETIME: value->SetFloat(s.lifetime); break;
    case EP_LIFETIME_RND: value->SetFloat(s.lifetimeRnd); break;
    case EP_EFFECT_TIME: value->SetFloat(s.effectTime); break;
    case EP_REPEAT: flag(EF_REPEAT); break;
    case EP_CURRENT_TIME: value->SetFloat(s.elapsed); break;
    case EP_ACTIVE_PARTICLES: value->SetInt(static_cast<int>(s.active)); break;
    case EP_SORT: flag(EF_SORT); break;
    case EP_WIND: flag(EF_WIND); break;
    case EP_SPRING: value->SetFloat(s.spring); break;
    default: break; // nothing written
    }
    return true;
}

uint ParticleEffectInstance::GetTotalActiveParticles() const
{
    WaitForJob();
    uint total = 0;
    for (uint i = 0; i < m_iNumStates; ++i)
        total += m_pStates[i]->active;
    return total;
}

bool ParticleEffectInstance::HasActiveParticles() const
{
    for (uint i = 0; i < m_iNumStates; ++i)
        if (m_pStates[i]->active > 0)
            return true;
    return false;
}

bool ParticleEffectInstance::IsLooped() const
{
    for (uint i = 0; i < m_iNumStates; ++i)
        if (m_pStates[i]->flags & EF_REPEAT)
            return true;
    return false;
}

void ParticleEffectInstance::SetBirthRate(uint emitter, float value)
{
    ForEach(emitter, [&](PEmitor& s) { s.birthRate = value; });
}
void ParticleEffectInstance::SetBirthRateRND(uint emitter, float value)
{
    ForEach(emitter, [&](PEmitor& s) { s.birthRateRnd = value; });
}
void ParticleEffectInstance::SetVelocity(uint emitter, float value)
{
    ForEach(emitter, [&](PEmitor& s) { s.velocity = value; });
}
void ParticleEffectInstance::SetLifetime(uint emitter, float value)
{
    ForEach(emitter, [&](PEmitor& s) { s.lifetime = value; });
}
void ParticleEffectInstance::SetRepeat(uint emitter, bool repeat)
{
    ForEach(emitter, [&](PEmitor& s) { SetFlag(s, EF_REPEAT, repeat); });
}
void ParticleEffectInstance::SetSize(uint emitter, float value)
{
    ForEach(emitter, [&](PEmitor& s) {
        s.size = value;
        s.rowId = -1;
    });
}

const Vector3& ParticleEffectInstance::GetConeAngle(uint i) const
{
    return *reinterpret_cast<const Vector3*>(m_pStates[i]->cone);
}
const Vector3& ParticleEffectInstance::GetEmitOffset(uint i) const
{
    return *reinterpret_cast<const Vector3*>(m_pStates[i]->offset);
}
float ParticleEffectInstance::GetVelocity(uint i) const { return m_pStates[i]->velocity; }
float ParticleEffectInstance::GetAngularVelocity(uint i) const { return m_pStates[i]->rotationSpeed; }
float ParticleEffectInstance::GetSize(uint i) const { return m_pStates[i]->size; }
float ParticleEffectInstance::GetStretch(uint i) const { return m_pStates[i]->stretch; }
bool ParticleEffectInstance::GetRandomAngle(uint i) const { return (m_pStates[i]->flags & EF_RANDOMANGLE) != 0; }
bool ParticleEffectInstance::GetRandomRotation(uint i) const { return (m_pStates[i]->flags & EF_RANDOMROTDIR) != 0; }
float ParticleEffectInstance::GetAirResistance(uint i) const { return m_pStates[i]->airResistance; }
float ParticleEffectInstance::GetAirResistanceRand(uint i) const { return m_pStates[i]->airResistanceRnd; }
float ParticleEffectInstance::GetGravityScale(uint i) const { return m_pStates[i]->gravity; }
float ParticleEffectInstance::GetGravityScaleRand(uint i) const { return m_pStates[i]->gravityRnd; }
float ParticleEffectInstance::GetBirthRate(uint i) const { return m_pStates[i]->birthRate; }
float ParticleEffectInstance::GetBirthRateRand(uint i) const { return m_pStates[i]->birthRateRnd; }
float ParticleEffectInstance::GetLifetime(uint i) const { return m_pStates[i]->lifetime; }
float ParticleEffectInstance::GetLifetimeRand(uint i) const { return m_pStates[i]->lifetimeRnd; }
float ParticleEffectInstance::GetEffectTime(uint i) const { return m_pStates[i]->effectTime; }
bool ParticleEffectInstance::GetRepeat(uint i) const { return (m_pStates[i]->flags & EF_REPEAT) != 0; }
float ParticleEffectInstance::GetElapsedTime(uint i) const
{
    WaitForJob();
    return m_pStates[i]->elapsed;
}
uint ParticleEffectInstance::GetActiveParticles(uint i) const
{
    WaitForJob();
    return m_pStates[i]->active;
}
bool ParticleEffectInstance::GetSort(uint i) const { return (m_pStates[i]->flags & EF_SORT) != 0; }
bool ParticleEffectInstance::GetWind(uint i) const { return (m_pStates[i]->flags & EF_WIND) != 0; }
float ParticleEffectInstance::GetSpring(uint i) const { return m_pStates[i]->spring; }

void ParticleEffectInstance::Serialize(SerializeOutputAdapter& out)
{
    WaitForJob();
    VObjectInstance::Serialize(out);
    out.WriteVector4(m_PrevPosition);
    out.WriteVector3(m_Velocity);
    out.WriteFloat(m_fVelocityAffection);
    out.WriteAAB(m_LocalBounds);
    for (uint e = 0; e < m_iNumStates; ++e) {
        const PEmitor& s = *m_pStates[e];
        out.WriteUInt32(s.capacity);
        out.WriteUInt32(s.tail);
        out.WriteUInt32(s.head);
        for (float f : {s.accumulator, s.elapsed, s.velocity, s.velocityRnd})
            out.WriteFloat(f);
        out.WriteVector3(s.offset);
        out.WriteVector3(s.cone);
        for (float f : {s.gravity, s.gravityRnd, s.size, s.stretch, s.lifetime, s.lifetimeRnd, s.birthRate,
                        s.birthRateRnd, s.rotationSpeed, s.airResistance, s.airResistanceRnd, s.effectTime, s.spring})
            out.WriteFloat(f);
        out.WriteUInt32(s.flags);
        for (uint i = s.head; s.capacity && i != s.tail; i = (i + 1) % s.capacity) {
            const float age = s.ages[i];
            out.WriteFloat(age);
            if (age < 0.0f)
                continue;
            const Particle& p = s.particles[i];
            out.WriteVector3(p.position);
            out.WriteVector3(p.velocity);
            for (float f : {p.angle, p.invLifetime, p.gravity, p.airResistance, p.rotationSpeed, p.birthPhase})
                out.WriteFloat(f);
        }
    }
}

void ParticleEffectInstance::Serialize(SerializeInputAdapter& in)
{
    WaitForJob();
    VObjectInstance::Serialize(in);
    in.ReadVector4(m_PrevPosition);
    in.ReadVector3(m_Velocity);
    m_fVelocityAffection = in.ReadFloat();
    in.ReadAAB(m_LocalBounds);
    bool lost = false;  // the rest of the stream cannot be placed
    bool empty = false; // a ring that does not fit: read past and dropped
    for (uint e = 0; e < m_iNumStates; ++e) {
        PEmitor& s = *m_pStates[e];
        s.ClearSlots();
        if (lost)
            continue;
        SavedEmitor v{};
        v.capacity = in.ReadUInt32();
        v.tail = in.ReadUInt32();
        v.head = in.ReadUInt32();
        v.accumulator = in.ReadFloat();
        v.elapsed = in.ReadFloat();
        v.velocity = in.ReadFloat();
        v.velocityRnd = in.ReadFloat();
        in.ReadVector3(v.offset);
        in.ReadVector3(v.cone);
        for (float* f : {&v.gravity, &v.gravityRnd, &v.size, &v.stretch, &v.lifetime, &v.lifetimeRnd, &v.birthRate,
                         &v.birthRateRnd, &v.rotationSpeed, &v.airResistance, &v.airResistanceRnd, &v.effectTime,
                         &v.spring})
            *f = in.ReadFloat();
        v.flags = in.ReadUInt32();
        // The saved slots run from head to tail, wrapping at the saved
        // capacity: with the tail outside the ring (and not equal to the
        // head) they have no end, and nothing after them can be placed.
        if (in.HasReadError() || (v.head != v.tail && v.tail >= v.capacity)) {
            LogSeamF(4, "ParticleEffectInstance: emitter %u of the save has a broken ring (capacity %u, head %u, "
                        "tail %u); the instance is restored empty",
                     e, v.capacity, v.head, v.tail);
            in.SetReadError();
            lost = true;
            continue;
        }
        const bool fits = v.capacity == s.capacity && v.head < v.capacity && v.tail < v.capacity;
        empty = empty || !fits;
        if (!fits)
            LogSeamF(4, "ParticleEffectInstance: emitter %u was saved with %u particle slots (head %u, tail %u), the "
                        "effect now has %u; the instance is restored empty",
                     e, v.capacity, v.head, v.tail, s.capacity);
        uint live = 0;
        for (uint i = v.head; i != v.tail && !in.HasReadError(); i = (i + 1) % v.capacity) {
            const float age = in.ReadFloat();
            Particle p{};
            if (age >= 0.0f) {
                in.ReadVector3(p.position);
                in.ReadVector3(p.velocity);
                for (float* f : {&p.angle, &p.invLifetime, &p.gravity, &p.airResistance, &p.rotationSpeed,
                                 &p.birthPhase})
                    *f = in.ReadFloat();
                ++live;
            }
            if (fits) {
                s.ages[i] = age;
                s.particles[i] = p;
            }
        }
        if (in.HasReadError()) {
            s.ClearSlots();
            lost = true;
            continue;
        }
        if (!fits)
            continue;
        s.tail = v.tail;
        s.head = v.head;
        s.active = live;
        s.accumulator = v.accumulator;
        s.elapsed = v.elapsed;
        s.velocity = v.velocity;
        s.velocityRnd = v.velocityRnd;
        std::memcpy(s.offset, v.offset, sizeof s.offset);
        std::memcpy(s.cone, v.cone, sizeof s.cone);
        s.gravity = v.gravity;
        s.gravityRnd = v.gravityRnd;
        s.size = v.size;
        s.stretch = v.stretch;
        s.lifetime = v.lifetime;
        s.lifetimeRnd = v.lifetimeRnd;
        s.birthRate = v.birthRate;
        s.birthRateRnd = v.birthRateRnd;
        s.rotationSpeed = v.rotationSpeed;
        s.airResistance = v.airResistance;
        s.airResistanceRnd = v.airResistanceRnd;
        s.effectTime = v.effectTime;
        s.spring = v.spring;
        s.flags = v.flags;
    }
    if (lost || empty)
        for (uint e = 0; e < m_iNumStates; ++e)
            m_pStates[e]->ClearSlots();
}

} // namespace qlr
