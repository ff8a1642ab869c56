// One side of the game: the human player, an AI opponent or the neutral
// side (number 0). It holds its name, number and colours; ten switches the
// script sets; its unit records (the assemblies: carrier, four Roridu and
// four Rizir slots, a mirror of the carrier and the barque); its three
// storages and its production; the AI objects of an AI side; the object it
// controls and the group following it; the readout of that object for the
// HUD; its score; and the entities of the side that are active. It is a
// script instance of the class "VHPlayer".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Player.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Strategy/PlayerScore.h"
#include "ZeveDed/Strategy/UnitReadout.h"
#include "ZeveDed/World/IslandOwner.h"
#include "core/qlr_handleserial.h"
#include "script/qlr_instance.h"
#include "world/qlr_entityref.h"

namespace qlr {
class Entity;
struct IVariable;
class ScriptModule;
class Variable;
class Vector3;
class Matrix43;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {
class EntityBasic;
class CarrierMirrorBasic;
class NavalRecordUnit;
class InteractiveEntity;
} // namespace game

class CarrierStorage;
class DataTemplateStore;
class GameProduction;
class GameStorage;
class IslandModel;
class StrategicAI;

class VHPlayer : public qlr::Instance, public game::UnitOwner, public IslandOwner {
public:
    // The switches, in the order the save keeps them.
    enum Switch : unsigned {
        SwitchControlled,
        SwitchCarrierSpawned,
        SwitchBarqueSent,
        SwitchCarrierManual,
        SwitchCarrierRoaming,
        SwitchCarrierMaintenance,
        SwitchCarrierUnits,
        SwitchRepairs,
        SwitchIslandUnitControl,
        SwitchGodMode,
        SwitchCount
    };
    // The assemblies' positions the other parts rely on.
    static constexpr unsigned MirrorSlot = 9;
    static constexpr unsigned BarqueSlot = 10;
    // The most assemblies and group members a side holds.
    static constexpr unsigned MaxAssemblies = 32;
    static constexpr unsigned MaxGroup = 16;

    // One entry of the EntityContent table: its content type code and its
    // item identifier (rows of type code 1 make the side's assemblies).
    struct ContentRow {
        int contentType = 0;
        int item = 0;
    };
    // The island lookup a load uses to turn area numbers into islands.
    using IslandLookup = IslandModel* (*)(void* context, int area);

    // Script class null: the player is not bound to the script module;
    // otherwise it is its own script object.
    VHPlayer(unsigned id, const char* name, const qlr::Class* cls = nullptr);
    ~VHPlayer() override;
    VHPlayer(const VHPlayer&) = delete;
    VHPlayer& operator=(const VHPlayer&) = delete;

    unsigned GetID() const { return m_id; }
    unsigned GetIndex() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    // The scripts' forms of the identifier and the name.
    int GetScriptID() const { return int(m_id); }
    const char* GetNameText() const { return m_name.c_str(); }
    // The AI side is made anew under the new name.
    void SetName(const char* name);
    // The AI's side of this player, under its name (flag 0, owner this).
    const Player* GetAIPlayer() const override { return m_aiSide.get(); }
    // The same side for what works for it (the island AI's tactics).
    Player* GetAISide() { return m_aiSide.get(); }

    // Colours 0xAARRGGBB, each kept as its four bytes B, G, R, A.
    void SetColors(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2);
    void SetColor(unsigned slot, std::uint32_t argb);
    std::uint32_t GetColor(unsigned slot) const;
    const std::uint8_t* GetColorBytes(unsigned slot) const { return slot < 3 ? m_colors[slot] : nullptr; }

    bool GetSwitch(Switch which) const { return m_switches[which] != 0; }
    void SetControlled(bool controlled) { m_switches[SwitchControlled] = controlled ? 1 : 0; }
    bool IsControlled() const { return GetSwitch(SwitchControlled); }
    void EnableCarrierManual(bool on) { m_switches[SwitchCarrierManual] = on ? 1 : 0; }
    bool IsCarrierManual() const { return GetSwitch(SwitchCarrierManual); }
    bool IsCarrierManualEnabled() const { return IsCarrierManual(); }
    bool IsCarrierRoamingEnabled() const { return GetSwitch(SwitchCarrierRoaming); }
    bool IsNeutral() const { return m_id == 0; }
    // The three carrier switches answer the value they stored.
    bool EnableCarrierRoaming(bool on) { return (m_switches[SwitchCarrierRoaming] = on ? 1 : 0) != 0; }
    bool EnableCarrierMaintenance(bool on) { return (m_switches[SwitchCarrierMaintenance] = on ? 1 : 0) != 0; }
    bool IsMaintenanceEnabled() const override { return GetSwitch(SwitchCarrierMaintenance); }
    bool AllowsCarrierUnits() const override { return GetSwitch(SwitchCarrierUnits); }
    // Set while the player's current unit is a dummy (in its bay).
    void SetDummyFlag(bool on) override { m_dummyFlag = on; }
    bool GetDummyFlag() const { return m_dummyFlag; }
    bool EnableCarrierUnits(bool on) { return (m_switches[SwitchCarrierUnits] = on ? 1 : 0) != 0; }
    void EnableRepairs(bool on) { m_switches[SwitchRepairs] = on ? 1 : 0; }
    bool IsRepairEnabled() const { return GetSwitch(SwitchRepairs); }
    void EnableIslandUnitControl(int on) { m_switches[SwitchIslandUnitControl] = on ? 1 : 0; }
    bool CanControlIslandUnits() const { return GetSwitch(SwitchIslandUnitControl); }
    int GetIslandUnitControl() const { return m_switches[SwitchIslandUnitControl]; }

