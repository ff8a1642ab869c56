#include "particles/qlr_particlesystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/qlr_modulemakers.h"
#include "core/qlr_services.h"
#include "core/qlr_shellmodulelog.h"
#include "core/qlr_threadmanager.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_random.h"
#include "math/qlr_roundtoint.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_pemitor.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"

namespace qlr {

Vector4 ParticleSystem::m_vRandomVector[NUM_RANDOM_VECTORS];
uint ParticleSystem::m_iRandomVector = 0;

namespace {

constexpr float PARTICLE_TWO_PI = 6.2831853f;
constexpr ushort POINT_PRIMITIVES = 1, TRIANGLE_PRIMITIVES = 4;
// The job thread particle simulations run on ("JobManager2").
constexpr uint PARTICLE_JOB_THREAD = 1;
// The coarse depths up to which distance classes 1 to 4 are drawn.
constexpr int LOD_DEPTHS[4] = {8192, 4096, 2048, 1024};

IRenderer* CurrentMaterialRenderer()
{
    MaterialSystem* materials = GetMaterialSystem();
    return materials ? materials->GetRenderer() : nullptr;
}

// The emitter's part of a render key: lower emitter indexes sort first.
// Emitters from 15 on share the last place, so that the term never reaches
// the depth bits above it.
uint EmitorRenderKey(uint emitter, uint rowId)
{
    const uint order = emitter < 15 ? 15 - emitter : 0;
    return (order << 15) | rowId;
}

// The tile of a billboard: by its slot alone (RandFrame), else by its age in
// animation frames, held at the last tile when the animation plays once.
uint BillboardTile(const EmitorDef& def, uint stateFlags, uint slot, const Particle& p, float age)
{
    if (stateFlags & EF_RANDFRAME) {
        uint h = (slot << 15) + ~slot;
        h ^= h >> 12;
        h *= 5;
        h ^= h >> 4;
        h *= 2057;
        h ^= h >> 16;
        return (h & 0xFFFF) % def.tileCount;
    }
    const float frames = std::floor(age / p.invLifetime * def.animRate);
    uint tile = frames > 0.0f ? (frames < 4294967040.0f ? static_cast<uint>(frames) : 0xFFFFFF00u) : 0;
    if ((stateFlags & EF_ANIMONCE) && tile > def.tileCount - 1)
        tile = def.tileCount - 1;
    return tile;
}

// The nearest integer in the current rounding mode, without a library call
// where the processor converts so itself.
inline int RoundDepth(float value)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    return RoundToInt(value);
#endif
}

// The first five floats of every record: position, the fourth value (birth
// phase, with the tile of a billboard) and the normalised age.
inline float* RecordHead(float* o, const Particle& p, float fourth, float age)
{
    o[0] = p.position[0];
    o[1] = p.position[1];
    o[2] = p.position[2];
    o[3] = fourth;
    o[4] = age;
    return o + 5;
}

// Calls visit(slot) for the ring's slots from head up to tail, as two
// straight runs when the ring wraps; stops early when visit answers false.
template <class Visit> void WalkRing(const PEmitor& s, Visit visit)
{
    if (!s.capacity || s.head >= s.capacity || s.tail >= s.capacity)
        return;
    const uint end1 = s.head <= s.tail ? s.tail : s.capacity;
    for (uint i = s.head; i < end1; ++i)
        if (!visit(i))
            return;
    if (s.head > s.tail)
        for (uint i = 0; i < s.tail; ++i)
            if (!visit(i))
                return;
}

// The order of a sorted emitter: its live slots by the depth bits a 32-bit
// key (depth << 12) keeps, decreasing, in two passes of ten bits. Equal
// depths keep ring order.
struct DepthOrder {
    static constexpr uint RADIX_BITS = 10, BUCKETS = 1u << RADIX_BITS;
    std::vector<uint> keys, slots, keys2, slots2;

