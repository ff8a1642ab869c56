#include "AILib/ScriptBackedClass.h"

#include <new>

ScriptBackedClass::ScriptBackedClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize,
                                     qlr::Class* super, Builder build)
    : AIScriptClass(module, name, nativeSize, super), m_build(build)
{
}

void ScriptBackedClass::Initialize(qlr::Instance* instance, const void* arg) const
{
    if (instance && m_build)
        m_build(instance, this, arg);
}

qlr::Class* ScriptBackedClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new ScriptBackedClass(module, name, GetNativeSize(), this, m_build);
}
