// The carrier's VTOL aircraft: flown by the player or its AI, hovering at a
// rest point when idle, landing and taking off, launched and recovered by
// the carrier's lift bays, and lifting a Roridu with its cargo hook. Its
// simulation step runs the translation law and then the attitude law of the
// aircraft with the Rizir's inputs: the player's controls or the AI's
// desired velocity and facing, the hover band around the rest point, the
// take-off climb, the bay's hold, fuel loss and the cargo's slow-down.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "ZeveDed/Entities/Interactive/Units/CargoHook.h"
#include "ZeveDed/Entities/Interactive/Units/GroundDustEffect.h"
#include "ZeveDed/Entities/Interactive/Units/RizirAnimator.h"
#include "ZeveDed/Entities/Interactive/Units/RizirDownwash.h"

struct CCameraTemplate;

namespace qlr {
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

namespace game {

class RizirHook;

class GearAncestor;

class Rizir : public Aircraft {
public:
    // Bits of flags.
    static constexpr std::uint8_t Landed = 0x01;
    static constexpr std::uint8_t CargoAttached = 0x02;
    static constexpr std::uint8_t BayHold = 0x04;
    static constexpr std::uint8_t CargoSearchAllowed = 0x08;
    // A take-off's rest point lies this far above the take-off point.
    static constexpr float TakeOffHeight = 512.0f;
    // The climb's vertical command until the rest height is reached.
    static constexpr float ClimbCommand = 0.15f;
    // The downward pull a failing carrier Rizir ends at.
    static constexpr float FailurePull = -10000.0f;
    static constexpr float FailureTime = 5.0f;
    // The storage record's suspension bit (its entity flag word).
    static constexpr std::uint32_t RecordSuspended = 0x10000000u;
    // The item the cargo area's watch needs in the equipment.
    static constexpr int HookItemTemplate = 10344;

