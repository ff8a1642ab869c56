#include "ZeveDed/Entities/Actions/AttackAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

AttackAction::AttackAction(ReferenceAnchor* target, int part) : AgentAction(2), m_part(part)
{
    m_target.Set(target);
}

void AttackAction::OnAdded()
{
    ReferenceAnchor* target = m_target.Get();
    if (!m_agent || !target)
        return;
    if (target == m_agent->GetEntity() || !m_agent->IsEnemy(target) ||
        (m_agent->GetAIType() == 3 && m_agent->IsHealer()))
        m_target.Reset();
}

bool AttackAction::IsDone()
{
    ReferenceAnchor* target = m_target.Get();
    if (!target || !m_agent || !m_agent->IsEnemy(target))
        return true;
    return m_part >= 0 && !m_agent->IsPartActive(target, m_part);
}

void AttackAction::Update(float)
{
    ReferenceAnchor* target = m_target.Get();
    if (!m_agent || !target)
        return;
    m_agent->SetAttackTarget(target, -1);
    if (m_part >= 0 && m_agent->IsPartActive(target, m_part))
        m_agent->SetAttackTarget(target, m_part);
}

std::unique_ptr<UnitAction> AttackAction::Clone() const
{
    return std::make_unique<AttackAction>(m_target.Get(), -1);
}

void AttackAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_AIOBJECT, m_target);
    out.WriteInt32(m_part);
}

void AttackAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_AIOBJECT, m_target);
    m_part = in.ReadInt32();
}

bool AttackAction::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    if (IsDone())
        return false;
    points.push_back(m_agent->GetTargetPosition(m_target.Get()));
    return true;
}

qlr::Vector3 AttackAction::GetDestination()
{
    return IsDone() ? qlr::Vector3(0.0f, 0.0f, 0.0f) : m_agent->GetTargetPosition(m_target.Get());
}

} // namespace game
