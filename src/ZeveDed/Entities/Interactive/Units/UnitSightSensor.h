// A unit's own search around it: the AI objects of units, command centres
// and rockets (UnitSensorFilter) within the unit's sight range as the unit
// tells it at each pass (so weapons fitted later widen it), measured in the
// x-y plane, or in three dimensions for flying units. The sensor is kept
// by the unit's AI object's sensor table, which goes before the unit does.
#pragma once

#include "AILib/RangeSensor.h"

namespace game {

class InteractiveEntity;

class UnitSightSensor : public tideai::RangeSensor {
public:
    // The key units file it under in their table.
    static constexpr int kKey = 0;

    UnitSightSensor(Object* owner, InteractiveEntity& unit, bool threeD);

    float GetRange() const override;

private:
    InteractiveEntity& m_unit;
};

} // namespace game
