// Stand-in: the AI compiles "scripts/AI.c" into its own module and starts
// the path finder as a busy job, which has nothing to build yet; its frame
// step has nothing to think about. Its unit template table is read from
// the static data as far as the tables hold it: each entity style's entity
// row names the script class; no table holds the highlight flag or the
// slot kind yet. An action world's navigation builds
// nothing either: the steps are counted and recorded.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Shell/AIManager.h"

class DataTemplateStore;

namespace gamestandins {

class StandInAIManager : public AIManager {
public:
    // False when the script does not compile.
    bool SetUp(qlr::QuellarScriptContext* context) override;
    void Update() override {}

    void SetWorldScript(qlr::ScriptModule* module) override;
    // On the worker thread: counted, not recorded (the step log belongs to
    // the main thread); LoadGameDataFromWorld records the counts.
    bool BuildNavigation(qlr::BaseWorld* world, float limit, float height) override;
    void CreateNavigationAgents() override { ++m_agents; }
    void BuildPathMeshes(qlr::BaseWorld*) override { ++m_pathMeshes; }
    void LoadGameDataFromWorld(qlr::BaseWorld* world) override;
    void ResetWorldGlobals() override;
    const UnitTemplate* GetUnitTemplate(int templateId) const override;
    std::vector<int> GetUnitTemplateIds() const override;
    // The table's rows from the store's entity styles: each style whose
    // entity row has a name; the rows before are dropped. Answers the
    // count of rows.
    size_t ReadUnitTemplates(const DataTemplateStore* store);
    void SetUnitTemplate(int templateId, const UnitTemplate& unit) { m_unitTemplates[templateId] = unit; }
    void SetUnitClassName(int templateId, const char* className);
    // The test list starts empty; a name added here is offered to the
    // scripts' "AITestFunc".
    const std::vector<std::string>& GetTestNames() const override { return m_testNames; }
    void AddTestName(const char* name) { m_testNames.emplace_back(name ? name : ""); }

private:
    std::atomic<unsigned> m_navigations{0}, m_agents{0}, m_pathMeshes{0};
    std::map<int, UnitTemplate> m_unitTemplates;
    std::vector<std::string> m_testNames;
};

} // namespace gamestandins
