#include "AILib/Pathfinding/AStarSearch.h"

#include <algorithm>

#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/PathSearchAI.h"
#include "AILib/Pathfinding/ScratchBorrow.h"
#include "AILib/Pathfinding/ThreatMapSet.h"

namespace {

// The share of the unit's own threat that offsets the others' threat.
constexpr float kOwnThreatShare = 0.3f;
// The weight that stands for a threat weight of exactly 0.
constexpr float kZeroThreatWeight = 0.01f;

float ClampThreat(float t)
{
    return std::clamp(t, 0.0f, 10.0f);
}

} // namespace

AStarSearch::AStarSearch(JobScheduler* scheduler) : PathSearch(scheduler)
{
}

AStarSearch::~AStarSearch() = default;

void AStarSearch::SetGraph(NavGraph* graph)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    PathSearch::SetGraph(graph);
    m_Open.SetGraph(graph);
    m_Closed.SetGraph(graph);
}

int AStarSearch::GetMemoryUsage() const
{
    return m_Open.GetMemoryUsage() + m_Closed.GetMemoryUsage() + 1536;
}

float AStarSearch::Estimate(const NodeRef& from) const
{
    float h = m_pGraph->EstimateCost(from, m_Goal) * m_HeuristicWeight;
    if (m_Request.Has(MoveRequest::kWeightHeuristic))
        h *= 1.5f;
    return h;
}

bool AStarSearch::Start(int requestId, const MoveRequest* request, const NodeRef* start, const NodeRef* goal,
                        NavGraph* graph, NavUnit* unit)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return StartLocked(requestId, request, start, goal, graph, unit);
}

bool AStarSearch::StartLocked(int requestId, const MoveRequest* request, const NodeRef* start, const NodeRef* goal,
                              NavGraph* graph, NavUnit* unit)
{
    m_RequestId = requestId;
    m_Request = request ? *request : MoveRequest();
    m_Start = *start;
    m_Goal = *goal;
    m_pUnit = unit;
    m_Path.clear();
    m_PathCost = 0.0f;
    m_Failed = 0;
    m_Expansions = 0;
    if (graph != m_pGraph)
        SetGraph(graph);

    // Answered at once: start and goal are one node (the path holds it), or
    // there is no graph (no path). The sets are emptied all the same, so
    // that a step that still comes ends at once instead of going on with
    // the previous request's nodes.
    const bool same = m_Start.nodeId == m_Goal.nodeId;
    if (same || !m_pGraph) {
        if (same)
            m_Path.push_back(m_Start);
        m_Open.Reset(0.0f);
        m_Closed.Clear();
        return false;
    }

    m_HeuristicWeight = 1.0f;
    // The start's f is the plain estimate; its h is scaled when asked.
    const float f = m_pGraph->EstimateCost(m_Start, m_Goal) * m_HeuristicWeight;
    const float h = m_Request.Has(MoveRequest::kWeightHeuristic) ? f * 1.5f : f;

    m_Open.Reset(h);
    m_Open.SetGoal(m_Goal);
    m_Closed.Clear();
    // A start outside the graph (or no memory for its page): a search that
    // ends at its first step.
    if (SearchNode* first = m_Pages.NewNode(m_Start, nullptr)) {
        first->f = f;
        first->h = h;
        m_Open.Insert(first);
    }
    return true;
}

bool AStarSearch::Restart()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    const MoveRequest request = m_Request;
    const NodeRef start = m_Start;
    const NodeRef goal = m_Goal;
    return StartLocked(m_RequestId, &request, &start, &goal, m_pGraph, m_pUnit);
}

