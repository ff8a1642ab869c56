#include "standins/StandInAIManager.h"

#include <string>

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

void StandInAIManager::SetWorldScript(qlr::ScriptModule*)
{
    StepLog().push_back("AI SetWorldScript");
}

bool StandInAIManager::BuildNavigation(qlr::BaseWorld* world, float, float)
{
    ++m_navigations;
    return world != nullptr;
}

void StandInAIManager::LoadGameDataFromWorld(qlr::BaseWorld*)
{
    StepLog().push_back("AI LoadGameData navigation " + std::to_string(m_navigations.load()) + " agents " +
                        std::to_string(m_agents.load()) + " path meshes " + std::to_string(m_pathMeshes.load()));
}

void StandInAIManager::ResetWorldGlobals()
{
    StepLog().push_back("AI ResetWorldGlobals");
}

const char* StandInAIManager::GetUnitClassName(int templateId) const
{
    const auto it = m_unitClasses.find(templateId);
    return it == m_unitClasses.end() ? nullptr : it->second.c_str();
}

void StandInAIManager::SetUnitClassName(int templateId, const char* className)
{
    m_unitClasses[templateId] = className ? className : "";
}

AIManager* MakeAIManager()
{
    return new StandInAIManager();
}

} // namespace gamestandins
