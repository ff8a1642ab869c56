#include "standins/StandInAIManager.h"

#include <string>

#include "ZeveDed/Shell/BusyJob.h"
#include "datalib/DataTemplateStore.h"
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
    ReadUnitTemplates(DataTemplateStore::GetInstance());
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

const AIManager::UnitTemplate* StandInAIManager::GetUnitTemplate(int templateId) const
{
    const auto it = m_unitTemplates.find(templateId);
    return it == m_unitTemplates.end() ? nullptr : &it->second;
}

std::vector<int> StandInAIManager::GetUnitTemplateIds() const
{
    std::vector<int> ids;
    for (const auto& [id, unit] : m_unitTemplates)
        ids.push_back(id);
    return ids;
}

void StandInAIManager::SetUnitClassName(int templateId, const char* className)
{
    UnitTemplate unit;
    unit.className = className ? className : "";
    m_unitTemplates[templateId] = unit;
}

size_t StandInAIManager::ReadUnitTemplates(const DataTemplateStore* store)
{
    m_unitTemplates.clear();
    const CEntityStyleTemplateList* styles = store ? store->GetEntityStyleList() : nullptr;
    if (!styles)
        return 0;
    for (const CEntityStyleTemplate* style : styles->GetRecords()) {
        // The table's dummy row, and a style without a named entity row,
        // make no unit.
        if (!style || style->ID < 0 || !style->EntityRef || style->EntityRef->ID < 0 || style->EntityRef->Name.empty())
            continue;
        UnitTemplate unit;
        unit.className = style->EntityRef->Name;
        m_unitTemplates[style->ID] = unit;
    }
    return m_unitTemplates.size();
}

AIManager* MakeAIManager()
{
    return new StandInAIManager();
}

} // namespace gamestandins
