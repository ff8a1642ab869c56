// The aircraft carrier of a side: the ship the strategic game moves from
// island to island and a player may steer by hand. Its frame keeps the
// engine level, the engine sounds, the depth under and ahead of the keel
// and a measured speed; its drive turns the owner's movement input into
// the two engine throttles of its record, a forward force and a turning
// torque on a hull body that stays on the water plane; it runs aground
// once per grounding, and a hard collision deals it damage once per half
// second. It is its record's own entity (a carrier without one takes its
// side's carrier record) and holds the bays of its units.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AILib/AIMountComponent.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Records/NavalMapHost.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Impacts/ImpactSound.h"
#include "math/qlr_vector.h"
#include "world/qlr_waterdecaldesc.h"

struct CCameraTemplate;
struct CNavalVehicleTemplate;

namespace tideai {
class ArcSensor;
}

namespace game {

class CarrierBasic;
class Door2;
class EntityBasic;
class EquipmentStorage;
class HangarBays;
class InteractiveEntity;
class RepairBook;
class RepairSystem;
class Item;
class UnitOwner;
class Weapon;

class Carrier : public NavalVehicle, public NavalMapHost {
public:
    // The carrier's entity template (its descriptor has no bone table).
    static constexpr int DescriptorTemplateId = 3;
    // Views: the gunner's, the bridge, the hammerhead's and the external.
    static constexpr int ViewGunner = 0;
    static constexpr int ViewBridge = 1;
    static constexpr int ViewHammerhead = 2;
    static constexpr int ViewExternal = 3;
    // Items of the owner's carrier storage and parts of the carrier.
    static constexpr int HammerheadItem = 6223;
    static constexpr int DefenceDroneItem = 13203;
    static constexpr int UavItem = 13204;
    static constexpr int DecoyFlareItem = 6427;
    static constexpr int UavDoorPart = 517;
    static constexpr int DroneDoorPart = 518;
    static constexpr unsigned RepairZoneCount = 10;
    static constexpr unsigned MountCount = 5;
    // The record's trait bits: a static hull, and no drive.
    static constexpr std::uint32_t StaticHull = 0x400;
    static constexpr std::uint32_t DriveBlocked = 0x10000000;
    static constexpr std::uint32_t ActivatedShown = 0x40;
    // Event masks: as made, and once spawned.
    static constexpr std::uint32_t MadeEventMask = 0x8;
    static constexpr std::uint32_t SpawnedEventMask = 0xcc0001c0;
    // The drive.
    static constexpr float ThrustScale = 40000.0f;
    static constexpr float SpeedLimit = 1100.0f;
    static constexpr float SpeedLimitExponent = 10.0f;
    static constexpr float ReversePower = 0.35f;
    static constexpr float TurnTorque = 45.0f;
    static constexpr float CoastDamping = 0.5f;
    static constexpr float ThrustDamping = 0.92f;
    static constexpr float SideDamping = 0.6f;
    // The hull body.
    static constexpr float HullMass = 5100.0f;
    static constexpr float HullInertia = HullMass / 12.0f * (72.0f * 72.0f + 72.0f * 72.0f);
    static constexpr float HullLinearDamping = 0.1f;
    static constexpr float HullAngularDamping = 0.4f;
    static constexpr std::uint32_t HullLayer = 0x100000;
    // The depth check: the downward probe starts at this height; the
    // forward one this far ahead of the origin and this far below it,
    // with this margin.
    static constexpr float ProbeTop = -400.0f;
    static constexpr float ProbeAhead = 2700.0f;
    static constexpr float ProbeDown = 200.0f;
    static constexpr float ProbeMargin = 0.1f;
    // Collisions: the time (world time units) within which a second
    // contact is ignored, the relative speed above which a sound plays.
    static constexpr float CollisionDebounce = 500.0f;
    static constexpr float CollisionSoundSpeed = 10.0f;
    // The speed sample's period (seconds).
    static constexpr float SpeedSamplePeriod = 0.25f;

