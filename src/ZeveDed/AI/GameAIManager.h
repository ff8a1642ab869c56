// The game's AI as the shell drives it, over the whole run: it compiles
// "scripts/AI.c" into its own module, whose scripts' messages it logs
// (LogScriptMessage), links the scripts' AI natives (the game parts'
// choice) and starts, as a busy job, the navigation worker thread
// "QuadTreeWorker" and the template agents' navigation profiles; each
// world's AI (the game's AI manager, AI) gets its own "Pathfinder" thread as
// the world is activated. The worker's passes keep to their time limit while
// the game's action runs (the session's NavWorldQuery, read each frame). The
// AI library's manager of each action world is made by the maker the game's
// set-up gives it, as the world is activated; the world's frame steps it and
// the running frame's end starts it, and it goes with the world's globals.
// Its navigation answers from the world's navigation file when the world has
// one (the graphs of its registry); without one it knows no terrain: every
// point is reachable unless an obstacle's box (given to it) covers it, and a
// path is a straight line that must pass every obstacle by the agent's half
// width; before a world's navigation is built nothing is reachable. A
// world's build takes as obstacles the boxes of the entities the obstacle
// filter accepts (stamped into the island's grid, which the ships' route
// searches use) and makes those entities its entity obstacle shapes
// (MakeWorldObstacles). Its navigation agents are those it was given (per
// unit, and its default ones by number), and the nearest reachable point a
// unit's move asks is the answer it was told (else the obstacles' answer);
// it records those queries. Its unit template table is read from the
// static data as far as the tables hold it: each entity style's entity row
// names the script class; no table holds the highlight flag or the slot
// kind yet. The steps of an action world's AI are counted and told in the
// log. Its frame step also gives the attack orders of the units it was given
// (OrderAttacks). A world's game data builds the AI's object index over the
// world's box (refined over its terrains) and files the world's obstacle
// shapes and the waypoints in it, told in the log; then the AI's scripts
// hear of it (their "OnWorldGameData", when they have one, runs), as its
// agents' scripts would find the routes by name.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AILib/AIEventListener.h"
#include "AILib/EntityObstacleShape.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectRegistry.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/PathfinderRequests.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "AILib/Pathfinding/StampShapeLease.h"
#include "AILib/FormationHolder.h"
#include "AILib/RouteInst.h"
#include "AILib/WPInst.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavObstacleFilter.h"
#include "AILib/Pathfinding/NavWorldQuery.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/AI/PilotRunLog.h"
#include "ZeveDed/AI/FlightNavigationSetUp.h"
#include "ZeveDed/AI/PathMeshSetUp.h"
#include "ZeveDed/Shell/AICombatants.h"
#include "ZeveDed/AI/NavJobTally.h"
#include "ZeveDed/AI/NavObstacleBox.h"
#include "ZeveDed/AI/WorldEntityObstacleBody.h"
#include "world/qlr_entity.h"
#include "AILib/Pathfinding/NavUnit.h"

class DataTemplateStore;
class Pathfinder;
class QuadTreeGraph;

namespace tideai {
class AIManager;
} // namespace tideai

namespace game {

class GameAIManager : public AIManager, public NavWorldQuery {
public:
    GameAIManager();
    ~GameAIManager() override;

    // The AI script module's set-up (InitAIScripts, with the natives the
    // game parts link); false when the script does not compile.
    bool SetUp(qlr::QuellarScriptContext* context, qlr::ScriptModule* gameModule) override;
    // The running frame's end: the attack orders, then the world's AI
    // manager (when there is one) starts.
    void Update() override;

    void SetWorldScript(qlr::ScriptModule* module) override;
    // On the worker thread: counted, not recorded (the step log belongs to
    // the main thread); LoadGameDataFromWorld records the counts. The
    // world becomes the AI's world. False without a world, and when the
    // world has a terrain whose navigation file (the first terrain's file
    // name with ".navspace") does not load: the world is then left without
    // navigation (IsNavigationBuilt false).
    bool BuildNavigation(qlr::BaseWorld* world, float limit, float height) override;
    // The template agents of the world's AI (types 2, 3 and 5) and the
    // start of the world's "Pathfinder" thread (StartPathfinder); false
    // when the world's AI has no path finder or its thread does not start.
    // Counted for the game data's step line.
    bool PrepareTemplates() override;
    // The path meshes of the world's models become graphs in the path
    // registry (none without the world's navigation).
    void BuildPathMeshes(qlr::BaseWorld* world) override;
    void LoadGameDataFromWorld(qlr::BaseWorld* world) override;
    // Its agents hold nothing a save restores: the step is recorded with
    // the number of agents it reached.
    void AfterRestore() override;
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

