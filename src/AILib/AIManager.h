// The AI of one game world: the object index that files AI objects,
// waypoints and route nodes in cells; the objects (static and dynamic, one
// reference held per list) and the top-level handlers; the routes,
// templates and interned navigation infos; the players' threat maps; and
// the layers it runs once per world frame in a fixed order: the
// path-finding worker's step, the re-filing of moved objects with their
// threat stamps, the collision pass (at most every 200 ms of AI time), the
// attribute registry, the expert sets, the tactics managers, the
// behaviours, the active handlers, the fight groups, the handlers'
// after-update step, every object's own update, and the throttled-call
// queue.
//
// There is one at a time: GetInstance answers it (null when there is
// none). It is also the queue of the AI's throttled events (AIEventQueue).
// Main thread only, but for NewTicket.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AILib/AITuningSet.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/NavWorldQuery.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapSource.h"
#include "AILib/Pathfinding/ThreatMapWorld.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "core/qlr_serialize.h"
#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Entity;
class Instance;
class ScriptModule;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class AIEventThrottle;
class Cover;
class CoverSearch;
class NavShapeRegistry;
class ObjectIndex;
class ObjectIndexCell;
class ObstacleShape;
class RouteInst;
class RouteNode;
class ThrottledCallQueue;
class WPInst;

namespace tideai {

class AIAttributeRegistry;
class AIAttributeRegistryFace;
class AIBehaviorFace;
class AICollisionMonitorFace;
class AIEventSink;
class AIExpertSetFace;
class AIForceField;
class AIFightGroupFace;
class AIHandlerFace;
class AIPathfinderFace;
class RelationTable;
class AIScriptFunctions;
class AITacticsManagerFace;

class AIManager : public AIEventQueue, public NavWorldQuery, public ThreatMapWorld, public ThreatMapSource {
public:
    static constexpr std::uint32_t kObjectTag = Object::kSaveTag;                      // "AIOB"
    static constexpr std::uint32_t kHandlerTag = Object::kHandlerTag;                  // "AIHN"
    static constexpr std::uint32_t kCustomTag = qlr::MakeTypeCode('M', 'T', 'S', 'C'); // "CSTM"
    // The block of the AI's section of a save (AIStateReader reads it).
    static constexpr std::uint32_t kStateTag = qlr::MakeTypeCode('T', 'S', 'I', 'A'); // "AIST"
    static constexpr const char* kStateClass = "AIManager";
    // A collision pass runs once more than this much AI time passed since
    // the last.
    static constexpr float kCollisionPeriod = 200.0f;
    // The calm-position search's spiral: steps of 30 degrees and 320 units.
    static constexpr float kCalmStepRadius = 320.0f;
    // A candidate this calm ends the search.
    static constexpr float kCalmThreat = 0.01f;

    // Interns the default navigation info, makes the library's own event
    // sink and becomes the one manager.
    explicit AIManager(qlr::BaseWorld* world);
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;
    ~AIManager() override;

    static AIManager* GetInstance();
    // Deletes the manager there is and clears the global.
    static void DestroyInstance();
    // The last collision pass's time, process-wide (0 at the start).
    static void ResetCollisionClock();

    // Makes the object index, the collision monitor (CollisionMonitor over
    // the world), the throttled-call queue and the collision throttle
    // (period 200, bound to the collision monitor's pass), and becomes the
    // AI's event queue. True.
    virtual bool Init();

