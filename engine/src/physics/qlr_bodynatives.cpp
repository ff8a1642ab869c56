// The body natives of the Bullet layer.
//
// Vehicles: the maker needs a live entity without a body in a world with a
// Bullet physics world; every other vehicle native acts only when the
// entity's body is a vehicle, and only on a wheel the vehicle has (any other
// index gives the neutral result). The wheel parameters and the wheel
// contact travel in the value slots of script objects: a slot is read or
// written only when the object's class has a member there of the kind the
// value needs, so a short or differently typed class is never overrun.
//
// Ragdolls: a ragdoll handle is the serial of the ragdoll controller an
// entity holds, never its address; it is compared with the serial of the
// entity's body and never followed, so a stale or made-up value does
// nothing, even when a later ragdoll took the memory of the one it named.
#include "physics/qlr_bodynatives.h"

#include <cmath>

#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletragdoll.h"
#include "physics/qlr_bulletvehicle.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;

namespace {

const Vector3 kZero(0.0f, 0.0f, 0.0f);

bool Live(const Entity* entity)
{
    return entity && !entity->IsDeleted();
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The Bullet physics world of a live entity's world, or null.
BulletWorld* PhysicsOf(Entity* entity)
{
    if (!Live(entity) || !entity->GetWorld())
        return nullptr;
    return BulletWorld::SafeCast(entity->GetWorld()->GetPhysics());
}

Entity* EntityArg(IVariable** args, uint index)
{
    return static_cast<Entity*>(static_cast<Instance*>(args[index]->p));
}

// --- value slots of script objects

// The member of an object's class at a value slot, when it is a plain
// value (no inline storage) of that kind.
const Variable* SlotMember(const Instance* object, uint slot, VType kind)
{
    const Class* cls = object ? object->GetClass() : nullptr;
    if (!cls || slot >= cls->GetNumVariables())
        return nullptr;
    const Variable* member = cls->GetVariable(slot);
    if (!member || member->IsPtr() || member->memberIndex != static_cast<short>(slot) || member->kind != kind)
        return nullptr;
    return member;
}

void PutInt(Instance* object, uint slot, int value)
{
    if (SlotMember(object, slot, VT_INT))
        object->GetIVariable(slot)->SetInt(value);
}

void PutFloat(Instance* object, uint slot, float value)
{
    if (SlotMember(object, slot, VT_FLOAT))
        object->GetIVariable(slot)->SetFloat(value);
}

void PutText(Instance* object, uint slot, const char* text)
{
    if (SlotMember(object, slot, VT_STRING))
        StoreText(object->GetIVariable(slot), text ? text : "");
}

void PutInstance(Instance* object, uint slot, Instance* value)
{
    if (SlotMember(object, slot, VT_CLASS))
        object->GetIVariable(slot)->SetPtr(value);
}

// A float slot, or an int slot taken as a float.
bool GetNumber(const Instance* object, uint slot, float& out)
{
    if (SlotMember(object, slot, VT_FLOAT))
        out = object->GetIVariable(slot)->f;
    else if (SlotMember(object, slot, VT_INT))
        out = static_cast<float>(object->GetIVariable(slot)->i);
    else
        return false;
    return std::isfinite(out);
}

// --- vehicles

BulletVehicleController* Vehicle(Entity* entity)
{
    PhysicsController* body = Live(entity) ? entity->GetPhysics() : nullptr;
    return body && body->HasType(TYPEID_BULLETVEHICLECONTROLLER) ? static_cast<BulletVehicleController*>(body)
                                                                  : nullptr;
}

// The vehicle of the entity when it has that wheel.
BulletVehicleController* VehicleWheel(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = Vehicle(entity);
    return vehicle && wheel >= 0 && static_cast<uint>(wheel) < vehicle->GetNumWheels() ? vehicle : nullptr;
}

bool Native_CreateVehicle(Entity* entity, const Vector3& centerOfMass, float mass, int layers)
{
    BulletWorld* physics = PhysicsOf(entity);
    if (!physics || entity->GetPhysics() || !Finite(centerOfMass) || !std::isfinite(mass))
        return false;
    return physics->CreateVehicle(entity, Vector3(centerOfMass), mass, static_cast<uint>(layers)) != nullptr;
}

// The parameters object gives the five values in its first five slots.
bool Native_AddWheel(Entity* entity, const Vector3& connection, const Vector3& direction, const Vector3& axle,
                     float radius, Instance* params, const char* materialName)
{
    BulletVehicleController* vehicle = Vehicle(entity);
    BulletWorld* physics = vehicle ? vehicle->GetWorld() : nullptr;
    BulletManager* manager = physics ? physics->GetBulletManager() : nullptr;
    if (!manager || !params || !materialName)
        return false;
    if (!Finite(connection) || !Finite(direction) || !Finite(axle) || !std::isfinite(radius))
        return false;
    VehicleWheelParams wheel;
    float* fields[] = {&wheel.suspensionStiffness, &wheel.suspensionCompression, &wheel.suspensionDamping,
                       &wheel.maxSuspensionTravel, &wheel.rollInfluence};
    for (uint slot = 0; slot < 5; ++slot) {
        if (!GetNumber(params, slot, *fields[slot]))
            return false;
    }
    const BulletPhysicsMaterial* material = manager->FindMaterial(materialName);
    if (!material)
        return false;
    vehicle->AddWheel(Vector3(connection), Vector3(direction), Vector3(axle), radius, wheel, material);
    return true;
}

void Native_ApplyEngineForce(Entity* entity, int wheel, float force)
{
    if (BulletVehicleController* vehicle = VehicleWheel(entity, wheel))
        vehicle->ApplyEngineForce(static_cast<uint>(wheel), force);
}

void Native_SetBrake(Entity* entity, int wheel, float brake)
{
    if (BulletVehicleController* vehicle = VehicleWheel(entity, wheel))
        vehicle->SetBrake(static_cast<uint>(wheel), brake);
}

void Native_SetSteering(Entity* entity, int wheel, float angle)
{
    if (BulletVehicleController* vehicle = VehicleWheel(entity, wheel))
        vehicle->SetSteering(static_cast<uint>(wheel), angle);
}

float Native_GetSteering(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    return vehicle ? vehicle->GetSteering(static_cast<uint>(wheel)) : 0.0f;
}

float Native_GetWheelAngle(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    return vehicle ? vehicle->GetWheelAngle(static_cast<uint>(wheel)) : 0.0f;
}

float Native_GetWheelAngularVelocity(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    return vehicle ? vehicle->GetWheelAngularVelocity(static_cast<uint>(wheel)) : 0.0f;
}

float Native_GetWheelSuspensionLength(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    return vehicle ? vehicle->GetWheelSuspensionLength(static_cast<uint>(wheel)) : 0.0f;
}

Vector3 Native_GetWheelEndPosition(Entity* entity, int wheel)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    return vehicle ? vehicle->GetWheelEndPosition(static_cast<uint>(wheel)) : kZero;
}

// What the wheel's ray touches: the body's entity for a declaration whose
// result is an entity; for an int one, which cannot hold an address, 1 when
// it touches a body and 0 when it does not.
Entity* WheelContactOf(IVariable** args)
{
    BulletVehicleController* vehicle = VehicleWheel(EntityArg(args, 0), args[1]->i);
    return vehicle ? vehicle->HasWheelContact(static_cast<uint>(args[1]->i)) : nullptr;
}

void Native_HasWheelContact(IVariable** args, Variable* result)
{
    Entity* touched = WheelContactOf(args);
    if (result)
        result->value.SetPtr(static_cast<Instance*>(touched));
}

void Native_HasWheelContactInt(IVariable** args, Variable* result)
{
    const bool touched = WheelContactOf(args) != nullptr;
    if (result)
        result->value.SetInt(touched ? 1 : 0);
}

// Fills the contact object's slots: 0 the type, 2 the suspension length,
// 3 the fraction, 5 the material's name, 6 the entity, 7 to 9 the point,
// 10 to 12 the normal. Slots 1 and 4 are left as they are.
bool Native_GetWheelContact(Entity* entity, int wheel, Instance* contact)
{
    BulletVehicleController* vehicle = VehicleWheel(entity, wheel);
    WheelContactInfo info;
    if (!vehicle || !contact || !vehicle->GetWheelContact(static_cast<uint>(wheel), info))
        return false;
    PutInt(contact, 0, static_cast<int>(info.type));
    PutFloat(contact, 2, info.suspensionLength);
    PutFloat(contact, 3, info.fraction);
    PutText(contact, 5, info.material ? info.material->GetName().cstr() : nullptr);
    PutInstance(contact, 6, static_cast<Instance*>(info.entity));
    for (uint i = 0; i < 3; ++i) {
        PutFloat(contact, 7 + i, (&info.point.x)[i]);
        PutFloat(contact, 10 + i, (&info.normal.x)[i]);
    }
    return true;
}

// --- ragdolls

// The ragdoll the entity holds, when the handle names it.
BulletRagdollController* LiveRagdoll(Entity* entity, const void* handle)
{
    PhysicsController* body = Live(entity) ? entity->GetPhysics() : nullptr;
    if (!handle || !body || !body->HasType(TYPEID_BULLETRAGDOLLCONTROLLER))
        return nullptr;
    auto* ragdoll = static_cast<BulletRagdollController*>(body);
    return ragdoll->GetHandleSerial() == HandleSerial::FromHandle(handle) ? ragdoll : nullptr;
}

// (entity, definition name, total mass, layers): the ragdoll's handle, or
// 0 when the entity has a body already or the definition or the model do
// not allow one.
void Native_RagdollCreate(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    Entity* entity = EntityArg(args, 0);
    if (!CheckEntity(entity))
        return;
    BulletWorld* physics = PhysicsOf(entity);
    const char* name = args[1]->GetString();
    const float mass = args[2]->f;
    if (!physics || entity->GetPhysics() || !name || !std::isfinite(mass) || mass < 0.0f)
        return;
    BulletRagdollController* ragdoll = physics->CreateRagdoll(entity, CStr(name), mass, static_cast<uint>(args[3]->i));
    if (result)
        result->value.SetPtr(ragdoll ? ragdoll->GetScriptHandle() : nullptr);
}

// A declaration with the entity alone names no definition: nothing can be
// made, and the result is 0 after the entity check.
void Native_RagdollCreateUnnamed(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    CheckEntity(EntityArg(args, 0));
}

// (entity, ragdoll): the entity's ragdoll goes with its bones and joints and
// gives every node back to the animation.
void Native_RagdollDestroy(IVariable** args, Variable*)
{
    Entity* entity = EntityArg(args, 0);
    BulletWorld* physics = PhysicsOf(entity);
    if (physics && LiveRagdoll(entity, args[1]->p))
        physics->DestroyBody(entity);
}

// --- bodies

// Scripts read no energy from physics: the answer is 0 for every entity,
// moving or not (scripts written against it expect that).
float Native_GetKineticEnergy(Entity*)
{
    return 0.0f;
}

// The script form names no joint: there is nothing to break.
void Native_JointBreak() {}

} // namespace

