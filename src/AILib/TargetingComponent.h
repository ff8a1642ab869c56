// What an AI object's targeting keeps of its fight: its health (alive above
// 0), its reaction, whether it may be attacked and whether it attacks, its
// combat behaviour, the target it holds, the threat it puts into its
// player's threat maps, the memory of targets its sensors feed, its hit
// zones (owned, each knowing its index here) with the default one, and the
// line-of-sight tester of its unit's class (not owned).
//
// Its save record: health (float, 0 to 1), reaction (float), attackable and
// attacking (bools), combat behaviour (UInt32), then the target as an
// "AIOB" reference (null without one). A target read back is only a key
// until the load resolves it against the objects it made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/HitZone.h"
#include "math/qlr_vector.h"

class Object;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace tideai {

class AITargetMemoryFace;
class LineOfSightTester;

class TargetingComponent {
public:
    TargetingComponent() = default;
    TargetingComponent(const TargetingComponent&) = delete;
    TargetingComponent& operator=(const TargetingComponent&) = delete;

    void Attach(Object* owner) { m_owner = owner; }
    Object* GetOwner() const { return m_owner; }

    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    bool IsAlive() const { return m_health > 0.0f; }
    // Health falls by the amount, not below 0.
    void ApplyDamage(float amount, Object* attacker);
    float GetReaction() const { return m_reaction; }
    void SetReaction(float reaction) { m_reaction = reaction; }
    bool IsAttackable() const { return m_attackable; }
    void SetAttackable(bool on) { m_attackable = on; }
    bool IsAttacking() const { return m_attacking; }
    void SetAttacking(bool on) { m_attacking = on; }
    std::uint32_t GetCombatBehaviour() const { return m_combatBehaviour; }
    void SetCombatBehaviour(std::uint32_t behaviour) { m_combatBehaviour = behaviour; }
    Object* GetTarget() const { return m_target; }
    void SetTarget(Object* target) { m_target = target; }
    float GetThreatValue() const { return m_threat; }
    void SetThreatValue(float threat) { m_threat = threat; }

    AITargetMemoryFace* GetMemory() const { return m_memory; }
    void SetMemory(AITargetMemoryFace* memory) { m_memory = memory; }
    // The memory (when there is one) refreshed from the candidates.
    void RefreshMemory(const std::vector<Object*>& candidates);

    // ---- hit zones
    // Appended (owned from here) and told its index.
    void AddHitZone(std::unique_ptr<HitZone> zone);
    // Every zone goes; no default zone.
    void ClearHitZones();
    int GetHitZoneCount() const { return static_cast<int>(m_hitZones.size()); }
    // Null for an index outside the zones.
    HitZone* GetHitZone(int index) const;
    int GetDefaultHitZone() const { return m_defaultHitZone; }
    void SetDefaultHitZone(int index) { m_defaultHitZone = index; }
    // The active zone nearest the point (the first on equal distances), or
    // the default zone when none is active.
    int PickHitZoneNearest(const qlr::Vector3& point) const;
    // The same among the active zones that contain the point.
    int FindHitZoneAt(const qlr::Vector3& point) const;

    LineOfSightTester* GetVisibilityTester() const { return m_tester; }
    void SetVisibilityTester(LineOfSightTester* tester) { m_tester = tester; }
    // False for no target; else whether the relation table has the owner
    // see it (a target that is not alive is not seen).
    bool IsTargetInLOS(Object* target) const;
    // False for no target or no tester; else whether the tester sees the
    // target (its position read under its lock) from the point.
    bool WillTargetBeInLOS(const qlr::Vector3& fromPoint, Object* target) const;

    // No target, no memory; health and flags stay.
    void Clear();

    // The target written is the one given (null: none).
    void Write(qlr::SerializeOutputAdapter& out, const Object* target) const;
    // False (with the adapter's read error set) for a record cut short or
    // one whose values no component holds: a health outside 0 to 1, a
    // reaction that is not finite. The fields change only when it is whole.
    bool Read(qlr::SerializeInputAdapter& in);
    // The key of the target the last read named (null: none).
    const void* GetSavedTarget() const { return m_savedTarget; }
    void ClearSavedTarget() { m_savedTarget = nullptr; }

private:
    Object* m_owner = nullptr;
    float m_health = 1.0f;
    float m_reaction = 0.0f;
    bool m_attackable = true;
    bool m_attacking = false;
    std::uint32_t m_combatBehaviour = 0;
    Object* m_target = nullptr;
    float m_threat = 0.0f;
    AITargetMemoryFace* m_memory = nullptr;
    const void* m_savedTarget = nullptr;
    std::vector<std::unique_ptr<HitZone>> m_hitZones;
    int m_defaultHitZone = -1;
    LineOfSightTester* m_tester = nullptr;
};

} // namespace tideai
