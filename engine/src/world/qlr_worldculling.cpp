#include "world/qlr_worldculling.h"

#include <algorithm>
#include <cmath>

#include "core/qlr_services.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"

namespace qlr {

namespace {

CullPass s_Pass;

// Kept lists of jobs that could not be allocated (main thread only).
Array<StaticEntityCullJob::Args> s_KeptStatic;
Array<DynamicEntityCullJob::Args> s_KeptDynamic;

// The group end index is 16 bits wide: the list never grows past it.
constexpr uint MAX_VISIBLE = 0xFFFF;

constexpr uint LOW_PLANES = 63;

CThreadManager* CullThread()
{
    EngineService* engine = GetEngineService();
    return engine ? engine->GetThreadManager(0) : nullptr;
}

bool SameGroup(const TVisibleEntity& a, const TVisibleEntity& b)
{
    return a.lod.source == b.lod.source && a.lod.target == b.lod.target;
}

VObject* ModelOf(const TVisibleEntity& v) { return v.entity->GetInstance()->GetVObject(); }
uint SkinOf(const TVisibleEntity& v) { return static_cast<ushort>(v.entity->GetInstance()->GetSkinIndex()); }

// The distance rounded to the nearest integer, halves away from zero, as
// std::lround: a float and one half add exactly in double precision, and
// truncation is the floor of a non-negative sum.
inline int RoundDistance(float g)
{
    if (g >= 0.0f && g < 2147483520.0f)
        return static_cast<int>(static_cast<double>(g) + 0.5);
    return static_cast<int>(std::lround(g));
}

// Steps shared by the jobs and direct callers: distance, draw distance and
// on-screen size, level of detail, the entry. Entities without a visual
// instance or model are not listed: nothing could draw them.
bool Accept(const CullPass& pass, Entity* entity, BaseWorld::EntityCull cull, uint bits, bool sizeTest)
{
    VObjectInstance* instance = entity->GetInstance();
    VObject* model = instance ? instance->GetVObject() : nullptr;
    if (!model)
        return false;
    Array<TVisibleEntity>& visible = pass.world->GetVisibleEntities();
    if (visible.Count() >= MAX_VISIBLE)
        return false;
    const AAB& box = entity->GetBBox();
    const float g = DistanceToBox(pass.eye, box);
    const int D = RoundDistance(g);
    if (model->GetMaxDistance() < D)
        return false;
    const float size = model->GetBoundingSphere() * BaseWorld::m_fRadiusLODScale / (g + 1.0f);
    if (sizeTest && !(instance->GetFlags() & 1u) && size < pass.minSize)
        return false;

    TVisibleEntity entry;
    entry.entity = entity;
    entry.distance = D;
    if (cull == BaseWorld::ENTITY_SHADOW_ONLY) {
        entry.flags = static_cast<ushort>(bits | VISIBLE_SHADOW);
    } else {
        uint flags = bits | VISIBLE_VIEW;
        if (pass.pipeline && g < pass.pipeline->GetMaxShadowCasterDistance())
            flags |= VISIBLE_SHADOW;
        entry.flags = static_cast<ushort>(flags);
    }
    if (pass.recursion <= 1) {
        // A model with a single level has no choice to make: any level
        // gives its coarsest, so neither the parent nor the size is asked.
        uint lod = 0;
        if (model->GetMaxLoadedLOD() != 0) {
            Entity* parent = entity->GetParent();
            VObjectInstance* parentInstance = parent ? parent->GetInstance() : nullptr;
            if (parentInstance && parentInstance->GetVObject() == model)
                lod = parentInstance->GetLOD();
            else
                lod = model->CalculateLOD(size);
        }
        instance->SetLOD(lod, entry.lod, pass.lodTime);
    } else {
        instance->SetLOD(entry.lod, pass.lodTime);
    }
    return visible.Insert(entry) >= 0;
}

// The length up to which std::sort sorts by insertion alone.
constexpr long SORT_BY_INSERTION = 16;

// Sorts the entries from `start` by model, skin and level of detail and
// closes a group at each change and after the last.
void CloseGroups(BaseWorld* world, uint start, uint flags, uint value, bool byModel)
{
    Array<TVisibleEntity>& visible = world->GetVisibleEntities();
    const uint end = visible.Count();
    if (end <= start)
        return;
    TVisibleEntity* first = visible.GetData() + start;
    TVisibleEntity* last = visible.GetData() + end;
    // std::sort puts up to SORT_BY_INSERTION entries in order by insertion
    // alone, which leaves an ordered range as it is: such a range, the
    // common case, is not handed to it.
    auto sort = [first, last](auto less) {
        if (last - first > SORT_BY_INSERTION || !std::is_sorted(first, last, less))
            std::sort(first, last, less);
    };
    if (byModel) {
        sort([](const TVisibleEntity& a, const TVisibleEntity& b) {
            const VObject* ma = ModelOf(a);
            const VObject* mb = ModelOf(b);
            if (ma != mb)
                return std::less<const VObject*>()(ma, mb);
            if (SkinOf(a) != SkinOf(b))
                return SkinOf(a) < SkinOf(b);
            if (a.lod.source != b.lod.source)
                return a.lod.source < b.lod.source;
            return a.lod.target < b.lod.target;
        });
    } else {
        sort([](const TVisibleEntity& a, const TVisibleEntity& b) {
            if (a.lod.source != b.lod.source)
                return a.lod.source < b.lod.source;
            return a.lod.target < b.lod.target;
        });
    }
    for (uint i = start + 1; i <= end; ++i) {
        const bool change = i == end || !SameGroup(visible[i - 1], visible[i]) ||
                            (byModel && (ModelOf(visible[i - 1]) != ModelOf(visible[i]) ||
                                         SkinOf(visible[i - 1]) != SkinOf(visible[i])));
        if (change)
            world->AddVisibleGroup(i, flags, value);
    }
}

// How many entities of a list ahead of the one culled are asked into the
// cache: the lists hold pointers to entities and instances spread over the
// heap, and a job is bound by fetching them. The instance is asked for
// once its entity has had time to arrive.
constexpr uint PREFETCH_AHEAD = 16;
constexpr uint PREFETCH_INSTANCE_AHEAD = 8;

// An entity keeps four words (flags, event mask, trace count, render
// frame) and its instance pointer just before its box: the lines from the
// flags to the end of the box.
inline void PrefetchEntity(const Entity* entity)
{
    const char* box = reinterpret_cast<const char*>(&entity->GetBBox());
    __builtin_prefetch(box - 4 * sizeof(uint) - sizeof(void*));
    __builtin_prefetch(box + sizeof(AAB) - 1);
}

// The instance's model, flags, camera mask and level-of-detail state lie
// after its item header and two list links, within 32 bytes.
inline void PrefetchInstance(const Entity* entity)
{
    if (const VObjectInstance* instance = entity->GetInstance()) {
        const char* model = reinterpret_cast<const char*>(instance) + sizeof(BaseItem) + 2 * sizeof(void*);
        __builtin_prefetch(model);
        __builtin_prefetch(model + 31);
    }
}

// Stamps the entity for this pass; false when it is not to be considered
// (hidden, or already seen in another leaf).
bool TakeForPass(const CullPass& pass, Entity* entity)
{
    if (!(entity->GetFlags() & TFL_VISIBLE))
        return false;
    return entity->SetRenderFrame(pass.frame);
}

} // namespace

float ShadowMaxDistance()
{
    const MaterialSystem* materials = GetMaterialSystem();
    return materials ? materials->GetScalar(MV_SHADOW_MAX_DISTANCE) : 6200.0f;
}

float DistanceToBox(const Vector3& p, const AAB& box)
{
    float sq = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float d = 0.0f;
        if (p[k] < box.min[k])
            d = box.min[k] - p[k];
        else if (p[k] > box.max[k])
            d = p[k] - box.max[k];
        sq += d * d;
    }
    return std::sqrt(sq);
}

