#include "standins/qlr_standinscriptedhandlerclass.h"

#include <new>

namespace qlr {

void StandInScriptedHandlerClass::Initialize(Instance* instance, const void*) const
{
    if (instance)
        ::new (instance) StandInScriptedHandler(this);
}

Class* StandInScriptedHandlerClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new StandInScriptedHandlerClass(module, name, this);
}

} // namespace qlr
