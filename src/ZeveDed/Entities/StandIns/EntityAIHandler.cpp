#include "ZeveDed/Entities/StandIns/EntityAIHandler.h"

#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

bool EntityAIHandler::IsActive() const
{
    return m_ai.IsEnabled();
}

void EntityAIHandler::Update(float)
{
    m_ai.RunPlan();
}

void EntityAIHandler::AfterUpdate()
{
    m_ai.RefreshTarget();
}

void EntityAIHandler::AfterLoad()
{
    m_ai.ResolveSavedTarget();
}

void EntityAIHandler::Write(qlr::SerializeOutputAdapter& out)
{
    // The plan's block is the object's own (written with the units'
    // plans); an empty plan has none.
    m_ai.WriteHandlerRecord(out, m_ai.m_plan.empty() ? nullptr : static_cast<const ActionPlan*>(&m_ai));
}

} // namespace game
