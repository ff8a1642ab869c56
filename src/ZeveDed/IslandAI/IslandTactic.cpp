#include "ZeveDed/IslandAI/IslandTactic.h"

#include <cmath>

#include "AILib/AIScriptMethod.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/TacticBase.h"
#include "AILib/SquadHandler.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "ZeveDed/IslandAI/TacticUnitSpawner.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

std::string TextOf(const qlr::EntitySource* source, const char* key)
{
    const char* text = source->GetStringDef(qlr::CStr(key), qlr::CStr()).cstr();
    return text ? text : "";
}

// Whether this machine runs the entity: not on a client for the entities
// the server runs.
bool ControlledHere(const GameEntity* entity)
{
    return !entity->IsOnClient();
}

::Object* AgentOf(InteractiveEntity* entity)
{
    return AIObjectOf(entity);
}

// The campaign's answer of a method without arguments; the fallback
// without a campaign or method.
const qlr::Variable* AskCampaign(ScriptEvent& event)
{
    qlr::Instance* campaign = GetCampaign();
    return campaign ? event.Raise(campaign) : nullptr;
}

} // namespace

IslandTactic::IslandTactic(const qlr::Class* cls, const qlr::EntitySource* source)
    : IslandTactic(cls, source, nullptr)
{
}

IslandTactic::IslandTactic(const qlr::Class* cls, const qlr::EntitySource* source, const char* scriptClass)
    : WayPointBase(cls, source)
{
    if (source && scriptClass) {
        qlr::ScriptModule* module = tideai::GetAIScriptModule();
        qlr::Instance* instance = module ? module->New(scriptClass, true, nullptr) : nullptr;
        if (auto* tactic = dynamic_cast<TacticBase*>(instance)) {
            m_tactic = qlr::InstanceRef(instance);
            tactic->SetName(GetName());
        } else if (instance) {
            instance->Delete();
        }
    }
    ReadIslandTacticKeys(source);
}

IslandTactic::~IslandTactic()
{
    // A tactic its manager does not own goes with the entity.
    DropRandomizer();
    if (qlr::Instance* tactic = m_tactic.Get(); tactic && !m_tacticManaged)
        tactic->Delete();
}

UnitRandomizerInstance* IslandTactic::GetRandomizer() const
{
    return dynamic_cast<UnitRandomizerInstance*>(m_randomizer.Get());
}

void IslandTactic::DropRandomizer()
{
    qlr::Instance* randomizer = m_randomizer.Get();
    m_randomizer = qlr::InstanceRef();
    if (!randomizer)
        return;
    // A script tactic that lives on (its manager's) does not keep it.
    if (qlr::Instance* tactic = m_tactic.Get())
        if (qlr::IVariable* variable = tactic->GetIVariable("RandomUnit"); variable && variable->p == randomizer)
            variable->p = nullptr;
    randomizer->Delete();
}

void IslandTactic::NameRandomizerInScript()
{
    qlr::Instance* tactic = m_tactic.Get();
    qlr::Instance* randomizer = m_randomizer.Get();
    if (!tactic || !randomizer)
        return;
    if (qlr::IVariable* variable = tactic->GetIVariable("RandomUnit"))
        variable->p = randomizer;
}

void IslandTactic::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadIslandTacticKeys(source);
}

int IslandTactic::FloorBounded(double value)
{
    if (std::isnan(value))
        return 0;
    const double floored = std::floor(value);
    if (floored < -Limit)
        return -Limit;
    if (floored > Limit)
        return Limit;
    return static_cast<int>(floored);
}

