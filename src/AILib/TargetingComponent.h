// What an AI object's targeting keeps of its fight: its health (alive above
// 0), its reaction time, whether it may be attacked and whether it attacks,
// the objects its sensors last showed it (friends and enemies, each with the
// world times it was first and last seen), the objects that hit it (last
// seen: the time of the last hit), the targets the allies it sees are
// aiming at, its registered AI weapons (not owned), its hit zones (owned,
// each knowing its index here) with the default one, the line-of-sight
// tester of its unit's class (not owned), its target selector (a script
// instance, owned) and the target it selected with the combat behaviour the
// object had then.
//
// Every remembered object is held by a counted reference until its record
// goes, the component is reset or destroyed. The memories of sightings and
// attackers live on world time: an enemy out of sight is remembered for
// 10 s after it was last seen once it was known longer than the reaction
// time, an attacker for 15 s after its last hit, an engagement for 10 s.
//
// Its save record: health (float, 0 to 1), reaction (float), attackable and
// attacking (bools), combat behaviour (UInt32), then the target as an
// "AIOB" reference (null without one). A target read back is only a key
// until the load resolves it against the objects it made.
//
// Main thread only: the AI update and the script natives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/HitZone.h"
#include "AILib/ObjectRef.h"
#include "math/qlr_vector.h"

class AIWeapon;
class Object;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace tideai {

class LineOfSightTester;
class TargetSelectorBase;

class TargetingComponent {
public:
    // An object seen (or an attacker) and the world times (ms) it was first
    // and last seen.
    struct Sighting {
        ObjectRef object;
        float firstSeen = 0.0f;
        float lastSeen = 0.0f;
    };
    // A target allies aim at: how many aims counted and when last.
    struct Engagement {
        ObjectRef object;
        int count = 1;
        float lastTime = 0.0f;
    };
    // Out of sight, an enemy stays known this long after it was last seen.
    static constexpr float kEnemyMemory = 10000.0f;
    // An attacker counts as seen this long after its last hit.
    static constexpr float kAttackerMemory = 15000.0f;
    // An engagement is forgotten this long after its last aim.
    static constexpr float kEngagementMemory = 10000.0f;

    TargetingComponent() = default;
    explicit TargetingComponent(Object* owner) : m_owner(owner) {}
    TargetingComponent(const TargetingComponent&) = delete;
    TargetingComponent& operator=(const TargetingComponent&) = delete;
    // Destroys the hit zones and the selector; every reference goes.
    ~TargetingComponent();

    void SetOwner(Object* owner) { m_owner = owner; }
    void Attach(Object* owner) { SetOwner(owner); }
    Object* GetOwner() const { return m_owner; }

    // ---- status
    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    bool IsAlive() const { return m_health > 0.0f; }
    // Health falls by the amount, not below 0. With an attacker the AI's
    // event sink hears of the damage and the attacker is recorded.
    void ApplyDamage(float amount, Object* attacker);
    float GetReaction() const { return m_reaction; }
    void SetReaction(float reaction) { m_reaction = reaction; }
    bool IsAttackable() const { return m_attackable; }
    void SetAttackable(bool on) { m_attackable = on; }
    bool IsAttacking() const { return m_attacking; }
    void SetAttacking(bool on) { m_attacking = on; }
    // The owner's combat behaviour when the target was selected (-1: none).
    std::uint32_t GetCombatBehaviour() const { return static_cast<std::uint32_t>(m_combatBehaviour); }
    void SetCombatBehaviour(std::uint32_t behaviour) { m_combatBehaviour = static_cast<std::int32_t>(behaviour); }
    Object* GetTarget() const { return m_target.Get(); }
    void SetTarget(Object* target) { m_target = ObjectRef(target); }
    // The firepower the owner's position provider reports (0 without one):
    // what the owner weighs in its player's threat maps.
    float GetFirepower() const;

