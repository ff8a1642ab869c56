#include "AILib/Pathfinding/QuadTreeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavDynamicTest.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/NavTemplateSource.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapSource.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "AILib/Pathfinding/ScratchBorrow.h"
#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "terrain/qlr_terrain.h"

namespace {

// Visits the cells of Bresenham's line from (x0, y0) to (x1, y1), both
// ends included, while the visitor answers true; true when it saw them all.
template <class Visit> bool WalkLineCells(int x0, int y0, int x1, int y1, Visit&& visit)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (!visit(x0, y0))
            return false;
        if (x0 == x1 && y0 == y1)
            return true;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}


// Column and row steps of the eight directions, clockwise from +y.
constexpr int kQuadStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kQuadStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// The four border directions: north, east, south, west.
constexpr int kQuadStep4X[4] = {0, 1, 0, -1};
constexpr int kQuadStep4Y[4] = {1, 0, -1, 0};

// The direction (of the eight) across each border side of a cluster: top
// (+row), right (+column), bottom, left.
constexpr int kAcrossDirection[4] = {0, 2, 4, 6};

// The smallest entry of the gate table and of the road map in a file.
constexpr long long kGateEntryBytes = 4;
constexpr long long kRoadEntryBytes = 4 + 4 + 8 + 2;

} // namespace

QuadTreeGraph::QuadTreeGraph()
    : m_nodeTree(std::make_unique<TypeQuadTree>()), m_clusterGraph(std::make_unique<ClusterGraph>(this)),
      m_searchKey(ScratchListPool::NewKey())
{
}

QuadTreeGraph::~QuadTreeGraph()
{
    StopWorker();
}

bool QuadTreeGraph::SizesFor(const qlr::AAB& bounds, float cellSize, unsigned& width, unsigned& height)
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        return false;
    const double w = std::floor((static_cast<double>(bounds.max.x) - bounds.min.x) / cellSize);
    const double h = std::floor((static_cast<double>(bounds.max.y) - bounds.min.y) / cellSize);
    if (!(w >= 0.0) || !(h >= 0.0) || w * h > static_cast<double>(kMaxCells) || w > kMaxCells || h > kMaxCells)
        return false;
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return true;
}

bool QuadTreeGraph::SetUp(const qlr::AAB& bounds, float cellSize, unsigned layers)
{
    unsigned width = 0, height = 0;
    if (!SizesFor(bounds, cellSize, width, height) || layers > kMaxGateLayers)
        return false;
    m_bounds = bounds;
    m_cellSize = cellSize;
    m_halfCellSize = cellSize / 2.0f;
    m_width = width;
    m_height = height;
    m_tilesPerRow = width / kTileSize;
    m_tileCount = m_tilesPerRow * (height / kTileSize);
    m_gateLayers = layers;
    m_gateTable.assign(static_cast<size_t>(layers) * m_tileCount, TileGateRecord(TileGateRecord::kNoGates));
    m_packedTree.reset();
    m_nodeTree = std::make_unique<TypeQuadTree>();
    m_nodeTree->SetBounds(qlr::Vector2(bounds.min.x, bounds.min.y), qlr::Vector2(bounds.max.x, bounds.max.y));
    m_nodeTree->SetCellSize(cellSize);
    m_cellTypesStale.store(true);
    m_roads.clear();
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        m_links.clear();
        m_linkReach.clear();
    }
    SetOwnNodeCount(static_cast<int>(width * height));
    m_clusterGraph->Init();
    return true;
}

// ---- Cells and tiles.

bool QuadTreeGraph::CellOfNode(int nodeId, int& column, int& row) const
{
    if (nodeId < 0 || nodeId >= m_firstExtraNode || m_width == 0) {
        column = row = 0;
        return false;
    }
    column = static_cast<int>(static_cast<unsigned>(nodeId) % m_width);
    row = static_cast<int>(static_cast<unsigned>(nodeId) / m_width);
    return true;
}

int QuadTreeGraph::NodeOfCell(int column, int row) const
{
    if (static_cast<unsigned>(column) >= m_width || static_cast<unsigned>(row) >= m_height)
        return -1;
    return static_cast<int>(static_cast<unsigned>(column) + static_cast<unsigned>(row) * m_width);
}

int QuadTreeGraph::Neighbour(int nodeId, int direction) const
{
    int column = 0, row = 0;
    if (direction < 0 || direction > 7 || !CellOfNode(nodeId, column, row))
        return -1;
    return NodeOfCell(column + kQuadStepX[direction], row + kQuadStepY[direction]);
}

int QuadTreeGraph::Neighbour4(int nodeId, int direction) const
{
    int column = 0, row = 0;
    if (direction < 0 || direction > 3 || !CellOfNode(nodeId, column, row))
        return -1;
    return NodeOfCell(column + kQuadStep4X[direction], row + kQuadStep4Y[direction]);
}

int QuadTreeGraph::TileOfNode(int nodeId) const
{
    int column = 0, row = 0;
    if (!CellOfNode(nodeId, column, row))
        return -1;
    return static_cast<int>((m_width / kTileSize) * static_cast<unsigned>(row / kTileSize) +
                            static_cast<unsigned>(column / kTileSize));
}

void QuadTreeGraph::TileEdgeMidpoints(int tile, int out[4]) const
{
    const int t = kTileSize;
    const int perRow = m_tilesPerRow > 0 ? static_cast<int>(m_tilesPerRow) : 1;
    const int c0 = (tile % perRow) * t;
    const int r0 = (tile / perRow) * t;
    out[0] = NodeOfCell(c0 + t / 2, r0 + t - 1);
    out[1] = NodeOfCell(c0 + t - 1, r0 + t / 2);
    out[2] = NodeOfCell(c0 + t / 2, r0);
    out[3] = NodeOfCell(c0, r0 + t / 2);
}

int QuadTreeGraph::GetMaxTreeDepth() const
{
    const unsigned side = std::max(m_width, m_height);
    int log = 0;
    while ((side >> (log + 1)) != 0)
        ++log;
    return log + 2;
}

const QuadTree* QuadTreeGraph::GetTree() const
{
    if (m_packedTree)
        return m_packedTree.get();
    return m_nodeTree.get();
}

void QuadTreeGraph::SetPackedTree(std::unique_ptr<PackedTypeQuadTree> tree)
{
    if (!tree)
        return;
    m_packedTree = std::move(tree);
    m_nodeTree = std::make_unique<TypeQuadTree>();
    m_cellTypesStale.store(true);
}

void QuadTreeGraph::TreeRect(qlr::Vector2& min, qlr::Vector2& max) const
{
    // The tree's rectangle, or the graph's bounds for files without one.
    const QuadTree* tree = GetTree();
    min = tree->GetMin();
    max = tree->GetMax();
    if (!(max.x > min.x) || !(max.y > min.y)) {
        min = qlr::Vector2(m_bounds.min.x, m_bounds.min.y);
        max = qlr::Vector2(m_bounds.max.x, m_bounds.max.y);
    }
}

