// An action the AI scripts made, as their "UnitAction" object: the unit
// action it stands for, ready to be handed to a plan; a handler's
// "PlanAction" plans a copy of it.
#pragma once

#include <memory>

#include "AILib/ScriptActionFace.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "script/qlr_instance.h"

class AIScriptAction : public qlr::Instance, public ScriptActionFace {
public:
    // A clone of the action (a handler plans its own copy).
    std::unique_ptr<UnitAction> CopyAction() const override { return m_action ? m_action->Clone() : nullptr; }

    std::shared_ptr<game::AgentAction> m_action;
};
