#include "AILib/PathfinderRequests.h"

#include <cmath>

#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "core/qlr_logseam.h"

namespace {

const AITuningRecord* ProfileOf(const NavUnit* unit)
{
    return unit ? unit->GetNavigationProfile() : nullptr;
}

} // namespace

PathfinderRequests::PathfinderRequests(Pathfinder* pathfinder, int movementClass)
    : m_pathfinder(pathfinder), m_movementClass(movementClass)
{
    m_polls.fill(-1);
    m_told.fill(false);
}

PathfinderRequests::~PathfinderRequests()
{
    // The searches of this manager's callers end with it.
    for (int id = 0; id < Pathfinder::kSlotCount; ++id)
        if (m_polls[id] != -1)
            Cancel(id);
}

NavGraph* PathfinderRequests::GetGraphFor(const NavUnit* unit) const
{
    if (!m_pathfinder)
        return nullptr;
    const AITuningRecord* profile = ProfileOf(unit);
    const NavGraphRegistry* registry = m_pathfinder->GetRegistry(profile ? profile->movementKind : m_movementClass);
    return registry ? registry->GetGraph(0, 0) : nullptr;
}

int PathfinderRequests::RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                                    const MoveRequest& request)
{
    NavGraph* graph = GetGraphFor(unit);
    if (!graph)
        return kNoPath;
    const int answer = m_pathfinder->StartSearchFor(from, to, graph, unit, request);
    if (!Pathfinder::IsValidSlot(answer)) {
        const bool direct = answer == Pathfinder::kDirect;
        qlr::LogSeamF(0, "AI path requests: on graph kind %d from (%.0f, %.0f) to (%.0f, %.0f) %s",
                      graph->GetGraphKind(), static_cast<double>(from.x), static_cast<double>(from.y),
                      static_cast<double>(to.x), static_cast<double>(to.y),
                      direct ? "the straight way is free" : "no search can be made");
        return direct ? kStraightLineFree : kNoPath;
    }
    m_polls[answer] = 0;
    m_told[answer] = false;
    qlr::LogSeamF(0,
                  "AI path requests: search %d on graph kind %d from (%.0f, %.0f) to (%.0f, %.0f) queued for the "
                  "\"%s\" thread%s",
                  answer, graph->GetGraphKind(), static_cast<double>(from.x), static_cast<double>(from.y),
                  static_cast<double>(to.x), static_cast<double>(to.y), Pathfinder::kThreadName,
                  m_pathfinder->IsStarted() ? "" : " (not running)");
    return answer;
}

bool PathfinderRequests::IsDone(int id) const
{
    if (!m_pathfinder || !Pathfinder::IsValidSlot(id))
        return false;
    const bool done = m_pathfinder->IsSearchDone(id);
    if (m_polls[id] < 0 || m_told[id])
        return done;
    if (!done) {
        ++m_polls[id];
        return false;
    }
    std::vector<qlr::Vector3> points;
    m_pathfinder->CopySearchPoints(id, points);
    qlr::LogSeamF(0, "AI path requests: search %d ended on the \"%s\" thread after %d polls: %zu points", id,
                  Pathfinder::kThreadName, m_polls[id], points.size());
    m_told[id] = true;
    return true;
}

std::vector<qlr::Vector3> PathfinderRequests::GetPathPoints(int id) const
{
    std::vector<qlr::Vector3> points;
    if (m_pathfinder)
        m_pathfinder->CopySearchPoints(id, points);
    return points;
}

void PathfinderRequests::Release(int id)
{
    // A done slot is freed by its cancellation; a running one is stopped.
    Cancel(id);
}

void PathfinderRequests::Cancel(int id)
{
    if (!Pathfinder::IsValidSlot(id))
        return;
    m_polls[id] = -1;
    if (m_pathfinder)
        m_pathfinder->CancelSearch(id);
}

std::vector<qlr::Vector3> PathfinderRequests::SearchNow(const qlr::Vector3& a, const qlr::Vector3& b,
                                                        const NavUnit* unit) const
{
    std::vector<qlr::Vector3> points;
    NavGraph* graph = GetGraphFor(unit);
    if (!graph)
        return points;
    // The ends are found as a slot search finds them.
    const AITuningRecord* profile = ProfileOf(unit);
    const float height = profile ? profile->searchValue : -1.0f;
    const float startRadius = profile ? profile->searchRadius * 0.5f : Pathfinder::kSearchRadius;
    const float endRadius = profile ? profile->searchRadius : Pathfinder::kSearchRadius;
    const MoveRequest request;
    int start = graph->FindNode(a, startRadius, height, unit, false, true, request);
    if (start < 0)
        start = graph->FindNode(a, startRadius, height, unit, true, true, request);
    const int end = graph->FindNode(b, endRadius, height, unit, false, true, request);
    if (start < 0 || end < 0)
        return points;
    NavGraph* startGraph = graph->GetGraphOfNode(start);
    if (startGraph && startGraph == graph->GetGraphOfNode(end) && startGraph->IsStraightPathClear(a, b, false, unit)) {
        points = {a, b};
        return points;
    }
    std::vector<NodeRef> nodes;
    // The search reads the unit's profile only.
    if (Pathfinder::SearchNow(graph, start, end, const_cast<NavUnit*>(unit), nodes, request))
        Pathfinder::NodePositions(nodes, a, b, points);
    return points;
}

float PathfinderRequests::GetPathLength(const qlr::Vector3& a, const qlr::Vector3& b, const NavUnit* unit) const
{
    const std::vector<qlr::Vector3> points = SearchNow(a, b, unit);
    if (points.empty())
        return -1.0f;
    float length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

bool PathfinderRequests::IsOpenAt(const qlr::Vector3& point, const NavUnit* unit) const
{
    const NavGraph* graph = GetGraphFor(unit);
    if (!graph)
        return true;
    const AITuningRecord* profile = ProfileOf(unit);
    // Radius 0: the node under the point or none.
    return graph->FindNode(point, 0.0f, profile ? profile->searchValue : -1.0f, unit, false, true, MoveRequest()) >= 0;
}

std::vector<qlr::Vector3> PathfinderRequests::RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                                            const NavUnit* unit) const
{
    return SearchNow(a, b, unit);
}

bool PathfinderRequests::IsInsideGraph(const qlr::Vector3& position) const
{
    const NavGraph* graph = GetGraphFor(nullptr);
    if (!graph)
        return false;
    const qlr::AAB& box = graph->GetBounds();
    return position.x >= box.min.x && position.x <= box.max.x && position.y >= box.min.y && position.y <= box.max.y;
}
