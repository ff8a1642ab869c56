// A unit's record in its owner's unit list: the script object "EntityBasic"
// that outlives the unit's entity. It holds the slot in the list, the state
// word and a second word of unit traits, the kind, health, fuel, the last
// map position, the owner and, while the unit is in the world, its entity.
// Interactive entities outside any unit list hold a free-standing record of
// this plain class. The record classes (mirror, vehicle, Rizir, Roridu and
// the naval ones) share one table of operations, declared here in order.
//
// The record's life (spawning its entity, launch and docking, maintenance,
// fuel, radar, loss, destruction and resurrection) is in
// EntityBasicLifecycle.cpp. Besides the record proper it keeps what the
// units use of it: path line, course, marker and the entity's own record
// that the interactive entity saves with itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/MarkerOwner.h"
#include "ZeveDed/Entities/Records/ItemEquip.h"
#include "ZeveDed/Entities/Records/MapObjectOwner.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"
#include "world/qlr_entityref.h"

namespace qlr {
class Matrix43;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class SerializeReadRun;
class Vector2;
} // namespace qlr

struct CEntityStyleTemplate;
struct CItemTemplate;

class NavalUnit;

namespace game {

class InteractiveEntity;
class EntityTemplateDescriptor;
class PathFollower;
class StrategyMapObject;
class UnitOwner;

class EntityBasic : public qlr::Instance, public MarkerOwner {
public:
    // The slot byte of a record outside any unit list (-1 in memory).
    static constexpr unsigned NoSlot = 255;
    // The unit kinds.
    static constexpr int KindNone = 0;
    static constexpr int KindCarrier = 1;
    static constexpr int KindBarque = 2;
    static constexpr int KindRizir = 3;
    static constexpr int KindRoridu = 4;
    // The state word.
    enum State : std::uint32_t {
        Active = 0x2,
        Destroyed = 0x4,
        Kept = 0x8,
        Repairing = 0x10,
        Refuelling = 0x20,
        Rearming = 0x40,
        Parked = 0x80,
        Dummy = 0x200,
        Launched = 0x400,
        Listed = 0x800,
        Selected = 0x1000,
        InBay = 0x2000,
        Docking = 0x4000,
        Launching = 0x8000,
        DeployRequested = 0x20000,
        DockRequested = 0x40000,
        Restored = 0x80000,
        CommitPending = 0x100000,
        NoResurrect = 0x200000,
    };
    // A new record: destroyed and parked; its traits word.
    static constexpr std::uint32_t InitialFlags = Destroyed | Parked;
    static constexpr std::uint32_t InitialFlags2 = 0x40;
    static constexpr std::uint32_t FlagActive = Active;
    static constexpr std::uint32_t FlagDestroyed = Destroyed;
    static constexpr std::uint32_t FlagDummy = Dummy;
    // A record with any of these cannot be deployed.
    static constexpr std::uint32_t NotDeployable = Active | Destroyed | Kept | InBay | Docking | Launching;
    // Deployment finished (either bit).
    static constexpr std::uint32_t FullyDeployed = Kept | Launched;
    // The state word the game's naval records (carrier, barque, mirror)
    // start their unit list with, and the assemblies' (none): what saves
    // of a new game hold.
    static constexpr std::uint32_t NavalStart = 0x40C;
    static constexpr std::uint32_t AssemblyStart = 0;
    // The owner byte of a record without an owner.
    static constexpr std::uint8_t NoOwner = 255;

    // What a saved record holds; read whole before it is taken.
    struct Saved {
        int kind = 0;
        int item = -1;
        std::uint32_t flags = 0;
        std::uint32_t upgradeFlags = 0;
        float health = 1.0f;
    };

