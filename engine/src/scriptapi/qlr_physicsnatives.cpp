// The engine's physics natives: bodies of entities (state, forces, making
// and destroying them), the physics world of an entity's world, collision
// geometry made in the current world, interaction blocks between two
// bodies, physics materials by name, and the methods of the script class
// "Contact". Vehicles, ragdolls and what else needs the Bullet layer are
// bound by the physics layer's own binders, which run after these.
//
// Natives of the value form that take an entity give their neutral result
// (0, false, 0.0, the zero vector) when the entity is null or deleted or
// lacks what they work on; those of the argument form raise the entity
// check. A geometry or block handle is the serial of what it names (see
// HandleSerial), never its address: geometry handles are resolved against
// the geometries these natives handed out, block handles against the live
// blocks of the entity's physics world, so that a stale or made-up value,
// even where something new lies in the memory of what went, is refused
// with a run-time error and never read through.
#include <cstdint>

#include "common/qlr_containers.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"
#include "physicsapi/qlr_physics.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;
using natives::EntityOf;
using natives::Finite;
using natives::PutVector;

namespace {

const Vector3 kZero(0.0f, 0.0f, 0.0f);

bool Live(const Entity* entity)
{
    return entity && !entity->IsDeleted();
}

// The body of a live entity, or null.
PhysicsController* Body(Entity* entity)
{
    return Live(entity) ? entity->GetPhysics() : nullptr;
}

// The word a script holds for a serial.
void* HandleWord(uint serial)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial));
}

// The physics world of a live entity's world, or null.
PhysicsWorld* PhysicsOf(Entity* entity)
{
    return Live(entity) && entity->GetWorld() ? entity->GetWorld()->GetPhysics() : nullptr;
}

// --- bodies

void Native_SetVelocity(Entity* entity, const Vector3& velocity)
{
    PhysicsController* body = Body(entity);
    if (!body)
        return;
    body->SetVelocity(Finite(velocity) ? velocity : kZero);
}

Vector3 Native_GetVelocity(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body ? body->GetVelocity() : kZero;
}

Vector3 Native_GetVelocityAt(Entity* entity, const Vector3& point)
{
    PhysicsController* body = Body(entity);
    return body ? body->GetVelocityAt(Vector3(point)) : kZero;
}

void Native_SetSleepingTreshold(Entity* entity, float linear, float angular)
{
    if (PhysicsController* body = Body(entity))
        body->SetSleepingTreshold(linear, angular);
}

void Native_SetLinearFactor(Entity* entity, const Vector3& factor)
{
    if (PhysicsController* body = Body(entity))
        body->SetLinearFactor(Vector3(factor));
}

void Native_SetDamping(Entity* entity, float linear, float angular)
{
    if (PhysicsController* body = Body(entity))
        body->SetDamping(linear, angular);
}

float Native_GetMass(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body ? body->GetMass() : 0.0f;
}

void Native_SetMass(Entity* entity, float mass)
{
    if (PhysicsController* body = Body(entity))
        body->SetMass(mass);
}

void Native_SetInertiaTensorV(Entity* entity, const Vector3& tensor)
{
    if (PhysicsController* body = Body(entity))
        body->SetInertiaTensor(Vector3(tensor));
}

// The 3x3 matrix arrives as nine floats, row by row.
void Native_SetInertiaTensorM(IVariable** args, Variable*)
{
    PhysicsController* body = Body(EntityOf(args[0]));
    const auto* rows = static_cast<const Vector3*>(args[1]->p);
    if (!body || !rows)
        return;
    Matrix33 tensor;
    for (int i = 0; i < 3; ++i)
        tensor.m[i] = rows[i];
    body->SetInertiaTensor(tensor);
}

Vector3 Native_GetCenterOfMass(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body ? body->GetCenterOfMass() : kZero;
}

void Native_InteractionLayer(Entity* entity, int layer)
{
    if (PhysicsController* body = Body(entity))
        body->SetInteractionLayer(static_cast<uint>(layer), -1);
}

int Native_GetInteractionLayer(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body ? static_cast<int>(body->GetInteractionLayer(-1)) : 0;
}

void Native_Active(Entity* entity, int state)
{
    if (PhysicsController* body = Body(entity))
        body->SetActive(state);
}

bool Native_IsActive(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body && body->IsActive();
}

void Native_Dynamic(Entity* entity, bool dynamic)
{
    if (PhysicsController* body = Body(entity))
        body->SetDynamic(dynamic);
}

