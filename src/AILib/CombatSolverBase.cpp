#include "AILib/CombatSolverBase.h"

#include "AILib/Object.h"

CombatSolverBase::CombatSolverBase(const void* arg) : m_parent(static_cast<Object*>(const_cast<void*>(arg))) {}

void CombatSolverBase::OnTargetChanged(Object*, Object*) {}

void CombatSolverBase::OnTargetReset(Object*) {}

void CombatSolverBase::OnUpdateEquipment() {}

bool CombatSolverBase::CanDropTarget(qlr::Instance*)
{
    return true;
}

void CombatSolverBase::SwitchTarget(Object* target)
{
    if (target == m_target.Get())
        return;
    // The old target is held until the hook has run.
    const ObjectRef old = m_target;
    m_target = ObjectRef(target);
    OnTargetChanged(old.Get(), target);
}

qlr::Vector3 CombatSolverBase::Solve(Object* target, int)
{
    SwitchTarget(target);
    return qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void CombatSolverBase::ResetTarget()
{
    if (!m_target)
        return;
    const ObjectRef old = m_target;
    m_target.Reset();
    OnTargetReset(old.Get());
}