    Rizir(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Rizir() override;

    // ---- the engine's and the entity root's operations
    using Aircraft::Serialize;
    // 27 fields, the aircraft's record, then the cargo hook's.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    void EOnSimulate(qlr::Entity* other, float dt) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    void EOnPhysicsMove(qlr::Entity* other, int extra) override;
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    void OnDelete() override;
    void InitFromSource(const qlr::EntitySource* source) override;
    GameEntity* GetTopEntity() override { return this; }
    qlr::Vector3 GetCenter() override { return CoordToParent(qlr::Vector3(0.0f, 0.0f, 32.0f)); }
    int GetTemplateListId() override { return 2; }
    void EnterControl() override;
    void CreatePhysics(int layer) override;
    void EnableComplex() override;
    void DisableComplex() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    bool PrepareAI(bool clientMode) override;
    bool IsRizir() const override { return true; }
    // Avoids standing units of type 4 within 3.5 s, others within 5 s; the
    // collision monitor probes for obstacles and the flight box ahead.
    std::unique_ptr<tideai::CollisionRecord> MakeCollisionRecord() const override;
    // The zone record forgotten by the AI manager and freed, then the
    // entity's AI.
    void DestroyAI() override;
    void DestroyEntity() override;
    void Kill() override;
    void DisableAI() override;
    void OnDocked() override;
    void OnUndocked() override;
    bool CanMove() override { return GetFuel() > 0.0f; }
    bool CanForsage() override;
    void OnImpactShake(float remaining) override;
    void GetLabel(char* text, std::size_t size) override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    void OnUnitDestroyed() override;
    // The ground view starts over, the body stays awake (always while
    // controlled) and a dummy unit goes back to the basic view.
    void OnControlTaken() override;
    void OnControlReleased() override;
    void OnAutoPilotChanged(bool on) override;
    void RefreshControl() override;
    const CCameraTemplate* GetCameraDefinition() override;
    // The scripts' exterior camera is the aircraft view.
    bool IsCameraExterior() override { return m_cameraMode == 1; }
    void EnableCameraExterior(bool on) override { SetCameraPreference(on); }
    // Ignored while the current item is the hook and there is neither cargo
    // nor a candidate.
    void SetFireTrigger(float value, bool forced) override;

    // ---- the Rizir's operations
    // The player's use action on the carrier: refused (with the slot's
    // radio message) while cargo hangs; near its bay the carrier takes it
    // at once; otherwise, unless strict, it flies there under its AI with a
    // dock order at the target (queued with `queue`).
    bool UseItemOn(GameEntity* target, bool strict, bool queue) override;
    // No cargo hangs and the Rizir has its squad information.
    bool CanDeployCargo() override;
    bool IsLanded() const { return (m_flags & Landed) != 0; }
    // On a change: landed or not; the engine runs when not landed; a
    // take-off puts the rest point 512 above the position.
    void SetLanded(bool on);
    void SetBayHold(bool on) { SetFlag(BayHold, on); }
    bool IsBayHold() const { return (m_flags & BayHold) != 0; }
    void SetRestPoint(const qlr::Vector3& point) { m_restPoint = point; }
    const qlr::Vector3& GetRestPoint() const { return m_restPoint; }
    bool IsReadyForRelease();
    // The lift bay's calls: before the bay takes the Rizir (cargo let go,
    // gear out, the record's physics flag, no contact or tick events), as it
    // is folded into the bay, and as it leaves it.
    void PrepareForBay();
    void FoldForBay();
    void UnfoldFromBay();
    float GetGearPosition() const { return m_gearPosition; }
    // The boost: refused while cargo hangs (a carrier unit tells the game
    // "forsagecargo"); otherwise the unit's.
    void RequestForsage(bool request);
    // The AI handler's idle-hover switch (with an AI object).
    void EnableIdleHoover(bool on);
    // The entity's animated model instance gets no animator and an empty
    // bone mask.
    void DisableAnimator(GameEntity* entity);
    // The failure share of the step: a carrier Rizir out of fuel fails
    // over 5 seconds; otherwise the unit's climate failure.
    float GetFailureProgress(float dt);
    float GetThrottle() const { return m_throttle; }
    void SetThrottle(float throttle) { m_throttle = throttle; }
    float GetStrafe() const { return m_strafe; }
    float GetThrustFactor() const { return m_thrustFactor; }
    float GetHoverPhase() const { return m_hoverPhase; }
    float GetAnimValue(int i) const { return m_animValues[i]; }
    bool IsEngineRunning() const { return (m_flameFlags & 2) != 0; }
    // The force applied by the last translation step (zero when none).
    const qlr::Vector3& GetLastForce() const { return m_lastForce; }
    const qlr::Vector3& GetLastTorque() const { return m_lastTorque; }

    // ---- engine visuals, gear, flames and the ground effect
    // Index of the flame's haze, style and attachment points.
    static constexpr int FlameStyle = 3170;
    static constexpr float HazeSize = 80.0f;
    // The gear travels from one end to the other in 2 seconds.
    static constexpr float GearRate = 0.5f;
    // The Animation row of the gear's preloaded animation.
    static constexpr int GearAnimationKey = 1;
    const qlr::Animation* GetGearAnimation() const { return m_gearAnimation; }
    void UpdateEngineVisuals();
    void ApplyEngineVisuals(float x);
    void UpdateGear();
    void SetGearPhase(float phase);
    void CreateFlames();
    void SetFlamesVisible(bool on);
    void SetEngineRunning(bool on);
    void SetFlamesAllowed(bool on);
    std::uint32_t GetFlame(int i) const { return m_flames[i]; }
    std::uint32_t GetHeatHaze(int i) const { return m_heatHazes[i]; }
    void UpdateGroundEffect(float strength);
    void CreateDustEffect();
    void StartDustEffect(int particle);
    void StopDustEffect(bool now);
    void UpdateDustEffect();
    GroundDustEffect* GetDustEffect() const { return m_dustEffect.get(); }
    bool IsDustActive() const { return m_dustActive; }
    // The downwash this Rizir blows while out in the world.
    RizirDownwash& GetDownwash() { return m_downwash; }

    // ---- gusts, lock warning, wreck pieces and placing
    // A gust over a hostile island, w the failure progress.
    void ApplyClimateImpulse(float w);
    float GetGustTimer() const { return m_gustTimer; }
    // A weapon with a lock on the Rizir calls this each step; true when the
    // countermeasure fired.
    bool UpdateLockWarning(GameEntity* locker);
    // A homing missile warns as a locker does; once the countermeasure
    // fired, the missile warns no more.
    void WarnOfMissile(Projectile& missile) override;
    // The item templates of the countermeasure launchers.
    static constexpr int CountermeasureTemplates[3] = {13198, 10352, 6427};
    // The first countermeasure launcher of the equipment (null: none, or
    // one that is no gear).
    GearAncestor* GetCountermeasure() const;
    float GetLockWarning() const { return m_lockWarning; }
    void SettleOnGround(const qlr::Vector3& position, float heading);
    void PlaceAt(const qlr::Vector3& point, float heading) override;
    // The lift bay's pose of the Rizir each step: the engines, the gear and,
    // when lifted, the position (and while docking the angles, given as
    // heading, elevation, roll) blended towards the rest point.
    void SetBayPose(const qlr::Vector3& point, const qlr::Vector3& angles, float heading, float progress,
                    float duration, bool docking, bool lifted);
    // An AI-driven Rizir aims its ready weapon at the AI's target point
    // when that lies within the weapon's aim cone.
    void UpdateAIAim();
    // Null once that item went.
    Item* GetAimedItem() const;
    // Rows whose divisor is 0, warned once per row and column.
    static unsigned GetEffectRowWarnings();

    // ---- views
    enum class View { Default, Basic, Cargo };
    void SetCameraPreference(bool on);
    void ToggleCamera(bool announce);
    void RefreshCameraMode();
    unsigned ChooseCameraMode();
    unsigned GetCameraMode() const { return m_cameraMode; }
    // Which view the camera takes this frame (the ground timer counts down
    // here); the cargo and basic views set the heads-up display's target.
    View SelectView(float dt);
    qlr::Matrix43 GetCameraMatrix(float dt);
    float GetCargoViewBlend() const { return m_cargoViewBlend; }
    static float GetGroundViewTimer() { return s_groundViewTimer; }
    static void ResetGroundViewTimer() { s_groundViewTimer = 0.0f; }

    // ---- the cargo hook
    void GrabCargoInstant(GameEntity* cargo) { m_cargoHook.GrabCargoInstant(cargo); }
    // A unit attached to the Rizir hangs on its hook.
    void OnUnitAttached(Unit& carried) override { GrabCargoInstant(&carried); }
    void ReleaseCargo() { m_cargoHook.ReleaseCargo(); }
    // Posted: an AI grab action at the cargo, flags (mode < 2, mode = 0).
    void GoAndGrab(GameEntity* cargo, int mode);
    void ToggleCargoHook() { m_cargoHook.ToggleCargoHook(); }
    GameEntity* GetCargo() override;
    GameEntity* GetCargoCandidate();
    // The item in the hook position of the equipment; null without one.
    RizirHook* GetHookItem() const;
    bool HasNoCargo() { return !m_cargoHook.GetCargo(); }
    CargoHook& GetCargoHook() { return m_cargoHook; }
    const CargoHook& GetCargoHookConst() const { return m_cargoHook; }
    bool IsCargoAttached() const { return (m_flags & CargoAttached) != 0; }
    void SetCargoAttached(bool on) { SetFlag(CargoAttached, on); }
    bool IsCargoSearchAllowed() const { return (m_flags & CargoSearchAllowed) != 0; }
    void SetCargoSearchAllowed(bool on) { SetFlag(CargoSearchAllowed, on); }
    float GetCargoAreaTimer() const { return m_cargoAreaTimer; }
    void SetCargoAreaTimer(float t) { m_cargoAreaTimer = t; }
    // The script event of that name on the Rizir's own instance, with the
    // cargo (or none).
    virtual void RaiseCargoEvent(const char* name, GameEntity* cargo);

    // ---- the network update: f32 engineLoad, animation values 5 and 4,
    // then the unit's update. The server updates its network object as the
    // physics moves the Rizir.
    void WriteNetworkUpdate(qlr::PacketSerializeOutputAdapter& writer);
    // From the server peer only; a short update or a value that is not
    // finite changes nothing and is counted.
    static bool ReadNetworkUpdate(qlr::uint peer, Rizir* rizir, qlr::PacketSerializeInputAdapter& reader);

protected:
    // The aircraft's class record, then the cargo hook's; the Rizir's own
    // fields, read before the rest of the record, are taken with it.
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    // The Rizir's fields of a save record as read, until they are taken.
    struct SavedRizir {
        std::uint8_t byteA = 0;
        std::uint8_t byteB = 0;
        bool bits[4] = {};
        float throttle = 0.0f;
        float thrustFactor = 0.0f;
        float phases[7] = {};
        qlr::Vector3 restPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        unsigned cameraMode = 0;
        float candidateBlend = 0.0f;
        float cargoBlend = 0.0f;
        float anim[5] = {};
        bool flame0 = false;
        bool flame1 = false;
        bool dust = false;
        CargoHook::Saved hook;
    };
    std::unique_ptr<SavedRizir> m_savedRizir;
    // Frees what the AI set-up made for the Rizir (the zone record leaves
    // the AI manager first).
    void ReleaseAIParts();
    void SetFlag(std::uint8_t bit, bool on) { m_flags = std::uint8_t(on ? (m_flags | bit) : (m_flags & ~bit)); }
    void TranslationStep(float dt);
    void AttitudeStep(float dt);
    void UpdateEngineValues();
    bool IsFuelledOut() const;
    // The engine bones' animator on the animated model and the gear's
    // preloaded animation in its first slot (not for a wreck).
    void InstallAnimator();
    void ReleaseGearAnimation();
    // Flames shown while the engine runs and they are allowed.
    void RefreshFlames();
    void DeleteFlames();
    // The style's particle for a surface kind (-1: none).
    int GetSurfaceParticle(std::uint32_t kind) const;
    // The owner player's serial, the key of its aircraft-view switch (0:
    // no owner player).
    unsigned OwnerKey() const;
    void ShowHUDTelemetry();
    qlr::Matrix43 ComputeView(const CCameraTemplate* row, bool cargoTerms, float dt);
    bool IsPlaceholderRecord() const;

    CargoHook m_cargoHook;
    // The AI set-up's objects the Rizir owns (none without an AI), and
    // whether it made its AI attribute (the AI hears it by its throttle).
    AircraftServices::Handle m_aiZone = nullptr;
    bool m_aiAttribute = false;
    std::uint32_t m_visibleFrame = 0;
    bool m_dustActive = false;
    std::uint8_t m_byteA = 5;
    std::uint8_t m_byteB = 5;
    std::uint8_t m_flags = CargoAttached;
    float m_thrustFactor = 1.0f;
    float m_throttle = 0.0f;
    float m_hoverDirection = 0.0f;
    float m_hoverPhase = 0.0f;
    float m_wobblePhase = 0.0f;
    float m_hoverPhaseRate = 1.0f;
    float m_wobblePhaseRate = 1.0f;
    float m_cargoAreaTimer = 0.0f;
    float m_gustTimer = 0.0f;
    float m_lockWarning = 0.0f;
    qlr::Vector3 m_restPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::uint32_t m_cameraMode = 0;
    float m_candidateViewBlend = 0.0f;
    float m_cargoViewBlend = 0.0f;
    std::uint8_t m_flameFlags = 0;
    float m_gearPosition = 0.0f;
    float m_smoothThrottle = 0.0f;
    float m_strafe = 0.0f;
    float m_animValues[11] = {};
    qlr::Vector3 m_angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_lastForce = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_lastTorque = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::unique_ptr<GroundDustEffect> m_dustEffect;
    RizirDownwash m_downwash{this};
    RizirAnimator m_animator;
    std::uint32_t m_flames[3] = {0, 0, 0};
    std::uint32_t m_heatHazes[3] = {0, 0, 0};
    qlr::Animation* m_gearAnimation = nullptr;
    // The item aimed last (only touched again while it is still current).
    TrackingRef<Item> m_aimedItem;
    // Shared by every Rizir: while above 0 the default view is taken.
    static inline float s_groundViewTimer = 0.0f;
};

} // namespace game
