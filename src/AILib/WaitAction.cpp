#include "AILib/WaitAction.h"

#include "AILib/ActionRequests.h"

void WaitAction::OnAdded()
{
    if (!m_keepStart)
        m_startTime = actionrequests::WorldTime();
}

bool WaitAction::IsDone()
{
    return m_duration <= actionrequests::WorldTime() - m_startTime;
}

std::unique_ptr<UnitAction> WaitAction::Clone() const
{
    auto copy = std::make_unique<WaitAction>(m_duration);
    copy->m_startTime = m_startTime;
    // A copy of a queued wait starts its whole duration again when a plan
    // takes it; one of a wait no plan holds keeps the start.
    copy->m_keepStart = !IsQueued();
    return copy;
}

void WaitAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteFloat(m_duration);
    out.WriteFloat(m_startTime);
}

void WaitAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    m_duration = in.ReadFloat();
    m_startTime = in.ReadFloat();
}
