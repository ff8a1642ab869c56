// An action the AI scripts made, as their "UnitAction" object: the unit
// action it stands for, ready to be handed to a plan.
#pragma once

#include <memory>

#include "script/qlr_instance.h"

namespace game {
class AgentAction;
} // namespace game

class AIScriptAction : public qlr::Instance {
public:
    std::shared_ptr<game::AgentAction> m_action;
};
