#include "AILib/Pathfinding/HeightMapGraph.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavDynamicTest.h"
#include "AILib/Pathfinding/NavHeightSource.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapSource.h"

namespace {

// The (column, row) step of each direction.
constexpr int kStep[HeightMapGraph::kDirections][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                                       {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

float HorizontalDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool IsFlightKind(const AITuningRecord& profile)
{
    return profile.movementKind == AITuningRecord::kAir || profile.movementKind == AITuningRecord::kNaval;
}

} // namespace

HeightMapGraph::HeightMapGraph(NavHeightSource* heights, const qlr::AAB& worldBox) : m_heights(heights)
{
    SetBounds(worldBox);
    m_columns = std::max(static_cast<int>((worldBox.max.x - worldBox.min.x) / kCellSize), 0);
    m_rows = std::max(static_cast<int>((worldBox.max.y - worldBox.min.y) / kCellSize), 0);
    if (static_cast<long long>(m_columns) * m_rows > kMaxCells)
        m_columns = m_rows = 0;
    SetOwnNodeCount(m_columns * m_rows);
}

qlr::Vector3 HeightMapGraph::CellCentre(int column, int row) const
{
    return qlr::Vector3(m_bounds.min.x + static_cast<float>(column) * kCellSize + kCellSize * 0.5f,
                        m_bounds.min.y + static_cast<float>(row) * kCellSize + kCellSize * 0.5f, 0.0f);
}

bool HeightMapGraph::NodeToCell(int node, int& column, int& row) const
{
    column = 0;
    row = 0;
    if (!IsValidNode(node, true) || m_columns <= 0)
        return false;
    column = node % m_columns;
    row = node / m_columns;
    return true;
}

int HeightMapGraph::GetNeighbourCell(int node, int direction) const
{
    if (!IsValidNode(node, false) || direction < 0 || direction >= kDirections)
        return -1;
    const int column = node % m_columns + kStep[direction][0];
    const int row = node / m_columns + kStep[direction][1];
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return -1;
    return row * m_columns + column;
}

float HeightMapGraph::HeightAt(float x, float y, const NavUnit* agent) const
{
    if (!m_heights)
        return kNoSurface;
    return m_heights->GetHeight(qlr::Vector3(x, y, 0.0f), kNoSurface, agent, false);
}

bool HeightMapGraph::IsOpen(const qlr::Vector3& point, const NavUnit* agent) const
{
    const AITuningRecord* profile = agent ? agent->GetNavigationProfile() : nullptr;
    if (!profile)
        return true;
    return profile->heightLimit - profile->flightHeight >= HeightAt(point.x, point.y, agent);
}

void HeightMapGraph::ForEachOpenCell(ObstacleLayer& visitor) const
{
    // No cell carries a block of its own.
    for (int id = 0; id < m_firstExtraNode; ++id)
        visitor.SetCost(id, ObstacleLayer::kBlocked);
}

int HeightMapGraph::FindNode(const qlr::Vector3& position, float radius, float, const NavUnit* unit, bool, bool,
                             const MoveRequest&) const
{
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    if (m_columns <= 0 || m_rows <= 0)
        return -1;
    const float fx = std::floor((position.x - m_bounds.min.x) / kCellSize);
    const float fy = std::floor((position.y - m_bounds.min.y) / kCellSize);
    const int column = static_cast<int>(std::clamp(fx, 0.0f, static_cast<float>(m_columns - 1)));
    const int row = static_cast<int>(std::clamp(fy, 0.0f, static_cast<float>(m_rows - 1)));
    const bool clamped = !(fx >= 0.0f && fx < static_cast<float>(m_columns) && fy >= 0.0f &&
                           fy < static_cast<float>(m_rows));
    const int start = row * m_columns + column;
    if (IsOpen(position, unit))
        return start;
    if (clamped || !(radius > 0.0f))
        return -1;
    const int k = static_cast<int>(std::floor(radius / kCellSize));
    if (k <= 1)
        return -1;
    const std::size_t room = static_cast<std::size_t>(2 * k + 1) * static_cast<std::size_t>(2 * k + 1);
    const float reach = radius + kCellSize;
    // The list's cells, also as a set (the list stays small, the grid may
    // be huge).
    std::vector<int> visits;
    std::unordered_set<int> listed;
    visits.reserve(std::min<std::size_t>(room, 1024));
    visits.push_back(start);
    listed.insert(start);
    for (std::size_t i = 0; i < visits.size(); ++i)
        for (int direction = 0; direction < kDirections; ++direction) {
            const int next = GetNeighbourCell(visits[i], direction);
            if (next < 0 || listed.count(next))
                continue;
            const qlr::Vector3 centre = CellCentre(next % m_columns, next / m_columns);
            if (HorizontalDistance(centre, position) > reach)
                continue;
            if (IsOpen(centre, unit))
                return next;
            if (visits.size() < room) {
                visits.push_back(next);
                listed.insert(next);
            }
        }
    return -1;
}

void HeightMapGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    int column = 0, row = 0;
    if (!IsValidNode(nodeId, false) || !NodeToCell(nodeId, column, row)) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    out = CellCentre(column, row);
}

float HeightMapGraph::GetHeight(float x, float y) const
{
    if (!m_heights)
        return kGraphNoHeight;
    return m_heights->GetHeight(qlr::Vector3(x, y, 0.0f), kGraphNoHeight, nullptr, false);
}

int HeightMapGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                                  const MoveRequest& request) const
{
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    int column = 0, row = 0;
    if (!links || !IsValidNode(nodeId, false) || !NodeToCell(nodeId, column, row))
        return 0;
    const qlr::Vector3 centre = CellCentre(column, row);
    const NavDynamicTest* dynamic = request.Has(MoveRequest::kWeightHeuristic) ? m_dynamicTest.load() : nullptr;
    auto* self = const_cast<HeightMapGraph*>(this);
    int count = 0;
    for (int direction = 0; direction < kDirections; ++direction) {
        const qlr::Vector3 probe(centre.x + kStep[direction][0] * kCellSize,
                                 centre.y + kStep[direction][1] * kCellSize, 0.0f);
        if (dynamic && !dynamic->IsPointClear(probe, unit, 0.0f))
            continue;
        const int next = GetNeighbourCell(nodeId, direction);
        if (next < 0)
            continue;
        if (unit && !IsOpen(probe, unit))
            continue;
        links[count].from = NodeRef(self, nodeId);
        links[count].to = NodeRef(self, next);
        links[count].cost = HorizontalDistance(centre, probe) / kCellSize;
        ++count;
    }
    return count;
}

float HeightMapGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    NodeToCell(from.nodeId, c0, r0);
    NodeToCell(to.nodeId, c1, r1);
    return HorizontalDistance(CellCentre(c0, r0), CellCentre(c1, r1)) / kCellSize * kEstimateWeight;
}

bool HeightMapGraph::CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* agent,
                                     const MoveRequest& request) const
{
    std::lock_guard<std::recursive_mutex> guard(GetLock());
    const qlr::Vector3 d = to - from;
    const float length = d.Length();
    if (!(length > kFirstProbe))
        return true;
    const qlr::Vector3 u = d * (1.0f / length);
    const AITuningRecord* profile = agent ? agent->GetNavigationProfile() : nullptr;
    const bool heightTest = profile && IsFlightKind(*profile);
    const ThreatMapSource* source = request.threatWeight >= 0.0f && agent ? GetThreatSource() : nullptr;
    std::vector<const ThreatMapSet*> sides;
    if (source)
        source->CollectThreatMaps(agent, sides);
    for (float t = kFirstProbe; t < length; t += kProbeStep) {
        const qlr::Vector3 q = from + u * t;
        float threat = 0.0f;
        for (const ThreatMapSet* side : sides)
            if (side)
                threat = std::max(threat, side->GetThreatAt(q));
        if (!sides.empty() && threat > request.threatWeight)
            return false;
        if (heightTest && profile->heightLimit < HeightAt(q.x, q.y, agent))
            return false;
    }
    return true;
}

bool HeightMapGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool,
                                         const NavUnit* unit) const
{
    MoveRequest plain;
    plain.threatWeight = -1.0f;
    return CanWalkStraight(from, to, unit, plain);
}
