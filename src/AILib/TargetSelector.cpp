#include "AILib/TargetSelector.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/Object.h"
#include "script/qlr_scriptvariable.h"

namespace tideai {

namespace {

qlr::Instance* AsInstance(Object* object)
{
    return object;
}

} // namespace

TargetSelector::TargetSelector(const void* arg) : m_parent(static_cast<Object*>(const_cast<void*>(arg))) {}

void TargetSelector::OnBeforePrice(Object* target)
{
    static AIScriptMethod method("OnBeforePrice");
    method.Call(this, AsInstance(target));
}

float TargetSelector::PriceTarget(Object* target, float distance, float maxRange, bool isAttacker, bool isEngaged,
                                  bool visible)
{
    static AIScriptMethod method("PriceTarget");
    // The floats travel as doubles through the call's argument list.
    const qlr::Variable* result =
        method.CallWith(this, AsInstance(target), static_cast<double>(distance), static_cast<double>(maxRange),
                        isAttacker ? 1 : 0, isEngaged ? 1 : 0, visible ? 1 : 0);
    return result ? result->value.GetFloat() : 0.0f;
}

void TargetSelector::OnAfterPrice(Object* target)
{
    static AIScriptMethod method("OnAfterPrice");
    method.Call(this, AsInstance(target));
}

void TargetSelector::OnUpdateEquipment()
{
    static AIScriptMethod method("OnUpdateEquipment");
    method.Call(this);
}

Object* TargetSelector::NativeGetParent()
{
    return m_parent;
}

} // namespace tideai
