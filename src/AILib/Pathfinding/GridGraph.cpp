#include "AILib/Pathfinding/GridGraph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_set>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/NavProgress.h"
#include "AILib/Pathfinding/StampShape.h"
#include "common/qlr_memory.h"
#include "files/qlr_iff.h"

namespace {

// Column and row steps of the eight directions, clockwise from +y.
constexpr int kGridStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kGridStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// A position's column or row: truncated toward zero, kept within [2, last].
int GridClampedIndex(float offset, float cellSize, int last)
{
    const double index = std::trunc(static_cast<double>(offset) / static_cast<double>(cellSize));
    if (!(index >= 2.0)) // also a position that is no number
        return 2;
    if (index > static_cast<double>(last))
        return last;
    return static_cast<int>(index);
}

} // namespace

GridGraph::GridGraph() = default;

GridGraph::~GridGraph()
{
    FreeFlags();
}

void GridGraph::FreeFlags()
{
    if (m_flags)
        qlr::MemoryManager::Free(m_flags);
    m_flags = nullptr;
    m_flagCount = 0;
}

bool GridGraph::SetUp(const qlr::AAB& bounds, int width, int height, float cellSizeX, float cellSizeY,
                      float centreOffsetX, float centreOffsetY, std::uint8_t flags)
{
    if (width < kMinimumSide || height < kMinimumSide || !(cellSizeX > 0.0f) || !(cellSizeY > 0.0f) ||
        GetSubGraphCount() != 0)
        return false;
    const long long cells = static_cast<long long>(width) * height;
    if (cells > std::numeric_limits<int>::max() || static_cast<unsigned long long>(cells) > 0xFFFFFFFFull)
        return false;
    auto* block = static_cast<std::uint8_t*>(qlr::MemoryManager::Alloc(static_cast<qlr::uint>(cells)));
    if (!block)
        return false;
    std::memset(block, flags, static_cast<size_t>(cells));
    FreeFlags();
    m_flags = block;
    m_flagCount = static_cast<int>(cells);
    m_bounds = bounds;
    m_width = width;
    m_height = height;
    m_cellSizeX = cellSizeX;
    m_cellSizeY = cellSizeY;
    m_centreOffsetX = centreOffsetX;
    m_centreOffsetY = centreOffsetY;
    m_links.clear();
    SetOwnNodeCount(static_cast<int>(cells));
    return true;
}

bool GridGraph::Write(qlr::IFFOutput& output)
{
    WriteCommonBody(output);
    output.WriteFloat(m_cellSizeX);
    output.WriteFloat(m_cellSizeY);
    output.WriteFloat(m_centreOffsetX);
    output.WriteFloat(m_centreOffsetY);
    output.WriteInt32(m_width);
    output.WriteInt32(m_height);
    const int cells = std::min(m_firstExtraNode, m_flagCount);
    for (int i = 0; i < cells; ++i) {
        const std::uint8_t flags = GetCellFlags(i);
        output.Write(&flags, 1);
    }
    // Cells the flags do not cover (none once read or set up) as blocked.
    for (int i = cells; i < m_firstExtraNode; ++i) {
        const std::uint8_t flags = kBlocked;
        output.Write(&flags, 1);
    }
    return true;
}