    // The word the interactive entity drives beside the state bits: 4 the
    // highlight, 64 physics on, 128 AI enabled, 256 removed, 0x10000000
    // handed over to another player.
    static constexpr std::uint32_t EntityHighlight = 0x4;
    static constexpr std::uint32_t EntityPhysics = 0x40;
    static constexpr std::uint32_t EntityAIEnabled = 0x80;
    static constexpr std::uint32_t EntityRemoved = 0x100;
    static constexpr std::uint32_t EntityTransferred = 0x10000000;
    // Kinds given by the template list beside the four naval and unit ones.
    static constexpr int KindCharacter = 6;

    // The record of an entity of its own (outside storage), as saved with
    // the entity: kind, item, state bits, upgrade flags, health, fuel,
    // style, the entity's flag word and the inner state word.
    struct Own {
        Saved saved;
        float fuel = 1.0f;
        int styleId = -1;
        std::uint32_t entityFlags = 0;
        std::uint32_t stateWord = 0;
    };

    // Every member has its initial value here: a record made with () is not
    // cleared first. A new record is destroyed and parked, outside any list.
    EntityBasic() {}
    // A record of the owner's unit list, of a kind, made for a unit item,
    // in the state word the game starts that kind with.
    EntityBasic(int kind, int item);
    // A free-standing record of an interactive entity: no state bit set.
    struct FreeStanding {};
    explicit EntityBasic(FreeStanding) : m_flags(0) {}
    // A record that goes first leaves its entity without one. The script
    // references taken on it must have been given back.
    ~EntityBasic() override;
    EntityBasic(const EntityBasic&) = delete;
    EntityBasic& operator=(const EntityBasic&) = delete;

    // The script references held on the record: every AddInstanceRef is
    // matched by a ReleaseInstance; a release without a reference is
    // refused (the count stays 0).
    int AddInstanceRef() override;
    int ReleaseInstance() override;
    int GetInstanceRefs() const { return m_instanceRefs; }

    // The record's operations, in the order of its table.
    // 1. Shows or hides the entity by its owner's sensor range.
    virtual void UpdateRadarVisibility();
    // 2. Forgets the entity (the carrier record also lets its mirror go).
    virtual void DetachEntity();
    // 3. The fuel fraction.
    virtual float GetFuelLevel() const { return m_fuel; }
    // 4, 5. The slot of the unit that carries this one (none here).
    virtual void SetCarrierIndex(int) {}
    virtual int GetCarrierIndex() const { return 0; }
    // 6, 7.
    virtual bool IsShown() const { return true; }
    virtual bool IsAssembly() const { return false; }
    // 8. Sails back to their rest angles (naval records).
    virtual void ResetSail() {}
    // 9. The record's entity; the entity is told its record.
    virtual void SetEntity(InteractiveEntity* entity);
    // 10. Burns the fuel of a time step, charged every 32 x FuelUpdate;
    // false when none is left, the record is a dummy or has no tank.
    virtual bool ConsumeFuel(float dt);
    // 11. Stops a cruise (naval records).
    virtual void Stop(bool) {}
    // 12. Starts refuelling (in storage, or anywhere when forced); false
    // when it does not start.
    virtual bool StartRefuel(bool force);
    // 13.
    virtual bool IsReadyToDeploy() const { return false; }
    // 14. Spawns the unit's entity at a matrix; null when none is spawned.
    virtual InteractiveEntity* SpawnEntity(const qlr::Matrix43& at, bool a, bool b, bool c, bool d);
    // 15. Takes another record's state (not its slot, equipment or path
    // line); Launched is added unless this record is a dummy.
    virtual void CopyFrom(const EntityBasic& other);
    // 16. The per-frame step.
    virtual void Process();
    // 17. The unit's EntityStyle record by identifier.
    virtual void SetStyle(int styleId);
    // 18. Reads the sail angles back from the entity (naval records).
    virtual void StoreSail() {}
    // 19. Back from destruction: not Destroyed, the fuel clock reset, full
    // health, and refuelling started.
    virtual void Revive();
    // 20. Spawns the entity again beside the carrier or into its bay
    // (vehicle records; nothing here).
    virtual void Respawn() {}
    // 21, 22. The Item the unit is resurrected from (none here; -1).
    virtual const CItemTemplate* GetResurrectItem() const { return nullptr; }
    virtual int GetResurrectItemId() const { return -1; }
    // 23. The carrier mirror answers true.
    virtual bool IsMirror() const { return false; }
    // 24, 25. The naval path follower (null here) and whether it moves.
    virtual PathFollower* GetPathFollower() const { return nullptr; }
    virtual bool IsCruising() const { return false; }
    // 26-28. The carrier's installed items (by identifier and by record;
    // the index of the item, -1 here) and their mounting.
    virtual int AddInstalledItem(int) { return -1; }
    virtual int AddInstalledItem(const CItemTemplate*) { return -1; }
    virtual void MountInstalledItems() {}
    // 29, 30. The record a mirror follows; any other record is its own.
    virtual void SetMirrorTarget(EntityBasic*) {}
    virtual EntityBasic* GetMirrorTarget() { return this; }
    // 31, 32.
    virtual bool HasEquipmentSlots() const { return false; }
    virtual bool IsNaval() const { return false; }
    // 33.
    virtual void SetResurrectItem(const CItemTemplate*) {}
    // 34. Whether the record follows the owner's radar.
    virtual bool TracksRadar() const { return false; }
    // 35.
    virtual void RequestRefresh() {}
    // 36. Passes both values to the launch-at-once of the bay that holds
    // the entity; nothing without an entity or a bay.
    virtual void InstantDeploy(const qlr::Vector3& point, float heading);
    // 37. The carrier's bay of the slot docks the entity at once: only
    // with a carrier of the owner, an entity outside any bay and a slot.
    virtual void InstantDock();
    // 38. Whether the record is a second record of another unit (the
    // mirror).
    virtual bool IsSecondRecord() const { return false; }
    // 39.
    virtual bool IsBarque() const { return false; }
    // 40. Whether a map point lies near the unit's path line.
    virtual bool IsNearPath(const qlr::Vector2& point) const;
    // 41. Takes another record's state with the vehicle fields.
    virtual void CopyFromVehicle(const EntityBasic& other) { CopyFrom(other); }

