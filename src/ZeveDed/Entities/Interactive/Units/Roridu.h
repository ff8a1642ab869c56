// The carrier's six-wheeled amphibious vehicle: its camera modes, weapon aim
// readiness, how a Rizir's hook carries it, its linked object, the capsule
// items it delivers, its climate, its save record and network update, and
// its drive: the raycast body with six wheels at the steering bones, the
// drive states, steering of three axles, throttle from the player or the AI,
// the wheels' pose, setting down on the ground, tyre tracks, the axles'
// water state and the wake at sea.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"

struct CCameraTemplate;
struct CCargoTemplate;

namespace qlr {
class BulletVehicleController;
class InteractionBlock;
class LandMarkDecal;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
class PhysicsMaterial;
} // namespace qlr

namespace game {

enum class RoriduDriveState : std::int32_t {
    Parked = 0,
    Braked = 1,
    Driving = 2,
    StartForward = 3,
    Stopping = 4,
    Reversing = 5,
};

// The player's mounted-weapon aim angles (degrees).
struct RoriduMountAim {
    float pitch = 0.0f;
    float yaw = 0.0f;
};

class Roridu : public GroundVehicle {
public:
    static constexpr int WheelCount = 6;
    // Bits of the flag byte.
    static constexpr std::uint8_t PlaceOnGround = 0x1;
    static constexpr std::uint8_t Amphibious = 0x2;
    static constexpr std::uint8_t CapsuleUsePending = 0x4;
    static constexpr std::uint8_t AimUpdatePending = 0x8;
    // The axles' water bits in the ground flags.
    static constexpr std::uint32_t FrontAxleInWater = 0x100;
    static constexpr std::uint32_t RearAxleInWater = 0x200;
    // Capsule items, in the order they are used, and the default tool.
    static constexpr int CapsuleItems[3] = {3218, 3520, 3521};
    static constexpr int DeployingCapsule = 7028;
    static constexpr int DefaultToolItem = 12586;
    static constexpr int RadioCantLeaveInWater = 69;
    // The water decal definition of the wake.
    static constexpr int WakeDecalId = 514;
    // Upgrade flags of the unit's record.
    static constexpr std::uint32_t UpgradeSnow = 0x10000;
    static constexpr std::uint32_t UpgradeVolcanic = 0x20000;
    static constexpr std::uint32_t UpgradeMud = 0x40000;
    static constexpr std::uint32_t UpgradeAfterburner = 0x80000;
    static constexpr float MaxSteering = 0.66f;
    // km/h to world units a second.
    static constexpr float KmhToUnits = 0.2777778f * 32.0f;
    // The body's interaction layer, the equipment's and the lines'.
    static constexpr qlr::uint BodyLayer = 0x200000;
    static constexpr qlr::uint EquipmentLayer = 0x20;
    static constexpr qlr::uint LineLayer = 0x10000;

    // One wheel's tyre track.
    struct Track {
        qlr::LandMarkDecal* decal = nullptr;
        qlr::Vector3 lastWheelPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 lastContactPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float distance = 0.0f;
    };

    // Where a wheel goes on the body and how it is hung.
    struct WheelSetup {
        qlr::Vector3 connection = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 axle = qlr::Vector3(0.0f, 1.0f, 0.0f);
        float radius = 16.0f;
        qlr::VehicleWheelParams params;
    };

