#include "AILib/Pathfinding/ClusterGraph.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/NavTemplateSource.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/RoadEntry.h"
#include "AILib/Pathfinding/TileGateRecord.h"

void ClusterGraph::Init()
{
    if (!m_grid)
        return;
    SetOwnNodeCount(m_grid->GetNodeCount());
    m_bounds = m_grid->GetBounds();
}

int ClusterGraph::TypeOf(const NavUnit* unit) const
{
    const AITuningRecord* profile = unit ? unit->GetNavigationProfile() : nullptr;
    return profile && profile->agentId >= 0 ? profile->agentId : 0;
}

float ClusterGraph::PlanarDistance(int a, int b) const
{
    qlr::Vector3 pa, pb;
    GetNodePosition(pa, a);
    GetNodePosition(pb, b);
    const float dx = pa.x - pb.x, dy = pa.y - pb.y;
    return std::sqrt(dx * dx + dy * dy);
}

void ClusterGraph::SlotEntrances(int cluster, const TileGateRecord* slot, std::vector<int>& out) const
{
    out.clear();
    if (!slot || slot->GetMarker() == TileGateRecord::kNoGates)
        return;
    if (slot->GetMarker() == TileGateRecord::kOpenBorders) {
        int mid[4];
        m_grid->TileEdgeMidpoints(cluster, mid);
        out.assign(mid, mid + 4);
        return;
    }
    out = slot->GetGates();
}

