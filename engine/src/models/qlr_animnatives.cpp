// The animation natives. Each takes an entity and makes the entity check;
// all but "BumpFrame" and "BumpFrameEx" then work only on an animated mesh
// instance and give 0 otherwise. Slot indices outside 0-7 and arrays
// shorter than a matrix raise "Wrong parameter value"; bones the model does
// not map give 0. An animation is named by the resource manager's handle:
// a word that names no animation the manager holds plays nothing.
#include "models/qlr_animnatives.h"

#include <cmath>
#include <cstring>

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;

namespace {

constexpr uint NUM_SLOTS = AnimSlot::NUM_SLOTS;
constexpr uint MAX_BONES = 96;

Entity* EntityAt(IVariable** args, uint index)
{
    return static_cast<Entity*>(static_cast<Instance*>(args[index]->p));
}

// The animated instance of a checked entity, or null.
MeshObjectAnimatedInstance* Animated(Entity* entity)
{
    if (!CheckEntity(entity))
        return nullptr;
    VObjectInstance* instance = entity->GetInstance();
    if (!instance || !instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE))
        return nullptr;
    return static_cast<MeshObjectAnimatedInstance*>(instance);
}

bool SlotInRange(int slot)
{
    if (static_cast<uint>(slot) < NUM_SLOTS)
        return true;
    Error(ScriptContext::RTE_WrongParameterValue);
    return false;
}

// Bits 0-95 of a bone mask from the first three int members of a script
// object; members that are missing or not ints give no bits.
BitField64<128> MaskOf(Instance* object)
{
    BitField64<128> mask;
    const Class* cls = object ? object->GetClass() : nullptr;
    for (uint i = 0; cls && i < 3 && i < cls->GetNumVariables(); ++i) {
        const Variable* member = cls->GetVariable(i);
        if (member && member->kind == VT_INT && !member->IsPtr())
            mask.SetUInt32(i, static_cast<uint>(object->GetIVariable(i)->i));
    }
    return mask;
}

// Twelve floats of argument index; null when the array holds fewer, or,
// for an output, when it may not be written.
float* MatrixAt(IVariable** args, uint index, bool output)
{
    const Variable* declared = ParmDef(index);
    auto* values = static_cast<float*>(args[index]->p);
    if (!values || !declared || declared->ArraySize() < 12 || (output && !IsWritable(declared))) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return nullptr;
    }
    return values;
}

// The node a bone drives in the instance, or -1.
int NodeOf(const MeshObjectAnimatedInstance* instance, int bone)
{
    const VObject* object = instance->GetVObject();
    if (static_cast<uint>(bone) >= MAX_BONES || !object || !object->HasType(TYPEID_MESHOBJECT))
        return -1;
    const int node = static_cast<const MeshObject*>(object)->GetSkeleton().InternNodeIndex(static_cast<uint>(bone));
    return node >= 0 && static_cast<uint>(node) < instance->GetNumNodes() ? node : -1;
}

void PutInt(Variable* result, int value)
{
    if (result)
        result->value.SetInt(value);
}

// --- slots

void Native_SetFrame(IVariable** args, Variable*)
{
    Entity* entity = EntityAt(args, 0);
    MeshObjectAnimatedInstance* instance = Animated(entity);
    if (instance && SlotInRange(args[1]->i))
        instance->SetFrame(entity, static_cast<uint>(args[1]->i), args[2]->f);
}

// The animation a script word names: one the resource manager holds and
// someone still references.
bool HeldAnimation(const void* handle, Animation*& animation)
{
    animation = nullptr;
    if (!handle)
        return true;
    VObjectResource* found = g_pResources ? g_pResources->FindHeldVObject(handle) : nullptr;
    if (!found || !found->HasType(TYPEID_ANIMATION) || found->RefCount() <= 0)
        return false;
    animation = static_cast<Animation*>(found);
    return true;
}

