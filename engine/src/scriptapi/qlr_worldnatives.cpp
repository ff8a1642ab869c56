// The engine's natives of the world around the entities: the current world
// and its time, entity iteration and named entities, sphere queries, lights,
// camera slots and the land-mark trail parameters.
//
// Scripts name worlds by address, lights and decals by handle (their
// serial, never their address or slot: a light or decal made later where
// one went has another). Every such value is looked up among the live
// objects of its kind first (worlds among those of the world manager,
// lights among the current world's, decals among those the decal manager
// handed out); a value that names nothing does nothing and gives the
// neutral result. Camera indices are checked against the world's table.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_bytecode.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptnative.h"
#include "script/qlr_scriptthread.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "materials/qlr_material.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_decal.h"
#include "world/qlr_decal.h"
#include "world/qlr_entity.h"
#include "world/qlr_landmarkdecal.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_tracecontact.h"
#include "world/qlr_light.h"
#include "world/qlr_world.h"
#include "world/qlr_worldmanager.h"
#include "world/qlr_worldrenderers.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;
using natives::PutVector;

namespace {

BaseWorld* Current()
{
    return BaseWorld::m_pCurrent;
}

// The world a script value names: the current world or one the world
// manager holds; anything else is no world.
BaseWorld* LiveWorld(void* value)
{
    if (!value)
        return nullptr;
    if (value == static_cast<void*>(Current()))
        return Current();
    if (g_pWorldManager) {
        for (uint i = 0; i < g_pWorldManager->GetNumWorlds(); ++i) {
            if (static_cast<void*>(g_pWorldManager->GetWorld(i)) == value)
                return g_pWorldManager->GetWorld(i);
        }
    }
    return nullptr;
}

// The world's handle (a dynamic-light slot 1 to 256 or the address of a
// static light) of the light a script's handle names in the current world,
// or null.
void* LiveLight(const IVariable* word)
{
    BaseWorld* world = Current();
    return world ? world->FindLightHandle(word->p) : nullptr;
}

bool CameraIndex(int camera)
{
    return camera >= 0 && static_cast<uint>(camera) < BaseWorld::NUM_CAMERAS;
}

// Whether argument index may be written back.
bool Writable(uint index)
{
    return IsWritable(ParmDef(index));
}

// The length of the array argument index (0 when it is no array).
uint ArrayLength(uint index)
{
    const Variable* declared = ParmDef(index);
    return declared && declared->IsPtr() ? declared->ArraySize() : 0u;
}

// --- world and entity lookup

void Native_SetCurrentMap(IVariable** args, Variable* result)
{
    BaseWorld* previous = Current();
    if (BaseWorld* world = LiveWorld(args[0]->p))
        world->SetCurrent();
    if (result)
        result->value.SetPtr(previous);
}

float Native_GetWorldTime()
{
    BaseWorld* world = Current();
    return world ? static_cast<float>(world->GetTime()) : 0.0f;
}

void Native_GetNextEntity(IVariable** args, Variable* result)
{
    BaseWorld* world = Current();
    auto* previous = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    // The class filter is a type value; only a class filters.
    const Class* cls = nullptr;
    if (auto* type = static_cast<VarType*>(args[1]->p); type && type->GetVType() == VT_CLASS)
        cls = static_cast<const Class*>(type);
    Entity* next = nullptr;
    if (world && (!previous || previous->GetWorld() == world))
        next = world->GetNextEntity(previous, cls);
    if (result)
        result->value.SetPtr(static_cast<Instance*>(next));
}

int Native_GetNumActiveEntities(Entity* entity)
{
    if (!CheckEntity(entity) || !entity->GetWorld())
        return 0;
    return static_cast<int>(entity->GetWorld()->GetNumActiveEntities());
}

Entity* Native_GetActiveEntity(Entity* entity, int index)
{
    if (!entity || !entity->GetWorld())
        return nullptr;
    BaseWorld* world = entity->GetWorld();
    if (index < 0 || static_cast<uint>(index) >= world->GetNumActiveEntities())
        return nullptr;
    return world->GetActiveEntity(static_cast<uint>(index));
}

void Native_AddNamedEntity(IVariable** args, Variable*)
{
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    const char* name = args[1]->GetString();
    if (!CheckEntity(entity) || !entity->GetWorld() || !name)
        return;
    entity->GetWorld()->InsertNamedEntity(name, entity);
}

int Native_RemoveNamedEntity(Entity* entity, const char* name)
{
    if (!CheckEntity(entity) || !entity->GetWorld() || !name)
        return 0;
    BaseWorld* world = entity->GetWorld();
    const bool held = world->FindNamedEntity(name) == entity;
    world->RemoveNamedEntity(name, entity);
    return held ? 1 : 0;
}

void Native_FindNamedEntity(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    const char* name = args[1]->GetString();
    if (!CheckEntity(entity) || !entity->GetWorld() || !name)
        return;
    if (result)
        result->value.SetPtr(static_cast<Instance*>(entity->GetWorld()->FindNamedEntity(name)));
}

// --- traces

constexpr uint TRACE_ENTS_BIT = 16;
constexpr uint TRACE_WORLD_BIT = 64;

void SetIntGlobal(Variable* global, int value)
{
    if (global)
        global->value.SetInt(value);
}

void Native_TraceLine(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetFloat(1.0f);
    QuellarScriptContext* context = static_cast<QuellarScriptContext*>(ScriptContext::m_pCurrent);
    BaseWorld* world = Current();
    const auto* from = static_cast<const Vector3*>(args[1]->p);
    auto* to = static_cast<Vector3*>(args[2]->p);
    if (!context || !world || !from || !to)
        return;
    MTrace trace;
    trace.value = 2;
    trace.flags = TRACE_WORLD_BIT | TRACE_ENTS_BIT;
    trace.entityMask = 0xFFFFFFFFu;
    trace.fraction = 1.0f;
    if (auto* ignore = static_cast<Entity*>(static_cast<Instance*>(args[0]->p)))
        trace.AddIgnore(ignore);
    const Vector3 start = *from;
    const Vector3 end = *to;
    world->TraceMove(nullptr, start, end, &trace);

    // Outputs declared const or protected keep what they hold.
    if (Writable(2))
        *to = trace.end;
    if (Writable(3))
        args[3]->SetPtr(static_cast<Instance*>(trace.hitEntity));
    if (auto* plane = static_cast<float*>(args[4]->p); plane && Writable(4) && ArrayLength(4) >= 4) {
        plane[0] = trace.plane.normal.x;
        plane[1] = trace.plane.normal.y;
        plane[2] = trace.plane.normal.z;
        plane[3] = trace.plane.dist;
    }
    if (Writable(5))
        args[5]->SetInt(static_cast<int>(trace.contents));
    if (Writable(6))
        args[6]->SetInt(static_cast<int>(trace.surfaceFlags));

    const ScriptAPIGlobals& globals = context->GetAPIGlobals();
    if (globals.traceShader) {
        const char* name = trace.material ? trace.material->GetName() : nullptr;
        if (name && *name)
            StoreText(&globals.traceShader->value, name);
        else
            StoreText(&globals.traceShader->value, context->GetEmptyString());
    }
    SetIntGlobal(globals.traceSurfparm, static_cast<int>(trace.surfaceFlags));
    SetIntGlobal(globals.traceContent, static_cast<int>(trace.contents));
    SetIntGlobal(globals.traceBone, trace.bone < -1 ? -1 : trace.bone);
    if (result)
        result->value.SetFloat(trace.fraction);
}

// A trace whose candidates a script function judges. The function is a
// method of the instance the holder word holds, or (no holder) a global
// function of the module; index counts from 1, 0 lets every entity be hit.
class ScriptTraceFilter : public MTrace {
public:
    ScriptTraceFilter(ScriptModule* module, Instance** holder, uint index)
        : m_pModule(module), m_pHolder(holder), m_iIndex(index)
    {
    }
    bool Filter(Entity* entity) override
    {
        if (IsIgnored(entity))
            return false;
        if (m_iIndex == 0)
            return true;
        ScriptContext* context = Context();
        Funct* function = Function();
        if (!context || !function)
            return false;
        // Arguments: the candidate, then the segment the world is testing.
        const uint count = function->GetNumParameters();
        if (count >= 1) {
            Variable* parameter = function->GetVariable(0);
            if (parameter && parameter->kind == VT_CLASS && !parameter->IsPtr())
                parameter->value.SetPtr(static_cast<Instance*>(entity));
        }
        const Vector3* points[2] = {&start, &end};
        for (uint i = 1; i < 3 && i < count; ++i) {
            Variable* parameter = function->GetVariable(i);
            if (parameter && parameter->kind == VT_VECTOR && parameter->arrayLength <= 1 && parameter->value.p)
                std::memcpy(parameter->value.p, points[i - 1], sizeof(float) * 3);
        }
        // The call runs at once, on the thread the trace was asked from.
        const uint errors = context->GetErrorCount();
        if (ScriptThread* thread = context->GetCurrThread())
            m_pModule->Execute(thread, static_cast<int>(m_iIndex), m_pHolder, nullptr);
        else
            m_pModule->TCall(static_cast<int>(m_iIndex), m_pHolder);
        if (context->GetErrorCount() != errors)
            return false;
        const Variable* answer = function->GetReturnVariable();
        return answer && answer->kind == VT_INT && answer->value.i != 0;
    }

private:
    Funct* Function() const
    {
        if (m_pHolder) {
            Instance* instance = *m_pHolder;
            Class* cls = instance ? instance->GetClass() : nullptr;
            return cls && m_iIndex <= cls->GetNumMethods() ? cls->GetMethod(m_iIndex - 1) : nullptr;
        }
        return m_pModule ? m_pModule->GetFunction(m_iIndex - 1) : nullptr;
    }

