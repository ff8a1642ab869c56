#include "AILib/AIScriptClass.h"

qlr::Class* AIScriptClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new AIScriptClass(module, name, GetNativeSize(), this);
}
