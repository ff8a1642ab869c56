// The class object of the handler classes of the AI script module
// ("ObjectHandlerBase" and the classes derived from it): handlers are made
// and deleted by native code alone (the units, the game's group entities,
// the save reader), so the scripts' new makes none and the scripts' delete
// leaves the handler to its owner.
#pragma once

#include "AILib/AIScriptClass.h"

class HandlerClass : public AIScriptClass {
public:
    HandlerClass(qlr::ScriptModule* module, const char* name, qlr::Class* super);

    qlr::Instance* New(const void* arg) const override;
    void Delete(qlr::Instance* instance) const override;
    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
};