void AStarSearch::BuildPath(const SearchNode* goal)
{
    m_Path.clear();
    // The records keep node ids: the path's references are to the searched
    // graph, the start's the caller's own.
    std::size_t length = 0;
    for (const SearchNode* at = goal; at; at = at->parent)
        ++length;
    m_Path.resize(length);
    // Written field by field (a reference built aside and copied would
    // wait for both its halves to land).
    NodeRef* out = m_Path.data();
    for (const SearchNode* at = goal; at->parent; at = at->parent, ++out) {
        out->graph = m_pGraph;
        out->nodeId = at->nodeId;
    }
    *out = m_Start;
    m_PathCost = goal->g;
}

bool AStarSearch::Step()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return StepLocked();
}

bool AStarSearch::StepWithinSlice()
{
    const JobScheduler* scheduler = GetScheduler();
    for (;;) {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        for (int i = 0; i < kStepsPerHold; ++i) {
            if (StepLocked())
                return true;
            if (scheduler && scheduler->IsTimeSliceExpired())
                return false;
        }
    }
}

[[gnu::always_inline]] inline bool AStarSearch::Relax(SearchNode* cur, float curG, const NeighbourLink& link,
                                                        const SearchPages::Slot& slot, std::uint32_t openTag,
                                                        std::uint32_t closedTag)
{
    SearchNode* node = slot.node;
    // A target outside the graph (or no memory for its page) ends the
    // search as a refused insert does.
    if (!node)
        return false;
    // A link back to the node itself offers nothing; its record is the one
    // being expanded.
    if (node == cur)
        return true;
    const float g = curG + link.cost;
    if (node->tag == closedTag) {
        if (!(g < node->g))
            return true;
        m_Closed.Remove(*node);
        node->g = g;
        node->f = node->g + node->h;
        node->parent = cur;
        SearchPages::Page* page = slot.page ? slot.page : m_Pages.PageFor(node->nodeId);
        return page && m_Open.Insert(node, *page);
    }
    if (node->tag == openTag) {
        if (!(g < node->g))
            return true;
        node->g = g;
        node->f = node->g + node->h;
        node->parent = cur;
        m_Open.SetFound(*node);
        m_Open.UpdateFound(node->f);
        return true;
    }
    // A fresh record (in no set: the open set's insert gives it its tag).
    const float h = Estimate(link.to);
    node->nodeId = link.to.nodeId;
    node->parent = cur;
    node->g = g;
    node->h = h;
    node->f = g + h;
    // Records in one block come without their page: found (or allocated)
    // now that the node is taken in.
    SearchPages::Page* page = slot.page ? slot.page : m_Pages.PageFor(link.to.nodeId);
    return page && m_Open.Insert(node, *page);
}