void PublishCullPass(World* world, Pipeline* pipeline, uint camera)
{
    CullPass pass;
    pass.world = world;
    pass.pipeline = pipeline;
    pass.camera = camera;
    if (world) {
        pass.frame = world->GetFrameCount();
        pass.recursion = world->GetRecursionLevel();
        pass.eye = world->GetCurrentCameraPosition();
    }
    const MaterialSystem* materials = GetMaterialSystem();
    pass.lodTime = materials ? static_cast<uint>(static_cast<int>(materials->GetScalar(MV_TIME) * 1000.0f)) : 0u;
    const float range = ShadowMaxDistance();
    pass.shadowRangeSq = range * range;
    float s = 3.0f;
    if (world && camera < BaseWorld::NUM_CAMERAS) {
        const CameraParams& params = world->GetCamera(camera);
        if (params.m_Type == PROJ_PERSPECTIVE)
            s = 3.0f * std::sin(std::fmin(params.m_fFOV + 30.0f, 90.0f) * 3.14159265f / 180.0f);
    }
    // Without a known target height there is no on-screen size to test.
    const float height = pipeline ? pipeline->GetTargetHeight() : 0.0f;
    pass.minSize = height > 0.0f ? s / height : 0.0f;
    s_Pass = pass;
}

const CullPass& GetCullPass() { return s_Pass; }

