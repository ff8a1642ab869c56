#include "world/qlr_world.h"

#include <cmath>
#include <cstdlib>

#include "math/qlr_intersection.h"
#include "render/qlr_texture.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_particlesystembase.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

namespace {


Entity* TopOf(Entity* entity)
{
    while (Entity* parent = entity->GetParent())
        entity = parent;
    return entity;
}

void UpdateTop(Entity* entity)
{
    if (entity->GetFlags() & TFL_UPDATE)
        TopOf(entity)->r_Update(nullptr);
}

} // namespace

World::World() : m_Model(this) { ClipBrush::Init(); }

World::~World()
{
    SetCurrent();
    m_Model.Cleanup();
    BaseWorld::Cleanup();
    Unload();
    ReleaseEnvMaps();
    if (m_pCurrent == this)
        MakeCurrent(nullptr);
}

void World::ReleaseEnvMaps()
{
    for (MEnvMap* map : m_EnvMaps) {
        if (map->texture)
            map->texture->Release();
        delete map;
    }
    m_EnvMaps.Clear();
    m_EnvMaps.SetCapacity(0);
}

bool World::Create(CStr name, const AAB& bounds, const Vector3& minCell, uint params,
                   const Array<BSPCreateObstacleInfo>* obstacles, bool createPhysics)
{
    return Create(name, bounds, minCell, params, obstacles ? obstacles->GetData() : nullptr,
                  obstacles ? obstacles->Count() : 0, createPhysics);
}

bool World::Create(CStr name, const AAB& bounds, const Vector3& minCell, uint params,
                   const BSPCreateObstacleInfo* obstacles, uint numObstacles, bool createPhysics)
{
    SetName(name.cstr() ? name.cstr() : "");
    BaseWorld* previous = m_pCurrent;
    SetCurrent();
    if (createPhysics && !GetPhysics())
        if (PhysicsManager* physics = PhysicsManager::GetEngineManager())
            SetPhysics(physics->CreatePhysicsWorld(CStr("")));
    m_BoundBox = bounds;
    // Built again: nothing may keep pointing into the old tree. Entities
    // leave it (and link again at their next update); maps find their leaf
    // in the new one.
    for (CLink* at = m_EntityList.next; at != &m_EntityList; at = at->next) {
        Entity* entity = Entity::FromEntityChain(at);
        if (entity->GetSceneTreeLink()) {
            Unlink(entity, true);
            entity->DirtyFlags(TFL_RELINK);
        }
    }
    m_Model.Create(bounds, minCell, params, obstacles, numObstacles);
    for (MEnvMap* map : m_EnvMaps)
        map->leaf = m_Model.FindPointLeaf(nullptr, map->position);
    for (StaticLight* light : m_StaticLights)
        Link(light);
    // Terrains kept from before go into the new leaves.
    for (Terrain* terrain : m_Terrains)
        terrain->LinkToBSP();
    if (previous && previous != this)
        MakeCurrent(previous);
    return true;
}

void World::Cleanup()
{
    SetCurrent();
    m_Model.Cleanup();
    BaseWorld::Cleanup();
}

VObject* World::GetInternalObject(CStr name)
{
    const char* text = name.cstr();
    if (!text || !*text)
        return nullptr;
    const long number = std::atol(text + 1);
    if (static_cast<unsigned long>(number) >= m_Model.GetNumModels())
        return nullptr;
    return m_Model.GetModel(static_cast<uint>(number));
}

// ---------------------------------------------------------------------------
// Links

void World::Link(Entity* entity, const AAB& box) { m_Model.Link(entity, box, GetNextTraceCount()); }

void World::Unlink(Entity* entity, bool freeLink)
{
    if (!entity->GetSceneTreeLink())
        return;
    m_Model.Unlink(entity);
    if (freeLink)
        FreeSceneLink(entity);
}