void QuadTreeGraph::TraverseTree(const qlr::AAB& box, QuadTreeVisitor& visitor) const
{
    qlr::Vector2 min, max;
    TreeRect(min, max);
    GetTree()->Traverse(min, max, qlr::Vector2(box.min.x, box.min.y), qlr::Vector2(box.max.x, box.max.y), visitor);
}

QuadTree::Node QuadTreeGraph::GetTreeFullNode() const
{
    if (m_packedTree)
        return m_packedTree->GetFullNode();
    return m_nodeTree->GetFullNode();
}

std::uint8_t QuadTreeGraph::TreeValueAt(int column, int row) const
{
    // The caller (GetCellType) holds the lock already.
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const std::size_t cells = static_cast<std::size_t>(m_width) * m_height;
    if (m_cellTypesStale.exchange(false) || m_cellTypes.size() != cells)
        m_cellTypes.assign(cells, kUnknownCellType);
    if (column < 0 || row < 0 || static_cast<unsigned>(column) >= m_width || static_cast<unsigned>(row) >= m_height)
        return LookUpTreeValue(column, row);
    std::uint8_t& kept = m_cellTypes[static_cast<std::size_t>(row) * m_width + static_cast<std::size_t>(column)];
    if (kept == kUnknownCellType)
        kept = LookUpTreeValue(column, row);
    return kept;
}

std::uint8_t QuadTreeGraph::LookUpTreeValue(int column, int row) const
{
    const QuadTree* tree = GetTree();
    QuadTree::Node node = tree->GetRoot();
    if (!node)
        return 0;
    qlr::Vector2 min, max;
    TreeRect(min, max);
    const float x = m_bounds.min.x + (static_cast<float>(column) + 0.5f) * m_cellSize;
    const float y = m_bounds.min.y + (static_cast<float>(row) + 0.5f) * m_cellSize;
    auto valueOf = [this](QuadTree::Node n) {
        return m_packedTree ? m_packedTree->GetValue(n) : m_nodeTree->GetValue(n);
    };
    for (int depth = 0; depth < 64 && !tree->IsLeaf(node); ++depth) {
        const float cx = (min.x + max.x) * 0.5f, cy = (min.y + max.y) * 0.5f;
        const bool right = x >= cx, up = y >= cy;
        const int quadrant = up ? (right ? 0 : 1) : (right ? 3 : 2);
        QuadTree::Node child = tree->GetChild(node, quadrant);
        if (!child)
            break;
        (right ? min.x : max.x) = cx;
        (up ? min.y : max.y) = cy;
        node = child;
    }
    return valueOf(node);
}

std::uint8_t QuadTreeGraph::GetCellValue(int nodeId) const
{
    int column = 0, row = 0;
    if (!CellOfNode(nodeId, column, row))
        return 0;
    // Asked without the graph's lock: straight from the tree.
    return LookUpTreeValue(column, row);
}

float QuadTreeGraph::TileCostFactor(float from, float to)
{
    if (from == 0.0f)
        from = 1.5f;
    if (to == 0.0f)
        to = 1.5f;
    if (from == to)
        return to;
    return to < from ? to * 0.5f : to * 10.0f;
}

float QuadTreeGraph::EdgeCost(int a, int b) const
{
    if (IsSubGraphId(a) || IsSubGraphId(b))
        return kRoadCost;
    return TileCostFactor(GetTraversalFactor(GetCellValue(a), nullptr), GetTraversalFactor(GetCellValue(b), nullptr));
}

void QuadTreeGraph::BuildTileGates(const std::vector<std::pair<int, int>>& pairs,
                                   const std::vector<std::vector<int>>& reach, TileGateRecord& record) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const int n = static_cast<int>(pairs.size());
    record.SetMarker(0);
    BitVector& bits = record.GetBits();
    bits.Resize(n * (n + 1) + 1);
    record.ResetGates(n, -1);
    int position = 1;
    bool full = false;
    for (int k = 0; k < n && k < static_cast<int>(reach.size()); ++k)
        full = full || static_cast<int>(reach[static_cast<size_t>(k)].size()) == n - 1;
    for (int k = 0; k < n; ++k) {
        const auto [gate, outer] = pairs[static_cast<size_t>(k)];
        int gc = 0, gr = 0, oc = 0, orow = 0;
        if (!CellOfNode(gate, gc, gr) || !CellOfNode(outer, oc, orow))
            continue;
        record.GetGateData()[k] = gate;
        const int side = TileGateRecord::SideCode(gc, gr, oc, orow);
        bits.Set(position, (side & 2) != 0);
        bits.Set(position + 1, (side & 1) != 0);
        position += 2;
        if (full)
            continue;
        const std::vector<int>* reached = k < static_cast<int>(reach.size()) ? &reach[static_cast<size_t>(k)] : nullptr;
        for (int l = 0; l < n; ++l) {
            if (l == k)
                continue;
            const int other = pairs[static_cast<size_t>(l)].first;
            if (reached && std::find(reached->begin(), reached->end(), other) != reached->end())
                bits.Set(position);
            ++position;
        }
    }
    if (full)
        bits.Set(0);
    bits.Resize(position);
}

TileGateRecord* QuadTreeGraph::GetGateEntry(unsigned layer, unsigned tile)
{
    if (layer >= m_gateLayers || tile >= m_tileCount)
        return nullptr;
    return &m_gateTable[static_cast<size_t>(layer) * m_tileCount + tile];
}

const TileGateRecord* QuadTreeGraph::GetGateEntry(unsigned layer, unsigned tile) const
{
    return const_cast<QuadTreeGraph*>(this)->GetGateEntry(layer, tile);
}

// ---- Cluster entrances.

int QuadTreeGraph::ClusterSideCell(int cluster, int side, int j) const
{
    if (m_tilesPerRow == 0 || cluster < 0)
        return -1;
    const int perRow = static_cast<int>(m_tilesPerRow);
    const int x0 = (cluster % perRow) * kTileSize, y0 = (cluster / perRow) * kTileSize;
    const int x1 = x0 + kTileSize - 1, y1 = y0 + kTileSize - 1;
    switch (side) {
    case 0: return NodeOfCell(x0 + j, y1);
    case 1: return NodeOfCell(x1, y0 + j);
    case 2: return NodeOfCell(x0 + j, y0);
    case 3: return NodeOfCell(x0, y0 + j);
    default: return -1;
    }
}

bool QuadTreeGraph::IsCrossingOpen(int cell, int across, const NavUnit* unit) const
{
    return cell >= 0 && across >= 0 && IsPassable(unit, GetCellType(cell, unit, true)) &&
           IsPassable(unit, GetCellType(across, unit, true));
}

bool QuadTreeGraph::IsClusterSideOpen(int cluster, int side, const NavUnit* unit) const
{
    if (side < 0 || side > 3)
        return false;
    for (int j = 0; j < kTileSize; ++j) {
        const int cell = ClusterSideCell(cluster, side, j);
        if (!IsCrossingOpen(cell, Neighbour(cell, kAcrossDirection[side]), unit))
            return false;
    }
    return true;
}

