#include "AILib/TypeSensorQuery.h"

#include "AILib/Object.h"

namespace tideai {

bool TypeSensorQuery::Accept(Object* candidate)
{
    return candidate && candidate->GetType() == m_type;
}

} // namespace tideai
