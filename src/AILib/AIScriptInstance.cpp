#include "AILib/AIScriptInstance.h"

#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"

AIScriptInstance::AIScriptInstance(qlr::ScriptModule* module, const char* className)
{
    // A natively built object has no room for script members behind it: a
    // class that declares some is not taken.
    if (module && className)
        if (qlr::Class* cls = module->FindClass(className); cls && cls->GetVariablesSize() == 0)
            Init(cls);
}
