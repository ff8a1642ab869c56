// Stand-in: the AI compiles "scripts/AI.c" into its own module and starts
// the path finder as a busy job, which has nothing to build yet; its frame
// step has nothing to think about.
#pragma once

#include "ZeveDed/Shell/AIManager.h"

namespace gamestandins {

class StandInAIManager : public AIManager {
public:
    // False when the script does not compile.
    bool SetUp(qlr::QuellarScriptContext* context) override;
    void Update() override {}
};

} // namespace gamestandins
