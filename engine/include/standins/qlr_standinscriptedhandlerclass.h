// Stand-in: the class object of "ScriptedWidgetEventHandler"; its instances
// and those of its script subclasses are handlers.
#pragma once

#include "script/qlr_scriptclass.h"
#include "standins/qlr_standinscriptedhandler.h"

namespace qlr {

class QLR_API StandInScriptedHandlerClass : public Class {
public:
    StandInScriptedHandlerClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(StandInScriptedHandler)), super)
    {
    }
    StandInScriptedHandlerClass(const StandInScriptedHandlerClass&) = default;
    StandInScriptedHandlerClass& operator=(const StandInScriptedHandlerClass&) = default;
    ~StandInScriptedHandlerClass() override = default;

    void Initialize(Instance* instance, const void* arg) const override;
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
};

} // namespace qlr
