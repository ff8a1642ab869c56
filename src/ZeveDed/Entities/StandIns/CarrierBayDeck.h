// The carrier's bays until the carrier lands: its bay host's set (made as a
// carrier's), the launch point of a bay, the approach point (its own
// position raised by 1600 for a disabled bay), and the tick that moves the
// doors and steps the bays with the carrier's heading.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class InteractiveEntity;

class CarrierBayDeck {
public:
    static qlr::Vector3 LaunchPoint(InteractiveEntity& carrier, int index, bool raised);
    static qlr::Vector3 ApproachPoint(InteractiveEntity& carrier, int index);
    static void Tick(InteractiveEntity& carrier, float dt);
};

} // namespace game