void World::AllocSceneLink(Entity* entity)
{
    SceneTreeLink* link;
    if (entity->GetFlags() & TFL_STATIC)
        link = new StaticSceneLink();
    else
        link = new DynamicSceneLink();
    if (!link)
        return;
    link->entity = entity;
    entity->SetSceneTreeLink(link);
}

void World::FreeSceneLink(Entity* entity)
{
    SceneTreeLink* link = entity->GetSceneTreeLink();
    if (!link)
        return;
    if (entity->GetFlags() & TFL_STATIC) {
        auto* slink = static_cast<StaticSceneLink*>(link);
        MemoryManager::Free(slink->indices);
        delete slink;
    } else {
        delete static_cast<DynamicSceneLink*>(link);
    }
    entity->SetSceneTreeLink(nullptr);
}

void World::UpdateEntity(Entity* entity)
{
    if (!(entity->GetFlags() & TFL_STATIC))
        return;
    entity->DirtyFlags(TFL_RELINK);
    if (!entity->IsDeleted())
        UpdateTop(entity);
}

// ---------------------------------------------------------------------------
// The frame

void World::SendEvent(Entity* entity, Entity* other, uint bit)
{
    if (!(entity->GetEventMask() & bit) || entity->IsDeleted() || (other && other->IsDeleted()))
        return;
    entity->_ThrowEvent(other, bit, reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetFrameCount())));
}

void World::InternalUpdateEntities()
{
    FreeDeletedEntities();
    const float slice = static_cast<float>(GetTimeSlice());
    if (ParticleSystemBase* particles = ParticleSystemBase::GetCurrent())
        particles->BeginSimulation(this);
    Entity* worldEntity = GetWorldEntity();

    // Ticks: however many intervals passed, one tick.
    for (uint i = 0; i < m_Ticks.Count(); ++i) {
        TickRecord& tick = m_Ticks[i];
        if (tick.entity->IsDeleted())
            continue;
        tick.elapsed += slice;
        if (tick.elapsed >= tick.interval) {
            // A zero interval ticks every frame without dividing by it.
            if (tick.interval > 0.0f)
                tick.elapsed -= tick.interval * std::floor(tick.elapsed / tick.interval);
            else
                tick.elapsed = 0.0f;
            SendEvent(tick.entity, worldEntity, EV_TICK);
        }
    }

    // The entities whose post-frame event waits for the physics step.
    ScratchArray<Entity*>& scratch = ScratchArray<Entity*>::Get();
    ScratchUse<Entity*> use(scratch);
    Array<Entity*>& post = scratch.items;
    post.Clear();
    // The count is read again each time: entities added here behind the
    // current one are visited in this pass.
    std::uint64_t visited = 0;
    for (uint i = 0; i < GetNumActiveEntities(); i = NextActive(i, visited)) {
        Entity* entity = GetActiveEntity(i);
        visited = m_ActiveSet.EntryAt(i).order;
        if (entity->IsDeleted())
            continue;
        if (!entity->GetPhysics()) {
            UpdateTop(entity);
            SendEvent(entity, worldEntity, EV_FRAME);
            if (entity->IsDeleted())
                continue;
            if ((entity->GetEventMask() & EV_POSTFRAME) && entity != worldEntity)
                post.Insert(entity);
            else
                UpdateTop(entity);
        } else {
            SendEvent(entity, worldEntity, EV_FRAME);
            if (entity->IsDeleted() || entity == worldEntity)
                continue;
            if (entity->GetPhysics()->IsActive() || (entity->GetFlags() & TFL_UPDATE) ||
                (entity->GetEventMask() & EV_POSTFRAME))
                post.Insert(entity);
        }
    }
    if (PhysicsWorld* physics = GetPhysics())
        physics->Advance(slice);
    if (worldEntity) {
        UpdateTop(worldEntity);
        if (!worldEntity->IsDeleted())
            SendEvent(worldEntity, worldEntity, EV_POSTFRAME);
    }
    if (ParticleSystemBase* particles = ParticleSystemBase::GetCurrent())
        particles->EndSimulation(this);
    for (uint i = 0; i < post.Count(); ++i) {
        Entity* entity = post[i];
        if (entity->IsDeleted() || entity->GetParent())
            continue;
        UpdateTop(entity);
        SendEvent(entity, worldEntity, EV_POSTFRAME);
    }
    post.Clear();
    FreeDeletedEntities();
}