    // Set and clear change the side's flags and those of the record of
    // every active unit.
    std::uint32_t GetUpgradeFlags() const override { return m_upgradeFlags; }
    void SetUpgradeFlags(std::uint32_t mask);
    void ClearUpgradeFlags(std::uint32_t mask);

    void SetSkill(float skill) { m_skill = skill; }
    float GetSkill() const { return m_skill; }
    // Kept within 0..1.
    void SetUnitSkillScale(float scale);
    float GetUnitSkillScale() const { return m_unitSkillScale; }
    void SetBehavior(int behavior) { m_behavior = behavior; }
    int GetBehavior() const { return m_behavior; }
    void SetStrategySpeedMultiplier(float multiplier);
    // The carrier takes the Roridu and Rizir bodies of the stockpile, of
    // each at most four less those it holds (none when it holds four or
    // more). The scripts' form reads the bodies' item identifiers from the
    // game script's globals "bodyRoridu" and "bodyRizir".
    void LoadAllCargo(int roriduBody, int rizirBody);
    void LoadAllCargoByScript();
    float GetStrategySpeedMultiplier() const { return m_speedMultiplier; }

    // Assemblies: built once per world from the EntityContent rows (none for
    // the neutral side), owned by the side.
    void BuildAssemblies(const std::vector<ContentRow>& rows);
    // The EntityContent rows of the store in table order (its empty row
    // left out): the content's type code and the item's identifier.
    static std::vector<ContentRow> ReadContentRows(const DataTemplateStore* store);
    void ClearAssemblies();
    unsigned GetAssemblyCount() const { return unsigned(m_assemblies.size()); }
    // The records as a save keeps them, one entry each: slot, kind, state
    // word, upgrade flags, health, the slot types of its equipment and its
    // equipped items with their classes; the mirror by the record it
    // follows.
    std::string DescribeUnitList() const;
    // The time the records' per-frame step took over the frames it ran
    // (for the run's log; the mirror follows the carrier record instead).
    double GetRecordsProcessMs() const { return m_recordsProcessMs; }
    unsigned GetRecordsProcessFrames() const { return m_recordsProcessFrames; }
    game::EntityBasic* GetAssembly(unsigned slot) const;
    game::EntityBasic* GetCarrierBasic() override;
    // What the units ask of their side.
    unsigned GetOwnerId() const override { return GetID(); }
    qlr::Instance* GetOwnerObject() const override { return GetScriptObject(); }
    std::uint32_t GetSideColor(unsigned slot) const override { return GetColor(slot); }
    bool IsControlledSide() const override { return IsControlled(); }
    game::EntityBasic* GetStorageRecord(unsigned slot) const override { return GetAssembly(slot); }
    game::EquipmentStorage* GetEquipmentStorage() const override;
    float GetSkillFactor() const override { return GetUnitSkillScale(); }
    bool IsLocalOwner() const override { return IsControlled(); }
    qlr::Entity* GetCarrierEntity() const override { return GetCarrier(); }
    // A unit of the side asks to dock: at the building that services it,
    // else at the side's carrier.
    void RequestDock(game::GameEntity* unit) override;
    // A unit of the player's storage asks to leave its bay: the player's
    // carrier decides.
    void RequestUndock(game::GameEntity* unit, unsigned slot) override;
    game::EntityBasic* GetMirror() const;
    game::EntityBasic* GetBarqueBasic() const;
    // The barque's entity spawned from its record, and the switch that
    // says the barque was sent set.
    void SpawnBarque();
    // The strategic seconds the barque still needs to where it is bound; 0
    // without a barque record.
    float EstimateBarqueArrivalTime() const;
    // The carrier record's entity; without one, the carrier the session
    // placed for the side.
    qlr::Entity* GetCarrier() const;
    void SetCarrier(qlr::Entity* carrier) { m_carrier = carrier; }
    // The carrier the start units bring when the side has none.
    void SetStartCarrier(qlr::Entity* carrier) { m_startCarrier = carrier; }
    // Tells the mirror about the carrier record.
    void UpdateMirror();
    game::EntityBasic* GetCurrentAssembly() const { return m_currentAssembly; }
    void SetCurrentAssembly(game::EntityBasic* record) { m_currentAssembly = record; }
    // The number of assemblies of a kind, and of those that can deploy.
    int GetUnitCountMax(int kind) const;
    int GetUnitCountCurrent(int kind) const;
    // With a carrier: revives the first destroyed assembly of the kind and
    // answers 1; else 0.
    int AddUnit(int kind);

