// The common base of every movable unit (characters and vehicles): motion
// and fall tracking, collision damage and crash reactions, burn and climate
// damage, the afterburner boost, the orders the scripts give (unit actions
// handed to the AI's handler), the armour item with its variant, the bone
// effect, the camera shakes it feeds to the camera, its views, the AI's
// weapon step and ballistic aim, its plan path on the strategic map, its
// save record and its network update.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/Interactive/GameLineOfSightWorld.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BoneEffectSetting.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/ShakeEntry.h"
#include "ZeveDed/Entities/Interactive/Units/UnitGroup.h"
#include "ZeveDed/Entities/Parts/ActivationUser.h"

struct CCameraTemplate;
struct CCollisionTemplate;
struct CEffectTemplate;
struct CEntityLandTemplate;
struct CIslandClimateTemplate;
class UnitAction;
struct CItemTemplate;
struct CShakeTemplate;

namespace qlr {
class Animation;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

namespace game {

class HangarBay;

class Unit : public InteractiveEntity, public ActivationUser {
public:
    // fallStartHeight while the unit is not falling: the smallest normal
    // float (bits 0x00800000).
    static constexpr float NotFalling = 1.17549435e-38f;
    static constexpr int NoSurface = 19;
    // The armour's saved id for none.
    static constexpr std::uint32_t NoArmour = 0xFFFFFFFFu;
    // The Sort rows of the two armour variants.
    static constexpr int ArmourSortA = 4108;
    static constexpr int ArmourSortB = 4109;
    // The record's state bits: docked, docking, a destroyed carrier unit.
    static constexpr std::uint32_t RecordDocked = 0x2000;
    static constexpr std::uint32_t RecordDocking = 0x4000;
    static constexpr std::uint32_t RecordDestroyedCarrierUnit = 0x200000;
    // The trait of a stored unit that shows its model's placeholder.
    static constexpr std::uint32_t PlaceholderModel = 4;

    // A bone-attached particle effect: the own id of the setting it was
    // made from (-1 marks a damage setting) and the damage-particle anchor
    // that holds the setting's particle definition, the particle entity
    // while it plays and the bone it follows.
    struct BoneEffect {
        BoneEffect() = default;
        BoneEffect(const BoneEffectSetting& setting, std::uint32_t boneIndex, std::uint32_t nodeIndex)
            : settingId(setting.id), anchor(setting.particle, boneIndex, nodeIndex)
        {
        }
        int settingId = -1;
        DamageParticleAnchor anchor;
    };