    ScriptModule* m_pModule;
    Instance** m_pHolder;
    uint m_iIndex;
};

// The module a global function reference of the running script names: that
// of the calling function, else the context's own.
ScriptModule* CallingModule(ScriptContext* context)
{
    if (ScriptThread* thread = context->GetCurrThread(); thread && thread->GetStackPos() >= 1) {
        const VMStack* frame = thread->GetStack(thread->GetStackPos());
        if (frame->function && frame->function->GetModule())
            return frame->function->GetModule();
    }
    return context;
}

bool FunctionArg(const Variable* v)
{
    return native::IsKind(v, VT_FUNC, false);
}

void Native_TraceLineEx(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetFloat(1.0f);
    ScriptContext* context = Context();
    BaseWorld* world = Current();
    const auto* from = static_cast<const Vector3*>(args[0]->p);
    auto* to = static_cast<Vector3*>(args[1]->p);
    const auto* mins = static_cast<const Vector3*>(args[2]->p);
    const auto* maxs = static_cast<const Vector3*>(args[3]->p);
    if (!context || !world || !from || !to || !mins || !maxs)
        return;
    ScriptModule* module = CallingModule(context);
    Instance** holder = nullptr;
    uint index = 0;
    if (args[9]->i != 0) {
        // A function reference: the word of its holder (none for a global
        // function) and its index.
        if (const auto* reference = static_cast<const CodeWord*>(args[10]->p)) {
            if (auto* holderVariable = reinterpret_cast<Variable*>(reference[0]))
                holder = reinterpret_cast<Instance**>(&holderVariable->value.p);
            index = static_cast<uint>(reference[1]);
        }
        if (holder && !*holder) {
            Error(ScriptContext::RTE_NullPointerError);
            return;
        }
    }
    ScriptTraceFilter trace(module, holder, index);
    trace.value = 2;
    trace.flags = static_cast<uint>(args[8]->i);
    trace.entityMask = 0xFFFFFFFFu;
    trace.fraction = 1.0f;
    trace.mins = *mins;
    trace.maxs = *maxs;
    // The filter's script may reuse the words the arguments came in.
    const Vector3 start = *from;
    const Vector3 end = *to;
    const bool writeTo = Writable(1), writeHit = Writable(4), writePlane = Writable(5) && ArrayLength(5) >= 4;
    const bool writeContent = Writable(6), writeSurface = Writable(7);
    world->TraceMove(nullptr, start, end, &trace);

    if (writeTo)
        *to = trace.end;
    if (writeHit)
        args[4]->SetPtr(static_cast<Instance*>(trace.hitEntity));
    if (auto* plane = static_cast<float*>(args[5]->p); plane && writePlane) {
        plane[0] = trace.plane.normal.x;
        plane[1] = trace.plane.normal.y;
        plane[2] = trace.plane.normal.z;
        plane[3] = trace.plane.dist;
    }
    if (writeContent)
        args[6]->SetInt(static_cast<int>(trace.contents));
    if (writeSurface)
        args[7]->SetInt(static_cast<int>(trace.surfaceFlags));
    if (result)
        result->value.SetFloat(trace.fraction);
}

// A line against the visual object of one entity. The contact record is
// filled only when it is one.
void Native_TraceLineToEntity(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    const auto* from = static_cast<const Vector3*>(args[1]->p);
    const auto* to = static_cast<const Vector3*>(args[2]->p);
    if (!CheckEntity(entity) || !entity->GetInstance() || !from || !to)
        return;
    VObject* object = entity->GetVObject();
    if (!object)
        return;
    // Only an instance of the contact class is written as one.
    TraceContact* contact = nullptr;
    if (auto* instance = static_cast<Instance*>(args[3]->p)) {
        const Class* cls = instance->GetClass();
        // Only a native record is written: a class declared in script
        // alone keeps its members where the record's fields would be.
        if (cls && cls->GetName() && std::strcmp(cls->GetName(), "TraceContact") == 0 &&
            cls->GetNativeSize() >= sizeof(TraceContact))
            contact = static_cast<TraceContact*>(instance);
    }
    const bool hit = WorldVisual::Of(object)->TraceLine(entity, *from, *to, contact);
    if (result)
        result->value.SetInt(hit ? 1 : 0);
}

// The point-to-point test of the current world.
int Native_P2PVisibilityEx(Vector3& from, Vector3& to, int flags)
{
    BaseWorld* world = Current();
    if (!world)
        return 0;
    if (World* partitioned = World::SafeCast(world))
        return partitioned->P2PTest(from, to, static_cast<uint>(flags)) ? 1 : 0;
    if (static_cast<uint>(flags) & TRACE_NOTRACE)
        return 1;
    return world->TraceLine(nullptr, from, to, static_cast<uint>(flags), nullptr, nullptr, 0xFFFFFFFFu) ? 1 : 0;
}

// The entities seen from a point of the partitioned world, never more than
// the list holds.
void Native_VisEntities(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    World* world = World::SafeCast(Current());
    const auto* eye = static_cast<const Vector3*>(args[0]->p);
    const auto* direction = static_cast<const Vector3*>(args[1]->p);
    auto* list = static_cast<IVariable*>(args[4]->p);
    const Variable* declared = ParmDef(4);
    const int maximum = args[5]->i;
    if (!world || !eye || !direction || !list || maximum <= 0 || !declared || declared->kind != VT_CLASS)
        return;
    const uint room = std::min(static_cast<uint>(maximum), ArrayLength(4));
    if (room == 0)
        return;
    std::vector<Entity*> found(room, nullptr);
    const uint stored =
        world->VisEntities(*eye, *direction, args[2]->f, args[3]->f, found.data(), room, static_cast<uint>(args[6]->i));
    for (uint i = 0; i < stored && i < room; ++i)
        list[i].SetPtr(static_cast<Instance*>(found[i]));
    if (result)
        result->value.SetInt(static_cast<int>(std::min(stored, room)));
}

// --- queries

// Keeps the entities that carry every bit of the flags, while the list has
// room.
class SphereCollector : public EntityIterator {
public:
    SphereCollector(IVariable* list, uint room, uint flags) : m_pList(list), m_iRoom(room), m_iFlags(flags) {}
    bool OnEntity(Entity* entity) override
    {
        if (!entity || (entity->GetFlags() & m_iFlags) != m_iFlags)
            return true;
        if (m_iStored < m_iRoom)
            m_pList[m_iStored++].SetPtr(static_cast<Instance*>(entity));
        return true;
    }
    uint Stored() const { return m_iStored; }

private:
    IVariable* m_pList;
    uint m_iRoom;
    uint m_iFlags;
    uint m_iStored = 0;
};

void Native_SphereQuery(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    BaseWorld* world = Current();
    const auto* centre = static_cast<const Vector3*>(args[0]->p);
    auto* list = static_cast<IVariable*>(args[2]->p);
    const int maximum = args[3]->i;
    const Variable* declared = ParmDef(2);
    // Entities go only into a list of instances.
    if (!world || !centre || !list || maximum <= 0 || !declared || declared->kind != VT_CLASS)
        return;
    // Never more than the list holds.
    const uint room = std::min(static_cast<uint>(maximum), ArrayLength(2));
    SphereCollector collector(list, room, static_cast<uint>(args[4]->i));
    world->QueryEntitiesBySphere(nullptr, *centre, args[1]->f, &collector, 3);
    if (result)
        result->value.SetInt(static_cast<int>(collector.Stored()));
}

int Native_IsBoxVisible(IVariable, IVariable, IVariable)
{
    return 1;
}

// --- lights

void Native_AddLight(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    auto* owner = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    if (!CheckEntity(owner) || !owner->GetWorld())
        return;
    BaseWorld* world = owner->GetWorld();
    const auto type = static_cast<LightType>(args[1]->i);
    const uint flags = static_cast<uint>(args[2]->i);
    const float radius = args[3]->f;
    const auto* rgb = static_cast<const Vector3*>(args[4]->p);
    if (!rgb)
        return;
    // The colour goes to the light as it is, with alpha 1.
    const FColor colour{rgb->x, rgb->y, rgb->z, 1.0f};
    void* light = nullptr;
    if (flags & LFL_DYNAMIC) {
        light = world->CreateDLight(type, owner, flags, radius, colour);
    } else {
        light = world->CreateLight(type, owner->GetOrigin(), Vector3(0.0f, 0.0f, 0.0f), flags, radius, colour);
        if (light && type == LT_SPOT)
            world->SetLightDirection(light, owner->IGetMatrix().m[0]);
    }
    if (result)
        result->value.SetPtr(world->GetLightScriptHandle(light));
}

void Native_RemoveLight(IVariable** args, Variable* result)
{
    if (void* light = LiveLight(args[0]))
        Current()->DestroyLight(light);
    if (result)
        result->value.SetInt(1);
}

void Native_SetLightFlags(IVariable** args, Variable* result)
{
    int flags = 0;
    if (void* light = LiveLight(args[0]))
        flags = static_cast<int>(Current()->SetLightFlags(light, static_cast<uint>(args[1]->i)));
    if (result)
        result->value.SetInt(flags);
}

void Native_ClearLightFlags(IVariable** args, Variable* result)
{
    int flags = 0;
    if (void* light = LiveLight(args[0]))
        flags = static_cast<int>(Current()->ClearLightFlags(light, static_cast<uint>(args[1]->i)));
    if (result)
        result->value.SetInt(flags);
}

void Native_SetLightEx(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    void* light = LiveLight(args[0]);
    const auto* rgb = static_cast<const Vector3*>(args[2]->p);
    if (!light || !rgb)
        return;
    // Script colours count 0 to 255.
    const FColor colour{rgb->x / 255.0f, rgb->y / 255.0f, rgb->z / 255.0f, 1.0f};
    Current()->SetLightDiffuseColor(light, colour);
    Current()->SetLightSpecularColor(light, colour);
    Current()->SetLightRange(light, args[1]->f);
    if (result)
        result->value.SetInt(1);
}

void Native_SetLightCone(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    void* light = LiveLight(args[0]);
    if (!light)
        return;
    Current()->SetLightCone(light, args[1]->f * 0.5f);
    if (result)
        result->value.SetInt(1);
}

void Native_SetLightTexture(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    void* light = LiveLight(args[0]);
    if (!light)
        return;
    const char* name = args[1]->GetString();
    Current()->SetLightLUPTexture(light, name ? name : "");
    if (result)
        result->value.SetInt(1);
}

// --- cameras

void Native_SetCamera(Vector3& position, Vector3& angles)
{
    if (BaseWorld* world = Current())
        world->SetCamera(0, angles, position);
}

void Native_SetCameraEx(IVariable** args, Variable*)
{
    BaseWorld* world = Current();
    const int camera = args[0]->i;
    const auto* m = static_cast<const float*>(args[1]->p);
    if (!world || !m || !CameraIndex(camera) || ArrayLength(1) < 12)
        return;
    Matrix43 transform;
    std::memcpy(&transform, m, sizeof(float) * 12);
    world->SetCamera(static_cast<uint>(camera), transform);
}

void Native_GetCamera(IVariable** args, Variable*)
{
    BaseWorld* world = Current();
    const int camera = args[0]->i;
    auto* m = static_cast<float*>(args[1]->p);
    if (!world || !m || !CameraIndex(camera) || !Writable(1) || ArrayLength(1) < 12)
        return;
    std::memcpy(m, &world->GetCamera(static_cast<uint>(camera)).m_Camera, sizeof(float) * 12);
}

void Native_SetListenerCamera(int camera)
{
    if (BaseWorld* world = Current(); world && CameraIndex(camera))
        world->SetListenerCamera(static_cast<uint>(camera));
}

void Native_SetCameraVerticalFOV(int camera, float fov)
{
    if (BaseWorld* world = Current(); world && CameraIndex(camera))
        world->SetCameraVerticalFOV(static_cast<uint>(camera), fov);
}

void Native_SetCameraFarPlane(int camera, float far)
{
    if (BaseWorld* world = Current(); world && CameraIndex(camera))
        world->SetCameraFarPlane(static_cast<uint>(camera), far);
}

int Native_SetCameraPostProcessEffect(int camera, int index, const char* effect, const char* material)
{
    BaseWorld* world = Current();
    if (!world || !CameraIndex(camera) || index < 0)
        return 0;
    return world->SetCameraPostProcessEffect(static_cast<uint>(camera), static_cast<uint>(index), effect, material)
               ? 1
               : 0;
}

// The ray through screen point (x, y) of a camera slot: the result is the
// camera's position, the direction (not normalised) goes to the out
// argument; zero vectors without a viewport.
void Native_UnprojectVector(IVariable** args, Variable* result)
{
    Vector3 origin(0.0f, 0.0f, 0.0f);
    Vector3 direction(0.0f, 0.0f, 0.0f);
    BaseWorld* world = Current();
    const int camera = args[0]->i;
    if (world && CameraIndex(camera)) {
        const CameraParams& slot = world->GetCamera(static_cast<uint>(camera));
        const float p00 = slot.m_Projection.m[0].x;
        const float p11 = slot.m_Projection.m[1].y;
        if (slot.m_fViewportWidth != 0.0f && slot.m_fViewportHeight != 0.0f && p00 != 0.0f && p11 != 0.0f) {
            const float u = (2.0f * args[1]->f / slot.m_fViewportWidth - 1.0f) / p00;
            const float v = -(2.0f * args[2]->f / slot.m_fViewportHeight - 1.0f) / p11;
            origin = slot.m_Camera.m[3];
            direction = slot.m_Camera.m[0] * u + slot.m_Camera.m[1] * v + slot.m_Camera.m[2];
        }
    }
    if (auto* out = static_cast<Vector3*>(args[3]->p); out && Writable(3))
        *out = direction;
    PutVector(result, origin);
}

// A point on the screen of a camera slot: (x, y) in the viewport and the
// projected depth. Camera 0 takes the point in world space, every other
// camera in the space of the entity.
void Native_ProjectVector(IVariable** args, Variable* result)
{
    Vector3 projected(0.0f, 0.0f, 0.0f);
    BaseWorld* world = Current();
    const int camera = args[0]->i;
    const auto* point = static_cast<const Vector3*>(args[2]->p);
    if (world && CameraIndex(camera) && point) {
        Vector3 p = *point;
        bool placed = true;
        if (camera != 0) {
            auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[1]->p));
            placed = CheckEntity(entity);
            if (placed)
                p = entity->IGetMatrix().TransformPoint(p);
        }
        if (placed) {
            CameraParams slot = world->GetCamera(static_cast<uint>(camera));
            projected = slot.ProjectVector(p);
        }
    }
    PutVector(result, projected);
}

