#include "ZeveDed/Entities/Actions/HelpAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

void HelpAction::Update(float)
{
    if (!m_agent || !m_target || !m_agent->IsStateReady())
        return;
    const std::vector<qlr::Vector3> positions = m_agent->GetHelpPositions(m_target.Get(), kHelpRange);
    qlr::Vector3 chosen(0.0f, 0.0f, 0.0f);
    if (positions.empty() || !m_agent->ChooseHelpPosition(positions, chosen)) {
        m_failed = 1;
        return;
    }
    m_agent->SetAttackPoint(chosen);
}

void HelpAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_AIOBJECT, m_target);
}

void HelpAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_AIOBJECT, m_target);
}

bool HelpAction::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    if (IsDone() || !m_agent)
        return false;
    points.push_back(m_agent->GetTargetPosition(m_target.Get()));
    return true;
}

qlr::Vector3 HelpAction::GetDestination()
{
    return IsDone() || !m_agent ? qlr::Vector3(0.0f, 0.0f, 0.0f) : m_agent->GetTargetPosition(m_target.Get());
}

} // namespace game
