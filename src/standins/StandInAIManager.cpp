#include "standins/StandInAIManager.h"

#include "ZeveDed/Shell/BusyJob.h"
#include "scriptapi/qlr_quellarscript.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

namespace {

// The path finder's start: a busy job that has nothing to build yet.
class PathfinderJob : public BusyJob {
public:
    bool DoWork(void*) override { return true; }
};

} // namespace

bool StandInAIManager::SetUp(qlr::QuellarScriptContext* context)
{
    qlr::ScriptModule* module = context ? context->CreateModule("scripts/AI.c", context, 1 << 16) : nullptr;
    if (!module || !context->CompileModule("scripts/AI.c", module, true))
        return false;
    PathfinderJob job;
    job.m_showAnimation = false;
    return RunBusyJob(job, nullptr);
}

AIManager* MakeAIManager()
{
    return new StandInAIManager();
}

} // namespace gamestandins