// Captures the surroundings of the entity into the named cube map, through
// the engine's pipeline.
void Native_UpdateCubeMap(Entity* entity, int size, const char* name)
{
    BaseWorld* world = Current();
    if (!world || !CheckEntity(entity) || !name)
        return;
    EngineService* engine = GetEngineService();
    Pipeline* pipeline = engine ? Pipeline::SafeCast(engine->GetPipeline()) : nullptr;
    if (!pipeline)
        return;
    world->CaptureEnvMap(pipeline, entity->GetOrigin(), static_cast<uint>(size), CStr(name));
}

// --- decals

// The decal a script's handle names among those the decal manager has
// handed out (a trail's first point is in no world's set yet), or null.
Decal* LiveDecal(const IVariable* word)
{
    DecalManager* manager = DecalManager::GetCurrent();
    if (!Current() || !manager)
        return nullptr;
    return manager->FindHandedOut(word->p);
}

LandMarkDecal* LiveLandMark(const IVariable* word)
{
    Decal* decal = LiveDecal(word);
    return decal && decal->GetType() == DECAL_LANDMARK ? static_cast<LandMarkDecal*>(decal) : nullptr;
}

// The decal variant of a material by name, with a reference the caller
// gives back; null when there is none.
Material* DecalMaterial(const char* name)
{
    MaterialSystem* materials = GetMaterialSystem();
    if (!materials || !name)
        return nullptr;
    return materials->GetMaterialForFormat(CStr(name), MATVARIANT_DECAL);
}

