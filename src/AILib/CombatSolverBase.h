// The native part of a unit's combat solver (script class
// "CombatSolverBase" and the classes derived from it): the AI object that
// owns it (the creation argument, an Object*) and the target it last
// solved for, with the native default of every hook. CombatSolver (script
// class "CombatSolver") makes each hook call the script method of the same
// name.
//
// The unit's handler drives it once per update: Solve while the unit has an
// attack target (a new target first calls OnTargetChanged with the old one
// and the new one), ResetTarget while it has none (OnTargetReset when there
// was one), OnUpdateEquipment when the unit's equipment changed. The
// solver holds a reference on its current target, none on its parent,
// whose unit owns it. Main thread only.
#pragma once

#include "AILib/AICombatSolverFace.h"
#include "AILib/ObjectRef.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

class Object;

class CombatSolverBase : public qlr::Instance, public tideai::AICombatSolverFace {
public:
    // The creation argument is the parent (an Object*, or null).
    explicit CombatSolverBase(const void* arg);
    CombatSolverBase(const CombatSolverBase&) = delete;
    CombatSolverBase& operator=(const CombatSolverBase&) = delete;

    // ---- hooks (nothing here; CanDropTarget answers true)
    virtual void OnTargetChanged(Object* oldTarget, Object* newTarget);
    virtual void OnTargetReset(Object* oldTarget);
    void OnUpdateEquipment() override;
    virtual bool CanDropTarget(qlr::Instance* argument);

    // The target switch, then the point to go to (the zero vector here).
    qlr::Vector3 Solve(Object* target, int hitZone) override;
    // OnTargetReset with the current target, which is cleared; nothing
    // without one.
    void ResetTarget() override;

    Object* GetParent() const { return m_parent; }
    Object* GetCurrentTarget() const { return m_target.Get(); }

    // ---- script natives (receiver: this solver)
    Object* NativeGetParent() { return m_parent; }

protected:
    // A target that differs from the current one: OnTargetChanged(current,
    // target), and it becomes the current one.
    void SwitchTarget(Object* target);

private:
    Object* m_parent;
    ObjectRef m_target;
};
