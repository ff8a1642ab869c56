#include "widgets/qlr_scriptedwidgeteventhandlerclass.h"

#include <new>

#include "widgets/qlr_iwidgetmanager.h"

namespace qlr {

void ScriptedWidgetEventHandlerClass::Initialize(Instance* instance, const void*) const
{
    if (instance)
        ::new (instance) ScriptedWidgetEventHandler(this);
}

void ScriptedWidgetEventHandlerClass::Delete(Instance* instance) const
{
    if (instance)
        IWidgetManager::ForgetHandler(static_cast<ScriptedWidgetEventHandler*>(instance));
    Class::Delete(instance);
}

Class* ScriptedWidgetEventHandlerClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new ScriptedWidgetEventHandlerClass(module, name, this);
}

int ScriptedWidgetEventHandlerClass::GetHandlerMethod(ScriptedWidgetEventHandler::Operation op) const
{
    int& cached = m_MethodIndex[op];
    // Methods are added while the class is compiled; a miss is not kept so
    // that a class asked before its methods exist finds them later.
    if (cached == UNKNOWN) {
        const int index = GetMethodIndex(ScriptedWidgetEventHandler::s_MethodNames[op]);
        if (index < 0)
            return -1;
        cached = index;
    }
    return cached;
}

} // namespace qlr