void IslandTactic::ReadIslandTacticKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    // The map point's reading placed the entity at the authored point
    // (brought into range); it stands above it.
    SetOrigin(GetOrigin() + qlr::Vector3(0.0f, 0.0f, BaseOffset));
    if (std::string parent = TextOf(source, "Parent"); !parent.empty())
        m_parentName = parent;
    m_supportText = TextOf(source, "Support");
    m_relatedEntitiesText = TextOf(source, "RelEnts");
    if (!m_relatedEntitiesText.empty())
        m_relatedEntities.Parse(m_relatedEntitiesText.c_str());
    if (source->IsKeySet(qlr::CStr("Reinf")))
        m_reinforcementList.Parse(TextOf(source, "Reinf").c_str());
    m_bindingsText = TextOf(source, "Bindings");
    if (!m_bindingsText.empty())
        m_bindings.Parse(m_bindingsText.c_str());
    m_backupPower = source->GetIntDef(qlr::CStr("BackupPower"), 0);
    m_totalPower = source->GetIntDef(qlr::CStr("TotalPower"), 0);
    m_unitTypes = source->GetIntDef(qlr::CStr("UnitTypes"), 7);
    m_primaryAttackType = source->GetIntDef(qlr::CStr("PrimaryAttackType"), 3);
    const int priority = source->GetIntDef(qlr::CStr("Priority"), 1);
    const int returnToBase = source->GetIntDef(qlr::CStr("ReturnToBase"), 0);
    if (qlr::Instance* tactic = m_tactic.Get()) {
        static AIScriptMethod setBasePriority("SetBasePriority");
        static AIScriptMethod setReturnToBase("SetReturnToBaseFlag");
        static AIScriptMethod setOriginalPower("SetOriginalPower");
        setBasePriority.CallWith(tactic, priority);
        setReturnToBase.CallWith(tactic, returnToBase);
        setOriginalPower.CallWith(tactic, m_totalPower);
    }
}

void IslandTactic::SetScriptInt(qlr::Instance* instance, const char* name, int value)
{
    if (qlr::IVariable* variable = instance ? instance->GetIVariable(name) : nullptr) {
        variable->w = 0;
        variable->i = value;
    }
}

TacticBase* IslandTactic::GetTactic() const
{
    return dynamic_cast<TacticBase*>(m_tactic.Get());
}

qlr::Entity* IslandTactic::FindNamed(const std::string& name) const
{
    qlr::BaseWorld* world = GetWorld();
    return world && !name.empty() ? world->FindNamedEntity(qlr::CStr(name.c_str())) : nullptr;
}

void IslandTactic::AddTrigger(Trigger* trigger)
{
    if (trigger)
        trigger->SetParentTactic(this);
}

void IslandTactic::Link(IslandAI& parent)
{
    TacticBase* tactic = GetTactic();
    if (!tactic)
        return;
    parent.AddTactic(*this);
    for (const std::string& name : IslandNames::Of(m_relatedEntities)) {
        qlr::Entity* entity = FindNamed(name);
        if (!entity) {
            qlr::LogSeamF(4, "Tactics %s cannot found entity %s", GetName(), name.c_str());
            continue;
        }
        if (auto* trigger = dynamic_cast<Trigger*>(entity))
            AddTrigger(trigger);
    }
    for (const std::string& name : IslandNames::Of(m_bindings)) {
        qlr::Entity* entity = FindNamed(name);
        if (!entity) {
            qlr::LogSeamF(4, "Tactics %s cannot found entity %s", GetName(), name.c_str());
            continue;
        }
        if (auto* unit = dynamic_cast<Unit*>(entity))
            BindUnit(unit, true);
        else if (auto* group = dynamic_cast<GroupEntity*>(entity))
            BindGroup(group);
        else if (auto* slot = dynamic_cast<SlotBuilding*>(entity))
            slot->SetParent(this);
    }
}

void IslandTactic::BindUnit(InteractiveEntity* unit, bool silently)
{
    TacticBase* tactic = GetTactic();
    ::Object* agent = AgentOf(unit);
    auto* handler = agent ? dynamic_cast<ObjectHandlerBase*>(agent->GetHandler()) : nullptr;
    if (!tactic || !handler)
        return;
    if (silently)
        tactic->AddAssignedSilently(handler);
    else
        tactic->AssignObject(handler);
}

void IslandTactic::BindGroup(GroupEntity* group)
{
    TacticBase* tactic = GetTactic();
    if (!tactic || !group)
        return;
    if (ObjectHandlerBase* squad = group->GetSquad())
        tactic->AddAssignedSilently(squad);
}

void IslandTactic::OnChildTriggerEntered(Trigger* trigger, GameEntity* entity)
{
    ReportChildTrigger(true, trigger, entity);
}

void IslandTactic::OnChildTriggerLeft(Trigger* trigger, GameEntity* entity)
{
    ReportChildTrigger(false, trigger, entity);
}

void IslandTactic::ReportChildTrigger(bool entered, Trigger* trigger, GameEntity* entity)
{
    qlr::Instance* tactic = m_tactic.Get();
    auto* interactive = dynamic_cast<InteractiveEntity*>(entity);
    if (!tactic || !interactive)
        return;
    UnitOwner* islandOwner = nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->GetCurrentIslandOwner(islandOwner) && islandOwner &&
        interactive->GetHolderOwner() == islandOwner)
        return;
    static AIScriptMethod onEntered("OnChildTriggerEntered");
    static AIScriptMethod onLeft("OnChildTriggerLeft");
    (entered ? onEntered : onLeft)
        .CallWith(tactic, static_cast<qlr::Instance*>(trigger), static_cast<qlr::Instance*>(AgentOf(interactive)));
}