    // Script natives over the assemblies: the carrier record (none for an
    // empty list), the record at a position of the list (none past it),
    // the position of a record (-1 when it is none of the side's), and
    // (out records[]) the records of positions 1 to 8, as many as the
    // script's array holds, answering how many were stored.
    game::EntityBasic* GetCarrierBasicObject();
    // The carrier's storage as the scripts' object.
    GameStorage* GetCarrierStorageObject() const;
    game::EntityBasic* GetAssemblyObject(int slot);
    int GetAssemblyIndex(const game::EntityBasic* record) const;
    void GetAssemblies(qlr::IVariable** args, qlr::Variable* result);
    // Puts a unit that has a record of its own into one of the side's
    // slots: the slot's record takes the unit's record values (its kind
    // stays) and the unit. A missing unit or a carrier unit is refused with
    // one line and changes nothing; so does a slot that names no record
    // (without a line).
    void OverrideAssembly(qlr::Entity* unit, int slot);

    // Group: the units following the current object; refuses a member past
    // the capacity with one line.
    bool AddToGroup(game::InteractiveEntity* unit);
    void RemoveFromGroup(game::InteractiveEntity* unit);
    unsigned GetGroupCount() const { return unsigned(m_group.size()); }
    bool HasWingmans() const { return m_group.size() > 1; }

    // The stockpile island and the second island reference (none: null),
    // stored as a load or the session's set-up keeps them.
    void SetStockpile(IslandModel* island) { m_stockpile = island; }
    // The side chooses its stockpile island (none: it gives it up). An
    // island of another owner is refused with one line and changes
    // nothing. Otherwise the controlled side's radio announces the choice,
    // or, for another side, an island the game is not at is concealed
    // again; an old island loses its mark (the campaign hears
    // "OnStockpileLost" when none is chosen), the campaign hears
    // "OnStockpileSet" with a new one, which takes the mark.
    void SelectStockpile(IslandModel* island);
    // The scripts' forms, with the islands' entities in the strategy world
    // (an object that stands for no island chooses nothing).
    qlr::Instance* GetStockpileObject() const;
    void SelectStockpileObject(qlr::Instance* island);
    // The distance from the stockpile island's position; 0 without one.
    float GetDistanceToStockPile(const qlr::Vector3& position) const;
    // The island nearest to the carrier record's centre on the map; none
    // without a record or an island there.
    IslandModel* GetCurrentIsland() const;
    qlr::Instance* GetCurrentIslandObject() const;
    // The side has a carrier, and its record is at the island the game is
    // at.
    bool IsCarrierAtCurrentIsland() const;
    IslandModel* GetStockpile() const { return m_stockpile; }
    void SetSecondIsland(IslandModel* island) { m_secondIsland = island; }
    IslandModel* GetSecondIsland() const { return m_secondIsland; }
    // The number of the side's islands whose type change is still running.
    int AnyIslandChangingType(const std::vector<IslandModel*>& islands) const;
    // The same over the session's islands.
    int AnyIslandChangingTypeOfGame() const;

    GameStorage* GetStockpileStorage() const { return m_stockpileStorage.get(); }
    CarrierStorage* GetCarrierStorage() const { return m_carrierStorage.get(); }
    GameStorage* GetBarqueStorage() const { return m_barqueStorage.get(); }
    GameProduction* GetProduction() const { return m_production.get(); }
    // The scripts' forms: the storages and the production as script
    // objects.
    GameStorage* GetStockpileStorageObject() const;
    GameStorage* GetBarqueStorageObject() const;
    GameProduction* GetProductionObject() const;
    // Every entry of the stockpile goes into the carrier storage with its
    // whole count; what the carrier refuses stays in the stockpile.
    void MoveStockToCarrier();
    // The scripts' form: the move runs later in the frame, from the game's
    // deferred calls (at once without a game).
    void StockToCarrier();
    void AddMinedResources(float amount) override;

    // The AI library's player object of the side, made anew with the name,
    // the controlled switch as its flag and the player as its owner; it
    // keeps colour 0.
    void CreateAIPlayer();
    Player* GetAI() const { return m_ai.get(); }
    // The strategic AI with its three advisors, made in the AI's script
    // module (side false: the "ZAR_" classes, true: the "VRN_" ones); once
    // only. A class the module does not hold is left out with one line.
    StrategicAI* CreateStrategicAI(bool side);
    // The same in a module of the caller's (null: every advisor is left
    // out).
    StrategicAI* CreateStrategicAIIn(bool side, qlr::ScriptModule* module);
    // Whether the name is one of the advisor classes a strategic AI makes.
    static bool IsAdvisorClassName(const char* name);
    // The AI manager there is knows the strategic AI (nothing without one).
    void RegisterStrategicAI();
    // The scripts' form.
    void CreateStrategicAIByScript(bool side) { CreateStrategicAI(side); }
    StrategicAI* GetStrategicAI() const { return m_strategicAI.get(); }

