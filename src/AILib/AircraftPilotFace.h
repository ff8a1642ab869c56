// What the aircraft motion controller and the flight pilots ask of the
// aircraft unit they fly: whether it is a Rizir, whether its flight
// controller may choose the altitude, the unit's own translation, its AI
// weapons in list order (not owned), and the carrier of the unit's player
// with that player's carrier telemetry range. The aircraft units implement
// it; it outlives the pilots, which the unit's AI object owns.
#pragma once

#include <cstddef>

#include "math/qlr_vector.h"

class AIWeapon;

class AircraftPilotFace {
public:
    virtual bool IsRizir() const = 0;
    virtual bool AutoAdjustsFlightLevel() const = 0;
    virtual qlr::Vector3 GetPilotTranslation() const = 0;
    virtual std::size_t GetPilotWeaponCount() const = 0;
    // Null past the end.
    virtual const AIWeapon* GetPilotWeapon(std::size_t index) const = 0;
    // False when the unit's player has no carrier; else the carrier's
    // translation and the player's carrier telemetry range.
    virtual bool GetPilotCarrier(qlr::Vector3& translation, float& telemetryRange) const = 0;

protected:
    ~AircraftPilotFace() = default;
};