    // ---- the layers the manager runs (chosen by the game's set-up; each
    // may be missing, and is then passed over)
    void SetPathfinder(std::unique_ptr<AIPathfinderFace> pathfinder);
    AIPathfinderFace* GetPathfinder() const { return m_pathfinder.get(); }
    void SetCollisionMonitor(std::unique_ptr<AICollisionMonitorFace> monitor);
    AICollisionMonitorFace* GetCollisionMonitor() const { return m_collisionMonitor.get(); }
    void SetAttributeRegistry(std::unique_ptr<AIAttributeRegistryFace> registry);
    // The attribute registry the attributes and listeners join (a new
    // manager has one); null when another kind of registry was given.
    AIAttributeRegistry* GetAttributeRegistry() const;
    // Who sees whom; the manager makes it and drops an object's relations
    // when the object leaves.
    RelationTable& GetRelationTable() const { return *m_relations; }
    // Not owned: the AI script's global functions.
    void SetScriptFunctions(AIScriptFunctions* functions) { m_scriptFunctions = functions; }
    void SetScriptModule(qlr::ScriptModule* module) { m_module = module; }
    qlr::ScriptModule* GetScriptModule() const { return m_module; }
    // The sides' strategic AIs, known by their serials: a side registers
    // its own when its carrier enters the world and after a load, once
    // however often; a strategic AI that goes unregisters.
    void RegisterStrategicAI(unsigned serial);
    void UnregisterStrategicAI(unsigned serial);
    bool IsStrategicAIRegistered(unsigned serial) const;
    unsigned GetStrategicAICount() const { return unsigned(m_strategicAIs.size()); }
    AIEventSink& GetEventSink() const { return *m_sink; }
    void SetEventSink(std::unique_ptr<AIEventSink> sink);
    qlr::BaseWorld* GetWorld() const { return m_world; }
    ObjectIndex* GetObjectIndex() const { return m_index.get(); }
    // The navigation shapes (height grids) over the object index; made
    // empty with the index, filled by the world's set-up.
    NavShapeRegistry* GetNavShapes() const { return m_navShapes.get(); }
    AIEventThrottle* GetCollisionThrottle() const { return m_collisionThrottle.get(); }

    // ---- registration
    // Appends the waypoint to the cell that holds its position; false when
    // no cell does.
    virtual bool AddWaypoint(WPInst* waypoint);
    virtual void RemoveWaypoint(WPInst* waypoint);
    // Files the object in the cell that holds its position (when one does)
    // and lists it with the static or dynamic objects by its static flag
    // (once, holding a reference). True.
    virtual bool AddObject(Object* object);
    // Takes the object out of its cell (the one that holds its position,
    // and the one it was filed in when it moved since); a dynamic object
    // becomes static
    // (flag set, listed with the static objects), leaves the collision
    // monitor and forgets its relations both ways.
    virtual void RemoveObject(Object* object);
    // Owned from here; false (not taken) for a handler with a parent. A
    // handler already there changes nothing.
    virtual bool AddHandler(AIHandlerFace* handler);
    // Not deleted: the caller takes it back. The tactics managers hear of it.
    virtual void RemoveHandler(AIHandlerFace* handler);
    // Owned from here; false (not taken) for a route without nodes. Every
    // node is filed in the cell that holds it (one outside every cell is
    // passed over).
    virtual bool AddRoute(RouteInst* route);
    void AddTacticsManager(AITacticsManagerFace* manager);    // owned
    void RemoveTacticsManager(AITacticsManagerFace* manager); // handed back
    void AddExpertSet(AIExpertSetFace* experts);              // not owned
    void RemoveExpertSet(AIExpertSetFace* experts);
    void AddShape(ObstacleShape* shape); // not owned
    void RemoveShape(ObstacleShape* shape);
    const std::vector<ObstacleShape*>& GetShapes() const { return m_shapes; }
    // The force fields the flying units' pilots feel; a field refused as
    // it was made is not listed. Not owned.
    void AddShape(AIForceField* field);
    void RemoveShape(AIForceField* field);
    const std::vector<AIForceField*>& GetForceFields() const { return m_forceFields; }

    // ---- cover
    // The cover search the game's set-up gives (null: none).
    void SetCoverSearch(std::unique_ptr<CoverSearch> search);
    CoverSearch* GetCoverSearch() const { return m_coverSearch.get(); }
    // The cover search's cover for the agent near the point against the
    // threat's position, never the previous one; null without a search or
    // a cover. outSlot (when given) takes the slot only when a cover is
    // found.
    Cover* FindCover(const qlr::Vector3& threat, const qlr::Vector3& point, const Object& agent, float radius,
                     const Cover* previous, int* outSlot);
    // An entity of the world goes: its cover goes with it (or is disabled
    // while one of its slots is locked). -1 when it had none.
    int RemoveCoverEntity(const qlr::Entity* entity);
    // The main entity (with a visual object) of each active player whose
    // box meets the sphere, with its squared distance to the centre. The
    // library knows no players and lists none; the game's AI lists its
    // players'.
    virtual void QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                             std::vector<std::pair<float, qlr::Entity*>>& out) const;