uint World::NextActive(uint i, std::uint64_t visited) const
{
    // The active set is in the order the entities were made: an entity
    // added or removed before the visited one shifts it, and the walk goes
    // on from wherever it now is (so no entity gets its events twice in one
    // pass). The visited entity is known by its place in that order, as
    // its events may have freed it.
    if (i < GetNumActiveEntities() && m_ActiveSet.EntryAt(i).order == visited)
        return i + 1;
    return m_ActiveSet.LowerBound(visited + 1);
}

void World::UpdateEntities()
{
    FreeDeletedEntities();
    PrepareActiveWindEmitters();
    std::uint64_t visited = 0;
    for (uint i = 0; i < GetNumActiveEntities(); i = NextActive(i, visited)) {
        Entity* entity = GetActiveEntity(i);
        visited = m_ActiveSet.EntryAt(i).order;
        if (!entity->IsDeleted())
            UpdateTop(entity);
    }
    FreeDeletedEntities();
}

bool World::Play(double slice, double time)
{
    SetCurrent();
    if (ScriptFrameHook hook = GetScriptFrameHook())
        hook(this);
    Entity* worldEntity = GetWorldEntity();
    if (worldEntity && (worldEntity->GetEventMask() & EV_WORLDPROCESS) && !worldEntity->IsDeleted())
        SendEvent(worldEntity, worldEntity, EV_WORLDPROCESS);
    m_Model.UpdatePVS(GetListenerCamera(), GetCurrentCameraPosition());
    PrepareActiveWindEmitters();
    const double clamped = UpdateTimer(slice, time);
    if (ScriptFrameHook hook = GetScriptFrameHook())
        hook(this);
    InternalUpdateEntities();
    if (!IsEditMode()) {
        if (ScriptContext* context = ScriptContext::m_pCurrent)
            context->ProcessThreads(static_cast<float>(clamped * 100.0), GetThreadKey());
    }
    ProcessDecals(static_cast<float>(clamped));
    m_pCurrent = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Static and dynamic lights

void World::Link(StaticLight* light) { m_Model.Link(light, GetNextTraceCount()); }

void World::Unlink(StaticLight* light)
{
    for (LightInteraction* node = light->GetInteractions(); node; node = node->nextInLight)
        if (node->instance)
            node->instance->MakeInteractionsDirty();
    m_Model.Unlink(light, GetNextTraceCount());
}

namespace {

class LightInteractionFinder : public SceneIterator {
public:
    LightInteractionFinder(Entity* entity, uint stamp) : m_pEntity(entity), m_iStamp(stamp) {}
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        const AAB& box = m_pEntity->GetBBox();
        const AAB& b = leaf->bounds;
        if (box.min.x > b.max.x || box.max.x < b.min.x || box.min.y > b.max.y || box.max.y < b.min.y ||
            box.min.z > b.max.z || box.max.z < b.min.z)
            return true;
        for (uint i = 0; i < leaf->objects.Count(); ++i) {
            if (leaf->objects[i].kind != LOBJ_SLIGHT)
                continue;
            auto* light = static_cast<StaticLight*>(leaf->objects[i].object);
            if (light->word == m_iStamp)
                continue;
            light->word = m_iStamp;
            if ((light->type == LT_POINT || light->type == LT_SPOT) &&
                !IntersectionSphereAABB(light->position, double(light->range) * light->range, box.min, box.max))
                continue;
            VObjectInstance* instance = m_pEntity->GetInstance();
            if (instance)
                LightInteraction::Create(light, light->interactions, instance, instance->InteractionHead());
        }
        return true;
    }

private:
    Entity* m_pEntity;
    uint m_iStamp;
};

} // namespace