    void Sort()
    {
        const size_t n = keys.size();
        keys2.resize(n);
        slots2.resize(n);
        for (uint pass = 0; pass < 2; ++pass) {
            const uint shift = pass * RADIX_BITS;
            uint count[BUCKETS] = {};
            for (size_t i = 0; i < n; ++i)
                ++count[BUCKETS - 1 - ((keys[i] >> shift) & (BUCKETS - 1))];
            uint at = 0;
            for (uint& c : count) {
                const uint here = c;
                c = at;
                at += here;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint to = count[BUCKETS - 1 - ((keys[i] >> shift) & (BUCKETS - 1))]++;
                keys2[to] = keys[i];
                slots2[to] = slots[i];
            }
            keys.swap(keys2);
            slots.swap(slots2);
        }
    }
};

// Writes one emitter's live particles through write(out, slot, particle,
// age), which answers the end of its record; at most the state's live
// count, in ring order or, for a sorted emitter, far to near.
template <class Write> float* WriteEmitor(float* out, const ParticleEffectInstance* instance, uint emitter,
                                          const ParticleSystem::BillboardSort& sort, Write write)
{
    const PEmitor* s = instance->GetState(emitter);
    const EmitorDef* def = instance->GetEffect()->GetEmitor(emitter);
    if (!s)
        return out;
    const uint limit = s->active;
    uint taken = 0;
    if (!(def->flags & EF_SORT)) {
        WalkRing(*s, [&](uint i) {
            if (s->ages[i] >= 0.0f) {
                out = write(out, i, s->particles[i], s->ages[i]);
                ++taken;
            }
            return taken < limit;
        });
        return out;
    }
    // The key of a slot keeps 20 bits of its rounded depth above the slot's
    // 12; emitters of more slots are ordered by the same depth bits.
    // Drawing runs on the main thread only: one scratch order serves all.
    static DepthOrder order;
    order.keys.resize(limit);
    order.slots.resize(limit);
    const Vector4& d = sort.depth;
    WalkRing(*s, [&](uint i) {
        if (s->ages[i] >= 0.0f) {
            const float* p = s->particles[i].position;
            const int depth = RoundDepth(p[0] * d.x + p[1] * d.y + p[2] * d.z + d.w);
            order.keys[taken] = static_cast<uint>(depth) & 0xFFFFF;
            order.slots[taken] = i;
            ++taken;
        }
        return taken < limit;
    });
    order.keys.resize(taken);
    order.slots.resize(taken);
    order.Sort();
    for (uint i : order.slots)
        out = write(out, i, s->particles[i], s->ages[i]);
    return out;
}

} // namespace

ParticleSystem::ParticleSystem(IRenderer* renderer)
    : m_pRenderer(renderer ? renderer : CurrentMaterialRenderer()), m_Graph(m_pRenderer)
{
    for (Vector4& v : m_vRandomVector) {
        const float r1 = NextRandomUnit();
        const float r2 = NextRandomUnit();
        const float r3 = NextRandomUnit();
        const float a = PARTICLE_TWO_PI * r2, b = PARTICLE_TWO_PI * r1;
        v = Vector4(std::cos(b) * std::cos(a), std::sin(b) * std::cos(a), std::sin(a), r3);
    }
}

ParticleSystem::~ParticleSystem()
{
    if (ParticleSystemBase::GetCurrent() == this)
        ParticleSystemBase::SetCurrent(nullptr);
    ReleaseBuffers();
}

void ParticleSystem::ReleaseBuffers()
{
    for (VertexBuffer** set : {m_pPointBuffers, m_pSpriteBuffers, m_pStreakBuffers})
        for (uint i = 0; i < FRAME_SLOTS; ++i)
            if (set[i]) {
                set[i]->Release();
                set[i] = nullptr;
            }
}

void ParticleSystem::SetCurrent()
{
    ParticleSystemBase::SetCurrent(this);
    EmitorTextureGraph::SetCurrent(&m_Graph);
}