    Roridu(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Roridu() override;

    // ---- the root's, the interactive entity's and the unit's operations
    using GroundVehicle::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    int GetTemplateListId() override { return 1; }
    void InitFromSource(const qlr::EntitySource* source) override;
    void EnableComplex() override;
    void DisableComplex() override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    void EOnPhysicsMove(qlr::Entity* other, int extra) override;
    void OnDelete() override;
    void CreatePhysics(int layer) override;
    void DestroyPhysics() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    qlr::Vector3 GetCenter() override { return GetOrigin() + qlr::Vector3(0.0f, 0.0f, 32.0f); }
    bool IsCargo() override { return m_hooker.Get() != nullptr; }
    GameEntity* GetCargoTransfer() override;
    bool CanBeHooked(qlr::Instance* player, bool force) override;
    void OnHooked(GameEntity* lifter) override;
    void OnUnhooked() override;
    const CCargoTemplate* GetCargoTemplate() override { return m_cargoTemplate; }
    void SetFireTrigger(float value, bool forced) override;
    Item* Unequip(int templateId, bool notify) override;
    void DropActor() override;
    bool IsCameraExterior() override { return m_cameraMode == 2; }
    void EnableCameraExterior(bool on) override;
    bool IsInHostileClimate() override;
    bool CanForsage() override;
    bool CanMove() override;
    void EnterWater(float a, float b) override;
    void LeaveWater() override;
    qlr::Vector3 GetWheelPosition(unsigned index) override;
    const CCameraTemplate* GetCameraDefinition() override;
    bool PrepareAI(bool clientMode) override;
    // Planned by the AI's motion controller through the Roridu's pilot
    // chain (path steering, the yield and the drive pilot).
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override;
    // Steers around type 3 within 5 s, never yields to types 2 and 8.
    std::unique_ptr<tideai::CollisionRecord> MakeCollisionRecord() const override;
    // Its aim error: its data's over-aim, the difficulty and its skill.
    float GetAimReactionTime() const override { return m_aimError; }
    int GetNavigationAgentType() const override { return 3; }
    void DestroyAI() override;
    void DisableAI() override;
    void OnDestroyed() override;
    void Teleport(const qlr::Vector3& position, float yaw) override;
    void OnWaterLanding() override;
    void BeginAnimatedMotion() override;
    void EndAnimatedMotion() override;
    // The owner changed: the body, its six wheels (one remapped skin of the
    // first wheel's model) and the entity of the usable type-one item (else
    // the type-two item) take the remap list.
    bool ApplyMaterialRemap(int from, int to) override;

    // ---- cameras
    int GetCameraMode() const { return m_cameraMode; }
    // The mode the Roridu's state calls for.
    int ChooseCameraMode();
    void ToggleCamera(bool toggle);
    void RefreshCameraMode();
    void OnCameraModeChanged();
    float GetCameraBlend() const { return m_cameraBlend; }
    // The player's view of the Roridu: the wreck's or tilted vehicle's
    // orbiting view, else the cockpit, first- or third-person camera.
    qlr::Matrix43 GetCameraMatrix();

    // ---- aim
    float GetAimReadiness() const { return m_aimReadiness; }
    // 1 when the view pitch matches the ballistic pitch, falling to 0 at a
    // difference of 8 degrees; the view pitch is wrapped first.
    static float AimReadinessOf(float ballisticPitch, float viewPitch);
    // With a target the owner chose and the ballistic pitch to it; without
    // one the readiness is 0.
    void UpdateAimReadiness(bool hasTarget, float ballisticPitch);
    // The readiness for the target the owner chose, through the current
    // item's ballistic solution.
    void UpdatePlayerAimReadiness();
    float GetAimError() const { return m_aimError; }
    // The record the AI's threat filter refers to (null without an AI).
    struct AIHelper {
        Roridu* roridu = nullptr;
    };
    const AIHelper* GetAIHelper() const { return m_aiHelper.get(); }
    const RoriduMountAim& GetMountAim() const { return m_mountAim; }
    // The mounted weapon follows the mouse while the Roridu is selected.
    void UpdateMountAim();
    // The AI's weapon aim of the frame.
    void UpdateAIWeaponAim();
    // The player's weapon aim: the target is picked along the camera's view,
    // the aim point lies on the view line at the target's distance (8000
    // without one), and the item aims at it, or takes the view angles as its
    // servo target while the Roridu is tilted.
    void SetAimItem(Item* item) override;

    // ---- hook, linked object and equipment actions
    InteractiveEntity* GetHooker() const { return m_hooker.Get(); }
    void ReleaseFromHook();
    InteractiveEntity* GetLinkedObject() const { return m_linkedObject.Get(); }
    bool SetLinkedObject(InteractiveEntity* object);
    bool OnObjectRemoved(InteractiveEntity* object);
    void UnlinkObject(bool reason);
    void MarkCapsuleUse() { m_flags |= CapsuleUsePending; }
    // The building the Roridu waits to capture (null: none, or it went).
    void SetCaptureTarget(InteractiveEntity* building) { m_captureTarget.Set(building); }
    InteractiveEntity* GetCaptureTarget() const { return m_captureTarget.Get(); }
    void ConsumeCapsuleItem();
    void EnsureDefaultItem();
    // The player's use key sends none: the Roridu itself is the source.
    void ToggleCargoHook(GameEntity* source);
    // Its cargo may be deployed while it does not hang from a hook and its
    // record holds a storage slot.
    bool CanDeployCargo() override;
    bool CanUseCapsuleAtCommandCenter();
    bool UseCapsuleAtCommandCenter();
    // The first item of the cargo kinds (the capsules 3218, 3520, 3521 and
    // 7028) that is not spent; null for none.
    Item* FirstAliveCargoItem() const;
    bool CanUseEquipmentHere();
    void UseEquipmentHere(bool flag);
    // The zero point stands for the Roridu's position.
    bool CanUseEquipmentAt(const qlr::Vector3& point, bool flag);
    int InvokeHackOfBuilding(InteractiveEntity* building) override;
    // The player's use action on the carrier: dock at once when near one of
    // its bays, else drive there under the AI.
    bool UseItemOn(GameEntity* target, bool quiet, bool force) override;
    // Each frame while linked: the link holds only while the entity the
    // owner finds nearest is the linked object's activator.
    void CheckLink();
    // Ready for a bay and back out of one.
    void PrepareForBay();
    void OnUndocked() override;
    void OnDocked() override;
    void OnUnitDestroyed() override;

    // ---- drive
    RoriduDriveState GetDriveState() const { return RoriduDriveState(m_driveState); }
    void SetDriveState(RoriduDriveState state);
    void ApplyBrakes(float brake);
    void ApplyDrive(float throttle, float maxSpeed, float power);
    void BrakeAndSettle(float brake);
    void UpdateDrive();
    void UpdateWheels();
    void UpdateWheelPose(unsigned wheel, float rollAngle, float suspension);
    void SettleOnGround(const qlr::Vector3& position, float heading);
    void UpdateGroundEffects();
    void SetWaterMode(bool enter, bool splash);
    void SpawnWaterSplash(bool playSound);
    void ResetGroundContacts();
    void SetAmphibious(bool on);
    void SetLanded(bool on) { SetFlagBit(PlaceOnGround, on); }
    std::uint8_t GetFlags() const { return m_flags; }
    float GetSteering() const { return m_steering; }
    float GetThrottleHold() const { return m_throttleHold; }
    float GetWheelAngle(unsigned i) const { return i < WheelCount ? m_wheelAngle[i] : 0.0f; }
    float GetGroundContactShare() const { return m_groundContactShare; }
    const qlr::Vector3& GetLastWakePosition() const { return m_lastWakePosition; }
    // The six wheel entities from the row's wheel model (none for a
    // wreck), and their end with their tracks.
    void CreateWheelEntities();
    void DestroyWheelEntities();
    // The model row of the wheel entities (null: none).
    const CComponentTemplate* GetWheelModelRow() const;
    // A wake decal on the water when the Roridu swims fast enough.
    void UpdateWake(float throttle);
    // While upright, the equipment's elements kept on the body do not touch
    // the world's first terrain; tipped over, they do again.
    void UpdateTerrainBlocks();
    void DestroyTerrainBlocks();
    unsigned GetLineElementCount() const { return m_lineElementCount; }
    qlr::uint GetLineElement(unsigned i) const { return i < m_lineElementCount ? m_lineElements[i] : 0u; }
    // The blocks are kept by their serials: a block goes with either of its
    // bodies, and a block made later in its memory is another.
    bool HasTerrainBlocks() const { return m_terrainBlocks[0] != 0; }
    qlr::uint GetTerrainBlockSerial(unsigned i) const { return i < 4 ? m_terrainBlocks[i] : 0u; }
    // The live block of that place in the world's physics; null when there
    // is none (never made, destroyed, or gone with a body).
    qlr::InteractionBlock* GetTerrainBlock(unsigned i) const;
    qlr::Entity* GetWheelEntity(unsigned i) const { return i < WheelCount ? m_wheels[i] : nullptr; }
    const Track& GetTrack(unsigned i) const { return m_tracks[i < WheelCount ? i : 0]; }
    // The throttle the last drive step took.
    float GetLastThrottle() const { return m_lastThrottle; }
    // The wheels' set-up from the ground vehicle row and the steering
    // bones' positions in the model.
    static std::array<WheelSetup, WheelCount> LayoutWheels(const CGroundVehicleTemplate& row,
                                                           const std::array<qlr::Vector3, WheelCount>& bones,
                                                           float wheelRadius);
    // The wheel material's name for the record's upgrade flags.
    static const char* WheelMaterialName(std::uint32_t upgrades);

    // ---- network update
    void WriteRoriduUpdate(qlr::PacketSerializeOutputAdapter& writer);
    // From the server peer only; a short update or a value out of its range
    // or not finite changes nothing and is counted.
    static bool ReadRoriduUpdate(qlr::uint peer, Roridu* roridu, qlr::PacketSerializeInputAdapter& reader);
    static unsigned GetDroppedRoriduUpdates() { return s_droppedUpdates; }

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    // The steering bones' positions in the model (the origin for a bone the
    // model lacks).
    virtual std::array<qlr::Vector3, WheelCount> GetSteeringBonePositions();
    // The tracks' and grass's ground: whether a surface code has a track
    // material, the track steps and the grass flattening; the world's.
    virtual void EndTrack(unsigned wheel, float fadeTime);
    virtual bool AddTrackPoint(unsigned wheel, const GroundContact& contact, const qlr::Vector3& wheelPoint);
    virtual void FlattenGrassAt(const GroundContact& contact, const qlr::Vector3& point);
    // The entity of the world's first terrain (null: the world has none).
    virtual qlr::Entity* GetTerrainEntity();
    // The body's own line elements go to the line layer; the geometry of
    // the equipment carried as children joins the body.
    void SortBodyElements(qlr::BulletVehicleController& vehicle);
    void AddEquipmentGeometry(qlr::BulletVehicleController& vehicle);
    void SetFlagBit(std::uint8_t bit, bool on)
    {
        m_flags = on ? std::uint8_t(m_flags | bit) : std::uint8_t(m_flags & ~bit);
    }
    std::uint32_t UpgradeFlags() const;
    // The owner player's serial, the key of its camera flag (0: none).
    unsigned OwnerKey() const;
    float GetFuelLeft() const;
    bool IsWreckNow() const { return (GetTraits() & Wreck) != 0; }
    float SteeringOf(const CGroundVehicleTemplate& row, bool ai, bool inWater) const;
    // Under the record's flags 0xC200 the view angles fall back to 0; true
    // when they did.
    bool FallBackViewAngles();
    // The AI agent's speed: the row's forward speed times the share.
    void SetAgentSpeed(float share);
    // The HUD shows the view for the player-controlled unit: heading, view
    // pitch and speed.
    void ShowViewOnHUD(float heading);
    qlr::Matrix43 CockpitCamera();
    qlr::Matrix43 FirstPersonCamera(Item* item);
    qlr::Matrix43 ThirdPersonCamera(Item* item);

    RoriduMountAim m_mountAim;
    int m_cameraMode = 1;
    std::int32_t m_driveState = 0;
    qlr::uint m_visibleFrame = 0;
    int m_frameCounter = 0;
    std::uint8_t m_flags = Amphibious;
    std::array<float, WheelCount> m_wheelSpin{};
    std::array<float, WheelCount> m_wheelAngle{};
    float m_wheelRadius = 16.0f;
    float m_creakTimer = 0.0f;
    float m_aimReadiness = 0.0f;
    float m_cameraBlend = 0.0f;
    float m_groundContactShare = 0.0f;
    float m_surfaceSwitchTimer = 0.0f;
    float m_throttleHold = 0.0f;
    float m_speedFactor = 1.0f;
    float m_steering = 0.0f;
    float m_steeringTarget = 0.0f;
    qlr::Vector3 m_lastWakePosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    TrackingRef<InteractiveEntity> m_hooker;
    const CCargoTemplate* m_cargoTemplate = nullptr;
    TrackingRef<InteractiveEntity> m_linkedObject;
    TrackingRef<InteractiveEntity> m_captureTarget;
    std::array<qlr::Entity*, WheelCount> m_wheels{};
    std::array<Track, WheelCount> m_tracks{};
    std::array<qlr::uint, 4> m_terrainBlocks{};
    std::array<qlr::uint, 4> m_lineElements{};
    unsigned m_lineElementCount = 0;
    bool m_savedAIActive = false;
    bool m_savedAIBlock = false;
    float m_targetSpeed = 0.0f;
    float m_aimError = 0.0f;
    std::unique_ptr<AIHelper> m_aiHelper;
    float m_lastThrottle = 0.0f;

private:
    // The record as read, taken once the whole record proved sound.
    struct ReadRecord {
        RoriduMountAim mountAim;
        std::uint8_t cameraMode = 0;
        std::uint8_t driveState = 0;
        bool flags[4] = {false, false, false, false};
        bool savedAI[2] = {false, false};
        float aimReadiness = 0.0f;
        InteractiveEntity* hooker = nullptr;
        std::uint32_t cargo = 0xFFFFFFFFu;
        InteractiveEntity* linked = nullptr;
    };
    ReadRecord m_read;
    static inline unsigned s_droppedUpdates = 0;
};

} // namespace game
