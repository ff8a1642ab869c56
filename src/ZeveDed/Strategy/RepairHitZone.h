// One hit zone of a repair zone (one HitZone row): its position, its
// flags (0x1 and 0x8 while intact, 0x800 when the zone made its component
// and owns it), the component entity shown, damaged and rebuilt with it,
// its hit volume (a sphere around the component in the carrier's frame;
// none on a network client) and its health.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

struct CHitZoneTemplate;
class InteractiveRepairZone;
class RepairOwner;

class RepairHitZone {
public:
    static constexpr std::uint32_t FlagIntact = 0x1;
    static constexpr std::uint32_t FlagArmed = 0x8;
    static constexpr std::uint32_t FlagOwnsComponent = 0x800;
    static constexpr std::uint32_t StartFlags = FlagIntact | FlagArmed;

    RepairHitZone(InteractiveRepairZone* zone, const CHitZoneTemplate* row, float health);

    InteractiveRepairZone* GetZone() const { return m_zone; }
    const CHitZoneTemplate* GetRow() const { return m_row; }
    // The ID of its HitZone row; -1 without one.
    int GetRowId() const;
    float GetHealth() const { return m_health; }
    std::uint32_t GetFlags() const { return m_flags; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    qlr::Entity* GetComponent() const { return m_component.Get(); }

    bool HasVolume() const { return m_hasVolume; }
    const qlr::Vector3& GetVolumeOrigin() const { return m_volumeOrigin; }
    float GetVolumeRadius() const { return m_volumeRadius; }
    float DistanceTo(const qlr::Vector3& point) const;
    // Measures the component's volume (none on a client or without a
    // component); a hit zone at health 0 or less is knocked out at once.
    void BuildVolume(RepairOwner* owner);
    void DropVolume() { m_hasVolume = false; }

    // Health = value, passed on to the component; a fall from above 0 to
    // 0 or less knocks a hit zone with a volume out at its origin.
    void SetHealth(RepairOwner* owner, float value);
    // Health falls by the amount (not below 0); at 0 the hit zone is
    // knocked out at its volume's origin, else at its stored position.
    void TakeLoss(RepairOwner* owner, float amount);
    // The component dropped at the point and detached; intact and armed
    // cleared. Once: a hit zone already knocked out stays where it fell.
    void KnockOut(RepairOwner* owner, const qlr::Vector3& at);
    // After a repair: the volume re-armed, a knocked-out component attached
    // again, the flags back to intact and armed (ownership kept).
    void Rebuild(RepairOwner* owner);

    // A component given to the hit zone (owned when the zone made it).
    void SetComponent(RepairOwner* owner, qlr::Entity* component, bool owned);
    // The component let go of (deleted when owned).
    void ReleaseComponent(RepairOwner* owner);

    // What a save restores.
    void Restore(std::uint32_t flags, float health, const qlr::Vector3& position, qlr::Entity* component);

private:
    InteractiveRepairZone* m_zone;
    const CHitZoneTemplate* m_row;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::uint32_t m_flags = StartFlags;
    qlr::EntityRef m_component;
    bool m_hasVolume = false;
    qlr::Vector3 m_volumeOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_volumeRadius = 0.0f;
    float m_health;
};