void Native_CreateDecal(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    Material* material = DecalMaterial(args[6]->GetString());
    if (!material)
        return;
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    const auto* position = static_cast<const Vector3*>(args[1]->p);
    const auto* direction = static_cast<const Vector3*>(args[2]->p);
    Decal* decal = nullptr;
    if (CheckEntity(entity) && entity->GetWorld() && position && direction)
        decal = entity->GetWorld()->CreateDecal(entity, *position, *direction, args[3]->f, args[4]->f, args[5]->f,
                                                material, args[7]->f, static_cast<uint>(args[8]->i));
    // The decal holds its own reference.
    material->Release();
    if (result)
        result->value.SetPtr(decal ? decal->GetScriptHandle() : nullptr);
}

void Native_CreateLandMarkDecal(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    Material* material = DecalMaterial(args[5]->GetString());
    if (!material)
        return;
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    const auto* position = static_cast<const Vector3*>(args[1]->p);
    const auto* direction = static_cast<const Vector3*>(args[2]->p);
    LandMarkDecal* decal = nullptr;
    if (CheckEntity(entity) && entity->GetWorld() && position && direction) {
        // A previous trail that names no live land-mark decal starts afresh.
        LandMarkDecal* previous = LiveLandMark(args[6]);
        decal = entity->GetWorld()->CreateLandMarkDecal(entity, *position, *direction, args[3]->f, args[4]->f,
                                                        material, previous, args[7]->f);
    }
    material->Release();
    if (result)
        result->value.SetPtr(decal ? decal->GetScriptHandle() : nullptr);
}