    // Finds the player with an identifier (null: none).
    using OwnerLookup = UnitOwner* (*)(void* context, unsigned id);

    // The record's save block (engine Serialize). Reading takes the block
    // whole or not at all: a broken block logs one line and leaves the
    // record as it was. The owner byte is looked up among the session's
    // players (255: none).
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    virtual void WriteBlock(qlr::SerializeOutputAdapter& out) const;
    virtual bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context);


    // The network block: style, state words, upgrade flags, health, spare
    // A, fuel capacity, fuel, fuel clock, owner byte.
    struct NetBlock {
        std::int32_t style = -1;
        std::uint32_t flags = 0;
        std::uint32_t flags2 = 0;
        std::uint32_t upgradeFlags = 0;
        float health = 1.0f;
        float spareA = 0.0f;
        float fuelCapacity = 1.0f;
        float fuel = 1.0f;
        float fuelClock = 0.0f;
        std::uint8_t owner = NoOwner;
    };
    void WriteNet(qlr::PacketSerializeOutputAdapter& out) const;
    // False for a block that ends early, runs past its end, or carries a
    // value that is not a number.
    static bool ReadNet(qlr::PacketSerializeInputAdapter& in, NetBlock& block);
    NetBlock GetNetBlock() const;
    // A client takes the server's block whole (the owner looked up).
    void TakeNet(const NetBlock& block, OwnerLookup owners, void* context);

    // Kind and descriptor: the kind's entity template descriptor from the
    // descriptor cache, then the fuel capacity (kind 0 changes nothing).
    void SetKind(int kind);
    void SetDescriptorByKind();
    const EntityTemplateDescriptor* GetDescriptor() const { return m_descriptor; }
    // The entity template of a kind (-1: none).
    static int TemplateOfKind(int kind);

