#include "AILib/NamedAIScriptInstance.h"

#include "script/qlr_scriptmodule.h"

NamedAIScriptInstance::NamedAIScriptInstance(qlr::ScriptModule* module, const char* className)
{
    if (module && className)
        if (qlr::Class* cls = module->FindClass(className))
            Init(cls);
}
