#include "standins/StandInOctileGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavProgress.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/ObstacleLayer.h"

namespace gamestandins {

namespace {

constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

} // namespace

StandInOctileGraph::StandInOctileGraph(int width, int height, const std::vector<unsigned char>& open, int extraNodes)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_open(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0)
{
    m_framed.assign(static_cast<std::size_t>(m_width + 2) * static_cast<std::size_t>(m_height + 2), 0);
    m_directions.assign(m_open.size(), 0);
    for (int dir = 0; dir < 8; ++dir)
        m_step[dir] = kStepX[dir] + kStepY[dir] * m_width;
    // ceil(2^(32 + l) / width) with 2^l >= width: the row of any id below
    // 2^31 is then its product's top bits.
    int l = 0;
    while ((1LL << l) < m_width)
        ++l;
    m_rowShift = 32 + l;
    m_rowMagic = static_cast<std::uint64_t>(
        (((static_cast<unsigned __int128>(1) << m_rowShift) + static_cast<unsigned __int128>(m_width) - 1) /
         static_cast<unsigned __int128>(m_width)));
    SetOwnNodeCount(m_width * m_height);
    for (std::size_t i = 0; i < m_open.size() && i < open.size(); ++i)
        SetCell(static_cast<int>(i), open[i] != 0);
    m_cellAt.resize(2 * m_open.size());
    for (int row = 0; row < m_height; ++row)
        for (int column = 0; column < m_width; ++column) {
            const std::size_t at = 2 * static_cast<std::size_t>(column + row * m_width);
            m_cellAt[at] = static_cast<float>(column);
            m_cellAt[at + 1] = static_cast<float>(row);
        }
    if (extraNodes > 0)
        SetNodeCount(m_width * m_height + extraNodes);
    SetBounds(qlr::AAB(qlr::Vector3(0.0f, 0.0f, 0.0f),
                       qlr::Vector3(static_cast<float>(m_width), static_cast<float>(m_height), 0.0f)));
}

void StandInOctileGraph::SetCell(int id, unsigned char open)
{
    m_open[static_cast<std::size_t>(id)] = open;
    // (column + 1) + (row + 1) x (width + 2)
    m_framed[static_cast<std::size_t>(id + 2 * RowOf(id) + m_width + 3)] = open;
    // The steps from the cell and from the cells around it (whose diagonal
    // steps pass beside it) change with it.
    const int row = RowOf(id);
    const int column = id - row * m_width;
    for (int y = std::max(row - 1, 0); y <= std::min(row + 1, m_height - 1); ++y)
        for (int x = std::max(column - 1, 0); x <= std::min(column + 1, m_width - 1); ++x)
            m_directions[static_cast<std::size_t>(x + y * m_width)] = OpenDirections(x + y * m_width);
}

unsigned char StandInOctileGraph::OpenDirections(int id) const
{
    // The frame reads as blocked beyond the map's edges.
    const std::ptrdiff_t w = m_width + 2;
    const unsigned char* at = m_framed.data() + id + 2 * RowOf(id) + w + 1;
    const unsigned n0 = at[w];
    const unsigned n2 = at[1];
    const unsigned n4 = at[-w];
    const unsigned n6 = at[-1];
    // A diagonal step only past two open cells.
    const unsigned n1 = at[w + 1] & n0 & n2;
    const unsigned n3 = at[-w + 1] & n4 & n2;
    const unsigned n5 = at[-w - 1] & n4 & n6;
    const unsigned n7 = at[w - 1] & n0 & n6;
    return static_cast<unsigned char>(n0 | n1 << 1 | n2 << 2 | n3 << 3 | n4 << 4 | n5 << 5 | n6 << 6 | n7 << 7);
}

void StandInOctileGraph::SetOpen(int column, int row, bool open)
{
    if (column >= 0 && row >= 0 && column < m_width && row < m_height)
        SetCell(column + row * m_width, open ? 1 : 0);
}

void StandInOctileGraph::AddLink(int cell, int subNode, int)
{
    const int extra = GetFirstExtraNode() + subNode;
    if (!IsValidNode(cell, false) || !IsValidNode(extra, true) || !IsSubGraphId(extra))
        return;
    for (const auto& link : {std::make_pair(cell, extra), std::make_pair(extra, cell)})
        m_links.insert(std::upper_bound(m_links.begin(), m_links.end(), link), link);
}

void StandInOctileGraph::ForEachOpenCell(ObstacleLayer& visitor) const
{
    for (int id = 0; id < m_width * m_height; ++id)
        if (m_open[static_cast<std::size_t>(id)])
            visitor.SetCost(id, ObstacleLayer::kBlocked);
}

int StandInOctileGraph::CellAt(float x, float y) const
{
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(m_width) && y < static_cast<float>(m_height)))
        return -1;
    return static_cast<int>(x) + static_cast<int>(y) * m_width;
}

int StandInOctileGraph::FindNode(const qlr::Vector3& position, float radius, float, const NavUnit*, bool, bool,
                                 const MoveRequest&) const
{
    const int cell = CellAt(position.x, position.y);
    if (cell >= 0 && m_open[static_cast<std::size_t>(cell)])
        return cell;
    if (!(radius > 0.0f))
        return -1;
    // Rings of cells around the position, nearest centre first.
    const int reach = static_cast<int>(std::ceil(radius));
    int best = -1;
    float bestDistance = radius * radius;
    const int cx = static_cast<int>(std::floor(position.x));
    const int cy = static_cast<int>(std::floor(position.y));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x) {
            if (!IsOpen(x, y))
                continue;
            const float dx = static_cast<float>(x) + 0.5f - position.x;
            const float dy = static_cast<float>(y) + 0.5f - position.y;
            const float d = dx * dx + dy * dy;
            if (d <= bestDistance) {
                bestDistance = d;
                best = x + y * m_width;
            }
        }
    return best;
}

void StandInOctileGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int cell = nodeId;
    if (IsValidNode(nodeId, true) && IsSubGraphId(nodeId)) {
        const auto at = std::lower_bound(m_links.begin(), m_links.end(), std::make_pair(nodeId, -1));
        if (at == m_links.end() || at->first != nodeId)
            return;
        cell = at->second;
    }
    if (!IsValidNode(cell, false))
        return;
    out = qlr::Vector3(static_cast<float>(cell % m_width) + 0.5f, static_cast<float>(cell / m_width) + 0.5f, 0.0f);
}

int StandInOctileGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit*, const MoveRequest&) const
{
    if (!IsValidNode(nodeId, true))
        return 0;
    NavGraph* self = const_cast<StandInOctileGraph*>(this);
    int n = 0;
    if (!IsSubGraphId(nodeId)) {
        // The open directions, one bit each, read from the cell's byte.
        const unsigned open = m_directions[static_cast<std::size_t>(nodeId)];
        // Every direction writes its link in turn, and the count moves on
        // past the open ones only: no branch on the map's layout.
        const NodeRef from(self, nodeId);
        for (int dir = 0; dir < 8; ++dir) {
            NeighbourLink& link = links[n];
            link.from = from;
            link.to.graph = self;
            link.to.nodeId = nodeId + m_step[dir];
            link.cost = (dir & 1) != 0 ? kDiagonal : 1.0f;
            n += static_cast<int>((open >> dir) & 1u);
        }
    }
    if (m_links.empty())
        return n;
    for (auto at = std::lower_bound(m_links.begin(), m_links.end(), std::make_pair(nodeId, -1));
         at != m_links.end() && at->first == nodeId && n < NeighbourLink::kBufferSize; ++at) {
        NeighbourLink& link = links[n++];
        link.from = NodeRef(self, nodeId);
        link.to = NodeRef(self, at->second);
        link.cost = 1.0f;
    }
    return n;
}

float StandInOctileGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    const unsigned cells = static_cast<unsigned>(m_open.size());
    if (static_cast<unsigned>(from.nodeId) >= cells || static_cast<unsigned>(to.nodeId) >= cells)
        return 0.0f;
    const float* a = m_cellAt.data() + 2 * static_cast<std::size_t>(from.nodeId);
    const float* b = m_cellAt.data() + 2 * static_cast<std::size_t>(to.nodeId);
    const float dx = std::fabs(a[0] - b[0]);
    const float dy = std::fabs(a[1] - b[1]);
    return std::max(dx, dy) + (kDiagonal - 1.0f) * std::min(dx, dy);
}

std::vector<int> StandInOctileGraph::CellsUnder(const StampShape& shape) const
{
    qlr::AAB box;
    shape.GetBounds(box);
    std::vector<int> cells;
    const int x0 = std::max(0, static_cast<int>(std::floor(box.min.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.min.y)));
    const int x1 = std::min(m_width - 1, static_cast<int>(std::floor(box.max.x)));
    const int y1 = std::min(m_height - 1, static_cast<int>(std::floor(box.max.y)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!shape.IsPointClear(qlr::Vector3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f),
                                    nullptr))
                cells.push_back(x + y * m_width);
    return cells;
}

void StandInOctileGraph::StampObstacle(const StampShape& shape, int layerId)
{
    const std::vector<int> cells = CellsUnder(shape);
    if (layerId == 0) {
        for (int cell : cells)
            SetCell(cell, 0);
        return;
    }
    ObstacleLayer* layer = FindObstacleLayer(layerId);
    if (!layer)
        return;
    for (int cell : cells)
        layer->SetCost(cell, ObstacleLayer::kBlocked);
    if (!cells.empty())
        AddStampedCells(shape, layerId, cells.data(), static_cast<int>(cells.size()));
}

void StandInOctileGraph::RemoveObstacle(const StampShape& shape, int layerId)
{
    ObstacleLayer* layer = layerId == 0 ? nullptr : FindObstacleLayer(layerId);
    std::vector<int> cells;
    if (!layer || !TakeStampedCells(shape, layerId, cells))
        return;
    for (int cell : cells)
        layer->SetCost(cell, ObstacleLayer::kNormal);
}

bool StandInOctileGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool, const NavUnit*) const
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Samples a quarter of a cell apart.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy) * 4.0f)));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int cell = CellAt(from.x + dx * t, from.y + dy * t);
        if (cell < 0 || !m_open[static_cast<std::size_t>(cell)])
            return false;
    }
    return true;
}

void StandInOctileGraph::FloodFill(NavProgress* progress)
{
    if (progress) {
        progress->SetText("Flood-filling the grid...");
        progress->SetFraction(0.0f);
    }
    const int cells = m_width * m_height;
    std::vector<unsigned char> reached(static_cast<std::size_t>(cells), 0);
    std::vector<int> work;
    if (m_open[0]) {
        reached[0] = 1;
        work.push_back(0);
    }
    NeighbourLink links[NeighbourLink::kBufferSize];
    const MoveRequest request;
    while (!work.empty()) {
        const int at = work.back();
        work.pop_back();
        const int n = GetNeighbours(at, links, nullptr, request);
        for (int i = 0; i < n; ++i) {
            const int to = links[i].to.nodeId;
            if (to < cells && !reached[static_cast<std::size_t>(to)]) {
                reached[static_cast<std::size_t>(to)] = 1;
                work.push_back(to);
            }
        }
    }
    for (int i = 0; i < cells; ++i)
        if (!reached[static_cast<std::size_t>(i)])
            SetCell(i, 0);
    if (progress)
        progress->SetFraction(1.0f);
}

} // namespace gamestandins
