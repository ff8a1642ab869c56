#include "standins/qlr_scriptedwidgeteventhandlerclass.h"

#include <new>

namespace qlr {

void ScriptedWidgetEventHandlerClass::Initialize(Instance* instance, const void*) const
{
    if (instance)
        ::new (instance) ScriptedWidgetEventHandler(this);
}

Class* ScriptedWidgetEventHandlerClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new ScriptedWidgetEventHandlerClass(module, name, this);
}

} // namespace qlr
