// A unit's combat solver as its handler drives it after the fight-group
// pass: told when the unit's equipment changed, asked where to go against
// the target's hit zone while the unit attacks, and reset when it has no
// target.
#pragma once

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class AICombatSolverFace {
public:
    virtual ~AICombatSolverFace() = default;

    virtual void OnUpdateEquipment() = 0;
    virtual void ResetTarget() = 0;
    virtual qlr::Vector3 Solve(Object* target, int hitZone) = 0;
};

} // namespace tideai