bool QuadTreeGraph::HasPath(int from, int to, const NavUnit* unit, const MoveRequest& request) const
{
    if (from < 0 || to < 0)
        return false;
    if (from == to)
        return true;
    // The searches of this graph's own key serve only this graph, so a
    // borrowed one keeps its node sets sized for it between calls.
    ScratchBorrow<AStarSearch> search(m_searchKey);
    auto* self = const_cast<QuadTreeGraph*>(this);
    const NodeRef start(self, from), goal(self, to);
    if (!search->Start(-1, &request, &start, &goal, self, const_cast<NavUnit*>(unit)))
        return !search->GetPath().empty();
    search->MakeReady();
    search->Run();
    return !search->HasFailed() && !search->GetPath().empty();
}

void QuadTreeGraph::BuildClusterEntrances(int cluster, int layer, const NavUnit* unit,
                                          std::map<int, ClusterScratch>& scratchMap)
{
    TileGateRecord* slot = GetGateEntry(static_cast<unsigned>(layer), static_cast<unsigned>(cluster));
    const auto found = scratchMap.find(cluster);
    if (!slot || found == scratchMap.end() || m_tilesPerRow == 0)
        return;
    ClusterScratch& s = found->second;
    const int perRow = static_cast<int>(m_tilesPerRow);
    const int rowsOfTiles = static_cast<int>(m_tileCount) / perRow;
    const int cx = cluster % perRow, cy = cluster / perRow;
    const int neighbour[4] = {cy < rowsOfTiles - 1 ? cluster + perRow : -1, cx < perRow - 1 ? cluster + 1 : -1,
                              cy > 0 ? cluster - perRow : -1, cx > 0 ? cluster - 1 : -1};

    // The sides not scanned yet: one entrance in the middle of each run of
    // open crossings, recorded for both clusters.
    bool allOpen = true;
    for (int side = 0; side < 4; ++side) {
        const auto other = neighbour[side] >= 0 ? scratchMap.find(neighbour[side]) : scratchMap.end();
        if (!s.sideDone[side] && other != scratchMap.end()) {
            ClusterScratch& v = other->second;
            bool closedSeen = false;
            int start = -1;
            std::vector<int> at;
            for (int j = 0; j < kTileSize; ++j) {
                const int cell = ClusterSideCell(cluster, side, j);
                if (IsCrossingOpen(cell, Neighbour(cell, kAcrossDirection[side]), unit)) {
                    if (start < 0)
                        start = j;
                    continue;
                }
                closedSeen = true;
                if (start >= 0)
                    at.push_back((start + j - 1) / 2);
                start = -1;
            }
            if (start >= 0)
                at.push_back(start + (kTileSize - start) / 2);
            for (int j : at) {
                const int cell = ClusterSideCell(cluster, side, j);
                const int across = Neighbour(cell, kAcrossDirection[side]);
                s.pairs[cell] = {across, neighbour[side]};
                v.pairs[across] = {cell, cluster};
            }
            const int facing = (side + 2) % 4;
            s.sideDone[side] = v.sideDone[facing] = 1;
            s.sideOpen[side] = v.sideOpen[facing] = closedSeen ? 0 : 1;
        }
        // A side on the grid's edge has no crossing: it never counts as open.
        if (!s.sideOpen[side] || neighbour[side] < 0)
            allOpen = false;
    }
    if (s.pairs.empty()) {
        slot->SetMarker(TileGateRecord::kNoGates);
        return;
    }
    if (allOpen) {
        slot->SetMarker(TileGateRecord::kOpenBorders);
        return;
    }

    // Which entrances reach each other inside the cluster. Paths between
    // passable cells run both ways, so the entrances one search from an
    // entrance reaches form one group: a search per group answers every
    // pair that a straight walk or a search between the two would.
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [cell, across] : s.pairs)
        pairs.emplace_back(cell, across.cell);
    const int n = static_cast<int>(pairs.size());
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    request.SetFlag(MoveRequest::kSearchKind2, false);
    request.secondIndex = cluster;
    std::vector<int> group(static_cast<size_t>(n), -1);
    std::vector<int> index(static_cast<size_t>(n));
    NeighbourLink links[NeighbourLink::kBufferSize];
    for (int i = 0; i < n; ++i) {
        if (group[static_cast<size_t>(i)] >= 0)
            continue;
        group[static_cast<size_t>(i)] = i;
        std::set<int> seen = {pairs[static_cast<size_t>(i)].first};
        std::vector<int> queue = {pairs[static_cast<size_t>(i)].first};
        for (size_t next = 0; next < queue.size(); ++next) {
            const int count = GetNeighbours(queue[next], links, unit, request);
            for (int k = 0; k < count; ++k)
                if (seen.insert(links[k].to.nodeId).second)
                    queue.push_back(links[k].to.nodeId);
        }
        for (int j = i + 1; j < n; ++j)
            if (group[static_cast<size_t>(j)] < 0 && seen.count(pairs[static_cast<size_t>(j)].first))
                group[static_cast<size_t>(j)] = i;
    }
    s.connections.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && group[static_cast<size_t>(i)] == group[static_cast<size_t>(j)])
                s.connections[static_cast<size_t>(i)].push_back(pairs[static_cast<size_t>(j)].first);
    BuildTileGates(pairs, s.connections, *slot);
}

void QuadTreeGraph::BuildLinkReach(int farNode, int cell, const NavUnit* unit, int layer)
{
    const int cluster = TileOfNode(cell);
    if (cluster < 0 || static_cast<unsigned>(cluster) >= m_tileCount || layer < 0 ||
        static_cast<unsigned>(layer) >= m_gateLayers)
        return;
    // A copy: the worker may rebuild the entry meanwhile.
    const TileGateRecord copy = m_clusterGraph->CopySlot(layer, cluster);
    const TileGateRecord* entry = &copy;
    if (entry->GetMarker() == TileGateRecord::kNoGates)
        return;
    const auto road = m_roads.find(static_cast<std::uint32_t>(cluster));
    const std::vector<int> extra = road != m_roads.end() ? road->second.nodes : std::vector<int>();
    const bool open = entry->GetMarker() == TileGateRecord::kOpenBorders;
    if (open && extra.empty())
        return;
    std::vector<int> targets = open ? std::vector<int>() : entry->GetGates();
    targets.insert(targets.end(), extra.begin(), extra.end());

    MoveRequest request;
    request.secondIndex = cluster;
    request.SetFlag(MoveRequest::kGraphQuery, true);
    qlr::Vector3 from;
    GetNodePosition(from, cell);
    std::vector<bool> reached(targets.size(), false);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i] < 0)
            continue;
        qlr::Vector3 to;
        GetNodePosition(to, targets[i]);
        reached[i] = IsStraightPathClear(to, from, true, unit) || HasPath(cell, targets[i], unit, request);
    }

    std::lock_guard<std::recursive_mutex> hold(GetLock());
    std::vector<std::unique_ptr<BitVector>>& slots = m_linkReach[farNode];
    if (slots.size() < m_gateLayers)
        slots.resize(m_gateLayers);
    std::unique_ptr<BitVector>& bits = slots[static_cast<size_t>(layer)];
    if (!bits) {
        bits = std::make_unique<BitVector>();
        bits->Resize(static_cast<int>(targets.size()));
    }
    for (size_t i = 0; i < targets.size(); ++i)
        if (reached[i])
            bits->Set(static_cast<int>(i));
}

