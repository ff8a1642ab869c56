// The AI's record of one weapon its AI object carries, and the scripts'
// "AIWeapon": the cadence (milliseconds between shots) and item type it is
// made with, the ammunition and ranges the weapon gives it, the remaining
// rounds, the game time of its last counted shot, the spread the weapon
// last computed and its fire flags (bit 0 fire: the trigger is pulled; bit
// 1 automatic fire: the trigger stays pulled after a shot; bit 2 the
// result of the last line-of-sight test). A new record fires,
// automatically, and counts 0 of everything until the weapon gives it its
// ammunition, ranges and a refill.
//
// It joins its owner's weapon list (and the weapons of the owner's AI
// object's targeting) and holds a reference on the owner from construction;
// the destructor leaves both lists and releases that reference (and the
// one it holds on the AI object while its targeting lists it).
// An owner that goes first tells it, and it forgets the owner.
//
// Line of sight to a target is tested by the owner's line-of-sight tester
// from the weapon's firing position; the answer is kept for the target
// last tested and reused while the AI's world time stays within 1000 ms of
// that test. The cache knows the target by its serial.
#pragma once

#include <cstdint>

#include "AILib/NamedAIScriptInstance.h"
#include "AILib/ObjectRef.h"
#include "AILib/UnitAI/AimWeapon.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_matrix.h"

class AIWeaponInterface;
class AIWeaponOwner;
class Object;

class AIWeapon : public NamedAIScriptInstance, public AimWeapon {
public:
    static constexpr std::uint8_t kFire = 0x01;
    static constexpr std::uint8_t kAutoFire = 0x02;
    static constexpr std::uint8_t kLineOfSight = 0x04;
    // A line-of-sight answer is reused for the same target this long (ms).
    static constexpr float kLineOfSightReuse = 1000.0f;

    // The record is the module's "AIWeapon" when the module declares it.
    AIWeapon(AIWeaponOwner* owner, float cadence, int type, qlr::ScriptModule* module);
    ~AIWeapon() override;

    // ---- fed by the weapon
    // The weapon behind the record and the weapon's world matrix (not
    // owned; null clears).
    void SetWeaponInterface(AIWeaponInterface* weapon) { m_weapon = weapon; }
    AIWeaponInterface* GetWeaponInterface() const { return m_weapon; }
    void SetWeaponMatrix(const qlr::Matrix43* matrix) { m_matrix = matrix; }
    const qlr::Matrix43* GetWeaponMatrix() const { return m_matrix; }
    // Both remaining counts become 0.
    void SetAmmo(int ammoType, unsigned magazineCapacity, unsigned backupCapacity);
    void SetRanges(float minimum, float optimal, float maximum);
    // Both remaining counts back to their capacities.
    void Refill();
    // A shot of the weapon at the AI's world time (ms): with rounds in the
    // magazine, one round less and the last shot then; an empty magazine
    // changes neither. Without automatic fire the trigger is released.
    void OnShot(float worldTime);
    // The rounds the weapon's magazine holds now.
    void SetRemainingMagazine(unsigned rounds) { m_remainingMagazine = rounds; }
    void SetSpread(float spread) { m_spread = spread; }
    float GetLastShotTime() const { return m_lastShotTime; }
    bool IsFireEnabled() const override { return (m_fireFlags & kFire) != 0; }
    unsigned GetAimSerial() const override { return m_serial.Get(); }
    bool IsAutoFireEnabled() const { return (m_fireFlags & kAutoFire) != 0; }
    std::uint8_t GetFireFlags() const { return m_fireFlags; }
    // The owner's reaction delay in milliseconds; 0 without an owner.
    float GetReactionDelay() const;
    // Leaves the owner's weapon list and its AI object's targeting (the
    // reference stays until the record goes).
    void RemoveFromOwner();
    AIWeaponOwner* GetOwner() const { return m_owner; }
    // The owner went first: the record leaves the targeting and forgets it.
    void OnOwnerGone();

    // ---- the scripts' natives
    qlr::Instance* GetParent() const;
    int GetRemainingMagazineAmmo() const { return static_cast<int>(m_remainingMagazine); }
    int GetRemainingBackupAmmo() const { return static_cast<int>(m_remainingBackup); }
    int GetMagazineCapacity() const { return static_cast<int>(m_magazineCapacity); }
    int GetBackupAmmoCapacity() const { return static_cast<int>(m_backupCapacity); }
    int GetAmmoType() const { return m_ammoType; }
    float GetCadence() const { return m_cadence; }
    int GetType() const { return m_type; }
    float GetSpread() const { return m_spread; }
    float GetMinShootRange() const { return m_minRange; }
    float GetMaxShootRange() const { return m_maxRange; }
    float GetOptimalShootRange() const { return m_optimalRange; }
    // Automatic fire on also pulls the trigger; off also releases it.
    void EnableAutoFire(bool on);
    // Pulls the trigger until the next counted shot (unless automatic fire
    // keeps it pulled).
    void EnableFire() { m_fireFlags |= kFire; }
    // False without a weapon or while the weapon is not ready; else
    // whether the weapon can fire now.
    bool CanFire();
    // The weapon's time to hit the point; 0 without a weapon.
    float GetTimeToHit(const qlr::Vector3& target) override;
    // Whether the weapon sees the target (an AI object) from its firing
    // position; false for no target, or an owner without a tester.
    bool HasLoS(qlr::Instance* target);
    // 1 when the straight distance from the weapon's position to the
    // target's lies within the minimum and maximum range (both included),
    // else 0 (also for no target or no weapon matrix).
    float ComputeRangeMod(qlr::Instance* target);
    // The line-of-sight cache: the serial of the target last tested (0:
    // none) and the world time of that test.
    unsigned GetLineOfSightTarget() const { return m_losTarget; }
    float GetLineOfSightTime() const { return m_losTime; }

private:
    // The AI object the owner stands for (null: none).
    Object* OwnerObject() const;
    // Out of the targeting it joined (nothing when it joined none).
    void Unregister();

    AIWeaponOwner* m_owner;
    const qlr::Matrix43* m_matrix = nullptr;
    AIWeaponInterface* m_weapon = nullptr;
    int m_type;
    int m_ammoType = 0;
    unsigned m_magazineCapacity = 0;
    unsigned m_remainingMagazine = 0;
    unsigned m_backupCapacity = 0;
    unsigned m_remainingBackup = 0;
    float m_cadence;
    float m_lastShotTime = 0.0f;
    float m_spread = 0.0f;
    float m_minRange = 0.0f;
    float m_optimalRange = 0.0f;
    float m_maxRange = 0.0f;
    std::uint8_t m_fireFlags = kFire | kAutoFire;
    unsigned m_losTarget = 0;
    float m_losTime = 0.0f;
    qlr::HandleSerial m_serial;
    // The AI object whose targeting lists the record; the reference keeps
    // it until the record leaves the list.
    ObjectRef m_registered;
};