    // The agents it was given, per unit and by number.
    const NavigationAgent* GetNavigationAgent(const qlr::Entity* unit) const override;
    const NavigationAgent* GetDefaultAgent(int number) const override;
    void SetNavigationAgent(const qlr::Entity* unit, const NavigationAgent& agent)
    {
        if (unit)
            m_unitAgents[unit->GetSerial()] = agent;
    }
    void SetDefaultAgent(int number, const NavigationAgent& agent) { m_defaultAgents[number] = agent; }
    // With the world's navigation file loaded: whether it gave a main graph.
    bool HasNavigationGraph() const override;
    // The ships' leg searches: with serving on, the world's navigation gets
    // a path request manager over the world AI's pathfinder, which searches
    // the naval agents on the flight registry's height-map graph (chosen
    // while the world's navigation lasts).
    void ServeShipSearches(bool on) { m_serveShipSearches = on; }
    const PathfinderRequests* GetShipSearches() const { return m_shipSearches.get(); }
    // The carrier's height limit as the game knows it, asked at each query
    // (null: the profile default).
    void SetShipHeightLimit(float (*limit)()) { m_shipHeightLimit = limit; }
    // The carrier's way over the sea graph, searched at once for the
    // carriers' template agent (agent type 5): its length in the x-y plane;
    // -1 without the graph or a way.
    float GetPathLength(const float from[3], const float to[3]) const override;
    // The point is open to the carriers' template agent on the sea graph
    // (every cell of which reaches every other); true without the graph.
    bool CanCarrierReach(const float to[3]) const override;
    // The world AI's navigation shapes at the point, every shape asked (the
    // floor without a world AI).
    float RatePoint(const qlr::Vector3& point, float floor, const qlr::Entity* unit) const override;
    // The height limit of the carriers' template agent.
    float GetCarrierRatingLimit() const override;
    // The answer it was told (TellNearestReachable), else the obstacles'
    // answer within the radius; each query is recorded.
    qlr::Vector3 FindNearestReachable(const NavigationAgent& agent, const qlr::Vector3& position, float radius,
                                      float depth, unsigned requestFlags) const override;
    void TellNearestReachable(const qlr::Vector3& answer)
    {
        m_toldReachable = answer;
        m_reachableTold = true;
    }
    struct ReachQuery {
        NavigationAgent agent;
        qlr::Vector3 position;
        float radius;
        float depth;
        unsigned requestFlags;
    };
    const std::vector<ReachQuery>& GetReachQueries() const { return m_reachQueries; }
    void ClearReachQueries() { m_reachQueries.clear(); }

    // With the world's navigation file loaded, the registry's Query (the
    // depth as its height tolerance, only passable cells); else the
    // obstacles' answer.
    qlr::Vector3 FindClosestReachable(const qlr::Vector3& position, float radius, float depth, int moveRequest,
                                      const qlr::Instance* agent) const override;
    // With the world's navigation file loaded: the registry's CanReach
    // (the width as its radius, the height as its height tolerance), then,
    // when both ends lie in the main graph, its nodes for them (FindNode as
    // CanReach snaps them) joined by a straight walk or else by an A* search
    // over that graph. Without the file: a straight line that passes every
    // obstacle by half the width.
    bool CanPath(const qlr::Vector3& from, const qlr::Vector3& to, float width, float height,
                 const qlr::Instance* agent) const override;
    // Over the island's grid (when there is one) a point further than the
    // radius from the grid's area (on the ground plane) has none; else
    // the nearest point of that area is the one looked for.
    qlr::Vector3 FindMoveRequestPoint(const qlr::Vector3& position, float radius) const override;
    qlr::Instance* FindRouteByName(const char* name) const override;
    void ShowInGlobalWidget(qlr::Instance* list) override { m_globalList = list; }
    void FindCarriersInSphere(const qlr::Vector3& centre, float radius,
                              std::vector<std::pair<float, qlr::Entity*>>& out) const override;
    bool StartPathfinder() override;
    void CollectAtIsland(int island, std::vector<qlr::Instance*>& out) const override;
    int GetIslandAt(const qlr::Vector3& position) const override;
    void ForgetEntity(const qlr::Entity* entity) override;
    void LogScriptMessage(const char* text, bool flagged) override;