    Unit(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Unit() override;

    // ---- the root's and the interactive entity's operations
    using InteractiveEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    bool HasEditableData() override { return true; }
    void OnDelete() override;
    bool IsUnit() override { return true; }
    void SetLights(bool on) override;
    void SetPlayer(qlr::Instance* player) override;
    void OnComplexEnabled() override;
    void OnComplexDisabled(bool keepActive) override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void EnableAI() override;
    void DisableAI() override;
    void PlanSuspend() override;
    void PlanEnable() override;
    void PlanClear() override;
    bool HasPlan() override;
    bool IsPlanSuspended() override;
    void ProcessDock() override;
    void ProcessUndock() override;
    bool IsDocked() override;
    bool IsDocking() override;
    void AutoPilot(bool on) override;
    void SetArmour(int templateId) override;
    int GetArmour() override;
    void Kill() override;
    // Without a bone effect: one from the object's first effect setting, on
    // the first skeleton node (in index order) whose name contains the
    // setting's bone name; none when no node matches.
    void SetVisualObject(qlr::VObject* object) override;
    // The bone effect's particle: stopped and let go (unless forced, only
    // once it has finished), restarted, playing, advanced by the world's
    // time slice.
    void StopBoneEffect(bool force);
    void RestartBoneEffect();
    bool IsBoneEffectPlaying() const { return m_boneEffect && m_boneEffect->anchor.HasParticle(); }
    void UpdateBoneEffect();
    void OnDestroyed() override;
    void DestroyEntity() override;

    // The instance alpha of the damage step: 64, 128 or 192 of 255 from a
    // quarter of the health lost on, in steps of a quarter; else 1.
    float GetInstanceAlpha();
    bool IsAIDriven() const;
    bool IsPlayerControlled();
    virtual void EnterControl();
    void LeaveControl();
    virtual void OnControlTaken();
    virtual void OnControlReleased();
    virtual void OnAutoPilotChanged(bool on);
    void RefreshHUDItem();
    float GetArmourHealth() const;
    float GetHealthBonus() override { return GetArmourHealth(); }
    InteractiveEntity* GetTarget() const { return m_target.Get(); }
    void SetTarget(GameEntity* entity);
    bool IsInTelemetryRange(const qlr::Vector3& point);
    bool IsNearCarrier();
    bool IsAIEnabled() const;
    bool IsAIEnabledOrFree() const;
    bool IsDummyUnit() const;
    bool IsStored() const;
    bool IsDeployed() const;
    // A unit carries hangar bays (a carrier's set with isCarrier).
    std::unique_ptr<BaySet> NewBaySet(bool isCarrier) override;
    HangarBays* GetHangarBays() override { return dynamic_cast<HangarBays*>(GetBaySet()); }
    float GetViewHeading() const { return m_viewHeading; }
    float GetViewPitch() const { return m_viewPitch; }
    void SetViewHeading(float degrees);
    void SetViewPitch(float degrees);
    float GetSpeedKmh() const { return m_speedKmh; }
    void ResetMotionTracking();
    void ResetFallTracking();
    // The armour row (null: none) with its variant code 0, 1 or 2.
    void SetArmourRow(const CItemTemplate* row);
    const CItemTemplate* GetArmourRow() const { return m_armour; }
    int GetArmourVariant() const { return m_armourVariant; }
    // Says the radio message with the speaker of the unit's storage slot,
    // for a unit of the local player's carrier.
    void AnnounceSlot(int message);
    // A weapon's announcement is the slot's radio message.
    void Announce(int message) override { AnnounceSlot(message); }
    // The use action's way back to the carrier when the unit is not near
    // its bay: the unit goes under its AI and is given a dock order (at the
    // target, when one is given), queued or at once. True.
    bool ReturnToDock(GameEntity* target, bool queue);
    void OnProgramCompleted();
    // The AI's notice that the unit's movement order is complete.
    void OnMovementComplete() override { OnProgramCompleted(); }
    // The service activator bound to the unit (at most one): binding a
    // part binds its container when it names one and makes the unit the
    // activator's user; a second binding is logged and replaces the first.
    void SetActivator(GameEntity* part);
    void ClearActivator();
    bool HasActivator() const { return bool(m_activator); }
    GameEntity* GetActivatorEntity() const;
    // What an activator would replenish, as a level the activator starts
    // from: health, fuel, or 1 when the equipment is ready (0.99 when not);
    // 1 for anything else. An activator does not start at 1.
    float GetServiceLevel(GameEntity* activator);
    // Sets what the bound activator replenishes to the level; re-arming
    // answers whether the equipment is then ready, the rest true.
    bool ApplyService(float level);
    // ---- the unit as the user of an activator: bound while it uses one,
    // starting from its service level and replenished along the progress.
    bool IsActivating() override { return HasActivator(); }
    using InteractiveEntity::GetActivationProgress;
    float GetActivationProgress(GameEntity* activator) override { return GetServiceLevel(activator); }
    void OnActivationStarted(GameEntity* activator) override { SetActivator(activator); }
    void OnActivationEnded(GameEntity*) override { ClearActivator(); }
    bool OnActivationProgress(float progress) override { return ApplyService(progress); }
    // No unit class has the long reach yet.
    bool HasLongReach() override { return false; }
    // With a current bay, what the bay exposes of the unit; else 0 for a
    // dummy unit and 1.
    float GetExposure();
    // The bay that holds the unit (null: none).
    void SetCurrentBay(HangarBay* bay) { m_currentBay = bay; }
    HangarBay* GetCurrentBay() const { return m_currentBay; }
    // The unit rides on a carrying unit of its side (null: on none): the
    // link goes with the carrying unit, and the carrying unit is told of it.
    void AttachToCarryingUnit(Unit* carrier);
    Unit* GetCarryingUnit() const;
    bool IsCarriedByUnit() const { return GetCarryingUnit() != nullptr; }
    // A unit of the side was attached to this one to be carried.
    virtual void OnUnitAttached(Unit&) {}

    // ---- per-tick trackers the unit classes run
    // Distance and speed; counted towards the record's travel with count.
    void UpdateMotion(bool count);
    // The boost: called each tick with the request (and with false when
    // control changes).
    virtual void Forsage(bool request);
    float GetForsageGauge();
    float GetForsageTime() const { return m_forsageTime; }
    float GetForsageCooldown() const { return m_forsageCooldown; }
    void UpdateBurnDamage(bool reset);
    void UpdateClimateDamage(bool reset);
    float GetFailureProgress();
    void UpdateCrashTimers();

    // A drive's value limited by speed: full at standstill, falling to 0 as
    // |v| reaches vmax along a curve of exponent k. A top speed that is not
    // positive (or not finite) allows no drive: 0, never NaN.
    static float LimitBySpeedCurve(float a, float v, float vmax, float k);

    // ---- unit hooks the unit classes answer
    virtual bool CanForsage() { return false; }
    virtual bool CanMove() { return true; }
    void BeginAnimatedMotion() override { m_inAnimatedMotion = true; }
    void EndAnimatedMotion() override;
    virtual void RefreshControl() {}
    virtual void OnViewChanged() {}
    virtual void OnWaterLanding() {}
    virtual void OnImpactShake(float) {}
    virtual void OnUnitDestroyed() {}
    virtual void StopContactEffects() {}
    virtual bool IsRagdoll() { return false; }
    virtual bool IsBurning() { return false; }
    virtual bool IsInHostileClimate() { return false; }
    virtual bool IsFailing() { return false; }
    virtual bool IsInWater() { return false; }
    // The burn effect row the unit's own table names (none here); null
    // for none or the dummy row.
    virtual const CEffectTemplate* GetBurnEffectRow() const { return nullptr; }
    // The burn effect row's interval and damage; false without one.
    bool GetBurnEffect(float& interval, float& damage);
    virtual qlr::Vector3 GetBasePosition() { return GetOrigin(); }
    // The camera row the unit views through (the Roridu and Rizir answer).
    virtual const CCameraTemplate* GetCameraDefinition() { return nullptr; }
    void SetAIBlockFlag(bool on);
    bool IsInAnimatedMotion() const { return m_inAnimatedMotion; }
    // The climate of the island the unit is on; null for none.
    const CIslandClimateTemplate* m_climate = nullptr;

    // ---- orders (the script natives; each runs from the deferred queue)
    void GoTo(const qlr::Vector3& position, int mode);
    void Wait(float seconds, int mode);
    void Attack(GameEntity* target, int mode);
    void Assist(GameEntity* target, int mode);
    void Help(GameEntity* target, int mode);
    void Dock(int mode);
    void FollowRoute(const char* name, int mode, bool flag);
    void Follow(GameEntity* route, int mode);
    void FollowNoPathfinder(GameEntity* route, int mode);
    void TurnAt(const qlr::Vector3& position, int mode);
    void ClearPlan();
    void EnqueueUndock();
    void ForsageScript(float amount) { Forsage(amount > 0.0f); }
    float GetRemainingForsage() { return m_forsageCooldown; }
    // The group entity the unit belongs to (null: none).
    GameEntity* GetGroup() { return m_group ? m_group->GetGroupEntity() : nullptr; }
    UnitGroup* GetUnitGroup() const { return m_group.Get(); }
    // The unit's group link (null: none); the group sets it.
    void SetGroup(UnitGroup* group) { m_group.Set(group); }
    void SuppressMotion(bool on);
    bool MotionSuppressed();
    // Aircraft keep the height of a turn's direction.
    virtual bool IsAircraft() { return IsOfClass("Aircraft"); }
    // The game's route table: a route entity by name (null: none).
    static inline GameEntity* (*s_findRoute)(const char* name) = nullptr;

    // ---- damage, falls and death
    // Collision damage from a contact: the speed change by direction; the
    // hit runs later from the deferred queue (withdrawn when the unit goes).
    struct Contact {
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 velocityBefore = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 velocityAfter = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float normalBefore = 0.0f;
        float normalAfter = 0.0f;
        qlr::Vector3 tangentBefore = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 tangentAfter = qlr::Vector3(0.0f, 0.0f, 0.0f);
        // The other body's mass (0: static) and whether it is a character.
        float otherMass = 0.0f;
        bool otherIsCharacter = false;
        // A tree's model name (empty for anything else).
        std::string treeModel;
        qlr::Matrix43 otherMatrix = qlr::Matrix43(true);
    };
    // The damage share of a contact (0 when nothing is done); the hit is
    // posted.
    float TakeCollision(const Contact& contact, float bonus);
    void OnCrash(const Contact& contact);
    void PlayImpactSound(int kind, float volume);
    // Plays the sound of that name from the unit's sound set; false without
    // a set or such a sound.
    virtual bool PlaySetSound(const char* name);
    // True when the unit landed in this call, and when it has no land row
    // or no active body.
    virtual bool UpdateFall();
    virtual void OnHealthChanged(float before, float now);
    // Damage that leaves the unit alive tells its health change.
    void OnHurt(float before, float now) override { OnHealthChanged(before, now); }
    // A row whose divisor is 0 or not finite warned once (per row).
    static unsigned GetRowWarnings() { return s_rowWarnings; }

    // ---- shakes and views
    void ApplyShake(const CShakeTemplate* row, float scale) override;
    void AddShake(float power, float time, float speed, float blood, float chroma, int priority);
    void UpdateShakes();
    void ClearShakes();
    const std::map<int, std::unique_ptr<ShakeEntry>, ShakeEntry::KeyOrder>& GetShakes() const { return m_shakes; }
    virtual qlr::Matrix43 GetViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base);
    float GetViewClearShare(const qlr::Matrix43& nearView, const qlr::Matrix43& farView, float limit, bool excludeSelf);
    qlr::Matrix43 GetChaseViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base, const qlr::Vector3& target,
                                     float t, float headingOffset);
    qlr::Matrix43 ApplyViewCorrection(const qlr::Matrix43& matrix);
    // The default view's process-wide orbit angle and blocking share.
    static void ResetDefaultView();
    static float GetOrbitAngle();
    static float GetBlockingShare();
    // The part (null: none) and point the unit's weapons aim at; every
    // item of the rack aims there.
    void AimItemAt(GameEntity* part, const qlr::Vector3& point);
    // The longest range of the unit's weapons that can fire now; 0 without
    // one.
    float GetWeaponReach();
    // The unit's sight reaches as far as the longest of its telemetry range
    // and its weapons' ranges (loaded or not).
    float GetAISightRange() override;
    // The AI object sees through the line-of-sight tester of the unit's
    // class and is seen at the full visibility factor.
    void SetUpAISight(GameLineOfSightWorld::UnitClass unitClass);
    // The AI object senses with the unit's own search: its UnitSightSensor
    // under that sensor's key (once per AI object).
    void AddAISightSensor(bool threeD);
    // The AI trigger of each weapon: held while the AI drives the unit, its
    // attack holds the rack's trigger and the weapon can fire at the aimed
    // point (ready, the point within its range); let go otherwise.
    void PullAITriggers();
    // The unit's frame of its items, run by each unit's frame: the AI
    // triggers pulled, then every rack item simulated and its barrels
    // animated.
    void SimulateItems();
    // Whether the item is a weapon that can fire now.
    static bool IsReadyToFire(Item* item);
    GameEntity* GetAimPart() const { return m_aimPart; }
    const qlr::Vector3& GetAimPoint() const { return m_aimPoint; }
    // Whether the trigger was left released.
    bool UpdateAIWeapons();
    static void ResetBallisticSpread();
    void PickTarget(const qlr::Matrix43& aim, bool skipLocal);
    bool AimBallistic(GameEntity* weapon, float& elevation, qlr::Vector3& point);

