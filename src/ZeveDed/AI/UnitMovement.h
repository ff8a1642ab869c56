// Stopping a unit: the unit's own stop (InteractiveEntity::OnUnitStop),
// then its AI object's follow component is reset (no target, no path, not
// running). A unit without an AI object only stops.
#pragma once

namespace game {

class InteractiveEntity;

class UnitMovement {
public:
    static void StopMovement(InteractiveEntity& unit);
};

} // namespace game
