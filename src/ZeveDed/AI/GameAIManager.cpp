#include "ZeveDed/AI/GameAIManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AILib/AddToObstacleList.h"
#include "AILib/CellCollector.h"
#include "AILib/CellLocator.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/AircraftMotionController.h"
#include "AILib/CharacterAnimationPilot.h"
#include "AILib/PathSteering.h"
#include "AILib/RizirApproachPilot.h"
#include "AILib/PilotChain.h"
#include "AILib/RoriduDrivePilot.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/NavPassGate.h"
#include "AILib/Pathfinding/NavSystemClock.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/AIRoutePoint.h"
#include "AILib/AIWayPoint.h"
#include "AILib/FormationLibrary.h"
#include "AILib/AIGameNatives.h"
#include "AILib/AIEntityFace.h"
#include "AILib/AIManager.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Object.h"
#include "AILib/ObstacleShape.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"
#include "AILib/RemoveFromObstacleList.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "datalib/DataTemplateStore.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "math/qlr_intersection.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_engine.h"
#include "ZeveDed/AI/WorldRoutePoints.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace game {

namespace {

// The path finder's start, run as a busy job of the start-up.
class AIPathfinderStartJob : public BusyJob {
public:
    explicit AIPathfinderStartJob(GameAIManager& manager) : m_manager(manager) {}
    bool DoWork(void*) override
    {
        m_manager.StartPathfinder();
        return true;
    }

private:
    GameAIManager& m_manager;
};

// Whether the segment crosses the box in the plane (its first two
// coordinates), by the slab test.
bool NavSegmentCrossesBox2D(const qlr::Vector3& from, const qlr::Vector3& to, const qlr::AAB& box)
{
    float enter = 0.0f;
    float leave = 1.0f;
    const float start[2] = {from.x, from.y};
    const float step[2] = {to.x - from.x, to.y - from.y};
    const float low[2] = {box.min.x, box.min.y};
    const float high[2] = {box.max.x, box.max.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (step[axis] == 0.0f) {
            if (start[axis] < low[axis] || start[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - start[axis]) / step[axis];
        float t1 = (high[axis] - start[axis]) / step[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

qlr::AAB NavGrownBox(const qlr::AAB& box, float margin)
{
    const qlr::Vector3 grow(margin, margin, 0.0f);
    return qlr::AAB(box.min - grow, box.max + grow);
}

bool NavInsideBox2D(const qlr::Vector3& point, const qlr::AAB& box)
{
    return point.x > box.min.x && point.x < box.max.x && point.y > box.min.y && point.y < box.max.y;
}

// The AI script module's message receiver: the process's AI logs them.
void ReceiveAIScriptMessage(const qlr::ScriptModule::Message& message, void*)
{
    if (AIManager* ai = GetAIManager())
        ai->LogScriptMessage(message.text, message.flagged);
}

// The game's natives of the AI script module: those the game parts link.
class GamePartsAINatives : public tideai::AIGameNatives {
public:
    void Link(qlr::ScriptModule* module) override
    {
        if (auto link = GetGameParts().linkAINatives)
            link(module);
    }
};

} // namespace

GameAIManager::GameAIManager()
    : m_pathfinder(std::make_unique<NavWorkerThread>(nullptr, nullptr, static_cast<const NavWorldQuery*>(this)))
{
    // Told of every job the worker finishes (its scheduler owns it), before
    // the thread starts.
    auto tally = std::make_unique<NavJobTally>();
    m_tally = tally.get();
    m_pathfinder->GetScheduler().SetFinishListener(std::move(tally));
}

GameAIManager::~GameAIManager()
{
    SetUpdateSync(false);
    ReleaseShipSearches();
    // The path finder's thread ends before anything it could reach goes.
    if (m_pathfinder)
        m_pathfinder->Stop();
    DropWorldObstacles();
    DropNavGraphs();
    m_flightNavigation.Drop(GetWorldPathfinder());
}

void GameAIManager::ReleaseShipSearches()
{
    // Its searches stop before the grid they run over goes.
    if (m_shipSearches && PathRequestManager::Get() == m_shipSearches.get())
        PathRequestManager::Choose(nullptr);
    m_shipSearches.reset();
}

void GameAIManager::Update()
{
    const NavWorldQuery* game = GameAs<NavWorldQuery>();
    m_aiWorld.store(game && game->HasAIWorld());
    OrderAttacks();
    // The running frame ends: the world's AI starts (again) and takes its
    // objects' snapshots.
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->Start();
}

namespace {

// The path steering that leads an object's motion controller; null for an
// object whose unit has no controller.
const PathSteering* PathSteeringOf(const Object& object)
{
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    const auto* controller = motion ? dynamic_cast<const MotionController*>(motion->GetProcessor()) : nullptr;
    return controller ? dynamic_cast<const PathSteering*>(controller->GetPlanner().GetModifier(0)) : nullptr;
}

// The aircraft controller of a flyer's object; null for others.
const AircraftMotionController* AircraftControllerOf(const Object& object)
{
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    return motion ? dynamic_cast<const AircraftMotionController*>(motion->GetProcessor()) : nullptr;
}

bool HasRizirPilot(const MotionPlanner& planner)
{
    for (std::size_t i = 0; i < planner.GetModifierCount(); ++i)
        if (dynamic_cast<const RizirApproachPilot*>(planner.GetModifier(i)))
            return true;
    return false;
}

} // namespace

void GameAIManager::ActivateWorld(qlr::BaseWorld* world)
{
    if (tideai::AIManager::GetInstance() || !m_worldAIMaker || !world)
        return;
    tideai::AIManager* manager = m_worldAIMaker(world);
    if (manager && !manager->Init()) {
        qlr::LogSeamF(3, "The AI manager of the world could not be set up");
        tideai::AIManager::DestroyInstance();
        return;
    }
    if (!manager)
        return;
    // The units' AI objects are instances of the AI module's classes. Its
    // path finder is there for the navigation to hand its graphs to; its
    // thread starts with the templates, once the navigation is built.
    manager->SetScriptModule(m_module);
    MakeWorldPathfinder(*manager);
}

void GameAIManager::SetUpdateSync(bool sync)
{
    if (sync == m_syncUpdates)
        return;
    m_syncUpdates = sync;
    NavSystemClock::Get().Hold(sync);
    NavPassGate::SetClosed(sync);
}

void GameAIManager::UpdateWorld(float timeSlice)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager)
        return;
    const ThrottledCallQueue* calls = manager->GetThrottledCalls();
    const std::uint64_t before = calls ? calls->GetRunCount() : 0;
    const std::uint64_t start = qlr::Timer::GetTicks();
    m_lastUpdateMs = 0.0;
    m_lastNavigationMs = 0.0;
    manager->Update(++m_worldFrame, timeSlice);
    if (manager->GetLastUpdateStamp() != m_worldFrame)
        return;
    m_lastUpdateMs = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - start, 1000);
    m_updateMs.push_back(static_cast<float>(m_lastUpdateMs));
    if (m_syncUpdates) {
        const std::uint64_t waited = qlr::Timer::GetTicks();
        WaitForAIThreads();
        m_lastNavigationMs = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - waited, 1000);
        NotePositions(*manager);
    }
    ++m_runCounts.updates;
    if (calls)
        m_runCounts.throttledCalls += unsigned(calls->GetRunCount() - before);
    const auto& objects = manager->GetDynamicObjects();
    std::size_t controlled = 0;
    std::size_t following = 0;
    for (const Object* object : objects)
        if (const PathSteering* steering = PathSteeringOf(*object)) {
            ++controlled;
            following += steering->IsRequested() || steering->GetPreviousPath() ? 1 : 0;
        }
    m_runCounts.withController = std::max(m_runCounts.withController, controlled);
    NotePilotedRoridus(objects);
    NotePilotedCharacters(objects);
    m_pilotRun.Note(objects, manager->GetWorldTime(), m_updateMs.back());
    if (const auto* monitor = dynamic_cast<const tideai::CollisionMonitor*>(manager->GetCollisionMonitor())) {
        const tideai::CollisionMonitor::Counts& counts = monitor->GetCounts();
        m_runCounts.collisionMembers = monitor->GetMembers().Count();
        m_runCounts.collisionPasses = counts.passes;
        m_runCounts.collisionHandled = counts.handled;
        m_runCounts.collisionWarnings = counts.collisions;
        m_runCounts.obstacleWarnings = counts.obstacles;
        m_runCounts.boundaryWarnings = counts.boundaries;
    }
    m_runCounts.followingPaths = std::max(m_runCounts.followingPaths, following);
    std::size_t flyers = 0;
    for (const Object* object : objects)
        if (const AircraftMotionController* flight = AircraftControllerOf(*object)) {
            ++flyers;
            const MotionGoal& goal = flight->GetPlanner().GetGoal();
            if (goal.IsEmpty())
                continue;
            m_runCounts.highestPilotGoal = std::max(m_runCounts.highestPilotGoal, goal.point.z);
            if (m_pilotedFlyers.insert(object->GetSerial()).second)
                ++(HasRizirPilot(flight->GetPlanner()) ? m_runCounts.rizirsPiloted : m_runCounts.dronesPiloted);
        }
    m_runCounts.aircraftControlled = std::max(m_runCounts.aircraftControlled, flyers);
    std::vector<const ThreatMapSet*> sides;
    manager->CollectThreatMaps(static_cast<const qlr::Instance*>(nullptr), sides);
    m_runCounts.threatSets = std::max(m_runCounts.threatSets, sides.size());
    for (const ThreatMapSet* side : sides)
        for (const auto& map : side->GetStaticMaps())
            for (int cell = 0; cell < map->GetCellCount(); ++cell)
                m_runCounts.threatPeak = std::max(m_runCounts.threatPeak, map->GetValue(cell));
    const auto stamped = std::count_if(objects.begin(), objects.end(), [](const Object* object) {
        return object->GetPlayer() && object->GetThreatStampTime() >= 0.0f;
    });
    m_runCounts.threatStamped = std::max(m_runCounts.threatStamped, static_cast<std::size_t>(stamped));
    // The shapes the path finder holds that it stamped into the graphs
    // since the last update (it clears their blocking bit while the graphs
    // carry them), and those it lifted out again as they moved; each shape
    // known by its object's serial and its place in the object's set.
    for (const Object* object : objects)
        if (const auto* set = object->GetObstacleSet(object->GetCurrentMode()))
            for (std::size_t i = 0; i < set->size(); ++i) {
                if (!(*set)[i].withWorker)
                    continue;
                const bool stamped = !(*set)[i].shape->IsBlocking();
                bool& was = m_shapeStamps[{object->GetSerial(), i}];
                m_runCounts.shapesStamped += stamped && !was ? 1 : 0;
                m_runCounts.shapesFreed += !stamped && was ? 1 : 0;
                was = stamped;
            }
    if (objects.size() < m_runCounts.objects)
        return;
    m_runCounts.objects = objects.size();
    m_runCounts.withChannels = std::size_t(std::count_if(objects.begin(), objects.end(), [](const Object* object) {
        return object->GetChannel(ControlChannel::kMotion) && object->GetChannel(ControlChannel::kAim);
    }));
    m_runCounts.shapes = m_runCounts.shapesWithWorker = 0;
    for (const Object* object : objects)
        if (const auto* set = object->GetObstacleSet(object->GetCurrentMode()))
            for (const Object::ObstacleEntry& entry : *set) {
                ++m_runCounts.shapes;
                m_runCounts.shapesWithWorker += entry.withWorker ? 1 : 0;
            }
}

namespace {

// The pilot of that kind at its place in the object's motion planner;
// null for an object another chain or none plans.
template <class Pilot> const Pilot* PilotAt(const Object& object, int at)
{
    if (at < 0)
        return nullptr;
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    const auto* controller = motion ? dynamic_cast<const MotionController*>(motion->GetProcessor()) : nullptr;
    return controller ? dynamic_cast<const Pilot*>(controller->GetPlanner().GetModifier(std::size_t(at))) : nullptr;
}

// Notes where each object its pilot of that kind plans started, whether it
// has moved 64 units from there and whether the pilot ever found it
// stuck; answers how many sides' objects have moved (the sides are told
// apart within this update only).
template <class Pilot, class Tally, class Stuck>
std::size_t TallyPiloted(const std::vector<Object*>& objects, int at, std::map<std::uint32_t, Tally>& tally,
                         Stuck stuck)
{
    std::set<const void*> sides;
    for (const Object* object : objects) {
        const Pilot* pilot = PilotAt<Pilot>(*object, at);
        if (!pilot)
            continue;
        qlr::Vector3 position;
        object->GetPositionLocked(position);
        const auto [it, made] = tally.try_emplace(object->GetSerial());
        Tally& seen = it->second;
        if (made)
            seen.start = position;
        const float dx = position.x - seen.start.x;
        const float dy = position.y - seen.start.y;
        seen.moved = seen.moved || dx * dx + dy * dy >= 64.0f * 64.0f;
        seen.stuck = seen.stuck || stuck(*pilot);
        if (seen.moved)
            sides.insert(object->GetPlayer());
    }
    return sides.size();
}

template <class Tally> std::size_t CountMoved(const std::map<std::uint32_t, Tally>& tally)
{
    return std::size_t(std::count_if(tally.begin(), tally.end(), [](const auto& entry) { return entry.second.moved; }));
}

} // namespace

void GameAIManager::NotePilotedRoridus(const std::vector<Object*>& objects)
{
    const int at = PilotChain::IndexOf(PilotedUnit::Roridu, PilotKind::RoriduDrive);
    const std::size_t sides = TallyPiloted<RoriduDrivePilot>(
        objects, at, m_piloted, [](const RoriduDrivePilot& pilot) { return pilot.GetStuckSince() >= 0.0f; });
    m_runCounts.pilotedRoridus = m_piloted.size();
    m_runCounts.movedRoridus = CountMoved(m_piloted);
    m_runCounts.stuckRoridus = std::size_t(
        std::count_if(m_piloted.begin(), m_piloted.end(), [](const auto& entry) { return entry.second.stuck; }));
    m_runCounts.movedSides = std::max(m_runCounts.movedSides, sides);
}

void GameAIManager::NotePilotedCharacters(const std::vector<Object*>& objects)
{
    const int at = PilotChain::IndexOf(PilotedUnit::Character, PilotKind::CharacterAnimation);
    const std::size_t sides = TallyPiloted<CharacterAnimationPilot>(objects, at, m_pilotedCharacters,
                                                                     [](const CharacterAnimationPilot&) { return false; });
    m_runCounts.pilotedCharacters = m_pilotedCharacters.size();
    m_runCounts.movedCharacters = CountMoved(m_pilotedCharacters);
    m_runCounts.walkingSides = std::max(m_runCounts.walkingSides, sides);
}

void GameAIManager::LogRunReport() const
{
    qlr::LogSeamF(0, "AI: %zu objects (%zu with motion and aim channels), %u world updates, %u throttled calls",
                  m_runCounts.objects, m_runCounts.withChannels, m_runCounts.updates, m_runCounts.throttledCalls);
    qlr::LogSeamF(0, "AI obstacle shapes: %zu on the objects (%zu with the path finder), %u stamped, %u freed",
                  m_runCounts.shapes, m_runCounts.shapesWithWorker, m_runCounts.shapesStamped,
                  m_runCounts.shapesFreed);
    qlr::LogSeamF(0,
                  "AI collision monitor: %zu members, %llu passes, %llu moved members handled, %llu collision "
                  "warnings, %llu obstacle warnings, %llu boundary warnings",
                  m_runCounts.collisionMembers, static_cast<unsigned long long>(m_runCounts.collisionPasses),
                  static_cast<unsigned long long>(m_runCounts.collisionHandled),
                  static_cast<unsigned long long>(m_runCounts.collisionWarnings),
                  static_cast<unsigned long long>(m_runCounts.obstacleWarnings),
                  static_cast<unsigned long long>(m_runCounts.boundaryWarnings));
    qlr::LogSeamF(0,
                  "AI flight pilots: up to %zu flyers on the aircraft motion controller, %zu Rizirs and %zu drones "
                  "flew goals of their pilots, the highest at %.0f",
                  m_runCounts.aircraftControlled, m_runCounts.rizirsPiloted, m_runCounts.dronesPiloted,
                  static_cast<double>(m_runCounts.highestPilotGoal));
    qlr::LogSeamF(0,
                  "AI pilots: %zu Roridus drove through their pilot chains, %zu of them 64 units or more, of %zu "
                  "sides at once; %zu reported stuck",
                  m_runCounts.pilotedRoridus, m_runCounts.movedRoridus, m_runCounts.movedSides,
                  m_runCounts.stuckRoridus);
    qlr::LogSeamF(0,
                  "AI pilots: %zu characters walked through their pilot chains, %zu of them 64 units or more, of "
                  "%zu sides at once",
                  m_runCounts.pilotedCharacters, m_runCounts.movedCharacters, m_runCounts.walkingSides);
    qlr::LogSeamF(0, "AI threat maps: %zu side sets, up to %zu units stamped in them, highest cell %.2f",
                  m_runCounts.threatSets, m_runCounts.threatStamped, static_cast<double>(m_runCounts.threatPeak));
    if (!m_updateMs.empty()) {
        std::vector<float> times = m_updateMs;
        std::sort(times.begin(), times.end());
        qlr::LogSeamF(0,
                      "AI update time: min %.3f ms, median %.3f ms, max %.3f ms over %zu world updates on the main "
                      "thread, up to %zu units following paths, %zu units moved by motion controllers",
                      static_cast<double>(times.front()), static_cast<double>(times[times.size() / 2]),
                      static_cast<double>(times.back()), times.size(), m_runCounts.followingPaths,
                      m_runCounts.withController);
    }
}

void GameAIManager::NotePositions(const tideai::AIManager& manager)
{
    m_positions.clear();
    for (const Object* object : manager.GetDynamicObjects()) {
        if (!PathSteeringOf(*object))
            continue;
        qlr::Vector3 at;
        object->GetPositionLocked(at);
        char text[160];
        std::snprintf(text, sizeof text, "%s %.3f %.3f %.3f",
                      object->GetEntity() && object->GetEntity()->GetName() ? object->GetEntity()->GetName() : "-",
                      static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
        m_positions.emplace_back(text);
    }
}

void GameAIManager::LogPositions()
{
    if (m_positions.empty())
        return;
    // FNV-1a over the lines, in the manager's order.
    std::uint64_t digest = 1469598103934665603ull;
    for (const std::string& line : m_positions)
        for (const char c : line + "\n")
            digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    qlr::LogSeamF(0, "AI positions after %d world updates: digest %016llx of %zu units", m_worldFrame,
                  static_cast<unsigned long long>(digest), m_positions.size());
    for (const std::string& line : m_positions)
        qlr::LogSeamF(0, "AI position: %s", line.c_str());
    m_positions.clear();
}

bool GameAIManager::WaitForAIThreads() const
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    auto* pathfinder = manager ? dynamic_cast<Pathfinder*>(manager->GetPathfinder()) : nullptr;
    const auto drained = [](NavWorkerThread* worker) {
        return !worker || !worker->IsRunning() || !worker->HasJobs();
    };
    std::vector<NavWorkerThread*> workers;
    if (m_navGraphs)
        for (int level = 0; level <= m_navGraphs->GetMaxLevel(); ++level)
            for (int item = 0; item < m_navGraphs->GetGraphCount(level); ++item)
                if (auto* graph = dynamic_cast<QuadTreeGraph*>(m_navGraphs->GetGraph(item, level)))
                    workers.push_back(graph->GetWorker());
    workers.push_back(m_pathfinder.get());
    const auto until = std::chrono::steady_clock::now() + kWorkerWait;
    const auto late = [&] {
        if (std::chrono::steady_clock::now() < until)
            return false;
        qlr::LogSeamF(3, "!!! AI: the path finder and the navigation workers were not idle in time");
        return true;
    };
    if (NavPassGate::IsClosed()) {
        // Behind closed gates the threads run here only, one pass at a
        // time in a fixed order (the graphs' workers, then the path
        // finder), until none has work left.
        for (;;) {
            bool ran = false;
            for (NavWorkerThread* worker : workers)
                while (!drained(worker) && worker->RunGatedPass()) {
                    ran = true;
                    if (late())
                        return false;
                }
            if (pathfinder && pathfinder->IsStarted() && pathfinder->HasPassWork() && pathfinder->RunGatedPass())
                ran = true;
            if (!ran)
                return true;
            if (late())
                return false;
        }
    }
    const auto idle = [&] {
        if (pathfinder && pathfinder->IsStarted() && !pathfinder->IsIdle())
            return false;
        for (NavWorkerThread* worker : workers)
            if (!drained(worker))
                return false;
        return true;
    };
    while (!idle()) {
        if (late())
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

bool GameAIManager::SetUp(qlr::QuellarScriptContext* context, qlr::ScriptModule* gameModule)
{
    GamePartsAINatives natives;
    m_module = nullptr;
    if (!tideai::InitAIScripts(context, gameModule, &natives))
        return false;
    m_module = tideai::GetAIScriptModule();
    m_module->SetMessageCallback(ReceiveAIScriptMessage, nullptr);
    ReadUnitTemplates(DataTemplateStore::GetInstance());
    AIPathfinderStartJob job(*this);
    job.m_showAnimation = false;
    return RunBusyJob(job, nullptr);
}

void GameAIManager::SetWorldScript(qlr::ScriptModule*)
{
    qlr::LogSeamF(0, "AI SetWorldScript");
}

bool GameAIManager::BuildNavigation(qlr::BaseWorld* world, float, float)
{
    ++m_navigations;
    m_world = world;
    if (!world) {
        m_navigationBuilt.store(false);
        return false;
    }
    // The entities the filter takes become the graph's obstacles.
    std::vector<qlr::AAB> obstacles;
    for (const qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr))
        if (m_filter.Accept(entity, world))
            obstacles.push_back(entity->GetBBox());
    qlr::Terrain* terrain = world->GetTerrainsCount() ? world->GetTerrain(0) : nullptr;
    BuildNavigationOver(std::move(obstacles), terrain, world);
    MakeWorldObstacles(world);
    // The first terrain's navigation file is the ground's navigation: a
    // world with a terrain and without that file has none, and its set-up
    // fails.
    if (terrain && !LoadNavGraphs(world, terrain)) {
        m_navigationBuilt.store(false);
        return false;
    }
    m_flightNavigation.Build(world, tideai::AIManager::GetInstance(), GetWorldPathfinder());
    ChooseShipSearches();
    return true;
}

namespace {

// Every graph of the registry (none without one) reads its threats there.
void SetThreatSource(NavGraphRegistry* registry, const ThreatMapSource* source)
{
    if (!registry)
        return;
    for (int level = 0; level <= registry->GetMaxLevel(); ++level)
        for (int item = 0; item < registry->GetGraphCount(level); ++item)
            if (NavGraph* graph = registry->GetGraph(item, level))
                graph->SetThreatSource(source);
}

} // namespace

void GameAIManager::ChooseShipSearches()
{
    ReleaseShipSearches();
    Pathfinder* pathfinder = GetWorldPathfinder();
    if (!m_serveShipSearches || !pathfinder || !pathfinder->GetRegistry(Pathfinder::kNavalClass))
        return;
    m_shipSearches = std::make_unique<PathfinderRequests>(pathfinder, Pathfinder::kNavalClass);
    PathRequestManager::Choose(m_shipSearches.get());
    qlr::LogSeamF(0, "AI navigation: the ships' routes search on \"%s\" through the \"%s\" thread's slots",
                  FlightNavigationSetUp::kGraphName, Pathfinder::kThreadName);
}

const NavUnit* GameAIManager::GetShipAgent() const
{
    const float limit = m_shipHeightLimit ? m_shipHeightLimit() : AITuningRecord().heightLimit;
    m_shipProfile = AITuningRecord::ForTemplateAgent(kShipAgentType, limit);
    return &m_shipAgent;
}

float GameAIManager::GetPathLength(const float from[3], const float to[3]) const
{
    if (!m_shipSearches)
        return -1.0f;
    const float length = m_shipSearches->GetPathLength(qlr::Vector3(from[0], from[1], from[2]),
                                                       qlr::Vector3(to[0], to[1], to[2]), GetShipAgent());
    qlr::LogSeamF(0,
                  "AI navigation: the carrier's way from (%.0f, %.0f) to (%.0f, %.0f) searched at once: "
                  "length %.0f",
                  static_cast<double>(from[0]), static_cast<double>(from[1]), static_cast<double>(to[0]),
                  static_cast<double>(to[1]), static_cast<double>(length));
    return length;
}

float GameAIManager::RatePoint(const qlr::Vector3& point, float floor, const qlr::Entity*) const
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    NavShapeRegistry* shapes = manager ? manager->GetNavShapes() : nullptr;
    return shapes ? shapes->GetHeight(point, floor, nullptr, false) : floor;
}

float GameAIManager::GetCarrierRatingLimit() const
{
    return m_shipHeightLimit ? m_shipHeightLimit() : AITuningRecord().heightLimit;
}

bool GameAIManager::CanCarrierReach(const float to[3]) const
{
    // The carrier floats there or not; every sea cell reaches every other.
    if (!m_shipSearches)
        return true;
    const bool open = m_shipSearches->IsOpenAt(qlr::Vector3(to[0], to[1], to[2]), GetShipAgent());
    qlr::LogSeamF(0, "AI navigation: the carrier %s (%.0f, %.0f)", open ? "reaches" : "cannot reach",
                  static_cast<double>(to[0]), static_cast<double>(to[1]));
    return open;
}

bool GameAIManager::LoadNavGraphs(const qlr::BaseWorld* world, const qlr::Terrain* terrain)
{
    DropNavGraphs();
    char path[256];
    if (!terrain)
        return false;
    if (!terrain->GetTerrainFileName(path, ".navspace", -1, -1)) {
        qlr::LogSeamF(3, "!!! AI navigation: the terrain has no file to name its navigation file after");
        return false;
    }
    auto registry = std::make_unique<NavGraphRegistry>();
    if (!registry->Load(path, world)) {
        qlr::LogSeamF(3, "!!! AI navigation: %s", registry->GetError().c_str());
        registry->StopAllWorkers();
        return false;
    }
    for (int level = 0; level <= registry->GetMaxLevel(); ++level)
        for (int item = 0; item < registry->GetGraphCount(level); ++item) {
            const NavGraph* graph = registry->GetGraph(item, level);
            if (!graph)
                continue;
            const qlr::AAB& box = graph->GetBounds();
            qlr::LogSeamF(0, "AI navigation: \"%s\" level %d graph %d: kind %d, bounds (%g %g %g) to (%g %g %g)", path,
                          level, item, graph->GetGraphKind(), static_cast<double>(box.min.x),
                          static_cast<double>(box.min.y), static_cast<double>(box.min.z),
                          static_cast<double>(box.max.x), static_cast<double>(box.max.y),
                          static_cast<double>(box.max.z));
        }
    // Straight moves under a threat limit read the other sides' threat maps
    // of the world's AI, which clears this before it goes.
    SetThreatSource(registry.get(), tideai::AIManager::GetInstance());
    // Each quad-tree graph changes its cells on a worker thread of its own.
    // The main graph takes the overlays of agent types 2 and 3, where the
    // obstacles the filter took block their cells.
    auto* main = dynamic_cast<QuadTreeGraph*>(registry->GetGraph(0, 0));
    if (main)
        for (int overlay : {2, 3})
            main->AddObstacleLayer(overlay);
    for (int level = 0; level <= registry->GetMaxLevel(); ++level)
        for (int item = 0; item < registry->GetGraphCount(level); ++item)
            if (auto* grid = dynamic_cast<QuadTreeGraph*>(registry->GetGraph(item, level)))
                qlr::LogSeamF(0, "AI navigation: level %d graph %d: %s %s", level, item, NavWorkerThread::kThreadName,
                              grid->StartWorker() ? "started" : "did not start");
    if (main)
        StampWorldObstacles(*main);
    m_navGraphs = std::move(registry);
    if (Pathfinder* pathfinder = GetWorldPathfinder())
        pathfinder->SetRegistry(Pathfinder::kGroundClass, m_navGraphs.get());
    return true;
}

void GameAIManager::DropNavGraphs()
{
    if (!m_navGraphs)
        return;
    if (Pathfinder* pathfinder = GetWorldPathfinder())
        pathfinder->SetRegistry(Pathfinder::kGroundClass, nullptr);
    for (int level = 0; level <= m_navGraphs->GetMaxLevel(); ++level)
        for (int item = 0; item < m_navGraphs->GetGraphCount(level); ++item) {
            auto* grid = dynamic_cast<QuadTreeGraph*>(m_navGraphs->GetGraph(item, level));
            NavWorkerThread* worker = grid ? grid->GetWorker() : nullptr;
            if (!worker)
                continue;
            // The jobs queued so far (the path finder's last stamps and
            // removals) run before the worker is joined, within the wait.
            const auto until = std::chrono::steady_clock::now() + kWorkerWait;
            while (worker->IsRunning() && worker->GetObstacleJobsRun() < worker->GetObstacleJobsPosted() &&
                   std::chrono::steady_clock::now() < until)
                if (!NavPassGate::IsClosed() || !worker->RunGatedPass())
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            worker->Stop();
            const unsigned posted = worker->GetObstacleJobsPosted(), ran = worker->GetObstacleJobsRun();
            grid->StopWorker();
            qlr::LogSeamF(0, "AI navigation: level %d graph %d: %s joined, %u of %u obstacle jobs run", level, item,
                          NavWorkerThread::kThreadName, ran, posted);
        }
    m_navGraphs->StopAllWorkers();
    m_navGraphs.reset();
    m_pathMeshSetUp.Drop();
}

void GameAIManager::BuildPathMeshes(qlr::BaseWorld* world)
{
    ++m_pathMeshes;
    if (m_navGraphs && world)
        m_pathMeshSetUp.Build(world, *m_navGraphs, m_flightNavigation.GetLastHeightGrid());
}

void GameAIManager::MakeWorldObstacles(qlr::BaseWorld* world)
{
    DropWorldObstacles();
    if (!world)
        return;
    const qlr::Terrain* terrain = world->GetTerrainsCount() ? world->GetTerrain(0) : nullptr;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (m_filter.Accept(entity, world))
            AddWorldObstacle(*entity, terrain);
    }
}