    // ---- templates and navigation infos
    // A new object of the source's type without entity, with the interned
    // copy of the source's navigation info, kept under its navigation type.
    void RegisterTemplate(const Object& source);
    Object* GetTemplate(int navigationType) const;
    // The first template in key order of that object type.
    Object* FindTemplateByType(int type) const;
    const NavigationInfo* InternNavigationInfo(const NavigationInfo& info);
    const NavigationInfo* GetDefaultNavigationInfo() const { return m_navigationInfos.GetDefault(); }
    // How many distinct records are interned.
    std::size_t GetNavigationInfoCount() const { return m_navigationInfos.GetCount(); }

    // ---- the frame
    // Sets the started flag, then refreshes every dynamic object's snapshot.
    void Start();
    bool IsStarted() const { return m_started; }
    // Nothing before Start or for the stamp of the last update.
    virtual void Update(int frameStamp, float timeSlice);
    // When started: the expert sets, then the throttled-call queue.
    virtual void UpdateExperts();
    // Deletes every handler, then clears the throttled-call queue.
    virtual void DeleteHandlers();
    int GetLastUpdateStamp() const { return m_lastStamp; }

    // ---- lookups
    // Atomic; never negative (the low 31 bits).
    int NewTicket();
    int GetTicketCounter() const { return m_tickets.load(); }
    // The threat map sets of the sides, each under its side's id (a
    // Player's GetSideId; 0 is no side and has none). A set is let go when
    // its side goes (RemoveThreatMap): by the AI side itself when the id
    // is its own, else by the game's record of the side that gave the id.
    // The forms that take a player look up that player's side (no side
    // for anything but a Player).
    static std::uint32_t SideOf(const qlr::Instance* player);
    ThreatMapSet* GetThreatMap(std::uint32_t side) const;
    ThreatMapSet* GetThreatMap(const qlr::Instance* player) const { return GetThreatMap(SideOf(player)); }
    // Makes the side's set when it has none; answers the side's set (null
    // for no side).
    ThreatMapSet* AddThreatMap(std::uint32_t side);
    ThreatMapSet* AddThreatMap(const qlr::Instance* player) { return AddThreatMap(SideOf(player)); }
    void RemoveThreatMap(std::uint32_t side);
    // Every side's threat map set but the given side's (every set for no
    // side). The pathfinder thread collects them too; the sets are made at
    // the world's set-up and go at teardown or with their side.
    void CollectThreatMaps(std::uint32_t side, std::vector<const ThreatMapSet*>& out) const;
    void CollectThreatMaps(const qlr::Instance* player, std::vector<const ThreatMapSet*>& out) const
    {
        CollectThreatMaps(SideOf(player), out);
    }
    // The same for an agent's player (an agent that is no AI object has no
    // player, and gets every set).
    void CollectThreatMaps(const NavUnit* agent, std::vector<const ThreatMapSet*>& out) const override;
    // The maps' side of the AI: the side's active armed objects among the
    // dynamic ones, an object by serial, the height of the world's first
    // terrain that has one.
    void GatherThreatUnits(std::uint32_t side, std::vector<std::uint32_t>& serials) const override;
    const ThreatUnit* FindThreatUnit(std::uint32_t serial) const override;
    bool GetGroundHeight(float x, float y, float& z) const override;
    // The first route of the name (case-sensitive), or null.
    RouteInst* FindRoute(const char* name) const;
    // A spiral from the centre, 30 degrees and 320 units a step, out to the
    // maximum radius: the first point whose summed threat in the other
    // players' maps is below 0.01, else the calmest point tried.
    void FindCalmPosition(qlr::Vector3& out, const qlr::Instance* player, const qlr::Vector3& centre,
                          float maxRadius) const;
    const std::vector<Object*>& GetDynamicObjects() const { return m_dynamic; }
    const std::vector<Object*>& GetStaticObjects() const { return m_static; }
    const std::vector<AIHandlerFace*>& GetHandlers() const { return m_handlers; }
    const std::vector<AIFightGroupFace*>& GetFightGroups() const { return m_fightGroups; }
    const std::vector<AITacticsManagerFace*>& GetTacticsManagers() const { return m_tactics; }
    // A group that goes while listed (the script deleted it) leaves the
    // list, and no object names it any more.
    void ForgetFightGroup(const AIFightGroupFace* group);
    const std::vector<RouteInst*>& GetRoutes() const { return m_routes; }
    // Whether the object is among the static or dynamic objects.
    bool IsListed(const Object* object) const;
    // The listed object at the key a save read gave (null: none).
    Object* FindListed(const void* key) const;
    // The cell that holds the point: min <= x < max and min <= y < max
    // (under the index's lock, which a caller changing the cell's lists
    // holds around the call and the change).
    ObjectIndexCell* FindCell(const qlr::Vector3& point) const;

