// The world's traces: a moving box or point against entities and terrains,
// line-of-sight tests, position tests and the view-cone entity list.
// Candidates come from walks of the tree into lists that each call owns.
#include <cmath>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_tracebox.h"
#include "world/qlr_world.h"
#include "world/qlr_worldspatial.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

uint World::s_iLineTraces = 0;
uint World::s_iMoveTraces = 0;

namespace {

constexpr float EPS = World::EPSILON;
constexpr uint TFL_PARTIAL_OCCLUDER = 0x100000;
constexpr uint TFL_WATERENTITY = 0x100;

bool IsPoint(const BaseTrace* t) { return (t->flags & TRACE_POINT) != 0; }

// The trace flags that keep an entity out.
bool ExcludedByFlags(uint traceFlags, uint entityFlags)
{
    if ((traceFlags & TRACE_PASSTRANSLUCENT) && (entityFlags & TFL_TRANSLUCENT))
        return true;
    return (entityFlags & TFL_WATERENTITY) && !(traceFlags & TRACE_WATER);
}

// The answer of ClipToEntity when the entity does not clip the trace.
bool Missed(BaseTrace* trace)
{
    trace->fraction = 1.0f;
    return true;
}

// A six-sided brush for one entity box, owned by the call that makes it.
struct BoxBrush {
    MPlane planes[6];
    MBrushSide sides[6];
    MBrush brush;

    BoxBrush(const MShader* shader, const AAB& box, const Matrix43* m)
    {
        for (int k = 0; k < 3; ++k) {
            if (m) {
                const Vector3& axis = m->m[k];
                const float at = Vector3::Dot(axis, m->m[3]);
                planes[k] = MPlane(axis, at + box.max[k], 0);
                planes[k + 3] = MPlane(axis * -1.0f, -at - box.min[k], 0);
            } else {
                Vector3 n(0, 0, 0);
                n[k] = 1.0f;
                planes[k] = MPlane(n, box.max[k], 0x80000000u | static_cast<uint>(4 * k));
                n[k] = -1.0f;
                planes[k + 3] = MPlane(n, -box.min[k], 0x80000000u | static_cast<uint>(4 * k));
            }
        }
        for (int i = 0; i < 6; ++i)
            sides[i].plane = &planes[i];
        brush.sides = sides;
        brush.numSides = 6;
        brush.flags = 1;
        brush.shader = const_cast<MShader*>(shader);
    }
};

// Adds the leaf's terrains the trace's path meets, each once per trace.
// A trace against a terrain: the terrain clips the move of the trace's
// lowest point (the moving box's bottom). False when the terrain stops the
// move; the trace then holds the contact.
bool TraceTerrainGround(const Terrain* terrain, BaseTrace* trace)
{
    TerrainTrace move;
    const Vector3 bottom(0.0f, 0.0f, trace->mins.z);
    move.start = trace->start + bottom;
    move.end = trace->end + bottom;
    if (terrain->Trace(&move))
        return true;
    trace->fraction = move.fraction;
    trace->contents = C_SOLID;
    trace->surfaceFlags = move.surface;
    trace->material = move.material;
    trace->plane = move.plane;
    return false;
}

// Whether the terrain blocks the line between two world points.
bool IsTerrainBetween(const Terrain* terrain, const Vector3& from, const Vector3& to)
{
    IntersectedTriangle result;
    return terrain->IsPointVisibleWC(from, to, result, 0) == TERRVIS_HIDDEN;
}

void TestInLeaf(const MLeaf* leaf, const BaseTrace* trace, Array<Terrain*>& terrains)
{
    for (uint i = 0; i < leaf->objects.Count(); ++i) {
        if (leaf->objects[i].kind != LOBJ_TERRAIN)
            continue;
        Terrain* terrain = static_cast<TerrainBlock*>(leaf->objects[i].object)->GetTerrain();
        if (!terrain || !terrain->SetTraceCount(trace->stamp))
            continue;
        Entity* owner = Entity::From(terrain->GetEntity());
        if (!owner || owner == trace->entity || !(owner->GetFlags() & TFL_SOLID))
            continue;
        if (TraceTouchesBox(trace, terrain->GetBoundingBox()))
            terrains.Insert(terrain);
    }
}

} // namespace

