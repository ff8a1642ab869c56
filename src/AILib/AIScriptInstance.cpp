#include "AILib/AIScriptInstance.h"

#include "script/qlr_scriptmodule.h"

AIScriptInstance::AIScriptInstance(qlr::ScriptModule* module, const char* className)
{
    if (module && className)
        if (qlr::Class* cls = module->FindClass(className))
            Init(cls);
}
