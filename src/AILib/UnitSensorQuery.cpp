#include "AILib/UnitSensorQuery.h"

namespace tideai {

bool UnitSensorQuery::Collect(Object* candidate)
{
    m_results.push_back(candidate);
    return true;
}

} // namespace tideai