float IslandTactic::ForceMultiplier() const
{
    static ScriptEvent globalMultiplier("GetGlobalForceMultiplier");
    const qlr::Variable* global = AskCampaign(globalMultiplier);
    // The game keeps no table of force multipliers by tactic: its factor is 1.
    return global ? global->value.GetFloat() : 1.0f;
}

void IslandTactic::PostInit()
{
    if (!m_tactic.Get())
        return;
    SpawnMissingForces();
    if (m_backupPower >= 0)
        MakeRandomizer();
}

void IslandTactic::SpawnMissingForces()
{
    TacticUnitSpawner::Request request;
    double attack[3] = {0.0, 0.0, 0.0};
    double defence = 0.0;
    auto addPower = [&](InteractiveEntity* entity, bool typeMinusOne) {
        const int type = entity->GetAttackType();
        const double power = entity->GetAttackPower();
        if (type == 0 || type == 1)
            attack[type] += power;
        else if (type == 2 || (typeMinusOne && type == -1))
            attack[2] += power;
        defence += entity->GetDefense();
    };
    for (const std::string& name : IslandNames::Of(m_bindings)) {
        qlr::Entity* entity = FindNamed(name);
        if (auto* point = dynamic_cast<SpawnPoint*>(entity)) {
            const int type = point->GetSpawnType();
            if (point->IsEnabled() && type >= 1 && type <= 3)
                request.points[type - 1].push_back(point);
        } else if (auto* interactive = dynamic_cast<InteractiveEntity*>(entity)) {
            if (ControlledHere(interactive))
                addPower(interactive, true);
        } else if (auto* group = dynamic_cast<GroupEntity*>(entity)) {
            if (!ControlledHere(group))
                continue;
            for (const std::string& member : IslandNames::Of(group->GetMembers()))
                if (auto* unit = dynamic_cast<InteractiveEntity*>(FindNamed(member)))
                    addPower(unit, false);
        }
    }
    if (request.points[0].empty() && request.points[1].empty() && request.points[2].empty())
        return;
    static ScriptEvent techLevel("GetCurrentTechLevel");
    const qlr::Variable* tech = AskCampaign(techLevel);
    const float multiplier = ForceMultiplier();
    const int target = FloorBounded(double(m_totalPower) * double(multiplier));
    const double present = attack[0] + attack[1] + attack[2] + defence;
    if (!(present < double(target)))
        return;
    TacticUnitSpawner* spawner = TacticUnitSpawner::Get();
    if (!spawner)
        return;
    request.missingPower = FloorBounded(double(target) - present);
    request.unitTypes = m_unitTypes;
    request.primaryAttackType = m_primaryAttackType;
    request.spawnShare = GetSpawnShare();
    request.techLevel = tech ? tech->value.i : 0;
    request.weightB = GetSpawnWeightB();
    request.weightC = GetSpawnWeightC();
    m_spawnedAtStart += spawner->SpawnTacticUnits(request, *this);
}

void IslandTactic::MakeRandomizer()
{
    SlotBuilding* buildingA = nullptr;
    SlotBuilding* buildingB = nullptr;
    for (const std::string& name : IslandNames::Of(m_bindings)) {
        qlr::Entity* entity = FindNamed(name);
        if (!entity) {
            qlr::LogSeamF(4, "IslandTactic::PostInit() attempt to find missing \"%s\"", name.c_str());
            continue;
        }
        if (auto* slot = dynamic_cast<SlotBuilding*>(entity)) {
            const int type = slot->GetBuildingType();
            if (type == BuildingTypeA)
                buildingA = slot;
            else if (type == BuildingTypeB)
                buildingB = slot;
        }
    }
    if (!buildingA && !buildingB)
        return;
    qlr::ScriptContext* context = qlr::ScriptContext::m_pCurrent;
    qlr::Instance* made = context ? context->New("UnitRandomizerInstance", true, nullptr) : nullptr;
    auto* randomizer = dynamic_cast<UnitRandomizerInstance*>(made);
    if (!randomizer) {
        if (made)
            made->Delete();
        return;
    }
    static ScriptEvent techLevel("GetCurrentTechLevel");
    const qlr::Variable* tech = AskCampaign(techLevel);
    UnitRandomizerInstance::Groups groups;
    groups.a = buildingA;
    groups.b = buildingB;
    randomizer->SetGroups(groups);
    UnitRandomizerInstance::Force& force = randomizer->GetForce();
    force.force = FloorBounded(double(m_backupPower) * double(ForceMultiplier()));
    force.mask = m_unitTypes;
    force.focus = m_primaryAttackType;
    force.tech = tech ? tech->value.i : 0;
    force.fraction = GetSpawnShare();
    force.weight0 = GetSpawnWeightB();
    force.weight2 = GetSpawnWeightC();
    DropRandomizer();
    m_randomizer = qlr::InstanceRef(randomizer);
    NameRandomizerInScript();
}

