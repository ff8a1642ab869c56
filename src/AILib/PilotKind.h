// The motion modifiers a unit's pilot chain is built from, and the kinds
// of unit that have a chain.
#pragma once

#include <cstdint>

enum class PilotKind : std::uint8_t {
    // The shared steering modifiers, made by the chain itself.
    PathSteering,
    AvoidanceSteering,
    // The pilots, made by the unit (PilotMaker).
    RoriduYield,
    RoriduDrive,
    CruiseAltitude,
    FlightLookAhead,
    RizirApproach,
    CharacterFacing,
    CharacterAnimation,
};

enum class PilotedUnit : std::uint8_t {
    Roridu,
    Drone,
    Rizir,
    Character,
};
