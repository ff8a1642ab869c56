// Every gun, cannon, launcher and beam projector a unit or building
// carries: an item with a Weapon row (model, barrels, recoil, effects), a
// weapon data record (magazine, range, fire rate, heating), a projectile,
// its state bits, ammunition, firing cycle, heat and rearming, the angles
// it aims at and the servo angles that follow them, up to four barrels,
// and the AI's records of it. The AI asks it through the AI weapon
// interface it embeds whether it can fire, when its shot arrives, whether
// it points at its target and where its muzzle is. Its aiming lives in
// WeaponAim.cpp, its firing cycle in WeaponFire.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "AILib/AIWeaponInterface.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/WeaponBarrel.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class AIAttribute;
class AIWeapon;
class AIWeaponComponent;
class ComponentPool;
class ItemWeaponInfo;
class WeaponDataInfo;
class WeaponImpactInfo;

namespace game {

class Weapon : public Item, public AIWeaponInterface, public ProjectileLauncher {
public:
    // The state bits.
    static constexpr std::uint32_t WEAPON_ACTIVE = 0x1;
    static constexpr std::uint32_t WEAPON_HOSTILE_TARGET = 0x2;
    static constexpr std::uint32_t WEAPON_RELEASED = 0x4;
    static constexpr std::uint32_t WEAPON_AI_TRIGGER = 0x8;
    static constexpr std::uint32_t WEAPON_OUT_OF_ARC = 0x10;
    static constexpr std::uint32_t WEAPON_TRIGGER = 0x20;
    static constexpr std::uint32_t WEAPON_FIRING = 0x40;
    static constexpr std::uint32_t WEAPON_STOP_AFTER_CYCLE = 0x80;
    static constexpr std::uint32_t WEAPON_HAS_BODY = 0x100;
    static constexpr std::uint32_t WEAPON_BACKUP_AMMO = 0x200;
    static constexpr std::uint32_t WEAPON_LOWERED = 0x400;
    static constexpr std::uint32_t WEAPON_STREAMING = 0x800;
    // The bits a save leaves out.
    static constexpr std::uint32_t UNSAVED_STATE = WEAPON_TRIGGER | WEAPON_FIRING;
    static constexpr std::size_t MAX_BARRELS = 4;
    // The smallest cone IsOnTarget accepts, in degrees.
    static constexpr float MIN_AIM_CONE = 4.0f;
    // The cycle's value while a shot is due at the next Simulate; an idle
    // weapon's cycle is 0, a different state.
    static constexpr float CYCLE_DUE = 0.0001f;
    // The radio messages of a holder whose weapon runs low and runs out.
    static constexpr int ANNOUNCE_LOW_AMMO = 26;
    static constexpr int ANNOUNCE_NO_AMMO = 28;
    // The view test of a shell case: its radius and far distance.
    static constexpr float SHELL_VIEW_RADIUS = 32.0f;
    static constexpr float SHELL_VIEW_DISTANCE = 640.0f;