void GameAIManager::AddWorldObstacle(qlr::Entity& entity, const qlr::Terrain* terrain)
{
    auto body = std::make_unique<WorldEntityObstacleBody>(entity);
    WorldObstacle obstacle;
    obstacle.entitySerial = entity.GetSerial();
    obstacle.shape = std::make_unique<EntityObstacleShape>(body.get(), terrain);
    obstacle.shape->HoldEntityFace(std::move(body));
    obstacle.lease = std::make_shared<StampShapeLease>(*obstacle.shape, m_worldObstacleGuard);
    m_worldObstacles.push_back(std::move(obstacle));
}

void GameAIManager::StampWorldObstacles(QuadTreeGraph& main)
{
    for (WorldObstacle& obstacle : m_worldObstacles) {
        for (int overlay : {2, 3})
            main.AddObstacle(obstacle.lease, overlay);
        // The graph carries it from now on: the dynamic tests pass it over.
        m_worldObstacleGuard->Lock();
        obstacle.shape->SetFlag(ObstacleShape::kBlocking, false);
        m_worldObstacleGuard->Unlock();
    }
}

void GameAIManager::DropWorldObstacle(WorldObstacle& obstacle)
{
    obstacle.lease->Withdraw();
    if (auto* main = m_navGraphs ? dynamic_cast<QuadTreeGraph*>(m_navGraphs->GetGraph(0, 0)) : nullptr)
        for (int overlay : {2, 3})
            main->RemoveObstacle(obstacle.lease, overlay, true);
    if (obstacle.filed.min.x <= obstacle.filed.max.x) {
        RemoveFromObstacleList remove(obstacle.shape.get());
        m_objectIndex.Query(obstacle.filed, &remove);
    }
    obstacle.shape.reset();
}

