#include "ZeveDed/Entities/Actions/TurnAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"

namespace game {

bool TurnAction::IsDone()
{
    if (!m_agent)
        return true;
    const qlr::Vector3 axis = m_agent->GetForwardAxis();
    return axis.x * m_direction.x + axis.y * m_direction.y + axis.z * m_direction.z > kFacingCosine;
}

void TurnAction::Update(float)
{
    if (!m_agent)
        return;
    m_agent->SetFacing(m_direction);
    m_agent->EnableMovement();
}

std::unique_ptr<UnitAction> TurnAction::Clone() const
{
    return std::make_unique<TurnAction>(m_direction);
}

void TurnAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteVector3(m_direction);
}

void TurnAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    in.ReadVector3(m_direction);
}

qlr::Vector3 TurnAction::GetDestination()
{
    return m_agent ? m_agent->GetPosition() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace game
