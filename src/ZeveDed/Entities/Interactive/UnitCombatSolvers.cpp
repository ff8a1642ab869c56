#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"

#include <memory>

#include "AILib/CombatSolverBase.h"
#include "AILib/ScriptCombatSolver.h"
#include "AILib/SingleObjectHandler.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

void UnitCombatSolvers::Give(EntityAI& ai, const char* className)
{
    ai.m_combatSolver = className ? className : "";
    SingleObjectHandler* handler = ai.GetObjectHandler();
    if (!handler)
        return;
    if (CombatSolverBase* solver = tideai::ScriptCombatSolver::Make(className, ai.GetAgentObject()))
        handler->SetCombatSolver(std::make_unique<tideai::ScriptCombatSolver>(solver));
}

} // namespace game
