#include "AILib/AISensor.h"

#include "AILib/Object.h"

namespace tideai {

int AISensor::GetTargetZones(const Object* target, std::vector<int>&) const
{
    return target ? target->GetTargeting().GetDefaultHitZone() : -1;
}

} // namespace tideai