void QuadTreeGraph::BuildLinkReachAll(int farNode, int cell)
{
    const NavGraph* sub = GetGraphOfNode(farNode);
    if (!sub || sub == this)
        return;
    const NavTemplateSource* templates = GetTemplateSource();
    const int type = sub->GetAgentType();
    if (type != -1) {
        if (type < static_cast<int>(m_gateLayers))
            BuildLinkReach(farNode, cell, templates ? templates->GetTemplateUnit(type) : nullptr, type);
        return;
    }
    for (int layer = 0; templates && layer < static_cast<int>(m_gateLayers); ++layer) {
        const NavUnit* unit = templates->GetTemplateUnit(layer);
        if (!unit)
            break;
        BuildLinkReach(farNode, cell, unit, layer);
    }
}

int QuadTreeGraph::GetLinkReach(int farNode, int layer, int index) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const auto it = m_linkReach.find(farNode);
    if (it == m_linkReach.end() || layer < 0 || static_cast<size_t>(layer) >= it->second.size() ||
        !it->second[static_cast<size_t>(layer)])
        return -1;
    return it->second[static_cast<size_t>(layer)]->Get(index) ? 1 : 0;
}

void QuadTreeGraph::LinksInCluster(int cluster, std::vector<int>& out) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    for (const auto& [from, to] : m_links)
        if (IsSubGraphId(from) && TileOfNode(to) == cluster)
            out.push_back(from);
}

NavGraph* QuadTreeGraph::GetSubGraph(int kind) const
{
    return kind == 1 ? m_clusterGraph.get() : nullptr;
}

void QuadTreeGraph::SetWorker(std::unique_ptr<NavWorkerThread> worker)
{
    StopWorker();
    m_worker = std::move(worker);
}

void QuadTreeGraph::StopWorker()
{
    if (!m_worker)
        return;
    m_worker->Stop();
    m_worker.reset();
}

// ---- The family's operations.

void QuadTreeGraph::ForEachOpenCell(ObstacleLayer& visitor) const
{
    for (int id = 0; id < m_firstExtraNode; ++id)
        if (!(GetCellValue(id) & kBlocked))
            visitor.SetCost(id, ObstacleLayer::kBlocked);
}

void QuadTreeGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    if (IsSubGraphId(nodeId) && nodeId < m_nodeCount) {
        const SubGraph* sub = FindSubGraphRecord(nodeId);
        if (sub) {
            sub->graph->GetNodePosition(out, nodeId - sub->firstNode);
            return;
        }
    }
    int column = 0, row = 0;
    if (!CellOfNode(nodeId, column, row)) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const float x = m_bounds.min.x + (static_cast<float>(column) + 0.5f) * m_cellSize;
    const float y = m_bounds.min.y + (static_cast<float>(row) + 0.5f) * m_cellSize;
    float z = 0.0f;
    for (const qlr::Terrain* terrain : m_terrains) {
        float h = 0.0f;
        if (terrain && terrain->GetHeightWC(x, y, h) && h > z)
            z = h;
    }
    out = qlr::Vector3(x, y, z);
}

float QuadTreeGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    qlr::Vector3 a, b;
    GetNodePosition(a, from.nodeId);
    GetNodePosition(b, to.nodeId);
    const float dx = std::fabs(a.x - b.x) / m_cellSize;
    const float dy = std::fabs(a.y - b.y) / m_cellSize;
    const float m = std::min(dx, dy);
    return dx + dy - 2.0f * m + 1.414f * m;
}

int QuadTreeGraph::CellUnder(const qlr::Vector3& position) const
{
    if (m_width == 0 || m_height == 0)
        return -1;
    auto index = [this](float offset, unsigned side) {
        const double i = std::floor(static_cast<double>(offset) / m_cellSize);
        if (!(i >= 0.0))
            return 0;
        return i > side - 1.0 ? static_cast<int>(side - 1) : static_cast<int>(i);
    };
    return NodeOfCell(index(position.x - m_bounds.min.x, m_width), index(position.y - m_bounds.min.y, m_height));
}

int QuadTreeGraph::SearchStartCell(const qlr::Vector3& position) const
{
    if (m_width == 0 || m_height == 0)
        return -1;
    auto index = [this](float offset, unsigned side) {
        const int lo = side >= kMinSide ? 2 : 0;
        const int hi = side >= kMinSide ? static_cast<int>(side) - 2 : static_cast<int>(side) - 1;
        const double i = std::trunc(static_cast<double>(offset) / m_cellSize);
        if (!(i >= lo))
            return lo;
        return i > hi ? hi : static_cast<int>(i);
    };
    return NodeOfCell(index(position.x - m_bounds.min.x, m_width), index(position.y - m_bounds.min.y, m_height));
}

std::uint8_t QuadTreeGraph::GetCellType(int nodeId, const NavUnit* unit, bool allLayers, bool dynamic) const
{
    int column = 0, row = 0;
    if (!CellOfNode(nodeId, column, row))
        return kCellBlocked;
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        if (IsBlockedForLocked(nodeId, allLayers, unit))
            return kCellBlocked;
    }
    const float x = m_bounds.min.x + (static_cast<float>(column) + 0.5f) * m_cellSize;
    const float y = m_bounds.min.y + (static_cast<float>(row) + 0.5f) * m_cellSize;
    // The moving obstacles are asked between the two holds of the graph's
    // lock (a caller may hold it still: it comes before their own locks).
    const NavDynamicTest* test = dynamic ? m_dynamicTest.load() : nullptr;
    if (test) {
        qlr::Vector3 p;
        GetNodePosition(p, nodeId);
        if (!test->IsPointClear(p, unit, 0.0f))
            return kCellBlocked;
    }
    std::uint8_t type = kCellBlocked;
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        type = TreeValueAt(column, row);
    }
    if (unit && !m_terrains.empty() && IsPassable(unit, type)) {
        bool land = false;
        for (const qlr::Terrain* terrain : m_terrains) {
            float h = 0.0f;
            if (terrain && terrain->GetHeightWC(x, y, h) && h > kDeepWaterHeight) {
                land = true;
                break;
            }
        }
        if (!land)
            return kCellDeepWater;
    }
    return type;
}

bool QuadTreeGraph::IsAcceptable(int nodeId, const NavUnit* unit, bool allLayers, bool dynamic,
                                 bool acceptUnblocked) const
{
    const std::uint8_t type = GetCellType(nodeId, unit, allLayers, dynamic);
    return (acceptUnblocked && type != kCellBlocked) || IsPassable(unit, type);
}