bool GridGraph::Read(NavGraphReader& input, int version)
{
    if (!SetFileVersion(version))
        return input.Fail("version", "file version out of range");
    CommonBody body;
    if (!ReadCommonBody(input, body))
        return false;
    float sizeX = 0.0f, sizeY = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    int width = 0, height = 0;
    if (!input.ReadFloat(sizeX, "cell size x"))
        return false;
    if (!(sizeX > 0.0f) || !std::isfinite(sizeX))
        return input.Fail("cell size x", "cell size not above 0");
    if (!input.ReadFloat(sizeY, "cell size y"))
        return false;
    if (!(sizeY > 0.0f) || !std::isfinite(sizeY))
        return input.Fail("cell size y", "cell size not above 0");
    if (!input.ReadFloat(offsetX, "centre offset x") || !input.ReadFloat(offsetY, "centre offset y") ||
        !input.ReadInt32(width, "width"))
        return false;
    if (width < 0)
        return input.Fail("width", "negative width");
    if (!input.ReadInt32(height, "height"))
        return false;
    if (height < 0)
        return input.Fail("height", "negative height");
    if (static_cast<long long>(width) * height != body.nodeCount)
        return input.Fail("node count", "node count is not width x height");
    if (!input.Has(body.nodeCount))
        return input.Fail("cell flags", "more cells than the hunk holds");
    std::uint8_t* block = nullptr;
    if (body.nodeCount > 0) {
        block = static_cast<std::uint8_t*>(qlr::MemoryManager::Alloc(static_cast<qlr::uint>(body.nodeCount)));
        if (!block)
            return input.Fail("cell flags", "no memory for the cells");
        if (!input.ReadBytes(block, body.nodeCount, "cell flags")) {
            qlr::MemoryManager::Free(block);
            return false;
        }
    }
    FreeFlags();
    m_flags = block;
    m_flagCount = body.nodeCount;
    m_cellSizeX = sizeX;
    m_cellSizeY = sizeY;
    m_centreOffsetX = offsetX;
    m_centreOffsetY = offsetY;
    m_width = width;
    m_height = height;
    m_links.clear();
    ApplyCommonBody(body);
    return true;
}

bool GridGraph::CellOfNode(int nodeId, int& column, int& row) const
{
    if (nodeId < 0 || nodeId >= m_firstExtraNode || m_width <= 0) {
        column = row = 0;
        return false;
    }
    column = nodeId % m_width;
    row = nodeId / m_width;
    return true;
}

int GridGraph::NodeOfCell(int column, int row) const
{
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_width) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(m_height))
        return -1;
    return column + row * m_width;
}

std::uint8_t GridGraph::GetCellFlags(int nodeId) const
{
    if (nodeId < 0 || nodeId >= m_nodeCount || nodeId >= m_flagCount)
        return 0;
    return std::atomic_ref<std::uint8_t>(m_flags[nodeId]).load(std::memory_order_relaxed);
}

void GridGraph::SetCellFlags(int nodeId, std::uint8_t flags)
{
    if (nodeId < 0 || nodeId >= m_nodeCount || nodeId >= m_flagCount)
        return;
    std::atomic_ref<std::uint8_t>(m_flags[nodeId]).store(flags, std::memory_order_relaxed);
}

int GridGraph::Neighbour(int nodeId, int direction) const
{
    int column = 0, row = 0;
    if (direction < 0 || direction > 7 || !CellOfNode(nodeId, column, row))
        return -1;
    return NodeOfCell(column + kGridStepX[direction], row + kGridStepY[direction]);
}

float GridGraph::EdgeCost(int, int to) const
{
    if (IsSubGraphId(to))
        return 0.0f;
    return GetTraversalFactor(GetCellFlags(to), nullptr);
}

int GridGraph::GetLinkedNode(int nodeId) const
{
    const auto it = m_links.find(nodeId);
    return it == m_links.end() ? -1 : it->second;
}

void GridGraph::CellCentre(int column, int row, float& x, float& y) const
{
    x = m_bounds.min.x + static_cast<float>(column) * m_cellSizeX + m_centreOffsetX;
    y = m_bounds.min.y + static_cast<float>(row) * m_cellSizeY + m_centreOffsetY;
}

void GridGraph::AddLink(int cell, int subNode, int subGraphIndex)
{
    const SubGraph* sub = GetSubGraphAt(subGraphIndex);
    if (!sub || !IsValidNode(cell, false) || m_links.count(cell) != 0)
        return;
    const int target = sub->firstNode + subNode;
    if (subNode < 0 || target >= m_nodeCount)
        return;
    m_links.emplace(cell, target);
    m_links.emplace(target, cell);
}

void GridGraph::ForEachOpenCell(ObstacleLayer& visitor) const
{
    for (int node = 0; node < m_nodeCount; ++node)
        if (!(GetCellFlags(node) & kBlocked))
            visitor.SetCost(node, ObstacleLayer::kBlocked);
}

