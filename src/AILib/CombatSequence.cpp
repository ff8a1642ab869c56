#include "AILib/CombatSequence.h"

#include "AILib/Object.h"

CombatSequence::CombatSequence(const void* arg) : m_parent(static_cast<Object*>(const_cast<void*>(arg))) {}

void CombatSequence::SetTarget(Object* target)
{
    if (target == m_target.Get())
        return;
    m_target = ObjectRef(target);
    if (target)
        OnTargetChanged();
    else
        OnTargetReset();
}

void CombatSequence::NativeSetParent(qlr::Instance* parent)
{
    SetParent(dynamic_cast<Object*>(parent));
}

void CombatSequence::NativeSetTarget(qlr::Instance* target)
{
    SetTarget(dynamic_cast<Object*>(target));
}
