#include "standins/StandInPathRequestManager.h"

#include <algorithm>
#include <utility>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "AILib/Pathfinding/TimeSlicedJob.h"

namespace gamestandins {

namespace {

using Slot = StandInPathRequestManager::Slot;

// Steps one slot's search on the worker, a step at a time under the slot's
// lock; marks the slot done when the search ends. The scheduler deletes it.
class SlotSearchJob : public TimeSlicedJob {
public:
    SlotSearchJob(JobScheduler* scheduler, std::shared_ptr<Slot> slot, unsigned generation)
        : TimeSlicedJob(scheduler), m_slot(std::move(slot)), m_generation(generation)
    {
    }

    bool Step() override
    {
        std::lock_guard<std::mutex> hold(m_slot->lock);
        if (m_slot->generation.load() != m_generation || m_slot->state.load() != Slot::kRunning)
            return true;
        if (!m_slot->search.Step())
            return false;
        m_slot->state.store(Slot::kDone);
        return true;
    }

private:
    std::shared_ptr<Slot> m_slot;
    unsigned m_generation;
};

std::vector<qlr::Vector3> PathPoints(const PathSearch& search)
{
    // The search's path runs from the goal back to the start.
    std::vector<qlr::Vector3> points;
    const std::vector<NodeRef>& path = search.GetPath();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        qlr::Vector3 position(0.0f, 0.0f, 0.0f);
        if (it->graph)
            it->graph->GetNodePosition(position, it->nodeId);
        points.push_back(position);
    }
    return points;
}

} // namespace

StandInPathRequestManager::StandInPathRequestManager(NavGraph* graph, NavWorkerThread* worker, float reach)
    : m_graph(graph), m_worker(worker), m_reach(reach)
{
    for (int i = 0; i < kSlots; ++i)
        m_slots.push_back(std::make_shared<Slot>());
}

StandInPathRequestManager::~StandInPathRequestManager()
{
    // Jobs still queued find their slots stale and end without a step.
    for (const std::shared_ptr<Slot>& slot : m_slots)
        Free(*slot);
}

Slot* StandInPathRequestManager::Taken(int id) const
{
    if (id < 0 || id >= kSlots)
        return nullptr;
    Slot* slot = m_slots[std::size_t(id)].get();
    return slot->state.load() == Slot::kFree ? nullptr : slot;
}

void StandInPathRequestManager::Free(Slot& slot)
{
    std::lock_guard<std::mutex> hold(slot.lock);
    slot.generation.fetch_add(1);
    slot.state.store(Slot::kFree);
}

int StandInPathRequestManager::RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                                           const MoveRequest& request)
{
    if (!m_graph)
        return kNoPath;
    if (m_graph->IsStraightPathClear(from, to, false, unit))
        return kStraightLineFree;
    const int startNode = m_graph->FindNode(from, m_reach, -1.0f, unit, false, true, request);
    const int goalNode = m_graph->FindNode(to, m_reach, -1.0f, unit, false, true, request);
    if (startNode < 0 || goalNode < 0)
        return kNoPath;
    const auto free = std::find_if(m_slots.begin(), m_slots.end(),
                                   [](const std::shared_ptr<Slot>& slot) { return slot->state.load() == Slot::kFree; });
    if (free == m_slots.end())
        return kNoPath;
    const int id = int(free - m_slots.begin());
    Slot& slot = **free;
    const NodeRef start(m_graph, startNode);
    const NodeRef goal(m_graph, goalNode);
    unsigned generation = 0;
    bool queued = false;
    {
        std::lock_guard<std::mutex> hold(slot.lock);
        generation = slot.generation.fetch_add(1) + 1;
        slot.request = request;
        slot.state.store(Slot::kRunning);
        queued = slot.search.Start(id, &slot.request, &start, &goal, m_graph, unit);
        if (queued && !m_worker)
            while (!slot.search.Step()) {
            }
        if (!queued || !m_worker)
            slot.state.store(Slot::kDone);
    }
    if (queued && m_worker) {
        auto* job = new SlotSearchJob(&m_worker->GetScheduler(), *free, generation);
        job->MakeReady();
        if (m_queued)
            m_queued();
        m_worker->GetScheduler().AddJob(job, m_graph->EstimateCost(start, goal), true);
        m_worker->Wake();
    }
    return id;
}

bool StandInPathRequestManager::IsDone(int id) const
{
    const Slot* slot = Taken(id);
    return slot && slot->state.load() == Slot::kDone;
}

std::vector<qlr::Vector3> StandInPathRequestManager::GetPathPoints(int id) const
{
    Slot* slot = Taken(id);
    if (!slot || slot->state.load() != Slot::kDone)
        return {};
    std::lock_guard<std::mutex> hold(slot->lock);
    return PathPoints(slot->search);
}

void StandInPathRequestManager::Release(int id)
{
    if (Slot* slot = Taken(id))
        Free(*slot);
}

void StandInPathRequestManager::Cancel(int id)
{
    Release(id);
}

std::vector<qlr::Vector3> StandInPathRequestManager::RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                                                   const NavUnit* unit) const
{
    if (!m_graph)
        return {};
    if (m_graph->IsStraightPathClear(a, b, false, unit))
        return {a, b};
    const MoveRequest request;
    const int startNode = m_graph->FindNode(a, m_reach, -1.0f, unit, false, true, request);
    const int goalNode = m_graph->FindNode(b, m_reach, -1.0f, unit, false, true, request);
    if (startNode < 0 || goalNode < 0)
        return {};
    AStarSearch search;
    const NodeRef start(m_graph, startNode);
    const NodeRef goal(m_graph, goalNode);
    if (search.Start(0, &request, &start, &goal, m_graph, const_cast<NavUnit*>(unit)))
        while (!search.Step()) {
        }
    const std::vector<qlr::Vector3> nodes = PathPoints(search);
    if (nodes.empty())
        return nodes;
    // The segment's own ends before and after the nodes under them.
    std::vector<qlr::Vector3> points{a};
    for (const qlr::Vector3& node : nodes)
        if (node.x != points.back().x || node.y != points.back().y || node.z != points.back().z)
            points.push_back(node);
    if (b.x != points.back().x || b.y != points.back().y || b.z != points.back().z)
        points.push_back(b);
    return points;
}

bool StandInPathRequestManager::IsInsideGraph(const qlr::Vector3& position) const
{
    if (!m_graph)
        return false;
    const qlr::AAB& bounds = m_graph->GetBounds();
    return position.x >= bounds.min.x && position.x <= bounds.max.x && position.y >= bounds.min.y &&
           position.y <= bounds.max.y;
}

int StandInPathRequestManager::GetTakenSlots() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const std::shared_ptr<Slot>& slot) { return slot->state.load() != Slot::kFree; }));
}

} // namespace gamestandins
