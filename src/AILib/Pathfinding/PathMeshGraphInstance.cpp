#include "AILib/Pathfinding/PathMeshGraphInstance.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/StampShape.h"
#include "models/qlr_meshobject.h"

std::unique_ptr<PathMeshGraphInstance> PathMeshGraphInstance::CreateInstance(
    std::shared_ptr<const PathMeshGraph> shared, const qlr::Matrix43* matrix)
{
    if (!shared || !matrix || !shared->GetMesh())
        return nullptr;
    return std::unique_ptr<PathMeshGraphInstance>(new PathMeshGraphInstance(std::move(shared), matrix));
}

PathMeshGraphInstance::PathMeshGraphInstance(std::shared_ptr<const PathMeshGraph> shared, const qlr::Matrix43* matrix)
    : m_shared(std::move(shared)), m_matrix(matrix)
{
    SetConnectionNodes(m_shared->GetConnectionNodes());
    SetAreaNodes(m_shared->GetAreaNodes());
    SetOwnNodeCount(m_shared->GetNodeCount());
    SetAgentType(m_shared->GetAgentType());
    qlr::AAB box = qlr::AAB::Transform(m_shared->GetMesh()->box, *m_matrix);
    box.min = box.min - qlr::Vector3(kBoundsGrowthXY, kBoundsGrowthXY, kBoundsGrowthDown);
    box.max = box.max + qlr::Vector3(kBoundsGrowthXY, kBoundsGrowthXY, kBoundsGrowthUp);
    SetBounds(box);
}

int PathMeshGraphInstance::GetBlockCount(int edge) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    if (edge < 0 || edge > std::numeric_limits<std::int16_t>::max())
        return 0;
    const auto it = m_blockedEdges.find(static_cast<std::int16_t>(edge));
    return it == m_blockedEdges.end() ? 0 : it->second;
}

bool PathMeshGraphInstance::CanWalkBetween(const qlr::Vector3& from, const qlr::Vector3& to, int fromNode,
                                           int toNode) const
{
    return fromNode == toNode || CanWalkStraight(from, to);
}

bool PathMeshGraphInstance::CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to) const
{
    const qlr::Matrix43 toModel = m_matrix->Inverse();
    return m_shared->CanWalkStraight(toModel.TransformPoint(from), toModel.TransformPoint(to));
}

float PathMeshGraphInstance::GetEdgeLength(int a, int b) const
{
    return qlr::Vector3::Distance(m_shared->GetPosition(a), m_shared->GetPosition(b));
}

void PathMeshGraphInstance::ForEachOpenCell(ObstacleLayer& visitor) const
{
    for (int id = 0; id < m_firstExtraNode; ++id)
        visitor.SetCost(id, ObstacleLayer::kBlocked);
}

// Like the shared graph, an instance is never stored in navigation graph
// files.
bool PathMeshGraphInstance::Write(qlr::IFFOutput&)
{
    return false;
}

bool PathMeshGraphInstance::Read(NavGraphReader&, int)
{
    return false;
}

int PathMeshGraphInstance::FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit,
                                    bool passOn, bool useSubGraphs, const MoveRequest& request) const
{
    return m_shared->FindNode(m_matrix->Inverse().TransformPoint(position), radius, b, unit, passOn, useSubGraphs,
                              request);
}

void PathMeshGraphInstance::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    if (!IsValidNode(nodeId, true)) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    out = m_matrix->TransformPoint(m_shared->GetPosition(nodeId));
}

int PathMeshGraphInstance::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                                         const MoveRequest&) const
{
    if (!IsValidNode(nodeId, true))
        return 0;
    qlr::Vector3 here;
    GetNodePosition(here, nodeId);
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    return m_shared->CollectNeighbours(const_cast<PathMeshGraphInstance*>(this), nodeId, links, unit,
                                       m_blockedEdges.empty() ? nullptr : &m_blockedEdges, here);
}

float PathMeshGraphInstance::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    return m_shared->EstimateCost(from, to);
}

bool PathMeshGraphInstance::ShapeBlocksEdge(const StampShape& shape, int edge) const
{
    const std::pair<std::int16_t, std::int16_t>& ends = m_shared->GetEdges()[static_cast<std::size_t>(edge)];
    const qlr::Vector3 a = m_matrix->TransformPoint(m_shared->GetPosition(ends.first));
    const qlr::Vector3 b = m_matrix->TransformPoint(m_shared->GetPosition(ends.second));
    return !shape.IsSegmentClear(a, b, nullptr);
}

void PathMeshGraphInstance::StampObstacle(const StampShape& shape, int layerId)
{
    if (!shape.IsPresent())
        return;
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    // A shape stamped again counts once on the edges it blocks already.
    const std::vector<int> before = GetStampedCells(shape, layerId);
    std::vector<int> blocked;
    const int edges = static_cast<int>(m_shared->GetEdges().size());
    for (int e = 0; e < edges; ++e) {
        if (!ShapeBlocksEdge(shape, e) || std::find(before.begin(), before.end(), e) != before.end())
            continue;
        std::int16_t& count = m_blockedEdges[static_cast<std::int16_t>(e)];
        if (count < std::numeric_limits<std::int16_t>::max())
            ++count;
        blocked.push_back(e);
    }
    if (!blocked.empty())
        AddStampedCells(shape, layerId, blocked.data(), static_cast<int>(blocked.size()));
}

void PathMeshGraphInstance::RemoveObstacle(const StampShape& shape, int layerId)
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    std::vector<int> blocked;
    if (!TakeStampedCells(shape, layerId, blocked))
        return;
    for (int e : blocked) {
        const auto it = m_blockedEdges.find(static_cast<std::int16_t>(e));
        if (it != m_blockedEdges.end() && --it->second <= 0)
            m_blockedEdges.erase(it);
    }
}

bool PathMeshGraphInstance::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool,
                                                const NavUnit*) const
{
    return CanWalkStraight(from, to);
}
