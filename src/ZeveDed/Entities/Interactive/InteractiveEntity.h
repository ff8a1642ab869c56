// The interactive entity: everything in the world that belongs to a player
// and can be used, damaged, equipped and driven by the AI (buildings, units,
// camera controllers). Beside the game entity it carries six small
// sub-objects through which other parts of the game reach it (the spawn
// layer, the activation target, the bay host, the telemetry host, the AI's
// view of it as a target and the anchor of the tracking references to it),
// the player's storage record of it, a style from the static data, an AI
// object, an equipment rack and the parts of its entity world.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/AIUnitFace.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Impacts/ImpactTarget.h"
#include "ZeveDed/Entities/Interactive/AITargetView.h"
#include "ZeveDed/Entities/Parts/ActivationState.h"
#include "ZeveDed/Entities/Interactive/BayHost.h"
#include "ZeveDed/Entities/Interactive/EntityTrigger.h"
#include "ZeveDed/Entities/Interactive/PlayerObjectRef.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/Interactive/TelemetryHost.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/Projectiles/MissileWarned.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Entities/SpawnLayerLink.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"

class MotionController;
namespace tideai {
struct CollisionRecord;
}

struct CComponentTemplate;
struct CShakeTemplate;

namespace qlr {
class Skeleton;
class VObjectSkinDef;
}

