#include "ZeveDed/Entities/Actions/UndockAction.h"

#include "ZeveDed/Entities/Actions/ActionAgent.h"

namespace game {

bool UndockAction::IsDone()
{
    return !m_agent || m_agent->IsUndockFinished();
}

void UndockAction::Update(float)
{
    if (!m_pending || !m_agent)
        return;
    m_pending = false;
    m_agent->DeploySlot();
}

void UndockAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteBool(m_pending);
}

void UndockAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    m_pending = in.ReadBool();
}

} // namespace game