    Carrier(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Carrier() override;

    // ---- what the carrier is
    int GetTemplateListId() override { return DescriptorTemplateId; }
    int GetDescriptorId() const { return DescriptorTemplateId; }
    bool IsCarrier() override { return true; }
    // A carrier without an owner takes its player's carrier record.
    EntityBasic* MakeDefaultOwner(UnitOwner* player) override { return TakeCarrierRecord(player); }
    bool IsMovable() const { return false; }
    const CNavalVehicleTemplate* GetNavalRow() const override;
    // The template's Elevation (0 without the row).
    float GetElevation() const;
    // The height of its origin above the water.
    float GetMapHeight() override { return m_elevation; }

    // ---- the bays
    // The bay host's set, made as a carrier's.
    HangarBays* MakeBays();
    // The launch point of a bay; the origin without a bay set.
    qlr::Vector3 GetBayLaunchPoint(int index, bool raised) override;
    // The approach point of a bay; a disabled bay (or none) gives the
    // carrier's origin raised by 1600.
    qlr::Vector3 GetBayApproachPoint(int index) override;
    bool CanReportSpeed() override { return true; }
    // The bays' doors move and the bays step with the carrier's heading.
    void TickBays(float dt);
    // Puts the unit back into the slot, out of any other slot it held, and
    // raises the carrier-unit event "created" for it unless a saved game
    // loads or a world's activation runs. Nothing for slot -1, no unit, the
    // carrier itself or a ship (a carrier's or a barque's record), which no
    // bay holds.
    void TakeUnitIntoBay(int slot, InteractiveEntity* unit);
    // The unit the slot holds; null for an empty slot or a unit that went.
    InteractiveEntity* GetBayUnit(int slot) const;
    // The bay doors of part ids 517 and 518 (null: none).
    Door2* GetUavDoor() const;
    Door2* GetDroneDoor() const;

    // ---- deploying and docking the units (CarrierDeploy.cpp)
    // Radio messages of a refused order: too fast for the bay, bay not
    // ready.
    static constexpr int RadioTooFast = 54;
    static constexpr int RadioBayNotReady = 66;
    // The bays of the hangar content of the carrier's style: one bay per
    // EntityContent row, behind the door each EntityDoor row of the content
    // makes. They are made when the deploy orders first need them (a copy
    // of the carrier saved before that holds none), not while a saved game
    // loads (the save brings them), nor in the editor, nor a second time.
    // The bays there are afterwards (null: none).
    HangarBays* SetUpBays();
    // Queues a slot for the next frame's deploy orders, once.
    void AssemblyDeploy(int slot);
    const std::vector<int>& GetPendingDeploys() const { return m_pendingDeploys; }
    // Every queued slot goes through DeployUnit, in order; the queue is
    // emptied (refused orders are dropped).
    void ProcessPendingDeploys();
    // Whether units may leave now: the owner allows carrier units and the
    // carrier is slow enough for any bay (without a body or bays: its
    // record's engines are stopped).
    bool CanDeployUnits();
    // Whether one of the kind's slots (Roridu 1 to 4, Rizir 5 to 8) holds a
    // unit in storage (neither active nor destroyed).
    bool GetDockedUnitCnt(int kind);
    // One deploy order; a refusal is told by radio (local owner only).
    void DeployUnit(int slot);
    bool MayDeploy(int slot);
    // The unit asks to leave its bay; false when it may not. A network
    // client asks the server instead.
    bool RequestUnitDeploy(InteractiveEntity* unit);
    // The server's side of a client's request: the unit leaves its bay.
    bool DeployFromSlot(int slot, InteractiveEntity* unit);
    // A unit entity made for a slot (spawned or loaded) joins its bay.
    void OnUnitCreated(int slot, InteractiveEntity* unit);
    void ResetUnitSlot(const EntityBasic& record);
    void ResetBaySlot(int index);
    // The bay of the slot docks the unit at once.
    void DockAtOnce(int slot, InteractiveEntity* unit);
    // The bay doors of the parts of repair zones 6 to 8 move slower as
    // their zone is damaged: factor slowDown x (1 - health) + 1.
    void SetBayDoorSpeeds();
    // Bay slot s (-1: 0) is enabled and not busy.
    bool IsBaySlotReady(int slot);
    // The carrier is faster than the slot's limit; slower than the
    // highest limit of slots 1 onwards.
    bool IsTooFastForSlot(int slot);
    bool IsSlowEnoughForAnyBay();

    // ---- the frame
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnPostFrame(qlr::Entity* other, int extra) override;
    void EOnSimulate(qlr::Entity* other, float dt) override;
    void EOnPhysicsMove(qlr::Entity* other, int extra) override;
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    // The frame's steps with the time slice given (EOnFrame takes the
    // world's).
    void UpdateFrame(float dt);
    // The wall-clock time the frames took (seconds) and their count.
    double GetFrameSeconds() const { return m_frameSeconds; }
    unsigned GetFrameCount() const { return m_frameCount; }

    // ---- life
    // The spawn: the carrier takes its template's elevation and starts its
    // speed sample; unless a saved game is read (its record's state
    // stands), its record is in play (not lost, active), so the record's
    // next step shows it.
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void Activate() override;
    void Deactivate() override;
    // The parts of its repair system's hit zones are shown and hidden with
    // it.
    void SetVisible(bool visible) override;
    void OnKilled(float health) override;
    // The repair system of its record books the hits of its part zones
    // while it keeps zones (a template without zones takes hits whole).
    RepairBook* GetRepairBook() override;
    // The record's repair system as the scripts' object (null: none).
    qlr::Instance* GetRepairSystem() override;
    // Taken out of the game by its owner (the owner no longer holds its
    // carrier): the frame then runs the removal step only.
    void SetRemoved() { m_removed = true; }
    bool IsRemoved() const { return m_removed; }
    // When removed, or when the owner's carrier went: the record is
    // destroyed and the carrier is posted for removal (once).
    void UpdateRemoval();

    // ---- the hull body and placement
    void CreatePhysics(int layer) override;
    // The point at the carrier's elevation, turned by the heading; the
    // record takes the heading (wrapped into [0, 360)).
    void Teleport(const qlr::Vector3& position, float heading) override;
    // Places the carrier at the matrix.
    void TeleportTo(const qlr::Matrix43& matrix, bool force);
    // The record's sail angles back to 180 and 0, pushed to the carrier.
    void ResetSail();

    // ---- sailing on the strategic map (CarrierMapSail.cpp)
    // Strategic sailing stops: the record stops (forced); a carrier that
    // was under way (cruising, or its engines set) raises "stopsail", and
    // one that was cruising carries on at its speed along its forward
    // axis, taken over by its body.
    void StopSail() override;

    // ---- the drive
    // The throttles of the engine vector (first, second) after one step of
    // the movement bits over dt.
    static void StepThrottles(float& first, float& second, unsigned bits, float dt);
    // f scaled down as |speed| nears the limit.
    static float SpeedLimited(float force, float speed, float limit, float exponent);
    // a + (b - a) t, kept between a and b.
    static float LerpClamped(float a, float b, float t);
    // The drive gate and step of one simulation tick; whether the step ran.
    bool SimulateDrive(float dt);
    // The drive step, the carrier controlled or not.
    void DriveStep(float dt, bool controlled);
    // The local player controls the carrier.
    bool IsControlled() const;
    // The player takes the helm: a carrier sailing its route stops, so that
    // its drive step takes the player's input.
    void TakeManualControl();
    void SetMinimalEngineRatio(float ratio) { m_minimalEngineRatio = ratio; }
    float GetMinimalEngineRatio() const { return m_minimalEngineRatio; }
    // The engine's power share: the larger of the minimal ratio and the
    // engine zone's health (1 without the zone).
    float GetEnginePowerRatio() const;

    // ---- depth and collisions
    // Both probes of the depth check.
    void CheckDepth();
    float GetDepthBelow() const { return m_depthBelow; }
    float GetClearanceAhead() const { return m_clearanceAhead; }
    bool IsGrounded() const { return m_grounded; }
    // The damage of the last hard collision on repair zone 0, once.
    void ApplyCollisionDamage();
    float GetCollisionDamage() const { return m_collisionDamage; }
    const qlr::Vector3& GetContactPoint() const { return m_contactPoint; }
    // The contact's handling against the other entity at the world time.
    void HandleContact(qlr::Entity* other, const qlr::Contact& contact, float now);

    // ---- speed
    // Speed from the position samples (units per second).
    float GetMeasuredSpeed() const { return m_measuredSpeed; }
    void SampleSpeed(float dt);
    // While the record cruises, its course's speed is not known here: the
    // unit's physical speed.
    float GetSpeed() override;
    // Zero without a record; while the record's path follower holds a
    // path, the forward axis at the follower's speed; else the body's.
    qlr::Vector3 GetVelocity() override;

    // ---- zones and views
    // The repair zone kind of an index (0 to 9); -1 past them.
    static int RepairZoneKind(unsigned index);
    // The health of repair zone index (false without the zone), and the
    // record's view of it (1 without the zone).
    bool GetRepairZoneHealth(unsigned index, float& health) const;
    float GetRepairZoneHealth(int index) const override;
    // The factor of the mount of an item's template index moves towards
    // 1 (the part alive) or 0; index -1 or 5 and more answers 1.
    float UpdateZoneFactor(int templateIndex, bool partAlive, float dt);
    float GetZoneFactor(unsigned mount) const { return mount < MountCount ? m_zoneFactors[mount] : 1.0f; }
    int GetViewState() const { return m_viewState; }
    int GetCurrentViewState() const;
    bool IsExternalView() const { return m_viewState == ViewExternal; }
    bool IsInGunnerView() const { return m_viewState == ViewGunner; }
    bool IsBusy() const { return m_hammerViewPending; }
    // The launcher (item 6223) among the carrier's weapon positions, and
    // whether it is busy: the owner's hammerhead is in flight.
    Item* GetHammerheadLauncher() const;
    bool IsHammerheadFlying() const;
    int GetDroneFormation() const { return m_droneFormation; }

    // ---- the storage
    bool CheckStorageItem13203() const;
    bool CheckStorageItem13204() const;
    bool CheckStorageItem6223() const;
    bool HasDecoyFlares() const;

    // ---- launches and defence drones (CarrierLaunch.cpp)
    // The entity templates launched: a defence drone, the UAV.
    static constexpr int DefenceDroneTemplate = 4639;
    static constexpr int UavTemplate = 6642;
    static constexpr unsigned MaxDefenceDrones = 4;
    // The repair-zone index of the hammerhead launcher.
    static constexpr unsigned HammerheadZone = 5;
    // New drones come up behind the carrier: the first this far behind,
    // each next one a spacing further, all raised this much.
    static constexpr float DroneSpawnDistance = 3500.0f;
    static constexpr float DroneSpawnSpacing = 160.0f;
    static constexpr float DroneSpawnRaise = 512.0f;
    // A drone farther than this (on the ground plane) from its slot is
    // ordered there.
    static constexpr float DroneOrderDistance = 192.0f;
    // The UAV comes up this far above its door.
    static constexpr float UavSpawnRaise = 320.0f;
    // A hammerhead: refused on a destroyed launcher zone or at one of the
    // owner's own islands (told by event), without missiles in storage;
    // else the launcher (when fitted) fires one and one missile is used,
    // and the local player's carrier selects its camera.
    void LaunchHammerHead();
    // The decoy launcher, when fitted, fires once.
    void LaunchDecoyFlare();
    // The UAV door opens (not on a network client); the UAV comes up once
    // it is open.
    void LaunchUAV();
    // The drone door opens; the drones come out once it is open.
    void DefenseDronesUndock();
    void LaunchDrones();
    // Up to four drones fly while the storage holds drones: the missing
    // ones are made behind the carrier, one item each.
    void SpawnDefenceDrones();
    // Every drone's slot target; with orders, a drone with an AI object and
    // no order, too far from its slot, is sent there.
    void UpdateDroneFormation(bool orders);
    // Every drone comes home into the storage (the flags are cleared in
    // any case).
    void DefenseDronesDock();
    // A recall for the next frame, when drones fly.
    void RequestDronesDock();
    bool DronesOut() const { return GetDefenceDroneCount() > 0; }
    bool AreDronesLaunched() const { return m_dronesOut; }
    bool IsDronesDockRequested() const { return m_dronesDockRequested; }
    // The owner's current object becomes the UAV, when there is one.
    void ControlUAV();
    bool IsInterceptorControlled() const;
    bool IsUAVDoorOpening() const;
    // A launched entity that goes: the carrier forgets it.
    void OnEntityRemoved(const InteractiveEntity* entity);
    // A drone slot's target in the carrier's frame, and in the world.
    static qlr::Vector3 DroneSlotOffset(unsigned slot);
    qlr::Vector3 GetDroneTarget(unsigned slot) const;
    unsigned GetDefenceDroneCount() const;
    InteractiveEntity* GetDefenceDrone(unsigned index) const;
    InteractiveEntity* GetInterceptor() const { return m_interceptor.Get(); }
    // A saved game gives back the drones in flight (at most four; false
    // for one more, none, or one listed already), the UAV and the two
    // flags.
    bool AdoptDefenceDrone(InteractiveEntity* drone);
    void SetInterceptor(InteractiveEntity* uav) { m_interceptor.Set(uav); }
    void SetDronesFlags(bool out, bool dockRequested)
    {
        m_dronesOut = out;
        m_dronesDockRequested = dockRequested;
    }
    bool IsHammerViewPending() const { return m_hammerViewPending; }
    // The launcher of that item in the carrier's rack (null: none).
    Item* FindLauncher(int itemId) const;
    // The frame's part: a requested recall, else the formation with
    // orders; then the bay doors that finished opening close and what they
    // opened for comes out.
    void UpdateLaunches();
    void EOnTick(qlr::Entity* other, int extra) override;

    // ---- the AI set-up and the weapon mounts (CarrierAISetup.cpp)
    // The mount index of a weapon's template id (5, 3211 to 3214 give 0 to
    // 4; -1 for others); mount index i is served by component i + 2.
    static int MountIndexOf(int templateId);
    static constexpr int FirstMountComponent = 2;
    // The area obstacle around the hull: its box (the model's as loaded,
    // grown by the margin), cell size, height and clearance. It is an AI
    // object of its own, filed in the AI's object registry over the box
    // about the hull where the AI was set up.
    static constexpr float ObstacleMargin = 320.0f;
    static constexpr float ObstacleCell = 256.0f;
    static constexpr float ObstacleHeight = 64.0f;
    static constexpr float ObstacleClearance = 480.0f;
    // The repair zone index whose hit-zone parts belong to the obstacle.
    static constexpr unsigned ObstacleZone = 2;
    struct AreaObstacle : Object {
        explicit AreaObstacle(const qlr::Vector3& extent) : Object(extent) {}
        qlr::AAB box = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        float cell = 0.0f;
        float height = 0.0f;
        float clearance = 0.0f;
        // The serials of those parts.
        std::vector<unsigned> parts;
    };
    bool PrepareAI(bool clientMode) override;
    // Planned by the AI's motion controller with path steering.
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override;
    int GetNavigationAgentType() const override { return 5; }
    void DestroyAI() override;
    // Builds the AI's parts; with reinit it stops after the components.
    bool SetUpAI(bool reinit);
    void TearDownAI();
    // The AI object left the world's AI: its hull shapes are switched off
    // and the area obstacle leaves the registry and goes.
    void OnAIRemoved(Object& object) override;
    // An item mounted or unmounted: the repair system learns or forgets it,
    // and a weapon's mount component takes it or forgets its target. Unless
    // the weapon positions are locked an item goes on quietly and, in the
    // gunner view, the gunner moves on to the next position; in the gunner
    // view the owner reads its current unit again.
    Item* Equip(int slot, int templateId, bool quiet) override;
    Item* Unequip(int templateId, bool notify) override;
    // A load's equip keeps the gunner at his position.
    Item* ReEquip(int templateId) override;
    // The mount's component takes the weapon (made on its first weapon).
    void MountWeaponComponent(Item* item);
    AIMountComponent* GetMountComponent(unsigned mount) const
    {
        return mount < MountCount ? m_mountComponents[mount].get() : nullptr;
    }
    // The arc of each mount's weapon group, filed in the AI object's sensor
    // table under the component's id and filtering the carrier's search.
    void AddMountArcSensor(const AIMountComponent& component);
    tideai::ArcSensor* GetMountArcSensor(unsigned mount) const;
    bool HasFireControl() const { return m_fireControl; }
    const AreaObstacle* GetAreaObstacle() const { return m_aiObstacle.get(); }
    // Each mount's target: the one the AI fights while the mount covers
    // it; else the nearest live enemy its own arc reported at the AI's last
    // sensing pass, aimed at the first of that enemy's hit zones in the arc;
    // else none.
    void FeedMountTargets();
    // The AI object's serial of each mount's target (0: none).
    std::uint32_t GetMountTargetSerial(unsigned mount) const
    {
        return mount < MountCount ? m_mountTargets[mount] : 0;
    }
    // Each weapon position k in the rack takes the orders of component
    // k + 2: none, or aim at and fire on its target. Broken weapons, and the
    // driver's while the local player steers, are left alone. A mount's
    // first shot at its target is told once in the log.
    void AimMounts(float dt);
    // The shots each mount's weapons fired while ordered to.
    unsigned GetMountShots(unsigned mount) const { return mount < MountCount ? m_mountShots[mount] : 0; }

protected:
    // The launched entity for the owner at the matrix (the game's spawn),
    // and its removal.
    virtual InteractiveEntity* SpawnLaunched(int templateId, const qlr::Matrix43& at);
    virtual void DeleteLaunched(InteractiveEntity* entity);

private:
    // The mount's target from its own arc (false: the arc reported no live
    // enemy).
    bool TakeArcTarget(unsigned mount, AIMountComponent& component);
    EquipmentStorage* GetLaunchStorage() const;
    std::uint32_t StorageCount(int itemId) const;
    // The event on the carrier, and for the local owner on the game too.
    void RaiseLaunchEvent(const char* name, bool toGame);
    void SpawnUav(const qlr::Matrix43& door);
    void PruneDrones();
    // Every weapon lets go of its mount's component; the components go.
    void ReleaseMountComponents();
    // The area obstacle leaves the AI's registry (when the AI still keeps
    // one), and goes.
    void WithdrawAreaObstacle();

    std::vector<std::unique_ptr<TrackingRef<InteractiveEntity>>> m_defenceDrones;
    TrackingRef<InteractiveEntity> m_interceptor;
    bool m_fireControl = false;
    std::array<std::unique_ptr<AIMountComponent>, MountCount> m_mountComponents;
    // Per mount: the ammunition its weapon held when last ordered to fire
    // (-1: not ordered), and the shots counted from it.
    std::array<int, MountCount> m_mountAmmo{-1, -1, -1, -1, -1};
    std::array<unsigned, MountCount> m_mountShots{};
    std::array<std::uint32_t, MountCount> m_mountTargets{};
    std::unique_ptr<AreaObstacle> m_aiObstacle;
    // ==== the save block, the network update and the script natives
    // (CarrierSave.cpp, CarrierNatives.cpp)
public:
    // ---- the save block
    // The view state, the ship's block (the vehicle's, then the engine
    // level), then the carrier's own fields; reserved values go back as
    // they were read (zeros on a carrier that read none), rows as ids.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the whole block before it changes the carrier: one that does
    // not read (cut short, a value that is no number, a view state, drone
    // count or mount factor out of range) sets the read error and leaves
    // the carrier as it was. More than four drones is told in one log line.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // The defence drones in flight, in their order (gone ones read null).
    std::vector<InteractiveEntity*> GetDefenceDrones() const;
    // The four values only the save block carries.
    const qlr::Vector3& GetReservedVector() const { return m_reservedVector; }
    const std::array<float, 3>& GetReservedFloats() const { return m_reservedFloats; }

    // ---- the network update
    // The turn and pitch angles of the view, then the vehicle's block.
    void OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    // Taken from the host only, and whole: an update from another peer,
    // one cut short or longer than its block, or one with a value that is
    // no number changes nothing and is counted. Both angles are wrapped
    // into [0, 360).
    bool OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    unsigned GetDroppedUpdates() const { return m_droppedUpdates; }
    // On the server, the carrier's update is queued for every client.
    void SendNetworkUpdate();

    // ---- the script natives
    // The queued slot's place in the deploy list.
    int AssemblyDeployIndex(int slot);
    void InvokeStrategicAI() {}
    // The island's area becomes the record's strategy target; answers it
    // (0 without an island or a carrier record).
    int DockToIsland(qlr::Instance* island);
    // The record goes to the island's dock point (for the carrier's side)
    // nearest to it; without an island the record's own. 1 once placed, 0
    // without an island or a dock point.
    int OnToDockPoint(qlr::Instance* island);
    // The side's current island is assigned to it by assault, unless it is
    // the loaded island and the side is not the controlled one.
    void LaunchAssault();
    // The record is docked at an island.
    bool IsAtHarbour();
    // The script object of the repair zone at index 0 to 9 (null past
    // them, or without the zone).
    qlr::Instance* GetLocalRepairZone(int index);
    // The record's radar range in world units (its range times 100).
    float GetCarrierTelemetry();
    // The side has a stockpile island and the record is docked there.
    bool IsAtStockpile();
    // The assault on the loaded island from its dock point nearest to the
    // carrier: the AI object "<dock point>_Assault" starts for the side's
    // AI, unless the island is the side's own. Whether one started.
    bool LaunchAssaultAt();

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;

private:
    // The carrier's fields as a block read them, before they are taken.
    struct SavedCarrier {
        int viewState = ViewExternal;
        int droneFormation = 1;
        unsigned droneCount = 0;
        std::array<InteractiveEntity*, MaxDefenceDrones> drones{};
        InteractiveEntity* interceptor = nullptr;
        qlr::Vector3 lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 reservedVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 contactPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::array<float, MountCount> zoneFactors{};
        // The reserved float, the measured speed, the speed clock, the
        // clearance ahead, the collision damage.
        std::array<float, 5> motion{};
        bool grounded = false;
        // The elevation, the depth below, two reserved floats.
        std::array<float, 4> depth{};
        bool dronesDockRequested = false;
        bool dronesOut = false;
        bool sailEffectsOn = false;
        bool hammerViewPending = false;
        bool removed = false;
        std::vector<int> pendingDeploys;
    };
    qlr::Vector3 m_reservedVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::array<float, 3> m_reservedFloats{};
    // A block being read: its fields, taken once the whole record proved
    // sound.
    std::unique_ptr<SavedCarrier> m_savedCarrier;
    unsigned m_droppedUpdates = 0;

protected:
    // The fraction of the segment free of the sea bed and other solids
    // (1: nothing hit); the world's trace, ignoring the carrier.
    virtual float TraceProbe(const qlr::Vector3& from, const qlr::Vector3& to);
    // The world's time (its time unit) for the collision debounce.
    virtual float GetWorldTimeNow() const;

private:
    // The carrier record that holds the engine vector (first throttle,
    // turn, second throttle); null without one.
    CarrierBasic* GetCarrierRecord() const;
    // The repair system its record holds, when it keeps zones (null:
    // none; the carrier's services answer for its zones). A started
    // carrier whose record holds none has one made, unless a save is being
    // read (the save brings its own).
    RepairSystem* GetZoneSystem() const;
    void EnsureRepairSystem();
    // A part of the carrier joins its repair system's hit zones: a door by
    // its HitZone row, a mounted item by its mount point. The whole set is
    // taught when the system is made or the bays are built.
    void TeachRepairPart(GameEntity* part);
    void TeachRepairParts();
    void LoadHullShaders();
    void PlayHullSound(qlr::XSoundShader* shader, const qlr::Vector3& at);

    int m_viewState = ViewExternal;
    bool m_sailEffectsOn = false;
    bool m_hammerViewPending = false;
    bool m_removed = false;
    bool m_removalPosted = false;
    int m_droneFormation = 1;
    std::array<qlr::Vector3, 4> m_wakePoints;
    qlr::Vector3 m_lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_contactPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_measuredSpeed = 0.0f;
    float m_speedClock = 0.0f;
    float m_clearanceAhead = 0.0f;
    float m_collisionDamage = 0.0f;
    float m_minimalEngineRatio = 0.0f;
    bool m_grounded = false;
    // The depth check ran: until then nothing is known of the water ahead,
    // and the drive does not take the carrier for grounded.
    bool m_depthChecked = false;
    // None yet: the first contact is never within the debounce.
    bool m_collided = false;
    float m_lastCollisionSoundTime = 0.0f;
    float m_elevation = 0.0f;
    float m_depthBelow = 0.0f;
    bool m_dronesDockRequested = false;
    bool m_dronesOut = false;
    std::array<float, MountCount> m_zoneFactors;
    std::map<int, TrackingRef<InteractiveEntity>> m_baySlots;
    // Slots queued for deployment, each once.
    std::vector<int> m_pendingDeploys;
    double m_frameSeconds = 0.0;
    unsigned m_frameCount = 0;
    // Where the hull sounds play from: the last contact (its sounds end
    // with it).
    ImpactSound m_hullSoundSource{false};

    // ---- the wake and the sails (CarrierWake.cpp)
public:
    // The Decal row whose preloaded material the wake decals take.
    static constexpr int WakeDecalRow = 13721;
    // The sails start above this wake strength and stop below the other.
    static constexpr float SailStartStrength = 0.15f;
    static constexpr float SailStopStrength = 0.1f;
    // One sail point: the particle row it plays (-1: none), its place and
    // its angles (elevation, heading, roll) in the carrier's frame, and the
    // effect running there (0: none).
    struct SailEmitter {
        int particle = -1;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint32_t effect = 0;
    };
    // The frame's engine and wake step: nothing without the carrier's
    // record or while the controlled player has no carrier record; else,
    // while the record cruises, its path follower sails with the engine
    // power share (GetEnginePowerRatio), and the wake and the sails run
    // with the wake strength.
    void UpdateEngineAndWake();
    // 0 below the wave's MinSpeed, else the speed's share of its MaxSpeed
    // (0 without the wave row or a top speed).
    float GetWakeStrength();
    // The wake points emit (strength 0 to 1), then the sails start or stop.
    void UpdateWake(float strength);
    const std::array<qlr::Vector3, 4>& GetWakePoints() const { return m_wakePoints; }
    // The decals the wake laid since the carrier was made.
    unsigned GetWakeDecalCount() const { return m_wakeDecalCount; }
    // One emitter per EntityDust row of the carrier's entity row, in list
    // order; only while there are none.
    void CreateSailEmitters();
    // Every emitter without an effect starts one (particle -1: each its
    // own row; an emitter without a row starts nothing).
    void StartSailEffects(int particle);
    // Every effect ends (deleted at once with remove, else left to fade);
    // remove also frees the emitters.
    void StopSailEffects(bool remove);
    // Running effects follow their points.
    void UpdateSailEmitters();
    bool AreSailEffectsOn() const { return m_sailEffectsOn; }
    const std::vector<SailEmitter>& GetSailEmitters() const { return m_sailEmitters; }

    // ---- views and weapon steering (CarrierViews.cpp)
    // The bridge camera's place in the carrier's frame.
    static constexpr float BridgeX = -560.0f;
    static constexpr float BridgeY = -240.0f;
    static constexpr float BridgeZ = 860.0f;
    // The radio message of a hit on repair zone index 0; index i says
    // ZoneHitRadio + i.
    static constexpr int ZoneHitRadio = 42;
    // The camera rows of the carrier's entity row (null: none).
    const CCameraTemplate* GetExteriorCamera() const;
    const CCameraTemplate* GetWeaponCamera() const;
    const CCameraTemplate* GetBridgeCamera() const;
    // The row of the current view: the exterior one in the external view,
    // the bridge one in the bridge and hammerhead views, the weapon one in
    // the gunner view; a unit of trait bit 2 (which reports its own view)
    // keeps its cockpit row.
    const CCameraTemplate* GetCameraMount() const;
    // The engine display of the record's engine vector (first throttle,
    // turn, second throttle), each kept within [-1, 1].
    static void EngineGauges(const qlr::Vector3& engines, float& left, float& right, float& rudder);
    // The camera of the current view; the local player's carrier shows its
    // engine display first. The external view turns with the owner's mouse.
    qlr::Matrix43 GetCameraMatrix();
    // The external orbit with the camera row (none: all its values 0):
    // the mouse turns the view and pitches it within the row's vertical
    // limits (in either order), which set the radius and height of the
    // camera around the carrier.
    qlr::Matrix43 GetOrbitMatrix(const CCameraTemplate* row);
    // The gunner view: the selected weapon's aim frame at the row's offset;
    // without a weapon the view's pitch within the row's limits, along the
    // controlled entity's view (the carrier's own without one).
    qlr::Matrix43 GetGunnerMatrix(const CCameraTemplate* row);
    // The view of a player who takes control: external when the owner
    // does not let the carrier be steered, the gunner's with a weapon
    // (when none is selected, the position the record keeps takes the
    // seat, else the first one ready), else the bridge; the local player's
    // carrier selects its camera.
    void ChooseViewState();
    void SetViewState(int state) { m_viewState = state; }
    // The layout of the view's camera row and the named camera of the
    // gunner and external views; the external view empties the weapon
    // seat. A unit of trait bit 2 selects nothing.
    void SelectCamera(bool changed);
    // While a hammerhead view is pending: once the hammerhead is gone the
    // view ends and the local player's camera is selected again.
    void UpdateHammerView();
    void SetHammerViewPending(bool on) { m_hammerViewPending = on; }
    // In the gunner view, a weapon that is not destroyed turns by the
    // owner's mouse (at the camera's sensitivity) within its mount, and the
    // view takes its angles.
    void SteerWeapon(Weapon* weapon);
    // A positive value pulls the trigger only in the gunner view; locked
    // weapons take it forced.
    void SetSteerInput(float value, bool forced);
    void SetFireTrigger(float value, bool forced) override { SetSteerInput(value, forced); }
    void AimWeaponAtDefault() { SetSteerInput(0.0f, false); }
    // A hit on the repair zone of that kind says the radio message of its
    // index with the argument, for the local player's carrier whose repair
    // system holds the zone. Answers whether it was said.
    bool AnnounceZoneHit(int argument, int zoneKind);
    // The vehicle's behaviour, then the view of the new control.
    void OnControlTaken() override;
    // The player moves to the next or previous weapon position only in
    // the gunner view; the record keeps the position taken.
    void NextWeapon() override;
    void PreviousWeapon() override;
    // The selected weapon position (-1 for none).
    std::int32_t GetGunnerState() const override;

protected:
    // Hands a wake decal to the carrier's world.
    virtual void LayWakeDecal(const qlr::WaterDecalDesc& desc, float intensity);

private:
    // The record keeps the selected weapon position.
    void KeepWeaponPosition();

    std::vector<SailEmitter> m_sailEmitters;
    unsigned m_wakeDecalCount = 0;
};

} // namespace game
