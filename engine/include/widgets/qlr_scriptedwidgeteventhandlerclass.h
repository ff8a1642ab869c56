// The script class of "ScriptedWidgetEventHandler" and of the script
// classes derived from it: their instances are constructed as handlers, and
// each class keeps the indices of its handler methods, looked up once.
#pragma once
#include "script/qlr_scriptclass.h"
#include "widgets/qlr_scriptedwidgeteventhandler.h"

namespace qlr {

class QLR_API ScriptedWidgetEventHandlerClass : public Class {
public:
    ScriptedWidgetEventHandlerClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(ScriptedWidgetEventHandler)), super)
    {
        for (int& index : m_MethodIndex)
            index = UNKNOWN;
    }
    ScriptedWidgetEventHandlerClass(const ScriptedWidgetEventHandlerClass&) = default;
    ScriptedWidgetEventHandlerClass& operator=(const ScriptedWidgetEventHandlerClass&) = default;
    ~ScriptedWidgetEventHandlerClass() override = default;

    void Initialize(Instance* instance, const void* arg) const override;
    // The widgets that answer their events through the handler forget it
    // before it goes.
    void Delete(Instance* instance) const override;
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;

    // The index of the operation's method in this class, -1 when none.
    int GetHandlerMethod(ScriptedWidgetEventHandler::Operation op) const;

private:
    static constexpr int UNKNOWN = -2;
    mutable int m_MethodIndex[ScriptedWidgetEventHandler::NUM_CALLS];
};

} // namespace qlr