void GameAIManager::DropWorldObstacles()
{
    for (WorldObstacle& obstacle : m_worldObstacles)
        DropWorldObstacle(obstacle);
    m_worldObstacles.clear();
}

bool GameAIManager::HasNavigationGraph() const
{
    if (!m_navigationBuilt.load())
        return false;
    return !m_navGraphs || m_navGraphs->GetGraph(0, 0) != nullptr;
}

std::unique_ptr<TerrainGrid> GameAIManager::MakeTerrainGrid(const qlr::BaseWorld* world, qlr::Terrain* terrain)
{
    if (!terrain)
        return nullptr;
    const float cell = terrain->GetUnitScale();
    const qlr::Vector3& corner = terrain->GetTranslation();
    const qlr::AAB& box = terrain->GetBoundingBox();
    // The terrain counts its vertices; a cell stands on each quad.
    const int width = static_cast<int>(terrain->GetWidth()) - 1;
    const int height = static_cast<int>(terrain->GetHeight()) - 1;
    const qlr::AAB bounds(qlr::Vector3(corner.x, corner.y, box.min.z),
                          qlr::Vector3(corner.x + cell * static_cast<float>(width),
                                       corner.y + cell * static_cast<float>(height), box.max.z));
    auto grid = std::make_unique<TerrainGrid>();
    if (!grid->SetUp(bounds, width, height, cell, cell, cell * 0.5f, cell * 0.5f, NavGraph::kOpenGround))
        return nullptr;
    const qlr::Entity* shown = qlr::Entity::From(terrain->GetEntity());
    const char* name = shown ? shown->GetName() : nullptr;
    if (!name || !grid->FindTerrain(world, name) || grid->GetTerrain() != terrain)
        grid->SetTerrain(terrain);
    return grid;
}

