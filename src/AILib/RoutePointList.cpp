#include "AILib/RoutePointList.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "AILib/Object.h"

namespace {

qlr::Vector3 RouteFlat(const qlr::Vector3& v)
{
    return qlr::Vector3(v.x, v.y, 0.0f);
}

} // namespace

RoutePointList::RoutePointList(Object* follower, std::vector<qlr::Vector3> points)
    : m_follower(follower), m_points(std::move(points))
{
}

qlr::Vector3 RoutePointList::ClosestPointAhead(const qlr::Vector3& target, float& distance, int fromIndex,
                                               float maxLength) const
{
    if (!m_follower || m_points.empty())
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    const qlr::Vector3 goal = RouteFlat(target);
    if (m_points.size() == 1) {
        distance = (RouteFlat(m_points[0]) - goal).Length();
        return m_points[0];
    }
    qlr::Vector3 current;
    m_follower->GetNavPoint(current);
    current = RouteFlat(current);
    qlr::Vector3 best = current;
    float bestSq = (current - goal).LengthSquared();
    float covered = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(fromIndex < 0 ? 0 : fromIndex + 1); i < m_points.size(); ++i) {
        if (covered > maxLength - 4.0f)
            break;
        qlr::Vector3 next = RouteFlat(m_points[i]);
        const qlr::Vector3 step = next - current;
        const float length = step.Length();
        if (covered + length > maxLength && length > 0.0f)
            next = current + step * ((maxLength - covered) / length);
        const qlr::Vector3 run = next - current;
        const float runSq = run.LengthSquared();
        float t = runSq > 0.0f ? qlr::Vector3::Dot(goal - current, run) / runSq : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const qlr::Vector3 nearest = current + run * t;
        if (const float sq = (nearest - goal).LengthSquared(); sq < bestSq) {
            bestSq = sq;
            best = nearest;
        }
        covered += std::sqrt(runSq);
        current = next;
    }
    distance = std::sqrt(bestSq);
    return best;
}
