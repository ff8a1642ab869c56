#include "AILib/LineOfSightFilter.h"

#include "AILib/LineOfSightWorld.h"

namespace tideai {

bool LineOfSightFilter::Accept(qlr::Entity* entity)
{
    return m_world.AcceptEntity(entity, m_first, m_second);
}

} // namespace tideai
