// The engine's natives on entities: hierarchy, flags and event masks,
// events thrown at entities, placement (origin, angles, matrix rows,
// whole matrices and the hierarchy update), and the bounds, view mask and
// fixed level of detail of their visual objects; box models made at run
// time, visual objects of the resource manager and the methods of the
// root entity class.
//
// Every entity argument passes the entity check (null and deleted entities
// raise their errors and the native gives its neutral result); matrix rows
// are checked against the four rows there are, and arrays against their
// declared lengths. A visual-object handle is the object's serial, never
// its address, and is resolved against the objects the resource manager
// holds, so a stale or made-up value does nothing, even where a new object
// lies in the memory of one that went.
#include <cstdint>
#include <cstring>

#include "math/qlr_vector.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "resources/qlr_vobjectresource.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;
using natives::EntityOf;
using natives::Finite;
using natives::PutVector;

namespace {

constexpr uint SCRIPT_FLAGS = 0x0FFFFFFFu; // the flags scripts may set and clear

// --- hierarchy, flags and events

int Native_AddChild(Entity* parent, Entity* child, int pivot)
{
    if (!CheckEntity(child) || !CheckEntity(parent))
        return 0;
    if (parent == child) {
        Error("AddChild: Child == Parent");
        return 0;
    }
    if (!parent->AddChild(child, static_cast<uint>(pivot)))
        return 0;
    // A child follows its parent: its body stops simulating on its own.
    if (PhysicsController* physics = child->GetPhysics()) {
        physics->SetActive(0);
        physics->SetDynamic(false);
    }
    return 1;
}

int Native_RemoveChild(Entity* parent, Entity* child)
{
    if (!CheckEntity(parent) || !CheckEntity(child))
        return 0;
    return parent->RemoveChild(child, false) ? 1 : 0;
}

int Native_ClearFlags(Entity* entity, int flags)
{
    if (!CheckEntity(entity))
        return 0;
    return static_cast<int>(entity->ClearFlags(static_cast<uint>(flags) & SCRIPT_FLAGS, false));
}

int Native_GetFlags(Entity* entity)
{
    return CheckEntity(entity) ? static_cast<int>(entity->GetFlags()) : 0;
}

// The engine's own top four bits can be neither set nor seen changing.
int Native_SetFlags(Entity* entity, int flags)
{
    if (!CheckEntity(entity))
        return 0;
    const uint before = entity->GetFlags() & SCRIPT_FLAGS;
    entity->SetFlags(static_cast<uint>(flags) & SCRIPT_FLAGS, false);
    return static_cast<int>(before);
}

int Native_SetEventMask(Entity* entity, int mask)
{
    return CheckEntity(entity) ? static_cast<int>(entity->SetEventMask(static_cast<uint>(mask))) : 0;
}

int Native_GetEventMask(Entity* entity)
{
    return CheckEntity(entity) ? static_cast<int>(entity->GetEventMask()) : 0;
}

int Native_ClearEventMask(Entity* entity, int mask)
{
    return CheckEntity(entity) ? static_cast<int>(entity->ClearEventMask(static_cast<uint>(mask))) : 0;
}

void Native_Throw(IVariable** args, Variable*)
{
    Entity* target = EntityOf(args[0]);
    Entity* sender = EntityOf(args[1]);
    if (!CheckEntity(target) || !CheckEntity(sender))
        return;
    const uint event = static_cast<uint>(args[2]->i);
    if (target->GetEventMask() & event)
        target->_ThrowEvent(sender, event, reinterpret_cast<void*>(static_cast<std::intptr_t>(args[3]->i)));
}

// --- placement

void Native_GetOrigin(IVariable** args, Variable* result)
{
    Entity* entity = EntityOf(args[0]);
    PutVector(result, CheckEntity(entity) ? entity->GetOrigin() : Vector3(0.0f, 0.0f, 0.0f));
}

void Native_GetAngles(IVariable** args, Variable* result)
{
    Entity* entity = EntityOf(args[0]);
    PutVector(result, CheckEntity(entity) ? entity->GetAngles() : Vector3(0.0f, 0.0f, 0.0f));
}

void Native_GetLocalAngles(IVariable** args, Variable* result)
{
    Entity* entity = EntityOf(args[0]);
    PutVector(result, CheckEntity(entity) ? entity->GetLocalAngles() : Vector3(0.0f, 0.0f, 0.0f));
}

void Native_GetMatrix(IVariable** args, Variable* result)
{
    Vector3 row(0.0f, 0.0f, 0.0f);
    Entity* entity = EntityOf(args[0]);
    const int index = args[1]->i;
    if (CheckEntity(entity)) {
        if (index < 0 || index > 3)
            Error(ScriptContext::RTE_WrongParameterValue);
        else
            row = entity->IGetMatrix().m[index];
    }
    PutVector(result, row);
}

// The rows go into a writable vector array, as many as it declares (four
// at most).
void Native_GetMatrix4(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    if (!CheckEntity(entity))
        return;
    const Variable* declared = ParmDef(1);
    auto* rows = static_cast<Vector3*>(args[1]->p);
    if (!declared || declared->kind != VT_VECTOR || !IsWritable(declared) || !rows) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    uint count = declared->arrayLength ? declared->arrayLength : 1u;
    if (count > 3)
        count = 4;
    for (uint i = 0; i < count; ++i)
        rows[i] = entity->IGetMatrix().m[i];
}

void Native_SetOrigin(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    const auto* origin = static_cast<const Vector3*>(args[1]->p);
    if (!CheckEntity(entity) || !origin)
        return;
    if (!Finite(&origin->x, 3)) {
        Error("SetOrigin() has NAN origin");
        return;
    }
    entity->SetOrigin(*origin);
}

// A matrix with NaN or infinite values is reported and still applied.
void Native_SetMatrix(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    Entity* entity = EntityOf(args[0]);
    const auto* values = static_cast<const float*>(args[1]->p);
    const Variable* declared = ParmDef(1);
    if (!CheckEntity(entity) || !values)
        return;
    if (!declared || declared->ArraySize() < 12) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    if (!Finite(values, 12))
        Error("SetMatrix() contains NAN");
    Matrix43 matrix;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    const bool changed = entity->SetMatrix(matrix);
    if (result)
        result->value.SetInt(changed ? 1 : 0);
}

void Native_SetAngles(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    const auto* angles = static_cast<const Vector3*>(args[1]->p);
    if (!CheckEntity(entity) || !angles)
        return;
    if (!Finite(&angles->x, 3)) {
        Error("SetAngles() has NAN angles");
        return;
    }
    entity->SetAngles(*angles);
}

// Brings the body up to date, then, when the entity is marked changed,
// updates the whole hierarchy it belongs to from its root.
int Native_UpdateEntity(Entity* entity)
{
    if (!CheckEntity(entity))
        return 0;
    if (PhysicsController* physics = entity->GetPhysics())
        physics->Synchronize();
    if (!(entity->GetFlags() & TFL_UPDATE))
        return 0;
    Entity* root = entity;
    while (Entity* parent = root->GetParent())
        root = parent;
    return static_cast<int>(root->r_Update(nullptr));
}

// --- visual objects and bounds

// Writes a box into two vector outputs, each only when it may be written.
void StoreBox(IVariable** args, const AAB& box)
{
    if (auto* mins = static_cast<Vector3*>(args[1]->p); mins && IsWritable(ParmDef(1)))
        *mins = box.min;
    if (auto* maxs = static_cast<Vector3*>(args[2]->p); maxs && IsWritable(ParmDef(2)))
        *maxs = box.max;
}

// The box the entity's object was loaded with; zeros without object.
void Native_GetBoundBox(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    if (!CheckEntity(entity))
        return;
    AAB box;
    box.min = box.max = Vector3(0.0f, 0.0f, 0.0f);
    if (VObject* object = entity->GetInstance() ? entity->GetVObject() : nullptr)
        box = object->GetOriginalBoundingBox();
    StoreBox(args, box);
}

void Native_GetCBoundBox(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    if (CheckEntity(entity))
        StoreBox(args, entity->GetBBox());
}

int Native_SetRenderViewMask(Entity* entity, int mask)
{
    if (!CheckEntity(entity) || !entity->GetInstance())
        return 0;
    VObjectInstance* instance = entity->GetInstance();
    const uint old = instance->GetCameraMask();
    instance->SetCameraMask(static_cast<uint>(mask));
    return static_cast<int>(old);
}

// A negative level means none (255).
void Native_SetFixedLOD(Entity* entity, int lod)
{
    if (!CheckEntity(entity) || !entity->GetInstance())
        return;
    entity->GetInstance()->SetForceLOD(lod < 0 ? 255u : static_cast<uint>(lod));
}


// --- box models made at run time and objects of the resource manager

// The object of the resource manager a script word names, in use or in
// its cache; null for anything else.
VObjectResource* ManagedObject(const void* handle)
{
    return g_pResources ? g_pResources->FindHeldVObject(handle) : nullptr;
}

// A visual object of the manager that someone still holds (one given back
// to the cache may go at the next flush).
VObject* UsableObject(const void* handle)
{
    VObjectResource* found = ManagedObject(handle);
    if (!found || !found->HasType(TYPEID_VOBJECT) || found->RefCount() <= 0)
        return nullptr;
    return static_cast<VObject*>(found);
}

// A box model from the two corners; a corner above the other on any axis,
// or a value that is not finite, leaves the entity as it is. The entity's
// instance holds the model's only reference: the model goes when the
// instance does (RemoveModel, another object, or the entity's end), and a
// box model the entity had before goes with its instance.
void Native_CreateModel(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    const auto* mins = static_cast<const Vector3*>(args[1]->p);
    const auto* maxs = static_cast<const Vector3*>(args[2]->p);
    if (!CheckEntity(entity) || !mins || !maxs)
        return;
    if (!Finite(*mins) || !Finite(*maxs) || mins->x > maxs->x || mins->y > maxs->y || mins->z > maxs->z)
        return;
    auto* model = new MModel();
    model->CreateFromBox(*mins, *maxs);
    entity->SetObject(model, nullptr);
    model->Release();
    entity->DirtyFlags(0);
}

// Takes a box model off the entity. One made by CreateModel goes with its
// last reference; a brush model of the world stays with its world.
void Native_RemoveModel(IVariable** args, Variable*)
{
    Entity* entity = EntityOf(args[0]);
    if (!CheckEntity(entity) || !entity->GetInstance())
        return;
    VObject* object = entity->GetVObject();
    if (!object || !object->HasType(TYPEID_MMODEL))
        return;
    entity->SetObject(nullptr, nullptr);
    entity->DirtyFlags(0);
}

void Native_GetObject(IVariable** args, Variable* result)
{
    const char* name = args[0]->GetString();
    VObjectResource* object = nullptr;
    if (name && *name && g_pResources)
        object = g_pResources->GetVObject(CStr(name), 0);
    if (result)
        result->value.SetPtr(object ? object->GetScriptHandle() : nullptr);
}

void Native_ReleaseObject(IVariable** args, Variable*)
{
    VObjectResource* object = ManagedObject(args[0]->p);
    if (!object || object->HasType(TYPEID_MMODEL))
        return;
    if (object->RefCount() <= 0) {
        Error("Object is already released");
        return;
    }
    object->Release(args[1]->i != 0);
}

// Null takes the entity's object away; a handle that names no visual
// object of the manager changes nothing and gives null.
void Native_SelectObject(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    Entity* entity = EntityOf(args[0]);
    if (!CheckEntity(entity))
        return;
    VObject* object = nullptr;
    if (args[1]->p) {
        object = UsableObject(args[1]->p);
        if (!object)
            return;
    }
    VObjectInstance* instance = entity->SetObject(object, nullptr);
    if (result)
        result->value.SetPtr(instance);
}

// Cameras outside the world's slots are ignored.
void Native_SetRenderView(Entity* entity, int camera, int target)
{
    if (!CheckEntity(entity) || !entity->GetWorld())
        return;
    if (camera < 0 || camera >= static_cast<int>(BaseWorld::NUM_CAMERAS))
        return;
    // The instance shows the camera, whose render target the world makes.
    if (VObjectInstance* instance = entity->GetInstance())
        instance->SetRenderView(static_cast<uint>(camera));
    entity->GetWorld()->SetCameraRenderTarget(static_cast<uint>(camera), static_cast<uint>(target));
}

void Native_SetWeight(Entity* entity, float mass)
{
    if (!CheckEntity(entity))
        return;
    if (PhysicsController* physics = entity->GetPhysics())
        physics->SetMass(mass);
}

// --- methods of the root entity class

// The handle of the entity's visual object, or null.
void Method_GetVObject(const NativeCall&, Instance* self, IVariable**, Variable* result)
{
    auto* entity = static_cast<Entity*>(self);
    VObject* object = CheckEntity(entity) ? entity->GetVObject() : nullptr;
    if (result)
        result->value.SetPtr(object ? object->GetScriptHandle() : nullptr);
}

// Only an object of the resource manager, or none, goes onto the entity.
void Method_SetObject(const NativeCall&, Instance* self, IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    auto* entity = static_cast<Entity*>(self);
    if (!CheckEntity(entity))
        return;
    VObject* object = nullptr;
    if (args[0]->p) {
        object = UsableObject(args[0]->p);
        if (!object)
            return;
    }
    VObjectInstance* instance = entity->SetObject(object, args[1]->GetString());
    if (result)
        result->value.SetPtr(instance);
}

} // namespace