    // Derived tests of the state word.
    bool IsInStorage() const { return (m_flags & (Active | Destroyed)) == 0; }
    bool IsAvailable() const { return (m_flags & (Destroyed | Kept)) == 0; }
    bool IsInBay() const { return (m_flags & InBay) != 0; }
    bool IsInBayOrDummy() const { return (m_flags & (InBay | Dummy)) != 0; }
    bool IsParked() const { return (m_flags & Parked) != 0; }
    bool IsListed() const { return (m_flags & Listed) != 0; }
    void SetListed(bool on) { on ? SetFlags(Listed) : ClearFlags(Listed); }
    bool IsCarrier() const { return m_kind == KindCarrier; }
    bool IsRizirOrRoridu() const { return m_kind == KindRizir || m_kind == KindRoridu; }
    bool CanTransport(const EntityBasic* other) const;
    bool IsOwnerLocal() const;
    int GetTelemetryIcon() const;
    void SetFuelFraction(float fuel)
    {
        SetFuel(fuel);
        RequestRefresh();
    }
    void SetPlayer(UnitOwner* player);
    // The entity says it is gone: the map object's place is kept as the
    // record's position, the map object released, the entity forgotten. An
    // active record outside the world's tear-down leaves the world, and
    // without Kept it is destroyed.
    void OnEntityLost(InteractiveEntity* entity);

    std::uint32_t GetFlags2() const { return m_flags2; }
    void SetFlags2(std::uint32_t flags2) { m_flags2 = flags2; }
    float GetFuelClock() const { return m_fuelClock; }
    void ResetFuelClock() { m_fuelClock = 0.0f; }
    float GetSpareA() const { return m_spareA; }
    float GetSpareB() const { return m_spareB; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    void SetPosition(const qlr::Vector3& position) { m_position = position; }
    // The slot in the owner's list; -1 outside any list.
    int GetSlotIndex() const { return m_slot; }

    // The equipment block (ItemEquip) and the scripts' equipment natives:
    // changes posted as deferred calls, done at once, or recorded for a
    // later commit, and the combat summary of the equipped items.
    ItemEquip& GetEquip() { return m_equip; }
    const ItemEquip& GetEquip() const { return m_equip; }
    void SetEquipment(int item);
    void SetEquipmentForce(int item);
    void SafeSetEquipment(int item);
    void SafeClearEquipment();
    void SafeCommitEquipment();
    void ClearAllEquipment();
    void GetEquipCombatStats(float& attackAir, float& attackGround, float& rizirDefence, float& defence,
                             float& support, float& heal) const;

    // Takes the entity as its own; the entity names the record as its owner.
    void Adopt(InteractiveEntity* entity);
    InteractiveEntity* GetEntity() const { return m_entity; }
    // The naval unit a carrier or barque record sails as (null: none).
    void SetNavalUnit(NavalUnit* unit) { m_naval = unit; }
    NavalUnit* GetNavalUnit() const { return m_naval; }
    void BindPlayer(UnitOwner* player) { m_player = player; }
    UnitOwner* GetPlayer() const { return m_player; }

    // The slot as its byte: NoSlot outside any list.
    void SetSlot(unsigned slot) { m_slot = slot >= NoSlot ? -1 : int(slot); }
    unsigned GetSlot() const { return m_slot < 0 ? NoSlot : unsigned(m_slot); }
    // A number no other record of the run has (never 0).
    unsigned GetSerial() const { return m_serial.Get(); }
    int GetKind() const { return m_kind; }
    int GetItem() const { return m_item; }
    bool IsDummy() const { return (m_flags & FlagDummy) != 0; }
    bool IsActive() const { return (m_flags & FlagActive) != 0; }
    bool IsDestroyed() const { return (m_flags & FlagDestroyed) != 0; }
    bool IsDeployable() const { return (m_flags & NotDeployable) == 0; }
    bool IsFullyDeployed() const { return (m_flags & FullyDeployed) != 0; }
    // Asks for deployment; the request alone does not block it.
    void RequestDeploy() { m_flags |= DeployRequested; }
    // The slot of the unit this record's unit is told to assist while it
    // has no AI to take the order (-1: none). The per-frame step passes it
    // on once the unit is out of its bay with an AI, and forgets it then.
    void AssistSlot(int slot) { m_assistSlot = slot < 0 ? -1 : slot; }
    int GetAssistSlot() const { return m_assistSlot; }
    // The world's object the next spawn puts the unit at (null: none, or
    // an object that is no entity): the unit takes its matrix, and the
    // record forgets the object. An object gone from the world by then is
    // passed over.
    void SetSpawnObject(qlr::Instance* object) { m_spawnObject = qlr::EntityRef(dynamic_cast<qlr::Entity*>(object)); }
    qlr::Entity* GetSpawnObject() const { return m_spawnObject.Get(); }
    // Busy with a course of its own, during which its units are not sent
    // back to it: the carrier sailing to an island on the map, the barque
    // on its shuttle. Other records are never busy.
    virtual bool IsBusy() const { return false; }
    bool WantsEntityActive() const { return m_wantsActive; }
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t bits) { m_flags |= bits; }
    void ClearFlags(std::uint32_t bits) { m_flags &= ~bits; }

