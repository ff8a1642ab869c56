#include "AILib/AIScriptSetUp.h"

#include <memory>
#include <string>

#include "AILib/AIGameNatives.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptClass.h"
#include "AILib/AIScriptGlobals.h"
#include "AILib/AIScriptMethod.h"
#include "AILib/Behavior.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/BehaviorClass.h"
#include "AILib/HandlerClass.h"
#include "AILib/Player.h"
#include "AILib/RegisteredBehavior.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "AILib/SquadHandler.h"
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
template <auto Entry> qlr::Funct* LinkHandlerEntry(qlr::ScriptModule* module, const char* cls, const char* name)
{
    if (!dynamic_cast<const HandlerClass*>(module->FindClass(cls)))
        return nullptr;
    return module->LinkMethod(cls, name, Entry);
}

// The binding table of the natives of the AI's script classes, in its order.
const MethodRow kMethods[] = {
    {"Object", "GetPosition", nullptr},
    {"Object", "GetOrientation", nullptr},
    {"Object", "GetUpVector", nullptr},
    {"Object", "GetRightVector", nullptr},
    {"Object", "GetNavigationInfo", nullptr},
    {"Object", "GetType", nullptr},
    {"Object", "GetHandler", nullptr},
    {"Object", "GetVelocity", nullptr},
    {"Object", "GetRealVelocity", nullptr},
    {"Object", "GetMotionDir", nullptr},
    {"Object", "GetSpeed", nullptr},
    {"Object", "GetMaxSpeed", nullptr},
    {"Object", "GetName", nullptr},
    {"Object", "SetStance", nullptr},
    {"Object", "SetMotionTarget", nullptr},
    {"Object", "SetMotionOrientation", nullptr},
    {"Object", "SetMotionAimTarget", nullptr},
    {"Object", "SetMotionSpeed", nullptr},
    {"Object", "SetMotionBehavior", nullptr},
    {"Object", "UsePath", nullptr},
    {"Object", "EnableCollisionChecking", nullptr},
    {"Object", "ForceHitZone", nullptr},
    {"Object", "ForceShootTarget", nullptr},
    {"Object", "GetPlayer", nullptr},
    {"Object", "GetEntity", nullptr},
    {"Object", "SetCombatBehavior", nullptr},
    {"Object", "GetCombatBehavior", nullptr},
    {"Object", "DisableCollisions", nullptr},
    {"Object", "ReenableCollisions", nullptr},
    {"Object", "PointInActionRadius", nullptr},
    {"Object", "AddRef", nullptr},
    {"Object", "Release", nullptr},
    {"Object", "IsTargetInLOS", nullptr},
    {"Object", "WillTargetBeInLOS", nullptr},
    {"Object", "GetWeaponCount", nullptr},
    {"Object", "GetWeapon", nullptr},
    {"Object", "GetAttackers", nullptr},
    {"Object", "GetNumAttackers", nullptr},
    {"Object", "GetRecentAttackers", nullptr},
    {"Object", "GetFoes", nullptr},
    {"Object", "GetAllies", nullptr},
    {"Object", "IsAlive", nullptr},
    {"Object", "GetRelHealth", nullptr},
    {"Object", "SetAttackable", nullptr},
    {"Object", "IsAttackable", nullptr},
    {"Object", "SetAttacking", nullptr},
    {"Object", "IsAttacking", nullptr},
    {"Object", "ForceLoSUpdate", nullptr},
    {"Object", "FindBestTarget", nullptr},
    {"Object", "IsHitZoneActive", nullptr},
    {"Object", "GetNumHitZones", nullptr},
    {"Object", "GetDefaultHitZone", nullptr},
    {"Object", "PickHitZoneByProximity", nullptr},
    {"Object", "FindHitZoneForHitAt", nullptr},
    {"Object", "GetHitZoneName", nullptr},
    {"Object", "GetHitZonePosition", nullptr},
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
    {"TargetSelector", "GetParent", nullptr},
    {"AIWeapon", "GetParent", nullptr},
    {"AIWeapon", "GetRemainingMagazineAmmo", nullptr},
    {"AIWeapon", "GetRemainingBackupAmmo", nullptr},
    {"AIWeapon", "GetMagazineCapacity", nullptr},
    {"AIWeapon", "GetBackupAmmoCapacity", nullptr},
    {"AIWeapon", "GetAmmoType", nullptr},
    {"AIWeapon", "GetCadence", nullptr},
    {"AIWeapon", "CanFire", nullptr},
    {"AIWeapon", "GetType", nullptr},
    {"AIWeapon", "EnableAutoFire", nullptr},
    {"AIWeapon", "EnableFire", nullptr},
    {"AIWeapon", "ComputeRangeMod", nullptr},
    {"AIWeapon", "GetSpread", nullptr},
    {"AIWeapon", "GetMinShootRange", nullptr},
    {"AIWeapon", "GetMaxShootRange", nullptr},
    {"AIWeapon", "GetOptimalShootRange", nullptr},
    {"AIWeapon", "GetTimeToHit", nullptr},
    {"AIWeapon", "HasLoS", nullptr},
    {"Cover", "ProvidesCover", nullptr},
    {"Cover", "GetRealCover", nullptr},
    {"Cover", "LockCoverSlot", nullptr},
    {"Cover", "UnlockCoverSlot", nullptr},
    {"Cover", "NotifyUsed", nullptr},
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
    {"Memory", "WriteNeed", nullptr},
    {"Memory", "WriteSolution", nullptr},
    {"Memory", "GetNeedsByExpert", nullptr},
    {"Memory", "GetNeedsByType", nullptr},
    {"Memory", "RemoveNeedsByExpert", nullptr},
    {"Memory", "RemoveSolutionByExpert", nullptr},
    {"CombatSolver", "GetParent", nullptr},
    {"CombatSequence", "GetTarget", nullptr},
    {"CombatSequence", "SetTarget", nullptr},
    {"CombatSequence", "GetParent", nullptr},
    {"CombatSequence", "SetParent", nullptr},
    {"CombatSequence", "SetMovementTarget", nullptr},
    {"Tactic", "GetManagedObjects", nullptr},
    {"Tactic", "SetPlayer", nullptr},
    {"Tactic", "GetPlayer", nullptr},
    {"Tactic", "AssignObject", nullptr},
    {"Tactic", "BorrowObject", nullptr},
    {"Tactic", "RemoveManagedObject", nullptr},
    {"Tactic", "ReturnObject", nullptr},
    {"Tactic", "DropAllObjects", nullptr},
    {"Tactic", "ReturnAllObjects", nullptr},
    {"Tactic", "Manages", nullptr},
    {"Tactic", "GetName", nullptr},
    {"TacticsManager", "GetManagedObjects", nullptr},
    {"TacticsManager", "GetUnassignedObjects", nullptr},
    {"TacticsManager", "GetTactics", nullptr},
    {"TacticsManager", "GetPlayer", nullptr},
    {"TacticsManager", "AddTactic", nullptr},
    {"TacticsManager", "RemoveTactic", nullptr},
    {"TacticsManager", "NotifyObjectAssigned", nullptr},
    {"TacticsManager", "NotifyObjectAssignedAt", nullptr},
    {"TacticsManager", "ManageObject", nullptr},
    {"Expert", "GetLastSolution", nullptr},
    {"FightGroup", "GetAttackTarget", nullptr},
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
    {"FindClosestCover", nullptr},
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