namespace game {

class AttachedParts;
class DamageParticleAnchor;
class EntityTemplateDescriptor;
class Shield;
class EquipmentRack;
class Item;
class EntityWorldPreloader;
class InteractiveSession;
class EntityMarker;
class RepairBook;
struct EntityStyleInfo;
struct HitRecord;

class InteractiveEntity : public GameEntity,
                          public SpawnLayerLink,
                          public ActivationState,
                          public BayHost,
                          public TelemetryHost,
                          public AITargetView,
                          public ReferenceAnchor,
                          public ImpactTarget,
                          public ItemHolder,
                          public MissileWarned,
                          public tideai::AIEntityFace,
                          public tideai::AIUnitFace {
public:
    // ---- what the AI object reads of the entity once a frame: its matrix,
    // the velocity of its physics controller (none without one), the
    // strength of the signal it gives off (which the unit sets; full until
    // it does), its name and its script object.
    void GetMatrix(qlr::Matrix43& out) const override { out = IGetMatrix(); }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override;
    float GetSignalStrength() const override { return m_signalStrength; }
    void SetSignalStrength(float strength) { m_signalStrength = strength; }
    const char* GetName() const override { return GameEntity::GetName(); }
    qlr::Instance* GetScriptObject() const override { return const_cast<InteractiveEntity*>(this); }

    // ---- what the unit actions ask of the unit: an aircraft chooses its
    // flight level (others have none to choose); the human player is the
    // local owner; the ready notice goes to the unit's side; the deferred
    // calls are the game's, under the entity's key (its removal withdraws
    // them).
    void AutoAdjustFlightLevel(bool) override {}
    bool IsHumanOwned() const override;
    void NotifyUnitReady() override;
    void OnMovementComplete() override {}
    qlr::CallQueue* GetDeferredCalls() const override;
    void* GetDeferredKey() override { return static_cast<GameEntity*>(this); }
    // A homing missile flies at the entity; the plain entity pays it no
    // heed.
    void WarnOfMissile(Projectile&) override {}
    // Trait bits (traitFlags).
    static constexpr std::uint32_t RemapPending = 1;
    static constexpr std::uint32_t Wreck = 2;
    static constexpr std::uint32_t FixedOwner = 8;
    static constexpr std::uint32_t Captive = 16;
    static constexpr std::uint32_t HostOnly = 32;
    static constexpr std::uint32_t NoAI = 64;
    static constexpr std::uint32_t Disabled = 128;
    static constexpr std::uint32_t Invincible = 512;
    static constexpr std::uint32_t UsableByEnemy = 1024;
    static constexpr std::uint32_t EnemyOwned = 2048;
    static constexpr std::uint32_t UsableByCharacter = 0x8000;
    static constexpr std::uint32_t UsableByGroundVehicle = 0x10000;
    static constexpr std::uint32_t UsableByAircraft = 0x20000;
    static constexpr std::uint32_t NoAI2 = 0x10000000;
    // stateBits.
    static constexpr std::uint8_t HighBallistic = 0x1;
    static constexpr std::uint8_t CharacterBit = 0x2;
    static constexpr std::uint8_t Intact = 0x4;
    // The slot a save gives a record of the entity's own.
    static constexpr unsigned OwnRecordSlot = 255;
    // The owner id a save gives an entity without an owner: 0 is the
    // neutral side's (and what saves without an owner held before).
    static constexpr std::uint32_t NoOwnerId = 0xFFFFFFFFu;
    // How close to its bay a unit docks: the reach, and the height it may
    // be off the water (a Roridu) or the bay point.
    static constexpr float DockReach = 320.0f;
    static constexpr float DockWaterHeight = 320.0f;
    static constexpr float DockBayHeight = 480.0f;
    // Server messages to the clients' copies.
    static constexpr std::uint8_t MsgFireTrigger = 3;
    static constexpr std::uint8_t MsgSelectItem = 5;
    static constexpr std::uint8_t MsgPosition = 8;

    InteractiveEntity(const qlr::Class* cls, const qlr::EntitySource* source);
    ~InteractiveEntity() override;

    static void RecordDefinitionKeys(const qlr::EntityDef* def);
    static inline qlr::uint s_playerKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_styleKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_spawnKey = qlr::EntityDef::NONE;

    // ---- the root's operations
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the whole record before it changes the entity, the game
    // entity's part, this one and the class's own part after it
    // (ReadRecordTail): a record that does not read (a short one, a value
    // out of range, an unknown owner or storage slot, a class part that is
    // refused) sets the read-error flag and leaves the entity as it was,
    // with no record, style or rack half made.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    bool HasEditableData() override { return true; }
    void OnDelete() override;

protected:
    // The class's part of the save record after this one: read and checked
    // (false for one that does not read; each class reads its base's part
    // first), taken once the whole record proved sound (the base's part
    // first), or dropped when the record is refused after it was read (what
    // it named is let go untouched).
    virtual bool ReadRecordTail(qlr::SerializeInputAdapter&) { return true; }
    virtual void TakeRecordTail() {}
    virtual void DropRecordTail() {}

public:
    void InitFromSource(const qlr::EntitySource* source) override;
    void SetRootLink(GameEntity* root) override { m_rootLink = root ? root : this; }
    float GetDSphere() override;
    GameEntity* GetRootLink() override { return m_rootLink; }
    GameEntity* GetTopEntity() override;
    bool IsInteractiveEntity() override { return true; }
    bool IsInteractive() override { return true; }
    void SetVisible(bool visible) override;
    void SetLights(bool on) override;
    void ResolveDescriptor() override;
    void CreatePhysics(int layer) override;
    void DestroyPhysics() override;
    void SetSolid(bool solid) override;
    void EnablePhysics(bool on) override;
    void ForcePlayer(qlr::Instance* player) override;
    void SetPlayer(qlr::Instance* player) override;
    // The owner change itself: the side and the script object it is known by.
    void SetOwnerPlayer(UnitOwner* owner, qlr::Instance* player);
    qlr::Instance* GetPlayer() override;
    bool IsNotOwnedBy(qlr::Instance* player) override { return player != GetPlayer(); }
    void OnComplexEnabled() override;
    void OnComplexDisabled(bool flag) override;
    void EnableComplex() override;
    void DisableComplex() override;
    bool IsAlive() override { return !m_owner || m_owner->GetHealth() > 0.0f; }
    void* GetEntityBasic() override { return m_owner; }
    void* GetStyle() override { return const_cast<EntityStyleInfo*>(m_style); }
    bool IsHighlighted() const override;
    int GetSpawnLayer() override { return SpawnLayerLink::GetSpawnLayer(); }
    using SpawnLayerLink::GetSpawnLayer;
    bool IsSpawnLayerActive() override;
    qlr::Vector3 GetVelocity() override;
    float GetDirection() override { return GetHeading(); }
    void SetInvincibility(bool on) override { SetTrait(Invincible, on); }
    bool GetInvincibility() override { return (m_traits & Invincible) != 0; }
    void Remove() override { DestroyEntity(); }
    void* GetSoundSet() override { return m_soundSet; }
    qlr::XSoundset* GetStyleSoundSet() const { return m_soundSet; }

    // ---- the interactive entity's own operations
    // -1 here; each building, unit and camera class answers its list.
    virtual int GetTemplateListId() { return -1; }
    virtual bool IsCarrier() { return false; }
    virtual bool IsDrone() { return false; }
    // The style of that ID in the type record, or its default; answers the
    // ID in use.
    virtual int SetEntityStyle(int id);
    // The style an entity of the template list made from the source takes:
    // the one the source names, or the list's default for none or one the
    // list lacks; null when the list has none.
    static const EntityStyleInfo* SourceStyle(const qlr::EntitySource* source, int templateList);
    // Before the entities of a world are made, what an entity of the style
    // will show: the entities of its entity world (through the preloader,
    // when one is given), its model and the models of its equipment (the
    // mount points' objects and the items' models), each queued for
    // loading from the session's component preloads.
    static void PreloadStyle(const EntityStyleInfo* style, EntityWorldPreloader* worlds);
    virtual void InitStyle(int playerNumber, int styleId, std::uint32_t ignored);
    // Null model record: the style's model. The entity shows the model's
    // preloaded object, or its alternative one while it is an intact wreck
    // (no building, no character).
    virtual void ApplyModel(const CComponentTemplate* model, std::uint32_t flags);
    // The session's preloaded object of a Component row (or its alternative
    // one) becomes the visual object, with the entity's remap list; false
    // when the session has none for the row.
    bool ShowPreloadedModel(const CComponentTemplate* row, bool alternative);
    // The entity learns the visual object of its preload entry (the effects
    // that go with the object); the interactive entity keeps nothing of it.
    virtual void SetVisualObject(qlr::VObject*) {}
    virtual void RegisterWithGame();
    virtual void InitEntityBasic();
    // Flag 4 of the record follows on while the show-all setting is on or
    // the entity is in a player's storage.
    virtual void SetHighlight(bool on);
    static inline bool s_showAllHighlights = true;
    virtual void DestroyEntity();
    // Whether the island's memory keeps the entity when it is removed: it
    // has an identifier in the island's world, belongs to the current
    // island's owner and is not one of a carrier's units.
    bool IsRememberedOnRemoval(InteractiveSession& session) const;
    virtual void ChangeOwner(qlr::Instance* player);
    virtual void SetFuel(float value);
    void MarkTransferred();
    void ClearTransferred();
    // The script variable "LightColor" answers it too.
    std::uint32_t GetLightColor() const { return m_lightColor; }
    // The distance to the carrier of the owner; the largest float without.
    float DistanceToOwnerCarrier(const qlr::Vector3& point);
    std::string GetEntityClassName() const;
    const char* GetTitle() const;
    virtual bool IsFunctional() const { return m_owner && !(m_traits & Wreck); }
    bool IsTilted() const { return IGetMatrix().m[2].z < 0.5f; }
    void SendPositionToClients();
    bool IsSaveLoading() const;

    // ---- the AI object
    // Made on enable (client mode: the combat and sensing parts are left
    // out); false while a save loads without one, or when the unit hook
    // refuses.
    virtual bool CreateAI(bool clientMode);
    virtual bool PrepareAI(bool) { return true; }
    bool CreateAIIfMissing();
    // Every trigger the entity is in hears of it first (RemoveObject).
    virtual void DestroyAI();
    // The triggers the entity is inside (each once; a trigger that goes
    // leaves the list), in the order they took it in.
    void AddTrigger(EntityTrigger* trigger);
    void RemoveTrigger(EntityTrigger* trigger);
    std::vector<EntityTrigger*> GetTriggers() const;
    // The session's form: an AI object made for a strategic-map marker.
    virtual EntityAI* CreateAI(GameEntity* marker);
    EntityAI* GetAI() const { return m_ai.get(); }
    // The scripts' GetAI: the AI object as their "Object" (null without
    // one, or while that class is not bound).
    EntityAI* GetAIScript() const;
    void DeleteAI() { m_ai.reset(); }
    // The unit's AI object left the world's AI (told by the game's AI as it
    // takes the object out); the unit still has the object then, though
    // GetAI may no longer answer it. Nothing by default.
    virtual void OnAIRemoved(Object&) {}
    // The processor of the unit's motion channel as its class builds it:
    // the AI's motion controller with the class's steering modifiers in
    // their order; none for a class whose motion that controller does not
    // plan (the default), whose AI object then stays inactive. The
    // navigation profile it moves by is the AI's template agent's of the
    // type its class names (2 characters, 3 ground vehicles, 4 flyers, 5
    // carriers and barques; 0 none).
    virtual std::unique_ptr<MotionController> MakeMotionController(Object& object);
    // The time constant of the AI's aim tracking for the unit's class (the
    // reaction lag its unit controller gives it); 0, no lag, by default.
    virtual float GetAimReactionTime() const { return 0.0f; }
    // The unit class's entry with the AI's collision monitor: how it steers
    // around each type of other object and whether the monitor probes
    // ahead of it; none for a class the monitor does not check (the
    // default).
    virtual std::unique_ptr<tideai::CollisionRecord> MakeCollisionRecord() const;
    virtual int GetNavigationAgentType() const { return 0; }
    // The motion controller of a unit class that steers by path steering
    // alone (the first modifier of every moving class; the pilots that
    // follow it are not built yet).
    static std::unique_ptr<MotionController> MakePathSteeredController(Object& object);

    // ---- items, equipment and parts
    virtual Item* Equip(int slot, int templateId, bool quiet);
    virtual Item* Unequip(int templateId, bool notify);
    // A saved item put back on as a saved game is read: the plain equip,
    // in no slot (a holder that keeps its selection through it overrides
    // this).
    virtual Item* ReEquip(int templateId) { return Equip(-1, templateId, false); }
    virtual void NextWeapon();
    virtual void PreviousWeapon();
    // The gunner state a vehicle record keeps of the entity when it lets
    // go of it (-1: none); a unit that seats its player at a weapon
    // position answers the position.
    virtual std::int32_t GetGunnerState() const { return -1; }
    virtual void SelectItem(int index);
    virtual void SetFireTrigger(float value, bool forced);
    void ForceStartFire() { SetFireTrigger(1.0f, true); }
    void ForceStopFire() { SetFireTrigger(0.0f, true); }
    // Armour (item type 3): the template code the entity wears, 0 for none;
    // the side of a slot's mount must match the entity's side.
    virtual void SetArmour(int templateId) { m_armour = templateId; }
    virtual int GetArmour() { return m_armour; }
    virtual int GetSide() { return 0; }
    // Whether the unit's storage record forbids weapon changes (state bit
    // 128) and whether the entity permits weapon changes and selection.
    virtual bool WeaponsLocked() { return false; }
    virtual bool PermitsWeapons() { return true; }
    virtual bool PermitsSelection() { return true; }
    void AddEquipmentByTemplate(int templateId, bool quiet);
    // Whether a mount point of the entity's template takes the item (for
    // the entity's side), and the item mounted at a mount point of the
    // template by its row identifier (null when the template has no such
    // mount point or the mount is taken).
    bool CanMountItem(int templateId);
    Item* MountItemAt(int mountPointId, int templateId, bool quiet);
    void DropEquipment(bool rearm);
    void EnableRackItems(bool on, bool quiet);
    void EnableItems();
    void RemoveSpentItems();
    bool HasEquip(int templateId) const;
    Item* GetCurrentItem() const;
    // The scripts' GetCurrentItem: the current item as their entity of its
    // class (null without one).
    GameEntity* GetCurrentItemScript() const;
    int GetAmmo() const;
    void AddAmmo(int count);
    void UseItem(int templateId);
    float GetSkill() const override;
    void SetSkill(float value) { m_skill = value; }
    // ---- what the items ask of their holder
    qlr::Instance* GetHolderAI() override { return m_ai.get(); }
    // The AI object exists and is enabled.
    bool IsDrivenByAI() override;
    bool IsLocalPlayerUnit() override { return IsSelectedUnit(); }
    UnitOwner* GetHolderOwner() override { return m_owner ? m_owner->GetPlayer() : nullptr; }
    qlr::Vector3 GetHolderSoundCenter() override { return GetSoundCenter(); }
    void SetStance(int stance);
    int GetStance() const;
    void EnableBehavior(const char* name);
    void ClearBehavior();
    bool IsHealer() const;
    // The cargo the entity's hook holds (lifting units answer).
    virtual GameEntity* GetCargo() { return nullptr; }
    EntityBasic* GetAssembly() const { return m_owner; }
    // The scripts' GetAssembly: the record as their "EntityBasic" (null
    // without one, or while that class is not bound).
    EntityBasic* GetAssemblyScript() const;
    void EquipStyle(int styleId);
    // The scripts' AddEquipment and ClearEquipment: posted on the game's
    // deferred-call queue.
    void PostEquipmentChange(int templateId, bool add);
    void AddEquipment(int templateId) { PostEquipmentChange(templateId, true); }
    void ClearEquipment(int templateId) { PostEquipmentChange(templateId, false); }
    virtual float GetHeight() { return GetOrigin().z; }
    void ChangeEntityStyle();
    // Loads the entity world named by the style (or the given file): the
    // parts are made and listed; false without data.
    bool LoadEntityWorld(const char* file, bool keepPositions);
    void DetachParts(unsigned flags);
    // Lists a part made outside the entity world (the caller keeps it) under
    // the index, as the entity world lists its own.
    bool AddPart(GameEntity* part, unsigned index);
    EquipmentRack* GetRack() const { return m_rack.get(); }
    AttachedParts* GetParts() const { return m_parts.get(); }
    virtual void OnPartAdded(GameEntity*) {}
    // Called once the parts changed (bit 1 of DetachParts).
    virtual void OnPartsChanged() {}

    // ---- the network messages
    bool OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    void OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    // Messages taken from a peer other than the server, or with a value
    // out of range, are dropped and counted.
    unsigned GetDroppedMessages() const { return m_droppedMessages; }
    std::size_t GetPendingMessages() const { return m_outgoing.size(); }

    // ---- the set-up of a spawned entity, in the order the session runs
    // it: network set-up, creation flags, trait bits, initialisation, the
    // post-initialisation, two further steps, then placement, highlight and
    // activation. Each step is noted in order.
    virtual void SetUpNetwork(uint8_t netFlag) { m_netFlag = netFlag; NoteSpawnStep("net"); }
    virtual void SetCreationFlags(unsigned flags) { m_creationFlags = flags; NoteSpawnStep("flags"); }
    virtual void AddTraits(unsigned traits) { m_traits |= traits; NoteSpawnStep("traits"); }
    virtual void InitSpawned(int player, int templateId, unsigned flags)
    {
        m_spawnPlayer = player;
        m_templateId = templateId;
        m_initFlags = flags;
        NoteSpawnStep("init");
    }
    virtual void PostInit(int, unsigned) { NoteSpawnStep("postinit"); }
    virtual void SetUpParts() { NoteSpawnStep("parts"); }
    virtual void SetUpState() { NoteSpawnStep("state"); }
    virtual void PlaceAt(const qlr::Vector3& position, float yaw);
    virtual void PlacedAtMatrix() { NoteSpawnStep("placed"); }
    virtual void StartController(int mode) { m_controllerMode = mode; NoteSpawnStep("controller"); }
    // The spawn's highlight step: SetHighlight, noted.
    void SpawnHighlight(bool on)
    {
        SetHighlight(on);
        NoteSpawnStep("highlight");
    }
    uint8_t GetNetFlag() const { return m_netFlag; }
    unsigned GetCreationFlags() const { return m_creationFlags; }
    unsigned GetTraits() const { return m_traits; }
    unsigned GetInitFlags() const { return m_initFlags; }
    int GetSpawnPlayer() const { return m_spawnPlayer; }
    int GetTemplateId() const { return m_templateId; }
    const std::string& GetSpawnSteps() const { return m_spawnSteps; }

    // ---- what the session's queries over its tracked entities ask:
    // whether a point lies inside it (buildings; a box of half extent
    // m_interiorExtent around its position, none when 0), the range of its
    // weapon, the telemetry range, hostility and target validity, and the
    // steps of a hand-over to another player.
    virtual bool IsPointInside(const qlr::Vector3& point, int flag);
    virtual float GetWeaponRange() { return m_weaponRange; }
    virtual float GetTelemetryRange() { return m_telemetryRange; }
    // How far the unit's own sensor searches for other units: the longest
    // of its telemetry range, its weapon's range and its style's telemetry.
    virtual float GetAISightRange();
    // The entities the unit's traces ignore (its collision exceptions),
    // held weakly: one that goes leaves the list by itself. The lines of
    // sight to the unit pass through them.
    void AddCollisionException(ReferenceAnchor* entity);
    void RemoveCollisionException(const ReferenceAnchor* entity);
    bool IsCollisionException(const qlr::Entity* entity) const;
    // How far (in map units) a carrier's units stay under its control.
    virtual float GetControlRange() { return m_controlRange; }
    float m_controlRange = 0.0f;
    virtual bool IsHostile() { return m_hostile; }
    virtual bool IsValidTarget() { return m_validTarget; }
    void EnableMaterialRemap() { m_traits |= RemapPending; }
    // The owner changed from one side to another: the entity's own remap
    // list (the "MatRemap" directives of its entity file) gives its mesh a
    // copy of the default skin with those materials renamed. Nothing when
    // the sides are the same or for an entity shown as a wreck; true when
    // the skin changed.
    virtual bool ApplyMaterialRemap(int from, int to);
    // The same remap list on another entity's mesh; true when its skin
    // changed.
    bool ApplyMaterialRemapTo(qlr::Entity* entity) const;
    // The default skin of the entity's visual object with the remap list
    // applied; false without a skin or without a complete directive.
    bool RemappedSkinOf(const qlr::Entity* entity, qlr::VObjectSkinDef& skin) const;
    const std::string& GetMaterialRemap() const { return m_matRemap; }
    qlr::Instance* GetMarker() const { return m_marker; }
    virtual void RefreshMarker() { ++m_markerRefreshes; }
    virtual void RelinkIsland() { ++m_islandRelinks; }
    EntityMarker* GetRadarMarker() const { return m_radarMarker.get(); }
    // The heads-up marker, made by the game's HUD host when the entity has
    // none; null while no host makes markers.
    EntityMarker* MakeRadarMarker();

    // ---- the storage record
    EntityBasic* GetOwner() const { return m_owner; }
    void SetOwner(EntityBasic* owner) { m_owner = owner; }
    // The entity's own face to a strategic map object: the object it took
    // over (not owned: its record or the game releases it, and the entity
    // lets it go first), the type its record's kind names, and its record.
    MapObjectOwner& GetMapObjectOwner() { return m_mapLink; }
    StrategyMapObject* GetOwnMapObject() const { return m_mapLink.GetMapObject(); }
    // The record of a spawned entity without one: a fresh record of its own
    // bound to the player (a carrier takes its player's carrier record).
    virtual EntityBasic* MakeDefaultOwner(UnitOwner* player);
    // The record for a player number (see the source file).
    EntityBasic* MakeEntityBasic(int playerNumber);
    const EntityStyleInfo* GetStyleInfo() const { return m_style; }
    EntityTemplateDescriptor* GetDescriptor() const { return m_descriptor; }
    bool InStorage() const { return m_owner && m_owner->GetSlot() != EntityBasic::NoSlot; }
    // The owner number of the registry: the player's id, the enemy's with
    // enemyOwned; the default owner number is 0 for buildings, else 1.
    int RegistryOwnerId();
    int DefaultRegistryOwner() { return IsBuilding() ? 0 : 1; }
    bool UsesAlternativeModel() const { return m_alternativeModel; }
    short GetNetObjectId() const { return m_netObjectId; }

    // ---- the defaults of the operations units, characters, the carrier
    // and buildings fill
    virtual void EnableAI() {}
    virtual void DisableAI() {}
    virtual void PlanSuspend() {}
    virtual void PlanEnable() {}
    virtual void PlanClear() {}
    virtual void ProcessDock() {}
    virtual void ProcessUndock() {}
    virtual bool HasPlan() { return false; }
    virtual bool IsPlanSuspended() { return false; }
    virtual bool IsDocked() { return false; }
    virtual bool IsDocking() { return false; }
    virtual void AutoPilot(bool) {}
    virtual void EnableCameraExterior(bool) {}
    virtual bool IsCameraExterior() { return false; }
    virtual int InvokeHackOfBuilding(InteractiveEntity*) { return 0; }
    virtual qlr::Instance* GetRepairSystem() { return nullptr; }
    // The unit hooks around enabling, disabling and deletion.
    virtual void OnUnitEnabled() {}
    virtual void OnUnitDisable() {}
    virtual void OnUnitStop() {}
    virtual void OnUnitLast() {}

    // ---- damage, health, shields and destruction
    // The style's maximum health for the owner (the local player's or
    // anyone's) plus the unit's bonus; 0 without style.
    float GetAbsHealth() override;
    // The storage record's health; 0 without record.
    float GetHealth() override;
    void SetHealth(float health) override;
    void Heal(float amount) override;
    // 1 when the damage destroyed the entity.
    int Damage(float amount, GameEntity* source) override;
    // As Damage; an expiring wreck answers true at once, and a destroyed
    // entity runs the killed hook before Kill.
    virtual bool ApplyDamage(float amount, const qlr::Vector3& position, float bypass);
    // A hit with the weapon's effectiveness (see the source file).
    virtual void TakeHit(const HitRecord& hit, float effectiveness);
    // One line for a hit that reached the health (its hit points, the
    // attacker, the health before and after) and one more when it killed;
    // both go into the action world's fight tally.
    void ReportHit(const GameEntity* attacker, float hitPoints, float healthBefore, bool killed);
    // The damage entry of processed hits: the hit becomes the hit record
    // (attacker, position, direction, damage, the player it counts for, the
    // hit-zone slot, the projectile's owner flag as the achievement bit)
    // that TakeHit takes with the factor as its effectiveness.
    void Hurt(const HitInfo& hit, float factor) override;
    // The shield's bubble: centred on the shield's entity (the entity's
    // box centre when the shield shows none), of the shield's radius.
    bool MoveHitOntoShield(HitInfo& hit) override;
    // The AI object's best usable item for the point.
    bool GetAimItemPosition(const qlr::Vector3& center, qlr::Vector3& position) override;
    // Clears the visible and active flags and posts OnDestroyed on the
    // game's deferred-call queue (once while one waits).
    virtual void Kill();
    virtual void OnDestroyed();
    // Counts the wreck's time down by the world's time slice (the unit
    // classes pass it each frame); at 0, or with its health gone,
    // DestroyEntity is posted once.
    void TickWreck(float timeSlice);
    // The AI object's hit zones from the model's "hitzone" nodes, else one
    // at the centre.
    void InitHitZones();
    // The repair system that books part damage (the carrier's); none here.
    virtual RepairBook* GetRepairBook() { return nullptr; }
    // The unit hooks damage runs.
    virtual float GetHealthBonus() { return 0.0f; }
    virtual void OnRepaired(bool) {}
    virtual void OnHurt(float, float) {}
    virtual void OnKilled(float) {}
    virtual void OnUnitState(int) {}
    virtual bool IsDead() { return false; }
    // One damage-particle anchor per damage-particle definition of the
    // entity's type, appended, each at the first node of the model whose
    // name contains the definition's bone (none: the entity's origin).
    void CreateDamageParticleAnchors(std::vector<std::unique_ptr<DamageParticleAnchor>>& anchors);
    // The first of the skeleton's nodes below nodeLimit (in index order)
    // whose name contains part, with the animation system's extern index of
    // that bone (NoIndex without the system). False, with both untouched,
    // when part is empty or no node matches: each caller has its own
    // fallback.
    static bool FindSkeletonNode(const qlr::Skeleton& skeleton, qlr::uint nodeLimit, const std::string& part,
                                 std::uint32_t& node, std::uint32_t& bone);
    // The anchor's particle as the health asks (the hurt hooks run it):
    // burning starts a fire (in place of a smoke that plays), smoking
    // starts smoke unless a fire plays or burning is asked; a particle of
    // the kind asked that plays is kept.
    void UpdateDamageParticle(DamageParticleAnchor& anchor, bool burning, bool smoking);
    // The shield item of the rack; null without one.
    Shield* GetShield() const;
    void SetShieldHealth(float value);
    void SetShieldShutdownTime(float seconds);
    void SetShieldRechargeTime(float seconds);
    void SetShieldRechargeCount(float value);
    void SetShieldEventIdle(float seconds);
    // What the shield tells its owner: each runs the script method of its
    // name; hurt and down also raise "unit_shield_hurt" / "unit_shield_down"
    // for the local player's current unit.
    void OnShieldHurt(float a, float b) override;
    void OnShieldDown(float value) override;
    void OnShieldRegenerated() override;
    // Combat ratings from the items' data rows.
    float GetDefense() const;
    int GetAttackPower() const;
    int GetAttackType() const;
    float GetSupportUtility() const;
    bool IsRepairRayReceiever() const;
    // The camera shake of the "Shake" row of that name, played on the local
    // player's current unit (none: nothing).
    void OnCustomCameraShake(const char* name, float strength);

    // ---- aiming, the heads-up target and the ballistic solution
    // Each frame for the local player's current unit: the aim item, the
    // heads-up display's lock or range, and where the rack's items aim.
    void UpdateHUDTarget();
    // The elevation (degrees) to reach the target from the muzzle at the
    // speed; the target becomes the point 640 units out along the aim.
    // The spread's offset is shared by every entity for 1500 ms of the
    // world clock.
    float ComputeBallisticAim(qlr::Vector3& target, const qlr::Vector3& muzzle, const qlr::Vector3& reference,
                              float gravityScale, float speed, float spread);
    static void ResetBallisticSpread();
    // The console value "ai_minBalSpread": the spread's least share.
    static inline float s_minBallisticSpread = 0.4f;
    // Set by the heads-up target each frame (1.0 at start).
    static inline float s_nearTargetFactor = 1.0f;
    float GetAimSpreadFactor() const { return IsTilted() ? 0.0f : s_nearTargetFactor; }
    void FocusOn(bool on);
    void ToggleFocus(bool raiseEvent);
    // The current item's zoom and the camera's present one; false without
    // a session camera to zoom.
    bool FocusZooms(InteractiveSession* session, float& zoom, float& previous) const;
    qlr::Matrix43 GetAimMatrix() const;
    bool IsAimItemLocked() const;
    float GetOverAim() const;
    void SetMatrixFromMap(const qlr::Matrix43& map);
    // The map height hook: 0 here.
    virtual float GetMapHeight() { return 0.0f; }
    // The body aims instead of the camera (the Rizir overrides it).
    virtual bool AimsFromBody() { return IsTilted(); }
    // The unit hooks of aiming: whether the record passes its remote-aim
    // test, and whether every item aims (the record's state bit 128).
    virtual bool PassesRemoteAim() { return false; }
    virtual bool AimsAllItems() { return !m_owner || (m_owner->GetFlags() & 128) != 0; }
    Item* GetUsableCurrentItem() const;
    Item* GetUsableTypeOneItem() const;
    Item* GetUsableTypeTwoItem() const;
    // The item the aim and HUD update aims with while the entity is its
    // owner's selected unit; units that point it themselves take it over.
    virtual void SetAimItem(Item* item);
    // Null once the item is gone.
    Item* GetAimItem() const;
    // The holder's aim of one item: the target (the entity's AI object, if
    // any, and the point) and the point to turn to with the entity's
    // heading and the world's time slice, within the item's mount.
    void AimHeldItem(Item& item, const qlr::Vector3& target, InteractiveEntity* entity);
    // The owner's current unit: updated and followed by the camera.
    void ResumeControl();
    bool IsSelectedUnit() const;
    void EnableHighBallistic(bool on)
    {
        m_stateBits = std::uint8_t(on ? (m_stateBits | HighBallistic) : (m_stateBits & ~HighBallistic));
    }
    bool HighBallisticEnabled() const { return (m_stateBits & HighBallistic) != 0; }
    bool IsCharacter() const { return (m_stateBits & CharacterBit) != 0; }
    bool VisibleOnMap() const;
    bool VisibleOnRadar() const;
    bool VisibleOnHUD() const;
    bool WasDiscovered() const;
    bool IsIndoor() const;
    // Run by the radar marker the first time it is shown.
    void Discover();

    float GetFuel() override { return m_owner ? m_owner->GetFuel() : m_fuel; }

    // ---- use and activation, orders, AI links, docking and actors
    void SetUsableByEnemy(bool usable) override { SetTrait(UsableByEnemy, usable); }
    bool IsUsableByEnemy() override { return (m_traits & UsableByEnemy) != 0; }
    // The distance falls to 0 and back to the configured one (on the
    // linked activator entity too).
    void EnableUse() override;
    void DisableUse() override;
    bool IsUseEnabled() override;
    // The scripts' form: the entity becomes the activator link and the
    // activation starts at the configured rate.
    void StartActivation(GameEntity* activator) override;
    // At the rate 1 / time (0 for a time of 0 or less).
    void StartActivationFor(float time);
    void CancelActivation() override { CancelActivationWith(0.0f); }
    // The progress becomes the value unless it is complete.
    void CancelActivationWith(float value);
    void SetActivationTime(float seconds) override;
    float GetActivationProgress() override { return m_progress; }
    // The activator hook: the linked activator entity, none here.
    GameEntity* GetActivator() override { return nullptr; }
    void SetActivatorLink(InteractiveEntity* entity);
    InteractiveEntity* GetActivatorLink() const { return static_cast<InteractiveEntity*>(m_activator.GetAnchor()); }
    void BreakActivation(int) override;
    void OnActivationStart() override;
    void OnActivationFinished() override;
    void OnActivationBreak() override;
    // The unit's hook around activation changes.
    virtual void OnActivationChanged(bool) {}
    bool CanBeUsedBy(GameEntity* user, bool forced) override;
    void Use(GameEntity* user, bool filtered) override { OnUse(user, filtered); }
    void OnUse(GameEntity* user, bool filtered);
    // The scripts' OnExternUse.
    void OnExternUse(GameEntity* user) { OnUse(user, true); }
    // Whether the user's class passes the class traits (none set: any).
    bool PassesUseClass(GameEntity* user) const;
    // Whether the entity's script class is or extends the named class.
    bool IsOfClass(const char* name) const;

    // The player's use action with the entity on another (the carrier):
    // the unit classes answer; false here. `strict`: only when the entity
    // can use the target where it is; `queue`: an order it gives is queued.
    virtual bool UseItemOn(GameEntity*, bool, bool) { return false; }
    // Asked by the player's use action before UseItemOn: whether the
    // entity's cargo may be deployed; false here.
    virtual bool CanDeployCargo() { return false; }

    // What the controlling player's cursor asks of the object it controls;
    // the unit classes that can do more answer. Whether it picks targets
    // under the cursor (while it works); whether it stands parked; whether
    // it can start a capture where it stands, and the capture's start and
    // completion at a point (false: nothing completed); whether it shows a
    // cursor of its own; its default action (none here).
    virtual bool CanTargetByCursor() { return IsFunctional(); }
    virtual bool IsParkedUnit() { return false; }
    virtual bool CanCaptureHere() { return false; }
    virtual void StartCaptureAction(bool) {}
    virtual bool CompleteCaptureAction(const qlr::Vector3&, bool) { return false; }
    virtual bool HasSpecialCursor() { return false; }
    virtual void PerformDefaultAction() {}
    // What the actions ask of the entity they act on; the unit classes
    // that have these controls answer: whether it can fire, its focus
    // toggle and automatic focus, its camera switch, its crouch control, the
    // test that blocks it, its vehicle control and its context step.
    virtual bool CanFire() { return PermitsWeapons(); }
    virtual void FocusToggle(bool) {}
    virtual void FocusAuto(bool) {}
    virtual void SwitchCamera(int) {}
    virtual void SetCrouch(float) {}
    virtual bool IsControlBlocked() { return false; }
    virtual void VehicleControl(bool) {}
    virtual void ContextStep() {}
    // The squad information: the storage slot, -1 outside storage.
    int GetSquadInfo() const { return GetCarrierIndex(); }

    // Orders: the AI task of the order's type planned on the handler.
    void IssueCommand(int type, GameEntity* target, bool queue, bool immediate, const qlr::Vector3& point,
                      float spacing, int formation);
    static qlr::Vector3 FormationOffset(int formation, int n, const qlr::Vector3& centre, const qlr::Vector3& direction);
    bool IsAIIdle() const { return m_ai && !m_ai->HasActions(); }
    // The handler's plan holds an action group (1, 1) of exactly 5 entries.
    bool HasAssistAction() const;
    void SetActivationMessage(const char* text);
    int CallForHelp(float radius);
    void SetCaptive(bool on);
    bool GetCaptive() const;
    void SetAttackable(bool on);
    bool IsAttackable() const { return m_ai && m_ai->m_attackable; }
    void SetAttacking(bool on);
    bool IsAttacking() const { return m_ai && m_ai->m_attacking; }
    // The AI type code of the entity's class (-1: no AI object).
    int GetAITypeCode();
    // The owner forgets the entity; the AI goes later.
    void UnregisterFromOwner();
    // The entity leaves the world later in the frame (once, however often
    // asked); false when no removal could be posted.
    bool RemoveFromWorld(const char* what) { return PostRemovalOnce(what); }

    bool IsCarrierUnit() const override { return InStorage(); }
    GameEntity* GetHolderCargo() override { return GetCargo(); }
    // A unit asks to be taken into a bay of the entity: false here (the
    // carrier and the slot building answer it).
    virtual bool RequestDock(GameEntity*) { return false; }
    // The slot building that deployed the entity and services it (null:
    // none, or gone).
    TrackingRef<InteractiveEntity> m_servicingBuilding;
    // A building drops the entity from its service lists (the slot building
    // answers it).
    virtual void RemoveServicedUnit(GameEntity*) {}
    // The servicing building, if any, lets the entity go.
    void ReleaseDockLink();
    // Whether the entity regenerates: the game's command centre supports
    // it; false without one.
    bool CanRegenerate();
    // Whether the entities of its island regenerate by it (the command
    // centre answers).
    virtual bool SupportsRegeneration() const { return false; }
    // The owner is the local player, and its negation (buildings add their
    // presence).
    virtual bool IsOwnerLocal();
    virtual bool IsOwnerRemote() { return !InteractiveEntity::IsOwnerLocal(); }
    int GetCarrierIndex() const { return m_owner ? (InStorage() ? int(m_owner->GetSlot()) : -1) : -1; }
    bool IsWingman() const { return m_owner && (m_owner->GetFlags() & (1u << 11)); }
    bool IsSelected() { return IsSelectedUnit(); }
    virtual bool IsDriveMode() { return true; }
    // The carrier's bays (the bay host's set).
    BaySet* GetHangarBays() override { return GetBaySet(); }
    // Whether the entity, in a player's storage and no wreck, is close
    // enough to its bay of the owner's set (enabled) to dock: within 320 of
    // the raised launch point, and level with the water (a Roridu) or the
    // bay point.
    bool IsNearDockingBay(GameEntity* owner);
    virtual void OnDocked();
    virtual void OnUndocked();
    virtual void Teleport(const qlr::Vector3& position, float yaw);
    virtual void TeleportToEntity(GameEntity* entity);
    // The unit's hook after a teleport.
    virtual void OnTeleported() {}

    // The owner's actor: whether the entity is it or carries it, taking it
    // on board, dropping it (or another) beside the entity, and choosing
    // the entity as the owner's current object or actor.
    bool IsActor() const;
    bool IsActorOnBoard() const;
    void LoadActor();
    virtual void DropActor();
    virtual bool DropOtherActor(GameEntity* actor, float radius, float angleOffset, int count);
    void SelectForPlayer();
    void SelectAsPlayerActor();

    // Drop points: the ground beside the entity scored (0.5 level ground
    // at the point's height, 1 unusable).
    float GroundScore(const qlr::Vector3& point);
    bool FindRingDropPoint(float radius, float angleOffset, int count, qlr::Vector3& point);
    bool FindSideDropPoint(float distance, qlr::Vector3& point);

    qlr::Vector3 GetStrategyPos() override { return m_strategyPos; }
    void SetTraits(std::uint32_t traits) { m_traits = traits; }
    bool IsOwnerOtherThan(const qlr::Instance* player) { return GetPlayer() != player; }
    bool IsUpsideDown() const { return IsTilted(); }

    float m_fuel = 1.0f;
    qlr::Vector3 m_strategyPos = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The script object of the owner while the entity has no record.
    PlayerObjectRef m_player;
    // traitFlags.
    std::uint32_t m_traits = 0;
    std::uint8_t m_stateBits = Intact;
    float m_skill = 0.5f;
    float m_wreckTime = 0.0f;
    float m_wreckHealth = 0.0f;
    std::uint32_t m_unitWord = 0;
    std::uint8_t m_unitByte = 0;
    std::string m_matRemap;
    float m_interiorExtent = 0.0f;
    int m_lastInsideFlag = 0;
    float m_weaponRange = 0.0f;
    float m_telemetryRange = 0.0f;
    bool m_hostile = false;
    bool m_validTarget = true;
    qlr::Instance* m_marker = nullptr;
    unsigned m_markerRefreshes = 0;
    unsigned m_islandRelinks = 0;
    unsigned m_aiTeardowns = 0;
    // Cross-entity links: null once the entity they name is deleted.
    TrackingRef<InteractiveEntity> m_linkedObject;
    TrackingRef<InteractiveEntity> m_aimedItem;
    std::vector<qlr::Instance*> m_groupLinks;
    std::vector<std::unique_ptr<TrackingRef<EntityTrigger>>> m_triggers;

protected:
    // The interaction layer of the physics controller the entity made.
    qlr::uint m_physicsLayer = 0;
    // A carrier's default owner: its player's carrier record, which adopts
    // it; a player without one (the neutral player, or none) leaves the
    // carrier a record of its own.
    EntityBasic* TakeCarrierRecord(UnitOwner* player);
    void SetTrait(std::uint32_t bit, bool on) { m_traits = on ? (m_traits | bit) : (m_traits & ~bit); }
    void MoveInRegistry(int from);
    // A server message for the clients' copies: 3 carries the fire value,
    // 5 the index of the selected item, 8 a zero word and the velocity.
    struct NetMessage {
        std::uint8_t id = 0;
        float value = 0.0f;
        std::uint8_t index = 0;
        qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    void QueueNetMessage(const NetMessage& message);
    // The record is owned by the entity (not in storage): freed with it.
    void ReleaseOwnRecord();
    void ReleaseSoundSet();
    // Releases the sound set and loads the one the style names.
    void ReloadStyleSoundSet();
    // Posts the operation on the game's deferred-call queue under the
    // entity (exclusive: not again while one waits); false, logged,
    // without a game, and false when the queue drops the call.
    bool PostDeferred(void (InteractiveEntity::*call)(), const char* what, bool exclusive);
    // Posts DestroyEntity under the entity unless a removal was posted
    // before (by this or by the wreck's timer); true once one is posted.
    bool PostRemovalOnce(const char* what);

private:
    float m_signalStrength = 1.0f;
    // The record's style of that ID, or its default one for ID 0 or an ID
    // the record lacks; null without a record.
    static const EntityStyleInfo* StyleOrDefault(const EntityTemplateDescriptor* record, int id);
    void NoteSpawnStep(const char* step)
    {
        if (!m_spawnSteps.empty())
            m_spawnSteps += ' ';
        m_spawnSteps += step;
    }
    bool ApplyNetMessage(std::uint8_t message, qlr::PacketSerializeInputAdapter* reader);
    void StepWeapon(bool forward);

    uint8_t m_netFlag = 0;
    unsigned m_creationFlags = 0;
    unsigned m_initFlags = 0;
    int m_spawnPlayer = -1;
    int m_templateId = -1;
    int m_controllerMode = 0;
    std::string m_spawnSteps;
    EntityBasic* m_owner = nullptr;
    // The record of its own (outside storage) lies in the entity: it never
    // outlives it.
    std::optional<EntityBasic> m_ownRecord;
    EntityBasic* OwnRecord() { return m_ownRecord ? &*m_ownRecord : nullptr; }
    std::unique_ptr<EntityAI> m_ai;
    EntityTemplateDescriptor* m_descriptor = nullptr;
    const EntityStyleInfo* m_style = nullptr;
    GameEntity* m_rootLink = this;
    std::vector<std::unique_ptr<TrackingRef<ReferenceAnchor>>> m_collisionExceptions;
    std::unique_ptr<EquipmentRack> m_rack;
    std::unique_ptr<AttachedParts> m_parts;
    std::unique_ptr<EntityMarker> m_radarMarker;
    int m_armour = 0;
    short m_netObjectId = -1;
    bool m_alternativeModel = false;
    // The style's sound set, held with a reference.
    qlr::XSoundset* m_soundSet = nullptr;
    std::uint32_t m_lightColor = 0;
    std::vector<NetMessage> m_outgoing;
    unsigned m_droppedMessages = 0;
    bool m_removalPosted = false;
    TrackingRef<Item> m_aimItem;

    class MapLink : public MapObjectOwner {
    public:
        explicit MapLink(InteractiveEntity& entity) : m_entity(entity) {}
        int GetMapObjectType() const override { return m_entity.m_owner ? m_entity.m_owner->GetKind() : 0; }
        StrategyMapObject* GetMapObject() const override { return m_object; }
        // Takes the object over: the object names the entity as its owner.
        // Null lets the held one go untouched.
        void SetMapObject(StrategyMapObject* object) override;
        EntityBasic* GetOwnerRecord() override { return m_entity.m_owner; }

    private:
        InteractiveEntity& m_entity;
        StrategyMapObject* m_object = nullptr;
    };
    MapLink m_mapLink{*this};

public:
    // The last step of a death view: turns the start matrix (the entity's
    // matrix at the centre of its box) into the camera matrix, written into
    // out and answered. An entity without a view of its own answers the
    // identity; extra is for the classes that override it.
    virtual qlr::Matrix43& FinishDeathView(qlr::Matrix43& out, const qlr::Matrix43& start, int extra) const;
};

} // namespace game