    void AddUpgradeFlags(std::uint32_t bits) { m_upgradeFlags |= bits; }
    void RemoveUpgradeFlags(std::uint32_t bits) { m_upgradeFlags &= ~bits; }
    std::uint32_t GetUpgradeFlags() const { return m_upgradeFlags; }

    // Clamped to 0..1.
    void SetHealth(float health);
    float GetHealth() const { return m_health; }
    // Destroyed: the destroyed bit is set and the health is 0.
    void MarkDestroyed();

    // The record the mirror follows (null for any other record).
    EntityBasic* GetMirrored() const { return IsMirror() ? const_cast<EntityBasic*>(this)->GetMirrorTarget() : nullptr; }
    // Whether the record outlives its entity's deletion.
    virtual bool SurvivesEntity() const { return false; }

    // The per-frame step of the unit list (Process): counted.
    void Update(float) { Process(); }
    unsigned GetUpdateCount() const { return m_updates; }

    // Fuel (0..1), the style the record was made for, the template list,
    // the interactive entity's flag word and the inner state word (bit 2
    // set and bit 4 cleared when an entity makes the record, bit 8: has a
    // strategic centre).
    void SetFuel(float fuel);
    float GetFuel() const { return m_fuel; }
    // The fuel a full tank holds (fuel units); the fuel amount is the
    // fraction times it.
    void SetFuelCapacity(float capacity) { m_fuelCapacity = capacity; }
    float GetFuelCapacity() const { return m_fuelCapacity; }
    float GetFuelAmount() const { return m_fuel * m_fuelCapacity; }
    void SetStyleId(int id) { m_styleId = id; }
    int GetStyleId() const { return m_styleId; }
    // The record taken again from the style its entity now shows (a
    // building's collapse): the style operation with it; counted.
    void RefreshFromStyle(int styleId)
    {
        SetStyle(styleId);
        ++m_styleRefreshes;
    }
    unsigned GetStyleRefreshCount() const { return m_styleRefreshes; }
    void SetTemplateList(int list) { m_templateList = list; }
    int GetTemplateList() const { return m_templateList; }
    std::uint32_t m_entityFlags = 0;
    std::uint32_t m_stateWord = 0;
    bool HasEntityFlag(std::uint32_t bit) const { return (m_entityFlags & bit) != 0; }
    void SetEntityFlag(std::uint32_t bit, bool on) { m_entityFlags = on ? (m_entityFlags | bit) : (m_entityFlags & ~bit); }
    // The entity leaves: the record no longer names it.
    void Unbind() { m_entity = nullptr; }

