#include "ZeveDed/Entities/Actions/CarrierLandAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"

namespace game {

void CarrierLandAction::OnAdded()
{
    if (!m_agent)
        return;
    const ActionAgent::UnitKind kind = m_agent->GetUnitKind();
    if (kind == ActionAgent::OtherUnit || !m_agent->HasStrategyRecord()) {
        m_failed = true;
        return;
    }
    m_asRizir = kind == ActionAgent::RizirUnit;
    m_token = TakeToken();
    m_agent->RegisterToken(m_token);
    ComputeLandingPoint();
}

void CarrierLandAction::ComputeLandingPoint()
{
    qlr::Vector3 point(0.0f, 0.0f, 0.0f), axis(0.0f, 0.0f, 0.0f);
    int slot = 0;
    if (!m_agent->GetLandingSlot(point, slot, axis)) {
        m_failed = true;
        return;
    }
    if (!m_asRizir) {
        const float along = (slot == 5 || slot == 7) ? kRoriduOffset : -kRoriduOffset;
        point = qlr::Vector3(point.x + axis.x * along, point.y + axis.y * along, point.z + axis.z * along);
    }
    m_landing = point;
}

bool CarrierLandAction::IsDone()
{
    if (!m_agent || !m_agent->GetEntity() || m_failed || !m_agent->HasCarrier())
        return true;
    return m_agent->IsDocked();
}

void CarrierLandAction::Update(float)
{
    if (!m_agent || m_failed || m_token == NO_TOKEN)
        return;
    if (!m_agent->IsTokenDone(m_token)) {
        ComputeLandingPoint();
        m_agent->SetDestination(m_landing, m_token);
        m_agent->EnableMovement();
        return;
    }
    m_agent->RemoveToken(m_token);
    m_token = NO_TOKEN;
    if (m_agent->HasCarrier())
        m_agent->PostTakeIn(this);
    m_failed = true;
}

void CarrierLandAction::Stop()
{
    if (m_agent && m_token != NO_TOKEN)
        m_agent->RemoveToken(m_token);
    m_token = NO_TOKEN;
    AgentAction::Stop();
}

void CarrierLandAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteBool(m_asRizir);
    out.WriteBool(m_failed);
    out.WriteVector3(m_landing);
    out.WriteUInt32(m_token);
}

void CarrierLandAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    m_asRizir = in.ReadBool();
    m_failed = in.ReadBool();
    in.ReadVector3(m_landing);
    m_token = in.ReadUInt32();
}

bool CarrierLandAction::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    return CollectRoute(points, m_landing);
}

qlr::Vector3 CarrierLandAction::GetDestination()
{
    return IsDone() ? qlr::Vector3(0.0f, 0.0f, 0.0f) : m_landing;
}

} // namespace game