int ClusterGraph::FindNode(const qlr::Vector3& position, float radius, float heightTolerance, const NavUnit* unit,
                           bool acceptUnblocked, bool useSubGraphs, const MoveRequest& request) const
{
    if (!m_grid)
        return -1;
    const int start =
        m_grid->FindNode(position, radius, heightTolerance, unit, acceptUnblocked, useSubGraphs, request);
    if (start < 0)
        return -1;
    if (m_grid->IsSubGraphId(start))
        return start;
    const int cluster = m_grid->TileOfNode(start);
    qlr::Vector3 from;
    m_grid->GetNodePosition(from, start);

    std::unique_lock<std::mutex> hold(m_lock);
    std::vector<int> entrances;
    SlotEntrances(cluster, m_grid->GetGateEntry(static_cast<unsigned>(TypeOf(unit)), static_cast<unsigned>(cluster)),
                  entrances);
    std::vector<std::pair<float, int>> candidates;
    for (int entrance : entrances) {
        if (entrance < 0)
            continue;
        qlr::Vector3 at;
        m_grid->GetNodePosition(at, entrance);
        const float dx = at.x - from.x, dy = at.y - from.y;
        candidates.emplace_back(dx * dx + dy * dy, entrance);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (candidates.size() > static_cast<size_t>(kMaxCandidates))
        candidates.resize(static_cast<size_t>(kMaxCandidates));

    MoveRequest within = request;
    within.secondIndex = cluster;
    for (const auto& [distance, entrance] : candidates) {
        // The tests take the grid's lock step by step; the tables may be
        // rebuilt meanwhile, the candidates are this call's own.
        hold.unlock();
        qlr::Vector3 to;
        m_grid->GetNodePosition(to, entrance);
        const bool reached =
            m_grid->IsStraightPathClear(from, to, true, unit) || m_grid->HasPath(start, entrance, unit, within);
        hold.lock();
        if (reached)
            return entrance;
    }
    return -1;
}

void ClusterGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    if (m_grid)
        m_grid->GetNodePosition(out, nodeId);
    else
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

float ClusterGraph::GetHeight(float x, float y) const
{
    return m_grid ? m_grid->GetHeight(x, y) : NavGraph::GetHeight(x, y);
}

int ClusterGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                                const MoveRequest& request) const
{
    if (!m_grid || !links || !m_grid->IsValidNode(nodeId, true))
        return 0;
    auto* self = const_cast<ClusterGraph*>(this);
    int n = 0;
    auto add = [&](NavGraph* fromGraph, int to, float cost) {
        if (n < NeighbourLink::kBufferSize && to >= 0)
            links[n++] = {NodeRef(fromGraph, nodeId), NodeRef(self, to), cost};
    };

    int start = nodeId;
    const bool subNode = m_grid->IsSubGraphId(nodeId);
    if (subNode) {
        // The sub-graph's own edges in global ids, at the sub-graph's costs.
        const SubGraph* sub = m_grid->FindSubGraphRecord(nodeId);
        if (!sub)
            return 0;
        NeighbourLink own[NeighbourLink::kBufferSize];
        const int found = std::clamp(sub->graph->GetNeighbours(nodeId - sub->firstNode, own, unit, request), 0,
                                     NeighbourLink::kBufferSize);
        for (int i = 0; i < found && n < NeighbourLink::kBufferSize; ++i) {
            int base = -1;
            if (own[i].to.graph == sub->graph.get() || !own[i].to.graph) {
                base = sub->firstNode;
            } else {
                for (int j = 0; j < m_grid->GetSubGraphCount(); ++j)
                    if (m_grid->GetSubGraphAt(j)->graph.get() == own[i].to.graph)
                        base = m_grid->GetSubGraphAt(j)->firstNode;
            }
            if (base < 0)
                continue;
            links[n++] = {NodeRef(m_grid, nodeId), NodeRef(m_grid, base + own[i].to.nodeId), own[i].cost};
        }
        start = m_grid->GetLinkedNode(nodeId);
        if (start < 0 || m_grid->IsSubGraphId(start))
            return n;
    }

    const int cluster = m_grid->TileOfNode(start);
    if (cluster < 0 || static_cast<unsigned>(cluster) >= m_grid->GetTileCount())
        return n;
    const int type = TypeOf(unit);
    std::lock_guard<std::mutex> hold(m_lock);
    const TileGateRecord* slot = m_grid->GetGateEntry(static_cast<unsigned>(type), static_cast<unsigned>(cluster));
    if (!slot)
        return n;
    const bool open = slot->GetMarker() == TileGateRecord::kOpenBorders;
    // A closed cluster counts as one without entrances.
    const bool entry = !slot->IsMarker();
    const int* const gates = slot->GetGateData();
    const int gateCount = entry ? slot->GetGateCount() : 0;
    const auto road = m_grid->GetRoads().find(static_cast<std::uint32_t>(cluster));
    const RoadEntry* extra = road != m_grid->GetRoads().end() ? &road->second : nullptr;
    const int extraCount = extra ? static_cast<int>(extra->nodes.size()) : 0;
    const BitVector* perType = nullptr;
    if (extra && extra->hasLayers && static_cast<size_t>(type) < extra->layers.size() &&
        extra->layers[static_cast<size_t>(type)].present)
        perType = &extra->layers[static_cast<size_t>(type)].bits;
    int mid[4];
    m_grid->TileEdgeMidpoints(cluster, mid);
    // Between two cells the distance comes from their columns and rows;
    // a sub-graph node's from its position.
    qlr::Vector3 here;
    m_grid->GetNodePosition(here, nodeId);
    int hereColumn = 0, hereRow = 0;
    const bool hereCell = m_grid->CellOfNode(nodeId, hereColumn, hereRow);
    const float cellSize = m_grid->GetCellSize();
    auto d = [&](int to) {
        int column = 0, row = 0;
        if (hereCell && m_grid->CellOfNode(to, column, row)) {
            const float dx = static_cast<float>(column - hereColumn), dy = static_cast<float>(row - hereRow);
            return std::sqrt(dx * dx + dy * dy) * cellSize;
        }
        qlr::Vector3 there;
        m_grid->GetNodePosition(there, to);
        const float dx = there.x - here.x, dy = there.y - here.y;
        return std::sqrt(dx * dx + dy * dy);
    };

    if (subNode) {
        // A linked sub-graph node: the entrances its link cell reaches.
        NavGraph* own = m_grid->GetGraphOfNode(nodeId);
        if (open) {
            for (int side = 0; side < 4; ++side)
                add(own, mid[side], d(mid[side]));
        } else {
            for (int i = 0; i < gateCount; ++i)
                if (m_grid->GetLinkReach(nodeId, type, i) != 0)
                    add(own, gates[i], d(gates[i]));
        }
        for (int j = 0; j < extraCount; ++j) {
            const int to = extra->nodes[static_cast<size_t>(j)];
            if (m_grid->GetLinkReach(nodeId, type, gateCount + j) != 0)
                add(own, to, d(to) * kExtraFactor);
        }
        return n;
    }

    int extraIndex = -1;
    for (int j = 0; j < extraCount; ++j)
        if (extra->nodes[static_cast<size_t>(j)] == nodeId)
            extraIndex = j;
    const int gate = entry ? slot->IndexOf(nodeId) : -1;
    if (extraIndex < 0) {
        for (int j = 0; j < extraCount; ++j) {
            const int to = extra->nodes[static_cast<size_t>(j)];
            if (!perType || gate < 0 || perType->Get(gate * extraCount + j))
                add(self, to, d(to) * kExtraFactor);
        }
        if (open) {
            int own = -1;
            for (int side = 0; side < 4; ++side)
                if (mid[side] == nodeId)
                    own = side;
            for (int side = 0; side < 4; ++side) {
                const int to = side == own ? m_grid->Neighbour4(nodeId, side) : mid[side];
                if (to >= 0)
                    add(self, to, d(to));
            }
        } else if (gate >= 0) {
            for (int i = 0; i < gateCount; ++i)
                if (i != gate && slot->Connected(gate, i))
                    add(self, gates[i], d(gates[i]));
            const int across = m_grid->Neighbour4(nodeId, slot->SideOf(gate));
            if (across >= 0)
                add(self, across, d(across));
        }
    } else {
        for (int h = 0; h < extraCount; ++h) {
            if (h != extraIndex && TileGateRecord::Connected(extra->bits, extraCount, extraIndex, h)) {
                const int to = extra->nodes[static_cast<size_t>(h)];
                add(self, to, d(to) * kExtraFactor);
            } else if (h == extraIndex) {
                const int across =
                    m_grid->Neighbour4(nodeId, TileGateRecord::SideOf(extra->bits, extraCount, extraIndex));
                if (across >= 0)
                    add(self, across, d(across) * kExtraFactor);
            }
        }
        if (open) {
            for (int side = 0; side < 4; ++side)
                add(self, mid[side], d(mid[side]));
        } else {
            for (int i = 0; i < gateCount; ++i)
                if (!perType || perType->Get(i * extraCount + extraIndex))
                    add(self, gates[i], d(gates[i]));
        }
    }

    // The sub-graph nodes linked into the cluster that this node reaches.
    std::vector<int> linked;
    m_grid->LinksInCluster(cluster, linked);
    const AITuningRecord* profile = unit ? unit->GetNavigationProfile() : nullptr;
    const int index = extraIndex >= 0 ? gateCount + extraIndex : gate;
    for (int k : linked) {
        if (!open && index >= 0 && m_grid->GetLinkReach(k, type, index) == 0)
            continue;
        const NavGraph* graph = m_grid->GetGraphOfNode(k);
        const int agentType = graph ? graph->GetAgentType() : -1;
        if (agentType != -1 && profile && profile->agentId != agentType)
            continue;
        add(self, k, d(k));
    }
    return n;
}

float ClusterGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    qlr::Vector3 a, b;
    GetNodePosition(a, from.nodeId);
    GetNodePosition(b, to.nodeId);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Without extra entrances and sub-graphs every edge costs the
    // horizontal distance it spans, so no way costs less than the straight
    // horizontal distance: the estimate stays a lower bound (and consistent)
    // at its full value, and the search expands far fewer entrances. Else
    // the cheapest edges cost 0.3 of their distance, and so does the
    // estimate.
    if (m_grid && m_grid->GetRoads().empty() && m_grid->GetSubGraphCount() == 0)
        return std::sqrt(dx * dx + dy * dy);
    return std::sqrt(dx * dx + dy * dy + dz * dz) * kExtraFactor;
}

int ClusterGraph::CellUnder(const qlr::Vector3& position) const
{
    const unsigned width = m_grid->GetWidth(), height = m_grid->GetHeightInCells();
    const float size = m_grid->GetCellSize();
    if (width == 0 || height == 0 || !(size > 0.0f))
        return -1;
    auto index = [size](float offset, unsigned side) {
        const double i = std::floor(static_cast<double>(offset) / size);
        if (!(i >= 0.0))
            return 0;
        return i > side - 1.0 ? static_cast<int>(side - 1) : static_cast<int>(i);
    };
    const qlr::AAB& bounds = m_grid->GetBounds();
    return m_grid->NodeOfCell(index(position.x - bounds.min.x, width), index(position.y - bounds.min.y, height));
}