// A null animation empties the slot; a word that names no animation
// changes nothing.
void Native_SetAnimSlot(IVariable** args, Variable*)
{
    Entity* entity = EntityAt(args, 0);
    MeshObjectAnimatedInstance* instance = Animated(entity);
    if (!instance || !SlotInRange(args[1]->i))
        return;
    Animation* animation;
    if (!HeldAnimation(args[2]->p, animation))
        return;
    auto* maskObject = static_cast<Instance*>(args[5]->p);
    const BitField64<128> mask = MaskOf(maskObject);
    instance->SetAnimSlot(entity, static_cast<uint>(args[1]->i), animation, nullptr, args[3]->f, args[4]->f,
                          maskObject ? &mask : nullptr, args[6]->f, static_cast<uint>(args[7]->i));
}

void Native_IsAnimSlotPlaying(IVariable** args, Variable* result)
{
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    PutInt(result, instance ? static_cast<int>(instance->IsAnimSlotPlaying(static_cast<uint>(args[1]->i))) : 0);
}

void Native_ChangeAnimSlotFPS(IVariable** args, Variable*)
{
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    if (!instance || !SlotInRange(args[1]->i))
        return;
    const AnimSlot* slot = instance->FindAnimSlot(static_cast<uint>(args[1]->i));
    if (slot && slot->animation)
        instance->SetAnimSlotFPS(static_cast<uint>(args[1]->i), args[2]->f);
}

// Without a mask object every bit is set.
void Native_ChangeAnimSlotMask(IVariable** args, Variable*)
{
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    if (!instance || !SlotInRange(args[1]->i))
        return;
    auto* maskObject = static_cast<Instance*>(args[3]->p);
    BitField64<128> mask = MaskOf(maskObject);
    if (!maskObject)
        mask.SetAll();
    instance->SetAnimSlotBoneMask(static_cast<uint>(args[1]->i), mask, args[2]->f);
}

void Native_SetAnimMask(IVariable** args, Variable*)
{
    if (MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0)))
        instance->SetAnimMask(static_cast<uint>(args[1]->i));
}

void Native_ClearAnimMask(IVariable** args, Variable* result)
{
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    PutInt(result, instance ? static_cast<int>(instance->ClearAnimMask(static_cast<uint>(args[1]->i))) : 0);
}

void Native_SetMorphState(IVariable** args, Variable* result)
{
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    const char* name = args[1]->GetString();
    PutInt(result, instance && name && instance->SetMorphState(name, args[2]->f) ? 1 : 0);
}

// --- bones

void Native_SetBone(IVariable** args, Variable*)
{
    Entity* entity = EntityAt(args, 0);
    MeshObjectAnimatedInstance* instance = Animated(entity);
    const auto* angles = static_cast<const Vector3*>(args[2]->p);
    const auto* offset = static_cast<const Vector3*>(args[3]->p);
    if (instance && angles && offset && NodeOf(instance, args[1]->i) >= 0)
        instance->SetAdditionalLocalTransform(entity, static_cast<uint>(args[1]->i), *angles, *offset, args[4]->f);
}

void Native_SetBoneMatrix(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    Entity* entity = EntityAt(args, 0);
    MeshObjectAnimatedInstance* instance = Animated(entity);
    const float* values = instance ? MatrixAt(args, 2, false) : nullptr;
    if (!values || NodeOf(instance, args[1]->i) < 0)
        return;
    Matrix43 matrix;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    instance->SetAdditionalLocalTransform(entity, static_cast<uint>(args[1]->i), matrix);
    PutInt(result, 1);
}

void Native_SetBoneGlobal(IVariable** args, Variable*)
{
    Entity* entity = EntityAt(args, 0);
    MeshObjectAnimatedInstance* instance = Animated(entity);
    const float* values = instance ? MatrixAt(args, 2, false) : nullptr;
    if (!values || NodeOf(instance, args[1]->i) < 0)
        return;
    Matrix43 matrix;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    instance->SetAdditionalGlobalTransform(entity, static_cast<uint>(args[1]->i), matrix);
}

// The bone's node matrix as the instance holds it now.
void Native_GetBoneMatrix(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    float* out = instance ? MatrixAt(args, 2, true) : nullptr;
    const int node = out ? NodeOf(instance, args[1]->i) : -1;
    if (node < 0)
        return;
    std::memcpy(out, &instance->GetNodeTransform(static_cast<uint>(node)), sizeof(float) * 12);
    PutInt(result, 1);
}