bool Native_IsDynamic(Entity* entity)
{
    PhysicsController* body = Body(entity);
    return body && body->IsDynamic();
}

bool Native_EnableGravity(Entity* entity, bool enable)
{
    PhysicsController* body = Body(entity);
    return body && body->EnableGravity(enable);
}

bool Native_IsSet(Entity* entity)
{
    return Body(entity) != nullptr;
}

void Native_ApplyTorque(Entity* entity, const Vector3& torque)
{
    if (PhysicsController* body = Body(entity))
        body->ApplyTorque(Vector3(torque));
}

// The argument form: the entity check, then the vectors copied before use.
PhysicsController* CheckedBody(Entity* entity)
{
    return CheckEntity(entity) ? entity->GetPhysics() : nullptr;
}

void Native_ApplyForce(Entity* entity, const Vector3& force)
{
    if (PhysicsController* body = CheckedBody(entity))
        body->ApplyForce(Vector3(force));
}

void Native_ApplyForceAt(Entity* entity, const Vector3& position, const Vector3& force)
{
    if (PhysicsController* body = CheckedBody(entity))
        body->ApplyForceAt(Vector3(position), Vector3(force));
}

void Native_ApplyImpulse(Entity* entity, const Vector3& impulse)
{
    if (PhysicsController* body = CheckedBody(entity))
        body->ApplyImpulse(Vector3(impulse));
}

// The impulse comes first from scripts, the position first to the body.
void Native_ApplyImpulseAt(Entity* entity, const Vector3& impulse, const Vector3& position)
{
    if (PhysicsController* body = CheckedBody(entity))
        body->ApplyImpulseAt(Vector3(position), Vector3(impulse));
}

void Native_SetAngularVelocity(Entity* entity, const Vector3& velocity)
{
    if (PhysicsController* body = CheckedBody(entity))
        body->SetAngularVelocity(Vector3(velocity));
}

// Without a body the result is left as it is.
void Native_GetAngularVelocity(IVariable** args, Variable* result)
{
    PhysicsController* body = CheckedBody(EntityOf(args[0]));
    if (body)
        PutVector(result, body->GetAngularVelocity());
}

void Native_Destroy(Entity* entity)
{
    PhysicsWorld* physics = PhysicsOf(entity);
    if (physics && entity->GetPhysics())
        physics->DestroyBody(entity);
}

// --- making bodies

bool Native_CreateStatic(Entity* entity, int layers)
{
    PhysicsWorld* physics = PhysicsOf(entity);
    if (!physics || entity->GetPhysics())
        return false;
    return physics->CreateStaticBody(entity, static_cast<uint>(layers)) != nullptr;
}

// The mass is a whole number of units, read unsigned.
bool Native_CreateDynamic(Entity* entity, const Vector3& centerOfMass, int mass)
{
    PhysicsWorld* physics = PhysicsOf(entity);
    if (!physics || entity->GetPhysics())
        return false;
    return physics->CreateDynamicBody(entity, Vector3(centerOfMass), static_cast<float>(static_cast<uint>(mass)),
                                      0xFFFFFFFFu) != nullptr;
}

// --- the physics world of an entity's world

void Native_SetGravity(Entity* entity, const Vector3& gravity)
{
    if (PhysicsWorld* physics = PhysicsOf(entity))
        physics->SetGravity(Vector3(gravity));
}

int Native_GetNumDynamicBodies(Entity* entity)
{
    PhysicsWorld* physics = PhysicsOf(entity);
    return physics ? static_cast<int>(physics->GetNumDynamicBodies()) : 0;
}

Entity* Native_GetDynamicBody(Entity* entity, int index)
{
    PhysicsWorld* physics = PhysicsOf(entity);
    if (!physics || index < 0)
        return nullptr;
    PhysicsController* body = physics->GetDynamicBody(static_cast<uint>(index));
    return body ? Entity::From(body->GetOwner()) : nullptr;
}

void Native_SetWorldInteractionLayer(Entity* entity, int layersA, int layersB, bool interact)
{
    if (PhysicsWorld* physics = PhysicsOf(entity))
        physics->SetInteractionLayer(static_cast<uint>(layersA), static_cast<uint>(layersB), interact);
}

// --- interaction blocks between two bodies

