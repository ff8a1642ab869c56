#include "AILib/ExpertClass.h"

#include <new>

#include "AILib/Expert.h"

ExpertClass::ExpertClass(qlr::ScriptModule* module, const char* name, qlr::Class* super, bool scripted)
    : AIScriptClass(module, name, static_cast<qlr::uint>(scripted ? sizeof(Expert) : sizeof(ExpertBase)), super),
      m_scripted(scripted)
{
}

void ExpertClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (!instance)
        return;
    ExpertBase* expert = m_scripted ? new (static_cast<void*>(instance)) Expert()
                                    : new (static_cast<void*>(instance)) ExpertBase();
    expert->Init(this);
}

qlr::Class* ExpertClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new ExpertClass(module, name, this, m_scripted);
}
