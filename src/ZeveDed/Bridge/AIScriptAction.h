// An action the AI scripts made, as their "UnitAction" object: the unit
// action it stands for, ready to be handed to a plan; a handler's
// "PlanAction" plans a copy of it.
#pragma once

#include <memory>

#include "AILib/ScriptActionFace.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "script/qlr_instance.h"

class UnitAction;

class AIScriptAction : public qlr::Instance {
public:
    std::shared_ptr<UnitAction> m_action;
};
