// The AI script's global functions as the AI script module has them: its
// "NewFightGroup"(target) runs there. A fight group the script made without
// a target (a script's "new" passes no creation argument) takes the target
// it was asked for, and the log tells each group formed.
#pragma once

#include "AILib/AIScriptFunctions.h"

namespace tideai {

class AIScriptModuleFunctions : public AIScriptFunctions {
public:
    // Null without a module, without the function, or when the script made
    // nothing.
    qlr::Instance* NewFightGroup(Object* target) override;
};

} // namespace tideai