    // ---- the plan path on the strategic map
    virtual void UpdateStrategicPath(float radius);
    void UpdatePlanPathDisplay();
    // Drops the inner points of a map line that a reader would not miss
    // (see the source file); points near an obstacle stay.
    static void SimplifyMapPath(std::vector<qlr::Vector3>& points, float minimumLength,
                                const std::vector<qlr::Vector3>& obstacles);
    // The action the unit's plan runs first, which the map shows; null for
    // none.
    const UnitAction* GetDisplayedAction() const;
    // The obstacle points the AI driver knows near the route.
    std::vector<qlr::Vector3> m_driverObstacles;
    bool m_hasDriver = false;

    // ---- network update (the server writes it for every unit)
    // The unit's block, then the interactive entity's messages; a unit
    // class writes its own fields ahead of both.
    void OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    bool OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    void WriteNetworkUpdate(qlr::PacketSerializeOutputAdapter& writer);
    // From the server peer only; a unit that is not known, a short update
    // or a value that is not finite is dropped and counted.
    static bool ReadNetworkUpdate(qlr::uint peer, Unit* unit, qlr::PacketSerializeInputAdapter& reader);
    static unsigned GetDroppedUpdates() { return s_droppedUpdates; }
    static void ResetDroppedUpdates() { s_droppedUpdates = 0; }
    // The f32 of the framework's timing record that the update carries.
    static inline float s_timingValue = 0.0f;
    float GetReceivedTiming() const { return m_receivedTiming; }

