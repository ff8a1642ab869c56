#include "AILib/HandlerClass.h"

#include "script/qlr_instance.h"

HandlerClass::HandlerClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    : AIScriptClass(module, name, static_cast<qlr::uint>(sizeof(qlr::Instance)), super)
{
}

qlr::Instance* HandlerClass::New(const void*) const
{
    return nullptr;
}

void HandlerClass::Delete(qlr::Instance*) const {}

qlr::Class* HandlerClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new HandlerClass(module, name, this);
}