    // ---- process-wide: the behaviours (one per behaviour class) and the
    // native-backed script instances saved with the AI
    static AIBehaviorFace* FindBehavior(const char* name);
    // Owned from here; false (not taken) for a name already there.
    static bool RegisterBehavior(AIBehaviorFace* behavior);
    static void ClearBehaviors();
    static void AddCustomInstance(qlr::Instance* instance);
    static void RemoveCustomInstance(qlr::Instance* instance);

    // ---- save
    // The ticket counter, then every dynamic and static object as an
    // "AIOB" record, every handler as "AIHN", every custom instance as
    // "CSTM".
    virtual void WriteState(qlr::SerializeOutputAdapter& out);
    // The AI's section: WriteState inside a block of its own ("AIST",
    // class "AIManager").
    void WriteSection(qlr::SerializeOutputAdapter& out);
    // The ticket counter; false (read error set) when it is missing.
    virtual bool ReadState(qlr::SerializeInputAdapter& in);
    // Every dynamic object's after-load step, every handler's, then Start.
    virtual void AfterLoad();

    // ---- AIEventQueue: the AI world's time, and the throttled calls
    float GetWorldTime() const override;
    ThrottledCallQueue* GetThrottledCalls() override { return m_calls.get(); }
    // The throttled calls stop after their time limit while there is a
    // world.
    bool HasAIWorld() const override { return m_world != nullptr; }

private:
    void RunCollisionPass();
    void RefileObjects(float worldTime);
    void RunFightGroups();
    // Into / out of the object list of the cell that holds the point.
    void FileObject(Object* object, const qlr::Vector3& at);
    void UnfileObject(Object* object, const qlr::Vector3& at);

    qlr::BaseWorld* m_world;
    qlr::ScriptModule* m_module = nullptr;
    std::vector<unsigned> m_strategicAIs;
    std::unique_ptr<AIPathfinderFace> m_pathfinder;
    std::map<int, Object*> m_templates;
    int m_lastStamp = -1;
    std::atomic<int> m_tickets{0};
    AITuningSet m_navigationInfos;
    std::unique_ptr<AICollisionMonitorFace> m_collisionMonitor;
    std::unique_ptr<AIEventThrottle> m_collisionThrottle;
    std::unique_ptr<ThrottledCallQueue> m_calls;
    std::unique_ptr<ObjectIndex> m_index;
    // Files its shapes in the index: goes before it.
    std::unique_ptr<NavShapeRegistry> m_navShapes;
    std::map<std::uint32_t, std::unique_ptr<ThreatMapSet>> m_threatMaps;
    std::vector<ObstacleShape*> m_shapes;
    std::vector<AIForceField*> m_forceFields;
    std::vector<Object*> m_static;
    std::vector<AIHandlerFace*> m_handlers;
    std::vector<AITacticsManagerFace*> m_tactics;
    std::vector<AIFightGroupFace*> m_fightGroups;
    std::vector<RouteInst*> m_routes;
    std::unique_ptr<RelationTable> m_relations;
    std::unique_ptr<AIAttributeRegistryFace> m_attributes;
    std::vector<AIExpertSetFace*> m_experts;
    AIScriptFunctions* m_scriptFunctions = nullptr;
    std::unique_ptr<AIEventSink> m_sink;
    bool m_started = false;
    std::vector<Object*> m_dynamic;
    // Its covers go first.
    std::unique_ptr<CoverSearch> m_coverSearch;
};

} // namespace tideai
