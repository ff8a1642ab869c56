// An AI native object that scripts see as an object of a script class of
// the AI's script module. Without a module, or when the module has no class
// of that name, the object stays without a class (the natives still work on
// it from the native side).
#pragma once

#include "AILib/AIScriptInstance.h"

namespace qlr {
class ScriptModule;
}

class NamedAIScriptInstance : public AIScriptInstance {
public:
    NamedAIScriptInstance(qlr::ScriptModule* module, const char* className);
};
