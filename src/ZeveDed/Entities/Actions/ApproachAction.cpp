#include "ZeveDed/Entities/Actions/ApproachAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"

namespace game {

void ApproachAction::TakeAndRegisterToken()
{
    m_token = TakeToken();
    if (m_agent)
        m_agent->RegisterToken(m_token);
}

void ApproachAction::DropTokenUnlessDone()
{
    if (!m_done && m_token != NO_TOKEN && m_agent)
        m_agent->RemoveToken(m_token);
}

void ApproachAction::Update(float)
{
    if (m_done || !m_agent)
        return;
    if (m_token != NO_TOKEN && m_agent->IsTokenDone(m_token)) {
        m_agent->RemoveToken(m_token);
        m_done = 1;
        FinalAct();
        return;
    }
    m_agent->SetDestination(GetApproachPoint(), m_token);
    m_agent->EnableMovement();
}

bool ApproachAction::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    return CollectRoute(points, GetApproachPoint());
}

qlr::Vector3 ApproachAction::GetDestination()
{
    return IsDone() ? qlr::Vector3(0.0f, 0.0f, 0.0f) : GetApproachPoint();
}

} // namespace game