void ParticleSystem::OnInsert(SettingsElement*)
{
    ReleaseBuffers();
    if (!m_pRenderer)
        return;
    for (uint i = 0; i < FRAME_SLOTS; ++i) {
        m_pPointBuffers[i] = m_pRenderer->CreateVertexBuffer(POINT_USAGE, POINT_BUDGET + 1, POINT_BYTES,
                                                             CStr("PointSpritesParticles"));
        m_pSpriteBuffers[i] =
            m_pRenderer->CreateVertexBuffer(SPRITE_USAGE, SPRITE_BUDGET * SPRITE_BYTES + SPRITE_BYTES, 1,
                                            CStr("SpritesParticles"));
        m_pStreakBuffers[i] =
            m_pRenderer->CreateVertexBuffer(STREAK_USAGE, STREAK_BUDGET * STREAK_BYTES + STREAK_BYTES, 1,
                                            CStr("StreaksParticles"));
    }
}

void ParticleSystem::OnBeginFrame()
{
    m_iFrameSlot = (m_iFrameSlot + 1) % FRAME_SLOTS;
    for (VertexBuffer* buffer :
         {m_pPointBuffers[m_iFrameSlot], m_pSpriteBuffers[m_iFrameSlot], m_pStreakBuffers[m_iFrameSlot]})
        if (buffer)
            buffer->Reset();
}

