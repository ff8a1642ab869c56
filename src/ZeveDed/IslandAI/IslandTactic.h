// An island tactic as the level designer places it in a world's entity
// file: it names its island AI ("Parent"), the triggers that watch its area
// ("RelEnts"), the units, group entities, slot buildings and spawn points it
// commands or draws on ("Bindings"), a list kept for the scripts ("Reinf"),
// and its power budget. The behaviour classes derived from it own a script
// tactic of the AI script module (tactic) that does the thinking; a plain
// island tactic has none and links, spawns and reports nothing.
//
// Its origin stands BaseOffset above the authored coordinates. Names are
// resolved in the world's named-entity table; a name that finds nothing is
// logged at level 4 and skipped. At a fresh start the post-init step adds
// up the power of the bound forces, has the missing power spawned
// (TacticUnitSpawner) and, when the tactic keeps a reserve, gives the
// script a unit randomizer ("RandomUnit") over its bound factory buildings.
// Deactivation hands the script tactic back to the island AI's tactics
// manager (which deletes it) or deletes it. Main thread only.
#pragma once

#include <string>

#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/WayPointBase.h"
#include "ZeveDed/IslandAI/TriggerTactic.h"
#include "script/qlr_instanceref.h"

class TacticBase;

namespace game {

class GroupEntity;
class InteractiveEntity;
class IslandAI;
class Trigger;
class UnitRandomizerInstance;

class IslandTactic : public WayPointBase, public TriggerTactic {
public:
    static constexpr float BaseOffset = 1600.0f;
    // The building types whose slot buildings feed the unit randomizer.
    static constexpr int BuildingTypeA = 9;
    static constexpr int BuildingTypeB = 10;

    // A plain tactic: no script tactic.
    IslandTactic(const qlr::Class* cls, const qlr::EntitySource* source);
    ~IslandTactic() override;

    // The entity-source reader.
    void InitFromSource(const qlr::EntitySource* source) override;

    // ---- the tactic's operations
    virtual void PostInit();
    // The trigger reports to this tactic from now on.
    virtual void AddTrigger(Trigger* trigger);
    virtual float GetSpawnShare() const { return 0.5f; }
    virtual float GetSpawnWeightB() const { return 1.0f; }
    virtual float GetSpawnWeightC() const { return 1.0f; }
    // The script tactic goes (back to its manager, or deleted) and so does
    // the randomizer. The entity's own deactivation is not run.
    void Deactivate() override;

    // ---- the save record: the texts of the bindings and the related
    // entities, the parent's name, an "INST" reference to the script tactic
    // followed by the tactic itself, whether a randomizer follows and its
    // record, then the game entity's record. Reading keeps the keys the
    // record does not hold.
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // Once a saved game is read (the record asks the game for it): the
    // links, with the island AI named by "Parent" as the parent.
    void AfterLoadLink() override;

    // ---- the links
    // The parent's tactics manager takes the script tactic, the triggers
    // report to it, the bound units and squads are assigned to it and the
    // bound slot buildings register it. Nothing without a script tactic.
    virtual void Link(IslandAI& parent);
    // A unit of the tactic: its AI object's handler is assigned (silently:
    // without the script's "OnAssignObject").
    void BindUnit(InteractiveEntity* unit, bool silently);
    void BindGroup(GroupEntity* group);
    // A trigger of the tactic saw an entity come or go: the script's
    // "OnChildTriggerEntered" / "OnChildTriggerLeft" with the trigger and
    // the entity's AI object, unless the entity is of the current island's
    // owner.
    void OnChildTriggerEntered(Trigger* trigger, GameEntity* entity) override;
    void OnChildTriggerLeft(Trigger* trigger, GameEntity* entity) override;
    const char* GetTacticName() const override { return GetName(); }

    // ---- what the set-up and tests read
    // The script tactic while it lives.
    TacticBase* GetTactic() const;
    // The randomizer while it lives (the scripts may delete it).
    UnitRandomizerInstance* GetRandomizer() const;
    const ScriptedList& GetBindings() const { return m_bindings; }
    const ScriptedList& GetRelatedEntities() const { return m_relatedEntities; }
    const ScriptedList& GetReinforcementList() const { return m_reinforcementList; }
    const std::string& GetSupportText() const { return m_supportText; }
    const std::string& GetParentName() const { return m_parentName; }
    int GetTotalPower() const { return m_totalPower; }
    int GetBackupPower() const { return m_backupPower; }
    int GetUnitTypes() const { return m_unitTypes; }
    int GetPrimaryAttackType() const { return m_primaryAttackType; }
    // The units the post-init step had spawned for the missing forces.
    int GetSpawnedAtStart() const { return m_spawnedAtStart; }
    // The island AI's tactics manager took the script tactic: it deletes it.
    void SetTacticManaged() { m_tacticManaged = true; }

    // A power, count or limit of the entity file as an integer: rounded
    // down, and brought into [-Limit, Limit] (not a number: 0).
    static constexpr int Limit = 1000000;
    static int FloorBounded(double value);

protected:
    // A behaviour: the script tactic of that class is made (only for an
    // entity made from a source) and named after the entity before the
    // keys are read.
    IslandTactic(const qlr::Class* cls, const qlr::EntitySource* source, const char* scriptClass);

    // The named entity of the tactic's world, or null.
    qlr::Entity* FindNamed(const std::string& name) const;
    // The script variable of that name (an int), when the instance has it.
    static void SetScriptInt(qlr::Instance* instance, const char* name, int value);
    // The script tactic as a script instance (null without one).
    qlr::Instance* GetTacticInstance() const { return m_tactic.Get(); }

private:
    void ReadIslandTacticKeys(const qlr::EntitySource* source);
    // The force multiplier of the campaign and of the game for this tactic.
    float ForceMultiplier() const;
    void SpawnMissingForces();
    void MakeRandomizer();
    // The randomizer goes; the script tactic's "RandomUnit" no longer
    // names it.
    void DropRandomizer();
    // The script tactic's "RandomUnit" names the randomizer.
    void NameRandomizerInScript();
    void ReportChildTrigger(bool entered, Trigger* trigger, GameEntity* entity);

    ScriptedList m_bindings;
    ScriptedList m_relatedEntities;
    ScriptedList m_reinforcementList;
    std::string m_relatedEntitiesText;
    std::string m_bindingsText;
    std::string m_supportText;
    std::string m_parentName;
    int m_totalPower = 0;
    int m_backupPower = 0;
    int m_unitTypes = 7;
    int m_primaryAttackType = 3;
    int m_spawnedAtStart = 0;
    qlr::InstanceRef m_randomizer;
    qlr::InstanceRef m_tactic;
    bool m_tacticManaged = false;
};

} // namespace game
