// What the carrier asks of the game beyond the entity root: its owner's
// movement input (the four movement bits of the owner's input entry),
// whether the owner allows the carrier to be steered by hand, whether the
// carrier is its owner's current unit, whether the owner's carrier storage
// holds an item, the camera's shake, the zones of a carrier whose record
// keeps no repair system of its own (the health of the first zone of a
// kind, a hit on it, and the carrier's death, which ends repairs and
// empties every zone), and the owner's refresh of its current unit. The
// real parts implement it; Get answers the one chosen for the process.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class GameEntity;
class UnitOwner;

class CarrierServices {
public:
    // The movement bits of an input entry.
    static constexpr unsigned MoveLeft = 0x1;     // C
    static constexpr unsigned MoveRight = 0x2;    // D
    static constexpr unsigned MoveForward = 0x4;  // A
    static constexpr unsigned MoveBackward = 0x8; // B

    virtual ~CarrierServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static CarrierServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(CarrierServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(CarrierServices* services);

    // The movement bits of the owner's input entry (0 without an owner).
    virtual unsigned GetMovementBits(const UnitOwner* owner) = 0;
    // The owner lets its carrier be steered by hand.
    virtual bool IsCarrierManualEnabled(const UnitOwner* owner) = 0;
    // The entity is the owner's current unit.
    virtual bool IsCurrentUnit(const UnitOwner* owner, const GameEntity* entity) = 0;
    // The owner's carrier storage holds an item of the template.
    virtual bool StorageHolds(const UnitOwner* owner, int templateId) = 0;
    // The player's camera shakes (strength, duration, frequency, a second
    // strength, kind).
    virtual void ShakeCamera(float strength, float duration, float frequency, float strength2, int kind) = 0;

    // The carrier's repair system: whether there is one; the health of the
    // first zone of the kind (false without the system or the zone); a hit
    // on that zone at a point of the carrier's frame; repairs ended and
    // every zone at health 0.
    virtual bool HasRepairSystem(const GameEntity* carrier) = 0;
    virtual bool GetZoneHealth(const GameEntity* carrier, int kind, float& health) = 0;
    virtual void HitZone(GameEntity* carrier, int kind, const qlr::Vector3& localPoint, float damage) = 0;
    virtual void DestroyZones(GameEntity* carrier) = 0;

    // The owner's current unit is read again (its weapon position changed).
    virtual void RefreshCurrentUnit(UnitOwner* owner) = 0;
};

} // namespace game
