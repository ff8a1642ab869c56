// One hit zone of a repair zone (one HitZone row): its position, its
// flags (0x1 and 0x8 while intact, 0x800 when the zone made its component
// and owns it), the component entity shown, damaged and rebuilt with it,
// its hit volume (a sphere around the component in the carrier's frame,
// a target of the carrier's AI; none on a network client), its health and
// its damage effect (fire and smoke particles shown below the thresholds
// of their definition).
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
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
    ~RepairHitZone();
    RepairHitZone(const RepairHitZone&) = delete;
    RepairHitZone& operator=(const RepairHitZone&) = delete;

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
    // component) and arms it as the AI's target (registered the first
    // time); a hit zone at health 0 or less is knocked out at once.
    void BuildVolume(RepairOwner* owner);
    // The volume dropped and disarmed.
    void DropVolume(RepairOwner* owner);
    // The AI's number of its volume (-1: not registered). Forgotten when
    // the AI's targets are made anew.
    int GetAIVolume() const { return m_aiVolume; }
    void ForgetAIVolume() { m_aiVolume = -1; }

    // Health = value, passed on to the component; with announce the damage
    // effect shows fire or smoke below their thresholds, and its particles
    // go otherwise. A fall from above 0 to 0 or less knocks a hit zone with
    // a volume out at its origin.
    void SetHealth(RepairOwner* owner, float value, bool announce = false);
    // Health falls by the amount (not below 0), the effect showing fire and
    // smoke below their thresholds; at 0 the hit zone is knocked out at its
    // volume's origin, else at its stored position.
    void TakeLoss(RepairOwner* owner, float amount);
    // The component dropped at the point (at the effect's bone when there is
    // an effect) and detached; intact and armed cleared. Once: a hit zone
    // already knocked out stays where it fell.
    void KnockOut(RepairOwner* owner, const qlr::Vector3& at);
    // After a repair: the volume re-armed, a knocked-out component attached
    // again, the effect's particles gone, the flags back to intact and
    // armed (ownership kept).
    void Rebuild(RepairOwner* owner);

    // The damage effect (null: none); a new one takes the place of the old.
    game::DamageParticleAnchor* GetEffect() const { return m_effect.get(); }
    void SetEffect(std::unique_ptr<game::DamageParticleAnchor> effect);
    // The effect's particle advanced by the time slice (one played out is
    // let go); one that played when the game was saved starts again as the
    // health asks.
    void RefreshEffect(RepairOwner* owner, float timeSlice);
    // The component shown (its volume re-armed when its health is above 0)
    // or hidden.
    void Show(RepairOwner* owner, bool visible);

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
    int m_aiVolume = -1;
    qlr::Vector3 m_aiOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_aiRadius = 0.0f;
    std::unique_ptr<game::DamageParticleAnchor> m_effect;

    // Fire or smoke as the health asks when shown, else no particles.
    void UpdateEffect(RepairOwner* owner, bool show);
};
