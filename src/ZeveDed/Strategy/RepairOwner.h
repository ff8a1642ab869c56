// What a repair system asks of the carrier it keeps: the carrier's script
// instance (the receiver of the zones' events, and the owner a save names),
// whether its player is the local one (the zones then use their player-side
// columns), the carrier's health, the fuel of its player's carrier storage,
// the carrier's zone by index (index 9 is the repair system's own zone),
// its announcements and its reaction to a destroyed zone, the session's
// network and loading state, and the component entities of the hit zones
// (made, damaged, dropped and restored) with their hit volumes, and where
// its frame and bones lie for the debug drawing; the hit volumes as targets
// of the carrier's AI, and the hit zones' damage particles.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

namespace game {
class DamageParticleAnchor;
} // namespace game

class InteractiveRepairZone;
class RepairHitZone;

class RepairOwner {
public:
    // The carrier's zone index of the repair system's own zone.
    static constexpr int RepairSystemZoneIndex = 9;
    // Announcement codes.
    static constexpr int AnnounceDestroyed = 55;
    static constexpr int AnnounceDamaged = 56;
    static constexpr int AnnounceRepaired = 58;

    virtual ~RepairOwner() = default;

    virtual qlr::Instance* GetRepairInstance() = 0;
    virtual bool IsLocalSide() const = 0;
    virtual float GetCarrierHealth() const = 0;
    virtual void SetCarrierHealth(float health) = 0;
    // Takes the amount from the carrier storage's fuel; false (nothing
    // taken) when the fuel cannot pay it or there is no storage.
    virtual bool PayFuel(float amount) = 0;
    // The carrier's zone of the index 0 to 9 (null without one).
    virtual InteractiveRepairZone* GetLocalRepairZone(int index) = 0;
    virtual void Announce(int code, const InteractiveRepairZone& zone) = 0;
    virtual void OnZoneDestroyed(const InteractiveRepairZone& zone) = 0;
    virtual bool IsClient() const = 0;
    virtual bool IsLoadingGame() const = 0;

    // A component entity of the template made as the carrier's child and
    // shown (null when none can be made).
    virtual qlr::Entity* CreateComponent(int componentId) = 0;
    // An owned component deleted.
    virtual void DeleteComponent(qlr::Entity* component) = 0;
    virtual void SetComponentHealth(qlr::Entity* component, float health) = 0;
    // A knocked-out component dropped at the point of the carrier's frame
    // and detached; a rebuilt one attached again.
    virtual void DropComponent(qlr::Entity* component, const qlr::Vector3& at) = 0;
    virtual void RestoreComponent(qlr::Entity* component) = 0;
    // The hit volume of the hit zone's component in the carrier's frame:
    // false when the component has no visual object to measure.
    virtual bool MeasureHitVolume(const RepairHitZone& hitZone, qlr::Vector3& origin, float& radius) = 0;
    // Shown with its carrier (visibility flags set) or hidden.
    virtual void SetComponentVisible(qlr::Entity*, bool) {}
    // A hit volume (origin in the carrier's frame) as a target of the
    // carrier's AI under the name: its number there, -1 without an AI.
    // A number is armed (a target the AI may choose) or disarmed.
    virtual int RegisterHitVolume(const char*, const qlr::Vector3&, float) { return -1; }
    virtual void ArmHitVolume(int, bool) {}
    // The damage effect's particle started as the health asks (fire, else
    // smoke) at its bone; and where that bone lies in the carrier's frame
    // (false: the effect has none).
    virtual void ShowDamageEffect(game::DamageParticleAnchor&, bool, bool) {}
    virtual bool GetEffectPosition(const game::DamageParticleAnchor&, qlr::Vector3&) const { return false; }

    // For the debug drawing: a point of the carrier's frame in the world,
    // an offset turned as the carrier is, and the world position of a bone
    // of the carrier's skeleton (false for a name it does not know).
    virtual qlr::Vector3 ToWorld(const qlr::Vector3& local) const = 0;
    virtual qlr::Vector3 TurnToCarrier(const qlr::Vector3& offset) const = 0;
    virtual bool FindBone(const char* name, qlr::Vector3& world) const = 0;
};
