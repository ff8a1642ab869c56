#include "AILib/Pathfinding/RoadGraph.h"

#include <cmath>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"

void RoadGraph::Init()
{
    if (!m_inner)
        return;
    SetOwnNodeCount(m_inner->GetNodeCount());
    m_bounds = m_inner->GetBounds();
}

int RoadGraph::FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                        bool useSubGraphs, const MoveRequest& request) const
{
    return m_inner ? m_inner->FindNode(position, radius, b, unit, passOn, useSubGraphs, request) : -1;
}

void RoadGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    if (m_inner)
        m_inner->GetNodePosition(out, nodeId);
    else
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

float RoadGraph::GetHeight(float x, float y) const
{
    return m_inner ? m_inner->GetHeight(x, y) : NavGraph::GetHeight(x, y);
}

float RoadGraph::EdgeLength(int a, int b) const
{
    qlr::Vector3 pa, pb;
    GetNodePosition(pa, a);
    GetNodePosition(pb, b);
    const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int RoadGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit*, const MoveRequest&) const
{
    if (!m_inner || !links)
        return 0;
    const std::vector<RoadLink>* tileLinks = m_inner->GetRoadLinks(m_inner->TileOfNode(nodeId));
    if (!tileLinks)
        return 0;
    auto* self = const_cast<RoadGraph*>(this);
    int n = 0;
    for (const RoadLink& link : *tileLinks) {
        if (link.from != nodeId || n >= NeighbourLink::kBufferSize)
            continue;
        links[n].from = NodeRef(self, nodeId);
        links[n].to = NodeRef(self, link.to);
        links[n].cost = EdgeLength(nodeId, link.to) * kRoadCost;
        ++n;
    }
    return n;
}

float RoadGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    return EdgeLength(from.nodeId, to.nodeId) * kRoadCost;
}

bool RoadGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                                    const NavUnit* unit) const
{
    return m_inner && m_inner->IsStraightPathClear(from, to, ignoreRises, unit);
}

NavGraph* RoadGraph::GetGraphOfNode(int nodeId)
{
    return m_inner ? m_inner->GetGraphOfNode(nodeId) : nullptr;
}

int RoadGraph::GetNodeCount() const
{
    return m_inner ? m_inner->GetNodeCount() : 0;
}

int RoadGraph::GetFirstExtraNode() const
{
    return m_inner ? m_inner->GetFirstExtraNode() : 0;
}

int RoadGraph::GetExtraNodeCount() const
{
    return m_inner ? m_inner->GetExtraNodeCount() : 0;
}

int RoadGraph::GetTileOfNode(int nodeId) const
{
    return m_inner ? m_inner->TileOfNode(nodeId) : -1;
}

int RoadGraph::GetPageSize() const
{
    return QuadTreeGraph::kTileSize * 16;
}
