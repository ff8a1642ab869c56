#include "AILib/AIScriptSetUp.h"

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <string>

#include "AILib/AIGameNatives.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptClass.h"
#include "AILib/AIScriptGlobals.h"
#include "AILib/AIScriptMethod.h"
#include "AILib/AIWeaponNatives.h"
#include "AILib/ObjectCollisionNatives.h"
#include "AILib/ObjectHandleNatives.h"
#include "AILib/ObjectMotionNatives.h"
#include "AILib/ObjectSightNatives.h"
#include "AILib/ObjectTargetingNatives.h"
#include "AILib/TargetSelector.h"
#include "AILib/Behavior.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/BehaviorClass.h"
#include "AILib/CombatSequence.h"
#include "AILib/Cover.h"
#include "AILib/CombatSolver.h"
#include "AILib/FightGroup.h"
#include "AILib/Expert.h"
#include "AILib/ExpertClass.h"
#include "AILib/Memory.h"
#include "AILib/HandlerClass.h"
#include "AILib/Player.h"
#include "AILib/RegisteredBehavior.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "AILib/ScriptBackedClass.h"
#include "AILib/SquadHandler.h"
#include "AILib/Tactic.h"
#include "AILib/TacticsManager.h"
#include "AILib/WPInst.h"
#include "core/qlr_logseam.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"

namespace tideai {

namespace {

constexpr const char* kScriptFile = "scripts/AI.c";
constexpr qlr::uint kModuleFlags = 0x60000;
constexpr const char* kVisualGlobal = "AI_VISUAL_GLOBAL";
constexpr int kVisualGlobalValue = 261;
constexpr const char* kBehaviorClass = "Behavior";
constexpr const char* kExpertBaseClass = "ExpertBase";
constexpr const char* kExpertClass = "Expert";

struct SetUpState {
    qlr::ScriptModule* module = nullptr;
    bool compiled = false;
    // The serial of the module's first native class: while it lives, so
    // does the module.
    unsigned marker = 0;
    AIScriptNativeCounts counts;
};

SetUpState& State()
{
    static SetUpState state;
    return state;
}

// The module's classes went with it (its context ended): nothing of it is
// reached again.
void ForgetGoneModule()
{
    SetUpState& state = State();
    if (state.module && !AIScriptClass::IsLive(state.marker)) {
        state.module = nullptr;
        state.compiled = false;
        state.marker = 0;
        AIManager::ClearBehaviors();
    }
}

// The native-backed classes, in order, with the index of their base in
// this table (-1: the language's root class).
struct ClassRow {
    const char* name;
    int base;
};
constexpr ClassRow kClasses[] = {
    {"CombatSolverBase", -1},   {"CombatSolver", 0},   {"CombatSequence", -1},
    {"TacticBase", -1},         {"Tactic", 3},         {"TacticsManagerBase", -1},
    {"TacticsManager", 5},      {"ExpertBase", -1},    {"Expert", 7},
    {"TargetSelectorBase", -1}, {"TargetSelector", 9}, {"Behavior", -1},
    {"FightGroupBase", -1},     {"FightGroup", 12},    {"ObjectHandlerBase", -1},
};
// The handlers' base class, whose instances are native handlers; the
// scripts derive the handler classes from it ("SingleObjectHandler",
// "MultiObjectHandler", "SquadHandler") once its body is given, so that
// they inherit its natives.
constexpr std::size_t kFirstHandlerClass = 14;

// The class object of a class whose native part the scripts' new builds;
// null for the others.
AIScriptClass* MakeBackedClass(qlr::ScriptModule* module, const std::string& name, qlr::Class* base)
{
    if (name == "CombatSolverBase")
        return ScriptBackedClass::Make<CombatSolverBase>(module, name.c_str(), base);
    if (name == "CombatSolver")
        return ScriptBackedClass::Make<CombatSolver>(module, name.c_str(), base);
    if (name == "CombatSequence")
        return ScriptBackedClass::Make<CombatSequence>(module, name.c_str(), base);
    if (name == "TacticBase")
        return ScriptBackedClass::Make<TacticBase>(module, name.c_str(), base);
    if (name == "Tactic")
        return ScriptBackedClass::Make<Tactic>(module, name.c_str(), base);
    if (name == "TacticsManagerBase")
        return ScriptBackedClass::Make<TacticsManagerBase>(module, name.c_str(), base);
    if (name == "TacticsManager")
        return ScriptBackedClass::Make<TacticsManager>(module, name.c_str(), base);
    if (name == "TargetSelector")
        return ScriptBackedClass::Make<tideai::TargetSelector>(module, name.c_str(), base);
    if (name == "FightGroupBase")
        return ScriptBackedClass::Make<FightGroupBase>(module, name.c_str(), base);
    if (name == "FightGroup")
        return ScriptBackedClass::Make<FightGroup>(module, name.c_str(), base);
    return nullptr;
}

using MethodLinker = qlr::Funct* (*)(qlr::ScriptModule* module, const char* cls, const char* name);
struct MethodRow {
    const char* cls;
    const char* name;
    MethodLinker link; // null: the game's, or not built yet
};

template <auto Entry> qlr::Funct* LinkEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    return module->LinkMethod(cls, name, Entry);
}

// A handler's native runs on the handler the receiver is: only a class of
// the handlers' kind (whose instances only native code makes) gets it.
// An expert's native runs on the native part of "Expert": only a class of
// that kind gets it.
template <auto Entry> qlr::Funct* LinkExpertEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    const auto* expert = dynamic_cast<const ExpertClass*>(module->FindClass(cls));
    if (!expert || !expert->IsScripted())
        return nullptr;
    return module->LinkMethod(cls, name, Entry);
}