bool GameAIManager::WaitForWorker()
{
    const unsigned posted = m_posted.load();
    if (!m_tally || m_tally->WaitForFinished(posted, kWorkerWait))
        return true;
    qlr::LogSeamF(3, "!!! AI navigation: the worker finished %u of its %u jobs in time", m_tally->GetFinished(), posted);
    return false;
}

void GameAIManager::DropGrid()
{
    ReleaseShipSearches();
    // The worker may still hold jobs over the grid: it goes only once they
    // are done (else it is left to them).
    if (!WaitForWorker())
        static_cast<void>(m_grid.release());
    m_grid.reset();
    if (m_pathfinder)
        m_pathfinder->SetOwner(nullptr);
    m_obstacleShapes.clear();
}

void GameAIManager::BuildNavigationOver(std::vector<qlr::AAB> obstacles, qlr::Terrain* terrain,
                                           const qlr::BaseWorld* world)
{
    m_obstacles = std::move(obstacles);
    DropGrid();
    m_grid = MakeTerrainGrid(world, terrain);
    // Stamped into the island's grid for good (its own flags), as jobs of
    // the navigation worker in the order of the boxes once it runs.
    if (m_grid) {
        const bool worker = m_pathfinder && m_pathfinder->IsRunning();
        if (worker)
            m_pathfinder->SetOwner(m_grid.get());
        for (const qlr::AAB& box : m_obstacles) {
            m_obstacleShapes.push_back(std::make_shared<NavObstacleBox>(box));
            if (worker) {
                m_posted.fetch_add(1);
                m_pathfinder->PostObstacleStamp(m_obstacleShapes.back(), 0);
            } else {
                m_grid->StampObstacle(*m_obstacleShapes.back(), 0);
            }
        }
        WaitForWorker();
        int blocked = 0;
        for (int cell = 0; cell < m_grid->GetCellCount(); ++cell)
            blocked += (m_grid->GetCellFlags(cell) & NavGraph::kBlocked) ? 1 : 0;
        const qlr::CStr name = m_grid->GetTerrainName();
        qlr::LogSeamF(0,
                      "AI navigation: a terrain grid of %d x %d cells of %g units over \"%s\", %zu obstacles "
                      "stamped, %d cells blocked",
                      m_grid->GetWidth(), m_grid->GetHeightInCells(), static_cast<double>(m_grid->GetCellSizeX()),
                      name.cstr() ? name.cstr() : "", m_obstacleShapes.size(), blocked);
    }
    m_navigationBuilt.store(true);
}