// The tree walk of TraceMove over fractions of the move.
struct TraceWalk {
    MTrace* trace;
    Vector3 ext;
    Array<Entity*>& entities;
    Array<Terrain*>& terrains;

    void Gather(Entity* e)
    {
        const uint f = e->GetFlags();
        if (e == trace->entity || !(f & TFL_SOLID) || !(f & trace->entityMask))
            return;
        if (!e->SetTraceCount(trace->stamp))
            return;
        if (ExcludedByFlags(trace->flags, f))
            return;
        if ((trace->flags & TRACE_ONLY_PHYSICS) && !e->GetPhysics())
            return;
        if (trace->Filter(e))
            entities.Insert(e);
    }

    void Leaf(MLeaf* leaf, const Vector3& p0, const Vector3& p1)
    {
        if (trace->flags & TRACE_WORLD)
            TestInLeaf(leaf, trace, terrains);
        if (!(trace->flags & TRACE_ENTS))
            return;
        if (leaf->statics && SegmentMeetsBox(p0, p1, leaf->statics->bounds.min, leaf->statics->bounds.max))
            for (uint i = 0; leaf->statics && i < leaf->statics->entities.Count(); ++i)
                Gather(leaf->statics->entities[i]);
        for (uint i = 0; leaf->dynamics && i < leaf->dynamics->entities.Count(); ++i)
            Gather(leaf->dynamics->entities[i]);
    }

    void Walk(_WNode* node, float f0, float f1, Vector3 p0, Vector3 p1)
    {
        const bool point = IsPoint(trace);
        while (node && !node->IsLeaf()) {
            if (f0 >= trace->fraction)
                return;
            auto* n = static_cast<MNode*>(node);
            const int a = static_cast<int>(n->axis);
            const float e = point ? 0.0f : ext[a];
            const float s0 = p0[a] - n->distance;
            const float s1 = p1[a] - n->distance;
            if (point ? (s0 >= -EPS && s1 >= -EPS) : (s0 > e && s1 > e)) {
                node = n->children[0];
                continue;
            }
            if (point ? (s0 < EPS && s1 < EPS) : (s0 < -e && s1 < -e)) {
                node = n->children[1];
                continue;
            }
            const BevelSplit s = SplitBeveled(s0, s1, e);
            const Vector3 d = p1 - p0;
            Walk(n->children[s.nearChild], f0, f0 + (f1 - f0) * s.f1, p0, p0 + d * s.f1);
            node = n->children[s.nearChild ^ 1];
            f0 = f0 + (f1 - f0) * s.f2;
            p0 = p0 + d * s.f2;
        }
        if (node && f0 < trace->fraction)
            Leaf(static_cast<MLeaf*>(node), p0, p1);
    }
};

const MShader* World::GetClipShader() const
{
    static const MShader s_Solid{nullptr, 0, C_SOLID};
    if (m_Model.GetNumModels() && m_Model.GetModel(0)->GetNumShaders())
        return m_Model.GetModel(0)->GetShaders();
    return &s_Solid;
}