// LMD_ERROR, LMD_TOO_FAR, LMD_DIFF_ENT or LMD_VALID.
void Native_CanAddToLandMarkDecal(IVariable** args, Variable* result)
{
    int answer = -1;
    LandMarkDecal* decal = LiveLandMark(args[0]);
    const auto* point = static_cast<const Vector3*>(args[3]->p);
    if (decal && point) {
        if (Material* material = DecalMaterial(args[2]->GetString())) {
            auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[1]->p));
            answer = static_cast<int>(decal->IsValidForAdding(entity, material, *point));
            material->Release();
        }
    }
    if (result)
        result->value.SetInt(answer);
}

void Native_RemoveDecal(IVariable** args, Variable*)
{
    Decal* decal = LiveDecal(args[0]);
    if (!decal)
        return;
    // The world whose sets hold it is that of the entity it lies on.
    BaseWorld* world = decal->GetEntity() && decal->GetEntity()->GetWorld() ? decal->GetEntity()->GetWorld() : Current();
    world->DestroyDecal(decal);
}

void Native_AddPointToLandMarkDecal(IVariable** args, Variable* result)
{
    int added = 0;
    const auto* position = static_cast<const Vector3*>(args[1]->p);
    const auto* direction = static_cast<const Vector3*>(args[2]->p);
    if (LandMarkDecal* decal = LiveLandMark(args[0]); decal && position && direction)
        added = decal->AddPoint(*position, *direction, args[3]->f) ? 1 : 0;
    if (result)
        result->value.SetInt(added);
}