void World::FindLightInteractions(Entity* entity)
{
    SceneTreeLink* link = entity->GetSceneTreeLink();
    if (!link || !link->top)
        return;
    LightInteractionFinder finder(entity, GetNextLightInteractionCount());
    m_Model.QueryByAABB(link->top, entity->GetBBox(), &finder);
}

void World::GatherDLights(Pipeline* pipeline)
{
    uint seen = 0;
    const ViewFrustum& frustum = pipeline->GetViewFrustum();
    for (uint slot = 0; slot < NUM_DLIGHTS && seen < m_iNumDLights; ++slot) {
        DynamicLight* light = m_DLights[slot];
        if (!light)
            continue;
        ++seen;
        if (light->range <= 0.0f || !light->IsVisibleInCamera(pipeline->GetCamera()))
            continue;
        Entity* owner = light->owner;
        if (owner) {
            const Vector3& o = owner->GetOrigin();
            bool behind = false;
            for (uint p = 0; p < frustum.numPlanes; ++p) {
                const Vector4& plane = frustum.planes[p];
                if (plane.x * o.x + plane.y * o.y + plane.z * o.z - plane.w < -light->range)
                    behind = true;
            }
            if (behind)
                continue;
            const Matrix43 m = owner->IGetNormalizedMatrix();
            light->position = m.m[3];
            if (light->type == LT_SPOT)
                light->direction = m.m[2];
            light->orientation = Matrix34(m);
        }
        const uint mask = 1u << (pipeline->GetNumDLights() & 31);
        if (m_Model.MarkDLight(light, mask, GetFrameCount(), GetNextTraceCount()) && !pipeline->AddDLight(light))
            return;
    }
}

// ---------------------------------------------------------------------------
// Occluders

namespace {

// Merges occluder b into a when they are parallel, touch without a gap of
// more than a unit, and share their extents across the joining axis.
bool MergeOccluder(WorldOccluder* a, WorldOccluder* b)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(1.0f - std::fabs(Vector3::Dot(a->transform.m[k], b->transform.m[k]))) < 0.01f))
            return false;
    const Vector3 delta = b->transform.m[3] - a->transform.m[3];
    float o[3];
    for (int k = 0; k < 3; ++k)
        o[k] = Vector3::Dot(a->transform.m[k], delta);
    bool same[3];
    for (int k = 0; k < 3; ++k) {
        if (!(a->box.min[k] <= b->box.max[k] + o[k] + 1.0f && b->box.min[k] + o[k] - 1.0f <= a->box.max[k]))
            return false;
        same[k] = std::fabs(b->box.min[k] - a->box.min[k]) < 1.0f && std::fabs(b->box.max[k] - a->box.max[k]) < 1.0f;
    }
    const bool alongX = same[1] && same[2] && std::fabs(o[1]) < 1.0f && std::fabs(o[2]) < 1.0f;
    const bool alongYZ = same[0] && std::fabs(o[0]) < 1.0f &&
                         ((same[2] && std::fabs(o[2]) < 1.0f) || (same[1] && std::fabs(o[1]) < 1.0f));
    if (!alongX && !alongYZ)
        return false;
    for (int k = 0; k < 3; ++k) {
        a->box.min[k] = std::min(a->box.min[k], b->box.min[k] + o[k]);
        a->box.max[k] = std::max(a->box.max[k], b->box.max[k] + o[k]);
    }
    b->next = a->next;
    a->next = b;
    return true;
}

