#include "AILib/UnitAI/MoveTarget.h"

#include <cmath>

namespace {

bool IsEmptyPoint(const qlr::Vector3& p, float below)
{
    return std::fabs(p.x) < below && std::fabs(p.y) < below && std::fabs(p.z) < below;
}

} // namespace

void MoveTarget::Reset()
{
    ControlInput::Reset();
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    m_mode = kModeNone;
    m_targetObject.Reset();
    m_point = zero;
    m_waypoints.Clear();
    m_orientation = zero;
    m_lookAtPoint = zero;
    m_speed = 1.0f;
    m_actionCentre = zero;
    m_actionRadius = 0.0f;
    m_flags = kFlagUsePath;
    m_moveId = -1;
    m_behaviour = 0;
    m_rangeHint = -1.0f;
}

bool MoveTarget::IsEmpty() const
{
    if (m_mode == kModeNone)
        return !m_targetObject;
    return IsEmptyPoint(m_point, kEmptyPoint);
}

void MoveTarget::SetPoint(const qlr::Vector3& p)
{
    m_mode = kModePoint;
    m_point = p;
    m_targetObject.Reset();
}

void MoveTarget::SetUsePath(bool use)
{
    m_flags = static_cast<std::uint8_t>(use ? (m_flags | kFlagUsePath) : (m_flags & ~kFlagUsePath));
}

void MoveTarget::SetDamaged(bool damaged)
{
    m_flags = static_cast<std::uint8_t>(damaged ? (m_flags | kFlagDamaged) : (m_flags & ~kFlagDamaged));
}

bool MoveTarget::IsInActionArea(const qlr::Vector3& position) const
{
    if (m_actionCentre.x == 0.0f && m_actionCentre.y == 0.0f && m_actionCentre.z == 0.0f)
        return true;
    const float dx = position.x - m_actionCentre.x;
    const float dy = position.y - m_actionCentre.y;
    return dx * dx + dy * dy <= m_actionRadius * m_actionRadius;
}

void MoveTarget::SetOrientation(const qlr::Vector3& orientation)
{
    m_orientation = orientation;
    m_lookAtPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void MoveTarget::SetLookAtPoint(const qlr::Vector3& point)
{
    m_lookAtPoint = point;
    m_orientation = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool MoveTarget::AppendWaypoints(const qlr::Array<qlr::Vector3>& points)
{
    const qlr::uint old = m_waypoints.Count();
    const qlr::uint added = points.Count();
    if (m_waypoints.Capacity() <= old + added && !m_waypoints.SetCapacity(2 * (old + added) + 2))
        return false;
    for (const qlr::Vector3& point : points)
        m_waypoints.Insert(point);
    return true;
}