void Native_FinalizeLandMarkDecal(IVariable** args, Variable*)
{
    if (LandMarkDecal* decal = LiveLandMark(args[0]))
        decal->Finalize(args[1]->i != 0, args[2]->f);
}

void Native_GetLastLandMarkPoint(IVariable** args, Variable* result)
{
    Vector3 point(-65535.0f, -65535.0f, -65535.0f);
    if (LandMarkDecal* decal = LiveLandMark(args[0]))
        point = decal->GetLastPointWC();
    PutVector(result, point);
}

void Native_IsLandMarkFinalized(IVariable** args, Variable* result)
{
    int finalized = 1;
    if (LandMarkDecal* decal = LiveLandMark(args[0]))
        finalized = decal->IsFinalized() ? 1 : 0;
    if (result)
        result->value.SetInt(finalized);
}

// --- land-mark trails

void Native_SetGlobalLandMarkParams(float minimumPath, float maximumSegment, float maximumAngle)
{
    LandMarkDecal::m_fMinPathRegLengthSQ = minimumPath * minimumPath;
    LandMarkDecal::m_fMaxSegmentLengthSQ = maximumSegment * maximumSegment;
    LandMarkDecal::m_fMaxSegmentAngle = std::cos(maximumAngle * 3.14159265358979f / 180.0f);
}

// --- sky

// The sky dome of the current world, or null.
SkyRenderer* Sky()
{
    BaseWorld* world = Current();
    SkyRenderer* sky = world ? world->GetSkyRenderer() : nullptr;
    return sky && sky->HasType(TYPEID_SKYDOMERENDERER) ? sky : nullptr;
}

// The preset of that name among the world manager's, or null.
const AtmosphereSetting* FindSkyPreset(const char* name)
{
    const SkyPresetManager* presets = g_pWorldManager ? g_pWorldManager->GetSkyPresets() : nullptr;
    if (!presets || !name)
        return nullptr;
    const uint index = presets->FindPresetI(CStr(name));
    return index != SkyPresetManager::NOT_FOUND ? &presets->GetPreset(index) : nullptr;
}

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

