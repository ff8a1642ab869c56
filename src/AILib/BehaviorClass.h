// The class object of the script class "Behavior" and of every script class
// derived from it: its instances are built as a Behavior (agent count 0).
#pragma once

#include "AILib/AIScriptClass.h"

class BehaviorClass : public AIScriptClass {
public:
    BehaviorClass(qlr::ScriptModule* module, const char* name, qlr::Class* super);

    void Initialize(qlr::Instance* instance, const void* arg) const override;
    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
};