void GameAIManager::LoadGameDataFromWorld(qlr::BaseWorld* world)
{
    BuildRoutesAndWaypoints(world);
    if (!m_formationHolder) {
        m_formationHolder = std::make_unique<FormationHolder>();
        const FormationLibrary& formations = FormationLibrary::Shared();
        qlr::LogSeamF(0, "AI formations: %zu formations from %s", formations.GetFormations().size(),
                      formations.GetFileName().c_str());
    }
    qlr::LogSeamF(0, "AI LoadGameData navigation %u agents %u path meshes %u", m_navigations.load(), m_agents.load(),
                  m_pathMeshes.load());
    WriteIslandGraph(world ? world : m_world);
    if (world)
        BuildObjectIndex(world);
    // The game's AI of the world keeps its key points and places its units
    // on their grid.
    if (auto* gameAI = dynamic_cast<AI*>(tideai::AIManager::GetInstance()); gameAI && world)
        gameAI->LoadGameDataFromWorld(world);
    if (m_module && m_module->GetFunctionIndex(kWorldGameDataFunction) >= 0)
        m_module->CallFunction(kWorldGameDataFunction);
}

bool GameAIManager::WriteIslandGraph(const qlr::BaseWorld* world)
{
    qlr::Engine* engine = qlr::GetEngine();
    qlr::FileSystem* fs = engine ? engine->GetFileSystem() : nullptr;
    char root[1024] = {};
    if (!m_grid || !fs || !fs->GetAbsoluteName("$profile:", root, false))
        return false;
    // The worker's jobs over the grid are done (BuildNavigationOver waited).
    std::vector<std::vector<NavGraph*>> levels = {{m_grid.get()}};
    qlr::MemoryBuffer written;
    {
        qlr::CMemoryOutputStream memory(&written);
        NavGraphFile::Write(memory, levels);
    }
    bool saved = false;
    {
        qlr::CFileOutputStream file(kIslandGraphFile);
        saved = file.IsOpen() && file.Write(written.GetData(), static_cast<int>(written.GetSize())) ==
                                     static_cast<int>(written.GetSize());
    }
    NavGraphFile::Loaded loaded;
    bool read = false;
    if (saved) {
        qlr::CFileInputStream file(kIslandGraphFile);
        read = file.IsOpen() && NavGraphFile::Load(file, world, loaded);
    }
    const TerrainGrid* back = read && loaded.levels.size() == 1 && loaded.levels[0].size() == 1
                                  ? dynamic_cast<const TerrainGrid*>(loaded.levels[0][0].get())
                                  : nullptr;
    bool equal = back && back->GetWidth() == m_grid->GetWidth() &&
                 back->GetHeightInCells() == m_grid->GetHeightInCells() && back->GetTerrain() == m_grid->GetTerrain();
    int blocked = 0;
    if (equal) {
        for (int cell = 0; cell < m_grid->GetCellCount(); ++cell) {
            equal = equal && back->GetCellFlags(cell) == m_grid->GetCellFlags(cell);
            blocked += (back->GetCellFlags(cell) & NavGraph::kBlocked) ? 1 : 0;
        }
        qlr::MemoryBuffer again;
        qlr::CMemoryOutputStream memory(&again);
        std::vector<std::vector<NavGraph*>> backLevels = {{loaded.levels[0][0].get()}};
        NavGraphFile::Write(memory, backLevels);
        equal = equal && again.GetSize() == written.GetSize() &&
                std::equal(written.GetData(), written.GetData() + written.GetSize(), again.GetData());
    }
    if (!equal) {
        qlr::LogSeamF(3, "!!! AI navigation: the island's graph file \"%s\" did not read back equal%s%s",
                      kIslandGraphFile, loaded.messages.empty() ? "" : ": ",
                      loaded.messages.empty() ? "" : loaded.messages.back().c_str());
        return false;
    }
    qlr::LogSeamF(0,
                  "AI navigation: the island's graph file \"%s\" (version %d, %u bytes) read back equal: %zu level, "
                  "%zu graph, %d x %d cells, %d cells blocked, terrain \"%s\"",
                  kIslandGraphFile, loaded.version, written.GetSize(), loaded.levels.size(), loaded.levels[0].size(),
                  back->GetWidth(), back->GetHeightInCells(), blocked,
                  back->GetTerrainName().cstr() ? back->GetTerrainName().cstr() : "");
    return true;
}