BaseWorld::EntityCull World::IsVisible(Pipeline* pipeline, Entity* entity, uint, uint mask, uint* bits)
{
    if (!pipeline || !entity) {
        if (bits)
            *bits = 0;
        return ENTITY_CULLED;
    }
    const AAB& box = entity->GetBBox();
    const ViewFrustum& view = pipeline->GetViewFrustum();
    const uint all = view.GetMask();
    const VObjectInstance* instance = entity->GetInstance();
    uint out = all;
    EntityCull result = ENTITY_VISIBLE;
    if (pipeline->GetDescription().shadowMapSize != 0 && instance && instance->IsShadowCaster()) {
        out = 0;
        if (!(entity->GetFlags() & 0x400u) || (mask & LOW_PLANES)) {
            uint remaining = all;
            if (!pipeline->GetShadowViewFrustum().TestAABBUpdate(box, remaining)) {
                if (bits)
                    *bits = remaining;
                return ENTITY_CULLED;
            }
            out = remaining;
        }
        const uint shadowPlanes = pipeline->GetShadowPlanes();
        uint remaining = shadowPlanes;
        if (shadowPlanes && !view.TestAABBUpdate(box, remaining)) {
            out |= shadowPlanes;
            result = ENTITY_SHADOW_ONLY;
        } else {
            out |= remaining;
        }
    } else if (all) {
        if (!view.TestAABBUpdate(box, out))
            result = ENTITY_CULLED;
    }
    if (bits)
        *bits = out;
    return result;
}

bool World::AddVisibleEntity(Pipeline* pipeline, Entity* entity, EntityCull cull, uint bits, bool sizeTest,
                             uint lodTime, float minSize)
{
    if (!entity)
        return false;
    CullPass pass;
    pass.world = this;
    pass.pipeline = pipeline;
    pass.eye = GetCurrentCameraPosition();
    pass.frame = GetFrameCount();
    pass.recursion = GetRecursionLevel();
    pass.lodTime = lodTime;
    pass.minSize = minSize;
    entity->SetRenderFrame(pass.frame);
    return Accept(pass, entity, cull, bits, sizeTest);
}