    // ---- The listener: one that tells nothing until the game's set-up
    // gives its own (null gives that one back).
    AIEventListener* GetEventListener() const override { return m_listener.get(); }
    void SetEventListener(std::unique_ptr<AIEventListener> listener)
    {
        m_listener = listener ? std::move(listener) : std::make_unique<AIEventListener>();
    }
    // ---- The AI library's manager of the action world.
    // What makes it for a world (null: no manager is made).
    using WorldAIMaker = tideai::AIManager* (*)(qlr::BaseWorld* world);
    void SetWorldAIMaker(WorldAIMaker maker) { m_worldAIMaker = maker; }
    // Made (and its Init run) when there is none; a manager whose Init
    // fails goes at once.
    void ActivateWorld(qlr::BaseWorld* world) override;
    // Its Update with the next world frame's stamp; the updates that ran
    // and the most objects it held are counted for the run's report.
    // The manager's update is timed (on the main thread, without the
    // sync's wait) for the run's report.
    void UpdateWorld(float timeSlice) override;
    // In step, the schedulers' clock is also held (NavSystemClock::Hold),
    // so that no pass of theirs ends sooner on a busier machine, and the AI
    // threads' pass gates are closed (NavPassGate::SetClosed).
    void SetUpdateSync(bool sync) override;
    double GetLastUpdateMs() const override { return m_lastUpdateMs; }
    double GetLastNavigationMs() const override { return m_lastNavigationMs; }
    bool IsUpdateSync() const { return m_syncUpdates; }
    // Waits, within kWorkerWait, until the world's path finder is idle and
    // the navigation workers (the world's graphs' and the island grid's)
    // have no jobs queued; false (told in the log) when the wait ran out.
    // In step their pass gates are closed (NavPassGate), and the wait
    // grants their passes itself, one at a time: the graphs' workers, the
    // island grid's, then the path finder, again until none has work.
    bool WaitForAIThreads() const;
    // "AI: N objects (M with motion and aim channels), U world updates, T
    // throttled calls": the most dynamic objects one update found, how many
    // of them had both channels, the updates that ran and the throttled
    // calls their queues ran, over the run; then "AI obstacle shapes: S on
    // the objects (W with the path finder), T stamped, F freed": the shapes
    // of those objects' current obstacle sets, how many of them the path
    // finder held, and how often over the run a shape was stamped into the
    // navigation graphs as it stood still and lifted out as it moved.
    // Then "AI update time: min A ms, median B ms, max C ms over U world
    // updates on the main thread, up to P units following paths, M units
    // moved by motion controllers"; and "AI threat maps: S side sets, up
    // to U units stamped in them, highest cell V".
    void LogRunReport() const override;
    struct RunCounts {
        std::size_t objects = 0;
        std::size_t withChannels = 0;
        std::size_t shapes = 0;
        std::size_t shapesWithWorker = 0;
        unsigned shapesStamped = 0;
        unsigned shapesFreed = 0;
        unsigned updates = 0;
        unsigned throttledCalls = 0;
        // The most objects with a motion controller one update found, and
        // the most of them with a path requested or followed.
        std::size_t withController = 0;
        std::size_t followingPaths = 0;
        // The world's collision monitor, as its last update left it: its
        // members and what its passes did.
        std::size_t collisionMembers = 0;
        std::uint64_t collisionPasses = 0;
        std::uint64_t collisionHandled = 0;
        std::uint64_t collisionWarnings = 0;
        std::uint64_t obstacleWarnings = 0;
        std::uint64_t boundaryWarnings = 0;
        // The sides' threat maps: the most sets one update found, the most
        // objects stamped in their side's maps at once, and the highest cell
        // a map held.
        std::size_t threatSets = 0;
        std::size_t threatStamped = 0;
        float threatPeak = 0.0f;
        // The flyers: the most objects one update found planned by the
        // aircraft motion controller, the Rizirs and drones whose pilots
        // had a goal in some update (each counted once), and the highest
        // goal their pilots set.
        std::size_t aircraftControlled = 0;
        std::size_t rizirsPiloted = 0;
        std::size_t dronesPiloted = 0;
        float highestPilotGoal = 0.0f;
        // The Roridus whose motion ran through their drive pilot: how many,
        // how many got 64 units or more from where they were first seen,
        // the most sides such movers belonged to at once, and how many
        // were ever reported stuck.
        std::size_t pilotedRoridus = 0;
        std::size_t movedRoridus = 0;
        std::size_t movedSides = 0;
        std::size_t stuckRoridus = 0;
        // The characters whose motion ran through their animation pilot:
        // how many, how many got 64 units or more from where they were
        // first seen, and the most sides such walkers belonged to at once.
        std::size_t pilotedCharacters = 0;
        std::size_t movedCharacters = 0;
        std::size_t walkingSides = 0;
    };
    // The main thread's time of each world update that ran, in ms.
    const std::vector<float>& GetUpdateTimes() const { return m_updateMs; }
    const RunCounts& GetRunCounts() const { return m_runCounts; }

