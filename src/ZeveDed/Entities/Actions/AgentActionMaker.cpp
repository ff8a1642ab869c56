#include "ZeveDed/Entities/Actions/AgentActionMaker.h"

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

std::unique_ptr<UnitAction> AgentActionMaker::Create(const char* typeName) const
{
    if (std::unique_ptr<UnitAction> action = AgentAction::Create(typeName))
        return action;
    return m_next ? m_next->Create(typeName) : nullptr;
}

} // namespace game
