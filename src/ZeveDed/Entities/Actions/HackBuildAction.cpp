#include "ZeveDed/Entities/Actions/HackBuildAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

void HackBuildAction::OnAdded()
{
    if (!m_agent)
        return;
    m_agentEntity.Set(m_agent->GetEntity());
    m_byOwner = m_target && m_agent->AcceptsBuilder(m_target.Get());
    TakeAndRegisterToken();
}

bool HackBuildAction::IsDone()
{
    if (!m_target || !m_agent)
        return true;
    return m_agent->GetState(m_target.Get()) != (m_byOwner ? 1 : 2);
}

void HackBuildAction::Stop()
{
    SuppressMotion(false, -1);
    DropTokenUnlessDone();
    AgentAction::Stop();
}

qlr::Vector3 HackBuildAction::GetApproachPoint()
{
    return m_agent && m_target ? m_agent->GetApproachPosition(m_target.Get()) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void HackBuildAction::FinalAct()
{
    ReferenceAnchor* building = m_target.Get();
    if (building) {
        if (m_byOwner)
            m_agent->StartBuildByOwner(building);
        else if (m_agent->GetSupplyFlags(building) >= 0)
            m_agent->StartServing(building);
        else
            m_agent->StartHack(building);
    }
    SuppressMotion(true, -1);
}

void HackBuildAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_INSTANCE, m_target);
    WriteTarget(out, TAG_INSTANCE, m_agentEntity);
    out.WriteUInt32(m_token);
    out.WriteUInt32(m_done);
    out.WriteBool(m_byOwner);
}

void HackBuildAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_INSTANCE, m_target);
    ReadTarget(in, TAG_INSTANCE, m_agentEntity);
    m_token = in.ReadUInt32();
    m_done = in.ReadUInt32();
    m_byOwner = in.ReadBool();
}

} // namespace game
