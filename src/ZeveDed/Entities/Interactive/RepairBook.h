// What the damage of an interactive entity asks of the repair system that
// keeps the integrity of its parts (the carrier's): it books the damage of
// a hit on a part zone and answers the integrity its zones have left.
#pragma once

namespace game {

class InteractiveEntity;
struct HitRecord;

class RepairBook {
public:
    virtual ~RepairBook() = default;
    virtual void TakePartDamage(InteractiveEntity* entity, float amount, const HitRecord& hit, int zone) = 0;
    // The sum of the zones' health; 0 when nothing is left.
    virtual float GetIntegrity() const = 0;
};

} // namespace game
