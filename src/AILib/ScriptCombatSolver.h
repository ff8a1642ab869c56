// A unit's combat solver made by the AI script module (an instance of a
// script class derived from "CombatSolverBase" or "CombatSolver", with the
// unit's AI object as its creation argument), held for the unit's handler:
// the handler's calls go to the instance, which is deleted with the holder.
#pragma once

#include "AILib/AICombatSolverFace.h"

class CombatSolverBase;
class Object;

namespace tideai {

class ScriptCombatSolver : public AICombatSolverFace {
public:
    // The instance of the class; null without an AI script module, and
    // null (logged) when the module has no such combat solver class.
    static CombatSolverBase* Make(const char* className, Object* parent);

    explicit ScriptCombatSolver(CombatSolverBase* solver) : m_solver(solver) {}
    ~ScriptCombatSolver() override;
    ScriptCombatSolver(const ScriptCombatSolver&) = delete;
    ScriptCombatSolver& operator=(const ScriptCombatSolver&) = delete;

    CombatSolverBase* GetSolver() const { return m_solver; }

    void OnUpdateEquipment() override;
    void ResetTarget() override;
    qlr::Vector3 Solve(Object* target, int hitZone) override;

private:
    CombatSolverBase* m_solver;
};

} // namespace tideai