    // ---- The attack orders.
    // The units it orders (none: it orders nothing).
    void SetCombatants(AICombatants* combatants) { m_combatants = combatants; }
    // Each unit the AI drives that is free for an order and has a weapon
    // that can fire is ordered to attack the nearest enemy within that
    // weapon's reach (the first of equals in the units' order); a unit
    // busy with an order keeps it. Answers the count of orders given.
    // Before, every unit the AI drives with a weapon that can fire (busy or
    // not) perceives: each enemy that may be attacked within its weapons'
    // reach is a foe of its AI object (the listener hears of the new ones),
    // and a foe out of reach or no longer standing leaves its foes.
    unsigned OrderAttacks();

    // ---- The AI's state as far as it is built.
    // The AI script module its set-up compiled; null before.
    qlr::ScriptModule* GetScriptModule() const override { return m_module; }
    // The world the AI thinks in (its time dates the throttle): the one
    // whose navigation was built last; null before.
    const qlr::BaseWorld* GetWorld() const { return m_world; }
    void SetWorld(const qlr::BaseWorld* world) { m_world = world; }
    // The island map: an AI object (of the unit entity) on an island.
    void PlaceOnIsland(qlr::Instance* object, const qlr::Entity* entity, int island);
    // The unit widgets of the keyed widget map.
    void AddUnitWidget(const qlr::Entity* entity)
    {
        if (entity)
            m_unitWidgets.insert(entity->GetSerial());
    }
    bool HasUnitWidget(const qlr::Entity* entity) const
    {
        return entity && m_unitWidgets.count(entity->GetSerial()) != 0;
    }
    // The island grid: the islands' centres on the map, by index.
    void SetIslandGrid(std::vector<qlr::Vector2> centres) { m_islandGrid = std::move(centres); }
    void ClearIslandGrid() { m_islandGrid.clear(); }
    // The routes and waypoints made from the world's map points at its
    // load (LoadGameDataFromWorld, told in the log): a route per route
    // entity, a waypoint per way point entity, in the world's order. The
    // route table finds them by name (the first of a name) when the AI's
    // script module has their class "RouteInst" (else a script would be
    // handed an object of no class). They go
    // with the world's globals and before the next load makes them again.
    void BuildRoutesAndWaypoints(const qlr::BaseWorld* world);
    const std::vector<std::unique_ptr<RouteInst>>& GetRouteObjects() const { return m_routeObjects; }
    const std::vector<std::unique_ptr<WPInst>>& GetWaypoints() const { return m_waypoints; }
    // The action world's AI holds the formations from its load to the reset
    // of its globals (the formations file is read as it begins); null
    // outside.
    const FormationHolder* GetFormationHolder() const { return m_formationHolder.get(); }
    // The route table.
    void AddRoute(const char* name, qlr::Instance* route) { m_routes[name ? name : ""] = route; }
    qlr::Instance* GetGlobalList() const { return m_globalList; }
    // The navigation's obstacles (boxes in the world), and the filter that
    // decides which entities become obstacles.
    // The navigation made over these obstacles (a world's build takes the
    // boxes of the entities the filter accepts, and its first terrain);
    // with a terrain, a grid over it (MakeTerrainGrid) with the obstacles
    // stamped into it, told in the log.
    void BuildNavigationOver(std::vector<qlr::AAB> obstacles, qlr::Terrain* terrain = nullptr,
                             const qlr::BaseWorld* world = nullptr);
    NavObstacleFilter& GetObstacleFilter() { return m_filter; }
    // The world's obstacles as the AI set-up makes them: each entity of the
    // world that the filter takes becomes an entity obstacle shape on the
    // world's first terrain (the obstacles made before go first). They are
    // filed in the object index by the world's game data and, when the
    // world's navigation file loads, stamped into the main graph's overlays
    // of agent types 2 and 3 on its worker (the shapes then no longer block
    // the dynamic tests: the graph carries them). An entity that goes takes
    // its shape along (ForgetEntity); the rest go with the world's globals.
    void MakeWorldObstacles(qlr::BaseWorld* world);
    // One entity's obstacle shape (on the terrain; null: none), made as
    // MakeWorldObstacles makes each; filed and stamped by the set-up's
    // steps that follow.
    void AddWorldObstacle(qlr::Entity& entity, const qlr::Terrain* terrain);
    std::size_t GetWorldObstacleCount() const { return m_worldObstacles.size(); }
    const EntityObstacleShape& GetWorldObstacleShape(std::size_t i) const { return *m_worldObstacles[i].shape; }
    bool IsNavigationBuilt() const { return m_navigationBuilt.load(); }
    // The island's navigation graph: a terrain grid over the world's first
    // terrain, one open cell per terrain quad, with the obstacles stamped
    // into its flags; null before a world with a terrain was built, and
    // after the world's globals were reset.
    TerrainGrid* GetNavigationGrid() const { return m_grid.get(); }
    // The AI's object index (built by a world's game data) and the AI
    // objects registered in it.
    ObjectIndex& GetObjectIndex() { return m_objectIndex; }
    ObjectRegistry* GetObjectRegistry() override { return &m_objectRegistry; }
    // A grid laid over the terrain: found by the name of the entity that
    // shows it when that leads to it in the world, else the terrain itself.
    // Null when the terrain is too small for a grid.
    static std::unique_ptr<TerrainGrid> MakeTerrainGrid(const qlr::BaseWorld* world, qlr::Terrain* terrain);
    // The island's grid written as a graph file into the profile folder
    // (kIslandGraphFile), read back and checked equal (the same bytes when
    // written again), its counts told in the log. False when there is no
    // grid, no profile folder, or the file did not come back equal.
    static constexpr const char* kIslandGraphFile = "$profile:island.navgraph";
    bool WriteIslandGraph(const qlr::BaseWorld* world);
    // The world's navigation graphs, read from the navigation file named
    // after its first terrain's file (with ".navspace") by its build, each
    // graph told in the log; null when the world has no such file (or it
    // did not load), and after the world's globals were reset.
    const NavGraphRegistry* GetNavGraphs() const { return m_navGraphs.get(); }
    // The flight registry with the height-map graph (null before the
    // navigation's build and after the world's globals were reset).
    const NavGraphRegistry* GetFlightGraphs() const { return m_flightNavigation.GetFlightGraphs(); }
    // Loads the terrain's navigation file for the world; false (the
    // registry left null) when there is none or it does not load.
    bool LoadNavGraphs(const qlr::BaseWorld* world, const qlr::Terrain* terrain);
    // The navigation worker, the template agents' navigation profiles by
    // agent type (2, 3, 5) and the three tuning values the game reads from
    // its data tables (type 5 takes the first as its height limit).
    NavWorkerThread* GetPathfinder() const { return m_pathfinder.get(); }
    // The world's AI's path finder ("Pathfinder" thread): made as the world's
    // AI is (its activation), fed the world's navigation graphs as they
    // load, its thread started by PrepareTemplates (or StartPathfinder);
    // null without a world AI.
    Pathfinder* GetWorldPathfinder() const;
    // Whether the AI has a world to think in, as the worker's scheduler
    // asks it on its thread: the game's action runs (as the session said at
    // the last frame) and the AI's world was not reset since.
    bool HasAIWorld() const override { return m_aiWorld.load(); }
    const std::vector<std::pair<int, AITuningRecord>>& GetPathConfigs() const { return m_pathConfigs; }
    void SetPathTuning(float a, float b, float c)
    {
        m_pathTuning[0] = a;
        m_pathTuning[1] = b;
        m_pathTuning[2] = c;
    }

private:
    // The world AI's path finder, made once (not started) over the world's
    // navigation graphs.
    void MakeWorldPathfinder(tideai::AIManager& manager);
    // How long the AI waits for its worker's jobs.
    static constexpr std::chrono::milliseconds kWorkerWait{30000};
    // The AI's agent type of carriers and barques.
    static constexpr int kShipAgentType = 5;
    // Waits for every job posted to the worker; false (told in the log)
    // when the wait ran out.
    bool WaitForWorker();
    // The grid goes (after the worker's jobs over it) with its shapes.
    void DropGrid();
    // The ships' path request manager goes (and is no longer chosen).
    void ReleaseShipSearches();
    // With serving on and the world's pathfinder there: the ships' path
    // request manager over it, chosen; told in the log.
    void ChooseShipSearches();
    // The carriers' template agent with the game's height limit.
    const NavUnit* GetShipAgent() const;
    // Builds the object index over the world and files the obstacle shapes
    // and the waypoints in it; told in the log.
    void BuildObjectIndex(const qlr::BaseWorld* world);
    // The name of the AI scripts' function run once a world's game data is
    // made.
    static constexpr const char* kWorldGameDataFunction = "OnWorldGameData";
    // Takes the waypoints out of the object index's cells before they go.
    void UnfileWaypoints();