// The matrix of the bone's local rotation and position.
void Native_GetBoneLocalMatrix(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    MeshObjectAnimatedInstance* instance = Animated(EntityAt(args, 0));
    float* out = instance ? MatrixAt(args, 2, true) : nullptr;
    const int node = out ? NodeOf(instance, args[1]->i) : -1;
    if (node < 0)
        return;
    const Matrix43 local = Matrix43::FromQKey(instance->GetLocalOrientation(static_cast<uint>(node)));
    std::memcpy(out, &local, sizeof(float) * 12);
    PutInt(result, 1);
}

// Any instance: the object's animation step with t in [0, 1] (NaN as 0).
void BumpFrame(IVariable** args, AnimMovement* movement)
{
    Entity* entity = EntityAt(args, 0);
    if (!CheckEntity(entity) || !entity->GetInstance())
        return;
    float t = args[1]->f;
    t = std::isnan(t) ? 0.0f : (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    VObjectInstance* instance = entity->GetInstance();
    if (WorldVisual* visual = WorldVisual::Of(instance->GetVObject()))
        visual->UpdateAnim(entity, instance, t, static_cast<uint>(args[2]->i), movement);
}

void Native_BumpFrame(IVariable** args, Variable*)
{
    BumpFrame(args, nullptr);
}

// The same with the root motion: the translation into the first vector,
// the angle changes into the second (both zero when nothing moved).
void Native_BumpFrameEx(IVariable** args, Variable*)
{
    AnimMovement movement;
    BumpFrame(args, &movement);
    if (auto* first = static_cast<Vector3*>(args[3]->p); first && IsWritable(ParmDef(3)))
        *first = Vector3(movement.x, movement.y, movement.z);
    if (auto* second = static_cast<Vector3*>(args[4]->p); second && IsWritable(ParmDef(4)))
        *second = Vector3(movement.angles[0], movement.angles[1], movement.angles[2]);
}

} // namespace

void BindAnimationNatives(QuellarScriptContext* context)
{
    const native::Accepts E = InstanceArg;
    const native::Accepts I = IntArg;
    const native::Accepts F = FloatArg;
    const native::Accepts V = VectorArg;
    const native::Accepts M = FloatsArg;
    const native::Accepts N = VoidResult;

    BindRaw(context, "SetFrame", Native_SetFrame, N, {E, I, F});
    BindRaw(context, "SetAnimSlot", Native_SetAnimSlot, N, {E, I, HandleArg, F, F, InstanceArg, F, I});
    BindRaw(context, "IsAnimSlotPlaying", Native_IsAnimSlotPlaying, I, {E, I});
    BindRaw(context, "SetAnimMask", Native_SetAnimMask, N, {E, I});
    BindRaw(context, "ClearAnimMask", Native_ClearAnimMask, I, {E, I});
    BindRaw(context, "SetMorphState", Native_SetMorphState, I, {E, StringArg, F});
    BindRaw(context, "ChangeAnimSlotFPS", Native_ChangeAnimSlotFPS, N, {E, I, F});
    BindRaw(context, "ChangeAnimSlotMask", Native_ChangeAnimSlotMask, N, {E, I, F, InstanceArg});
    BindRaw(context, "SetBone", Native_SetBone, N, {E, I, V, V, F});
    BindRaw(context, "SetBoneMatrix", Native_SetBoneMatrix, I, {E, I, M});
    BindRaw(context, "SetBoneGlobal", Native_SetBoneGlobal, N, {E, I, M});
    BindRaw(context, "GetBoneMatrix", Native_GetBoneMatrix, I, {E, I, M});
    BindRaw(context, "GetBoneLocalMatrix", Native_GetBoneLocalMatrix, I, {E, I, M});
    BindRaw(context, "BumpFrame", Native_BumpFrame, N, {E, F, I});
    BindRaw(context, "BumpFrameEx", Native_BumpFrameEx, N, {E, F, I, V, V});
}

} // namespace qlr
