#include "particles/qlr_particleeffect.h"

#include <algorithm>
#include <new>

#include "common/qlr_strings.h"
#include "core/qlr_jobsplit.h"
#include "materials/qlr_material.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_loadparticleeffectresource.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesim.h"
#include "particles/qlr_particlesimjob.h"
#include "particles/qlr_particlesystem.h"
#include "physicsapi/qlr_physics.h"
#include "core/qlr_services.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_emitorparm.h"
#include "world/qlr_visibleentity.h"

namespace qlr {

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr uint PARTICLE_SIM_THREAD = 1;
constexpr float EMPTY_BOUNDS = 9999999.0f;
constexpr float BOUNDS_FLOOR = 4.0f;
constexpr float TRACE_NODE_MARGIN = 16.0f;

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

int ParticleEffect::UpdateAnim(Entity* entity, VObjectInstance* object, float dt, uint flags, AnimMovement*)
{
    auto* instance = ParticleEffectInstance::SafeCast(object);
    if (!instance || dt == 0.0f || instance->GetJobState() != ParticleEffectInstance::JOB_IDLE)
        return 0;
    BaseWorld* world = entity ? entity->GetWorld() : nullptr;
    Matrix43 transform = entity ? entity->IGetMatrix() : Matrix43(true);
    if (entity && (entity->GetFlags() & TFL_SCALED))
        for (int i = 0; i < 3; ++i)
            transform.m[i].Normalize();
    const bool first = !instance->IsFirstUpdate();
    if (first)
        instance->SetFirstUpdate(true);
    if (first || (flags & 2u))
        instance->SetPreviousPosition(transform.m[3]);

    Vector3 inherited(0.0f, 0.0f, 0.0f);
    const float affection = instance->GetVelocityAffection();
    if (affection > 0.0f) {
        inherited = instance->GetInstanceVelocity();
        if (entity && entity->GetPhysics())
            inherited += entity->GetPhysics()->GetVelocityAt(transform.m[3]);
        inherited = inherited * affection;
    }
    const AAB bounds = entity ? entity->GetBBox() : AAB(0, 0, 0, 0, 0, 0);

    auto* particles = dynamic_cast<ParticleSystem*>(ParticleSystemBase::GetCurrent());
    EngineService* engine = GetEngineService();
    CThreadManager* jobs = engine ? engine->GetThreadManager(PARTICLE_SIM_THREAD) : nullptr;
    if (!particles || !particles->GetCurrentWorld() || (m_iFlags & EF_COLLISIONS) || !jobs) {
        instance->SetLastResult(InternalUpdate(world, entity, instance, dt, flags, transform, bounds, inherited));
        if (entity)
            entity->SetFlags(ParticleSystem::ENTITY_UPDATE_FLAG);
    } else if (instance->ChangeJobState(ParticleEffectInstance::JOB_IDLE, ParticleEffectInstance::JOB_QUEUED)) {
        // The result stored so far: the job writes the next one.
        const int stored = instance->GetLastResult() ? 1 : 0;
        particles->AddPendingJob(instance, entity);
        jobs->Submit(new ParticleSimJob(world, entity, instance, dt, flags, transform, inherited, bounds));
        return stored;
    }
    return instance->GetLastResult() ? 1 : 0;
}

bool ParticleEffect::InternalUpdate(BaseWorld* world, Entity* entity, ParticleEffectInstance* instance, float dt,
                                    uint flags, const Matrix43& transform, const AAB& entityBounds,
                                    const Vector3& inherited)
{
    ParticleSim::WindSource wind[32];
    uint windCount = 0;
    if (world && (instance->GetFlags() & ParticleEffectInstance::VIF_WIND)) {
        const uint mask = world->GetActiveWindEmitters(entityBounds);
        for (uint i = 0; i < 32; ++i)
            if ((mask >> i) & 1u)
                if (const WindEmitterData* e = world->GetWindEmitter(i))
                    wind[windCount++] = ParticleSim::WindSource{e->position, e->radiusSq, i};
    }
    MTrace trace;
    ParticleSim::StepInput in;
    in.world = world;
    in.transform = &transform;
    in.dt = dt;
    in.updateFlags = flags;
    in.wind = wind;
    in.windCount = windCount;
    in.inherited = inherited;
    // Large emitters share their step with the engine's job threads.
    CThreadManager* threads[JobSplit::ENGINE_SLOTS];
    in.threads = threads;
    in.threadCount = JobSplit::GetEngineThreads(threads);
    if (world && (m_iFlags & EF_COLLISIONS)) {
        trace.AddIgnore(entity);
        const Vector3 margin(TRACE_NODE_MARGIN, TRACE_NODE_MARGIN, TRACE_NODE_MARGIN);
        in.trace = &trace;
        in.traceNode = world->FindBBoxTopNode(nullptr, AAB(entityBounds.min - margin, entityBounds.max + margin));
    }

    AAB box(EMPTY_BOUNDS, EMPTY_BOUNDS, EMPTY_BOUNDS, -EMPTY_BOUNDS, -EMPTY_BOUNDS, -EMPTY_BOUNDS);
    bool finished = true;
    const uint count = std::min(m_iNumEmitors, instance->GetNumEmitors());
    for (uint i = 0; i < count; ++i)
        if (PEmitor* state = instance->GetState(i))
            finished = ParticleSim::StepEmitor(in, m_pEmitors[i], *instance, *state, box) && finished;

    const Vector3& origin = transform.m[3];
    AAB local(-BOUNDS_FLOOR, -BOUNDS_FLOOR, -BOUNDS_FLOOR, BOUNDS_FLOOR, BOUNDS_FLOOR, BOUNDS_FLOOR);
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)
        for (int k = 0; k < 3; ++k) {
            local.min[k] = std::min(box.min[k] - origin[k], -BOUNDS_FLOOR);
            local.max[k] = std::max(box.max[k] - origin[k], BOUNDS_FLOOR);
        }
    instance->SetLocalBounds(local);
    instance->SetPreviousPosition(origin);
    return finished;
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
    // A private loader: a background request still pending stays the
    // effect's.
    LoadResource* pending = GetPendingRequest();
    bool loaded;
    {
        LoadParticleEffectResource loader(this);
        loaded = loader.Load(stream);
        if (loaded)
            loader.Apply();
    }
    SetPendingRequest(pending);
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
