#include "ZeveDed/Core/NativeClassBinding.h"

#include "core/qlr_logseam.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"

qlr::Class* BindNativeClass(qlr::ScriptModule* module, const char* name, NativeClassMaker make)
{
    qlr::Class* compiled = module ? module->FindClass(name) : nullptr;
    if (!compiled) {
        qlr::LogSeamF(4, "Cannot bind class %s: the scripts do not declare it", name);
        return nullptr;
    }
    qlr::Class* object = make(module, name, compiled->GetSuper());
    if (!module->BindClass(object, 0)) {
        delete object;
        qlr::LogSeamF(4, "Cannot bind class %s", name);
        return nullptr;
    }
    return object;
}

qlr::Class* FindCurrentClass(const char* name)
{
    qlr::ScriptModule* module = qlr::g_pScript;
    return module ? module->FindClass(name) : nullptr;
}

bool GiveScriptClass(qlr::Instance* object, const qlr::Class* bound)
{
    if (!object || !bound)
        return false;
    if (object->GetClass() != bound)
        object->Init(bound);
    return true;
}
