// What the radar, its icons and the marker overlay ask of the game about
// the player's side and the entities they show: the player's current unit
// and the entity under direct control, positions, bounds and headings,
// radar ranges (the template's column, without a multiplier), the AI's
// knowledge and relations, the kinds the display tells apart, the lock
// candidate and target, the current weapon's reach and what the telemetry
// arc draws from. The game answers through its own object; the answers for
// a missing entity are the neutral ones (none, zero, false).
#pragma once

#include <cstdint>
#include <string>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
}

class HudRadarServices {
public:
    struct Bounds {
        qlr::Vector3 min{0.0f, 0.0f, 0.0f};
        qlr::Vector3 max{0.0f, 0.0f, 0.0f};
    };
    // What the telemetry arc is drawn from; valid is false when it draws
    // nothing (no controlled player or carrier, nothing under direct
    // control, or a control mode that allows neither Rizir nor Roridu).
    struct ArcState {
        bool valid = false;
        qlr::Vector2 centre{0.0f, 0.0f};
        // Radians.
        float heading = 0.0f;
        float radarRange = 0.0f;
        qlr::Vector2 carrier{0.0f, 0.0f};
        // The carrier's telemetry range as the player keeps it (x 100 for
        // world units).
        float telemetryRange = 0.0f;
        std::uint32_t playerColour = 0xFFFFFFFFu;
    };

    virtual ~HudRadarServices() = default;
    // A running game with a controlled player.
    virtual bool IsActive() const = 0;
    virtual bool IsMapShown() const = 0;
    virtual qlr::Entity* GetCurrentUnit() const = 0;
    virtual qlr::Entity* GetControlledEntity() const = 0;
    virtual qlr::Vector3 GetPosition(const qlr::Entity* entity) const = 0;
    virtual Bounds GetBounds(const qlr::Entity* entity) const = 0;
    // Degrees.
    virtual float GetHeading(const qlr::Entity* entity) const = 0;
    virtual float GetRadarRange(const qlr::Entity* entity) const = 0;
    virtual float GetHealth(const qlr::Entity* entity) const = 0;

    virtual bool HasAI(const qlr::Entity* entity) const = 0;
    // The watcher's AI already knows the entity's AI.
    virtual bool Tracks(const qlr::Entity* watcher, const qlr::Entity* entity) const = 0;
    // The AI relation test of the two, with the entity's own extra flag.
    virtual bool IsHostile(const qlr::Entity* watcher, const qlr::Entity* entity) const = 0;
    // The identity of the entity's owner player; -1 without one.
    virtual int GetOwnerId(const qlr::Entity* entity) const = 0;
    // The entity's owner is a side that is playing against the player.
    virtual bool IsActiveOpponent(const qlr::Entity* entity) const = 0;
    // -1 for anything that is not a building.
    virtual int GetBuildingState(const qlr::Entity* entity) const = 0;
    // Trait flag 2: not shown on the radar.
    virtual bool IsHiddenFromRadar(const qlr::Entity* entity) const = 0;
    // The entity has been sighted for the first time.
    virtual void OnSighted(qlr::Entity* entity) = 0;
    // The entity still holds its HUD marker.
    virtual bool HasHudMarker(const qlr::Entity* entity) const = 0;

    virtual bool IsCarrierUnit(const qlr::Entity* entity) const = 0;
    virtual bool IsNavalVehicle(const qlr::Entity* entity) const = 0;
    virtual bool IsCharacter(const qlr::Entity* entity) const = 0;
    virtual bool IsRizir(const qlr::Entity* entity) const = 0;
    // The carrier slot of the entity's record (0..10), -1 without one.
    virtual int GetCarrierSlot(const qlr::Entity* entity) const = 0;
    // The radar image of the entity's configuration; empty without one.
    virtual std::string GetRadarImage(const qlr::Entity* entity) const = 0;

    // The entity under the player's aim.
    virtual qlr::Entity* GetLockCandidate() const = 0;
    // The player's lock-on target, complete once the lock holds (phase 2)
    // and false while it is still being locked; null without one.
    virtual qlr::Entity* GetLockTarget(bool& complete) const = 0;
    // The entity lies within the reach of the player's current weapon
    // (only for weapons that report one).
    virtual bool IsWithinWeaponReach(const qlr::Entity* entity) const = 0;

    virtual ArcState GetArcState() const = 0;
};