    // What the units use of the record until its own accounting lands: the
    // travelled distance it counts (only when it counts distance), whether
    // it takes part in the telemetry check, whether it returns to its
    // carrier, the unit's path line on the strategic map (map points, a
    // colour, highlighted or plain, deleted when emptied by the unit, and
    // how often it was refreshed), its map marker's position and the
    // destruction notice.
    struct PathLine {
        std::vector<qlr::Vector3> points;
        std::uint32_t colour = 0xFFFFFFFFu;
        unsigned refreshes = 0;
    };
    bool m_countsDistance = false;
    float m_travelled = 0.0f;
    bool m_inTelemetry = false;
    bool m_returning = false;
    bool m_pathHighlighted = false;
    bool m_hasMarker = false;
    qlr::Vector3 m_markerPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    unsigned m_destroyedNotices = 0;
    PathLine* GetPathLine() const { return m_pathLine.get(); }
    PathLine& MakePathLine()
    {
        if (!m_pathLine)
            m_pathLine = std::make_unique<PathLine>();
        return *m_pathLine;
    }
    void DeletePathLine() { m_pathLine.reset(); }
    void RefreshPathLine()
    {
        if (m_pathLine)
            ++m_pathLine->refreshes;
    }

    // The record's place on the strategic map: its heading (degrees, kept
    // in [0, 360)) and its centre.
    float m_mapHeading = 0.0f;
    qlr::Vector3 m_center = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const qlr::Vector3& GetCenter() const { return m_center; }
    // The unit's strategy object: its course on the map as its moves
    // through the navigation make it (a naval unit sails the course of its
    // naval unit instead).
    StrategyObject& GetCourse() { return m_course; }
    const StrategyObject& GetCourse() const { return m_course; }
    // The area number of the island a naval record is at (-1: none).
    int m_island = -1;
    int GetIsland() const { return m_island; }
    void SetIsland(int area) { m_island = area; }
    // The ExquisiteDef row of the record's marker on the strategic map
    // (-1: none).
    void SetMarkerDefinition(int id) { m_markerDefinition = id; }
    int GetMarkerDefinition() const override { return m_markerDefinition; }
    int m_markerDefinition = -1;

    bool IsRoridu() const { return m_kind == KindRoridu; }
    bool IsRizir() const { return m_kind == KindRizir; }

    // ---- the record's life
    // The state bits the moves clear: a respawn of a destroyed unit
    // (Destroyed, Active, Launched, NoResurrect), a docking (Active,
    // Launched, InBay, Docking, Restored) and the loss of an active entity
    // (Active, Parked, Dummy, Launched, Listed).
    static constexpr std::uint32_t RespawnClears = Destroyed | Active | Launched | NoResurrect;
    static constexpr std::uint32_t DockedClears = Active | Launched | InBay | Docking | Restored;
    static constexpr std::uint32_t LostClears = Active | Parked | Dummy | Launched | Listed;
    // The spawn flags of a record's unit: always the first, the second when
    // its equipment is committed at once, the third on request.
    static constexpr unsigned SpawnFlagRecord = 0x80000000u;
    static constexpr unsigned SpawnFlagCommit = 0x200u;
    static constexpr unsigned SpawnFlagExtra = 0x400u;
    static constexpr unsigned SpawnTraits = 8u;
    // The radio messages of the fuel and the radar rings, and the map
    // object's flag that keeps it when it is released.
    static constexpr int RadioLowFuel = 25;
    static constexpr int RadioNoFuel = 27;
    static constexpr int RadioRadarRing = 31;
    static constexpr unsigned MapObjectKeep = 0x80u;
    static constexpr unsigned MapObjectWingman = 0x200000u;
    // The world scale of the sensor range; a unit without a carrier is this
    // far from it.
    static constexpr float RadarWorldScale = 100.0f;
    static constexpr float NoCarrierDistance = 3.4028235e38f;

    // The bays' calls. The launch starts: the maintenance bits go, InBay
    // and Launching are set, the entity is made ready and unparked.
    void OnLaunchStarted();
    // The unit is out: Active and Launched, no Restored, Launching, InBay
    // or Dummy; items on, fuel clock reset, the game follows the entity
    // again, map object made.
    void OnLaunched();
    // The docking starts: a dummy, InBay and Docking, not Launched.
    void OnDockStarted();
    // Back in its bay: the docking bits go, the map object is released, the
    // equipment taken from the entity, and maintenance starts where needed.
    void OnDocked();
    // Sets or clears Dummy; the bay that holds the entity is told, and,
    // when the entity is the local player's current unit, the owner.
    void SetDummy(bool on);

