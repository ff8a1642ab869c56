#include "ZeveDed/Entities/StandIns/StrategyObject.h"

void StrategyObject::SetTargetPosition(const qlr::Vector2& point)
{
    if (!m_path.empty() && qlr::Vector2::DistanceSq(m_path.back(), point) <= 0.001f * 0.001f)
        return;
    m_path.push_back(point);
}
