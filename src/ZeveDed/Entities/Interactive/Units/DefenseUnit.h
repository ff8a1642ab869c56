// The base of the fixed defences that stand on the islands: a vehicle
// without drive. Taking control of one points the player controller's view
// at it.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"

namespace game {

class DefenseUnit : public Vehicle {
public:
    // The view kind a defence unit is followed with.
    static constexpr int NetKind = 2;

    DefenseUnit(const qlr::Class* cls, const qlr::EntitySource* source) : Vehicle(cls, source) {}

    virtual int GetNetKind() const { return NetKind; }
    // The unit's own, then (on) the view follows the unit.
    using Unit::EnterControl;
    void EnterControl(bool on);
};

} // namespace game