// The memory's natives run only on an instance that is a memory (the
// script's class "Memory" is a plain one: a script may make its own).
template <class M> struct MemoryThunk;
template <class R, class... A> struct MemoryThunk<R (Memory::*)(A...)> {
    using M = R (Memory::*)(A...);
    static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args, qlr::Variable* result)
    {
        Memory* memory = Memory::FromInstance(self);
        if (!memory) {
            constexpr bool raw = std::is_same_v<std::tuple<A...>, std::tuple<qlr::IVariable**, qlr::Variable*>>;
            if (result && (raw || !std::is_void_v<R>))
                result->value.SetInt(0);
            return;
        }
        const M m = call.Target<M>();
        qlr::native::Dispatch<R, A...>(
            [memory, m](auto&&... a) -> R { return (memory->*m)(std::forward<decltype(a)>(a)...); }, args, result,
            std::index_sequence_for<A...>{});
    }
    static const qlr::native::Signature& Signature() { return qlr::native::SignatureOf<R, A...>(); }
};

template <auto Entry> qlr::Funct* LinkMemoryEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    using Thunk = MemoryThunk<decltype(Entry)>;
    return module->LinkNativeMethod(cls, name, qlr::NativeCall::Make(&Thunk::Call, Entry), Thunk::Signature());
}

// A cover's native runs only on a live cover: the scripts may hold a cover
// the search has dropped since, or make an instance of the class
// themselves.
template <class M> struct CoverThunk;
template <class R, class... A> struct CoverThunk<R (Cover::*)(A...)> {
    using M = R (Cover::*)(A...);
    static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args, qlr::Variable* result)
    {
        Cover* cover = Cover::FromInstance(self);
        if (!cover) {
            if constexpr (std::is_same_v<R, qlr::Vector3>) {
                if (result && result->value.p)
                    *static_cast<qlr::Vector3*>(result->value.p) = qlr::Vector3(0.0f, 0.0f, 0.0f);
            } else if constexpr (!std::is_void_v<R>) {
                if (result)
                    result->value.SetInt(0);
            }
            return;
        }
        const M m = call.Target<M>();
        qlr::native::Dispatch<R, A...>(
            [cover, m](auto&&... a) -> R { return (cover->*m)(std::forward<decltype(a)>(a)...); }, args, result,
            std::index_sequence_for<A...>{});
    }
    static const qlr::native::Signature& Signature() { return qlr::native::SignatureOf<R, A...>(); }
};

template <auto Entry> qlr::Funct* LinkCoverEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    using Thunk = CoverThunk<decltype(Entry)>;
    return module->LinkNativeMethod(cls, name, qlr::NativeCall::Make(&Thunk::Call, Entry), Thunk::Signature());
}

template <auto Entry> qlr::Funct* LinkHandlerEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    if (!dynamic_cast<const HandlerClass*>(module->FindClass(cls)))
        return nullptr;
    return module->LinkMethod(cls, name, Entry);
}