int Native_SetSkyUserPlanets(int on)
{
    SkyRenderer* sky = Sky();
    if (!sky)
        return 0;
    sky->SetUseOwnPlanets(on != 0);
    return 1;
}

int Native_SetSkyPlanet(int planet, float azimuth, float elevation)
{
    SkyRenderer* sky = Sky();
    // A negative index is a large unsigned one: past the table.
    if (!sky || !sky->UsesOwnPlanets() || static_cast<uint>(planet) >= sky->GetNumPlanets())
        return 0;
    sky->SetPlanet(static_cast<uint>(planet), azimuth * kRadiansPerDegree, elevation * kRadiansPerDegree);
    return 1;
}

int Native_LoadSkyPresets(const char* file)
{
    WorldManager* manager = g_pWorldManager;
    if (!manager || !file)
        return 0;
    // A presets file a script names stays inside the game's files; the empty
    // name (the default preset alone) names no file.
    if (!*file || IsConfinedRelativeName(file))
        return manager->LoadSkyPresets(CStr(file), false) ? 1 : 0;
    // Refused like a file that cannot be read: the presets stay, and the
    // failure is reported as every failed load is.
    LogSeamF(0, "LoadSkyPresets: \"%.128s\" refused: only relative names inside the game's files are read", file);
    if (!manager->GetSkyPresets())
        manager->LoadSkyPresets(CStr(), false);
    if (SkyPresetManager* presets = manager->GetSkyPresets())
        presets->SetFatalError();
    manager->OnSkyPresetsChange(-1.0f, 0.0f, 0.0f, CStr());
    return 0;
}

int Native_InitSky(const char* preset)
{
    SkyRenderer* sky = Sky();
    return sky && preset && sky->SetPreset(CStr(preset), true) ? 1 : 0;
}

int Native_SetSkyPreset(const char* name, float a, float b)
{
    SkyRenderer* sky = Sky();
    const AtmosphereSetting* preset = sky ? FindSkyPreset(name) : nullptr;
    if (!preset)
        return 0;
    sky->SetPreset(preset, b, a);
    return 1;
}

int Native_LerpSkyPreset(const char* name1, const char* name2, float a, float b, float c, float d)
{
    SkyRenderer* sky = Sky();
    const AtmosphereSetting* p1 = sky ? FindSkyPreset(name1) : nullptr;
    const AtmosphereSetting* p2 = sky ? FindSkyPreset(name2) : nullptr;
    if (!p1 || !p2)
        return 0;
    sky->SetPreset(p1, p2, a, b, c, d);
    return 1;
}

void Native_LerpSkyPreset3(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    SkyRenderer* sky = Sky();
    const AtmosphereSetting* p1 = sky ? FindSkyPreset(args[0]->GetString()) : nullptr;
    const AtmosphereSetting* p2 = sky ? FindSkyPreset(args[1]->GetString()) : nullptr;
    const AtmosphereSetting* p3 = sky ? FindSkyPreset(args[2]->GetString()) : nullptr;
    if (!p1 || !p2 || !p3)
        return;
    float v[7];
    for (uint i = 0; i < 7; ++i)
        v[i] = args[3 + i]->f;
    sky->SetPreset(p1, p2, p3, v[4], v[5], v[6], v[0], v[1], v[2], v[3]);
    if (result)
        result->value.SetInt(1);
}

int Native_SetStarsObserverPosition(float latitude, float longitude)
{
    SkyRenderer* sky = Sky();
    if (!sky)
        return 0;
    sky->SetObserverPosition(latitude, longitude);
    return 1;
}

void Native_SetStarsObserverTime(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    SkyRenderer* sky = Sky();
    if (!sky)
        return;
    uint time[7];
    for (uint i = 0; i < 7; ++i)
        time[i] = static_cast<uint>(args[i]->i);
    sky->SetObserverTime(time);
    if (result)
        result->value.SetInt(1);
}

} // namespace

