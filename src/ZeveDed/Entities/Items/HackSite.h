// What a hacking capsule asks of the building it hacks: to accept a
// capture by a unit for a player with an item, and the offsets of the
// point its beam aims at along the three axes of the building's activator.
// The buildings implement it.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class HackSite {
public:
    // True when the building takes up the capture.
    virtual bool AcceptCapture(qlr::Instance* unit, qlr::Instance* player, int itemId) = 0;
    // The Building row's AX, AY and AZ; zero without a row.
    virtual qlr::Vector3 GetHackOffsets() const = 0;

protected:
    ~HackSite() = default;
};

} // namespace game