bool AStarSearch::StepLocked()
{
    if (m_Open.IsEmpty())
        return true;

    SearchNode* cur = m_Open.PopBest();
    m_Progress.store(cur->h, std::memory_order_relaxed);
    ++m_Expansions;

    if (cur->nodeId == m_Goal.nodeId) {
        BuildPath(cur);
        return true;
    }

    const PathSearchAI* ai = PathSearchAI::Get();
    if (!m_Request.Has(MoveRequest::kSkipGoalCheck) && ai && ai->HasPathRequestManager()) {
        qlr::Vector3 goalAt;
        m_pGraph->GetNodePosition(goalAt, m_Goal.nodeId);
        if (m_pGraph->FindNode(goalAt, -1.0f, -1.0f, m_pUnit, false, true, m_Request) < 0) {
            m_Failed = 1;
            return true;
        }
    }

    m_pGraph->SetCurrentSearchCost(cur->g);
    const int count = m_pGraph->GetNeighbours(cur->nodeId, m_Neighbours, m_pUnit, m_Request);
    if (count > 0 && m_pUnit && m_Request.threatWeight >= 0.0f)
        ApplyThreats(count);

    // One lookup of the target's record answers for both sets.
    const std::uint32_t openTag = m_Pages.GetOpenTag();
    const std::uint32_t closedTag = m_Pages.GetClosedTag();
    const float curG = cur->g;
    if (SearchNode* const flat = m_Pages.GetFlatRecords()) {
        // Records in one block: found from the id, their pages only when
        // a node is taken in. Most links lead to a node the sets hold
        // already by a way at least as cheap; they are told apart from the
        // others first, without a branch on the records, and only the
        // others are relaxed, in order. Relaxing a link changes no other
        // target's record, so what the first pass skipped stays skipped.
        const unsigned flatCount = m_Pages.GetFlatCount();
        std::uint64_t work = 0;
        for (int i = 0; i < count; ++i) {
            const NeighbourLink& link = m_Neighbours[i];
            const unsigned id = static_cast<unsigned>(link.to.nodeId);
            if (id >= flatCount) {
                work |= std::uint64_t{1} << i;
                continue;
            }
            const SearchNode* node = flat + id;
            const float g = curG + link.cost;
            const std::uint32_t tag = node->tag;
            const bool known = (tag == closedTag) | (tag == openTag);
            const bool better = g < node->g;
            // (A link back to cur itself is relaxed below, which skips it:
            // cur is in neither set while it is expanded.)
            const bool skip = known & !better;
            work |= static_cast<std::uint64_t>(!skip) << i;
        }
        while (work) {
            const int i = __builtin_ctzll(work);
            work &= work - 1;
            const NeighbourLink& link = m_Neighbours[i];
            const unsigned id = static_cast<unsigned>(link.to.nodeId);
            SearchPages::Slot slot{nullptr, id < flatCount ? flat + id : nullptr};
            if (!slot.node)
                slot = m_Pages.Acquire(link.to.nodeId);
            if (!Relax(cur, curG, link, slot, openTag, closedTag))
                return true;
        }
    } else {
        // The records of all targets are looked up and fetched first, so
        // that their reads overlap instead of each waiting in turn.
        SearchPages::Finder finder = m_Pages.GetFinder();
        SearchPages::Slot slots[kMaxNeighbours];
        for (int i = 0; i < count; ++i) {
            slots[i] = finder.Find(m_Neighbours[i].to.nodeId);
            if (slots[i].node)
                __builtin_prefetch(slots[i].node, 1);
        }
        for (int i = 0; i < count; ++i) {
            const NeighbourLink& link = m_Neighbours[i];
            SearchPages::Slot slot = slots[i];
            if (!slot.node) {
                // An absent page (added now), an extra node, an odd layout.
                slot = m_Pages.Acquire(link.to.nodeId);
                finder = m_Pages.GetFinder();
            }
            if (!Relax(cur, curG, link, slot, openTag, closedTag))
                return true;
        }
    }

    // The expanded node's page is held by the open set still.
    SearchPages::Page* own = m_Pages.FindPage(m_Pages.Locate(cur->nodeId).page);
    return !own || !m_Closed.Insert(cur, *own);
}

void AStarSearch::ApplyThreats(int count)
{
    const PathSearchAI* ai = PathSearchAI::Get();
    if (!ai)
        return;
    static const int key = ScratchListPool::NewKey();
    ScratchBorrow<std::vector<const ThreatMapSet*>> maps(key);
    maps->clear();
    ai->CollectThreatMaps(m_pUnit, *maps);
    const ThreatMapSet* own = ai->GetThreatMap(m_pUnit);
    const float weight = m_Request.threatWeight == 0.0f ? kZeroThreatWeight : m_Request.threatWeight;
    for (int i = 0; i < count; ++i) {
        NeighbourLink& link = m_Neighbours[i];
        qlr::Vector3 at;
        m_pGraph->GetNodePosition(at, link.to.nodeId);
        float t = 0.0f;
        for (const ThreatMapSet* map : *maps)
            t += ClampThreat(map->GetThreatAt(at));
        if (t > 0.0f && own)
            t -= kOwnThreatShare * ClampThreat(own->GetThreatAt(at));
        if (t > 0.0f)
            link.cost *= t / weight * 100.0f + 1.0f;
    }
}
