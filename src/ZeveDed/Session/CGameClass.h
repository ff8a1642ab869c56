// The class object of the scripts' "CGame" and its script subclasses: their
// instances are game session objects built in place.
#pragma once

#include "script/qlr_scriptclass.h"

class CGameClass : public qlr::Class {
public:
    CGameClass(qlr::ScriptModule* module, const char* name, qlr::Class* super);
    void Initialize(qlr::Instance* instance, const void* data) const override;
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // The class object the entity manager binds as "CGame".
    static qlr::Class* Make(qlr::ScriptModule* module, const char* name, qlr::Class* super);
};