int GridGraph::FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                        bool useSubGraphs, const MoveRequest&) const
{
    return FindNodeEx(position, radius, b, unit, true, passOn, useSubGraphs);
}

int GridGraph::FindNodeEx(const qlr::Vector3& position, float radius, float b, const NavUnit* unit,
                          bool requirePassable, bool passOn, bool useSubGraphs) const
{
    if (useSubGraphs) {
        const MoveRequest plain;
        for (int i = 0; i < GetSubGraphCount(); ++i) {
            const SubGraph* sub = GetSubGraphAt(i);
            if (!sub->graph->GetBounds().Contains(position))
                continue;
            const int found = sub->graph->FindNode(position, radius, b, unit, passOn, useSubGraphs, plain);
            if (found >= 0)
                return found + sub->firstNode;
        }
    }
    if (m_width < kMinimumSide || m_height < kMinimumSide)
        return -1;
    const int column = GridClampedIndex(position.x - m_bounds.min.x, m_cellSizeX, m_width - 2);
    const int row = GridClampedIndex(position.y - m_bounds.min.y, m_cellSizeY, m_height - 2);
    const int id = NodeOfCell(column, row);
    if (!requirePassable || IsPassable(unit, GetCellFlags(id)))
        return id;
    if (!(radius > 0.0f))
        return -1;
    const double rings = std::floor(static_cast<double>(radius) / static_cast<double>(m_cellSizeX));
    if (!(rings > 1.0))
        return -1;
    // The budget of cells taken off the list; past eight per cell the
    // search has long taken every cell there is.
    const double cap = 8.0 * static_cast<double>(GetCellCount());
    const int budget = static_cast<int>(std::min(8.0 * rings - 6.0, cap));

    // This call's own list: concurrent calls never share one.
    std::vector<int> list;
    std::unordered_set<int> listed;
    list.push_back(id);
    listed.insert(id);
    size_t head = 0;
    for (int step = 0; step < budget && head < list.size(); ++step) {
        const int current = list[head++];
        listed.erase(current);
        for (int direction = 0; direction < 8; ++direction) {
            const int next = Neighbour(current, direction);
            if (next < 0 || next >= m_nodeCount || listed.count(next) != 0)
                continue;
            if (IsPassable(unit, GetCellFlags(next)))
                return next;
            list.push_back(next);
            listed.insert(next);
        }
    }
    return -1;
}

void GridGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    if (IsSubGraphId(nodeId)) {
        const SubGraph* sub = FindSubGraphRecord(nodeId);
        if (sub)
            sub->graph->GetNodePosition(out, nodeId - sub->firstNode);
        else
            out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    int column = 0, row = 0;
    if (!CellOfNode(nodeId, column, row)) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    float x = 0.0f, y = 0.0f;
    CellCentre(column, row, x, y);
    out = qlr::Vector3(x, y, GetHeight(x, y));
}

int GridGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit, const MoveRequest&) const
{
    if (!links || nodeId < 0 || nodeId >= m_nodeCount)
        return 0;
    // A step costs the cell's factor for a query without a unit; where
    // that is not above 0 but the unit may enter (a cell barred only to
    // other agents), the cell's factor for the unit, so that no step of a
    // search costs nothing or less.
    const auto stepCost = [this, unit](int to) {
        const float cost = EdgeCost(-1, to);
        return cost > 0.0f ? cost : CostFor(to, unit);
    };
    NavGraph* self = const_cast<GridGraph*>(this);
    int count = 0;
    if (IsSubGraphId(nodeId)) {
        const SubGraph* sub = FindSubGraphRecord(nodeId);
        if (!sub)
            return 0;
        const MoveRequest plain;
        count = sub->graph->GetNeighbours(nodeId - sub->firstNode, links, unit, plain);
        count = std::clamp(count, 0, NeighbourLink::kBufferSize);
        for (int i = 0; i < count; ++i) {
            links[i].from = NodeRef(self, nodeId);
            links[i].to = NodeRef(self, links[i].to.nodeId + sub->firstNode);
            links[i].cost /= m_cellSizeX;
        }
        const int linked = GetLinkedNode(nodeId);
        if (linked >= 0 && count < NeighbourLink::kBufferSize) {
            if (IsSubGraphId(linked))
                links[count++] = {NodeRef(self, nodeId), NodeRef(self, linked), 0.0f};
            else if (IsPassable(unit, GetCellFlags(linked)))
                links[count++] = {NodeRef(self, nodeId), NodeRef(self, linked), stepCost(linked)};
        }
        return count;
    }
    for (int direction = 0; direction < 8; ++direction) {
        const int next = Neighbour(nodeId, direction);
        if (next < 0 || IsSubGraphId(next) || !IsPassable(unit, GetCellFlags(next)))
            continue;
        const float factor = (direction & 1) ? kDiagonalFactor : 1.0f;
        links[count++] = {NodeRef(self, nodeId), NodeRef(self, next), stepCost(next) * factor};
    }
    const int linked = GetLinkedNode(nodeId);
    if (linked >= 0) {
        if (IsSubGraphId(linked))
            links[count++] = {NodeRef(self, nodeId), NodeRef(self, linked), 0.0f};
        else if (IsPassable(unit, GetCellFlags(linked)))
            links[count++] = {NodeRef(self, nodeId), NodeRef(self, linked), stepCost(linked)};
    }
    return count;
}

float GridGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    qlr::Vector3 a, b;
    GetNodePosition(a, from.nodeId);
    GetNodePosition(b, to.nodeId);
    return (std::fabs(a.x - b.x) + std::fabs(a.y - b.y)) / m_cellSizeX;
}

bool GridGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                                    const NavUnit* unit) const
{
    const int a = FindNodeEx(from, -1.0f, -1.0f, unit, true, false, false);
    const int b = FindNodeEx(to, -1.0f, -1.0f, unit, false, false, false);
    if (a < 0 || b < 0)
        return false;
    const float costA = CostFor(a, unit);
    const float costB = CostFor(b, unit);
    if (costA <= 0.0f || costB <= 0.0f)
        return false;
    if (!ignoreRises && costA < costB && std::fabs(costA - costB) > kRiseLimit)
        return false;
    int x = 0, y = 0, endX = 0, endY = 0;
    CellOfNode(a, x, y);
    CellOfNode(b, endX, endY);
    // Bresenham's line from a's cell to b's, a's cell left out.
    const int dx = std::abs(endX - x), sx = x < endX ? 1 : -1;
    const int dy = -std::abs(endY - y), sy = y < endY ? 1 : -1;
    int error = dx + dy;
    while (x != endX || y != endY) {
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
        const float cost = CostFor(NodeOfCell(x, y), unit);
        if (cost <= 0.0f)
            return false;
        if (!ignoreRises && cost - costA > kRiseLimit)
            return false;
    }
    return true;
}