bool World::ClipToEntity(Entity* entity, BaseTrace* trace)
{
    VObjectInstance* instance = entity->GetInstance();
    trace->allSolid = trace->startSolid = 0;
    // Water traces meet entities flagged for water through their visual
    // object; other line traces meet a body through its controller (box
    // traces never do).
    const bool visual = (trace->flags & TRACE_WATER) && (entity->GetFlags() & TFL_WATERENTITY) && instance;
    if (PhysicsController* physics = entity->GetPhysics(); physics && (trace->flags & TRACE_LINE) && !visual) {
        return physics->TraceMove(trace) ? false : Missed(trace);
    }
    VObject* object = instance ? instance->GetVObject() : nullptr;
    if (!object)
        return Missed(trace);
    const int clipped = WorldVisual::Of(object)->ClipMovement(entity, trace);
    if (clipped == 1) {
        trace->hitEntity = entity;
        return false;
    }
    if (clipped != 0)
        return Missed(trace);
    // The object leaves clipping to its box: oriented by the entity's
    // matrix when that rotates, else moved to the entity's position.
    const Matrix43& m = entity->IGetMatrix();
    const AAB& local = object->GetBoundingBox();
    const bool rotated = MatrixRotates(m);
    const AAB placed = rotated ? local : AAB(local.min + m.m[3], local.max + m.m[3]);
    const BoxBrush box(GetClipShader(), placed, rotated ? &m : nullptr);
    if (ClipBoxToBrush(trace, &box.brush, nullptr))
        return Missed(trace);
    if (object->GetNumMaterials()) {
        Material* material = AsMaterial(object->GetMaterial(instance->GetSkinIndex(), 0));
        trace->material = material;
        trace->surfaceFlags = material ? material->GetFlags() : 0;
    }
    trace->hitEntity = entity;
    return false;
}

bool World::TraceMove(_WNode* node, const Vector3& start, const Vector3& end, MTrace* trace)
{
    GetMutex().Lock();
    Array<Entity*> entities;
    Array<Terrain*> terrains;
    trace->fraction = 1.0f;
    trace->contents = 0;
    trace->startSolid = trace->allSolid = 0;
    trace->surfaceFlags = 0;
    trace->material = nullptr;
    trace->bone = -1;
    trace->plane = MPlane();
    trace->hitEntity = GetWorldEntity();
    ++s_iMoveTraces;
    trace->stamp = GetNextTraceCount();

    const Vector3 zero(0, 0, 0);
    if (trace->mins == zero && trace->maxs == zero)
        trace->flags |= TRACE_POINT;
    const bool point = IsPoint(trace);
    trace->start = start;
    trace->end = end;
    const Vector3 delta = end - start;
    trace->length = delta.Length();
    trace->direction = trace->length != 0.0f ? delta * (1.0f / trace->length) : zero;
    Vector3 ext = zero;
    if (!point)
        for (int k = 0; k < 3; ++k)
            ext[k] = std::max(-trace->mins[k], trace->maxs[k]);

    if (_WNode* root = node ? node : GetRootNode()) {
        TraceWalk walk{trace, ext, entities, terrains};
        walk.Walk(root, 0.0f, 1.0f, start, end);
    }

    for (Terrain* terrain : terrains) {
        if (!TraceTouchesBox(trace, terrain->GetBoundingBox()))
            continue;
        BaseTrace copy = *trace;
        if (TraceTerrainGround(terrain, &copy) || copy.fraction >= trace->fraction)
            continue;
        trace->fraction = copy.fraction;
        trace->contents = copy.contents;
        trace->surfaceFlags = copy.surfaceFlags;
        trace->material = copy.material;
        trace->plane = copy.plane;
        trace->planeValue = copy.planeValue;
        trace->hitEntity = Entity::From(terrain->GetEntity());
    }

    if (trace->fraction > 0.0f) {
        const Vector3 reach = start + delta * trace->fraction;
        const AAB box(start + trace->mins, start + trace->maxs);
        for (Entity* e : entities) {
            const AAB& eb = e->GetBBox();
            if (point ? !SegmentMeetsBox(start, reach, eb.min, eb.max) : !IntersectionAABBSweep(eb, box, reach - start))
                continue;
            BaseTrace copy = *trace;
            VObjectInstance* instance = e->GetInstance();
            int result = 0;
            if (instance && instance->GetVObject() && (instance->GetFlags() & 0x60) == 0x60)
                result = WorldVisual::Of(instance->GetVObject())->ClipMovement(e, &copy);
            if (result == 1) {
                const uchar solid = trace->startSolid | copy.startSolid;
                static_cast<BaseTrace&>(*trace) = copy;
                trace->startSolid = solid;
                trace->hitEntity = e;
                continue;
            }
            if (result == 2) {
                trace->startSolid |= copy.startSolid;
                continue;
            }
            if (!ClipToEntity(e, &copy) && copy.fraction < trace->fraction) {
                static_cast<BaseTrace&>(*trace) = copy;
                trace->hitEntity = e;
            } else {
                trace->startSolid |= copy.startSolid;
            }
        }
    }

    // The water plane, for traces that ask for it (a world without one
    // answers no hit).
    if (Entity* world = GetWorldEntity(); world && (world->GetFlags() & TFL_SOLID) && (trace->flags & TRACE_WATER))
        TraceWaterSurface(start, end, trace);

    bool hit = true;
    if (trace->fraction >= 1.0f) {
        trace->fraction = 1.0f;
        trace->end = end;
        hit = false;
    } else {
        trace->end = start + delta * trace->fraction;
    }
    GetMutex().Unlock();
    return hit;
}

