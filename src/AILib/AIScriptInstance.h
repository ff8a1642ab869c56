// The base of the AI's native script objects: a script instance built
// without a class; the named kind below binds it to one.
#pragma once

#include "script/qlr_instance.h"

class AIScriptInstance : public qlr::Instance {
public:
    AIScriptInstance() = default;
    AIScriptInstance(const AIScriptInstance&) = delete;
    AIScriptInstance& operator=(const AIScriptInstance&) = delete;
    ~AIScriptInstance() override = default;
};
