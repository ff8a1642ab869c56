#include "AILib/CombatSolver.h"

#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptMethod.h"
#include "AILib/Object.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"

namespace {

qlr::Instance* AsInstance(Object* object)
{
    return object;
}

} // namespace

void CombatSolver::OnTargetChanged(Object* oldTarget, Object* newTarget)
{
    static AIScriptMethod method("OnTargetChanged");
    method.CallWith(this, AsInstance(oldTarget), AsInstance(newTarget));
    if (oldTarget)
        return;
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->GetEventSink().OnAttackStarted(GetParent(), newTarget);
}

void CombatSolver::OnTargetReset(Object* oldTarget)
{
    static AIScriptMethod method("OnTargetReset");
    method.Call(this, AsInstance(oldTarget));
}

void CombatSolver::OnUpdateEquipment()
{
    static AIScriptMethod method("OnUpdateEquipment");
    method.Call(this);
}

bool CombatSolver::CanDropTarget(qlr::Instance* argument)
{
    // Looked up by name on every call.
    if (!GetClass() || GetClass()->GetMethodIndex("CanDropTarget") < 0)
        return true;
    const qlr::Variable* result = CallMethod("CanDropTarget", argument);
    return !result || result->value.i != 0;
}

qlr::Vector3 CombatSolver::Solve(Object* target, int hitZone)
{
    static AIScriptMethod method("Process");
    SwitchTarget(target);
    const qlr::Variable* result = method.CallWith(this, AsInstance(target), hitZone);
    const auto* point = result ? static_cast<const float*>(result->value.p) : nullptr;
    return point ? qlr::Vector3(point[0], point[1], point[2]) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}