    // Maintenance, each only while the owner allows it: repair and rearm
    // only in storage; refuel in storage or when forced. A full tank (or
    // maintenance off) answers true and sets nothing.
    bool StartRepair();
    bool StartRearm();
    // The fuel capacity from the default style (BaseFuel for the local
    // player, PlayerFuel for others); a record without equipment slots is
    // filled. Nothing while a saved game loads.
    void InitFuel();
    // The style whose FuelConsumption and FuelUpdate count: the body item's
    // equipment style, else the descriptor's default. Null without either.
    const CEntityStyleTemplate* GetEffectiveStyle() const;
    // Per second: 1 / (minutes x 60) of the body item's RepairTime and
    // RefuelTime; 0 without them.
    float GetRepairRate() const;
    float GetRefuelRate() const;
    // How far the fuel left carries the unit; 0 without a descriptor or
    // consumption.
    float CalculateTravelDistance() const;

    // Rebuilds a destroyed unit with its resurrect item (by identifier).
    bool TryRessurect(int itemId);
    // Takes one resurrect item from the carrier storage to rebuild the unit.
    bool TryResurrectFromStorage(bool announce);
    // The scripts' destruction: queued for later, once however often it is
    // asked before it runs. DestroyNow is what runs.
    void Destroy();
    void DestroyNow();
    // Every equipment slot empty, the style back to the default.
    void ResetEquipmentState();

    // The record's one map object (null: none), made for the owner
    // interface that stands for the unit, registered under the owner;
    // released (kept only out of the game's lists while it carries
    // MapObjectKeep, unless forced), or released at once.
    StrategyMapObject* GetMapObject() const { return m_mapObject; }
    void CreateMapObject(int type);
    void ReleaseMapObject(bool force);
    void ReleaseMapObjectNow();
    void SetupTelemetry(float value);
    // What the map object is made for: the naval records are their own
    // owner interface; other records keep one of theirs.
    virtual MapObjectOwner& GetMapObjectOwner() { return m_mapLink; }
    // The map object held, as the owner interface takes it (the game's
    // release of a different one included).
    void HoldMapObject(StrategyMapObject* object);
    // The game deleted the map object: the record no longer names it.
    void ForgetMapObject()
    {
        TakeMapObjectBack();
        m_mapObject = nullptr;
    }
    // The entity that took the record's map object over lets it go, and
    // the object names the record as its owner again.
    void TakeMapObjectBack();

    // Whether the unit is docked at an island (null: the nearest to its
    // centre); false while it cruises.
    bool IsDocked(qlr::Instance* island) const;
    // The squared distance to the carrier the radar last saw.
    float GetLastRadarDistance() const { return m_lastRadarDistance; }

    // What the scripts see of the record: the slot (-1 outside storage),
    // the centre while the record is on the map (origin otherwise), the
    // owner's script object, whether the entity's script class is a
    // turret, the template ids of the items the entity holds (0 past the
    // end or without an entity) and their count, and the generic clear,
    // which leaves the equipment as it is.
    int GetSlotScript() const { return m_slot == NoSlot ? -1 : static_cast<int>(m_slot); }
    qlr::Vector3 GetCenterScript() const { return m_mapObject ? m_center : qlr::Vector3(0.0f, 0.0f, 0.0f); }
    qlr::Instance* GetPlayerScript() const;
    bool IsTurret() const;
    int GetEquipmentScript(int index) const;
    int GetEquipmentCountScript() const;
    void ClearAllEquipmentGeneric() {}
    void WriteOwn(qlr::SerializeOutputAdapter& out) const;
    // False for a kind above 6, health or fuel outside 0..1, or a short
    // record.
    static bool ReadOwn(qlr::SerializeInputAdapter& in, Own& own);
    static bool ReadOwn(qlr::SerializeReadRun& in, Own& own);
    void TakeOwn(const Own& own);

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads one record; false when the kind is not one of the four.
    static bool Read(qlr::SerializeInputAdapter& in, Saved& saved);
    // Takes a record read before; a record of another kind is refused.
    bool Take(const Saved& saved);
    Saved GetSaved() const { return Saved{m_kind, m_item, m_flags, m_upgradeFlags, m_health}; }