int QuadTreeGraph::FindNode(const qlr::Vector3& position, float radius, float heightTolerance, const NavUnit* unit,
                            bool acceptUnblocked, bool useSubGraphs, const MoveRequest& request) const
{
    if (useSubGraphs) {
        for (int i = 0; i < GetSubGraphCount(); ++i) {
            const SubGraph* sub = GetSubGraphAt(i);
            if (!sub->graph->GetBounds().Contains(position))
                continue;
            const int found = sub->graph->FindNode(position, radius, heightTolerance, unit, acceptUnblocked,
                                                   useSubGraphs, MoveRequest());
            if (found >= 0)
                return found + sub->firstNode;
        }
    }
    const int start = SearchStartCell(position);
    if (start < 0)
        return -1;
    const bool allLayers = request.Has(MoveRequest::kNodeOption);
    const bool dynamic = request.Has(MoveRequest::kWeightHeuristic);
    if (IsAcceptable(start, unit, allLayers, dynamic, acceptUnblocked))
        return start;
    if (!(radius > 0.0f))
        return -1;
    const double cells = std::floor(static_cast<double>(radius) / m_cellSize);
    if (!(cells > 1.0))
        return -1;
    const int n = cells > kMaxSearchCells ? kMaxSearchCells : static_cast<int>(cells);
    const double reach = static_cast<double>(radius) + m_cellSize;
    const double limit = reach * reach;
    // The queue holds at most (2n + 1)^2 cells; the seen marks cover the
    // cells within n + 1 of the start, the farthest the limit lets in.
    const int side = 2 * n + 3;
    const size_t capacity = static_cast<size_t>(2 * n + 1) * static_cast<size_t>(2 * n + 1);
    thread_local std::vector<int> queue;
    thread_local std::vector<std::uint8_t> seen;
    queue.clear();
    seen.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    int sc = 0, sr = 0;
    CellOfNode(start, sc, sr);
    auto mark = [&](int cell) {
        int c = 0, r = 0;
        CellOfNode(cell, c, r);
        const int dc = c - sc + n + 1, dr = r - sr + n + 1;
        if (dc < 0 || dr < 0 || dc >= side || dr >= side)
            return false;
        std::uint8_t& flag = seen[static_cast<size_t>(dr) * static_cast<size_t>(side) + static_cast<size_t>(dc)];
        if (flag)
            return false;
        flag = 1;
        return true;
    };
    mark(start);
    queue.push_back(start);
    for (size_t next = 0; next < queue.size(); ++next) {
        const int current = queue[next];
        for (int d = 0; d < 8; ++d) {
            const int nb = Neighbour(current, d);
            if (nb < 0 || !mark(nb))
                continue;
            qlr::Vector3 p;
            GetNodePosition(p, nb);
            const double dx = static_cast<double>(p.x) - position.x, dy = static_cast<double>(p.y) - position.y;
            if (dx * dx + dy * dy > limit)
                continue;
            if (std::fabs(p.z - position.z) <= heightTolerance &&
                IsAcceptable(nb, unit, allLayers, dynamic, acceptUnblocked))
                return nb;
            if (queue.size() < capacity)
                queue.push_back(nb);
        }
    }
    return -1;
}

int QuadTreeGraph::GetLinkedNode(int nodeId) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const auto it = m_links.find(nodeId);
    return it == m_links.end() ? -1 : it->second;
}

int QuadTreeGraph::GetLinkCount() const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    return static_cast<int>(m_links.size());
}

void QuadTreeGraph::AddLink(int cell, int subNode, int subGraphIndex)
{
    const SubGraph* sub = GetSubGraphAt(subGraphIndex);
    if (!sub || !IsValidNode(cell, false) || subNode < 0 || sub->firstNode + subNode >= m_nodeCount)
        return;
    const int far = sub->firstNode + subNode;
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        if (m_links.count(cell)) {
            const int type = sub->graph->GetAgentType();
            const NavTemplateSource* templates = GetTemplateSource();
            const NavUnit* agent = type != -1 && templates ? templates->GetTemplateUnit(type) : nullptr;
            const int tile = TileOfNode(cell);
            for (int d = 0; d < 8; ++d) {
                const int nb = Neighbour(cell, d);
                if (nb >= 0 && !m_links.count(nb) && TileOfNode(nb) == tile &&
                    IsPassable(agent, GetCellType(nb, agent, true))) {
                    cell = nb;
                    break;
                }
            }
        }
        m_links.emplace(cell, far);
        m_links.emplace(far, cell);
    }
    // The searches take the lock again step by step.
    BuildLinkReachAll(far, cell);
}

int QuadTreeGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                                 const MoveRequest& request) const
{
    if (!links || !IsValidNode(nodeId, true))
        return 0;
    auto* self = const_cast<QuadTreeGraph*>(this);
    if (IsSubGraphId(nodeId)) {
        const SubGraph* sub = FindSubGraphRecord(nodeId);
        if (!sub)
            return 0;
        const int local = nodeId - sub->firstNode;
        const int found = std::clamp(sub->graph->GetNeighbours(local, links, unit, request), 0,
                                     NeighbourLink::kBufferSize);
        int n = 0;
        for (int i = 0; i < found; ++i) {
            // Targets in the sub-graph itself or in a peer sub-graph.
            int base = -1;
            if (links[i].to.graph == sub->graph.get() || !links[i].to.graph) {
                base = sub->firstNode;
            } else {
                for (int j = 0; j < GetSubGraphCount(); ++j)
                    if (GetSubGraphAt(j)->graph.get() == links[i].to.graph)
                        base = GetSubGraphAt(j)->firstNode;
            }
            if (base < 0)
                continue;
            links[n] = {NodeRef(self, nodeId), NodeRef(self, base + links[i].to.nodeId), links[i].cost / m_cellSize};
            ++n;
        }
        const std::vector<int>& connections = sub->graph->GetConnectionNodes();
        const int linked = GetLinkedNode(nodeId);
        if (linked >= 0 && n < NeighbourLink::kBufferSize &&
            std::find(connections.begin(), connections.end(), local) != connections.end())
            links[n++] = {NodeRef(self, nodeId), NodeRef(self, linked), EdgeCost(nodeId, linked)};
        return n;
    }
    // One hold for the whole query: the cell types' and the link's holds
    // below take it again.
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const bool allLayers = request.Has(MoveRequest::kNodeOption);
    const bool dynamic = request.Has(MoveRequest::kWeightHeuristic);
    const float from = GetTraversalFactor(GetCellType(nodeId, unit, allLayers, dynamic), unit);
    const int onlyTile = request.secondIndex;
    int n = 0;
    for (int d = 0; d < 8 && n < NeighbourLink::kBufferSize; ++d) {
        const int nb = Neighbour(nodeId, d);
        if (nb < 0 || (onlyTile >= 0 && TileOfNode(nb) != onlyTile))
            continue;
        const float to = GetTraversalFactor(GetCellType(nb, unit, allLayers, dynamic), unit);
        if (!(to > 0.0f) && !(from == 0.0f && to == 0.0f))
            continue;
        links[n].from = NodeRef(self, nodeId);
        links[n].to = NodeRef(self, nb);
        links[n].cost = TileCostFactor(from, to) * ((d & 1) ? kDiagonalFactor : 1.0f);
        ++n;
    }
    if (request.Has(MoveRequest::kGraphQuery) || n >= NeighbourLink::kBufferSize)
        return n;
    const int linked = GetLinkedNode(nodeId);
    if (linked < 0)
        return n;
    const SubGraph* sub = FindSubGraphRecord(linked);
    if (!sub)
        return n;
    const AITuningRecord* profile = unit ? unit->GetNavigationProfile() : nullptr;
    const int type = sub->graph->GetAgentType();
    if (type != -1 && profile && profile->agentId != type)
        return n;
    links[n++] = {NodeRef(self, nodeId), NodeRef(self, linked), EdgeCost(nodeId, linked)};
    return n;
}