    struct IslandEntry {
        qlr::Instance* object;
        const qlr::Entity* entity;
        int island;
    };
    void DropRoutesAndWaypoints();
    // Whether the point lies outside every obstacle grown by the margin.
    bool IsFree(const qlr::Vector3& point, float margin) const;
    // CanPath over the loaded navigation graphs.
    bool CanPathOverGraphs(const qlr::Vector3& from, const qlr::Vector3& to, float radius,
                           float heightTolerance) const;

    std::atomic<unsigned> m_navigations{0}, m_agents{0}, m_pathMeshes{0};
    std::atomic<bool> m_navigationBuilt{false};
    const qlr::BaseWorld* m_world = nullptr;
    AICombatants* m_combatants = nullptr;
    std::unique_ptr<AIEventListener> m_listener = std::make_unique<AIEventListener>();
    // The unit's foes from what it sees among the units.
    void Perceive(const AICombatants::Combatant& unit, const std::vector<AICombatants::Combatant>& units);
    std::vector<AICombatants::Combatant> m_combatantScratch;
    qlr::ScriptModule* m_module = nullptr;
    WorldAIMaker m_worldAIMaker = nullptr;
    // The stamp of the last world frame it stepped the manager with.
    int m_worldFrame = 0;
    RunCounts m_runCounts;
    bool m_syncUpdates = false;
    std::vector<float> m_updateMs;
    double m_lastUpdateMs = 0.0;
    double m_lastNavigationMs = 0.0;
    // With sync on: where the units the motion controllers move stood after
    // the last update (name and position to the thousandth of a unit), in
    // the manager's order; told as the world's AI goes ("AI positions after
    // N world updates: digest D of M units", then one "AI position:" line a
    // unit).
    void NotePositions(const tideai::AIManager& manager);
    // Follows the Roridus that drive through their drive pilot.
    void NotePilotedRoridus(const std::vector<Object*>& objects);
    // Follows the characters that walk through their animation pilot.
    void NotePilotedCharacters(const std::vector<Object*>& objects);
    void LogPositions();
    std::vector<std::string> m_positions;
    // Whether each shape was stamped at the last update, by its object's
    // serial and its place in the object's set.
    std::map<std::pair<std::uint32_t, std::size_t>, bool> m_shapeStamps;
    // The serials of the flyers whose pilots had a goal.
    std::set<std::uint32_t> m_pilotedFlyers;
    // A piloted unit by its object's serial: where it was first seen,
    // whether it got 64 units from there, whether its pilot ever found it
    // stuck.
    struct PilotedUnitTally {
        qlr::Vector3 start{0.0f, 0.0f, 0.0f};
        bool moved = false;
        bool stuck = false;
    };
    std::map<std::uint32_t, PilotedUnitTally> m_piloted;
    // Each piloted character by its object's serial, as the Roridus.
    std::map<std::uint32_t, PilotedUnitTally> m_pilotedCharacters;
    // Every named piloted unit, told unit by unit at the end.
    PilotRunLog m_pilotRun;
    std::vector<IslandEntry> m_islandMap;
    // The unit widgets and agents by the entity's serial.
    std::set<unsigned> m_unitWidgets;
    std::vector<qlr::Vector2> m_islandGrid;
    std::map<std::string, qlr::Instance*> m_routes;
    std::vector<std::unique_ptr<RouteInst>> m_routeObjects;
    std::vector<std::unique_ptr<WPInst>> m_waypoints;
    std::unique_ptr<FormationHolder> m_formationHolder;
    qlr::Instance* m_globalList = nullptr;
    std::vector<qlr::AAB> m_obstacles;
    std::unique_ptr<TerrainGrid> m_grid;
    // The graphs of the models' path meshes, which the registry's instances
    // place (declared first: it goes after the registry).
    PathMeshSetUp m_pathMeshSetUp;
    std::unique_ptr<NavGraphRegistry> m_navGraphs;
    void DropNavGraphs();
    FlightNavigationSetUp m_flightNavigation;
    // The boxes stamped into the island's grid (the naval route's), kept
    // while it is.
    std::vector<std::shared_ptr<NavObstacleBox>> m_obstacleShapes;
    // A world entity's obstacle: the entity (by its serial, for
    // ForgetEntity), its shape, the lease the main graph's jobs stamp it
    // through, and the box it is filed under in the object index (empty:
    // not filed).
    struct WorldObstacle {
        unsigned entitySerial = 0;
        std::unique_ptr<EntityObstacleShape> shape;
        std::shared_ptr<StampShapeLease> lease;
        qlr::AAB filed = qlr::AAB(1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f);
    };
    // Withdraws the obstacle's lease, takes it out of the main graph's
    // overlays at once and out of the object index's cells.
    void DropWorldObstacle(WorldObstacle& obstacle);
    void DropWorldObstacles();
    // Stamps the world's obstacles into the main graph's overlays.
    void StampWorldObstacles(QuadTreeGraph& main);
    std::vector<WorldObstacle> m_worldObstacles;
    // Held while the leases call into the shapes and withdraw them.
    std::shared_ptr<qlr::CMutex> m_worldObstacleGuard = std::make_shared<qlr::CMutex>();
    // The obstacle shapes are filed in the index while it and they last.
    ObjectIndex m_objectIndex;
    ObjectRegistry m_objectRegistry{m_objectIndex};
    // Jobs posted to the worker, and what it tells of those it finished
    // (owned by its scheduler).
    std::atomic<unsigned> m_posted{0};
    NavJobTally* m_tally = nullptr;
    std::map<unsigned, NavigationAgent> m_unitAgents;
    std::map<int, NavigationAgent> m_defaultAgents;
    qlr::Vector3 m_toldReachable = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool m_reachableTold = false;
    mutable std::vector<ReachQuery> m_reachQueries;
    NavObstacleFilter m_filter;
    std::unique_ptr<NavWorkerThread> m_pathfinder;
    bool m_serveShipSearches = false;
    std::unique_ptr<PathfinderRequests> m_shipSearches;
    float (*m_shipHeightLimit)() = nullptr;
    mutable AITuningRecord m_shipProfile;
    // The carriers' template agent: it moves by the profile above.
    class ShipAgent : public NavUnit {
    public:
        explicit ShipAgent(const AITuningRecord* profile) : m_profile(profile) {}
        const AITuningRecord* GetNavigationProfile() const override { return m_profile; }

    private:
        const AITuningRecord* m_profile;
    };
    ShipAgent m_shipAgent{&m_shipProfile};
    std::atomic<bool> m_aiWorld{false};
    std::vector<std::pair<int, AITuningRecord>> m_pathConfigs;
    float m_pathTuning[3] = {0.0f, 0.0f, 0.0f};
    std::map<int, UnitTemplate> m_unitTemplates;
    std::vector<std::string> m_testNames;
};

} // namespace game