    // The object the side controls, the one before it, and the entities of
    // the other references a save keeps.
    qlr::Entity* GetCurrentUnit() const { return m_current.Get(); }
    void SetCurrentUnit(qlr::Entity* unit);
    // The selection: the object becomes the side's current object (none
    // clears it, and the current assembly with it); a wreck that is no
    // character is refused unless forced. The group is cleared when asked.
    // The object now current; none when refused or cleared.
    qlr::Entity* SetCurrentObject(qlr::Entity* object, bool force = false, bool keepLiveFeed = false,
                                  bool clearGroup = false);
    qlr::Entity* GetPreviousObject() const { return m_previous.Get(); }
    qlr::Entity* GetActor() const override { return m_actor.Get(); }
    void SetActor(qlr::Entity* actor) override { m_actor = qlr::EntityRef(actor); }
    qlr::Entity* GetBoardedVehicle() const { return m_boarded.Get(); }

    // The side's hammerhead in flight: a launch registers it when none is
    // registered, and its release lets it go when it is the one registered.
    // Null when none flies (or the one registered went).
    void RegisterHammerhead(qlr::Entity* hammerhead);
    void UnregisterHammerhead(const qlr::Entity* hammerhead);
    qlr::Entity* GetHammerhead() const override { return m_hammerhead.Get(); }
    // The strike target the side marked (null: none): an energy orb's
    // impact moves it to the impact position, and the side forgets it.
    void SetStrikeTarget(qlr::Entity* target) { m_strikeTarget = qlr::EntityRef(target); }
    qlr::Entity* GetStrikeTarget() const { return m_strikeTarget.Get(); }
    void StrikeMarkedTarget(const qlr::Vector3& position);
    void SetBoardedVehicle(qlr::Entity* vehicle) { m_boarded = qlr::EntityRef(vehicle); }
    qlr::Entity* GetCapturingUnit() const { return m_capturing.Get(); }
    void SetCapturingUnit(qlr::Entity* unit) { m_capturing = qlr::EntityRef(unit); }
    qlr::Entity* GetIncomingProjectile() const { return m_incoming; }
    void SetIncomingProjectile(qlr::Entity* projectile) { m_incoming = projectile; }
    qlr::Entity* GetHoverTarget() const { return m_hover; }
    void SetHoverTarget(qlr::Entity* target) { m_hover = target; }
    // Target lock state: phase 0 none, 1 locking, 2 locked.
    void SetLockedTarget(qlr::Entity* target);
    int GetLockPhase() const { return m_lockPhase; }
    qlr::Entity* GetLockCandidate() const { return m_lockCandidate; }
    void SetAnnouncedTarget(qlr::Entity* target) { m_announced = target; }
    qlr::Entity* GetAnnouncedTarget() const { return m_announced; }
    void SetNearestTarget(qlr::Entity* target) { m_nearest = target; }
    qlr::Entity* GetNearestTarget() const { return m_nearest; }
    unsigned GetCaptureQueueSize() const { return unsigned(m_captureQueue.size()); }

    void SetWaypoint(const char* name, const char* entityName);
    // The waypoint on an entity, kept by the entity's name. Without an
    // entity: one line, nothing kept; an entity without a name keeps an
    // empty entity name, with one line.
    void SetNextWaypoint(const char* name, qlr::Entity* entity);
    const std::string& GetWaypointName() const { return m_waypointName; }
    const std::string& GetWaypointEntityName() const { return m_waypointEntity; }

    // The player's script object (what its entities name as their player);
    // null without one.
    qlr::Instance* GetScriptObject() const { return m_scriptObject; }
    void SetScriptObject(qlr::Instance* object) { m_scriptObject = object; }

    // The kind of action under the cursor (low byte) and its modifier
    // flag 0x10000; whether the side's units are lit.
    std::uint32_t GetCursorMode() const { return m_cursorMode; }
    void SetCursorMode(std::uint32_t mode) { m_cursorMode = mode; }
    bool AreUnitsLit() const { return m_unitsLit != 0; }
    void SetUnitsLit(bool lit) { m_unitsLit = lit ? 1 : 0; }

    UnitReadout& GetReadout() { return m_readout; }
    const PlayerScore& GetScore() const { return m_score; }

