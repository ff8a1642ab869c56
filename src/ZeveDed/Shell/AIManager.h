// The AI as the shell drives it: its script set-up (the AI script module
// and the start of the path finder) made by the game script set-up, its
// step once a running frame, and the navigation of each action world. Deleted with the game scripts.
#pragma once

namespace qlr {
class BaseWorld;
class QuellarScriptContext;
class ScriptModule;
} // namespace qlr

class AIManager {
public:
    virtual ~AIManager() = default;
    // The AI script set-up on the engine's script context; false fails the
    // game script set-up.
    virtual bool SetUp(qlr::QuellarScriptContext* context) = 0;
    virtual void Update() = 0;

    // An action world's AI. BuildNavigation, CreateNavigationAgents and
    // BuildPathMeshes run on the busy job's worker thread.
    virtual void SetWorldScript(qlr::ScriptModule* module) = 0;
    virtual bool BuildNavigation(qlr::BaseWorld* world, float limit, float height) = 0;
    virtual void CreateNavigationAgents() = 0;
    virtual void BuildPathMeshes(qlr::BaseWorld* world) = 0;
    virtual void LoadGameDataFromWorld(qlr::BaseWorld* world) = 0;
    virtual void ResetWorldGlobals() = 0;
    // The script class of a unit template, from the table the AI's set-up
    // builds; null for a template it does not hold.
    virtual const char* GetUnitClassName(int templateId) const = 0;
};

// The AI; null while none exists.
AIManager* GetAIManager();
void SetAIManager(AIManager* manager);
