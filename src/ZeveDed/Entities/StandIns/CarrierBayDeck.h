// The carrier's bays until the carrier lands: its bay host's set (made as a
// carrier's), the launch point of a bay, the approach point (its own
// position raised by 1600 for a disabled bay), the tick that moves the
// doors and steps the bays with the carrier's heading, and the units its
// bay slots hold (a slot is the one the unit's record has among its side's
// assemblies).
#pragma once

#include <map>

#include "ZeveDed/Entities/TrackingLink.h"
#include "math/qlr_vector.h"

namespace game {

class InteractiveEntity;

class CarrierBayDeck {
public:
    static qlr::Vector3 LaunchPoint(InteractiveEntity& carrier, int index, bool raised);
    static qlr::Vector3 ApproachPoint(InteractiveEntity& carrier, int index);
    static void Tick(InteractiveEntity& carrier, float dt);

    // Puts the unit back into the slot, out of any other slot it held, and
    // raises the carrier-unit event "created" for it unless a saved game
    // loads or a world's activation runs. Nothing for slot -1, no unit, the
    // carrier itself or a ship (a carrier's or a barque's record), which no
    // bay holds.
    void TakeUnit(InteractiveEntity& carrier, int slot, InteractiveEntity* unit);
    // The unit the slot holds; null for an empty slot or a unit that went.
    InteractiveEntity* GetUnit(int slot) const;

private:
    std::map<int, TrackingRef<InteractiveEntity>> m_slots;
};

} // namespace game