void GameAIManager::UnfileWaypoints()
{
    for (const std::unique_ptr<WPInst>& waypoint : m_waypoints) {
        const qlr::Vector3& at = waypoint->GetPosition();
        CellLocator locator;
        m_objectIndex.Query(qlr::AAB(at, at), &locator);
        if (ObjectIndexCell* cell = locator.GetResult(0)) {
            m_objectIndex.GetLock().Lock();
            qlr::Array<WPInst*>& list = cell->GetWaypoints();
            for (qlr::uint i = 0; i < list.Count();) {
                if (list[i] == waypoint.get())
                    list.RemoveAt(i);
                else
                    ++i;
            }
            m_objectIndex.GetLock().Unlock();
        }
    }
}

void GameAIManager::BuildObjectIndex(const qlr::BaseWorld* world)
{
    std::vector<qlr::AAB> terrains;
    for (qlr::uint i = 0; i < world->GetTerrainsCount(); ++i)
        if (const qlr::Terrain* terrain = world->GetTerrain(i))
            terrains.push_back(terrain->GetBoundingBox());
    const qlr::AAB& bounds = world->GetBoundBox();
    m_objectIndex.Build(bounds, terrains, ObjectIndex::kWorldCellSize, ObjectIndex::kRefinementCellSize);
    for (WorldObstacle& obstacle : m_worldObstacles) {
        obstacle.shape->GetWorldBox(obstacle.filed);
        AddToObstacleList add(obstacle.shape.get());
        m_objectIndex.Query(obstacle.filed, &add);
    }
    // Each waypoint in the cell that holds its position.
    int filed = 0;
    for (const std::unique_ptr<WPInst>& waypoint : m_waypoints) {
        const qlr::Vector3& at = waypoint->GetPosition();
        CellLocator locator;
        m_objectIndex.Query(qlr::AAB(at, at), &locator);
        if (ObjectIndexCell* cell = locator.GetResult(0)) {
            m_objectIndex.GetLock().Lock();
            cell->GetWaypoints().Insert(waypoint.get());
            m_objectIndex.GetLock().Unlock();
            ++filed;
        }
    }
    CellCollector cells;
    m_objectIndex.Query(bounds, &cells);
    qlr::LogSeamF(0, "AI object index: %d cells, %u terrains refined, %zu obstacles, %d waypoints, %d objects",
                  cells.GetResultCount(), world->GetTerrainsCount(), m_worldObstacles.size(), filed,
                  m_objectRegistry.GetCount());
}

void GameAIManager::AfterRestore()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const std::size_t objects = manager ? manager->GetDynamicObjects().size() : 0;
    qlr::LogSeamF(0, "AI AfterRestore agents %zu", objects);
    // The objects and handlers finish their restore, and the AI starts.
    if (manager)
        manager->AfterLoad();
}

void GameAIManager::ResetWorldGlobals()
{
    qlr::LogSeamF(0, "AI ResetWorldGlobals");
    LogPositions();
    m_pilotRun.Log();
    m_pilotRun = PilotRunLog();
    // The flight graph reads the world AI's shapes: it goes first, the
    // ships' searches over it before; the world's graphs stop reading its
    // threat maps.
    ReleaseShipSearches();
    m_flightNavigation.Drop(GetWorldPathfinder());
    SetThreatSource(m_navGraphs.get(), nullptr);
    // The world's AI goes with it (its units, gone before, took their
    // objects out of it).
    tideai::AIManager::DestroyInstance();
    m_worldFrame = 0;
    m_world = nullptr;
    m_aiWorld.store(false);
    m_navigationBuilt.store(false);
    m_obstacles.clear();
    DropWorldObstacles();
    DropGrid();
    DropNavGraphs();
    DropRoutesAndWaypoints();
    m_formationHolder.reset();
}

