#include "ZeveDed/AI/NavObstacleBox.h"

namespace game {

bool NavObstacleBox::IsPointClear(const qlr::Vector3& point, const NavUnit*) const
{
    return point.x < m_box.min.x || point.x > m_box.max.x || point.y < m_box.min.y || point.y > m_box.max.y;
}

} // namespace game