    std::uint32_t m_flags = InitialFlags;
    bool m_wantsActive = true;

protected:
    // The fields the save block holds, read whole before they are taken.
    struct Block {
        int slot = -1;
        void* entity = nullptr;
        int kind = 0;
        std::uint32_t flags = 0, flags2 = 0, upgradeFlags = 0;
        int style = -1;
        float health = 1.0f, spareA = 0.0f, fuelCapacity = 1.0f, fuel = 1.0f, fuelClock = 0.0f, spareB = 0.0f;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint8_t owner = NoOwner;
        ItemEquip equip;
    };
    // Items 1 to 7 of the block (slot to owner), and the equipment.
    void WriteCommon(qlr::SerializeOutputAdapter& out) const;
    static void ReadCommon(qlr::SerializeInputAdapter& in, Block& block);
    // Null when the block may be taken, else why not: a kind past the
    // sixth, a health or fuel outside 0..1, a value that is no number.
    static const char* CheckBlock(const Block& block);
    // Takes a block read whole and checked (the equipment too when asked).
    void TakeBlock(const Block& block, bool equipment, OwnerLookup owners, void* context);
    // The one line a refused block logs.
    void LogRefusedBlock(const char* why) const;

    InteractiveEntity* m_entity = nullptr;

private:
    // The assist kept for the unit (AssistSlot), given once it can take it.
    void PassOnAssist();

    // The owner interface of a record that is not its own: it answers the
    // record's kind as its type and holds the record's map object.
    class MapLink : public MapObjectOwner {
    public:
        explicit MapLink(EntityBasic& record) : m_record(record) {}
        int GetMapObjectType() const override { return m_record.GetKind(); }
        StrategyMapObject* GetMapObject() const override { return m_record.m_mapObject; }
        void SetMapObject(StrategyMapObject* object) override { m_record.HoldMapObject(object); }
        EntityBasic* GetOwnerRecord() override { return &m_record; }

    private:
        EntityBasic& m_record;
    };
    // The destruction's key in the game's queue: it goes with the record,
    // and a queued destruction of a record that went does nothing.
    std::shared_ptr<char> m_destroyKey = std::make_shared<char>(0);
    // The key of the launched unit's attachment to its carrying unit.
    std::shared_ptr<char> m_attachKey = std::make_shared<char>(0);
    MapLink m_mapLink{*this};
    StrategyMapObject* m_mapObject = nullptr;
    float m_lastRadarDistance = -1.0f;

    const EntityTemplateDescriptor* m_descriptor = nullptr;
    int m_slot = -1;
    ItemEquip m_equip;
    std::uint32_t m_flags2 = InitialFlags2;
    qlr::HandleSerial m_serial;
    UnitOwner* m_player = nullptr;
    NavalUnit* m_naval = nullptr;
    int m_kind = 0;
    int m_item = -1;
    std::uint32_t m_upgradeFlags = 0;
    float m_health = 1.0f;
    float m_spareA = 0.0f;
    float m_fuelCapacity = 1.0f;
    float m_fuel = 1.0f;
    float m_fuelClock = 0.0f;
    float m_spareB = 0.0f;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int m_styleId = -1;
    int m_templateList = -1;
    int m_instanceRefs = 0;
    unsigned m_styleRefreshes = 0;
    unsigned m_updates = 0;
    int m_assistSlot = -1;
    qlr::EntityRef m_spawnObject;
    std::unique_ptr<PathLine> m_pathLine;
    StrategyObject m_course;
};

} // namespace game
