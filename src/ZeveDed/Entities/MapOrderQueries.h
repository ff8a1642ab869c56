// What the strategic map's pointer and orders ask of the entities and their
// unit records beyond what the entity classes answer themselves: a
// building's three target tests against a unit and the flag word of the
// object attached to it, an entity's pointer test, the pairing test of two
// units' records, a unit's busy test and whether its record accepts a map
// point as its target, and whether a unit can be taken aboard another one or
// into its hangar. The game object chooses the one in use.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace game {

class EntityBasic;
class GameEntity;

class MapOrderQueries {
public:
    virtual ~MapOrderQueries() = default;

    // The building's first, second or third target test (which: 1 to 3)
    // against the unit.
    virtual bool BuildingTargetTest(GameEntity* building, GameEntity* unit, int which) = 0;
    // The flag word of the object the building holds attached; false when
    // it holds none.
    virtual bool GetAttachedObjectFlags(GameEntity* building, std::uint32_t& flags) = 0;
    virtual bool PassesPointerTest(GameEntity* entity) = 0;
    virtual bool RecordsPair(const EntityBasic* first, const EntityBasic* second) = 0;
    virtual bool IsBusy(GameEntity* unit) = 0;
    virtual bool AcceptsTarget(GameEntity* unit, const qlr::Vector3& point) = 0;
    // Any of the host's three boarding checks takes the unit aboard.
    virtual bool CanTakeAboard(GameEntity* host, GameEntity* unit) = 0;
    // The host has a hangar that takes the unit.
    virtual bool HangarTakes(GameEntity* host, GameEntity* unit) = 0;
};

} // namespace game