class OccluderInserter : public SceneIterator {
public:
    explicit OccluderInserter(WorldOccluder* occluder) : m_pOccluder(occluder) {}
    bool OnNode(_WNode* node) override
    {
        if (!m_pOccluder->startNode)
            m_pOccluder->startNode = node;
        return true;
    }
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        for (uint i = 0; i < leaf->objects.Count(); ++i) {
            if (leaf->objects[i].kind != LOBJ_OCCLUDER)
                continue;
            auto* host = static_cast<WorldOccluder*>(leaf->objects[i].object);
            if (host == m_pOccluder || !MergeOccluder(host, m_pOccluder))
                continue;
            // Whatever else in the leaf now touches the grown box joins it.
            for (bool merged = true; merged;) {
                merged = false;
                for (uint k = 0; k < leaf->objects.Count(); ++k) {
                    if (leaf->objects[k].kind != LOBJ_OCCLUDER)
                        continue;
                    auto* other = static_cast<WorldOccluder*>(leaf->objects[k].object);
                    if (other == host || other == m_pOccluder || !MergeOccluder(host, other))
                        continue;
                    leaf->objects.RemoveAt(k);
                    merged = true;
                    break;
                }
            }
            return true;
        }
        leaf->InsertObject(m_pOccluder, LOBJ_OCCLUDER);
        return true;
    }

private:
    WorldOccluder* m_pOccluder;
};

class OccluderRemover : public SceneIterator {
public:
    explicit OccluderRemover(WorldOccluder* occluder) : m_pOccluder(occluder) {}
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        if (leaf->RemoveObject(m_pOccluder))
            return true;
        for (uint i = 0; i < leaf->objects.Count(); ++i) {
            if (leaf->objects[i].kind != LOBJ_OCCLUDER)
                continue;
            for (auto* o = static_cast<WorldOccluder*>(leaf->objects[i].object); o; o = o->next) {
                if (o->next == m_pOccluder) {
                    o->next = m_pOccluder->next;
                    break;
                }
            }
        }
        return true;
    }

private:
    WorldOccluder* m_pOccluder;
};

} // namespace

WorldOccluder* World::AddOccluder(const Matrix43& transform, const AAB& box)
{
    auto* occluder = new WorldOccluder();
    if (!occluder)
        return nullptr;
    occluder->box = occluder->initialBox = box;
    occluder->transform = transform;
    OccluderInserter inserter(occluder);
    m_Model.QueryByOBB(nullptr, box, transform, &inserter);
    return occluder;
}

void World::RemoveOccluder(WorldOccluder* occluder)
{
    if (!occluder)
        return;
    OccluderRemover remover(occluder);
    m_Model.QueryByOBB(occluder->startNode, occluder->box, occluder->transform, &remover);
    delete occluder;
}

// ---------------------------------------------------------------------------
// Environment maps and wind

uint World::InsertEnvMap(const Vector3& position, Texture* texture)
{
    if (texture)
        texture->AddRef();
    auto* map = new MEnvMap();
    map->position = position;
    map->texture = texture;
    map->leaf = m_Model.FindPointLeaf(nullptr, position);
    const int at = m_EnvMaps.Insert(map);
    if (at < 0) {
        if (texture)
            texture->Release();
        delete map;
        return 0xFFFFFFFFu;
    }
    return static_cast<uint>(at);
}

uint World::FindEnvMapIndex(const Entity*, const Vector3& position)
{
    float best = 1.0737418e13f;
    uint found = 0xFFFFFFFFu;
    for (uint i = 0; i < m_EnvMaps.Count(); ++i) {
        const float d = Vector3::DistanceSq(m_EnvMaps[i]->position, position);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

namespace {

class WindMarker : public SceneIterator {
public:
    WindMarker(uint mask, uint count) : m_iMask(mask), m_iCount(count) {}
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        if (leaf->windStamp == m_iCount) {
            leaf->windMask |= m_iMask;
        } else {
            leaf->windMask = m_iMask;
            leaf->windStamp = m_iCount;
        }
        return true;
    }

private:
    uint m_iMask;
    uint m_iCount;
};

} // namespace

void World::MarkWindEmitter(uint slot, const WindEmitterDesc& desc)
{
    WindMarker marker(1u << (slot & 31), GetWindCount());
    m_Model.QueryBySphere(nullptr, desc.position, desc.radius, &marker);
}

} // namespace qlr
