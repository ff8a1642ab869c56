// What the game binds into the AI script module once it has compiled,
// before the AI library binds its own natives: the game's native classes
// of the module (the objects its natives make and hand out) and the natives
// of the AI script that the game implements. The game's set-up gives it to
// InitAIScripts.
#pragma once

namespace qlr {
class ScriptModule;
}

namespace tideai {

class AIGameNatives {
public:
    virtual ~AIGameNatives() = default;

    virtual void Link(qlr::ScriptModule* module) = 0;
};

} // namespace tideai