namespace {

struct LineWalkState {
    uint flags;
    EntityTraceFilter* filter;
    uint stamp;
    Vector3 start;
    Vector3 end;
    Array<Entity*>& entities;

    void Gather(Entity* e, const Vector3& p0, const Vector3& p1)
    {
        const uint f = e->GetFlags();
        const bool counts =
            (f & TFL_SOLID) || ((flags & TRACE_TRANSPARENT_OCCLUDERS) && (f & TFL_PARTIAL_OCCLUDER));
        if (!counts || !e->SetTraceCount(stamp) || ExcludedByFlags(flags, f))
            return;
        if (!SegmentMeetsBox(p0, p1, e->GetBBox().min, e->GetBBox().max))
            return;
        if (!filter || filter->Filter(e))
            entities.Insert(e);
    }

    // False when a terrain lies between the trace's points.
    bool Leaf(MLeaf* leaf, const Vector3& p0, const Vector3& p1)
    {
        if (flags & TRACE_ENTS) {
            for (uint i = 0; leaf->statics && i < leaf->statics->entities.Count(); ++i)
                Gather(leaf->statics->entities[i], p0, p1);
            for (uint i = 0; leaf->dynamics && i < leaf->dynamics->entities.Count(); ++i)
                Gather(leaf->dynamics->entities[i], p0, p1);
        }
        if (flags & TRACE_WORLD) {
            for (uint i = 0; i < leaf->objects.Count(); ++i) {
                if (leaf->objects[i].kind != LOBJ_TERRAIN)
                    continue;
                Terrain* terrain = static_cast<TerrainBlock*>(leaf->objects[i].object)->GetTerrain();
                if (!terrain || !terrain->SetTraceCount(stamp))
                    continue;
                Entity* owner = Entity::From(terrain->GetEntity());
                if (!owner || !(owner->GetFlags() & TFL_SOLID))
                    continue;
                const AAB& tb = terrain->GetBoundingBox();
                if (SegmentMeetsBox(start, end, tb.min, tb.max) &&
                    IsTerrainBetween(terrain, start, end))
                    return false;
            }
        }
        return true;
    }

    bool Walk(_WNode* node, Vector3 p0, const Vector3& p1)
    {
        while (node && !node->IsLeaf()) {
            auto* n = static_cast<MNode*>(node);
            const int a = static_cast<int>(n->axis);
            const float b = p0[a] - n->distance;
            const float e = p1[a] - n->distance;
            if (b >= -EPS && e >= -EPS) {
                node = n->children[0];
            } else if (b < EPS && e < EPS) {
                node = n->children[1];
            } else {
                const Vector3 p = p0 + (p1 - p0) * (b / (b - e));
                const int first = b < 0.0f ? 1 : 0;
                if (!Walk(n->children[first], p0, p))
                    return false;
                node = n->children[first ^ 1];
                p0 = p;
            }
        }
        return node ? Leaf(static_cast<MLeaf*>(node), p0, p1) : true;
    }
};

} // namespace