    // Entities of the side becoming active, deactivated (deleted false) or
    // deleted; `running` says whether the game runs (a deleted active
    // entity then hears "OnDeleted").
    // An entity of a saved game that is loading keeps the upgrade flags its
    // record was saved with (takeUpgrades false).
    void OnEntityActivated(game::InteractiveEntity* entity, bool takeUpgrades = true);
    void OnEntityRemoved(qlr::Entity* entity, bool deleted, bool running);
    const std::vector<game::InteractiveEntity*>& GetActiveEntities() const { return m_activeEntities; }
    const std::vector<game::InteractiveEntity*>& GetActiveUnits() const { return m_activeUnits; }
    game::InteractiveEntity* GetActiveUnit(unsigned index) const;
    // Kills by the side and losses of its units.
    void OnKill(qlr::Entity* victim, bool networked);
    void OnUnitLost(qlr::Entity* unit, bool networked);
    // What the damage and the weapons tell the side: its kill and its loss
    // (networked when the victim lives in a networked session), its shot.
    void CreditKill(game::UnitOwner* victimSide, game::GameEntity* victim) override;
    void NoteEntityLost(game::GameEntity* entity) override;
    void NoteShot() override { m_score.AddShot(); }

    // The frame: slice in seconds, the world's slice, and whether the
    // session is a network client (which takes its readout from the server).
    void Update(float slice, float worldSlice, bool networkClient);
    void Update(float slice) { Update(slice, slice, false); }
    unsigned GetUpdateCount() const { return m_updates; }

    // World teardown: the active units that are no carrier units, for the
    // game to remove; then the world's state; last the assemblies.
    std::vector<game::InteractiveEntity*> RemoveForeignUnits();
    void ReleaseWorld();
    // The step before the side is deleted.
    void Shutdown();

    // The steps a world's load and destruction run over every side, in the
    // session's step log.
    void DropCarrierLinks();
    void PrepareStatistics();
    void ReleaseStatistics();
    bool HasStatistics() const { return m_statistics; }
    void ReadyUnits();
    void RefreshIslandLinks();
    // Gives each slot its unit; the carrier record that holds its entity
    // sails as the side's naval unit, and the local side with nothing
    // selected takes its carrier as its current unit.
    void SpawnStartUnits();
    void ClearWaypoint();
    // The naval unit the carrier record sails as while it holds its entity
    // (null: none); it goes with the entity, the record or the world.
    game::NavalRecordUnit* GetCarrierNaval() const { return m_carrierNaval.get(); }

    // The name as one packet string.
    void WriteNetName(qlr::PacketSerializeOutputAdapter& out) const;
    bool ReadNetName(qlr::PacketSerializeInputAdapter& in);

    // The saved record. A load reads everything into temporaries first and
    // takes them only when the whole record read; a refused load logs one
    // line and leaves the side as it was. islands turns area numbers back
    // into islands (null: every island is none).
    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in, IslandLookup islands = nullptr, void* context = nullptr);

    // ---- carrier, barque, stockpile and cargo (VHPlayerCarrier.cpp)
    // The Constant row whose value (x 32 x 0.01) is the carrier's first
    // range without a carrier record.
    static constexpr int TelemetryRangeConstant = 4163;
    // The carrier record's option bit of an instant spawn, and the event
    // flags its map marker takes.
    static constexpr std::uint32_t SpawnOptionInstant = 0x400;
    static constexpr std::uint32_t CarrierMarkerEvents = 0x90;
    // The map marker's event flag of a group member.
    static constexpr std::uint32_t GroupMarkerEvent = 0x200000;
    // The carrier record made whole, put at the island (an entity that
    // stands for one) with the spawn object, and spawned when the side has
    // no carrier; the carrier goes to its dock point. Nothing in a network
    // session.
    void SpawnCarrier(qlr::Instance* island, qlr::Instance* spawnObject, bool instant);
    // The carrier is marked for removal; the carrier-spawned switch clears.
    void RemoveCarrier();
    // The carrier record made its entity: the record takes it (with its
    // map marker), the strategic AI is registered, and the first spawn
    // moves the controlled side's strategy camera to it.
    void OnCarrierSpawned(game::GameEntity* spawned) override;
    // After a world's set-up or a load: the records re-read their
    // templates, a spawned carrier and a sent barque come back with their
    // units, and the current slot is selected again.
    void RestoreCarrier();
    void RestoreUnits();
    // Destroyed records the carrier may rebuild take one body each from the
    // carrier storage.
    void RebuildDestroyedUnits();
    void SetCarrierIsland(int area);
    bool IsCarrierAtStockpile() const;
    // The carrier record's two sensor ranges (map units).
    float GetCarrierTelemetryRange() const override;
    float GetCarrierSecondRange() const override;
    // Within the second range of the carrier on the map.
    bool IsWithinCarrierRange(float x, float y) const;
    // Where the current object is; without one, the unit under direct
    // control; else zero.
    qlr::Vector3 GetFocusPosition() const;
    void CenterToCarrier();
    // The camera follow delay counts down; at 0 the strategy camera follows
    // the current object while the map is shown.
    void UpdateCameraFollow(float slice);
    void SetCameraFollowDelay(float delay) { m_followDelay = delay; }
    float GetCameraFollowDelay() const { return m_followDelay; }