void GridGraph::StampObstacle(const StampShape& shape, int layerId)
{
    ObstacleLayer* layer = nullptr;
    if (layerId != 0) {
        layer = FindObstacleLayer(layerId);
        if (!layer)
            return;
    }
    qlr::AAB box;
    shape.GetBounds(box);
    const int first = FindNodeEx(box.min, -1.0f, -1.0f, nullptr, false, false, false);
    const int last = FindNodeEx(box.max, -1.0f, -1.0f, nullptr, false, false, false);
    if (first < 0 || last < 0)
        return;
    int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    CellOfNode(first, firstColumn, firstRow);
    CellOfNode(last, lastColumn, lastRow);
    const float hx = m_centreOffsetX * kStampSpread;
    const float hy = m_centreOffsetY * kStampSpread;

    m_stampCells.Begin();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int cell = NodeOfCell(column, row);
            qlr::Vector3 c;
            GetNodePosition(c, cell);
            const qlr::Vector3 points[5] = {c, c + qlr::Vector3(hx, hy, 0.0f), c + qlr::Vector3(hx, -hy, 0.0f),
                                            c + qlr::Vector3(-hx, -hy, 0.0f), c + qlr::Vector3(-hx, hy, 0.0f)};
            bool clear = true;
            for (const qlr::Vector3& point : points)
                clear = clear && shape.IsPointClear(point, nullptr);
            if (clear)
                continue;
            if (layer) {
                layer->SetCost(cell, ObstacleLayer::kBlocked);
                m_stampCells.Add(cell);
            } else {
                SetCellFlags(cell, kBlocked);
            }
            for (int direction = 0; direction < 8; ++direction) {
                const int next = Neighbour(cell, direction);
                if (next < 0 || IsSubGraphId(next))
                    continue;
                if (layer) {
                    if (layer->GetCost(next) > 0.0f)
                        layer->SetCost(next, ObstacleLayer::kBlocked);
                    m_stampCells.Add(next);
                } else if (CostFor(next, nullptr) > 0.0f) {
                    SetCellFlags(next, (GetCellFlags(next) & kRoad) ? (kAgent1Blocked | kRoad) : kAgent1Blocked);
                }
            }
        }
    }
    if (layer && m_stampCells.Count() > 0)
        AddStampedCells(shape, layerId, m_stampCells.GetData(), m_stampCells.Count());
    m_stampCells.End();
}

void GridGraph::RemoveObstacle(const StampShape& shape, int layerId)
{
    if (layerId == 0)
        return;
    ObstacleLayer* layer = FindObstacleLayer(layerId);
    std::vector<int> cells;
    if (!layer || !TakeStampedCells(shape, layerId, cells))
        return;
    for (int cell : cells)
        layer->SetCost(cell, ObstacleLayer::kNormal);
}

void GridGraph::FloodFill(NavProgress* progress)
{
    const int cells = GetCellCount();
    if (cells <= 0)
        return;
    const float share = 1.0f / static_cast<float>(cells);
    const auto text = [progress](const char* line) {
        if (progress)
            progress->SetText(line);
    };
    const auto fraction = [progress](float value) {
        if (progress)
            progress->SetFraction(value);
    };
    std::vector<bool> visited;
    // Visits every cell reached from cell 0 over cells without the barring
    // flags (the largest id of the work set first).
    const auto fill = [&](std::uint8_t barring) {
        visited.assign(static_cast<size_t>(cells), false);
        std::set<int> work{0};
        float done = 0.0f;
        fraction(0.0f);
        while (!work.empty()) {
            done += share;
            fraction(done);
            const int cell = *work.rbegin();
            work.erase(std::prev(work.end()));
            visited[static_cast<size_t>(cell)] = true;
            for (int direction = 0; direction < 8; ++direction) {
                const int next = Neighbour(cell, direction);
                if (next < 0 || IsSubGraphId(next) || visited[static_cast<size_t>(next)] ||
                    (GetCellFlags(next) & barring))
                    continue;
                work.insert(next);
            }
        }
    };

    text("Flood-filling the grid (agentID 0)...");
    fill(kBlocked);
    text("Feeding data back into grid...");
    fraction(0.0f);
    for (int cell = 0; cell < cells; ++cell) {
        fraction(static_cast<float>(cell) * share);
        if (!visited[static_cast<size_t>(cell)])
            SetCellFlags(cell, kBlocked);
    }
    fraction(1.0f);

    text("Flood-filling the grid (agentID 1)...");
    fill(kBlocked | kAgent1Blocked);
    text("Feeding data back into grid...");
    fraction(0.0f);
    for (int cell = 0; cell < cells; ++cell) {
        fraction(static_cast<float>(cell) * share);
        const std::uint8_t flags = GetCellFlags(cell);
        if (!visited[static_cast<size_t>(cell)] && !(flags & (kBlocked | kAgent1Blocked)))
            SetCellFlags(cell, (flags & kRoad) ? (kAgent1Blocked | kRoad) : kAgent1Blocked);
    }
    fraction(1.0f);
}