// ---- Obstacles.

void QuadTreeGraph::StampObstacle(const StampShape& shape, int layerId)
{
    AddObstacleNow(shape, layerId);
}

void QuadTreeGraph::RemoveObstacle(const StampShape& shape, int layerId)
{
    RemoveObstacleNow(shape, layerId);
}

void QuadTreeGraph::PostObstacle(const std::shared_ptr<const StampShape>& shape, int layerId)
{
    AddObstacle(shape, layerId);
}

void QuadTreeGraph::PostObstacleRemoval(const std::shared_ptr<const StampShape>& shape, int layerId, bool immediate)
{
    RemoveObstacle(shape, layerId, immediate);
}

bool QuadTreeGraph::StartWorker()
{
    if (!m_worker)
        m_worker = std::make_unique<NavWorkerThread>(this);
    return m_worker->StartWorker();
}

void QuadTreeGraph::AddObstacle(std::shared_ptr<const StampShape> shape, int overlayId)
{
    if (!shape)
        return;
    if (m_worker && m_worker->IsRunning())
        m_worker->PostObstacleStamp(std::move(shape), overlayId, m_lastTicket.fetch_add(1) + 1);
    else
        AddObstacleNow(*shape, overlayId);
}

void QuadTreeGraph::RemoveObstacle(std::shared_ptr<const StampShape> shape, int overlayId, bool immediate)
{
    if (!shape)
        return;
    if (!immediate && m_worker && m_worker->IsRunning()) {
        m_worker->PostObstacleRemoval(std::move(shape), overlayId, m_lastTicket.fetch_add(1) + 1);
        return;
    }
    {
        // Every job queued for the shape in the overlay so far is void.
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        m_voidedTickets[{overlayId, shape->GetSerial()}] = m_lastTicket.load();
    }
    RemoveObstacleNow(*shape, overlayId);
}

void QuadTreeGraph::RunObstacleJob(const StampShape& shape, int layerId, bool add, std::uint64_t ticket)
{
    if (add)
        AddObstacleFor(shape, layerId, ticket);
    else
        RemoveObstacleFor(shape, layerId, ticket);
}

bool QuadTreeGraph::IsVoidLocked(const ObstacleKey& key, std::uint64_t ticket) const
{
    if (ticket == 0)
        return false;
    const auto it = m_voidedTickets.find(key);
    return it != m_voidedTickets.end() && ticket <= it->second;
}

void QuadTreeGraph::ReportMissingOverlay(const char* what, int overlayId) const
{
    if (!m_missingOverlayLogged.exchange(true))
        qlr::LogSeamF(3, "Quad-tree graph: %s names overlay %d, which the graph does not have", what, overlayId);
}

bool QuadTreeGraph::DropObstacleRecordLocked(ObstacleLayer& layer, const ObstacleKey& key)
{
    const auto it = m_obstacles.find(key);
    if (it == m_obstacles.end())
        return false;
    const ObstacleRecord& record = it->second;
    if (record.applied)
        for (int cell : record.cells)
            layer.RemoveBlock(cell);
    if (record.owner != 0) {
        const auto owned = m_ownedObstacles.find({key.first, record.owner});
        if (owned != m_ownedObstacles.end()) {
            std::vector<std::uint32_t>& shapes = owned->second;
            shapes.erase(std::remove(shapes.begin(), shapes.end(), key.second), shapes.end());
            if (shapes.empty())
                m_ownedObstacles.erase(owned);
        }
    }
    m_obstacles.erase(it);
    return true;
}

int QuadTreeGraph::AddObstacleNow(const StampShape& shape, int overlayId)
{
    return AddObstacleFor(shape, overlayId, 0);
}

int QuadTreeGraph::RemoveObstacleNow(const StampShape& shape, int overlayId)
{
    return RemoveObstacleFor(shape, overlayId, 0);
}

int QuadTreeGraph::AddObstacleFor(const StampShape& shape, int overlayId, std::uint64_t ticket)
{
    ObstacleLayer* layer = overlayId != 0 ? FindObstacleLayer(overlayId) : nullptr;
    if (overlayId != 0 && !layer)
        return -1;
    if (!shape.IsPresent())
        return 0;
    qlr::AAB box;
    shape.GetBounds(box);
    const int a = SearchStartCell(box.min), b = SearchStartCell(box.max);
    int ac = 0, ar = 0, bc = 0, br = 0;
    if (!CellOfNode(a, ac, ar) || !CellOfNode(b, bc, br))
        return -1;
    const float centreX = (box.min.x + box.max.x) * 0.5f, centreY = (box.min.y + box.max.y) * 0.5f;
    {
        static const int key = ScratchListPool::NewKey();
        ScratchBorrow<std::vector<int>> covered(key);
        covered->clear();
        for (int row = ar; row <= br; ++row) {
            for (int column = ac; column <= bc; ++column) {
                const int cell = NodeOfCell(column, row);
                qlr::Vector3 p;
                GetNodePosition(p, cell);
                // The test point lies half a cell from the centre toward the
                // box's middle, so a shape that reaches into a cell by half
                // of it covers that cell.
                const float dx = centreX - p.x, dy = centreY - p.y;
                const float length = std::sqrt(dx * dx + dy * dy);
                if (length > 0.0f) {
                    p.x += dx / length * m_halfCellSize;
                    p.y += dy / length * m_halfCellSize;
                }
                if (!shape.IsPointClear(p, nullptr))
                    covered->push_back(cell);
            }
        }
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        const ObstacleKey record{overlayId, shape.GetSerial()};
        // A shape that went while its cells were looked for leaves no
        // record: the removal that follows its going may have run already.
        if (IsVoidLocked(record, ticket) || !shape.IsPresent())
            return 0;
        // An addition queued after the last voiding removal ends the need
        // to remember it.
        if (ticket != 0)
            m_voidedTickets.erase(record);
        if (!layer) {
            for (int cell : *covered)
                SetCellTypeAt(cell, kCellBlocked);
        } else {
            DropObstacleRecordLocked(*layer, record);
            if (!covered->empty()) {
                ObstacleRecord& entry = m_obstacles[record];
                entry.owner = shape.GetOwnerSerial();
                entry.applied = true;
                entry.cells.assign(covered->begin(), covered->end());
                std::sort(entry.cells.begin(), entry.cells.end());
                for (int cell : entry.cells)
                    layer->AddBlock(cell);
                if (entry.owner != 0)
                    m_ownedObstacles[{overlayId, entry.owner}].push_back(record.second);
            }
        }
    }
    // With the graph's lock let go: the cluster graph's lock comes first.
    // A shape that covered no cell still rebuilds the clusters it touches.
    if (m_clusterGraph && shape.AffectsClusters())
        m_clusterGraph->StampObstacle(shape, overlayId);
    return 0;
}

