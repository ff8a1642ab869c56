// What a unit action from a peer does once the session has read it whole
// and checked its player and unit: the player's selection and deselection,
// the unit's control value, part value and part item, the carrier's
// assembly deploy, the unit's post to the game and the assembly's state
// record. The session carries out the dock request itself and then tells
// the receiver of every action it accepted, the dock request included. The
// players, units and carriers implement it as they land; Get answers the
// one chosen for the process.
#pragma once

#include <cstdint>

class UnitActionReceiver {
public:
    virtual ~UnitActionReceiver() = default;

    // The receiver the game's set-up chose (ChooseGameParts).
    static UnitActionReceiver& Get();
    static void Choose(UnitActionReceiver* receiver);

    // kind 1 to 9; the acting player's number; the unit's ID (0 none); the
    // index, flag and value fields of the kinds that carry them (0 else).
    virtual void Act(unsigned kind, unsigned player, std::uint32_t unit, unsigned index, unsigned flag,
                     float value) = 0;
};