    // Entity flag 0x2 set and 0x200 cleared, all angles 0.
    Weapon(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Weapon() override;

    // ---- what Weapon overrides
    using Item::Serialize;
    // The item record, the state without 0x20 and 0x40, ammunition, the
    // barrel index, the cycle's and aim's values, then the barrels.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Item's clean-up; the AI records released, the barrels' stream and
    // flash entities let go of, the sound set released.
    void CleanUp() override;
    // A weapon reads no source keys.
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // The game entity's, then the same on the mount entity.
    void SetSolid(bool solid) override;
    // A body of its own (mass 0, active, layer 4); WEAPON_HAS_BODY set.
    void EnablePhysics(bool on) override;
    // The session's activation: the body made again when the weapon had
    // one; its deactivation deletes the AI record and the body.
    void Activate() override;
    void Deactivate() override;
    bool IsWeapon() override { return true; }
    // The holder's sound centre (the weapon's sounds play at its holder).
    qlr::Vector3 GetSoundCenter() const override;

    // ---- Item's operations Weapon answers
    void CreateAIData(qlr::Instance* aiObject) override;
    // The target point as a vector.
    void WriteNetState(qlr::PacketSerializeOutputAdapter& packet) override;
    void ReadNetState(qlr::PacketSerializeInputAdapter& packet) override;
    // Item's SetItem, then the weapon records, model, range, flags, recoil
    // and sound set of the row.
    void SetItem(int id, bool fill) override;
    bool IsOperating() override { return true; }
    bool IsAutomatic() override { return true; }
    int GetAmmo() override { return m_ammo; }
    int GetAmmoCapacity() override { return m_ammoCapacity; }
    int GetLowAmmo() override;
    // ammo / capacity; 0 for a capacity of 0 or less.
    float GetAmmoFraction() override;
    bool IsFireEnabled() override;
    bool IsAutoFireEnabled() override;
    void SetAmmo(int count) override { m_ammo = count; }
    void AddAmmo(int count) override { m_ammo += count; }
    bool IsAmmoFull() override { return m_ammo >= m_ammoCapacity; }
    float GetHeat() override { return m_heat; }
    // The firing cycle (WeaponFire.cpp).
    // Pressed or released by the holder's player or its AI; forced, a
    // release stops at once.
    void SetTrigger(bool fire, bool byAI, bool forced) override;
    // Once a frame: the muzzles, the cycle and its shots, the AI record's
    // magazine, the servo, the heat and the streams.
    void Simulate(bool byPlayer) override;
    // Recoil and muzzle flashes after the frame's Simulate (only active).
    void AnimateBarrels() override;
    // The barrels' stream projectiles advanced; streaming ends when none
    // is active.
    void UpdateStreams() override;
    // Only an active weapon aims and fires; going inactive stops the
    // cycle. Both angles start over at 0.
    void SetActive(bool active) override;
    // The capacity with or without the backup; filled, or cut to the
    // magazine without backup. A capacity of 0 or less leaves no share.
    void SetAmmoMode(bool withBackup, bool fill) override;
    // One step of the holder's rearming: the magazine refills over the
    // Item row's RearmTime (minutes), slower by the magazine's share with
    // backup ammunition.
    void Rearm(float dt) override;
    void ResetRearm() override { m_rearmProgress = 0.0f; }
    // Idle, not firing, the streams hidden.
    void Reset() override;
    // Every sound the weapon plays ends.
    void StopSounds() override;
    void RelinkTemplates() override;
    // Aiming (WeaponAim.cpp).
    void SetTarget(qlr::Instance* target, const qlr::Vector3& position) override;
    void AimAt(const qlr::Vector3& position, float heading, float dt, bool relative) override;
    void SetAimPoint(const qlr::Vector3& position, int tag) override;
    qlr::Vector3 GetAimPoint() override;

    // The one operation Weapon adds; it does nothing.
    virtual void OnWeaponHook() {}

    // ---- the firing cycle's steps (WeaponFire.cpp)
    // A shot due now (resumed: after a pause, the noise goes on).
    void BeginCycle(bool resumed);
    // Firing ends ("stop" when a cycle was running); keepTrigger leaves
    // the trigger held.
    void StopFiring(bool keepTrigger);
    // The "burst" loop ends when its stop is pending.
    void StopBurstLoop();
    // One shot of the current barrel; the next barrel is current after it.
    void Shoot();
    // Heating while the trigger is held, cooling otherwise; overheated at
    // full heat ("cool"), for OverHeatLength seconds.
    void UpdateHeat();
    // Every barrel's flash hidden and its stream stopped (one that ends is
    // let go of).
    void HideBarrelEffects();
    bool IsBurstPlaying() const;

    // ---- the AI weapon interface (GetTimeToHit also the projectiles')
    bool CanFire() override;
    float GetTimeToHit(const qlr::Vector3& target) override;
    bool IsOnTarget() override;
    void GetMuzzle(qlr::Vector3& muzzle) override { muzzle = m_muzzle; }
    AIWeaponInterface* GetAIInterface() { return this; }

    // ---- the weapon's own operations
    // Shown (with the Item row's Visible) or hidden with its mount entity,
    // the current flash hidden, then SetActive of the result and the
    // health above 0.
    void SetEditorFlag(bool on);
    // No streaming: every barrel's stream projectile is hidden.
    void ReleaseAnimation();
    // The holder's AI weapon component of the weapon's mount (not owned).
    void SetMountComponent(AIWeaponComponent* component) { m_mountComponent = component; }
    AIWeaponComponent* GetMountComponent() const { return m_mountComponent; }
    // The spread the AI shoots with against the target entity (none: the
    // projectile's own); stored in the AI record.
    float GetSpreadFor(GameEntity* target) override;

    // ---- aiming (WeaponAim.cpp)
    // Only while active: the angles within the mount's limits.
    void SetAimAngles(float traverse, float elevation);
    void ApplyCurrentAim();
    void ApplyAngles(float traverse, float elevation);
    void UpdateMuzzle();
    void UpdateAimPoint(bool byAI);
    qlr::Matrix43 GetWeaponFrame();
    qlr::Matrix43 GetAimFrame(const qlr::Vector3& offset, bool flip);
    qlr::Matrix43 GetCameraFrame(const qlr::Vector3& offset, const CCameraTemplate* camera);
    // The servo angles follow the wanted ones; the servo sound with the
    // argument of Simulate.
    void UpdateServo(bool byPlayer, float dt);

    // ---- accessors
    std::uint32_t GetState() const { return m_state; }
    bool HasState(std::uint32_t bits) const { return (m_state & bits) != 0; }
    // A state bit set or cleared from outside (the character animation's
    // WEAPON_LOWERED).
    void SetStateBit(std::uint32_t bit, bool on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
    bool IsHoming() const;
    bool IsLaserKind() const;
    // Signed, in (-180, 180].
    float GetPitch() const;
    float GetYaw() const;
    float GetOverAim() const;
    bool IsForwardAim() const;
    const CCameraTemplate* GetCameraRow() const;
    const CCameraTemplate* GetExteriorCameraRow() const;
    unsigned GetBarrelIndex() const { return m_barrelIndex; }
    float GetCycle() const { return m_cycle; }
    float GetRange() const override { return m_range; }
    float GetOverheatTimer() const { return m_overheatTimer; }
    float GetRearmProgress() const { return m_rearmProgress; }
    float GetBurstStopPending() const { return m_burstStopPending; }
    float GetOnTargetSince() const { return m_onTargetSince; }
    const qlr::Vector3& GetMuzzlePoint() const { return m_muzzle; }
    const qlr::Vector3& GetBoreSight() const { return m_boreSight; }
    const qlr::Vector3& GetShotPoint() const { return m_aimPoint; }
    const qlr::Vector3& GetForcedAimPoint() const { return m_forcedAimPoint; }
    const qlr::Vector3& GetTargetPoint() const { return m_targetPoint; }
    float GetServoYaw() const { return m_servoYaw; }
    float GetServoPitch() const { return m_servoPitch; }
    int GetAimPointTag() const { return m_aimPointTag; }
    const ItemWeaponInfo* GetItemInfo() const { return m_itemInfo; }
    const WeaponImpactInfo* GetWeaponInfo() const { return m_weaponInfo; }
    // The item's weapon data; null without one.
    const WeaponDataInfo* GetWeaponData() const;
    std::size_t GetBarrelCount() const { return m_barrelCount; }
    const WeaponBarrel& GetBarrel(std::size_t index) const { return m_barrels[index]; }
    WeaponBarrel& GetBarrel(std::size_t index) { return m_barrels[index]; }
    AIWeapon* GetAIWeapon() const { return m_aiWeapon.get(); }
    AIAttribute* GetShootNoise() const { return m_shootNoise.get(); }
    qlr::XSoundset* GetWeaponSoundSet() const { return m_weaponSoundSet; }
    // The held target's AI object while it lives; null otherwise.
    qlr::Instance* GetTarget() const;
    // Holds the target's AI object (null: none) with a count on it; the
    // count on the one held before is released.
    void HoldTarget(qlr::Instance* target);

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The barrels resized: those beyond the count are cleared.
    void SetBarrelCount(std::size_t count);
    // Every barrel's stream and flash let go of (deleted).
    void ReleaseBarrels();
    // Every barrel's stream projectile hidden.
    void HideStreams();
    // The Item row's sound set, loaded again when the row is real.
    void LoadWeaponSoundSet();
    void ReleaseWeaponSoundSet();
    void DeleteAIWeapon();
    // The game time (ms) of the AI; 0 without the AI's records.
    static float GameTime();
    // The firing cycle's helpers (WeaponFire.cpp).
    // The world's time slice in seconds (0 when it is not a number).
    float FireTimeStep() const;
    // The weapon data's fire rate; 0 without data or when not a number.
    float FireRate() const;
    bool IsSingleShot() const;
    bool IsMultishot() const;
    void AdvanceBarrel();
    // The holder, the weapon and the mount left out of the next traces.
    void ExcludeFromTraces();
    // A cue of the weapon's sound set, once; nothing without the set.
    void PlayCue(const char* name);
    void EjectShell(std::size_t barrel);
    void StartBurstEffect();
    void ShowFlash(std::size_t barrel);
    void PlaceFlash(std::size_t barrel, float roll, float size);

    std::uint32_t m_state = 0;
    int m_ammo = 0;
    int m_ammoCapacity = 0;
    qlr::uint m_burstSound = 0;
    qlr::uint m_servoSound = 0;
    unsigned m_barrelIndex = 0;
    float m_cycle = 0.0f;
    float m_range = 0.0f;
    float m_heat = 0.0f;
    float m_overheatTimer = 0.0f;
    float m_rearmProgress = 0.0f;
    float m_burstStopPending = 0.0f;
    float m_onTargetSince = -1.0f;
    qlr::Vector3 m_muzzle = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_boreSight = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_forcedAimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_targetPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // Degrees in [0, 360).
    float m_pitch = 0.0f;
    float m_yaw = 0.0f;
    float m_servoYaw = 0.0f;
    float m_servoPitch = 0.0f;
    const ItemWeaponInfo* m_itemInfo = nullptr;
    // Shared by every weapon of the Weapon row (the recoil flags are
    // cleared through it).
    WeaponImpactInfo* m_weaponInfo = nullptr;
    std::array<WeaponBarrel, MAX_BARRELS> m_barrels;
    std::size_t m_barrelCount = 0;
    std::unique_ptr<AIWeapon> m_aiWeapon;
    std::unique_ptr<AIAttribute> m_shootNoise;
    AIWeaponComponent* m_mountComponent = nullptr;
    // The shell ring of the last case (the impact manager's; looked up for
    // each case, since the world's pools may go before the weapon).
    ComponentPool* m_shellRing = nullptr;
    // The Item row's sound set (a reference of its own).
    qlr::XSoundset* m_weaponSoundSet = nullptr;
    // The target's AI object by its serial (0 none): one gone is found no
    // more.
    unsigned m_targetSerial = 0;
    int m_aimPointTag = 0;

    // The record's fields as read, before they are taken.
    struct SavedWeapon {
        std::uint32_t state = 0;
        int ammo = 0;
        int ammoCapacity = 0;
        unsigned barrelIndex = 0;
        float values[6] = {};
        qlr::Vector3 vectors[5];
        float angles[4] = {};
        std::size_t barrelCount = 0;
        float recoil[MAX_BARRELS] = {};
        qlr::Vector3 flash[MAX_BARRELS];
    };
    SavedWeapon m_savedWeapon;
};

} // namespace game