int QuadTreeGraph::RemoveObstacleFor(const StampShape& shape, int overlayId, std::uint64_t ticket)
{
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        if (IsVoidLocked({overlayId, shape.GetSerial()}, ticket))
            return 0;
        ObstacleLayer* layer = overlayId != 0 ? FindObstacleLayer(overlayId) : nullptr;
        if (!layer) {
            if (overlayId != 0)
                ReportMissingOverlay("an obstacle removal", overlayId);
            return 0;
        }
        if (!DropObstacleRecordLocked(*layer, {overlayId, shape.GetSerial()}))
            return 0;
    }
    // With the graph's lock let go, as for the addition.
    if (m_clusterGraph && shape.AffectsClusters())
        m_clusterGraph->RemoveObstacle(shape, overlayId);
    return 0;
}

void QuadTreeGraph::SetObstacleBlocking(StampShape& shape, int overlayId, bool blocking)
{
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        ObstacleLayer* layer = overlayId != 0 ? FindObstacleLayer(overlayId) : nullptr;
        if (!layer) {
            if (overlayId != 0)
                ReportMissingOverlay("a blocking switch", overlayId);
            return;
        }
        const auto it = m_obstacles.find({overlayId, shape.GetSerial()});
        if (it != m_obstacles.end() && it->second.applied != blocking) {
            it->second.applied = blocking;
            for (int cell : it->second.cells) {
                if (blocking)
                    layer->AddBlock(cell);
                else
                    layer->RemoveBlock(cell);
            }
        }
    }
    // The shape tells its own listeners; no graph lock is held for them.
    if (shape.IsBlocking() != blocking)
        shape.SetBlocking(blocking);
}

bool QuadTreeGraph::SetCellTypeAt(int nodeId, std::uint8_t type)
{
    int column = 0, row = 0;
    if (m_packedTree || !CellOfNode(nodeId, column, row))
        return false;
    qlr::Vector3 p;
    GetNodePosition(p, nodeId);
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    m_nodeTree->SetType(qlr::Vector2(p.x, p.y), type);
    m_cellTypesStale.store(true);
    return true;
}

std::vector<int> QuadTreeGraph::GetObstacleCells(const StampShape& shape, int overlayId) const
{
    std::lock_guard<std::recursive_mutex> hold(GetLock());
    const auto it = m_obstacles.find({overlayId, shape.GetSerial()});
    return it == m_obstacles.end() ? std::vector<int>() : it->second.cells;
}

bool QuadTreeGraph::IsOwnBlockLocked(int nodeId, int layerId, std::uint32_t unitSerial) const
{
    const auto owned = m_ownedObstacles.find({layerId, unitSerial});
    if (owned == m_ownedObstacles.end())
        return false;
    for (std::uint32_t serial : owned->second) {
        const auto it = m_obstacles.find({layerId, serial});
        if (it != m_obstacles.end() && it->second.applied &&
            std::binary_search(it->second.cells.begin(), it->second.cells.end(), nodeId))
            return true;
    }
    return false;
}

bool QuadTreeGraph::IsBlockedForLocked(int nodeId, bool allLayers, const NavUnit* unit) const
{
    if (!IsBlockedByLayers(nodeId, allLayers, kSharedObstacleLayer))
        return false;
    const std::uint32_t serial = unit ? unit->GetNavSerial() : 0;
    if (serial == 0)
        return true;
    auto blocks = [&](int layerId, const ObstacleLayer& layer) {
        const float cost = layer.GetCost(nodeId);
        if (cost > 0.0f)
            return false;
        // One block alone, and it is the asker's own shape.
        return !(cost >= -1.0f && IsOwnBlockLocked(nodeId, layerId, serial));
    };
    if (!allLayers) {
        const ObstacleLayer* layer = FindObstacleLayer(kSharedObstacleLayer);
        return layer && blocks(kSharedObstacleLayer, *layer);
    }
    for (int id : GetObstacleLayerIds())
        if (blocks(id, *FindObstacleLayer(id)))
            return true;
    return false;
}

bool QuadTreeGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool, const NavUnit* unit) const
{
    const int a = CellUnder(from), b = CellUnder(to);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellOfNode(a, x0, y0) || !CellOfNode(b, x1, y1))
        return false;
    return WalkLineCells(x0, y0, x1, y1, [&](int x, int y) {
        return IsPassable(unit, GetCellType(NodeOfCell(x, y), unit, false));
    });
}

bool QuadTreeGraph::CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to, bool quick,
                                    const NavUnit* agent, const MoveRequest& request) const
{
    const bool subGraphs = request.Has(MoveRequest::kNodeOption);
    const int a = FindNode(from, 0.0f, -1.0f, agent, false, subGraphs, request);
    const int b = FindNode(to, 0.0f, -1.0f, agent, false, subGraphs, request);
    if (a < 0 || b < 0)
        return false;
    if (a == b)
        return true;
    if (IsSubGraphId(a) || IsSubGraphId(b)) {
        auto* self = const_cast<QuadTreeGraph*>(this);
        NavGraph* graph = self->GetGraphOfNode(a);
        return graph && graph != this && graph == self->GetGraphOfNode(b) &&
               graph->IsStraightPathClear(from, to, false, agent);
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellOfNode(a, x0, y0) || !CellOfNode(b, x1, y1))
        return false;
    const bool allLayers = request.Has(MoveRequest::kNodeOption);
    const bool dynamic = request.Has(MoveRequest::kWeightHeuristic);
    if (quick)
        return WalkLineCells(x0, y0, x1, y1, [&](int x, int y) {
            return IsPassable(agent, GetCellType(NodeOfCell(x, y), agent, allLayers, dynamic));
        });
    std::uint8_t previous = GetCellType(a, agent, allLayers, dynamic);
    if (!IsPassable(agent, previous) || !IsPassable(agent, GetCellType(b, agent, allLayers, dynamic)))
        return false;
    // The other sides' sets, gathered once for the whole line.
    std::vector<const ThreatMapSet*> threats;
    const ThreatMapSource* source = GetThreatSource();
    const bool limited = request.threatWeight >= 0.0f && agent && source;
    if (limited)
        source->CollectThreatMaps(agent, threats);
    bool first = true;
    return WalkLineCells(x0, y0, x1, y1, [&](int x, int y) {
        if (first) {
            first = false;
            return true;
        }
        const int cell = NodeOfCell(x, y);
        if (limited) {
            qlr::Vector3 at;
            GetNodePosition(at, cell);
            float highest = 0.0f;
            for (const ThreatMapSet* set : threats)
                highest = std::max(highest, set->GetThreatAt(at));
            if (request.threatWeight < highest)
                return false;
        }
        const std::uint8_t type = GetCellType(cell, agent, allLayers, dynamic);
        if (!IsPassable(agent, type) || type != previous)
            return false;
        previous = type;
        return true;
    });
}