void BindBodyNatives(QuellarScriptContext* context)
{
    BindTyped(context, "dBodyCreateVehicle", Native_CreateVehicle);
    BindTyped(context, "dVehicleAddWheel", Native_AddWheel);
    BindTyped(context, "dVehicleApplyEngineForce", Native_ApplyEngineForce);
    BindTyped(context, "dVehicleSetBrake", Native_SetBrake);
    BindTyped(context, "dVehicleSetSteering", Native_SetSteering);
    BindTyped(context, "dVehicleGetSteering", Native_GetSteering);
    BindTyped(context, "dVehicleGetWheelAngle", Native_GetWheelAngle);
    BindTyped(context, "dVehicleGetWheelAngularVelocity", Native_GetWheelAngularVelocity);
    BindTyped(context, "dVehicleGetWheelSuspensionLength", Native_GetWheelSuspensionLength);
    BindTyped(context, "dVehicleGetWheelEndPosition", Native_GetWheelEndPosition);
    const Funct* contact = DeclaredNative(context, "dVehicleHasWheelContact");
    if (contact && contact->GetReturnVariable() && IntArg(contact->GetReturnVariable()))
        BindRaw(context, "dVehicleHasWheelContact", Native_HasWheelContactInt, IntArg, {InstanceArg, IntArg});
    else
        BindRaw(context, "dVehicleHasWheelContact", Native_HasWheelContact, InstanceArg, {InstanceArg, IntArg});
    BindTyped(context, "dVehicleGetWheelContact", Native_GetWheelContact);

    const Funct* create = DeclaredNative(context, "dRagdollCreate");
    if (create && create->GetNumParameters() == 1)
        BindRaw(context, "dRagdollCreate", Native_RagdollCreateUnnamed, HandleArg, {InstanceArg});
    else
        BindRaw(context, "dRagdollCreate", Native_RagdollCreate, HandleArg, {InstanceArg, StringArg, FloatArg, IntArg});
    BindRaw(context, "dRagdollDestroy", Native_RagdollDestroy, VoidResult, {InstanceArg, HandleArg});

    BindTyped(context, "dBodyGetKineticEnergy", Native_GetKineticEnergy);
    BindTyped(context, "dJointBreak", Native_JointBreak);
}

} // namespace qlr
