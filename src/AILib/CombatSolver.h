// A combat solver whose hooks are the script's (script class
// "CombatSolver" and the classes the AI script derives from it):
// "OnTargetChanged"(old, new), after which the AI manager's event sink
// hears that the parent engages the new target when there was no old one;
// "OnTargetReset"(old); "Process"(target, hit zone), whose vector is the
// point to go to; "OnUpdateEquipment"; and "CanDropTarget"(argument),
// looked up by name on every call (true without it). Every other method's
// index is kept from the first instance that asks; a method the script
// lacks is not called.
#pragma once

#include "AILib/CombatSolverBase.h"

class CombatSolver : public CombatSolverBase {
public:
    explicit CombatSolver(const void* arg) : CombatSolverBase(arg) {}

    void OnTargetChanged(Object* oldTarget, Object* newTarget) override;
    void OnTargetReset(Object* oldTarget) override;
    void OnUpdateEquipment() override;
    bool CanDropTarget(qlr::Instance* argument) override;
    qlr::Vector3 Solve(Object* target, int hitZone) override;
};