void DynamicEntityCullJob::Cull(const Args& args)
{
    const CullPass& pass = s_Pass;
    if (!pass.world || !pass.pipeline || !args.list)
        return;
    World* world = pass.world;
    const uint start = world->GetVisibleEntities().Count();
    bool event = false;
    const Set<Entity*>& entities = args.list->entities;
    const uint count = entities.Count();
    for (uint i = 0; i < count; ++i) {
        if (i + PREFETCH_AHEAD < count)
            PrefetchEntity(entities[i + PREFETCH_AHEAD]);
        if (i + PREFETCH_INSTANCE_AHEAD < count)
            PrefetchInstance(entities[i + PREFETCH_INSTANCE_AHEAD]);
        Entity* entity = entities[i];
        if (!TakeForPass(pass, entity))
            continue;
        uint bits = 0;
        const BaseWorld::EntityCull cull = world->IsVisible(pass.pipeline, entity, pass.camera, args.mask, &bits);
        if (cull < BaseWorld::ENTITY_VISIBLE)
            continue;
        const AAB& box = entity->GetBBox();
        if (cull == BaseWorld::ENTITY_SHADOW_ONLY) {
            const float g = DistanceToBox(pass.eye, box);
            if (g * g > pass.shadowRangeSq)
                continue;
        }
        if (args.refs && !TestBoxAgainstOccluderRefs(box, args.refs, args.numRefs))
            continue;
        if (Accept(pass, entity, cull, bits, true) && (entity->GetEventMask() & EV_VISIBLE))
            event = true;
    }
    CloseGroups(world, start, event ? VGROUP_EVENT : 0u, 0u, true);
}