    // ---- waypoints, slots, group and group orders (VHPlayerOrders.cpp)
    // The record state bits the group and its orders read.
    static constexpr std::uint32_t RecordInGroup = 0x800;
    static constexpr std::uint32_t RecordFollower = 0x1000;
    static constexpr std::uint32_t RecordExcluded = 0x2000;
    static constexpr std::uint32_t RecordDockMark = 0x4000;
    static constexpr std::uint32_t RecordDeployMark = 0x8000;
    static constexpr std::uint32_t RecordReturning = 0x80;
    // The height above the ground an aircraft takes a map order at.
    static constexpr float AircraftOrderHeight = 1600.0f;
    // The HUD's custom waypoint marker's entity; its target waypoint set
    // and cleared.
    qlr::Entity* GetNextWaypoint() const;
    void SetTargetWaypoint(const char* name, qlr::Entity* entity);
    void ClearTarget();
    // The waypoint kept by name goes to the HUD once its entity is found in
    // the game's world (the name is dropped either way).
    void ApplyWaypoint();
    int FirstFreeRoriduSlot() const;
    int FirstFreeRizirSlot() const;
    bool AreUnitsDocked() const;
    void ClearGroup();
    void RestoreGroupMarks();
    // All of the current assembly's kind into the group, or, when they all
    // are, every Roridu and Rizir (add false: every other unit out).
    void ToggleGroupByKind(bool add);
    bool CanFollowersDock() const;
    bool CanFollowersUndock() const;
    bool AreFollowersHolding() const;
    void ReleaseFollowers();
    // The gate of every group order: a carrier with its units allowed and a
    // record not destroyed; a docked one only when the carrier can launch
    // it now (radio 54 otherwise), which it then does.
    bool CanOrder(game::EntityBasic* record);
    bool OrderRecordToCarrier(game::EntityBasic* record, bool flag);
    void OrderDefensive();
    void OrderOffensive();
    void OrderMove(const qlr::Vector3& point);
    void OrderAttack(qlr::Entity* target);
    // filter: only the followers that report themselves ready.
    void OrderEmergency(const qlr::Vector3& point, bool filter = false);
    void OrderContinue();
    void OrderHold();
    void OrderUndockAll();
    void OrderDockAll();
    void OrderGroupToCarrier(const game::InteractiveEntity* except, bool flag);
    // A map order for every group member it applies to; an aircraft takes
    // the point at the ground's height plus 1600.
    struct OrderRequest {
        qlr::Entity* target = nullptr;
        int kind = 1;
        bool queue = false;
        bool report = true;
        qlr::Vector3 point{0.0f, 0.0f, 0.0f};
    };
    void OrderGroupToPoint(const OrderRequest& request);
    void OrderGroupAttack(qlr::Entity* target);
    void OrderGroupOnEntity(qlr::Entity* target);
    // Docked records' units are told the lights and shown when lit or
    // marked for deployment; the units-lit byte follows.
    void SetDockedUnitsLit(bool on);

    // --- The choice of the current object, and the target lock ---
    // The slot's record becomes the current assembly and its unit the
    // current object; a destroyed record or a wreck is refused unless
    // forced. The carrier is slot 0.
    qlr::Entity* SelectRecord(game::EntityBasic* record, bool force, bool clearGroup);
    void SelectSlot(int slot, bool force = false, bool clearGroup = false);
    qlr::Entity* SelectCarrier();
    // The slot to switch to when the unit is lost (-1: none at all), and
    // that switch.
    int FindNextUnit(qlr::Entity* unit) const;
    void SelectNextUnit(qlr::Entity* lost);
    // The next (+1) or previous (-1) selectable unit slot after the current
    // one, the carrier's slot left out; none when nothing changed.
    qlr::Entity* CycleUnit(int step);
    void SelectFirstGroupMember();
    bool SelectAssembly(int slot, bool toggleGroup);
    bool SelectUnit(qlr::Entity* unit);
    // -1 (no slot) is selectable; otherwise the game and its control mode
    // decide by the slot's kind.
    bool IsSlotSelectable(int slot) const;
    bool EnterVehicle(qlr::Entity* vehicle);
    void ExitVehicle(const qlr::Vector3& position, qlr::Entity* entity = nullptr);
    // The current assembly; for the carrier mirror the record it follows.
    const game::EntityBasic* GetEffectiveUnit() const override;
    bool IsInGroup(const qlr::Entity* unit) const;

