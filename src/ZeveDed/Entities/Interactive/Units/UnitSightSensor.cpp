#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"

#include <memory>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSensorFilter.h"

namespace game {

UnitSightSensor::UnitSightSensor(Object* owner, InteractiveEntity& unit, bool threeD)
    : RangeSensor(owner, 0.0f, std::make_unique<UnitSensorFilter>(), threeD), m_unit(unit)
{
}

float UnitSightSensor::GetRange() const
{
    return m_unit.GetAISightRange();
}

} // namespace game