bool World::TraceLine(_WNode* node, const Vector3& start, const Vector3& end, uint flags, EntityTraceFilter* filter,
                      float* occlusion, uint value)
{
    ++s_iLineTraces;
    const uint stamp = GetNextTraceCount();
    _WNode* root = node ? node : GetRootNode();
    Array<Entity*> entities;
    float sum = 0.0f;
    if (!occlusion)
        flags &= ~TRACE_TRANSPARENT_OCCLUDERS;
    if (root) {
        LineWalkState walk{flags, filter, stamp, start, end, entities};
        if (!walk.Walk(root, start, end))
            return false;
    }
    const float length = (end - start).Length();
    for (Entity* e : entities) {
        if (PhysicsController* body = e->GetPhysics())
            if (body->Intersects(start, end, value))
                return false;
        if ((flags & TRACE_TRANSPARENT_OCCLUDERS) && (e->GetFlags() & TFL_PARTIAL_OCCLUDER)) {
            VObjectInstance* instance = e->GetInstance();
            if (instance && instance->GetVObject())
                sum += WorldVisual::Of(instance->GetVObject())->TraceOccluders(e, start, end, length);
        }
    }
    if (occlusion)
        *occlusion = sum;
    return true;
}

namespace {

// The leaf side of TraceBox and TracePosition.
class BoxTraceIterator : public SceneIterator {
public:
    BoxTraceIterator(World* world, MTrace* trace, Array<Terrain*>& terrains, bool (*clip)(World*, Entity*, MTrace*))
        : m_pWorld(world), m_pTrace(trace), m_Terrains(terrains), m_pClip(clip)
    {
    }
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        TestInLeaf(leaf, m_pTrace, m_Terrains);
        if (!(m_pTrace->flags & TRACE_ENTS))
            return true;
        for (uint i = 0; leaf->statics && i < leaf->statics->entities.Count(); ++i) {
            Entity* e = leaf->statics->entities[i];
            const uint f = e->GetFlags();
            if (e == m_pTrace->entity || !(f & TFL_SOLID) || (f & TFL_TRIGGER))
                continue;
            if (!m_pClip(m_pWorld, e, m_pTrace)) {
                m_pTrace->hitEntity = e;
                return false;
            }
        }
        return true;
    }

private:
    World* m_pWorld;
    MTrace* m_pTrace;
    Array<Terrain*>& m_Terrains;
    bool (*m_pClip)(World*, Entity*, MTrace*);
};

} // namespace

bool World::ClipBBoxToEntity(Entity* entity, MTrace* trace)
{
    if (!entity->SetTraceCount(trace->stamp))
        return true;
    VObjectInstance* instance = entity->GetInstance();
    if (!instance || !TraceTouchesBox(trace, entity->GetBBox()))
        return true;
    if (VObject* object = instance->GetVObject()) {
        const int result = WorldVisual::Of(object)->ClipBox(entity, trace);
        if (result == 1)
            return false;
        if (result == 2)
            return true;
    }
    const Matrix43& m = entity->IGetMatrix();
    const AAB local = instance->ComputeLocalBoundBox(m, 0);
    if (!MatrixRotates(m)) {
        const BoxBrush box(GetClipShader(), AAB(local.min + m.m[3], local.max + m.m[3]), nullptr);
        return TestBoxInBrush(&box.brush, trace);
    }
    const BoxBrush box(GetClipShader(), local, &m);
    return TestBoxInBrush(&box.brush, trace);
}