    // The lock on a target of the controlled unit: every frame the action
    // camera hands the targets it sees and the unit with its aim.
    void UpdateTargetLock(const std::vector<qlr::Entity*>& targets, game::InteractiveEntity* unit, bool allTargets,
                          float timeSlice);
    void AdvanceLock(const qlr::Matrix43& aim, float timeSlice);
    void SetLockCandidate(qlr::Entity* candidate);
    void DropLockCandidate();
    void StartLock();
    void CompleteLock();
    void CancelLock();
    void ToggleAnnouncedTarget();
    void DropAnnouncedTarget();
    void UpdateLockBeeps(float timeSlice);
    void StopLockBeep();
    // The target once the lock completed; none while locking.
    qlr::Entity* GetLockedTarget() const { return m_lockPhase == 2 ? m_locked : nullptr; }
    // The target being locked or locked.
    qlr::Entity* GetLockTarget() const { return m_locked; }
    float GetLockTimer() const { return m_lockTimer; }
    unsigned GetLockBeepHandle() const { return m_lockBeepHandle; }
    void SetGodMode(bool on);
    bool IsGodMode() const { return GetSwitch(SwitchGodMode); }

private:
    // The group orders: whether one applies to a record (docked ones only
    // when the carrier may launch them and they can deploy), and the
    // members of the orders that go to followers.
    bool OrderApplies(game::EntityBasic* record);
    std::vector<game::EntityBasic*> Followers() const;
    // A group order on an entity, at the entity's place.
    void OrderGroupAtEntity(qlr::Entity* target, int kind);

    void CreateStorages();
    void RenewAISide();
    void DropFromActive(game::InteractiveEntity* entity);

    std::string m_name;
    // The id every AI side of this player carries in turn (what its threat
    // maps are kept under); declared before the side that takes it.
    qlr::HandleSerial m_aiSideId;
    std::unique_ptr<Player> m_aiSide;
    std::uint8_t m_switches[SwitchCount] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0};
    bool m_dummyFlag = false;
    std::uint32_t m_reserved = 0;
    std::uint32_t m_upgradeFlags = 0;
    std::uint32_t m_cursorMode = 0;
    UnitReadout m_readout;
    PlayerScore m_score;
    std::unique_ptr<Player> m_ai;
    std::unique_ptr<StrategicAI> m_strategicAI;
    float m_skill = 0.5f;
    float m_unitSkillScale = 1.0f;
    int m_behavior = 0;
    IslandModel* m_stockpile = nullptr;
    IslandModel* m_secondIsland = nullptr;
    qlr::Entity* m_nearest = nullptr;
    qlr::Entity* m_lockCandidate = nullptr;
    qlr::Entity* m_announced = nullptr;
    std::string m_waypointName;
    std::string m_waypointEntity;
    qlr::Entity* m_incoming = nullptr;
    int m_lockPhase = 0;
    qlr::Entity* m_locked = nullptr;
    float m_lockTimer = 0.0f;
    float m_hoverTimer = 0.0f;
    float m_followDelay = 0.0f;
    float m_speedMultiplier = 1.0f;
    float m_requestedSpeedMultiplier = 1.0f;
    std::vector<game::InteractiveEntity*> m_activeEntities;
    std::vector<game::InteractiveEntity*> m_activeUnits;
    std::vector<game::InteractiveEntity*> m_group;
    std::vector<std::unique_ptr<game::EntityBasic>> m_assemblies;
    double m_recordsProcessMs = 0.0;
    unsigned m_recordsProcessFrames = 0;
    std::vector<qlr::Entity*> m_captureQueue;
    game::EntityBasic* m_currentAssembly = nullptr;
    // The current object, the one before it, the unit capturing, the
    // actor and the vehicle it boarded: held with their serials, so that
    // one the world freed (its teardown, a load under way) reads as none
    // and a new entity in its memory is not taken for it.
    qlr::EntityRef m_current;
    qlr::EntityRef m_previous;
    qlr::EntityRef m_capturing;
    qlr::Entity* m_hover = nullptr;
    qlr::EntityRef m_actor;
    qlr::EntityRef m_boarded;
    qlr::EntityRef m_hammerhead;
    qlr::EntityRef m_strikeTarget;
    unsigned m_id;
    std::uint8_t m_colors[3][4] = {};
    std::uint8_t m_unitsLit = 0;
    std::unique_ptr<GameStorage> m_stockpileStorage;
    std::unique_ptr<CarrierStorage> m_carrierStorage;
    std::unique_ptr<GameStorage> m_barqueStorage;
    std::unique_ptr<GameProduction> m_production;

    // The session's side of the player until the carrier and its spawning
    // land: the carrier it placed, the start carrier, the script object.
    qlr::Entity* m_carrier = nullptr;
    qlr::Entity* m_startCarrier = nullptr;
    qlr::Instance* m_scriptObject = nullptr;
    std::unique_ptr<game::NavalRecordUnit> m_carrierNaval;
    void AttachCarrierNaval();
    void DetachCarrierNaval();
    bool m_statistics = false;
    unsigned m_updates = 0;

    // The lock's beeps: the looping sound of a completed lock and the time
    // towards the next locking beep.
    unsigned m_lockBeepHandle = 0;
    float m_lockBeepTimer = 0.0f;

