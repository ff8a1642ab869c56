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

#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Impacts/ImpactSound.h"
#include "math/qlr_vector.h"

struct CNavalVehicleTemplate;

namespace game {

class CarrierBasic;
class Door2;
class EntityBasic;
class HangarBays;
class InteractiveEntity;
class ProjectileCaster;
class UnitOwner;

class Carrier : public NavalVehicle {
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
    const CNavalVehicleTemplate* GetNavalRow() const;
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
    void OnKilled(float health) override;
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
    // The launcher part (a caster of component 6223) among the carrier's
    // parts, and whether it is busy (a hammerhead in flight).
    ProjectileCaster* GetHammerheadLauncher() const;
    bool IsHammerheadFlying() const;
    int GetDroneFormation() const { return m_droneFormation; }

    // ---- the storage
    bool CheckStorageItem13203() const;
    bool CheckStorageItem13204() const;
    bool CheckStorageItem6223() const;
    bool HasDecoyFlares() const;

    // ==== the save block, the network update and the script natives
    // (CarrierSave.cpp, CarrierNatives.cpp)
public:
    // The defence drones a carrier holds at most.
    static constexpr unsigned MaxDefenceDrones = 4;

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
    unsigned GetDefenceDroneCount() const { return m_defenceDroneCount; }
    // False when four fly already, or for no drone or one held.
    bool AddDefenceDrone(InteractiveEntity* drone);
    InteractiveEntity* GetInterceptor() const { return m_interceptor.Get(); }
    void SetInterceptor(InteractiveEntity* interceptor) { m_interceptor.Set(interceptor); }
    bool AreDronesOut() const { return m_dronesOut; }
    bool IsDroneDockRequested() const { return m_dronesDockRequested; }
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
    std::array<TrackingRef<InteractiveEntity>, MaxDefenceDrones> m_defenceDrones;
    unsigned m_defenceDroneCount = 0;
    TrackingRef<InteractiveEntity> m_interceptor;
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
};

} // namespace game
