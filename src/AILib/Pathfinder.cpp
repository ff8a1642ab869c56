#include "AILib/Pathfinder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/NavPath.h"
#include "AILib/PathfinderPath.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/JobCancelListener.h"
#include "AILib/Pathfinding/JobFinishListener.h"
#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/StampShapeLease.h"
#include "AILib/RouteObstacleShape.h"
#include "AILib/ScopedMutexLock.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"

// The search queue's callbacks, run on the pathfinder's thread.
class Pathfinder::DoneListener : public JobFinishListener {
public:
    explicit DoneListener(Pathfinder& owner) : m_owner(owner) {}
    void OnJobFinished(TimeSlicedJob* job) override { m_owner.OnSearchDone(job); }

private:
    Pathfinder& m_owner;
};

class Pathfinder::AbortListener : public JobCancelListener {
public:
    explicit AbortListener(Pathfinder& owner) : m_owner(owner) {}
    void OnJobCancelled(TimeSlicedJob* job, bool found) override { m_owner.OnSearchAborted(job, found); }

private:
    Pathfinder& m_owner;
};

namespace {

const AITuningRecord* NavigationOf(const Object* object)
{
    return object ? object->GetNavigationProfile() : nullptr;
}

template <class T> bool EraseValue(std::vector<T*>& list, const T* value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

Pathfinder::Pathfinder(const NavWorldQuery* world)
    : qlr::CThread(kStackSize), m_searchQueue(std::make_unique<JobScheduler>(kQueueBudget, false, nullptr, world))
{
    m_searchQueue->SetFinishListener(std::make_unique<DoneListener>(*this));
    m_searchQueue->SetCancelListener(std::make_unique<AbortListener>(*this));
}

Pathfinder::~Pathfinder()
{
    // The shapes still registered leave the graphs' jobs that hold them
    // (unread: their owners may have let them go already).
    for (ObstacleRecord& record : m_obstacles)
        if (record.lease)
            record.lease->Abandon();
    // The searches go before the queue that names them.
    m_searchQueue->ClearQueue();
    for (SearchSlot& slot : m_slots) {
        slot.requester = nullptr;
        slot.search.reset();
    }
    m_searchQueue.reset();
    // A path handed out is its follower's until it is handed back, even
    // while a request, a repair or a slot still names it: the follower
    // deletes it itself once there is no pathfinder to hand it to. It
    // forgets this one.
    for (NavPath* path : m_outstanding)
        path->SetPathfinder(nullptr);
    for (NavPath* path : m_recycled)
        delete path;
    for (PathRequest* request : m_requestQueue)
        delete request;
    for (NavPath* path : m_deleteQueue)
        delete path;
    for (PathRequest* request : m_requestPool)
        delete request;
}

void Pathfinder::SetRegistry(int movementClass, NavGraphRegistry* registry)
{
    if (movementClass >= kGroundClass && movementClass <= kNavalClass)
        m_registries[movementClass - 1] = registry;
}

NavGraphRegistry* Pathfinder::GetRegistry(int movementClass) const
{
    if (movementClass >= kGroundClass && movementClass <= kNavalClass)
        return m_registries[movementClass - 1];
    return nullptr;
}

float Pathfinder::Now()
{
    if (const tideai::AIManager* manager = tideai::AIManager::GetInstance())
        return manager->GetWorldTime();
    return static_cast<float>(qlr::Timer::GetTime(1000));
}

// ---- thread control

bool Pathfinder::Start(unsigned value)
{
    m_gate.Reset();
    if (qlr::CThread::Start(value, kThreadName, 0)) {
        m_started = true;
        qlr::LogSeamF(0, "AI: the \"%s\" thread started", kThreadName);
    }
    return m_started;
}

void Pathfinder::RequestStop()
{
    m_searchQueue->ClearQueue();
    m_stop.exchange(1);
    m_gate.Interrupt();
    m_wake.Set();
}

void Pathfinder::Stop()
{
    RequestStop();
    if (!m_started)
        return;
    WaitForExit();
    m_started = false;
    qlr::LogSeamF(0, "AI: the \"%s\" thread stopped", kThreadName);
}

bool Pathfinder::HasWork() const
{
    return m_pendingRequests.load() != 0 || m_pendingDeletions.load() != 0 || m_pendingRepairs.load() != 0 ||
           m_activeSearches.load() != 0;
}

bool Pathfinder::IsIdle() const
{
    return !HasWork() && m_busy.load() == 0;
}

bool Pathfinder::HasPassWork() const
{
    if (HasWork() || !m_ranOut.load())
        return true;
    ScopedMutexLock hold(&m_queueLock);
    return !m_unblock.empty();
}

bool Pathfinder::RunGatedPass()
{
    if (!m_started || m_stop.load() != 0)
        return false;
    m_wake.Set();
    m_gate.RunPass();
    return true;
}

void Pathfinder::Run()
{
    bool ranOut = true;
    for (;;) {
        m_busy.store(0);
        if (!HasWork() && ranOut)
            qlr::CThread::WaitForSingle(m_wake, static_cast<unsigned>(-1));
        if (m_stop.load() != 0 || !m_gate.Enter())
            break;
        m_busy.store(1);
        ranOut = RunPass();
        m_ranOut.store(ranOut);
        m_passes.fetch_add(1);
        m_busy.store(0);
        m_gate.Leave();
        if (m_stop.load() != 0)
            break;
    }
    m_busy.store(0);
}

bool Pathfinder::RunPass()
{
    ServeQueues();
    const bool ranOut = StepSearches();
    ScopedMutexLock hold(&m_queueLock);
    if (!HasWork() && m_unblock.empty())
        m_wake.Reset();
    return ranOut;
}

void Pathfinder::ServeQueues()
{
    m_queueLock.Lock();
    // Before any request: a recycled path taken again is started after its
    // route stopped blocking.
    while (!m_unblock.empty()) {
        NavPath* path = m_unblock.back();
        m_unblock.pop_back();
        if (RouteObstacleShape* shape = path->GetRouteShape())
            shape->SetBlocking(false);
    }
    while (!m_repairQueue.empty()) {
        const RepairRequest repair = m_repairQueue.back();
        m_repairQueue.pop_back();
        m_pendingRepairs.fetch_sub(1);
        // A path requested again since the repair was queued drops it.
        const bool current = repair.IsCurrent(static_cast<std::uint32_t>(repair.path->GetSerial()));
        m_starting = repair.path->GetObject();
        m_queueLock.Unlock();
        if (current)
            repair.path->StartRepair(repair.fromIndex, repair.toIndex, repair.level);
        m_queueLock.Lock();
        m_starting = nullptr;
    }
    while (!m_requestQueue.empty()) {
        PathRequest* request = m_requestQueue.back();
        m_requestQueue.pop_back();
        m_pendingRequests.fetch_sub(1);
        m_starting = request->object;
        m_queueLock.Unlock();
        request->path->Start(request->from, request->to, &request->waypoints, request->object);
        m_queueLock.Lock();
        m_starting = nullptr;
        request->Clear();
        m_requestPool.push_back(request);
    }
    while (!m_deleteQueue.empty()) {
        NavPath* path = m_deleteQueue.back();
        m_deleteQueue.pop_back();
        m_pendingDeletions.fetch_sub(1);
        while (!path->StraighteningDone())
            qlr::CThread::Sleep(0);
        delete path;
    }
    m_queueLock.Unlock();
}

bool Pathfinder::StepSearches()
{
    return m_searchQueue->Process();
}

// ---- path objects

NavPath* Pathfinder::RequestPath(const qlr::Vector3& from, const qlr::Vector3& to,
                                 const std::vector<qlr::Vector3>* waypoints, Object* object,
                                 const MoveRequest& request, NavGraphRegistry* registry)
{
    const AITuningRecord* nav = NavigationOf(object);
    if (!registry)
        registry = GetRegistry(nav ? nav->movementKind : kGroundClass);
    NavGraph* graph = registry ? registry->GetGraph(0, 0) : nullptr;
    if (!graph)
        return nullptr;
    const float startRadius = nav ? nav->searchRadius * 0.5f : kRequestStartRadius;
    const float endRadius = nav ? nav->searchRadius : kSearchRadius;
    const float height = nav ? nav->searchValue : -1.0f;
    int start = graph->FindNode(from, startRadius, height, object, false, true, request);
    if (start < 0)
        start = graph->FindNode(from, startRadius, height, object, true, true, request);
    const int end = graph->FindNode(to, endRadius, height, object, false, true, request);
    if (start < 0 || end < 0)
        return nullptr;
    const float cost = graph->EstimateCost(NodeRef(graph, start), NodeRef(graph, end));

    NavPath* path = FindReusablePath(cost, request, graph);
    if (path) {
        path->SetEstimatedCost(cost);
        path->SetRequest(request);
        path->SetBusy(true);
        path->ClearStopped();
    } else
        path = MakePath(graph, cost, request);

    static std::atomic<std::int32_t> serials{0};
    ScopedMutexLock hold(&m_queueLock);
    path->SetSerial(serials.fetch_add(1));
    m_outstanding.push_back(path);
    PathRequest* record = nullptr;
    if (!m_requestPool.empty()) {
        record = m_requestPool.back();
        m_requestPool.pop_back();
    } else {
        record = new PathRequest();
    }
    record->Assign(path, from, to, waypoints, object);
    m_requestQueue.push_back(record);
    m_pendingRequests.fetch_add(1);
    m_wake.Set();
    path->MarkBusy();
    return path;
}

NavPath* Pathfinder::FindReusablePath(float cost, const MoveRequest& request, const NavGraph* graph)
{
    ScopedMutexLock hold(&m_queueLock);
    const int levels = NavPath::LevelsFor(request);
    std::size_t best = m_recycled.size();
    float bestD = 0.0f;
    for (std::size_t i = 0; i < m_recycled.size(); ++i) {
        const NavPath* candidate = m_recycled[i];
        if (candidate->GetGraph() != graph || candidate->GetLevelCount() != levels)
            continue;
        const float d = candidate->GetEstimatedCost() - cost;
        if (best == m_recycled.size() || (d >= 0.0f && (std::fabs(d) < std::fabs(bestD) || bestD < 0.0f))) {
            best = i;
            bestD = d;
        }
    }
    if (best == m_recycled.size())
        return nullptr;
    NavPath* path = m_recycled[best];
    m_recycled.erase(m_recycled.begin() + static_cast<std::ptrdiff_t>(best));
    return path;
}

void Pathfinder::ForgetPath(NavPath* path)
{
    EraseValue(m_outstanding, path);
    for (auto it = m_requestQueue.begin(); it != m_requestQueue.end(); ++it) {
        if ((*it)->path != path)
            continue;
        delete *it;
        m_requestQueue.erase(it);
        m_pendingRequests.fetch_sub(1);
        return;
    }
    for (auto it = m_repairQueue.begin(); it != m_repairQueue.end(); ++it) {
        if (it->path != path)
            continue;
        m_repairQueue.erase(it);
        m_pendingRepairs.fetch_sub(1);
        return;
    }
}

void Pathfinder::ReleasePath(NavPath* path)
{
    if (!path)
        return;
    {
        ScopedMutexLock hold(&m_queueLock);
        ForgetPath(path);
    }
    path->Release();
    ScopedMutexLock hold(&m_queueLock);
    if (m_recycled.size() >= kRecycleLimit) {
        m_deleteQueue.push_back(path);
        m_pendingDeletions.fetch_add(1);
        m_wake.Set();
        return;
    }
    m_recycled.push_back(path);
    // The recycled path's route stops blocking on the thread, which may
    // still be finishing the path's last build step and sets the route's
    // blocking itself; the thread is woken for it.
    if (path->GetRouteShape()) {
        m_unblock.push_back(path);
        m_wake.Set();
    }
}

void Pathfinder::QueueRepair(NavPath* path, int fromIndex, int toIndex, int level)
{
    if (!path)
        return;
    ScopedMutexLock hold(&m_queueLock);
    const auto kept = std::remove_if(m_repairQueue.begin(), m_repairQueue.end(),
                                     [path](const RepairRequest& repair) { return repair.path == path; });
    m_pendingRepairs.fetch_sub(static_cast<int>(m_repairQueue.end() - kept));
    m_repairQueue.erase(kept, m_repairQueue.end());
    m_repairQueue.emplace_back(path, fromIndex, toIndex, level, static_cast<std::uint32_t>(path->GetSerial()));
    m_pendingRepairs.fetch_add(1);
    m_wake.Set();
}

NavPath* Pathfinder::MakePath(NavGraph* graph, float estimatedCost, const MoveRequest& request)
{
    PathfinderPath* path = new PathfinderPath(graph, estimatedCost, request);
    path->SetPathfinder(this);
    return path;
}

// ---- search slots

void Pathfinder::FreeSlot(SearchSlot& slot)
{
    slot.Free();
}

int Pathfinder::StartSearch(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph, NavPath* requester,
                            Object* agent, const MoveRequest& request, int startNode, int endNode, int* startFound,
                            int* endFound)
{
    if (!agent && requester)
        agent = requester->GetObject();
    return StartSlotSearch(from, to, graph, requester, agent, agent, request, startNode, endNode, startFound,
                           endFound);
}

int Pathfinder::StartSearchFor(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph, NavUnit* unit,
                               const MoveRequest& request)
{
    return StartSlotSearch(from, to, graph, nullptr, nullptr, unit, request, -1, -1, nullptr, nullptr);
}

int Pathfinder::StartSlotSearch(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph,
                                NavPath* requester, Object* agent, NavUnit* unit, const MoveRequest& request,
                                int startNode, int endNode, int* startFound, int* endFound)
{
    const AITuningRecord* nav = unit ? unit->GetNavigationProfile() : nullptr;
    const float height = nav ? nav->searchValue : -1.0f;
    int start = startNode;
    int end = endNode;
    if (graph && start < 0) {
        const float radius = nav ? nav->searchRadius * 0.5f : kSearchRadius;
        start = graph->FindNode(from, radius, height, unit, false, true, request);
        if (start < 0)
            start = graph->FindNode(from, radius, height, unit, true, true, request);
    }
    if (graph && end < 0) {
        const float radius = request.Has(kExactGoal) ? -1.0f : (nav ? nav->searchRadius : kSearchRadius);
        end = graph->FindNode(to, radius, height, unit, false, true, request);
    }
    if (startFound)
        *startFound = start;
    if (endFound)
        *endFound = end;
    if (!graph || start < 0 || end < 0)
        return kNoSearch;
    NavGraph* startGraph = graph->GetGraphOfNode(start);
    if (startGraph && startGraph == graph->GetGraphOfNode(end) && startGraph->IsStraightPathClear(from, to, false, unit))
        return kDirect;

    ScopedMutexLock hold(&m_slotLock);
    int chosen = -1;
    for (int i = 0; i < kSlotCount && chosen < 0; ++i)
        if (m_slots[i].IsUsable() && (!m_slots[i].search || m_slots[i].search->GetGraph() == graph))
            chosen = i;
    for (int i = 0; i < kSlotCount && chosen < 0; ++i)
        if (m_slots[i].IsUsable())
            chosen = i;
    if (chosen < 0)
        return kNoSearch;
    SearchSlot& slot = m_slots[chosen];
    slot.state = SearchSlot::kSearching;
    slot.requester = requester;
    slot.agent = agent;
    slot.unit = unit;
    slot.from = from;
    slot.to = to;
    slot.startNode = NodeRef(graph, start);
    slot.endNode = NodeRef(graph, end);
    slot.graph = graph;
    slot.request = request;
    if (!slot.search)
        slot.search = std::make_unique<AStarSearch>(m_searchQueue.get());
    if (slot.search->Start(chosen, &slot.request, &slot.startNode, &slot.endNode, graph, unit)) {
        slot.search->MakeReady();
        m_searchQueue->AddJob(slot.search.get(), graph->EstimateCost(slot.startNode, slot.endNode), true);
        // Counted before the wake, so that the thread never sleeps over it.
        m_activeSearches.fetch_add(1);
        m_wake.Set();
        return chosen;
    }
    const bool oneNode = !slot.search->GetPath().empty();
    FreeSlot(slot);
    return oneNode ? kDirect : kNoSearch;
}

void Pathfinder::OnSearchDone(TimeSlicedJob* job)
{
    AStarSearch* search = static_cast<AStarSearch*>(job);
    const int index = search->GetRequestId();
    if (!IsValidSlot(index))
        return;
    const std::vector<NodeRef> nodes = search->GetPath();
    const float cost = search->GetPathCost();
    const bool finished = !search->HasFailed();
    NavPath* requester = nullptr;
    qlr::Vector3 from;
    qlr::Vector3 to;
    {
        ScopedMutexLock hold(&m_slotLock);
        m_activeSearches.fetch_sub(1);
        SearchSlot& slot = m_slots[index];
        if (slot.state == SearchSlot::kCancelled)
            return;
        if (!slot.requester) {
            slot.state = nodes.empty() ? SearchSlot::kFoundNothing : SearchSlot::kFoundNodes;
            return;
        }
        requester = slot.requester;
        from = slot.from;
        to = slot.to;
        FreeSlot(slot);
    }
    requester->OnSearchResult(nodes, from, to, cost, finished);
}

void Pathfinder::OnSearchAborted(TimeSlicedJob* job, bool counted)
{
    ScopedMutexLock hold(&m_slotLock);
    if (counted)
        m_activeSearches.fetch_sub(1);
    for (SearchSlot& slot : m_slots)
        if (slot.search.get() == job && slot.state == SearchSlot::kCancelled)
            FreeSlot(slot);
}

bool Pathfinder::IsSearchDone(int slot) const
{
    if (!IsValidSlot(slot))
        return false;
    ScopedMutexLock hold(&m_slotLock);
    const int state = m_slots[slot].state;
    return state == SearchSlot::kFoundNodes || state == SearchSlot::kFoundNothing;
}

int Pathfinder::GetSlotState(int slot) const
{
    if (!IsValidSlot(slot))
        return -1;
    ScopedMutexLock hold(&m_slotLock);
    return m_slots[slot].state;
}

NavPath* Pathfinder::TakeSearchResult(int index)
{
    if (!IsValidSlot(index))
        return nullptr;
    std::vector<NodeRef> nodes;
    NavGraph* graph = nullptr;
    MoveRequest request;
    Object* agent = nullptr;
    qlr::Vector3 from;
    qlr::Vector3 to;
    float cost = 0.0f;
    {
        ScopedMutexLock hold(&m_slotLock);
        SearchSlot& slot = m_slots[index];
        if (slot.state != SearchSlot::kFoundNodes && slot.state != SearchSlot::kFoundNothing)
            return nullptr;
        const bool found = slot.state == SearchSlot::kFoundNodes;
        if (found) {
            nodes = slot.search->GetPath();
            cost = slot.search->GetPathCost();
            graph = slot.graph;
            request = slot.request;
            agent = slot.agent;
            from = slot.from;
            to = slot.to;
        }
        FreeSlot(slot);
        if (!found)
            return nullptr;
    }
    // The new path is no one else's yet: it is filled outside the slot lock,
    // keeping the order of a path's locks before it.
    NavPath* path = MakePath(graph, 0.0f, request);
    path->SetObject(agent);
    path->OnSearchResult(nodes, from, to, cost, false);
    return path;
}

bool Pathfinder::CopySearchPoints(int index, std::vector<qlr::Vector3>& points) const
{
    if (!IsValidSlot(index))
        return false;
    std::vector<NodeRef> nodes;
    qlr::Vector3 from;
    qlr::Vector3 to;
    {
        ScopedMutexLock hold(&m_slotLock);
        const SearchSlot& slot = m_slots[index];
        if (slot.state != SearchSlot::kFoundNodes && slot.state != SearchSlot::kFoundNothing)
            return false;
        if (slot.state == SearchSlot::kFoundNodes)
            nodes = slot.search->GetPath();
        from = slot.from;
        to = slot.to;
    }
    NodePositions(nodes, from, to, points);
    return true;
}

void Pathfinder::NodePositions(const std::vector<NodeRef>& nodes, const qlr::Vector3& from, const qlr::Vector3& to,
                               std::vector<qlr::Vector3>& points)
{
    if (nodes.empty())
        return;
    // The nodes run goal first; the ends' own nodes give way to the ends
    // themselves, the nodes between go in at their positions.
    points.push_back(from);
    for (std::size_t i = nodes.size() - 1; i-- > 1;) {
        if (!nodes[i].graph)
            continue;
        qlr::Vector3 position;
        nodes[i].graph->GetNodePosition(position, nodes[i].nodeId);
        points.push_back(position);
    }
    points.push_back(to);
}

void Pathfinder::CancelSearch(int index)
{
    if (!IsValidSlot(index))
        return;
    AStarSearch* search = nullptr;
    {
        ScopedMutexLock hold(&m_slotLock);
        SearchSlot& slot = m_slots[index];
        // A finished search's result, with nodes or without, is dropped.
        if (slot.state == SearchSlot::kFoundNodes || slot.state == SearchSlot::kFoundNothing) {
            FreeSlot(slot);
            return;
        }
        if (slot.state != SearchSlot::kSearching || !slot.search)
            return;
        slot.requester = nullptr;
        slot.state = SearchSlot::kCancelled;
        search = slot.search.get();
    }
    m_searchQueue->CancelJob(search);
}

bool Pathfinder::SearchNow(NavGraph* graph, int startNode, int endNode, NavUnit* agent, std::vector<NodeRef>& nodes,
                           const MoveRequest& request)
{
    if (!graph)
        return false;
    AStarSearch search(nullptr);
    const NodeRef start(graph, startNode);
    const NodeRef end(graph, endNode);
    if (search.Start(-1, &request, &start, &end, graph, agent)) {
        search.MakeReady();
        search.Run();
    }
    nodes.insert(nodes.end(), search.GetPath().begin(), search.GetPath().end());
    return !nodes.empty();
}

// ---- objects leaving the AI

void Pathfinder::ForgetObject(const Object* object)
{
    if (!object)
        return;
    std::vector<NavPath*> released;
    {
        ScopedMutexLock hold(&m_queueLock);
        // A request the thread is starting for the object is waited for.
        while (m_starting == object) {
            m_queueLock.Unlock();
            qlr::CThread::Sleep(0);
            m_queueLock.Lock();
        }
        for (auto it = m_requestQueue.begin(); it != m_requestQueue.end();) {
            if ((*it)->object != object) {
                ++it;
                continue;
            }
            PathRequest* request = *it;
            it = m_requestQueue.erase(it);
            m_pendingRequests.fetch_sub(1);
            released.push_back(request->path);
            request->Clear();
            m_requestPool.push_back(request);
        }
        for (auto it = m_outstanding.begin(); it != m_outstanding.end(); ++it)
            if ((*it)->GetObject() == object && std::find(released.begin(), released.end(), *it) == released.end())
                released.push_back(*it);
        // Its paths stop: they build nothing more and hand nothing back. The
        // follower still hands them back.
        for (NavPath* path : released)
            path->Release();
    }
    // What the thread was doing for those paths when they stopped ends
    // within its pass; a stopped path starts no search after it.
    if (!released.empty())
        WaitForPass();
    // Its searches are dropped; a running one is withdrawn from the queue,
    // and waited for while the thread runs it.
    std::vector<int> running;
    {
        ScopedMutexLock hold(&m_slotLock);
        for (int i = 0; i < kSlotCount; ++i) {
            SearchSlot& slot = m_slots[i];
            if (slot.agent != object)
                continue;
            if (slot.state == SearchSlot::kSearching || slot.state == SearchSlot::kCancelled)
                running.push_back(i);
            else if (slot.state != SearchSlot::kFree)
                FreeSlot(slot);
        }
    }
    for (int index : running)
        CancelSearch(index);
    for (int index : running) {
        while (m_started && m_stop.load() == 0 && GetSlotState(index) == SearchSlot::kCancelled) {
            if (NavPassGate::IsClosed()) {
                RunGatedPass();
                continue;
            }
            m_wake.Set();
            qlr::CThread::Sleep(0);
        }
        ScopedMutexLock hold(&m_slotLock);
        if (m_slots[index].agent == object) {
            m_slots[index].agent = nullptr;
            m_slots[index].unit = nullptr;
        }
    }
}

void Pathfinder::WaitForPass()
{
    if (!m_started || m_stop.load() != 0)
        return;
    // Behind a closed gate the thread is between passes whenever this
    // thread is not granting it one.
    if (NavPassGate::IsClosed())
        return;
    const unsigned start = m_passes.load();
    m_wake.Set();
    while (m_passes.load() == start && !(m_busy.load() == 0 && !HasWork()) && m_stop.load() == 0)
        qlr::CThread::Sleep(0);
}

// ---- for the owner's checks

std::size_t Pathfinder::GetRecycledCount() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_recycled.size();
}

std::size_t Pathfinder::GetOutstandingCount() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_outstanding.size();
}

std::size_t Pathfinder::GetQueuedRequestCount() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_requestQueue.size();
}

std::size_t Pathfinder::GetQueuedRepairCount() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_repairQueue.size();
}

std::vector<RepairRequest> Pathfinder::GetQueuedRepairs() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_repairQueue;
}

std::size_t Pathfinder::GetQueuedDeletionCount() const
{
    ScopedMutexLock hold(&m_queueLock);
    return m_deleteQueue.size();
}

bool Pathfinder::IsOutstanding(const NavPath* path) const
{
    ScopedMutexLock hold(&m_queueLock);
    return std::find(m_outstanding.begin(), m_outstanding.end(), path) != m_outstanding.end();
}

bool Pathfinder::IsRecycled(const NavPath* path) const
{
    ScopedMutexLock hold(&m_queueLock);
    return std::find(m_recycled.begin(), m_recycled.end(), path) != m_recycled.end();
}
