// Stand-in: the AI compiles "scripts/AI.c" into its own module and starts
// the path finder as a busy job, which has nothing to build yet; its frame
// step has nothing to think about. An action world's navigation builds
// nothing either: the steps are counted and recorded.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "ZeveDed/Shell/AIManager.h"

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
    // The stand-in's table holds what it is given.
    const char* GetUnitClassName(int templateId) const override;
    void SetUnitClassName(int templateId, const char* className);

private:
    std::atomic<unsigned> m_navigations{0}, m_agents{0}, m_pathMeshes{0};
    std::map<int, std::string> m_unitClasses;
};

} // namespace gamestandins