void QuellarScriptContext::BindWorldNatives()
{
    BindRaw(this, "SetCurrentMap", Native_SetCurrentMap, HandleArg, {HandleArg});
    BindTyped(this, "GetWorldTime", Native_GetWorldTime);
    BindRaw(this, "GetNextEntity", Native_GetNextEntity, InstanceArg, {InstanceArg, TypeArg});
    BindTyped(this, "GetNumActiveEntities", Native_GetNumActiveEntities);
    BindTyped(this, "GetActiveEntity", Native_GetActiveEntity);
    BindRaw(this, "AddNamedEntity", Native_AddNamedEntity, VoidResult, {InstanceArg, StringArg});
    BindTyped(this, "RemoveNamedEntity", Native_RemoveNamedEntity);
    BindRaw(this, "FindNamedEntity", Native_FindNamedEntity, InstanceArg, {InstanceArg, StringArg});

    BindRaw(this, "TraceLine", Native_TraceLine, FloatArg,
            {InstanceArg, VectorArg, VectorArg, InstanceArg, FloatsArg, IntArg, IntArg});
    BindRaw(this, "TraceLineEx", Native_TraceLineEx, FloatArg,
            {VectorArg, VectorArg, VectorArg, VectorArg, InstanceArg, FloatsArg, IntArg, IntArg, IntArg, IntArg,
             FunctionArg});
    BindRaw(this, "TraceLineToEntity", Native_TraceLineToEntity, IntArg,
            {InstanceArg, VectorArg, VectorArg, InstanceArg});
    BindTyped(this, "P2PVisibilityEx", Native_P2PVisibilityEx);
    BindRaw(this, "VisEntities", Native_VisEntities, IntArg,
            {VectorArg, VectorArg, FloatArg, FloatArg, ArrayArg, IntArg, IntArg});
    BindRaw(this, "SphereQuery", Native_SphereQuery, IntArg, {VectorArg, FloatArg, ArrayArg, IntArg, IntArg});
    BindTyped(this, "IsBoxVisible", Native_IsBoxVisible);

    BindRaw(this, "AddLight", Native_AddLight, HandleArg, {InstanceArg, IntArg, IntArg, FloatArg, VectorArg});
    BindRaw(this, "RemoveLight", Native_RemoveLight, IntArg, {HandleArg});
    BindRaw(this, "SetLightFlags", Native_SetLightFlags, IntArg, {HandleArg, IntArg});
    BindRaw(this, "ClearLightFlags", Native_ClearLightFlags, IntArg, {HandleArg, IntArg});
    BindRaw(this, "SetLightEx", Native_SetLightEx, IntArg, {HandleArg, FloatArg, VectorArg});
    BindRaw(this, "SetLightCone", Native_SetLightCone, IntArg, {HandleArg, FloatArg});
    BindRaw(this, "SetLightTexture", Native_SetLightTexture, IntArg, {HandleArg, StringArg});

    BindTyped(this, "SetCamera", Native_SetCamera);
    BindRaw(this, "SetCameraEx", Native_SetCameraEx, VoidResult, {IntArg, FloatsArg});
    BindRaw(this, "GetCamera", Native_GetCamera, VoidResult, {IntArg, FloatsArg});
    BindTyped(this, "SetListenerCamera", Native_SetListenerCamera);
    BindTyped(this, "SetCameraVerticalFOV", Native_SetCameraVerticalFOV);
    BindTyped(this, "SetCameraFarPlane", Native_SetCameraFarPlane);
    BindTyped(this, "SetCameraPostProcessEffect", Native_SetCameraPostProcessEffect);
    BindRaw(this, "UnprojectVector", Native_UnprojectVector, VectorArg, {IntArg, FloatArg, FloatArg, VectorArg});
    BindRaw(this, "ProjectVector", Native_ProjectVector, VectorArg, {IntArg, InstanceArg, VectorArg});
    BindTyped(this, "UpdateCubeMap", Native_UpdateCubeMap);

    BindRaw(this, "CreateDecal", Native_CreateDecal, HandleArg,
            {InstanceArg, VectorArg, VectorArg, FloatArg, FloatArg, FloatArg, StringArg, FloatArg, IntArg});
    BindRaw(this, "CreateLandMarkDecal", Native_CreateLandMarkDecal, HandleArg,
            {InstanceArg, VectorArg, VectorArg, FloatArg, FloatArg, StringArg, HandleArg, FloatArg});
    BindRaw(this, "CanAddToLandMarkDecal", Native_CanAddToLandMarkDecal, IntArg,
            {HandleArg, InstanceArg, StringArg, VectorArg});

    BindRaw(this, "RemoveDecal", Native_RemoveDecal, VoidResult, {HandleArg});
    BindRaw(this, "AddPointToLandMarkDecal", Native_AddPointToLandMarkDecal, IntArg,
            {HandleArg, VectorArg, VectorArg, FloatArg});
    BindRaw(this, "FinalizeLandMarkDecal", Native_FinalizeLandMarkDecal, VoidResult, {HandleArg, IntArg, FloatArg});
    BindRaw(this, "GetLastLandMarkPoint", Native_GetLastLandMarkPoint, VectorArg, {HandleArg});
    BindRaw(this, "IsLandMarkFinalized", Native_IsLandMarkFinalized, IntArg, {HandleArg});
    BindTyped(this, "SetGlobalLandMarkParams", Native_SetGlobalLandMarkParams);

    BindTyped(this, "SetSkyUserPlanets", Native_SetSkyUserPlanets);
    BindTyped(this, "SetSkyPlanet", Native_SetSkyPlanet);
    BindTyped(this, "LoadSkyPresets", Native_LoadSkyPresets);
    BindTyped(this, "InitSky", Native_InitSky);
    BindTyped(this, "SetSkyPreset", Native_SetSkyPreset);
    BindTyped(this, "LerpSkyPreset", Native_LerpSkyPreset);
    BindRaw(this, "LerpSkyPreset3", Native_LerpSkyPreset3, IntArg,
            {StringArg, StringArg, StringArg, FloatArg, FloatArg, FloatArg, FloatArg, FloatArg, FloatArg, FloatArg});
    BindTyped(this, "SetStarsObserverPosition", Native_SetStarsObserverPosition);
    BindRaw(this, "SetStarsObserverTime", Native_SetStarsObserverTime, IntArg,
            {IntArg, IntArg, IntArg, IntArg, IntArg, IntArg, IntArg});
}

} // namespace qlr