void IslandTactic::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_bindings.GetText().c_str()));
    out.WriteString(qlr::CStr(m_relatedEntities.GetText().c_str()));
    out.WriteString(qlr::CStr(m_parentName.c_str()));
    qlr::Instance* tactic = m_tactic.Get();
    out.WriteReference(qlr::Entity::INSTANCE_TAG, tactic);
    if (tactic) {
        out.BeginObject(qlr::Entity::INSTANCE_TAG, tactic->GetClass()->GetName(), tactic);
        tactic->Serialize(out);
        out.EndObject();
    }
    UnitRandomizerInstance* randomizer = GetRandomizer();
    out.WriteBool(randomizer != nullptr);
    if (randomizer)
        randomizer->Serialize(out);
    WayPointBase::Serialize(out);
}

void IslandTactic::Serialize(qlr::SerializeInputAdapter& in)
{
    const std::string bindings = TextOrEmpty(in.ReadString());
    const std::string related = TextOrEmpty(in.ReadString());
    const std::string parent = TextOrEmpty(in.ReadString());
    auto* saved = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    const bool hasRandomizer = in.ReadBool();
    UnitRandomizerInstance* randomizer = nullptr;
    if (hasRandomizer && !in.HasReadError()) {
        qlr::ScriptContext* context = qlr::ScriptContext::m_pCurrent;
        qlr::Instance* made = context ? context->New("UnitRandomizerInstance", true, nullptr) : nullptr;
        randomizer = dynamic_cast<UnitRandomizerInstance*>(made);
        if (!randomizer && made)
            made->Delete();
        // Without the scripts' class the record is read and dropped.
        UnitRandomizerInstance dropped;
        (randomizer ? *randomizer : dropped).Serialize(in);
    }
    if (!in.HasReadError())
        WayPointBase::Serialize(in);
    if (in.HasReadError()) {
        qlr::LogSeamF(4, "Island tactic '%s': the save record cannot be read", GetSourceName().cstr());
        if (randomizer)
            randomizer->Delete();
        return;
    }
    m_bindingsText = bindings;
    m_bindings.Parse(m_bindingsText.c_str());
    m_relatedEntitiesText = related;
    m_relatedEntities.Parse(m_relatedEntitiesText.c_str());
    m_parentName = parent;
    DropRandomizer();
    if (qlr::Instance* held = m_tactic.Get(); held && held != saved && !m_tacticManaged)
        held->Delete();
    m_tactic = dynamic_cast<TacticBase*>(saved) ? qlr::InstanceRef(saved) : qlr::InstanceRef();
    m_tacticManaged = false;
    m_randomizer = qlr::InstanceRef(randomizer);
    NameRandomizerInScript();
    if (InteractiveSession* session = InteractiveSession::Get())
        session->AddAfterLoadEntity(this);
}

void IslandTactic::AfterLoadLink()
{
    // The script tactic's own record may be restored after this entity's,
    // with a "RandomUnit" of its own: it names the randomizer read again.
    NameRandomizerInScript();
    if (auto* parent = dynamic_cast<IslandAI*>(FindNamed(m_parentName)))
        IslandTactic::Link(*parent);
}

void IslandTactic::Deactivate()
{
    if (qlr::Instance* tactic = m_tactic.Get()) {
        auto* parent = dynamic_cast<IslandAI*>(FindNamed(m_parentName));
        TacticsManagerBase* manager = parent ? parent->GetTacticsManager() : nullptr;
        auto* native = dynamic_cast<TacticBase*>(tactic);
        if (!manager || !native || manager->RemoveTactic(native) != 1)
            tactic->Delete();
    }
    m_tactic = qlr::InstanceRef();
    m_tacticManaged = false;
    DropRandomizer();
}

} // namespace game
