// The AI as the shell drives it: its script set-up (the AI script module
// and the start of the path finder) made by the game script set-up, its
// step once a running frame, and the navigation of each action world. Deleted with the game scripts.
#pragma once

#include <string>
#include <vector>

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
    // A unit template as the AI's set-up reads it from the static data: the
    // script class its units are made of, whether they spawn highlighted,
    // and its slot kind (1: the island's main slot building).
    struct UnitTemplate {
        std::string className;
        bool highlight = false;
        int slotKind = 0;
    };
    // The unit template of that ID, from the table the AI's set-up builds;
    // null for a template it does not hold.
    virtual const UnitTemplate* GetUnitTemplate(int templateId) const = 0;
    // The IDs the table holds, in ascending order.
    virtual std::vector<int> GetUnitTemplateIds() const = 0;
    // The names of the AI's tests; the scripts' "TestFunc" runs the first.
    virtual const std::vector<std::string>& GetTestNames() const = 0;
    // The navigation of the action world as the carrier orders ask it
    // (positions in action coordinates). Without a navigation graph no
    // path is known (-1) and a local move is not checked.
    virtual float GetPathLength(const float from[3], const float to[3]) const
    {
        (void)from;
        (void)to;
        return -1.0f;
    }
    // Whether the carrier's agent finds a path to the point and may float
    // there; true while there is no graph to ask.
    virtual bool CanCarrierReach(const float to[3]) const
    {
        (void)to;
        return true;
    }
    // Its script class; null for a template the table does not hold.
    const char* GetUnitClassName(int templateId) const
    {
        const UnitTemplate* unit = GetUnitTemplate(templateId);
        return unit ? unit->className.c_str() : nullptr;
    }
};

// The AI; null while none exists.
AIManager* GetAIManager();
void SetAIManager(AIManager* manager);
