#include "ZeveDed/Entities/Actions/ReplenishAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

void ReplenishAction::OnAdded()
{
    if (!m_agent)
        return;
    m_agentEntity.Set(m_agent->GetEntity());
    const int flags = m_target ? m_agent->GetSupplyFlags(m_target.Get()) : -1;
    if (flags >= 0 && (flags & 1))
        m_supplyKind = 2;
    else if (flags >= 0 && (flags & 2))
        m_supplyKind = 1;
    else if (flags >= 0 && (flags & 4))
        m_supplyKind = 0;
    else
        m_target.Reset();
    TakeAndRegisterToken();
}

bool ReplenishAction::IsDone()
{
    if (!m_target || !m_agent || m_agent->GetState(m_target.Get()) != 2)
        return true;
    if (m_done && !m_agent->IsInService()) {
        m_agent->ReleaseServed(m_target.Get());
        return true;
    }
    switch (m_supplyKind) {
    case 1:
        return m_agent->GetSecondSupplyLevel() >= 1.0f;
    case 2:
        return m_agent->GetHealth() >= 1.0f;
    default:
        return m_agent->GetEquipmentFill() >= 1.0f;
    }
}

void ReplenishAction::Stop()
{
    SuppressMotion(false);
    DropTokenUnlessDone();
    AgentAction::Stop();
}

qlr::Vector3 ReplenishAction::GetApproachPoint()
{
    return m_agent && m_target ? m_agent->GetApproachPosition(m_target.Get()) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void ReplenishAction::FinalAct()
{
    if (m_target)
        m_agent->StartServing(m_target.Get());
    SuppressMotion(true);
}

void ReplenishAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_INSTANCE, m_target);
    WriteTarget(out, TAG_INSTANCE, m_agentEntity);
    out.WriteUInt32(m_token);
    out.WriteUInt32(m_done);
    out.WriteUInt32(m_supplyKind);
}

void ReplenishAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_INSTANCE, m_target);
    ReadTarget(in, TAG_INSTANCE, m_agentEntity);
    m_token = in.ReadUInt32();
    m_done = in.ReadUInt32();
    m_supplyKind = in.ReadUInt32();
}

} // namespace game
