// Stand-in: the class object of "ScriptedWidgetEventHandler"; its instances
// and those of its script subclasses are handlers.
#pragma once

#include "script/qlr_scriptclass.h"
#include "standins/qlr_scriptedwidgeteventhandler.h"

namespace qlr {

class QLR_API ScriptedWidgetEventHandlerClass : public Class {
public:
    ScriptedWidgetEventHandlerClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(ScriptedWidgetEventHandler)), super)
    {
    }
    ScriptedWidgetEventHandlerClass(const ScriptedWidgetEventHandlerClass&) = default;
    ScriptedWidgetEventHandlerClass& operator=(const ScriptedWidgetEventHandlerClass&) = default;
    ~ScriptedWidgetEventHandlerClass() override = default;

    void Initialize(Instance* instance, const void* arg) const override;
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
};

} // namespace qlr
