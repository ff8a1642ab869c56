#include "standins/qlr_worldstandin.h"

#include <new>

#include "script/qlr_scriptthread.h"

namespace qlr {

BaseWorld* BaseWorld::m_pCurrent = nullptr;

void EntityClass::Initialize(Instance* instance, const void*) const
{
    if (instance)
        ::new (instance) Entity(this);
}

Class* EntityClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new EntityClass(module, name, GetNativeSize(), this);
}

BaseWorld::~BaseWorld()
{
    if (m_pCurrent == this)
        m_pCurrent = nullptr;
    // Threads still listed here lose their list, not their run.
    while (ScriptThread* thread = m_pScriptThreads)
        thread->SetOwner(thread->GetOwnerKey(), thread->GetOwner(), nullptr);
}

void BaseWorld::AddThread(Instance* owner, ScriptThread* thread)
{
    if (!thread)
        return;
    ScriptThread** head = owner ? owner->GetThreadListHead() : &m_pScriptThreads;
    thread->SetOwner(GetThreadKey(), owner, head);
}

} // namespace qlr
