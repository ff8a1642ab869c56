// The base of the AI's native script objects. Built plainly it has no
// class (the named kind below, or the scripts' own new, binds one); the
// common constructor binds it to the class of the given name in the AI's
// script module when there is a module that has such a class (one without
// script members: the object has no room for them).
#pragma once

#include "script/qlr_instance.h"

namespace qlr {
class ScriptModule;
}

class AIScriptInstance : public qlr::Instance {
public:
    AIScriptInstance() = default;
    AIScriptInstance(qlr::ScriptModule* module, const char* className);
    AIScriptInstance(const AIScriptInstance&) = delete;
    AIScriptInstance& operator=(const AIScriptInstance&) = delete;
    // A global of the AI scripts that names the object is cleared.
    ~AIScriptInstance() override;

private:
    bool m_registered = false;
};