public:
    // The pad's up value: 0.5 while the action "padup" is held, else 0.
    void SetPadUpValue(bool pressed);
    float GetPadUpValue() const { return m_padUpValue; }
    // Whether there is a current assembly and it is one of the records the
    // player selects and groups by kind (a Roridu or a Rizir); the pad's X
    // and Y buttons choose between two commands by it.
    bool TestCurrentAssembly() const;

private:
    float m_padUpValue = 0.0f;

public:
    // ---- the capture queue and the group's further orders
    // The most units that wait to capture a building at once.
    static constexpr unsigned MaxCaptureQueue = 16;
    // The unit joins the queue when it takes the building as the target it
    // waits to capture: its index (the one it had when already queued);
    // otherwise the unit's refusal (negative). A full queue refuses with
    // one line (-1).
    int RegisterCaptureUnit(game::InteractiveEntity* unit, game::GameEntity* building);
    void UnregisterCaptureUnit(const qlr::Entity* unit);
    // The building may be captured now: the first queued unit whose target
    // it is and that starts the capture takes it (true).
    bool OfferCapture(game::GameEntity* building);
    // A current object that is no carrier and no wreck, under a control
    // mode that allows both Roridu and Rizir.
    bool CanFollowersTakeOrders() const;
    // The units whose map markers lie in the rectangle of the two corners
    // (map positions): the first Roridu or Rizir becomes the current object
    // and the others its group; only the carrier there: the carrier.
    void SelectInRectangle(const qlr::Vector3& a, const qlr::Vector3& b);
    // The followers assist the current object; the group assists a unit.
    void OrderAssist();
    void OrderGroupAssist(qlr::Entity* entity);
    // The first Roridu that may work on the target (any target but a
    // command centre: the first Roridu) takes the special action on it;
    // every other member moves to the target's order point.
    void OrderGroupOnTarget(qlr::Entity* target);
    // The tele-control's scripts hear "OnPlanDock" / "OnPlanUndock" with
    // each group member; its orders 11 and 12 go to each member.
    void PlanDockGroup();
    void PlanUndockGroup();
    void OrderGroup11();
    void OrderGroup12();
    // Every docked record's unit leaves the world; the lights go off.
    void DockedUnitsOff();
    // The scripts' GetAI: the side's object of the AI scripts (class
    // "Player" of their module); null while that module has no such class.
    qlr::Instance* GetAIObject() const;

private:
    void OrderGroupWithTeleCode(int code);

public:
    // ---- the cursor and the launch of the current assembly (VHPlayerCursor.cpp)
    // The cursor modes (the low byte of the cursor mode) and the blink flag.
    enum CursorMode : std::uint32_t {
        CursorNothing = 0,
        CursorTarget = 1,
        CursorDock = 2,
        CursorLaunch = 3,
        CursorCapture = 4,
        CursorCaptureCentre = 5,
        CursorUse = 6,
        CursorBoarded = 7,
        CursorDebug0 = 8,
        CursorDebug1 = 9,
        CursorDebug2 = 10,
        CursorSpecial = 11,
    };
    static constexpr std::uint32_t CursorBlink = 0x10000;
    // The cursor kinds beyond the modes': the blocked cursor and the sight.
    static constexpr int CursorKindBlocked = 13;
    static constexpr int CursorKindSight = 14;
    // The capture device a unit carries as cargo.
    static constexpr int CaptureDeviceItem = 7028;
    // The search of NearestEntity: its radius, its world-query flags and the
    // most candidates it weighs.
    static constexpr float NearestRadius = 512.0f;
    static constexpr unsigned NearestFlags = 3;
    static constexpr unsigned NearestMax = 16;

    // The cursor kind of a mode's low byte (4 and 5 swap, an unknown mode is
    // the sight).
    static int CursorKindForMode(std::uint32_t mode);
    // The kind the cursor shows now: blocked while the command bar blocks;
    // without a hover target blocked without a current object or with a
    // wreck, else the sight; otherwise the mode's kind.
    int GetCursorKind() const;
    // Every 0.2 s for the controlled side: the entity under the cursor and
    // the action the current object would take.
    void UpdateCursorMode();
    // The mode of a hover target for the unit u (and the side's actor a).
    std::uint32_t CursorKindForTarget(qlr::Entity* target, qlr::Entity* unit, qlr::Entity* actor) const;
    // The UI manager's cursor takes the kind and the blink flag.
    void ApplyCursor();
    // The action key: what the cursor mode says.
    void ExecuteCursorAction();
    // The entity (or its owner) nearest to e within the search radius;
    // past the most candidates one line and the rest are left out.
    qlr::Entity* NearestEntity(qlr::Entity* entity) const;
    void StartCapture(qlr::Entity* unit, bool flag);
    bool FinishCapture(const qlr::Vector3& point, bool flag);
    // Each frame with a current assembly: when the player starts to steer
    // while no menu is up and the map is hidden, the assembly's action.
    void CheckAssemblyAction();
    void ExecuteAssemblyAction();
    // The carrier launches the group's deployable members.
    void LaunchGroup();
};
