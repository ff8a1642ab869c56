#include "ZeveDed/AI/WorldRoutePoints.h"

#include "AILib/AIRoutePoint.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace game {

const AIRoutePoint* WorldRoutePoints::FindRoutePoint(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    return dynamic_cast<const AIRoutePoint*>(m_world.FindNamedEntity(qlr::CStr(name)));
}

} // namespace game