void GameAIManager::DropRoutesAndWaypoints()
{
    UnfileWaypoints();
    for (auto it = m_routes.begin(); it != m_routes.end();) {
        const bool made = std::any_of(m_routeObjects.begin(), m_routeObjects.end(),
                                      [&](const std::unique_ptr<RouteInst>& route) { return route.get() == it->second; });
        it = made ? m_routes.erase(it) : std::next(it);
    }
    m_routeObjects.clear();
    m_waypoints.clear();
}

void GameAIManager::BuildRoutesAndWaypoints(const qlr::BaseWorld* world)
{
    DropRoutesAndWaypoints();
    if (!world)
        return;
    const WorldRoutePoints points(*world);
    int nodes = 0, rings = 0;
    for (const qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (const auto* point = dynamic_cast<const AIRoutePoint*>(entity)) {
            std::unique_ptr<RouteInst> route = RouteInst::Build(m_module, *point, points);
            if (!route)
                continue;
            nodes += route->GetLength();
            rings += route->IsRing() ? 1 : 0;
            // The scripts find by name only a route their AI script sees as
            // an object of its class.
            if (route->GetClass())
                m_routes.emplace(route->GetName(), route.get());
            m_routeObjects.push_back(std::move(route));
        } else if (const auto* wayPoint = dynamic_cast<const AIWayPoint*>(entity)) {
            m_waypoints.push_back(std::make_unique<WPInst>(m_module));
            m_waypoints.back()->SetUp(*wayPoint);
        }
    }
    qlr::LogSeamF(0, "AI routes: %zu routes (%d rings) of %d nodes, %zu waypoints", m_routeObjects.size(), rings,
                  nodes, m_waypoints.size());
}

bool GameAIManager::IsFree(const qlr::Vector3& point, float margin) const
{
    for (const qlr::AAB& box : m_obstacles)
        if (NavInsideBox2D(point, NavGrownBox(box, margin)))
            return false;
    return true;
}

qlr::Vector3 GameAIManager::FindClosestReachable(const qlr::Vector3& position, float radius, float depth, int,
                                                    const qlr::Instance*) const
{
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    if (!m_navigationBuilt.load())
        return none;
    if (m_navGraphs) {
        MoveRequest request;
        request.Set(false, false, false, -1, -1);
        return m_navGraphs->Query(position, radius, depth, false, nullptr, request);
    }
    if (IsFree(position, 0.0f))
        return position;
    // Out of the covering box by its nearest side, when that lies within
    // the radius and is free.
    constexpr float kStepOut = 0.01f;
    for (const qlr::AAB& box : m_obstacles) {
        if (!NavInsideBox2D(position, box))
            continue;
        const qlr::Vector3 exits[4] = {
            qlr::Vector3(box.min.x - kStepOut, position.y, position.z),
            qlr::Vector3(box.max.x + kStepOut, position.y, position.z),
            qlr::Vector3(position.x, box.min.y - kStepOut, position.z),
            qlr::Vector3(position.x, box.max.y + kStepOut, position.z),
        };
        const qlr::Vector3* best = nullptr;
        for (const qlr::Vector3& exit : exits)
            if (!best || qlr::Vector3::DistanceSq(exit, position) < qlr::Vector3::DistanceSq(*best, position))
                best = &exit;
        if (qlr::Vector3::DistanceSq(*best, position) <= radius * radius && IsFree(*best, 0.0f))
            return *best;
        return none;
    }
    return none;
}

const AIManager::NavigationAgent* GameAIManager::GetNavigationAgent(const qlr::Entity* unit) const
{
    const auto it = unit ? m_unitAgents.find(unit->GetSerial()) : m_unitAgents.end();
    return it != m_unitAgents.end() ? &it->second : nullptr;
}

const AIManager::NavigationAgent* GameAIManager::GetDefaultAgent(int number) const
{
    const auto it = m_defaultAgents.find(number);
    return it == m_defaultAgents.end() ? nullptr : &it->second;
}

qlr::Vector3 GameAIManager::FindNearestReachable(const NavigationAgent& agent, const qlr::Vector3& position,
                                                    float radius, float depth, unsigned requestFlags) const
{
    m_reachQueries.push_back({agent, position, radius, depth, requestFlags});
    if (m_reachableTold)
        return m_toldReachable;
    return FindClosestReachable(position, radius, depth, 0, nullptr);
}

