#include "AILib/AIManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "AILib/AIAttributeRegistry.h"
#include "AILib/AIAttributeRegistryFace.h"
#include "AILib/AIForceField.h"
#include "AILib/AIBehaviorFace.h"
#include "AILib/AICollisionMonitorFace.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/Cover.h"
#include "AILib/CoverSearch.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIExpertSetFace.h"
#include "AILib/AIFightGroupFace.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/RelationTable.h"
#include "AILib/AIScriptFunctions.h"
#include "AILib/AITacticsManagerFace.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObstacleShape.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/PointCellLocator.h"
#include "AILib/Player.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"
#include "AILib/WPInst.h"
#include "core/qlr_serialize.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

namespace tideai {

namespace {

AIManager*& Instance()
{
    static AIManager* instance = nullptr;
    return instance;
}

// The time of the last collision pass, shared by every manager.
float& CollisionClock()
{
    static float t0 = 0.0f;
    return t0;
}

struct NameBefore {
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};

std::map<std::string, AIBehaviorFace*, NameBefore>& Behaviors()
{
    static std::map<std::string, AIBehaviorFace*, NameBefore> behaviors;
    return behaviors;
}

std::vector<qlr::Instance*>& CustomInstances()
{
    static std::vector<qlr::Instance*> instances;
    return instances;
}

template <class T> void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T> bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

const char* ClassNameOf(const qlr::Instance* instance, const char* fallback)
{
    const qlr::Class* cls = instance ? instance->GetClass() : nullptr;
    const char* name = cls ? cls->GetName() : nullptr;
    return name && *name ? name : fallback;
}

} // namespace

AIManager::AIManager(qlr::BaseWorld* world)
    : m_world(world), m_relations(std::make_unique<RelationTable>()),
      m_attributes(std::make_unique<AIAttributeRegistry>()), m_sink(std::make_unique<AIEventSink>())
{
    Instance() = this;
}

AIManager::~AIManager()
{
    // The covers go while all they stand for is there.
    m_coverSearch.reset();
    if (m_pathfinder)
        m_pathfinder->Stop();
    // Gone from the manager before it is deleted: what its deletion reaches
    // (and every path follower after it) finds no pathfinder.
    std::unique_ptr<AIPathfinderFace> pathfinder = std::move(m_pathfinder);
    pathfinder.reset();
    // The lists' references go; an object no one else holds goes with them.
    std::vector<Object*> objects;
    objects.swap(m_dynamic);
    objects.insert(objects.end(), m_static.begin(), m_static.end());
    m_static.clear();
    // Two objects warned of one another hold each other: the warnings go
    // first, so that neither keeps the other.
    for (Object* object : objects)
        object->GetAvoidanceState().Release();
    for (Object* object : objects)
        object->ReleaseReference();
    std::vector<AIHandlerFace*> handlers;
    handlers.swap(m_handlers);
    for (AIHandlerFace* handler : handlers)
        delete handler;
    for (auto& [type, object] : m_templates)
        object->ReleaseReference();
    m_templates.clear();
    for (RouteInst* route : m_routes)
        delete route;
    m_routes.clear();
    m_collisionMonitor.reset();
    m_collisionThrottle.reset();
    // The relations' throttles leave the queue before it goes.
    m_relations.reset();
    m_calls.reset();
    std::vector<AITacticsManagerFace*> tactics;
    tactics.swap(m_tactics);
    for (AITacticsManagerFace* manager : tactics)
        manager->Release();
    m_threatMaps.clear();
    m_navShapes.reset();
    m_index.reset();
    m_attributes.reset();
    m_sink.reset();
    if (AIEventQueue::Get() == this)
        AIEventQueue::Choose(nullptr);
    if (Instance() == this)
        Instance() = nullptr;
}

AIManager* AIManager::GetInstance()
{
    return Instance();
}

void AIManager::RegisterStrategicAI(unsigned serial)
{
    if (serial != 0 && !IsStrategicAIRegistered(serial))
        m_strategicAIs.push_back(serial);
}

void AIManager::UnregisterStrategicAI(unsigned serial)
{
    m_strategicAIs.erase(std::remove(m_strategicAIs.begin(), m_strategicAIs.end(), serial), m_strategicAIs.end());
}

bool AIManager::IsStrategicAIRegistered(unsigned serial) const
{
    return serial != 0 && std::find(m_strategicAIs.begin(), m_strategicAIs.end(), serial) != m_strategicAIs.end();
}

void AIManager::DestroyInstance()
{
    AIManager* manager = Instance();
    Instance() = nullptr;
    delete manager;
}

void AIManager::ResetCollisionClock()
{
    CollisionClock() = 0.0f;
}

bool AIManager::Init()
{
    m_navShapes.reset();
    m_index = std::make_unique<ObjectIndex>();
    m_navShapes = std::make_unique<NavShapeRegistry>(m_index.get());
    m_collisionMonitor = std::make_unique<CollisionMonitor>(m_world);
    m_calls = std::make_unique<ThrottledCallQueue>(this);
    m_collisionThrottle = std::make_unique<AIEventThrottle>(
        std::make_unique<MemberFunctionCallback<AIManager>>(this, &AIManager::RunCollisionPass), kCollisionPeriod);
    AIEventQueue::Choose(this);
    return true;
}

void AIManager::SetPathfinder(std::unique_ptr<AIPathfinderFace> pathfinder)
{
    m_pathfinder = std::move(pathfinder);
}

void AIManager::SetCollisionMonitor(std::unique_ptr<AICollisionMonitorFace> monitor)
{
    m_collisionMonitor = std::move(monitor);
}

void AIManager::SetAttributeRegistry(std::unique_ptr<AIAttributeRegistryFace> registry)
{
    m_attributes = std::move(registry);
}

AIAttributeRegistry* AIManager::GetAttributeRegistry() const
{
    return dynamic_cast<AIAttributeRegistry*>(m_attributes.get());
}

void AIManager::SetEventSink(std::unique_ptr<AIEventSink> sink)
{
    if (sink)
        m_sink = std::move(sink);
}

ObjectIndexCell* AIManager::FindCell(const qlr::Vector3& point) const
{
    if (!m_index)
        return nullptr;
    PointCellLocator locator(point);
    m_index->GetLock().Lock();
    m_index->Query(qlr::AAB(point, point), &locator);
    m_index->GetLock().Unlock();
    return locator.GetCell();
}

bool AIManager::AddWaypoint(WPInst* waypoint)
{
    if (!waypoint || !m_index)
        return false;
    m_index->GetLock().Lock();
    ObjectIndexCell* cell = FindCell(waypoint->GetPosition());
    if (cell)
        cell->GetWaypoints().Insert(waypoint);
    m_index->GetLock().Unlock();
    return cell != nullptr;
}

void AIManager::RemoveWaypoint(WPInst* waypoint)
{
    if (!waypoint || !m_index)
        return;
    m_index->GetLock().Lock();
    if (ObjectIndexCell* cell = FindCell(waypoint->GetPosition())) {
        qlr::Array<WPInst*>& list = cell->GetWaypoints();
        for (qlr::uint i = 0; i < list.Count(); ++i)
            if (list[i] == waypoint) {
                list.RemoveAt(i);
                break;
            }
    }
    m_index->GetLock().Unlock();
}

void AIManager::FileObject(Object* object, const qlr::Vector3& at)
{
    if (!m_index)
        return;
    m_index->GetLock().Lock();
    if (ObjectIndexCell* cell = FindCell(at)) {
        const qlr::Vector3& extent = object->GetExtent();
        object->SetFiledPoint(at);
        object->SetFiledBox(qlr::AAB(at - extent, at + extent));
        cell->GetObjects().Insert(ObjectListEntry{object->GetSerial(), object, at.x - extent.x, at.y - extent.y,
                                                  at.x + extent.x, at.y + extent.y});
    }
    m_index->GetLock().Unlock();
}

void AIManager::UnfileObject(Object* object, const qlr::Vector3& at)
{
    if (!m_index)
        return;
    m_index->GetLock().Lock();
    if (ObjectIndexCell* cell = FindCell(at))
        cell->GetObjects().Remove(ObjectListEntry{object->GetSerial(), object});
    m_index->GetLock().Unlock();
}

bool AIManager::AddObject(Object* object)
{
    if (!object)
        return false;
    qlr::Vector3 position;
    object->GetPositionLocked(position);
    FileObject(object, position);
    std::vector<Object*>& list = object->IsStatic() ? m_static : m_dynamic;
    if (!Contains(list, object)) {
        object->AddReference();
        list.push_back(object);
    }
    return true;
}

void AIManager::RemoveObject(Object* object)
{
    if (!object)
        return;
    qlr::Vector3 position;
    object->GetPositionLocked(position);
    UnfileObject(object, position);
    // An object that moved since it was filed is still listed where it was
    // filed: it leaves that cell too, so that no cell keeps an object that
    // may go.
    UnfileObject(object, object->GetFiledPoint());
    // Nothing the path-finding worker builds for it is handed back.
    if (m_pathfinder)
        m_pathfinder->ForgetObject(object);
    if (!Contains(m_dynamic, object))
        return;
    // The dynamic list's reference passes to the static list.
    Erase(m_dynamic, object);
    if (Contains(m_static, object))
        object->ReleaseReference();
    else
        m_static.push_back(object);
    object->SetFlag(Object::kStatic, true);
    if (m_collisionMonitor && object->GetCollisionRecord())
        m_collisionMonitor->RemoveRecord(object->GetCollisionRecord());
    if (m_relations)
        m_relations->ForgetObject(object);
}

bool AIManager::AddHandler(AIHandlerFace* handler)
{
    if (!handler || handler->HasParent())
        return false;
    if (!Contains(m_handlers, handler))
        m_handlers.push_back(handler);
    return true;
}

void AIManager::RemoveHandler(AIHandlerFace* handler)
{
    Erase(m_handlers, handler);
    for (AITacticsManagerFace* tactics : m_tactics)
        tactics->OnObjectRemove(handler);
}

bool AIManager::AddRoute(RouteInst* route)
{
    if (!route || !route->GetFirstNode())
        return false;
    if (m_index) {
        m_index->GetLock().Lock();
        RouteNode* node = route->GetFirstNode();
        for (int i = 0; node && i < route->GetLength(); ++i, node = node->GetNextNode())
            if (ObjectIndexCell* cell = FindCell(node->GetPosition()))
                cell->GetRouteNodes().Insert(node);
        m_index->GetLock().Unlock();
    }
    m_routes.push_back(route);
    return true;
}

void AIManager::AddTacticsManager(AITacticsManagerFace* manager)
{
    if (manager && !Contains(m_tactics, manager))
        m_tactics.push_back(manager);
}

void AIManager::RemoveTacticsManager(AITacticsManagerFace* manager)
{
    Erase(m_tactics, manager);
}

void AIManager::AddExpertSet(AIExpertSetFace* experts)
{
    if (experts)
        m_experts.push_back(experts);
}

void AIManager::RemoveExpertSet(AIExpertSetFace* experts)
{
    Erase(m_experts, experts);
}

void AIManager::AddShape(ObstacleShape* shape)
{
    if (shape)
        m_shapes.push_back(shape);
}

void AIManager::RemoveShape(ObstacleShape* shape)
{
    Erase(m_shapes, shape);
}

void AIManager::AddShape(AIForceField* field)
{
    if (field && field->IsValid())
        m_forceFields.push_back(field);
}

void AIManager::RemoveShape(AIForceField* field)
{
    Erase(m_forceFields, field);
}

void AIManager::RegisterTemplate(const Object& source)
{
    const NavigationInfo* info = InternNavigationInfo(source.GetNavigationProfile() ? *source.GetNavigationProfile()
                                                                                    : *GetDefaultNavigationInfo());
    if (!info)
        return;
    auto* object = new Object(source.GetType(), nullptr);
    object->SetNavigationProfile(info);
    Object*& slot = m_templates[info->agentId];
    if (slot)
        slot->ReleaseReference();
    slot = object;
}

Object* AIManager::GetTemplate(int navigationType) const
{
    const auto it = m_templates.find(navigationType);
    return it == m_templates.end() ? nullptr : it->second;
}

Object* AIManager::FindTemplateByType(int type) const
{
    for (const auto& [key, object] : m_templates)
        if (object->GetType() == type)
            return object;
    return nullptr;
}

const NavigationInfo* AIManager::InternNavigationInfo(const NavigationInfo& info)
{
    return m_navigationInfos.Intern(info);
}

void AIManager::Start()
{
    m_started = true;
    for (Object* object : m_dynamic)
        object->RefreshSnapshot();
}

void AIManager::RunCollisionPass()
{
    if (m_collisionMonitor)
        m_collisionMonitor->Pass();
}

void AIManager::RefileObjects(float worldTime)
{
    // A list of its own: a layer the step calls may file objects anew.
    const std::vector<Object*> objects = m_dynamic;
    for (Object* object : objects) {
        const qlr::Vector3 indexed = object->GetIndexedPosition();
        qlr::Vector3 position;
        object->GetPositionLocked(position);
        const qlr::Vector3 d = position - indexed;
        if (d.x * d.x + d.y * d.y + d.z * d.z > Object::kRefileDistance * Object::kRefileDistance &&
            object->IsAlive()) {
            if (CollisionRecord* record = object->GetCollisionRecord()) {
                record->moved = true;
                if (m_collisionMonitor)
                    m_collisionMonitor->MarkDirty();
            }
            if (FindCell(indexed)) {
                if (FindCell(position) == FindCell(indexed)) {
                    // Still in its cell: the threat step waits for a later
                    // frame.
                    object->SetIndexedPosition(position);
                    continue;
                }
                UnfileObject(object, indexed);
                AddObject(object);
                object->SetIndexedPosition(position);
            }
        }
        object->UpdateThreatStamp(worldTime);
    }
}

void AIManager::ForgetFightGroup(const AIFightGroupFace* group)
{
    const auto at = std::find(m_fightGroups.begin(), m_fightGroups.end(), group);
    if (at == m_fightGroups.end())
        return;
    m_fightGroups.erase(at);
    for (Object* object : m_dynamic)
        if (object->GetFightGroup() == group)
            object->SetFightGroup(nullptr);
}

void AIManager::RunFightGroups()
{
    for (auto it = m_fightGroups.begin(); it != m_fightGroups.end();) {
        if ((*it)->UpdateMembers()) {
            ++it;
            continue;
        }
        AIFightGroupFace* dead = *it;
        it = m_fightGroups.erase(it);
        for (Object* object : m_dynamic)
            if (object->GetFightGroup() == dead)
                object->SetFightGroup(nullptr);
        dead->Release();
    }
    // Targets by serial, so that the groups form in the same order in
    // every run.
    std::map<std::uint32_t, std::pair<Object*, int>> count;
    for (Object* object : m_dynamic) {
        if (object->GetFightGroup())
            continue;
        int zone = -1;
        Object* target = object->GetAttackTarget(zone);
        if (!target)
            continue;
        AIFightGroupFace* group = nullptr;
        for (AIFightGroupFace* candidate : m_fightGroups)
            if (candidate->GetTarget() == target) {
                group = candidate;
                break;
            }
        if (group) {
            group->Join(object);
            object->SetFightGroup(group);
            continue;
        }
        auto& entry = count[target->GetSerial()];
        entry.first = target;
        ++entry.second;
    }
    for (const auto& [serial, entry] : count) {
        if (entry.second <= 1 || !m_scriptFunctions)
            continue;
        // What the script answers is used only when it is a fight group.
        qlr::Instance* made = m_scriptFunctions->NewFightGroup(entry.first);
        auto* group = dynamic_cast<AIFightGroupFace*>(made);
        if (!group)
            continue;
        m_fightGroups.push_back(group);
        for (Object* object : m_dynamic) {
            int zone = -1;
            if (!object->GetFightGroup() && object->GetAttackTarget(zone) == entry.first) {
                group->Join(object);
                object->SetFightGroup(group);
            }
        }
    }
    // A group's update may delete another group (or itself): each runs
    // only while still listed.
    const std::vector<AIFightGroupFace*> groups = m_fightGroups;
    for (AIFightGroupFace* group : groups)
        if (std::find(m_fightGroups.begin(), m_fightGroups.end(), group) != m_fightGroups.end())
            group->Update();
}

void AIManager::Update(int frameStamp, float timeSlice)
{
    if (!m_started || frameStamp == m_lastStamp)
        return;
    m_lastStamp = frameStamp;
    if (m_pathfinder)
        m_pathfinder->UpdateObstacles();
    const float t = GetWorldTime();
    RefileObjects(t);
    if (std::fabs(t - CollisionClock()) > kCollisionPeriod) {
        RunCollisionPass();
        CollisionClock() = t;
    }
    if (m_attributes)
        m_attributes->Pass();
    for (AIExpertSetFace* experts : std::vector<AIExpertSetFace*>(m_experts))
        experts->Update(t);
    for (AITacticsManagerFace* tactics : std::vector<AITacticsManagerFace*>(m_tactics))
        tactics->Update();
    for (const auto& [name, behavior] : Behaviors())
        behavior->Update();
    for (AIHandlerFace* handler : std::vector<AIHandlerFace*>(m_handlers))
        if (handler->IsActive())
            handler->Update(timeSlice);
    RunFightGroups();
    for (AIHandlerFace* handler : std::vector<AIHandlerFace*>(m_handlers))
        if (handler->IsActive())
            handler->AfterUpdate();
    for (Object* object : std::vector<Object*>(m_dynamic))
        object->Update(t, timeSlice);
    if (m_calls)
        m_calls->RunAll();
}

void AIManager::UpdateExperts()
{
    if (!m_started)
        return;
    const float t = GetWorldTime();
    for (AIExpertSetFace* experts : std::vector<AIExpertSetFace*>(m_experts))
        experts->Update(t);
    if (m_calls)
        m_calls->RunAll();
}

void AIManager::DeleteHandlers()
{
    std::vector<AIHandlerFace*> handlers;
    handlers.swap(m_handlers);
    for (AIHandlerFace* handler : handlers)
        delete handler;
    if (m_calls)
        m_calls->Clear();
}

int AIManager::NewTicket()
{
    // The counter wraps (atomics do); the increment is made unsigned.
    const auto before = static_cast<unsigned>(m_tickets.fetch_add(1, std::memory_order_relaxed));
    return static_cast<int>((before + 1u) & 0x7FFFFFFFu);
}

std::uint32_t AIManager::SideOf(const qlr::Instance* player)
{
    const auto* side = dynamic_cast<const Player*>(player);
    return side ? side->GetSideId() : 0u;
}

ThreatMapSet* AIManager::GetThreatMap(std::uint32_t side) const
{
    const auto it = m_threatMaps.find(side);
    return it == m_threatMaps.end() ? nullptr : it->second.get();
}

ThreatMapSet* AIManager::AddThreatMap(std::uint32_t side)
{
    if (side == 0)
        return nullptr;
    std::unique_ptr<ThreatMapSet>& set = m_threatMaps[side];
    if (!set)
        set = std::make_unique<ThreatMapSet>();
    return set.get();
}

void AIManager::RemoveThreatMap(std::uint32_t side)
{
    m_threatMaps.erase(side);
}

void AIManager::CollectThreatMaps(std::uint32_t side, std::vector<const ThreatMapSet*>& out) const
{
    for (const auto& [key, maps] : m_threatMaps)
        if (key != side)
            out.push_back(maps.get());
}

void AIManager::CollectThreatMaps(const NavUnit* agent, std::vector<const ThreatMapSet*>& out) const
{
    const auto* object = dynamic_cast<const Object*>(agent);
    CollectThreatMaps(object ? object->GetSideId() : 0u, out);
}

void AIManager::GatherThreatUnits(std::uint32_t side, std::vector<std::uint32_t>& serials) const
{
    if (side == 0)
        return;
    for (const Object* object : m_dynamic) {
        if (object->GetSideId() == side && object->IsActive() && object->GetThreatFirepower() > 0.0f)
            serials.push_back(object->GetSerial());
    }
}

const ThreatUnit* AIManager::FindThreatUnit(std::uint32_t serial) const
{
    for (const Object* object : m_dynamic)
        if (object->GetSerial() == serial)
            return object;
    return nullptr;
}

bool AIManager::GetGroundHeight(float x, float y, float& z) const
{
    if (!m_world)
        return false;
    for (unsigned i = 0; i < m_world->GetTerrainsCount(); ++i)
        if (const qlr::Terrain* terrain = m_world->GetTerrain(i); terrain && terrain->GetHeightWC(x, y, z))
            return true;
    return false;
}

void AIManager::SetCoverSearch(std::unique_ptr<CoverSearch> search) { m_coverSearch = std::move(search); }

Cover* AIManager::FindCover(const qlr::Vector3& threat, const qlr::Vector3& point, const Object& agent, float radius,
                            const Cover* previous, int* outSlot)
{
    if (!m_coverSearch)
        return nullptr;
    int slot = -1;
    Cover* cover = m_coverSearch->FindCover(threat, false, point, agent, radius, previous, &slot);
    if (cover && outSlot)
        *outSlot = slot;
    return cover;
}

int AIManager::RemoveCoverEntity(const qlr::Entity* entity)
{
    return m_coverSearch ? m_coverSearch->RemoveEntity(entity) : -1;
}

void AIManager::QueryPlayerEntitiesInSphere(const qlr::Vector3&, float,
                                            std::vector<std::pair<float, qlr::Entity*>>&) const
{
}

RouteInst* AIManager::FindRoute(const char* name) const
{
    if (!name)
        return nullptr;
    for (RouteInst* route : m_routes)
        if (route->GetName() == name)
            return route;
    return nullptr;
}

void AIManager::FindCalmPosition(qlr::Vector3& out, const qlr::Instance* player, const qlr::Vector3& centre,
                                 float maxRadius) const
{
    std::vector<const ThreatMapSet*> maps;
    CollectThreatMaps(player, maps);
    constexpr float kStepAngle = 30.0f * 3.14159265358979f / 180.0f;
    float angle = 0.0f;
    float radius = 0.0f;
    float best = FLT_MAX;
    out = centre;
    for (;;) {
        const qlr::Vector3 candidate = centre + qlr::Vector3(std::cos(angle), std::sin(angle), 0.0f) * radius;
        float threat = 0.0f;
        for (const ThreatMapSet* map : maps)
            threat += map->GetThreatAt(candidate);
        if (threat < kCalmThreat) {
            out = candidate;
            return;
        }
        if (threat < best) {
            best = threat;
            out = candidate;
        }
        angle += kStepAngle;
        radius += kCalmStepRadius;
        if (maxRadius < radius)
            return;
    }
}

bool AIManager::IsListed(const Object* object) const
{
    return object && (Contains(m_dynamic, object) || Contains(m_static, object));
}

Object* AIManager::FindListed(const void* key) const
{
    for (Object* object : m_dynamic)
        if (static_cast<const void*>(object) == key)
            return object;
    for (Object* object : m_static)
        if (static_cast<const void*>(object) == key)
            return object;
    return nullptr;
}

AIBehaviorFace* AIManager::FindBehavior(const char* name)
{
    if (!name)
        return nullptr;
    const auto it = Behaviors().find(name);
    return it == Behaviors().end() ? nullptr : it->second;
}

bool AIManager::RegisterBehavior(AIBehaviorFace* behavior)
{
    if (!behavior || !behavior->GetName() || Behaviors().count(behavior->GetName()))
        return false;
    Behaviors().emplace(behavior->GetName(), behavior);
    return true;
}

void AIManager::ClearBehaviors()
{
    std::map<std::string, AIBehaviorFace*, NameBefore> behaviors;
    behaviors.swap(Behaviors());
    for (auto& [name, behavior] : behaviors)
        delete behavior;
}

void AIManager::AddCustomInstance(qlr::Instance* instance)
{
    if (instance && !Contains(CustomInstances(), instance))
        CustomInstances().push_back(instance);
}

void AIManager::RemoveCustomInstance(qlr::Instance* instance)
{
    Erase(CustomInstances(), instance);
}

void AIManager::WriteState(qlr::SerializeOutputAdapter& out)
{
    out.WriteInt32(m_tickets.load());
    for (const std::vector<Object*>* list : {&m_dynamic, &m_static})
        for (Object* object : *list) {
            out.BeginObject(kObjectTag, ClassNameOf(object, "Object"), object);
            object->Write(out);
            out.EndObject();
        }
    for (AIHandlerFace* handler : m_handlers) {
        out.BeginObject(kHandlerTag, handler->GetClassName(), handler);
        handler->Write(out);
        out.EndObject();
    }
    for (qlr::Instance* instance : CustomInstances()) {
        out.BeginObject(kCustomTag, ClassNameOf(instance, ""), instance);
        instance->Serialize(out);
        out.EndObject();
    }
}

void AIManager::WriteSection(qlr::SerializeOutputAdapter& out)
{
    out.BeginObject(kStateTag, kStateClass, this);
    WriteState(out);
    out.EndObject();
}

bool AIManager::ReadState(qlr::SerializeInputAdapter& in)
{
    const int tickets = in.ReadInt32();
    if (in.HasReadError()) {
        in.SetReadError();
        return false;
    }
    m_tickets.store(tickets);
    return true;
}

void AIManager::AfterLoad()
{
    for (Object* object : std::vector<Object*>(m_dynamic))
        object->AfterLoad();
    for (AIHandlerFace* handler : std::vector<AIHandlerFace*>(m_handlers))
        handler->AfterLoad();
    Start();
}

float AIManager::GetWorldTime() const
{
    return m_world ? static_cast<float>(m_world->GetTime()) : 0.0f;
}

} // namespace tideai
