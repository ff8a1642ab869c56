#include "AILib/ScriptCombatSolver.h"

#include "AILib/AIScriptSetUp.h"
#include "AILib/CombatSolverBase.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"

namespace tideai {

CombatSolverBase* ScriptCombatSolver::Make(const char* className, Object* parent)
{
    qlr::ScriptModule* module = GetAIScriptModule();
    if (!module)
        return nullptr;
    qlr::Instance* made = className ? module->New(className, true, static_cast<const void*>(parent)) : nullptr;
    auto* solver = dynamic_cast<CombatSolverBase*>(made);
    if (!solver) {
        if (made)
            made->Delete();
        qlr::LogSeamF(3, "!!! AI: \"%s\" is no combat solver class", className ? className : "");
    }
    return solver;
}

ScriptCombatSolver::~ScriptCombatSolver()
{
    if (m_solver)
        m_solver->Delete();
}

void ScriptCombatSolver::OnUpdateEquipment()
{
    if (m_solver)
        m_solver->OnUpdateEquipment();
}

void ScriptCombatSolver::ResetTarget()
{
    if (m_solver)
        m_solver->ResetTarget();
}

qlr::Vector3 ScriptCombatSolver::Solve(Object* target, int hitZone)
{
    return m_solver ? m_solver->Solve(target, hitZone) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace tideai