qlr::Vector3 GameAIManager::FindMoveRequestPoint(const qlr::Vector3& position, float radius) const
{
    qlr::Vector3 point = position;
    if (m_navigationBuilt.load() && m_grid) {
        const qlr::AAB& area = m_grid->GetBounds();
        point.x = std::clamp(position.x, area.min.x, area.max.x);
        point.y = std::clamp(position.y, area.min.y, area.max.y);
        const float dx = point.x - position.x;
        const float dy = point.y - position.y;
        if (!(dx * dx + dy * dy <= radius * radius))
            return qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    return FindClosestReachable(point, radius, -1.0f, 0, nullptr);
}

bool GameAIManager::CanPath(const qlr::Vector3& from, const qlr::Vector3& to, float width, float height,
                               const qlr::Instance*) const
{
    if (!m_navigationBuilt.load())
        return false;
    if (m_navGraphs)
        return CanPathOverGraphs(from, to, width, height);
    const float margin = width * 0.5f;
    for (const qlr::AAB& box : m_obstacles)
        if (NavSegmentCrossesBox2D(from, to, NavGrownBox(box, margin)))
            return false;
    return true;
}

bool GameAIManager::CanPathOverGraphs(const qlr::Vector3& from, const qlr::Vector3& to, float radius,
                                         float heightTolerance) const
{
    if (!m_navGraphs->CanReach(from, to, radius, heightTolerance, nullptr))
        return false;
    // An end outside the main graph is not searched: reaching it is all
    // the graphs tell.
    NavGraph* graph = m_navGraphs->GetGraph(0, 0);
    const auto inside = [&](const qlr::Vector3& p) {
        return graph->GetBounds().Contains(qlr::Vector3(p.x, p.y, p.z < 0.0f ? 0.0f : p.z));
    };
    if (!graph || !inside(from) || !inside(to))
        return true;
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    const qlr::Vector3 start(from.x, from.y, from.z < 0.0f ? 0.0f : from.z);
    const qlr::Vector3 goal(to.x, to.y, to.z < 0.0f ? 0.0f : to.z);
    const int startNode = graph->FindNode(start, radius * 0.1f, heightTolerance, nullptr, true, true, request);
    const int goalNode = graph->FindNode(goal, radius, heightTolerance, nullptr, false, true, request);
    if (startNode < 0 || goalNode < 0)
        return false;
    qlr::Vector3 a, b;
    graph->GetNodePosition(a, startNode);
    graph->GetNodePosition(b, goalNode);
    if (graph->IsStraightPathClear(a, b, false, nullptr))
        return true;
    AStarSearch search;
    const NodeRef first(graph, startNode), last(graph, goalNode);
    if (search.Start(0, &request, &first, &last, graph, nullptr)) {
        search.MakeReady();
        search.Run();
    }
    return !search.GetPath().empty();
}

qlr::Instance* GameAIManager::FindRouteByName(const char* name) const
{
    const auto it = m_routes.find(name ? name : "");
    return it == m_routes.end() ? nullptr : it->second;
}

void GameAIManager::Perceive(const AICombatants::Combatant& unit, const std::vector<AICombatants::Combatant>& units)
{
    std::vector<const Object*> seen;
    for (const AICombatants::Combatant& other : units) {
        if (other.id == unit.id || !other.attackable || !other.agent)
            continue;
        if (!((other.position - unit.position).Length() <= unit.reach) || !m_combatants->AreEnemies(unit.id, other.id))
            continue;
        seen.push_back(other.agent);
        unit.agent->AddFoe(other.agent, *m_listener);
    }
    // Taken from a copy: the list changes as foes leave it.
    std::vector<const Object*> gone;
    for (const Object::Sighting& foe : unit.agent->GetFoes())
        if (std::find(seen.begin(), seen.end(), foe.object.Get()) == seen.end())
            gone.push_back(foe.object.Get());
    for (const Object* foe : gone)
        unit.agent->RemoveFoe(foe);
}

unsigned GameAIManager::OrderAttacks()
{
    if (!m_combatants)
        return 0;
    std::vector<AICombatants::Combatant>& units = m_combatantScratch;
    units.clear();
    m_combatants->Collect(units);
    unsigned orders = 0;
    for (const AICombatants::Combatant& unit : units) {
        if (unit.orderable && unit.agent && unit.reach > 0.0f)
            Perceive(unit, units);
        if (!unit.orderable || unit.busy || !(unit.reach > 0.0f))
            continue;
        const AICombatants::Combatant* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (const AICombatants::Combatant& other : units) {
            if (other.id == unit.id || !other.attackable)
                continue;
            const float distance = (other.position - unit.position).Length();
            if (!(distance <= unit.reach) || (nearest && !(distance < nearestDistance)))
                continue;
            if (!m_combatants->AreEnemies(unit.id, other.id))
                continue;
            nearest = &other;
            nearestDistance = distance;
        }
        if (!nearest)
            continue;
        m_combatants->OrderAttack(unit.id, nearest->id);
        ++orders;
    }
    return orders;
}

void GameAIManager::FindCarriersInSphere(const qlr::Vector3& centre, float radius,
                                            std::vector<std::pair<float, qlr::Entity*>>& out) const
{
    GameSession* game = GetGame();
    if (!game)
        return;
    std::vector<qlr::Entity*> carriers;
    game->CollectCarriersAtCurrentIsland(carriers);
    const double radiusSq = double(radius) * double(radius);
    for (qlr::Entity* carrier : carriers) {
        if (!carrier || !carrier->GetInstance())
            continue;
        const qlr::AAB& box = carrier->GetBBox();
        if (qlr::IntersectionSphereAABB(centre, radiusSq, box.min, box.max))
            out.emplace_back(qlr::Vector3::Distance(centre, carrier->GetOrigin()), carrier);
    }
}

bool GameAIManager::StartPathfinder()
{
    if (!m_pathfinder)
        return false;
    m_pathfinder->StartWorker();
    // The navigation profiles of the template agents: characters (2),
    // ground vehicles (3), carriers and barques (5).
    m_pathConfigs.clear();
    for (int kind : {2, 3, 5})
        m_pathConfigs.emplace_back(kind, AITuningRecord::ForTemplateAgent(kind, m_pathTuning[0]));
    // The world's AI gets template agents of the same kinds (the cover
    // search prepares its covers for them), and its path finder once: its
    // thread runs until the world's AI goes.
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager)
        return true;
    for (const auto& [kind, profile] : m_pathConfigs) {
        auto* source = new Object(kind, nullptr);
        source->SetNavigationProfile(&profile);
        manager->RegisterTemplate(*source);
        source->ReleaseReference();
    }
    MakeWorldPathfinder(*manager);
    Pathfinder* pathfinder = GetWorldPathfinder();
    if (!pathfinder)
        return false;
    if (pathfinder->IsStarted())
        return true;
    if (!pathfinder->Start(Pathfinder::kStartValue)) {
        qlr::LogSeamF(3, "!!! AI: the \"%s\" thread did not start", Pathfinder::kThreadName);
        return false;
    }
    return true;
}

bool GameAIManager::PrepareTemplates()
{
    ++m_agents;
    // A world's AI without its path finder cannot move anything.
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (manager && !GetWorldPathfinder())
        return false;
    return StartPathfinder();
}

void GameAIManager::MakeWorldPathfinder(tideai::AIManager& manager)
{
    if (manager.GetPathfinder())
        return;
    auto pathfinder = std::make_unique<Pathfinder>(&manager);
    pathfinder->SetRegistry(Pathfinder::kGroundClass, m_navGraphs.get());
    manager.SetPathfinder(std::move(pathfinder));
}

Pathfinder* GameAIManager::GetWorldPathfinder() const
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? dynamic_cast<Pathfinder*>(manager->GetPathfinder()) : nullptr;
}

void GameAIManager::PlaceOnIsland(qlr::Instance* object, const qlr::Entity* entity, int island)
{
    for (IslandEntry& entry : m_islandMap) {
        if (entry.object == object) {
            entry.entity = entity;
            entry.island = island;
            return;
        }
    }
    m_islandMap.push_back({object, entity, island});
}

void GameAIManager::CollectAtIsland(int island, std::vector<qlr::Instance*>& out) const
{
    for (const IslandEntry& entry : m_islandMap)
        if (entry.island == island)
            out.push_back(entry.object);
}

int GameAIManager::GetIslandAt(const qlr::Vector3& position) const
{
    int nearest = -1;
    float best = 0.0f;
    for (size_t i = 0; i < m_islandGrid.size(); ++i) {
        const float dx = m_islandGrid[i].x - position.x;
        const float dy = m_islandGrid[i].y - position.y;
        const float distanceSq = dx * dx + dy * dy;
        if (nearest < 0 || distanceSq < best) {
            nearest = static_cast<int>(i);
            best = distanceSq;
        }
    }
    return nearest;
}

void GameAIManager::ForgetEntity(const qlr::Entity* entity)
{
    if (!entity)
        return;
    m_unitWidgets.erase(entity->GetSerial());
    for (std::size_t i = 0; i < m_worldObstacles.size(); ++i)
        if (m_worldObstacles[i].entitySerial == entity->GetSerial()) {
            DropWorldObstacle(m_worldObstacles[i]);
            m_worldObstacles.erase(m_worldObstacles.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    m_islandMap.erase(std::remove_if(m_islandMap.begin(), m_islandMap.end(),
                                     [entity](const IslandEntry& entry) { return entry.entity == entity; }),
                      m_islandMap.end());
}

void GameAIManager::LogScriptMessage(const char* text, bool flagged)
{
    if (!flagged)
        qlr::LogSeamF(0, "%s", text ? text : "");
}

const AIManager::UnitTemplate* GameAIManager::GetUnitTemplate(int templateId) const
{
    const auto it = m_unitTemplates.find(templateId);
    return it == m_unitTemplates.end() ? nullptr : &it->second;
}

std::vector<int> GameAIManager::GetUnitTemplateIds() const
{
    std::vector<int> ids;
    for (const auto& [id, unit] : m_unitTemplates)
        ids.push_back(id);
    return ids;
}

void GameAIManager::SetUnitClassName(int templateId, const char* className)
{
    UnitTemplate unit;
    unit.className = className ? className : "";
    m_unitTemplates[templateId] = unit;
}

size_t GameAIManager::ReadUnitTemplates(const DataTemplateStore* store)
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

} // namespace game
