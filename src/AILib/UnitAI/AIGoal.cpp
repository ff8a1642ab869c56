#include "AILib/UnitAI/AIGoal.h"

#include "AILib/UnitAI/ActionPlan.h"
#include "AILib/UnitAI/ActionPlanResolver.h"

AIGoal* AIGoal::Merge(AIGoal*)
{
    return nullptr;
}

void AIGoal::TakeInto(ActionPlan* plan)
{
    m_plan = plan;
    OnAdded();
    m_state = static_cast<std::uint8_t>(m_state | QUEUED);
}

void AIGoal::WriteGoal(qlr::SerializeOutputAdapter& out) const
{
    out.WriteReference(TAG_PLAN, m_plan);
    out.WriteBool(IsQueued());
    out.WriteBool(IsRunning());
}

void AIGoal::ReadGoal(qlr::SerializeInputAdapter& in)
{
    void* plan = in.ReadReference(TAG_PLAN);
    auto* resolver = dynamic_cast<ActionPlanResolver*>(&in);
    m_plan = plan && resolver ? resolver->ResolveActionPlan(plan) : nullptr;
    m_state = 0;
    if (in.ReadBool())
        m_state = static_cast<std::uint8_t>(m_state | QUEUED);
    if (in.ReadBool())
        m_state = static_cast<std::uint8_t>(m_state | RUNNING);
}
