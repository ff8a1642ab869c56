#include "ZeveDed/Entities/Actions/RizirGrabAction.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

float RizirGrabAction::SpeedFactorAt(float distance)
{
    return distance < kSlowDistance ? std::max(distance / kSlowDistance * 0.2f, 0.08f) : 1.0f;
}

bool RizirGrabAction::IsDone()
{
    return !m_target || !m_agent || m_agent->GetHookedCargo() == m_target.Get();
}

void RizirGrabAction::Update(float)
{
    ReferenceAnchor* cargo = m_target.Get();
    if (!m_agent || !cargo)
        return;
    const qlr::Vector3 target = m_agent->GetTargetPosition(cargo);
    const qlr::Vector3 self = m_agent->GetPosition();
    m_agent->SetDestination(target, NO_TOKEN);
    m_agent->EnableMovement();
    // The distance over the ground; the heights are compared apart.
    const float distance = std::hypot(target.x - self.x, target.y - self.y);
    if (distance < kSlowDistance) {
        m_agent->SetSpeedFactor(SpeedFactorAt(distance));
        if (distance < kGrabDistance && std::fabs(target.z - self.z) < kGrabHeight)
            m_agent->GrabCargoInstant(cargo);
    }
}

void RizirGrabAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_INSTANCE, m_target);
}

void RizirGrabAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_INSTANCE, m_target);
}

bool RizirGrabAction::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    if (!m_agent)
        return false;
    const size_t before = points.size();
    if (IsRunning())
        m_agent->AppendPath(points);
    else if (m_target)
        points.push_back(m_agent->GetTargetPosition(m_target.Get()));
    return points.size() > before;
}

qlr::Vector3 RizirGrabAction::GetDestination()
{
    return m_agent && m_target ? m_agent->GetTargetPosition(m_target.Get()) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace game
