// The AI as the shell drives it: its script set-up (the AI script module
// and the start of the path finder) made by the game script set-up, its
// step once a running frame, and the navigation of each action world. Deleted with the game scripts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Entity;
class Instance;
class QuellarScriptContext;
class ScriptModule;
} // namespace qlr

class AIEventListener;
class ObjectRegistry;

class AIManager {
public:
    virtual ~AIManager() = default;
    // The AI script set-up on the engine's script context, under the game's
    // script module; false fails the game script set-up.
    virtual bool SetUp(qlr::QuellarScriptContext* context, qlr::ScriptModule* gameModule) = 0;
    virtual void Update() = 0;
    // The AI scripts' module the set-up compiled; null before it.
    virtual qlr::ScriptModule* GetScriptModule() const = 0;
    // The listener the AI tells what happens to its objects; null for an
    // AI that tells nothing.
    virtual AIEventListener* GetEventListener() const { return nullptr; }
    // The registry of the AI objects filed in the AI's object index; null
    // for an AI that keeps none.
    virtual ObjectRegistry* GetObjectRegistry() { return nullptr; }

    // An action world's AI. BuildNavigation, PrepareTemplates and
    // BuildPathMeshes run on the busy job's worker thread.
    virtual void SetWorldScript(qlr::ScriptModule* module) = 0;
    virtual bool BuildNavigation(qlr::BaseWorld* world, float limit, float height) = 0;
    // After the navigation: the agent templates of the world's AI, and its
    // path finder's thread started; false fails the navigation's job.
    virtual bool PrepareTemplates() = 0;
    virtual void BuildPathMeshes(qlr::BaseWorld* world) = 0;
    virtual void LoadGameDataFromWorld(qlr::BaseWorld* world) = 0;
    // Once a saved game's objects are restored and the interface is set up
    // again: each of the AI's groups and agents finishes its restore.
    virtual void AfterRestore() = 0;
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

    // ---- The navigation agents and the graph as a unit's move asks them.
    // An agent: the kind of navigation it moves by (1: on foot and on the
    // ground), its radius and its depth value.
    struct NavigationAgent {
        int kind = 0;
        float radius = 0.0f;
        float depth = 0.0f;
    };
    // A move request's flags as made (of the values 1, 2, 4, 8 and 16 only
    // 2 is set).
    static constexpr unsigned DefaultMoveRequest = 2;
    // The agent that the AI of the unit's player keeps for the unit; null
    // when it keeps none.
    virtual const NavigationAgent* GetNavigationAgent(const qlr::Entity* unit) const = 0;
    // The AI's default agent of that number; null when it has none.
    virtual const NavigationAgent* GetDefaultAgent(int number) const = 0;
    // Whether the action world's navigation graph is built.
    virtual bool HasNavigationGraph() const = 0;
    // The graph's point nearest to the position that the agent reaches
    // within the radius (depth -1: no depth limit), for a move request with
    // these flags; a point whose coordinates all lie below 0.001 in
    // absolute value when none is reachable.
    virtual qlr::Vector3 FindNearestReachable(const NavigationAgent& agent, const qlr::Vector3& position,
                                              float radius, float depth, unsigned requestFlags) const = 0;

    // The AI's highest rating of the point (action coordinates) for the
    // unit, no lower than the floor: the highest surface its navigation
    // shapes give there. The floor when there is no AI to ask.
    virtual float RatePoint(const qlr::Vector3& point, float floor, const qlr::Entity* unit) const
    {
        (void)point;
        (void)unit;
        return floor;
    }
    // The highest rating the carriers' template agent sails at (its height
    // limit); the floor of the ratings when there is no AI to ask.
    virtual float GetCarrierRatingLimit() const { return -3200.0f; }

    // ---- What the AI scripts' natives and the other parts ask of it.
    // The closest point of the navigation the agent reaches within the
    // radius of the position (depth and move request as the navigation
    // query takes them); a point whose coordinates all lie below 0.001 in
    // absolute value when none is reachable.
    virtual qlr::Vector3 FindClosestReachable(const qlr::Vector3& position, float radius, float depth,
                                              int moveRequest, const qlr::Instance* agent) const = 0;
    // A move request's point search: the nearest point of the navigation
    // graph reachable within the radius of the position, as
    // FindClosestReachable answers (near the origin when there is none).
    virtual qlr::Vector3 FindMoveRequestPoint(const qlr::Vector3& position, float radius) const
    {
        return FindClosestReachable(position, radius, -1.0f, 0, nullptr);
    }
    // Whether the navigation knows a way from one point to the other for
    // an agent of that width and height.
    virtual bool CanPath(const qlr::Vector3& from, const qlr::Vector3& to, float width, float height,
                         const qlr::Instance* agent) const = 0;
    // The route of that name; null when there is none.
    virtual qlr::Instance* FindRouteByName(const char* name) const = 0;
    // The list of AI objects the global widget shows (null: none).
    virtual void ShowInGlobalWidget(qlr::Instance* list) = 0;
    // Appends (distance from the centre, carrier) for every player's
    // carrier at the current island whose box the sphere touches.
    virtual void FindCarriersInSphere(const qlr::Vector3& centre, float radius,
                                      std::vector<std::pair<float, qlr::Entity*>>& out) const = 0;
    // Starts the path finder's thread and hands it its configurations;
    // false without a path finder.
    virtual bool StartPathfinder() = 0;
    // Appends the AI objects the island map places on that island.
    virtual void CollectAtIsland(int island, std::vector<qlr::Instance*>& out) const = 0;
    // The index of the island nearest to the point (its first two
    // coordinates); -1 without an island grid.
    virtual int GetIslandAt(const qlr::Vector3& position) const = 0;
    // After an entity's own AI went: its unit widget and its place in the
    // island map go too. Nothing for null.
    virtual void ForgetEntity(const qlr::Entity* entity) = 0;
    // The AI script module's message callback: the text is logged unless
    // the message is flagged.
    virtual void LogScriptMessage(const char* text, bool flagged) = 0;

    // ---- The AI library's manager of the action world: made as a world is
    // activated when there is none, stepped once a world frame (its start
    // runs with Update, at the end of every running frame), and gone with
    // the world's globals.
    virtual void ActivateWorld(qlr::BaseWorld* world) = 0;
    virtual void UpdateWorld(float timeSlice) = 0;
    // With sync on, each world update ends once the AI's path finder and
    // the navigation graphs' workers have nothing left to do (the start
    // parameter "aisync" of a headless run), so that two runs of the same
    // frames move the units alike.
    virtual void SetUpdateSync(bool sync) = 0;
    // The main thread's time of the last world update, in milliseconds: the
    // AI's own step, and the wait for the path finder and the navigation
    // workers that sync adds (0 without sync, and both 0 for a frame the AI
    // did not update).
    virtual double GetLastUpdateMs() const = 0;
    virtual double GetLastNavigationMs() const = 0;
    // The AI's lines of the run's closing report: its objects, the world
    // updates it ran and the throttled calls those ran, the main thread's
    // time of those updates, and where the units it moves stand.
    virtual void LogRunReport() const = 0;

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