// Made in the first entity's physics world when both entities are live and
// hold bodies; null otherwise.
void Native_CollisionBlock(IVariable** args, Variable* result)
{
    Entity* first = EntityOf(args[0]);
    Entity* second = EntityOf(args[1]);
    PhysicsWorld* physics = Body(first) && Body(second) ? PhysicsOf(first) : nullptr;
    InteractionBlock* block = physics ? physics->CreateInteractionBlock(first, second) : nullptr;
    if (result)
        result->value.SetPtr(block ? HandleWord(block->GetHandleSerial()) : nullptr);
}

// Only a block the entity's physics world still holds goes. Without an
// entity of a physics world, or with a null handle, nothing happens; a
// handle that names no live block there (gone with one of its bodies,
// removed already, or made up) is refused.
void Native_RemoveBlock(IVariable** args, Variable*)
{
    const uint serial = HandleSerial::FromHandle(args[1]->p);
    PhysicsWorld* physics = PhysicsOf(EntityOf(args[0]));
    if (!physics || serial == 0)
        return;
    InteractionBlock* block = physics->FindInteractionBlock(serial);
    if (!block) {
        Error("dBodyRemoveBlock: the handle names no live block of the entity's physics world");
        return;
    }
    physics->DestroyInteractionBlock(block);
}

// --- geometry of the current world's physics world

// A geometry handed out to a script: its serial (the script's handle), the
// geometry and the serial of the physics world that made it. The world may
// go before the script destroys the geometry; its serial then matches no
// current world's, and the geometry stays.
struct MadeGeometry {
    using QlrRelocatable = void;
    uint serial;
    PhysicsGeometry* geometry;
    uint world;
};

// The geometries handed out to scripts and not destroyed yet.
Array<MadeGeometry>& MadeGeometries()
{
    static auto* made = new Array<MadeGeometry>();
    return *made;
}

PhysicsWorld* CurrentPhysics()
{
    return BaseWorld::m_pCurrent ? BaseWorld::m_pCurrent->GetPhysics() : nullptr;
}

void HandOut(Variable* result, PhysicsWorld* physics, PhysicsGeometry* geometry)
{
    uint serial = 0;
    if (geometry) {
        serial = HandleSerial::Next();
        MadeGeometries().Insert(MadeGeometry{serial, geometry, physics->GetHandleSerial()});
    }
    if (result)
        result->value.SetPtr(HandleWord(serial));
}

void Native_GeomCreateBox(IVariable** args, Variable* result)
{
    PhysicsWorld* physics = CurrentPhysics();
    const auto* size = static_cast<const Vector3*>(args[0]->p);
    HandOut(result, physics, physics && size ? physics->CreateBoxGeom(Vector3(*size)) : nullptr);
}

void Native_GeomCreateSphere(IVariable** args, Variable* result)
{
    PhysicsWorld* physics = CurrentPhysics();
    HandOut(result, physics, physics ? physics->CreateSphereGeom(args[0]->f) : nullptr);
}

void Native_GeomCreateCapsule(IVariable** args, Variable* result)
{
    PhysicsWorld* physics = CurrentPhysics();
    const auto* axis = static_cast<const Vector3*>(args[1]->p);
    HandOut(result, physics, physics && axis ? physics->CreateCapsuleGeom(args[0]->f, Vector3(*axis)) : nullptr);
}

// Only a geometry these natives made, in the physics world that made it
// (still the current one), is destroyed; it stays while another world is
// current. A null handle does nothing; one that names no geometry handed
// out (destroyed already, or made up) is refused.
void Native_GeomDestroy(IVariable** args, Variable*)
{
    const uint serial = HandleSerial::FromHandle(args[0]->p);
    if (serial == 0)
        return;
    PhysicsWorld* physics = CurrentPhysics();
    Array<MadeGeometry>& made = MadeGeometries();
    for (uint i = 0; i < made.Count(); ++i) {
        if (made[i].serial != serial)
            continue;
        if (!physics || made[i].world != physics->GetHandleSerial())
            return;
        PhysicsGeometry* geometry = made[i].geometry;
        made.RemoveAt(i);
        physics->DestroyGeom(geometry);
        return;
    }
    Error("dGeomDestroy: the handle names no geometry these natives made, or one destroyed already");
}

// --- physics materials

PhysicsMaterial* FindMaterial(const char* name)
{
    PhysicsManager* manager = PhysicsManager::GetEngineManager();
    if (!manager || !name)
        return nullptr;
    return manager->FindMaterial(name);
}

bool Native_MaterialSetType(const char* name, int type)
{
    PhysicsMaterial* material = FindMaterial(name);
    if (!material)
        return false;
    material->SetFlags(static_cast<uint>(type) << PhysicsMaterial::TYPE_SHIFT);
    return true;
}