std::vector<int> ClusterGraph::ClustersBetween(int cornerA, int cornerB) const
{
    std::vector<int> out;
    int ac = 0, ar = 0, bc = 0, br = 0;
    const int perRow = static_cast<int>(m_grid->GetTilesPerRow());
    if (perRow <= 0 || !m_grid->CellOfNode(cornerA, ac, ar) || !m_grid->CellOfNode(cornerB, bc, br))
        return out;
    const int rowsOfTiles = static_cast<int>(m_grid->GetTileCount()) / perRow;
    const int t = QuadTreeGraph::kTileSize;
    for (int cy = std::min(ar, br) / t; cy <= std::max(ar, br) / t && cy < rowsOfTiles; ++cy)
        for (int cx = std::min(ac, bc) / t; cx <= std::max(ac, bc) / t && cx < perRow; ++cx)
            out.push_back(cy * perRow + cx);
    return out;
}

void ClusterGraph::StampObstacle(const StampShape& shape, int)
{
    if (!m_grid)
        return;
    qlr::AAB box;
    shape.GetBounds(box);
    const int a = CellUnder(box.min), b = CellUnder(box.max);
    if (a < 0 || b < 0)
        return;
    std::vector<int> clusters = ClustersBetween(a, b);
    std::lock_guard<std::mutex> hold(m_lock);
    m_obstacleClusters.push_back({shape.GetSerial(), clusters, a, b});
    const int types = static_cast<int>(m_grid->GetGateLayerCount());
    for (int type = 0; type < types; ++type)
        RebuildType(type, clusters, a, b);
}

void ClusterGraph::RemoveObstacle(const StampShape& shape, int)
{
    if (!m_grid)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = std::find_if(m_obstacleClusters.begin(), m_obstacleClusters.end(),
                                 [&](const ObstacleClusters& r) { return r.shape == shape.GetSerial(); });
    if (it == m_obstacleClusters.end())
        return;
    const ObstacleClusters record = *it;
    m_obstacleClusters.erase(it);
    const int types = static_cast<int>(m_grid->GetGateLayerCount());
    for (int type = 0; type < types; ++type)
        RebuildType(type, record.clusters, record.cornerA, record.cornerB);
}

void ClusterGraph::RebuildClusters(const std::vector<int>& clusters, int cornerA, int cornerB)
{
    if (!m_grid)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    const int types = static_cast<int>(m_grid->GetGateLayerCount());
    for (int type = 0; type < types; ++type)
        RebuildType(type, clusters, cornerA, cornerB);
}

std::vector<int> ClusterGraph::GetObstacleClusters(const StampShape& shape) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ObstacleClusters& record : m_obstacleClusters)
        if (record.shape == shape.GetSerial())
            return record.clusters;
    return {};
}

TileGateRecord ClusterGraph::CopySlot(int layer, int cluster) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const TileGateRecord* slot =
        m_grid && layer >= 0 && cluster >= 0
            ? m_grid->GetGateEntry(static_cast<unsigned>(layer), static_cast<unsigned>(cluster))
            : nullptr;
    return slot ? *slot : TileGateRecord(TileGateRecord::kNoGates);
}

int ClusterGraph::GetObstacleRecordCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_obstacleClusters.size());
}