float QuadTreeGraph::GetLineCost(int from, int to, const NavUnit* unit, const MoveRequest& request) const
{
    auto inSubGraph = [this](int node) { return IsValidNode(node, true) && IsSubGraphId(node); };
    if (inSubGraph(from) || inSubGraph(to))
        return 1.0f;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellOfNode(from, x0, y0) || !CellOfNode(to, x1, y1))
        return 0.0f;
    const bool allLayers = request.Has(MoveRequest::kNodeOption);
    const bool dynamic = request.Has(MoveRequest::kWeightHeuristic);
    float sum = 0.0f;
    int cells = 0;
    WalkLineCells(x0, y0, x1, y1, [&](int x, int y) {
        const float factor = GetTraversalFactor(GetCellType(NodeOfCell(x, y), unit, allLayers, dynamic), unit);
        sum += factor > 0.0f ? factor : 2.0f;
        ++cells;
        return true;
    });
    return sum / static_cast<float>(cells);
}

// ---- File body.

bool QuadTreeGraph::Write(qlr::IFFOutput& output)
{
    const int version = GetFileVersion();
    // A packed tree has no place in files before version 13.
    if (m_packedTree && version < 13)
        return false;
    {
        std::lock_guard<std::recursive_mutex> hold(GetLock());
        WriteCommonBody(output);
    }
    output.WriteFloat(m_cellSize);
    output.WriteFloat(m_halfCellSize);
    output.WriteUInt32(m_width);
    output.WriteUInt32(m_height);
    output.WriteUInt32(m_gateLayers);
    if (version >= 13)
        output.WriteInt16(static_cast<short>(m_packedTree ? 1 : 0));
    if (m_packedTree)
        m_packedTree->WriteBody(output);
    else
        m_nodeTree->WriteBody(output, version);
    output.WriteUInt32(m_tileCount);
    for (const TileGateRecord& entry : m_gateTable) {
        if (entry.IsMarker()) {
            output.WriteUInt32(entry.GetMarker());
            continue;
        }
        output.WriteUInt32(static_cast<unsigned>(entry.GetGateCount()));
        for (int k = 0; k < entry.GetGateCount(); ++k)
            output.WriteInt32(entry.GetGateData()[k]);
        if (version <= 10)
            output.WriteInt16(entry.GetOldWord());
        entry.GetBits().Write(output);
    }
    if (version >= 11) {
        output.WriteUInt32(static_cast<unsigned>(m_roads.size()));
        for (const auto& [key, road] : m_roads)
            road.Write(output);
    }
    return true;
}

bool QuadTreeGraph::ReadGateTable(NavGraphReader& input, int version, unsigned layers, unsigned tiles,
                                  std::vector<TileGateRecord>& table) const
{
    const long long entries = static_cast<long long>(layers) * tiles;
    if (!input.Has(entries * kGateEntryBytes))
        return input.Fail("tile count", "more gate entries than the hunk holds");
    table.resize(static_cast<size_t>(entries));
    for (TileGateRecord& entry : table) {
        unsigned first = 0;
        if (!input.ReadUInt32(first, "gate count"))
            return false;
        if (first == TileGateRecord::kNoGates || first == TileGateRecord::kOpenBorders) {
            entry.SetMarker(first);
            continue;
        }
        if (!input.Has(4ll * first))
            return input.Fail("gate count", "more gates than the hunk holds");
        entry.ResetGates(static_cast<int>(first), -1);
        if (first > 0 && !input.ReadInt32s(entry.GetGateData(), static_cast<int>(first), "gate node"))
            return false;
        if (version <= 10) {
            short word = 0;
            if (!input.ReadInt16(word, "gate word"))
                return false;
            entry.SetOldWord(word);
        }
        if (!entry.GetBits().Read(input, "gate bits"))
            return false;
    }
    return true;
}

bool QuadTreeGraph::Read(NavGraphReader& input, int version)
{
    if (!SetFileVersion(version))
        return input.Fail("version", "file version out of range");
    CommonBody body;
    if (!ReadCommonBody(input, body))
        return false;
    float cellSize = 0.0f, half = 0.0f;
    unsigned storedWidth = 0, storedHeight = 0, layers = 0;
    if (!input.ReadFloat(cellSize, "cell size"))
        return false;
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        return input.Fail("cell size", "cell size not above 0");
    unsigned width = 0, height = 0;
    if (!SizesFor(body.bounds, cellSize, width, height))
        return input.Fail("cell size", "bounds and cell size give no grid that fits");
    if (static_cast<long long>(width) * height != body.nodeCount)
        return input.Fail("node count", "node count is not width x height");
    if (width < kMinSide || height < kMinSide)
        return input.Fail("cell size", "grid smaller than 4 x 4 cells");
    if (!input.ReadFloat(half, "half cell size") || !input.ReadUInt32(storedWidth, "width") ||
        !input.ReadUInt32(storedHeight, "height") || !input.ReadUInt32(layers, "gate layer count"))
        return false;
    // As many layers as a graph may keep; the gate table (layers x tiles
    // entries) and a road's layers check the hunk where they are read.
    if (layers > kMaxGateLayers)
        return input.Fail("gate layer count", "more than 64 gate layers");
    short packed = 0;
    if (version >= 13) {
        if (!input.ReadInt16(packed, "packed tree"))
            return false;
        if (packed != 0 && packed != 1)
            return input.Fail("packed tree", "neither 0 nor 1");
    }
    // The depth cap needs the sizes.
    m_width = width;
    m_height = height;
    const int maxDepth = GetMaxTreeDepth();
    std::unique_ptr<TypeQuadTree> nodeTree = std::make_unique<TypeQuadTree>();
    std::unique_ptr<PackedTypeQuadTree> packedTree;
    if (packed == 1) {
        packedTree = std::make_unique<PackedTypeQuadTree>();
        if (!packedTree->ReadBody(input, maxDepth))
            return false;
    } else if (!nodeTree->ReadBody(input, version, maxDepth)) {
        return false;
    }
    unsigned tiles = 0;
    if (!input.ReadUInt32(tiles, "tile count"))
        return false;
    std::vector<TileGateRecord> table;
    if (!ReadGateTable(input, version, layers, tiles, table))
        return false;
    std::map<std::uint32_t, RoadEntry> roads;
    if (version >= 11) {
        unsigned count = 0;
        if (!input.ReadUInt32(count, "road entry count"))
            return false;
        if (!input.Has(static_cast<long long>(count) * kRoadEntryBytes))
            return input.Fail("road entry count", "more road entries than the hunk holds");
        for (unsigned i = 0; i < count; ++i) {
            RoadEntry road;
            if (!road.Read(input, layers))
                return false;
            if (roads.count(road.key))
                return input.Fail("road key", "key given twice");
            const std::uint32_t key = road.key;
            roads.emplace(key, std::move(road));
        }
    }
    // The table was read by the count the file gave (the hunk bounds it);
    // only one of the grid's tiles is taken.
    if (tiles != (width / kTileSize) * (height / kTileSize))
        return input.Fail("tile count", "tile count is not the grid's");
    m_cellSize = cellSize;
    m_halfCellSize = cellSize / 2.0f;
    m_tilesPerRow = width / kTileSize;
    m_tileCount = tiles;
    m_gateLayers = layers;
    m_gateTable = std::move(table);
    m_nodeTree = std::move(nodeTree);
    m_packedTree = std::move(packedTree);
    m_cellTypesStale.store(true);
    m_roads = std::move(roads);
    ApplyCommonBody(body);
    m_clusterGraph->Init();
    return true;
}