    // ---- members
    BoneEffect* GetBoneEffect() const { return m_boneEffect.get(); }
    void SetBoneEffect(std::unique_ptr<BoneEffect> effect);
    // Its particle is stopped at once; the record goes.
    void DetachBoneEffect();
    float GetFallStartHeight() const { return m_fallStartHeight; }
    float GetLastFallCheckHeight() const { return m_lastFallCheckHeight; }
    int GetSurfaceType() const { return m_surfaceType; }
    float GetCrashCooldown() const { return m_crashCooldown; }
    qlr::Entity* GetCrashSpark() const { return m_crashSpark; }
    float GetCrashSparkTime() const { return m_crashSparkTime; }
    TrackingRef<UnitGroup> m_group;
    // The unit's map flags: 8 keeps its strategic-map marker when the
    // session deletes the marker.
    std::uint32_t m_unitFlags = 0;

protected:
    // The unit's fields after the interactive entity's in the save record,
    // then the class's: the whole record is read before any of it is taken,
    // so that a short or inconsistent one changes nothing of the unit.
    bool ReadRecordTail(qlr::SerializeInputAdapter& in) override;
    void TakeRecordTail() override;
    void DropRecordTail() override;
    // A class's fields after the unit's in the save record: read (false
    // for a record that does not read), then taken once the whole record
    // proved sound.
    virtual bool ReadClassRecord(qlr::SerializeInputAdapter&) { return true; }
    virtual void TakeClassRecord() {}
    // The world's time slice (at most 0.1 s; 0 without a world).
    float TimeSlice() const;
    // Posts a member operation on the deferred queue under the unit.
    bool PostUnitCall(class UnitCall* call);
    EntityAI* HandlerOf() const;
    // The spark entity of crashes (made by the crash reaction).
    virtual qlr::Entity* MakeSparkEntity();
    virtual void ReleaseSparkEntity(qlr::Entity* spark);