bool World::TraceBox(_WNode*, const Vector3& position, const AAB& box, MTrace* trace)
{
    Array<Terrain*> terrains;
    trace->stamp = GetNextTraceCount();
    trace->hitEntity = GetWorldEntity();
    trace->start = trace->end = position;
    trace->mins = box.min;
    trace->maxs = box.max;
    trace->entity = nullptr;
    trace->fraction = 1.0f;
    trace->entityMask = TFL_SOLID;
    if (!GetRootNode())
        return true;
    const AAB placed(position + box.min, position + box.max);
    BoxTraceIterator it(this, trace, terrains,
                        [](World* w, Entity* e, MTrace* t) { return w->ClipBBoxToEntity(e, t); });
    if (!QuerySceneByAABB(nullptr, placed, &it))
        return false;
    for (Terrain* terrain : terrains) {
        if (!TraceTouchesBox(trace, terrain->GetBoundingBox()) || !terrain->_OBBIntersection(placed, nullptr, nullptr))
            continue;
        trace->fraction = 0.0f;
        trace->contents = C_SOLID;
        trace->material = nullptr;
        trace->plane = MPlane();
        trace->hitEntity = Entity::From(terrain->GetEntity());
        return false;
    }
    return true;
}

bool World::TracePosition(Entity* entity, uint value)
{
    MTrace trace;
    trace.entity = entity;
    trace.start = trace.end = entity->GetOrigin();
    AAB box(0, 0, 0, 0, 0, 0);
    if (VObjectInstance* instance = entity->GetInstance())
        if (VObject* object = instance->GetVObject())
            box = object->GetOriginalBoundingBox();
    trace.mins = box.min;
    trace.maxs = box.max;
    trace.entityMask = TFL_SOLID;
    trace.fraction = 1.0f;
    trace.flags = value;
    trace.hitEntity = GetWorldEntity();
    trace.stamp = GetNextTraceCount();
    if (!GetRootNode())
        return true;
    const Vector3 grow(4, 4, 4);
    const AAB placed(trace.start + box.min - grow, trace.start + box.max + grow);
    Array<Terrain*> terrains;
    BoxTraceIterator it(this, &trace, terrains,
                        [](World* w, Entity* e, MTrace* t) { return w->ClipBBoxToEntity(e, t); });
    return QuerySceneByAABB(nullptr, placed, &it);
}

bool World::P2PTest(const Vector3& a, const Vector3& b, uint flags)
{
    if ((flags & TRACE_VISTEST) && m_Model.HasVisibilityData())
        return false;
    if (flags & TRACE_NOTRACE)
        return true;
    return TraceLine(nullptr, a, b, flags, nullptr, nullptr, 0xFFFFFFFFu);
}

uint World::VisEntities(const Vector3& eye, const Vector3& direction, float angle, float distance, Entity** out,
                        uint capacity, uint required)
{
    Vector3 dir = direction;
    const float len = dir.Length();
    if (len != 0.0f)
        dir = dir * (1.0f / len);
    const uint stamp = GetNextTraceCount();
    const float h = angle * 0.5f * 3.14159265358979f / 180.0f;
    const float sinH = std::sin(h);
    const float cosH = std::cos(h);
    uint count = 0;
    for (CLink* at = m_EntityList.next; at != &m_EntityList && count < capacity; at = at->next) {
        Entity* e = Entity::FromEntityChain(at);
        const uint f = e->GetFlags();
        if (!e->GetSceneTreeLink() || (f & 0x80000000u) || (f & required) != required || !e->SetTraceCount(stamp))
            continue;
        const AAB& box = e->GetBBox();
        const Vector3 c = (box.min + box.max) * 0.5f - eye;
        const float c2 = Vector3::Dot(c, c);
        if (c2 > distance * distance)
            continue;
        if (angle >= 0.0f) {
            const float r = (box.max - box.min).Length() * 0.5f;
            const float k = sinH != 0.0f ? r / sinH : 0.0f;
            const Vector3 q = c + dir * k;
            const float qd = Vector3::Dot(q, dir);
            if (qd <= 0.0f || Vector3::Dot(q, q) * cosH * cosH > qd * qd)
                continue;
            const float t = -Vector3::Dot(c, dir);
            if (t > 0.0f && !(c2 * sinH * sinH > t * t || c2 <= r * r))
                continue;
        }
        out[count++] = e;
    }
    return count;
}

} // namespace qlr
