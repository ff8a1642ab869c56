// The natives of the scripts' AI "Object" beyond its class object's own:
// its agent type, entity and life, and the operations of the handler that
// plans for it (AIObjectAccess). Link binds them in the module that
// declares the class; a native that does not bind is logged.
#pragma once

namespace qlr {
class ScriptModule;
}

namespace game {

class AIObjectNatives {
public:
    static void Link(qlr::ScriptModule* module);
};

} // namespace game