    qlr::Vector3 m_lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The unit's fields of a save record as read, until they are taken.
    struct SavedUnit {
        void* target = nullptr;
        void* activator = nullptr;
        std::uint32_t armourId = 0;
        int variant = 0;
        std::uint32_t surface = 0;
        float forsageTime = 0.0f;
        float forsageCooldown = 0.0f;
        float timers[8] = {};
        float viewHeading = 0.0f;
        float viewPitch = 0.0f;
        bool animated = false;
        std::unique_ptr<BoneEffect> bone;
    };
    std::unique_ptr<SavedUnit> m_savedUnit;
    std::unique_ptr<BoneEffect> m_boneEffect;
    qlr::Entity* m_crashSpark = nullptr;
    float m_crashSparkTime = 0.0f;
    float m_speedKmh = 0.0f;
    float m_lastMotionTime = 0.0f;
    float m_lastFallCheckHeight = 0.0f;
    float m_fallStartHeight = NotFalling;
    float m_crashCooldown = 0.0f;
    float m_burnDamageTimer = 0.0f;
    float m_climateDamageTimer = 0.0f;
    float m_failureTimer = 0.0f;
    float m_viewHeading = 0.0f;
    float m_viewPitch = 0.0f;
    TrackingRef<InteractiveEntity> m_target;
    const CItemTemplate* m_armour = nullptr;
    std::map<int, std::unique_ptr<ShakeEntry>, ShakeEntry::KeyOrder> m_shakes;
    int m_armourVariant = 0;
    int m_surfaceType = NoSurface;
    float m_forsageTime = 0.0f;
    float m_forsageCooldown = 0.0f;
    HangarBay* m_currentBay = nullptr;
    TrackingRef<InteractiveEntity> m_carryingUnit;
    bool m_inAnimatedMotion = false;
    // The bound activator: its entity's deletion unbinds the unit.
    class ActivatorLink : public TrackingRef<ReferenceAnchor> {
    public:
        explicit ActivatorLink(Unit* unit) : m_unit(unit) {}

    protected:
        void OnAnchorReset(ReferenceAnchor* anchor) override;

    private:
        Unit* m_unit;
    };
    ActivatorLink m_activator{this};
    float m_receivedTiming = 0.0f;
    GameEntity* m_aimPart = nullptr;
    qlr::Vector3 m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);

private:
    friend class UnitCall;
    void PlanOrder(std::unique_ptr<UnitAction> action, int mode);
    void ApplyCollisionHit(float damage, float shakeAmount, const qlr::Vector3& point);
    // The environment manager hears of a new armour, outside edit mode and
    // loading, and not for a stored unit that shows its placeholder.
    void ReportArmourChange();
    static inline unsigned s_rowWarnings = 0;
    static inline unsigned s_droppedUpdates = 0;
};

} // namespace game