// The binding table of the natives of the AI's script classes, in its order.
const MethodRow kMethods[] = {
    {"Object", "GetPosition", nullptr},
    {"Object", "GetOrientation", &ObjectSightNatives::Link<&ObjectMotionNatives::GetOrientation>},
    {"Object", "GetUpVector", &ObjectSightNatives::Link<&ObjectMotionNatives::GetUpVector>},
    {"Object", "GetRightVector", &ObjectSightNatives::Link<&ObjectMotionNatives::GetRightVector>},
    {"Object", "GetNavigationInfo", nullptr},
    {"Object", "GetType", nullptr},
    {"Object", "GetHandler", &ObjectSightNatives::Link<&ObjectHandleNatives::GetHandler>},
    {"Object", "GetVelocity", &ObjectSightNatives::Link<&ObjectMotionNatives::GetVelocity>},
    {"Object", "GetRealVelocity", &ObjectSightNatives::Link<&ObjectMotionNatives::GetRealVelocity>},
    {"Object", "GetMotionDir", &ObjectSightNatives::Link<&ObjectMotionNatives::GetMotionDir>},
    {"Object", "GetSpeed", &ObjectSightNatives::Link<&ObjectMotionNatives::GetSpeed>},
    {"Object", "GetMaxSpeed", &ObjectSightNatives::Link<&ObjectMotionNatives::GetMaxSpeed>},
    {"Object", "GetName", &ObjectSightNatives::Link<&ObjectHandleNatives::GetName>},
    {"Object", "SetStance", nullptr},
    {"Object", "SetMotionTarget", &ObjectSightNatives::Link<&ObjectMotionNatives::SetMotionTarget>},
    {"Object", "SetMotionOrientation", &ObjectSightNatives::Link<&ObjectMotionNatives::SetMotionOrientation>},
    {"Object", "SetMotionAimTarget", &ObjectSightNatives::Link<&ObjectMotionNatives::SetMotionAimTarget>},
    {"Object", "SetMotionSpeed", &ObjectSightNatives::Link<&ObjectMotionNatives::SetMotionSpeed>},
    {"Object", "SetMotionBehavior", &ObjectSightNatives::Link<&ObjectMotionNatives::SetMotionBehavior>},
    {"Object", "UsePath", &ObjectSightNatives::Link<&ObjectMotionNatives::UsePath>},
    {"Object", "EnableCollisionChecking", &ObjectSightNatives::Link<&ObjectCollisionNatives::EnableCollisionChecking>},
    {"Object", "ForceHitZone", &ObjectSightNatives::Link<&ObjectSightNatives::ForceHitZone>},
    {"Object", "ForceShootTarget", nullptr},
    {"Object", "GetPlayer", nullptr},
    {"Object", "GetEntity", nullptr},
    {"Object", "SetCombatBehavior", nullptr},
    {"Object", "GetCombatBehavior", nullptr},
    {"Object", "DisableCollisions", &ObjectSightNatives::Link<&ObjectCollisionNatives::DisableCollisions>},
    {"Object", "ReenableCollisions", &ObjectSightNatives::Link<&ObjectCollisionNatives::ReenableCollisions>},
    {"Object", "PointInActionRadius", &ObjectSightNatives::Link<&ObjectMotionNatives::PointInActionRadius>},
    {"Object", "AddRef", nullptr},
    {"Object", "Release", nullptr},
    {"Object", "IsTargetInLOS", &ObjectSightNatives::Link<&ObjectSightNatives::IsTargetInLOS>},
    {"Object", "WillTargetBeInLOS", &ObjectSightNatives::Link<&ObjectSightNatives::WillTargetBeInLOS>},
    {"Object", "GetWeaponCount", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetWeaponCount>},
    {"Object", "GetWeapon", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetWeapon>},
    {"Object", "GetAttackers", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetAttackers>},
    {"Object", "GetNumAttackers", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetNumAttackers>},
    {"Object", "GetRecentAttackers", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetRecentAttackers>},
    {"Object", "GetFoes", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetFoes>},
    {"Object", "GetAllies", &ObjectSightNatives::Link<&ObjectTargetingNatives::GetAllies>},
    {"Object", "IsAlive", nullptr},
    {"Object", "GetRelHealth", nullptr},
    {"Object", "SetAttackable", &ObjectSightNatives::Link<&ObjectTargetingNatives::SetAttackable>},
    {"Object", "IsAttackable", &ObjectSightNatives::Link<&ObjectTargetingNatives::IsAttackable>},
    {"Object", "SetAttacking", &ObjectSightNatives::Link<&ObjectTargetingNatives::SetAttacking>},
    {"Object", "IsAttacking", &ObjectSightNatives::Link<&ObjectTargetingNatives::IsAttacking>},
    {"Object", "ForceLoSUpdate", &ObjectSightNatives::Link<&ObjectSightNatives::ForceLoSUpdate>},
    {"Object", "FindBestTarget", &ObjectSightNatives::Link<&ObjectTargetingNatives::FindBestTarget>},
    {"Object", "IsHitZoneActive", &ObjectSightNatives::Link<&ObjectSightNatives::IsHitZoneActive>},
    {"Object", "GetNumHitZones", &ObjectSightNatives::Link<&ObjectSightNatives::GetNumHitZones>},
    {"Object", "GetDefaultHitZone", &ObjectSightNatives::Link<&ObjectSightNatives::GetDefaultHitZone>},
    {"Object", "PickHitZoneByProximity", &ObjectSightNatives::Link<&ObjectSightNatives::PickHitZoneByProximity>},
    {"Object", "FindHitZoneForHitAt", &ObjectSightNatives::Link<&ObjectSightNatives::FindHitZoneForHitAt>},
    {"Object", "GetHitZoneName", &ObjectSightNatives::Link<&ObjectSightNatives::GetHitZoneName>},
    {"Object", "GetHitZonePosition", &ObjectSightNatives::Link<&ObjectSightNatives::GetHitZonePosition>},
    {"Player", "IsEnemyOf", &LinkEntry<&Player::IsEnemyOf>},
    {"Player", "GetName", &LinkEntry<&Player::GetName>},
    {"ObjectHandlerBase", "PlanAction", &LinkHandlerEntry<&ObjectHandlerBase::NativePlanAction>},
    {"ObjectHandlerBase", "ClearAllActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeClearAllActions>},
    {"ObjectHandlerBase", "HasActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeHasActions>},
    {"ObjectHandlerBase", "GetTopParent", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetTopParent>},
    {"ObjectHandlerBase", "BuildObjectList", &LinkHandlerEntry<&ObjectHandlerBase::NativeBuildObjectList>},
    {"ObjectHandlerBase", "SetStance", &LinkHandlerEntry<&ObjectHandlerBase::NativeSetStance>},
    {"ObjectHandlerBase", "SetParent", &LinkHandlerEntry<&ObjectHandlerBase::NativeSetParent>},
    {"ObjectHandlerBase", "GetPosition", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetPosition>},
    {"ObjectHandlerBase", "GetCoherency", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetCoherency>},
    {"ObjectHandlerBase", "GetType", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetType>},
    {"ObjectHandlerBase", "GetAttackers", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetAttackers>},
    {"ObjectHandlerBase", "GetAllies", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetAllies>},
    {"ObjectHandlerBase", "GetFoes", &LinkHandlerEntry<&ObjectHandlerBase::NativeGetFoes>},
    {"ObjectHandlerBase", "SetCombatBehavior", &LinkHandlerEntry<&ObjectHandlerBase::NativeSetCombatBehavior>},
    {"ObjectHandlerBase", "RegisterDestroyCallback", &LinkHandlerEntry<&ObjectHandlerBase::NativeRegisterDestroyCallback>},
    {"ObjectHandlerBase", "RemoveAllCallbacks", &LinkHandlerEntry<&ObjectHandlerBase::NativeRemoveAllCallbacks>},
    {"SingleObjectHandler", "PlanAction", &LinkHandlerEntry<&ObjectHandlerBase::NativePlanAction>},
    {"SingleObjectHandler", "ClearAllActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeClearAllActions>},
    {"SingleObjectHandler", "HasActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeHasActions>},
    {"SingleObjectHandler", "SetStance", &LinkHandlerEntry<&ObjectHandlerBase::NativeSetStance>},
    {"MultiObjectHandler", "PlanAction", &LinkHandlerEntry<&ObjectHandlerBase::NativePlanAction>},
    {"MultiObjectHandler", "ClearAllActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeClearAllActions>},
    {"MultiObjectHandler", "HasActions", &LinkHandlerEntry<&ObjectHandlerBase::NativeHasActions>},
    {"MultiObjectHandler", "SetStance", &LinkHandlerEntry<&ObjectHandlerBase::NativeSetStance>},
    {"SquadHandler", "Build", &LinkHandlerEntry<&SquadHandler::NativeBuild>},
    {"SquadHandler", "PlanAction", &LinkHandlerEntry<&ObjectHandlerBase::NativePlanAction>},
    {"SquadHandler", "Disband", &LinkHandlerEntry<&SquadHandler::NativeDisband>},
    {"SquadHandler", "TempDisband", &LinkHandlerEntry<&SquadHandler::NativeTempDisband>},
    {"SquadHandler", "Regroup", &LinkHandlerEntry<&SquadHandler::NativeRegroup>},
    {"SquadHandler", "GetLeader", &LinkHandlerEntry<&SquadHandler::NativeGetLeader>},
    {"TargetSelector", "GetParent", &LinkEntry<&tideai::TargetSelector::NativeGetParent>},
    {"AIWeapon", "GetParent", &AIWeaponNatives::Link<&AIWeapon::GetParent>},
    {"AIWeapon", "GetRemainingMagazineAmmo", &AIWeaponNatives::Link<&AIWeapon::GetRemainingMagazineAmmo>},
    {"AIWeapon", "GetRemainingBackupAmmo", &AIWeaponNatives::Link<&AIWeapon::GetRemainingBackupAmmo>},
    {"AIWeapon", "GetMagazineCapacity", &AIWeaponNatives::Link<&AIWeapon::GetMagazineCapacity>},
    {"AIWeapon", "GetBackupAmmoCapacity", &AIWeaponNatives::Link<&AIWeapon::GetBackupAmmoCapacity>},
    {"AIWeapon", "GetAmmoType", &AIWeaponNatives::Link<&AIWeapon::GetAmmoType>},
    {"AIWeapon", "GetCadence", &AIWeaponNatives::Link<&AIWeapon::GetCadence>},
    {"AIWeapon", "CanFire", &AIWeaponNatives::Link<&AIWeapon::CanFire>},
    {"AIWeapon", "GetType", &AIWeaponNatives::Link<&AIWeapon::GetType>},
    {"AIWeapon", "EnableAutoFire", &AIWeaponNatives::Link<&AIWeapon::EnableAutoFire>},
    {"AIWeapon", "EnableFire", &AIWeaponNatives::Link<&AIWeapon::EnableFire>},
    {"AIWeapon", "ComputeRangeMod", &AIWeaponNatives::Link<&AIWeapon::ComputeRangeMod>},
    {"AIWeapon", "GetSpread", &AIWeaponNatives::Link<&AIWeapon::GetSpread>},
    {"AIWeapon", "GetMinShootRange", &AIWeaponNatives::Link<&AIWeapon::GetMinShootRange>},
    {"AIWeapon", "GetMaxShootRange", &AIWeaponNatives::Link<&AIWeapon::GetMaxShootRange>},
    {"AIWeapon", "GetOptimalShootRange", &AIWeaponNatives::Link<&AIWeapon::GetOptimalShootRange>},
    {"AIWeapon", "GetTimeToHit", &AIWeaponNatives::Link<&AIWeapon::GetTimeToHit>},
    {"AIWeapon", "HasLoS", &AIWeaponNatives::Link<&AIWeapon::HasLoS>},
    {"Cover", "ProvidesCover", &LinkCoverEntry<&Cover::NativeProvidesCover>},
    {"Cover", "GetRealCover", &LinkCoverEntry<&Cover::NativeGetRealCover>},
    {"Cover", "LockCoverSlot", &LinkCoverEntry<&Cover::NativeLockCoverSlot>},
    {"Cover", "UnlockCoverSlot", &LinkCoverEntry<&Cover::NativeUnlockCoverSlot>},
    {"Cover", "NotifyUsed", &LinkCoverEntry<&Cover::NativeNotifyUsed>},
    {"RouteNode", "GetPosition", &LinkEntry<&RouteNode::GetPosition>},
    {"RouteNode", "GetNextNode", &LinkEntry<&RouteNode::GetNextNode>},
    {"RouteNode", "GetPrevNode", &LinkEntry<&RouteNode::GetPrevNode>},
    {"RouteNode", "GetParent", &LinkEntry<&RouteNode::GetParent>},
    {"RouteNode", "GetName", &LinkEntry<&RouteNode::GetNameText>},
    {"RouteInst", "GetFirstNode", &LinkEntry<&RouteInst::GetFirstNode>},
    {"RouteInst", "GetName", &LinkEntry<&RouteInst::GetNameText>},
    {"RouteInst", "GetLength", &LinkEntry<&RouteInst::GetLength>},
    {"RouteInst", "GetCapacity", &LinkEntry<&RouteInst::GetCapacity>},
    {"RouteInst", "GetUnitFilter", &LinkEntry<&RouteInst::GetUnitFilter>},
    {"WPInst", "GetPosition", &LinkEntry<&WPInst::GetPosition>},
    {"WPInst", "Lock", &LinkEntry<&WPInst::Lock>},
    {"WPInst", "Unlock", &LinkEntry<&WPInst::Unlock>},
    {"WPInst", "ProvidesCover", &LinkEntry<&WPInst::ProvidesCover>},
    {"WPInst", "IsGoodForSnipe", &LinkEntry<&WPInst::IsGoodForSnipe>},
    {"Memory", "WriteNeed", &LinkMemoryEntry<&Memory::NativeWriteNeed>},
    {"Memory", "WriteSolution", &LinkMemoryEntry<&Memory::NativeWriteSolution>},
    {"Memory", "GetNeedsByExpert", &LinkMemoryEntry<&Memory::NativeGetNeedsByExpert>},
    {"Memory", "GetNeedsByType", &LinkMemoryEntry<&Memory::NativeGetNeedsByType>},
    {"Memory", "RemoveNeedsByExpert", &LinkMemoryEntry<&Memory::NativeRemoveNeedsByExpert>},
    {"Memory", "RemoveSolutionByExpert", &LinkMemoryEntry<&Memory::NativeRemoveSolutionByExpert>},
    {"CombatSolver", "GetParent", &LinkEntry<&CombatSolverBase::NativeGetParent>},
    {"CombatSequence", "GetTarget", &LinkEntry<&CombatSequence::NativeGetTarget>},
    {"CombatSequence", "SetTarget", &LinkEntry<&CombatSequence::NativeSetTarget>},
    {"CombatSequence", "GetParent", &LinkEntry<&CombatSequence::NativeGetParent>},
    {"CombatSequence", "SetParent", &LinkEntry<&CombatSequence::NativeSetParent>},
    {"CombatSequence", "SetMovementTarget", &LinkEntry<&CombatSequence::NativeSetMovementTarget>},
    {"Tactic", "GetManagedObjects", &LinkEntry<&TacticBase::NativeGetManagedObjects>},
    {"Tactic", "SetPlayer", &LinkEntry<&TacticBase::NativeSetPlayer>},
    {"Tactic", "GetPlayer", &LinkEntry<&TacticBase::NativeGetPlayer>},
    {"Tactic", "AssignObject", &LinkEntry<&TacticBase::NativeAssignObject>},
    {"Tactic", "BorrowObject", &LinkEntry<&TacticBase::NativeBorrowObject>},
    {"Tactic", "RemoveManagedObject", &LinkEntry<&TacticBase::NativeRemoveManagedObject>},
    {"Tactic", "ReturnObject", &LinkEntry<&TacticBase::NativeReturnObject>},
    {"Tactic", "DropAllObjects", &LinkEntry<&TacticBase::NativeDropAllObjects>},
    {"Tactic", "ReturnAllObjects", &LinkEntry<&TacticBase::NativeReturnAllObjects>},
    {"Tactic", "Manages", &LinkEntry<&TacticBase::NativeManages>},
    {"Tactic", "GetName", &LinkEntry<&TacticBase::NativeGetName>},
    {"TacticsManager", "GetManagedObjects", &LinkEntry<&TacticsManagerBase::NativeGetManagedObjects>},
    {"TacticsManager", "GetUnassignedObjects", &LinkEntry<&TacticsManagerBase::NativeGetUnassignedObjects>},
    {"TacticsManager", "GetTactics", &LinkEntry<&TacticsManagerBase::NativeGetTactics>},
    {"TacticsManager", "GetPlayer", &LinkEntry<&TacticsManagerBase::NativeGetPlayer>},
    {"TacticsManager", "AddTactic", &LinkEntry<&TacticsManagerBase::NativeAddTactic>},
    {"TacticsManager", "RemoveTactic", &LinkEntry<&TacticsManagerBase::NativeRemoveTactic>},
    {"TacticsManager", "NotifyObjectAssigned", &LinkEntry<&TacticsManagerBase::NativeNotifyObjectAssigned>},
    {"TacticsManager", "NotifyObjectAssignedAt", &LinkEntry<&TacticsManagerBase::NativeNotifyObjectAssignedAt>},
    {"TacticsManager", "ManageObject", &LinkEntry<&TacticsManagerBase::NativeManageObject>},
    {"Expert", "GetLastSolution", &LinkExpertEntry<&Expert::NativeGetLastSolution>},
    {"FightGroup", "GetAttackTarget", &LinkEntry<&FightGroupBase::NativeGetAttackTarget>},
};
static_assert(sizeof kMethods / sizeof kMethods[0] == AIScriptNativeCounts::kMethods);

using FunctionLinker = qlr::Funct* (*)(qlr::ScriptModule* module, const char* name);
struct FunctionRow {
    const char* name;
    FunctionLinker link; // null: the game's, or not built yet
};

template <auto Entry> qlr::Funct* LinkFunctionEntry(qlr::ScriptModule* module, const char* name)
{
    return module->LinkFunction(name, Entry);
}

// The global functions, in binding order.
const FunctionRow kFunctions[] = {
    {"WriteToUnitWidget", nullptr},
    {"ShowInGlobalWidget", nullptr},
    {"DrawLine", nullptr},
    {"DrawPoint", nullptr},
    {"GetHeight", &LinkFunctionEntry<&AIScriptGlobals::GetHeight>},
    {"QueryUnitsBySphere", &LinkFunctionEntry<&AIScriptGlobals::QueryUnitsBySphere>},
    {"QueryUnitsBySphereEx", &LinkFunctionEntry<&AIScriptGlobals::QueryUnitsBySphereEx>},
    {"FindRouteByName", nullptr},
    {"FindClosestWayPoint", &LinkFunctionEntry<&AIScriptGlobals::FindClosestWayPoint>},
    {"CanPath", nullptr},
    {"FindClosestReachable", nullptr},
    {"FindClosestCover", &LinkFunctionEntry<&AIScriptGlobals::FindClosestCover>},
    {"FindClosestCoverPoint", &LinkFunctionEntry<&AIScriptGlobals::FindClosestCoverPoint>},
    {"FindClosestSnipePoint", &LinkFunctionEntry<&AIScriptGlobals::FindClosestSnipePoint>},
    {"CreateMovementAction", nullptr},
    {"CreateIMovementAction", nullptr},
    {"CreateAttackAction", nullptr},
    {"CreateAssistAction", nullptr},
    {"CreateHelpAction", nullptr},
    {"CreateCarrierLandAction", nullptr},
    {"CreateRouteFollowAction", nullptr},
    {"CreateEmptyGroup", nullptr},
    {"CreateEmptySquad", &LinkFunctionEntry<&SquadHandler::NativeCreateEmptySquad>},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == AIScriptNativeCounts::kFunctions);

bool IsBoundNative(const qlr::Funct* function)
{
    return function && function->IsFlagSet(qlr::FF_NATIVE | qlr::FF_PROTO) && function->GetNative().IsBound();
}

bool IsMethodLinked(qlr::ScriptModule* module, const char* className, const char* name)
{
    const qlr::Class* cls = module->FindClass(className);
    return cls && IsBoundNative(cls->GetMethod(name));
}

void RegisterBehaviors(qlr::ScriptModule* module)
{
    AIManager::ClearBehaviors();
    qlr::Class* behavior = module->FindClass(kBehaviorClass);
    if (!behavior)
        return;
    std::string names;
    int registered = 0;
    for (qlr::VarType* type : module->GetVarTypes()) {
        if (!type || type->GetVType() != qlr::VT_CLASS || type == behavior)
            continue;
        auto* cls = static_cast<qlr::Class*>(type);
        if (!cls->IsInherited(behavior))
            continue;
        qlr::Instance* instance = module->New(cls, true, nullptr);
        auto* made = dynamic_cast<Behavior*>(instance);
        if (!made) {
            if (instance)
                instance->Delete();
            continue;
        }
        auto entry = std::make_unique<RegisteredBehavior>(made);
        if (!AIManager::RegisterBehavior(entry.get()))
            continue;
        names += (names.empty() ? "" : ", ") + std::string(entry->GetName());
        ++registered;
        static_cast<void>(entry.release());
    }
    qlr::LogSeamF(0, "AI behaviours: %d registered%s%s", registered, names.empty() ? "" : ": ", names.c_str());
}

void ReleaseModule()
{
    SetUpState& state = State();
    // The behaviours are instances of the module's classes: they go first.
    AIManager::ClearBehaviors();
    if (state.module)
        state.module->_Release();
    state.module = nullptr;
    state.compiled = false;
    state.marker = 0;
}

} // namespace

bool InitAIScripts(qlr::QuellarScriptContext* context, qlr::ScriptModule* gameModule, AIGameNatives* game)
{
    ForgetGoneModule();
    SetUpState& state = State();
    if (state.compiled)
        ReleaseModule();
    // Indices kept for the module there was may name other methods in the
    // new one.
    AIScriptMethod::ForgetAll();
    state.counts = AIScriptNativeCounts();
    if (!context)
        return false;
    qlr::ScriptModule* module = context->CreateModule(kScriptFile, gameModule ? gameModule : context, kModuleFlags);
    if (!module)
        return false;
    // A module made before that did not compile is left to its context.
    state.module = module;
    state.compiled = false;
    state.marker = 0;
    RegisterAIScriptClasses();
    if (qlr::Variable* visual = module->AddVariable(kVisualGlobal, context->FindType("int", false), 1, 1))
        visual->value.SetInt(kVisualGlobalValue);
    if (!context->CompileModule(kScriptFile, module, false))
        return false;
    state.compiled = true;
    LinkAIScriptNatives(game);
    RegisterBehaviors(module);
    return true;
}

qlr::ScriptModule* GetAIScriptModule()
{
    ForgetGoneModule();
    return State().module;
}

bool IsAIScriptModuleCompiled()
{
    ForgetGoneModule();
    return State().compiled;
}

void RegisterAIScriptClasses()
{
    SetUpState& state = State();
    qlr::ScriptModule* module = state.module;
    if (!module)
        return;
    qlr::VarType* root = module->FindType("class", false);
    qlr::Class* rootClass = root && root->GetVType() == qlr::VT_CLASS ? static_cast<qlr::Class*>(root) : nullptr;
    qlr::Class* made[sizeof kClasses / sizeof kClasses[0]] = {};
    const auto header = static_cast<qlr::uint>(sizeof(qlr::Instance));
    for (std::size_t i = 0; i < sizeof kClasses / sizeof kClasses[0]; ++i) {
        const ClassRow& row = kClasses[i];
        qlr::Class* base = row.base < 0 ? rootClass : made[row.base];
        AIScriptClass* cls = nullptr;
        if (std::string(row.name) == kBehaviorClass)
            cls = new BehaviorClass(module, row.name, base);
        else if (std::string(row.name) == kExpertBaseClass || std::string(row.name) == kExpertClass)
            cls = new ExpertClass(module, row.name, base, std::string(row.name) == kExpertClass);
        else if (AIScriptClass* backed = MakeBackedClass(module, row.name, base))
            cls = backed;
        else if (i >= kFirstHandlerClass)
            cls = new HandlerClass(module, row.name, base);
        else
            cls = new AIScriptClass(module, row.name, header, base);
        if (!module->AddClass(cls, qlr::CF_OPEN)) {
            delete cls;
            continue;
        }
        made[i] = cls;
        if (!state.marker)
            state.marker = cls->GetSerial();
    }
}

void LinkAIScriptNatives(AIGameNatives* game)
{
    SetUpState& state = State();
    qlr::ScriptModule* module = state.module;
    state.counts = AIScriptNativeCounts();
    if (!module)
        return;
    if (game)
        game->Link(module);
    for (const MethodRow& row : kMethods) {
        if (row.link)
            row.link(module, row.cls, row.name);
        if (IsMethodLinked(module, row.cls, row.name))
            ++state.counts.linkedMethods;
        else
            state.counts.unlinked.push_back(std::string(row.cls) + "." + row.name);
    }
    for (const FunctionRow& row : kFunctions) {
        if (row.link)
            row.link(module, row.name);
        if (IsBoundNative(module->GetFunction(row.name)))
            ++state.counts.linkedFunctions;
        else
            state.counts.unlinked.push_back(row.name);
    }
    qlr::LogSeamF(0, "AI script natives: %d of %d methods and %d of %d global functions linked, %zu unlinked",
                  state.counts.linkedMethods, AIScriptNativeCounts::kMethods, state.counts.linkedFunctions,
                  AIScriptNativeCounts::kFunctions, state.counts.unlinked.size());
    std::string names;
    for (const std::string& name : state.counts.unlinked)
        names += (names.empty() ? "" : ", ") + name;
    if (!names.empty())
        qlr::LogSeamF(0, "AI script natives unlinked: %s", names.c_str());
}

const AIScriptNativeCounts& GetAIScriptNativeCounts()
{
    return State().counts;
}

void ReleaseAIScripts()
{
    ForgetGoneModule();
    ReleaseModule();
}

} // namespace tideai