    // ---- memories
    // A known attacker only has its last time refreshed; a new one is
    // appended (the sink hearing of a first attack before, when notify is
    // set and none was known, and of the attack after, when notify is set).
    void RecordAttacker(Object* attacker, bool notify);
    // Whether some attacker hit less than window ms ago.
    bool WasAttackedRecently(float window) const;
    // Appends every attacker that hit less than window ms ago.
    void GetRecentAttackers(std::vector<Object*>& out, float window) const;
    // An ally aims at the target: a new record counts 1, a known one counts
    // one more; both take the time.
    void RecordEngagement(Object* target);
    const std::vector<Sighting>& GetFriends() const { return m_friends; }
    const std::vector<Sighting>& GetEnemies() const { return m_enemies; }
    const std::vector<Sighting>& GetAttackers() const { return m_attackers; }
    const std::vector<Engagement>& GetEngagements() const { return m_engagements; }
    // The engagement count of the target (0 when none aim at it).
    int GetEngagementCount(const Object* target) const;
    bool IsKnownAttacker(const Object* object) const;
    bool IsKnownEnemy(const Object* object) const;
    // The steps of a record for callers that tell of it themselves: a
    // known attacker's last time becomes the time (false for one not
    // known); a new attacker or enemy appended with the time as both
    // times; an enemy forgotten (its reference goes).
    bool RefreshAttacker(const Object* attacker, float time);
    void AppendAttacker(Object* attacker, float time);
    void AppendEnemy(Object* enemy, float time);
    void ForgetEnemy(const Object* enemy);

    // Rebuilds friends and enemies from the sensors' candidates (the owner
    // and repeats skipped), tells the sink of enemies spotted and lost, and
    // ages the attackers and engagements.
    void UpdateSightings(const std::vector<Object*>& candidates);
    // Prices the candidates and keeps the best (ties: the first); when none
    // is priced at 0 or more the owner takes the target of the friend near
    // it that sees the most enemies. extra is not read.
    Object* SelectTarget(const std::vector<Object*>& candidates, bool requireVisible, bool attackersOnly,
                         float maxRange, int extra);
    // SelectTarget among the foes of the unit handler above the owner's
    // handler, or else the enemies known longer than the reaction time.
    Object* FindBestTarget(bool requireVisible, bool attackersOnly, float maxRange, int extra);

    // ---- weapons (not owned)
    // Appended unless listed already; the equipment counts as changed.
    void RegisterWeapon(AIWeapon* weapon);
    // Every listing goes; the equipment counts as changed.
    void UnregisterWeapon(AIWeapon* weapon);
    // Null for an index outside the list.
    AIWeapon* GetWeapon(int index) const;
    int GetWeaponCount() const { return static_cast<int>(m_weapons.size()); }
    bool HaveWeaponsChanged() const { return m_weaponsChanged; }
    void ClearWeaponsChanged() { m_weaponsChanged = false; }

    // ---- the selector (owned; the engine's delete lets it go)
    TargetSelectorBase* GetTargetSelector() const { return m_selector; }
    void SetTargetSelector(TargetSelectorBase* selector);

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

    // ---- sight
    LineOfSightTester* GetVisibilityTester() const { return m_tester; }
    void SetVisibilityTester(LineOfSightTester* tester) { m_tester = tester; }
    // False for no target; else whether the relation table has the owner
    // see it (a target that is not alive is not seen).
    bool IsTargetInLOS(Object* target) const;
    // False for no target or no tester; else whether the tester sees the
    // target (its position read under its lock) from the point.
    bool WillTargetBeInLOS(const qlr::Vector3& fromPoint, Object* target) const;
    // Sight is refreshed by the relations' own throttle: nothing to hurry.
    void ForceLoSUpdate() {}

    // No friends, enemies, attackers or target; no default zone; every
    // weapon detached from its owner and unlisted. Engagements and hit
    // zones stay.
    void Reset();
    // No target and no memories (the object lets its entity go); health
    // and flags stay.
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

    // Hostile: either side has no player, or the owner's player is the
    // other's enemy.
    bool IsHostile(const Object* other) const;

private:
    // Whether the target may be taken from a friend: alive and an enemy of
    // the owner's player (an owner without one takes none).
    bool IsEnemyTarget(const Object* target) const;
    int FindSighting(const std::vector<Sighting>& list, const Object* object) const;
    Object* HelpFriend(float maxRange);

    std::vector<Sighting> m_friends;
    std::vector<Sighting> m_enemies;
    std::vector<Sighting> m_attackers;
    std::vector<Engagement> m_engagements;
    float m_health = 1.0f;
    float m_reaction = 500.0f;
    bool m_attackable = true;
    bool m_attacking = true;
    std::vector<AIWeapon*> m_weapons;
    int m_defaultHitZone = -1;
    std::vector<std::unique_ptr<HitZone>> m_hitZones;
    Object* m_owner = nullptr;
    ObjectRef m_target;
    LineOfSightTester* m_tester = nullptr;
    TargetSelectorBase* m_selector = nullptr;
    std::int32_t m_combatBehaviour = -1;
    bool m_weaponsChanged = false;
    const void* m_savedTarget = nullptr;
};

} // namespace tideai
