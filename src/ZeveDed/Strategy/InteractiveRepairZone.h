// One repair zone of a carrier (engines, hangar, flight deck ...; one
// RepairZone row) with its hit zones. Its health (0 to 1) falls with hits
// and rises with repairs; a damaged zone waits in its repair system's
// active list until it is repaired. Flags: 0x1 destroyed, 0x2 active, 0x4
// repair delay running, 0x8 repairs enabled (the scripts' switch), 0x100
// and 0x200 set as hit zones are registered (0x200 for a hit zone without
// a mount point, 0x100 otherwise). Progress and the delay timer are in
// game minutes. The player-side columns (P...) serve the local player's
// carrier, the enemy-side ones (E...) every other.
//
// It is a script instance of the class "InteractiveRepairZone".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Strategy/RepairHitZone.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

struct CHitZoneTemplate;
struct CRepairZoneTemplate;
class RepairSystem;
class RepairOwner;

namespace qlr {
class Entity;
class SerializeOutputAdapter;
} // namespace qlr

class InteractiveRepairZone : public qlr::Instance {
public:
    static constexpr std::uint32_t FlagDestroyed = 0x1;
    static constexpr std::uint32_t FlagActive = 0x2;
    static constexpr std::uint32_t FlagDelay = 0x4;
    static constexpr std::uint32_t FlagRepairsEnabled = 0x8;
    static constexpr std::uint32_t FlagMountedHitZones = 0x100;
    static constexpr std::uint32_t FlagLooseHitZones = 0x200;
    static constexpr int MaxPriority = 3;
    // Health below this is a damaged zone.
    static constexpr float DamagedHealth = 0.8f;

    InteractiveRepairZone(RepairSystem* system, const CRepairZoneTemplate* row);
    ~InteractiveRepairZone() override;
    InteractiveRepairZone(const InteractiveRepairZone&) = delete;
    InteractiveRepairZone& operator=(const InteractiveRepairZone&) = delete;
    // Releases the hit zones (owned components deleted).
    void Delete() override;

    // ---- the scripts' natives
    float GetHealth() const { return m_health; }
    // Every hit zone takes the value; a rise clears the delay and
    // completes the repair at once when it reaches 1.
    void SetHealth(float value, bool announce);
    bool IsDestroyed() const { return (m_flags & FlagDestroyed) != 0; }
    void EnableRepairs(bool on);
    bool IsRepairEnabled() const { return (m_flags & FlagRepairsEnabled) != 0; }
    // Priorities outside 0 to 3 are refused (nothing changes).
    void SetDefaultPriority(int priority);
    // The default follows, except for priority 3.
    void SetPriority(int priority);
    // The scripts' SetPriority: through the repair system, so that only
    // one zone holds priority 3.
    void SetPriorityScript(int priority);
    int GetHitZoneCount() const { return int(m_hitZones.size()); }
    // By hit-zone index: none, 0, -1 or the zero vector past the range.
    qlr::Entity* GetHitZoneComponent(int index) const;
    float GetHitZoneHealth(int index) const;
    int GetNativeHitZone(int index) const;
    qlr::Vector3 GetHitZoneOrigin(int index) const;
    // The mean origin of the hit zones with a volume; zero without one.
    qlr::Vector3 GetCenter() const;

    // ---- what the repair system and the carrier use
    RepairSystem* GetSystem() const { return m_system; }
    const CRepairZoneTemplate* GetRow() const { return m_row; }
    int GetRowId() const;
    // The row's Title.
    const char* GetDisplayName() const;
    std::uint32_t GetFlags() const { return m_flags; }
    bool IsActive() const { return (m_flags & FlagActive) != 0; }
    bool IsDelayed() const { return (m_flags & FlagDelay) != 0; }
    int GetPriority() const { return m_priority; }
    int GetDefaultPriority() const { return m_defaultPriority; }
    float GetProgress() const { return m_progress; }
    float GetDelayTimer() const { return m_delayTimer; }
    RepairHitZone* GetHitZone(int index) const;

    // The columns of the side: hit points, repair price and the repair,
    // idle and destruct times (minutes).
    float GetHitPoints() const;
    float GetPrice() const;
    float GetRepairTime() const;
    float GetIdleTime() const;
    float GetDestructTime() const;

    // The zone's hit zone of the row (its damage effect aside), or a new
    // one at that health. A new hit zone sets 0x200 without a mount point,
    // 0x100 with one; when the row makes its component and no save is
    // being loaded, the component is made with the hit zone's health.
    // The damage effect (may be null) goes to the hit zone, found or new.
    RepairHitZone* RegisterHitZone(const CHitZoneTemplate* row, float health,
                                   std::unique_ptr<game::DamageParticleAnchor> effect = nullptr);
    RepairHitZone* FindHitZone(const CHitZoneTemplate* row) const;

    // Repair work of the amount (minutes); see the repair system. True when
    // anything changed.
    bool Repair(float amount);
    // A hit of the damage on the zone as a whole.
    void TakeZoneHit(float damage);
    // A hit of the damage at one of its hit zones; false when refused.
    bool TakeHitAt(RepairHitZone* hitZone, float damage);
    // Its hit zone nearest to the point among those with a volume (and
    // health above 0 when asked); null without one.
    RepairHitZone* NearestHitZone(const qlr::Vector3& point, bool healthy) const;
    // The repair delay: started after every hit, cleared by a rise of
    // health.
    void StartDelay();
    void ClearDelay();
    // The delay timer runs down by d minutes; at 0 the delay ends.
    void RunDelay(float d);
    // Leaves the active list (the repair system's count of it).
    void Deactivate() { m_flags &= ~FlagActive; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // What a save restores (the hit zones are added by the reader).
    void Restore(std::uint32_t flags, float health, float delayTimer, float progress, int priority,
                 int defaultPriority);
    RepairHitZone* AddRestoredHitZone(const CHitZoneTemplate* row);
    void ReleaseHitZones();

private:
    RepairOwner* Owner() const;
    void AfterHealthChange(float old, bool announce);
    void CompleteRepair();
    void MarkChanged();

    std::vector<std::unique_ptr<RepairHitZone>> m_hitZones;
    RepairSystem* m_system;
    const CRepairZoneTemplate* m_row;
    std::uint32_t m_flags = FlagRepairsEnabled;
    float m_health = 1.0f;
    float m_progress = 0.0f;
    float m_delayTimer = 0.0f;
    int m_priority = 0;
    int m_defaultPriority = 0;
};
