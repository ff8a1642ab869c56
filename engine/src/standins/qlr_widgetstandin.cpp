#include "standins/qlr_widgetstandin.h"

#include <new>

namespace qlr {

Class* Widget::m_pClassPtr = nullptr;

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