int Native_MaterialGetType(const char* name)
{
    PhysicsMaterial* material = FindMaterial(name);
    return material ? static_cast<int>(material->GetTypeIndex()) : 0;
}

} // namespace

void QuellarScriptContext::BindPhysicsNatives()
{
    BindTyped(this, "SetVelocity", Native_SetVelocity);
    BindTyped(this, "GetVelocity", Native_GetVelocity);
    BindTyped(this, "dBodyGetVelocityAt", Native_GetVelocityAt);
    BindTyped(this, "dBodySetSleepingTreshold", Native_SetSleepingTreshold);
    BindTyped(this, "dBodySetLinearFactor", Native_SetLinearFactor);
    BindTyped(this, "dBodySetDamping", Native_SetDamping);
    BindTyped(this, "dBodyGetMass", Native_GetMass);
    BindTyped(this, "dBodySetMass", Native_SetMass);
    BindTyped(this, "dBodySetInertiaTensorV", Native_SetInertiaTensorV);
    BindRaw(this, "dBodySetInertiaTensorM", Native_SetInertiaTensorM, VoidResult, {InstanceArg, FloatsArg});
    BindTyped(this, "dBodyGetCenterOfMass", Native_GetCenterOfMass);
    BindTyped(this, "dBodyInteractionLayer", Native_InteractionLayer);
    BindTyped(this, "dBodyGetInteractionLayer", Native_GetInteractionLayer);
    BindTyped(this, "dBodyActive", Native_Active);
    BindTyped(this, "dBodyIsActive", Native_IsActive);
    BindTyped(this, "dBodyDynamic", Native_Dynamic);
    BindTyped(this, "dBodyIsDynamic", Native_IsDynamic);
    BindTyped(this, "dBodyEnableGravity", Native_EnableGravity);
    BindTyped(this, "dBodyIsSet", Native_IsSet);
    BindTyped(this, "dBodyApplyTorque", Native_ApplyTorque);
    BindTyped(this, "dBodyApplyForce", Native_ApplyForce);
    BindTyped(this, "dBodyApplyForceAt", Native_ApplyForceAt);
    BindTyped(this, "dBodyApplyImpulse", Native_ApplyImpulse);
    BindTyped(this, "dBodyApplyImpulseAt", Native_ApplyImpulseAt);
    BindTyped(this, "dBodySetAngularVelocity", Native_SetAngularVelocity);
    BindRaw(this, "dBodyGetAngularVelocity", Native_GetAngularVelocity, VectorArg, {InstanceArg});
    BindTyped(this, "dBodyDestroy", Native_Destroy);

    BindTyped(this, "dBodyCreateStatic", Native_CreateStatic);
    BindTyped(this, "dBodyCreateDynamic", Native_CreateDynamic);

    BindTyped(this, "dSetGravity", Native_SetGravity);
    BindTyped(this, "dGetNumDynamicBodies", Native_GetNumDynamicBodies);
    BindTyped(this, "dGetDynamicBody", Native_GetDynamicBody);
    BindTyped(this, "dSetInteractionLayer", Native_SetWorldInteractionLayer);
    BindRaw(this, "dBodyCollisionBlock", Native_CollisionBlock, HandleArg, {InstanceArg, InstanceArg});
    BindRaw(this, "dBodyRemoveBlock", Native_RemoveBlock, VoidResult, {InstanceArg, HandleArg});

    BindRaw(this, "dGeomCreateBox", Native_GeomCreateBox, HandleArg, {VectorArg});
    BindRaw(this, "dGeomCreateSphere", Native_GeomCreateSphere, HandleArg, {FloatArg});
    BindRaw(this, "dGeomCreateCapsule", Native_GeomCreateCapsule, HandleArg, {FloatArg, VectorArg});
    BindRaw(this, "dGeomDestroy", Native_GeomDestroy, VoidResult, {HandleArg});

    BindTyped(this, "dMaterialSetType", Native_MaterialSetType);
    BindTyped(this, "dMaterialGetType", Native_MaterialGetType);

    if (Class* contact = FindClass("Contact")) {
        LinkMethod("Contact", "GetRelativeVelocityBefore", &Contact::GetRelativeVelocityBefore);
        LinkMethod("Contact", "GetRelativeVelocityAfter", &Contact::GetRelativeVelocityAfter);
        LinkMethod("Contact", "GetNormalImpulse", &Contact::GetNormalImpulse);
        m_Contact.Init(contact);
    }
}

} // namespace qlr
