// What a projectile asks of the weapon that launched it: the spread the
// weapon shoots with against a target entity (none: no target), the
// seconds its shot takes to reach a point, and how far it reaches (world
// units). The weapons implement it; a
// projectile whose launching part does not is treated as having no weapon
// to ask.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class GameEntity;

class ProjectileLauncher {
public:
    virtual float GetSpreadFor(GameEntity* target) = 0;
    virtual float GetTimeToHit(const qlr::Vector3& position) = 0;
    virtual float GetRange() const = 0;

protected:
    ~ProjectileLauncher() = default;
};

} // namespace game