void QuellarScriptContext::BindEntityNatives()
{
    BindTyped(this, "AddChild", Native_AddChild);
    BindTyped(this, "RemoveChild", Native_RemoveChild);
    BindTyped(this, "ClearFlags", Native_ClearFlags);
    BindTyped(this, "GetFlags", Native_GetFlags);
    BindTyped(this, "SetFlags", Native_SetFlags);
    BindTyped(this, "SetEventMask", Native_SetEventMask);
    BindTyped(this, "GetEventMask", Native_GetEventMask);
    BindTyped(this, "ClearEventMask", Native_ClearEventMask);
    BindRaw(this, "Throw", Native_Throw, VoidResult, {InstanceArg, InstanceArg, IntArg, IntArg});

    BindRaw(this, "GetOrigin", Native_GetOrigin, VectorArg, {InstanceArg});
    BindRaw(this, "GetAngles", Native_GetAngles, VectorArg, {InstanceArg});
    BindRaw(this, "GetLocalAngles", Native_GetLocalAngles, VectorArg, {InstanceArg});
    BindRaw(this, "GetMatrix", Native_GetMatrix, VectorArg, {InstanceArg, IntArg});
    BindRaw(this, "GetMatrix4", Native_GetMatrix4, VoidResult, {InstanceArg, AnyArg});
    BindRaw(this, "SetOrigin", Native_SetOrigin, VoidResult, {InstanceArg, VectorArg});
    BindRaw(this, "SetMatrix", Native_SetMatrix, IntArg, {InstanceArg, FloatsArg});
    BindRaw(this, "SetAngles", Native_SetAngles, VoidResult, {InstanceArg, VectorArg});
    BindTyped(this, "UpdateEntity", Native_UpdateEntity);

    BindRaw(this, "GetBoundBox", Native_GetBoundBox, VoidResult, {InstanceArg, VectorArg, VectorArg});
    BindRaw(this, "GetCBoundBox", Native_GetCBoundBox, VoidResult, {InstanceArg, VectorArg, VectorArg});
    BindTyped(this, "SetRenderViewMask", Native_SetRenderViewMask);
    BindTyped(this, "SetFixedLOD", Native_SetFixedLOD);

    BindRaw(this, "CreateModel", Native_CreateModel, VoidResult, {InstanceArg, VectorArg, VectorArg});
    BindRaw(this, "RemoveModel", Native_RemoveModel, VoidResult, {InstanceArg});
    BindRaw(this, "GetObject", Native_GetObject, HandleArg, {StringArg});
    BindRaw(this, "ReleaseObject", Native_ReleaseObject, VoidResult, {HandleArg, IntArg});
    BindRaw(this, "SelectObject", Native_SelectObject, HandleArg, {InstanceArg, HandleArg});
    BindTyped(this, "SetRenderView", Native_SetRenderView);
    BindTyped(this, "SetWeight", Native_SetWeight);

    if (FindType("_entity", false)) {
        LinkMethod("_entity", "VectorToParent", &Entity::VectorToParent);
        LinkMethod("_entity", "CoordToParent", &Entity::CoordToParent);
        LinkMethod("_entity", "VectorToLocal", &Entity::VectorToLocal);
        LinkMethod("_entity", "CoordToLocal", &Entity::CoordToLocal);
        LinkMethod("_entity", "GetParent", &Entity::GetParent);
        LinkMethod("_entity", "GetChildren", &Entity::GetChildren);
        LinkMethod("_entity", "GetSibling", &Entity::GetSibling);
        natives::BindRawMethod(this, "_entity", "SetObject", &Method_SetObject, HandleArg, {HandleArg, StringArg});
        natives::BindRawMethod(this, "_entity", "GetVObject", &Method_GetVObject, HandleArg, {});
        LinkMethod("_entity", "SetTick", &Entity::SetTick);
        LinkMethod("_entity", "RemoveTick", &Entity::RemoveTick);
    }
}

} // namespace qlr