void StaticEntityCullJob::Cull(const Args& args)
{
    const CullPass& pass = s_Pass;
    if (!pass.world || !pass.pipeline || !args.list)
        return;
    World* world = pass.world;
    Pipeline* pipeline = pass.pipeline;
    const ViewFrustum& view = pipeline->GetViewFrustum();
    const uint shadowPlanes = pipeline->GetShadowPlanes();
    const bool shadows = pipeline->GetDescription().shadowMapSize != 0;

    // Near lists were tested against the shadow-caster frustum on the way
    // down: narrow the entry mask by the view planes the light moved.
    uint mask = args.mask;
    if (args.near) {
        const AAB& box = args.list->bounds;
        const Vector3 c = (box.min + box.max) * 0.5f;
        const Vector3 e = box.max - c;
        uint remaining = args.entryMask & shadowPlanes;
        for (uint i = 0; i < view.GetNumClipPlanes(); ++i) {
            const uint bit = 1u << i;
            if (!(remaining & bit))
                continue;
            const Vector4& p = view.GetClipPlane(static_cast<int>(i));
            const float dist = ViewFrustum::Distance(p, c);
            const float r = Fabs(p.x) * e.x + Fabs(p.y) * e.y + Fabs(p.z) * e.z;
            if (dist + r < 0.0f)
                break;
            if (dist - r > 0.0f)
                remaining &= ~bit;
        }
        mask = remaining | (args.entryMask & ~shadowPlanes);
    }

    StaticEntityList& list = *args.list;
    if (!list.batches.Count())
        list.RebuildBatches();
    const AAB& listBox = list.bounds;
    const float diagonal = (listBox.max - listBox.min).Length();
    const float d = args.distance;
    const float scale = BaseWorld::m_fRadiusLODScale;
    // Shadow casters of a near list are classified against the shadow-caster
    // frustum first.
    const bool shadowPath = args.near && shadows;
    Entity* const* entities = list.entities.GetData();
    const uint count = list.entities.Count();

    uint runStart = 0;
    for (uint r = 0; r < list.batches.Count(); runStart = list.batches[r].end, ++r) {
        const StaticBatch& run = list.batches[r];
        VObject* model = run.object;
        if (!model)
            continue; // entities without a visual instance
        if (model->GetMaxDistance() < static_cast<int>(d))
            continue;
        const float radius = model->GetBoundingSphere() * scale;
        if (!(run.flags & 1u) && radius / (d + 1.0f) < pass.minSize)
            break; // every later run is smaller still
        const bool sizeTest = radius / (d + 1.0f + diagonal) < pass.minSize;

        const uint start = world->GetVisibleEntities().Count();
        bool event = false;
        const uint runEnd = run.end < count ? run.end : count;
        for (uint i = runStart; i < runEnd; ++i) {
            if (i + PREFETCH_AHEAD < count)
                PrefetchEntity(entities[i + PREFETCH_AHEAD]);
            if (i + PREFETCH_INSTANCE_AHEAD < count)
                PrefetchInstance(entities[i + PREFETCH_INSTANCE_AHEAD]);
            Entity* entity = entities[i];
            if (!TakeForPass(pass, entity))
                continue;
            // The instance lives apart from the entity: it is read only for
            // entities that need it to be classified or that pass the box
            // tests. Every test before the listing only rejects, so their
            // order does not change the result.
            VObjectInstance* instance = entity->GetInstance();
            if (!instance)
                continue;
            const AAB& box = entity->GetBBox();
            BaseWorld::EntityCull cull = BaseWorld::ENTITY_VISIBLE;
            uint bits = 0;
            if (shadowPath && instance->IsShadowCaster()) {
                if (args.entryMask & LOW_PLANES) {
                    uint remaining = view.GetMask();
                    if (!pipeline->GetShadowViewFrustum().TestAABBUpdate(box, remaining))
                        continue;
                    bits = remaining;
                }
                // The walk tested the shadow-caster frustum: the planes the
                // light moved are tested against the view in full.
                uint remaining = shadowPlanes;
                if (remaining && !view.TestAABBUpdate(box, remaining)) {
                    cull = BaseWorld::ENTITY_SHADOW_ONLY;
                    bits |= shadowPlanes;
                } else {
                    bits |= remaining;
                }
            } else {
                bits = mask;
                if (bits && !view.TestAABBUpdate(box, bits))
                    continue;
                if (!(args.entryMask & LOW_PLANES))
                    bits = 0;
            }
            if (cull != BaseWorld::ENTITY_SHADOW_ONLY && args.refs &&
                !TestBoxAgainstOccluderRefs(box, args.refs, args.numRefs))
                continue;
            if (!instance->IsVisibleInCamera(pass.camera))
                continue;
            if (entity->GetEventMask() & EV_VISIBLE)
                event = true;
            Accept(pass, entity, cull, bits, sizeTest);
        }
        uint flags = event ? VGROUP_EVENT : 0u;
        uint value = 0;
        if ((run.flags & 0x100u) && (static_cast<int>(d) <= 16000 || args.windMask)) {
            flags |= VGROUP_WIND;
            value = args.windMask;
        }
        CloseGroups(world, start, flags, value, false);
    }
}

void SubmitCullJob(const StaticEntityCullJob::Args& args)
{
    CThreadManager* thread = CullThread();
    if (!thread) {
        StaticEntityCullJob::Cull(args);
        return;
    }
    auto* job = new StaticEntityCullJob(args);
    if (job)
        thread->Submit(job);
    else
        s_KeptStatic.Insert(args);
}

void SubmitCullJob(const DynamicEntityCullJob::Args& args)
{
    CThreadManager* thread = CullThread();
    if (!thread) {
        DynamicEntityCullJob::Cull(args);
        return;
    }
    auto* job = new DynamicEntityCullJob(args);
    if (job)
        thread->Submit(job);
    else
        s_KeptDynamic.Insert(args);
}

void FinishCulling()
{
    if (CThreadManager* thread = CullThread())
        thread->WaitForIdle();
    for (uint i = 0; i < s_KeptStatic.Count(); ++i)
        StaticEntityCullJob::Cull(s_KeptStatic[i]);
    for (uint i = 0; i < s_KeptDynamic.Count(); ++i)
        DynamicEntityCullJob::Cull(s_KeptDynamic[i]);
    s_KeptStatic.Clear();
    s_KeptDynamic.Clear();
}

} // namespace qlr