void ClusterGraph::RebuildType(int type, const std::vector<int>& clusters, int cornerA, int cornerB)
{
    int ac = 0, ar = 0, bc = 0, br = 0;
    const int perRow = static_cast<int>(m_grid->GetTilesPerRow());
    if (perRow <= 0 || !m_grid->CellOfNode(cornerA, ac, ar) || !m_grid->CellOfNode(cornerB, bc, br))
        return;
    const int rowsOfTiles = static_cast<int>(m_grid->GetTileCount()) / perRow;
    const int t = QuadTreeGraph::kTileSize;
    const NavTemplateSource* templates = m_grid->GetTemplateSource();
    const NavUnit* unit = templates ? templates->GetTemplateUnit(type) : nullptr;

    // The clusters the box covers, then the neighbours across the borders
    // it reaches, each of which rescans its side facing the box. A
    // neighbour that faces two covered clusters rescans both sides.
    std::map<int, ClusterScratch> scratch;
    const std::set<int> covered(clusters.begin(), clusters.end());
    for (int cluster : clusters)
        scratch.try_emplace(cluster);
    for (int cluster : clusters) {
        const int cx = cluster % perRow, cy = cluster / perRow;
        const int x0 = cx * t, x1 = x0 + t - 1, y0 = cy * t, y1 = y0 + t - 1;
        const bool reaches[4] = {y1 <= br, x1 <= bc, y0 >= ar, x0 >= ac};
        const int neighbour[4] = {cy < rowsOfTiles - 1 ? cluster + perRow : -1, cx < perRow - 1 ? cluster + 1 : -1,
                                  cy > 0 ? cluster - perRow : -1, cx > 0 ? cluster - 1 : -1};
        for (int side = 0; side < 4; ++side) {
            if (!reaches[side])
                continue;
            scratch[cluster].sideDone[side] = 0;
            if (neighbour[side] >= 0 && !covered.count(neighbour[side]))
                scratch[neighbour[side]].sideDone[(side + 2) % 4] = 0;
        }
    }

    // The entrances each cluster keeps on the sides that are not rescanned.
    for (auto& item : scratch) {
        const int cluster = item.first;
        ClusterScratch& s = item.second;
        TileGateRecord* slot = m_grid->GetGateEntry(static_cast<unsigned>(type), static_cast<unsigned>(cluster));
        if (!slot)
            continue;
        int mid[4];
        m_grid->TileEdgeMidpoints(cluster, mid);
        auto keep = [&](int gate, int side) {
            const int across = m_grid->Neighbour4(gate, side);
            if (across >= 0)
                s.pairs[gate] = {across, m_grid->TileOfNode(across)};
        };
        if (slot->GetMarker() == TileGateRecord::kNoGates) {
            for (std::uint8_t& open : s.sideOpen)
                open = 0;
        } else if (slot->GetMarker() == TileGateRecord::kOpenBorders) {
            for (int side = 0; side < 4; ++side) {
                if (s.sideDone[side])
                    keep(mid[side], side);
                else
                    s.sideOpen[side] = 0;
            }
        } else {
            const std::vector<int> gates = slot->GetGates();
            int kept[4] = {0, 0, 0, 0};
            bool onlyMidpoint[4] = {true, true, true, true};
            for (int k = 0; k < static_cast<int>(gates.size()); ++k) {
                const int side = slot->SideOf(k);
                if (side < 0 || gates[static_cast<size_t>(k)] < 0)
                    continue;
                if (!s.sideDone[side]) {
                    s.sideOpen[side] = 0;
                    continue;
                }
                keep(gates[static_cast<size_t>(k)], side);
                ++kept[side];
                if (gates[static_cast<size_t>(k)] != mid[side])
                    onlyMidpoint[side] = false;
            }
            // A kept side counts as open only when its one entrance is the
            // midpoint and every crossing of it is open: a side without
            // entrances, or one whose run merely centres on the midpoint,
            // would otherwise make the cluster wholly open.
            for (int side = 0; side < 4; ++side) {
                if (!s.sideDone[side] || m_grid->Neighbour4(mid[side], side) < 0)
                    continue;
                if (kept[side] != 1 || !onlyMidpoint[side] || !m_grid->IsClusterSideOpen(cluster, side, unit))
                    s.sideOpen[side] = 0;
            }
        }
        slot->SetMarker(0);
    }

    for (auto& item : scratch)
        m_grid->BuildClusterEntrances(item.first, type, unit, scratch);
}

bool ClusterGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                                       const NavUnit* unit) const
{
    return m_grid && m_grid->IsStraightPathClear(from, to, ignoreRises, unit);
}

float ClusterGraph::GetLineCost(int from, int to, const NavUnit* unit, const MoveRequest& request) const
{
    return m_grid ? m_grid->GetLineCost(from, to, unit, request) : NavGraph::GetLineCost(from, to, unit, request);
}

NavGraph* ClusterGraph::GetGraphOfNode(int nodeId)
{
    return m_grid ? m_grid->GetGraphOfNode(nodeId) : nullptr;
}

int ClusterGraph::GetNodeCount() const
{
    return m_grid ? m_grid->GetNodeCount() : 0;
}

int ClusterGraph::GetFirstExtraNode() const
{
    return m_grid ? m_grid->GetFirstExtraNode() : 0;
}

int ClusterGraph::GetExtraNodeCount() const
{
    return m_grid ? m_grid->GetExtraNodeCount() : 0;
}

int ClusterGraph::GetTileOfNode(int nodeId) const
{
    return m_grid ? m_grid->TileOfNode(nodeId) : -1;
}

int ClusterGraph::GetPageSize() const
{
    return QuadTreeGraph::kTileSize * 16;
}

int ClusterGraph::GetGridWidth() const
{
    return m_grid ? m_grid->GetGridWidth() : 0;
}
