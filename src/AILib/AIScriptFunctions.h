// The global functions of the AI script that the AI library calls: its
// "NewFightGroup" with the target object, answering the instance the
// script made (null when the script has no such function or made none).
#pragma once

class Object;

namespace qlr {
class Instance;
}

namespace tideai {

class AIScriptFunctions {
public:
    virtual ~AIScriptFunctions() = default;

    virtual qlr::Instance* NewFightGroup(Object* target) = 0;
};

} // namespace tideai
