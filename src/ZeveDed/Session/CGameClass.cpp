#include "ZeveDed/Session/CGameClass.h"

#include <new>

#include "ZeveDed/Session/CGame.h"

CGameClass::CGameClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(CGame)), super)
{
}

void CGameClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (instance)
        new (static_cast<void*>(instance)) CGame(this);
}

qlr::Class* CGameClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new CGameClass(module, name, this);
}

qlr::Class* CGameClass::Make(qlr::ScriptModule* module, const char* name, qlr::Class* super)
{
    return new CGameClass(module, name, super);
}