VertexBuffer* ParticleSystem::GetBuffer(BatchKind kind, uint slot) const
{
    if (slot >= FRAME_SLOTS)
        return nullptr;
    switch (kind) {
    case BatchKind::Point:
        return m_pPointBuffers[slot];
    case BatchKind::Sprite:
        return m_pSpriteBuffers[slot];
    case BatchKind::Streak:
        return m_pStreakBuffers[slot];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Simulation

void ParticleSystem::BeginSimulation(BaseWorld* world)
{
    m_pWorld = world;
}

void ParticleSystem::AddPendingJob(ParticleEffectInstance* instance, Entity* entity)
{
    m_Pending.Insert(PendingJob{instance, entity});
}

void ParticleSystem::EndSimulation(BaseWorld*)
{
    if (m_Pending.Count()) {
        EngineService* engine = GetEngineService();
        if (CThreadManager* jobs = engine ? engine->GetThreadManager(PARTICLE_JOB_THREAD) : nullptr)
            jobs->WaitForIdle();
        for (uint i = 0; i < m_Pending.Count(); ++i) {
            ParticleEffectInstance* instance = m_Pending[i].instance;
            if (instance->ChangeJobState(ParticleEffectInstance::JOB_QUEUED, ParticleEffectInstance::JOB_IDLE)) {
                if (m_Pending[i].entity)
                    m_Pending[i].entity->SetFlags(ENTITY_UPDATE_FLAG);
            } else if (instance->ChangeJobState(ParticleEffectInstance::JOB_DELETE,
                                                ParticleEffectInstance::JOB_IDLE)) {
                // Destroyed while its job was queued.
                delete instance;
            }
        }
        m_Pending.Clear();
    }
    m_pWorld = nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void ParticleSystem::BeginRender(Pipeline* pipeline)
{
    const uint object = pipeline->AllocObject();
    m_iObjectId = object == Pipeline::NO_SLOT ? -1 : static_cast<int>(object);
    m_RenderList.Clear();
}

void ParticleSystem::AddEffectToRender(Pipeline* pipeline, Entity* entity, int)
{
    auto* instance = entity ? ParticleEffectInstance::SafeCast(entity->GetInstance()) : nullptr;
    ParticleEffect* effect = instance ? instance->GetEffect() : nullptr;
    if (!effect)
        return;
    const uint count = std::min(effect->GetNumEmitors(), instance->GetNumEmitors());
    const MaterialSystem* materials = GetMaterialSystem();
    const int version = materials ? static_cast<int>(materials->GetSortVersion()) : 0;
    if (version != effect->GetSortVersion()) {
        effect->SetSortVersion(version);
        for (uint e = 0; e < effect->GetNumEmitors(); ++e)
            effect->GetEmitor(e)->renderKey = EmitorRenderKey(e, effect->GetEmitor(e)->rowId);
    }

    // The point of the instance's box nearest the camera, in whole cells
    // of 96 units, along the view axis from the camera's cell.
    const Vector3& position = entity->IGetMatrix().m[3];
    const AAB& local = instance->GetLocalBounds();
    const Matrix43& camera = pipeline->GetCameraMatrix();
    const Vector3& eye = camera.m[3];
    const Vector3& cameraCell = pipeline->GetQuantizedCameraPos();
    const Vector3 axis(camera.m[0].x, camera.m[0].y, -camera.m[0].z);
    float depth = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float lo = local.min[a] + position[a], hi = local.max[a] + position[a];
        const float p = eye[a] < lo ? lo : (eye[a] > hi ? hi : eye[a]);
        depth += (std::trunc(p * (1.0f / 96.0f)) - cameraCell[a]) * axis[a];
    }
    // Far behind the camera every entry sorts as the farthest: the depth
    // term keeps to its 13 bits.
    if (!(depth > static_cast<float>(MIN_DEPTH)))
        depth = static_cast<float>(MIN_DEPTH);
    const int d = RoundToInt(depth);
    const uint distance = static_cast<uint>(2047 - std::min(d, 2047)) << 19;

    for (uint e = 0; e < count; ++e) {
        const PEmitor* state = instance->GetState(e);
        const EmitorDef* def = effect->GetEmitor(e);
        if (!state || !state->active)
            continue;
        if (def->lod >= 1 && def->lod <= 4 && d > LOD_DEPTHS[def->lod - 1])
            continue;
        m_RenderList.Insert(RenderEntry{distance | def->renderKey, e, entity});
    }
}

ParticleSystem::BatchKind ParticleSystem::KindOf(uint flags)
{
    if (flags & EF_POINTSPRITES)
        return (flags & EF_STREAKS) ? BatchKind::Streak : BatchKind::Point;
    return BatchKind::Sprite;
}

ParticleSystem::BillboardSort ParticleSystem::MakeBillboardSort(const Pipeline* pipeline)
{
    // The columns of the view matrix of the pipeline's camera: the screen's
    // right and up axes and the depth axis, world z turned over.
    const Matrix43& camera = pipeline->GetCameraMatrix();
    const Vector3& view = camera.m[0];
    const Vector3& left = camera.m[1];
    const Vector3& down = camera.m[2];
    const Vector3& eye = camera.m[3];
    BillboardSort sort;
    sort.right = Vector4(-left.x, -left.y, left.z, 0.0f);
    sort.up = Vector4(-down.x, -down.y, down.z, 0.0f);
    sort.depth = Vector4(view.x, view.y, -view.z, -(eye.x * view.x + eye.y * view.y - eye.z * view.z));
    return sort;
}

void ParticleSystem::RenderParticles(Pipeline* pipeline)
{
    // An entity whose object changed after it was listed (its script may
    // do so when another entity becomes visible) is left out: its listed
    // instance may be gone.
    uint n = 0;
    RenderEntry* entries = m_RenderList.GetData();
    for (uint i = 0; i < m_RenderList.Count(); ++i) {
        const auto* instance = ParticleEffectInstance::SafeCast(entries[i].entity->GetInstance());
        const ParticleEffect* effect = instance ? instance->GetEffect() : nullptr;
        if (effect && entries[i].emitter < std::min(effect->GetNumEmitors(), instance->GetNumEmitors()) &&
            instance->GetState(entries[i].emitter))
            entries[n++] = entries[i];
    }
    while (m_RenderList.Count() > n)
        m_RenderList.RemoveAt(m_RenderList.Count() - 1);
    if (n == 0) {
        m_iObjectId = -1;
        return;
    }
    std::sort(entries, entries + n, [](const RenderEntry& a, const RenderEntry& b) { return a.key > b.key; });
    const uint object = m_iObjectId < 0 ? Pipeline::NO_SLOT : static_cast<uint>(m_iObjectId);
    if (!pipeline->BeginObject(object, entries[0].entity, 0, nullptr, MCF_IDENTITY, 0)) {
        m_iObjectId = -1;
        return;
    }
    const BillboardSort sort = MakeBillboardSort(pipeline);

    int budget[3] = {static_cast<int>(POINT_BUDGET), static_cast<int>(SPRITE_BUDGET),
                     static_cast<int>(STREAK_BUDGET)};
    struct Pending {
        uint start = 0;
        BatchKind kind = BatchKind::Sprite;
        uint key = 0;
        const EmitorDef* def = nullptr;
        uint particles = 0, primitives = 0;
        bool closeAfter = false;
    } pending;
    auto draw = [&](uint end) {
        if (pending.particles)
            RenderBatch(pipeline, entries + pending.start, entries + end, pending.kind,
                        static_cast<int>((pending.key >> 3) & 0x1FFFF000u), pending.particles, pending.primitives,
                        pending.def->material, sort);
    };
    for (uint i = 0; i < n; ++i) {
        const RenderEntry& entry = entries[i];
        const auto* instance = static_cast<const ParticleEffectInstance*>(entry.entity->GetInstance());
        const EmitorDef* def = instance->GetEffect()->GetEmitor(entry.emitter);
        const PEmitor* state = instance->GetState(entry.emitter);
        const BatchKind kind = KindOf(def->flags);
        const uint c = state->active;
        int& left = budget[static_cast<uint>(kind)];
        left -= static_cast<int>(c);
        const uint primitives = kind == BatchKind::Sprite ? 2 * c : (kind == BatchKind::Point ? c : 6 * c);
        if (left < 0) {
            pending = Pending();
            continue;
        }
        // A run shares one definition: without parameter rows two emitters
        // of different definitions may meet under one key.
        if (pending.closeAfter || entry.key != pending.key || def != pending.def ||
            static_cast<int>(c + pending.particles) > left) {
            draw(i);
            pending = Pending();
            pending.start = i;
            pending.kind = kind;
            pending.key = entry.key;
            pending.def = def;
            pending.closeAfter = state->rowId == -1;
        }
        pending.particles += c;
        pending.primitives += primitives;
    }
    // The last run's entries each passed the budget: it is drawn.
    draw(n);
    pipeline->EndObject();
    m_iObjectId = -1;
}

void ParticleSystem::RenderBatch(Pipeline* pipeline, const RenderEntry* first, const RenderEntry* end,
                                 BatchKind kind, int sortKey, uint particles, uint primitives, Material* material,
                                 const BillboardSort& sort)
{
    MeshItem* mesh = pipeline->BeginMesh(kind == BatchKind::Point ? POINT_PRIMITIVES : TRIANGLE_PRIMITIVES, sortKey,
                                         material, 0, 0, nullptr);
    VertexBuffer* buffer = GetBuffer(kind, m_iFrameSlot);
    if (!mesh || !buffer || !particles)
        return;
    ++m_iBatches;
    // Point sprites are allocated as records, the others as bytes.
    const uint unit = kind == BatchKind::Point ? 1 : (kind == BatchKind::Sprite ? SPRITE_BYTES : STREAK_BYTES);
    auto* out = static_cast<float*>(buffer->BeginAlloc(particles * unit, nullptr));
    if (!out)
        return;
    for (const RenderEntry* e = first; e != end; ++e) {
        const auto* instance = static_cast<const ParticleEffectInstance*>(e->entity->GetInstance());
        switch (kind) {
        case BatchKind::Point:
            out = XRenderPS(out, instance, e->emitter, sort);
            break;
        case BatchKind::Sprite:
            out = XRenderSprites(out, instance, e->emitter, sort);
            break;
        case BatchKind::Streak:
            out = XRenderStreaks(out, instance, e->emitter, sort);
            break;
        }
    }
    const uint position = buffer->EndAlloc();
    FillBatchMesh(*mesh, kind, buffer, position, kind == BatchKind::Point ? particles : primitives);
    const auto* head = static_cast<const ParticleEffectInstance*>(first->entity->GetInstance());
    mesh->userData = static_cast<ParticleBatchEmitor*>(head->GetEffect()->GetEmitor(first->emitter));
    pipeline->InsertToAmbientSet(mesh);
}

void ParticleSystem::FillBatchMesh(IMesh& mesh, BatchKind kind, VertexBuffer* buffer, uint position, uint count)
{
    static_assert(sizeof mesh.firstMatrix + sizeof mesh.matrixCount + sizeof mesh.weightsPerVertex == 4,
                  "the instance count needs the four bytes from the first matrix");
    mesh.indexBuffer = nullptr;
    mesh.vertexBuffer = buffer;
    mesh.streamOffset = 0;
    mesh.startIndex = 0;
    uint instances = 0;
    if (kind == BatchKind::Point) {
        mesh.primitiveType = POINT_PRIMITIVES;
        mesh.vertexStride = POINT_BYTES;
        mesh.baseVertex = static_cast<int>(position);
        mesh.instanceStreamOffset = 0;
        mesh.vertexCount = static_cast<int>(count);
        mesh.primitiveCount = static_cast<int>(count);
    } else {
        // A billboard is a quad of two triangles, a streak eight corners
        // of six.
        const bool sprite = kind == BatchKind::Sprite;
        const uint triangles = sprite ? 2 : 6;
        mesh.primitiveType = TRIANGLE_PRIMITIVES;
        mesh.vertexStride = sprite ? SPRITE_BYTES : STREAK_BYTES;
        mesh.baseVertex = 0;
        mesh.instanceStreamOffset = position;
        mesh.vertexCount = sprite ? 4 : 8;
        mesh.primitiveCount = static_cast<int>(triangles);
        instances = count / triangles;
    }
    std::memcpy(&mesh.firstMatrix, &instances, sizeof instances);
}

float* ParticleSystem::XRenderPS(float* out, const ParticleEffectInstance* instance, uint emitter,
                                 const BillboardSort& sort)
{
    return WriteEmitor(out, instance, emitter, sort, [](float* o, uint, const Particle& p, float age) {
        return RecordHead(o, p, p.birthPhase, age);
    });
}

float* ParticleSystem::XRenderSprites(float* out, const ParticleEffectInstance* instance, uint emitter,
                                      const BillboardSort& sort)
{
    const EmitorDef& def = *instance->GetEffect()->GetEmitor(emitter);
    const uint stateFlags = instance->GetState(emitter)->flags;
    const bool tiled = def.tileCount && (stateFlags & (EF_RANDFRAME | EF_ANIMONCE | EF_ANIMATED));
    const bool velocityAngle = (def.flags & EF_VELANGLE) != 0;
    if (!tiled && !velocityAngle)
        return WriteEmitor(out, instance, emitter, sort, [](float* o, uint, const Particle& p, float age) {
            o = RecordHead(o, p, p.birthPhase, age);
            *o = p.angle;
            return o + 1;
        });
    return WriteEmitor(out, instance, emitter, sort, [&](float* o, uint slot, const Particle& p, float age) {
        const float tile = tiled ? static_cast<float>(BillboardTile(def, stateFlags, slot, p, age)) : 0.0f;
        o = RecordHead(o, p, tiled ? tile + p.birthPhase : p.birthPhase, age);
        if (velocityAngle) {
            const float* v = p.velocity;
            const float across = v[0] * sort.right.x + v[1] * sort.right.y + v[2] * sort.right.z;
            const float up = v[0] * sort.up.x + v[1] * sort.up.y + v[2] * sort.up.z;
            *o = std::atan2(across, -up);
        } else {
            *o = p.angle;
        }
        return o + 1;
    });
}

float* ParticleSystem::XRenderStreaks(float* out, const ParticleEffectInstance* instance, uint emitter,
                                      const BillboardSort& sort)
{
    return WriteEmitor(out, instance, emitter, sort, [](float* o, uint, const Particle& p, float age) {
        o = RecordHead(o, p, p.birthPhase, age);
        o[0] = p.velocity[0];
        o[1] = p.velocity[1];
        o[2] = p.velocity[2];
        return o + 3;
    });
}

const Vector4& ParticleSystem::RandVector()
{
    const Vector4& v = m_vRandomVector[m_iRandomVector];
    m_iRandomVector = (m_iRandomVector + 1) % NUM_RANDOM_VECTORS;
    return v;
}

Module* CreateParticleSystem()
{
    return new ParticleSystem();
}

namespace {

// The particle system the shell's module table makes.
[[maybe_unused]] const bool g_bParticleSystemMaker = SetModuleMaker(MODULE_PARTICLESYSTEM, []() -> Module* {
    RecordShellModuleCall("ParticleSystem");
    return CreateParticleSystem();
});

} // namespace

} // namespace qlr
