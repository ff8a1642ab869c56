// An AI native object that scripts see as an object of a script class of
// the AI's script module. Without a module, or when the module has no class
// of that name, the object stays without a class (the natives still work on
// it from the native side).
//
// An object the AI makes (with a module and a class name) is the AI's to
// delete: a script's delete of it is passed over, since its memory is not
// the script context's. One the scripts make themselves (through the class
// the AI binds, with the plain constructor) their delete destroys.
#pragma once

#include "AILib/AIScriptInstance.h"

namespace qlr {
class ScriptModule;
}

class NamedAIScriptInstance : public AIScriptInstance {
public:
    // Made by the scripts: the class the scripts' new used binds it.
    NamedAIScriptInstance() = default;
    // Made by the AI.
    NamedAIScriptInstance(qlr::ScriptModule* module, const char* className);

    void Delete() override;

private:
    bool m_heldByAI = false;
};
