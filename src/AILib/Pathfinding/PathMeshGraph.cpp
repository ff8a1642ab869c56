#include "AILib/Pathfinding/PathMeshGraph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "core/qlr_logseam.h"
#include "math/qlr_intersection.h"
#include "models/qlr_meshobject.h"

namespace {

// An edge's record in the mesh: first vertex, second vertex, first side's
// polygon, second side's polygon.
constexpr unsigned kEdgeWords = 4;
// The most sample grid points the build looks at over a whole mesh, four
// times as many as nodes can number: sample grids beyond it cover no mesh
// a model carries.
constexpr long long kMaxGridPoints = 4ll * PathMeshGraph::kMaxIndex;

const char* MeshName(const qlr::XPathMesh& mesh)
{
    return mesh.name.cstr() ? mesh.name.cstr() : "";
}

bool SamePoint2D(const qlr::Vector2& a, const qlr::Vector2& b)
{
    return std::fabs(a.x - b.x) <= PathMeshGraph::kSamePoint && std::fabs(a.y - b.y) <= PathMeshGraph::kSamePoint;
}

float SqrDistance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The part of the square of the half-side around the origin where every
// inside test n . h <= limit of the polygon passes (the square's border
// left where the tests leave it open), as a polygon clipped plane by plane.
std::vector<qlr::Vector2> AcceptedRegion(const std::vector<float>& normals, const std::vector<float>& limits,
                                         float half)
{
    std::vector<qlr::Vector2> region = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    std::vector<qlr::Vector2> clipped;
    for (std::size_t j = 0; j < limits.size() && !region.empty(); ++j) {
        const float nx = normals[2 * j], ny = normals[2 * j + 1], limit = limits[j];
        clipped.clear();
        for (std::size_t k = 0; k < region.size(); ++k) {
            const qlr::Vector2& a = region[k];
            const qlr::Vector2& b = region[(k + 1) % region.size()];
            const float da = nx * a.x + ny * a.y - limit, db = nx * b.x + ny * b.y - limit;
            if (da <= 0.0f)
                clipped.push_back(a);
            if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
                const float t = da / (da - db);
                clipped.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            }
        }
        region.swap(clipped);
    }
    return region;
}

// What one thread's walks and node lookups reuse from call to call: the
// polygons met by the walk under way (those stamped with its number), its
// stack, and the lookup's candidates and polygon lists.
struct WalkScratch {
    std::vector<std::uint32_t> visited, stacked;
    std::uint32_t walk = 0;
    std::vector<std::uint16_t> stack;
    std::vector<std::pair<float, int>> order;
    std::vector<std::uint16_t> here, there;

    // Starts a walk over that many polygons.
    void Begin(std::size_t polygons)
    {
        if (visited.size() < polygons) {
            visited.resize(polygons, 0);
            stacked.resize(polygons, 0);
        }
        if (++walk == 0) {
            std::fill(visited.begin(), visited.end(), 0);
            std::fill(stacked.begin(), stacked.end(), 0);
            walk = 1;
        }
        stack.clear();
    }
};

WalkScratch& Scratch()
{
    thread_local WalkScratch scratch;
    return scratch;
}

// A node while the graph is built: what it stands for, and the later
// nodes a straight walk reaches.
struct BuilderNode {
    qlr::Vector3 position;
    std::vector<std::uint16_t> polygons;
    bool centre = false;
    bool area = false;
    std::vector<int> visible;
};

} // namespace

PathMeshGraph::PathMeshGraph() = default;

bool PathMeshGraph::CheckMesh(const qlr::XPathMesh& mesh, const char*& reason)
{
    const unsigned vertexCount = mesh.points.Count();
    const unsigned edgeCount = mesh.quads.Count() / kEdgeWords;
    const unsigned polygonCount = mesh.links.Count();
    if (mesh.quads.Count() % kEdgeWords != 0) {
        reason = "its edge table ends inside an edge";
        return false;
    }
    if (polygonCount > kNone) {
        reason = "it has more polygons than 16-bit indices number";
        return false;
    }
    for (const qlr::XPathPoint& v : mesh.points)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            reason = "a vertex lies at no finite place";
            return false;
        }
    for (unsigned e = 0; e < edgeCount; ++e) {
        const ushort* record = &mesh.quads[e * kEdgeWords];
        if (record[0] >= vertexCount || record[1] >= vertexCount) {
            reason = "an edge names no vertex of the mesh";
            return false;
        }
        for (int side = 2; side < 4; ++side)
            if (record[side] != kNone && record[side] >= polygonCount) {
                reason = "an edge names a polygon past the polygon table";
                return false;
            }
    }
    for (unsigned p = 0; p < polygonCount; ++p) {
        const unsigned first = mesh.links[p].a, count = mesh.links[p].b;
        if (count < 3) {
            reason = "a polygon has fewer than three edges";
            return false;
        }
        if (first + count > mesh.values.Count()) {
            reason = "a polygon runs past the edge index list";
            return false;
        }
        for (unsigned j = 0; j < count; ++j)
            if (mesh.values[first + j] >= edgeCount) {
                reason = "a polygon names an edge past the edge table";
                return false;
            }
    }
    return true;
}

qlr::Vector3 PathMeshGraph::LoopVertex(std::uint16_t polygon, std::uint16_t edge) const
{
    const ushort* record = &m_mesh->quads[edge * kEdgeWords];
    const qlr::XPathPoint& v = m_mesh->points[record[2] == polygon ? record[0] : record[1]];
    return qlr::Vector3(v.x, v.y, v.z);
}

void PathMeshGraph::PreparePolygons()
{
    m_polygons.assign(m_mesh->links.Count(), PolygonTest());
    for (unsigned p = 0; p < m_mesh->links.Count(); ++p) {
        PolygonTest& test = m_polygons[p];
        const qlr::XPathLink& run = m_mesh->links[p];
        // Gathered in a buffer with room for 32 vertices or the loop and 8.
        test.loop.reserve(run.b > 32u ? run.b + 8u : 32u);
        for (unsigned j = 0; j < run.b; ++j)
            test.loop.push_back(LoopVertex(static_cast<std::uint16_t>(p), m_mesh->values[run.a + j]));
        const std::vector<qlr::Vector3>& loop = test.loop;
        // The plane through the third, second and first vertices; three
        // vertices in a line give none.
        test.hasPlane = qlr::Vector3::Cross(loop[1] - loop[2], loop[0] - loop[2]).LengthSquared() > 0.0f;
        if (test.hasPlane)
            test.plane = qlr::MPlane::FromPoints(loop[2], loop[1], loop[0]);
        for (std::size_t j = 0; j < loop.size(); ++j) {
            const qlr::Vector3& a = loop[j];
            const qlr::Vector3& b = loop[(j + 1) % loop.size()];
            const float nx = -(a.y - b.y), ny = a.x - b.x;
            const float length = std::sqrt(nx * nx + ny * ny);
            if (length == 0.0f)
                continue;
            test.normals.push_back(nx / length);
            test.normals.push_back(ny / length);
            test.limits.push_back(nx / length * a.x + ny / length * a.y + kInsideSlack);
        }
    }
}

void PathMeshGraph::PrepareCells()
{
    m_cells = PolygonCells();
    // The accepted regions' boxes, inside a square well beyond the mesh's
    // vertices; a region that reaches the square is not bounded by it.
    float reach = 1.0f;
    for (const qlr::XPathPoint& v : m_mesh->points)
        reach = std::max({reach, std::fabs(v.x), std::fabs(v.y)});
    const float half = 4.0f * reach + 16.0f;
    std::vector<qlr::AAB> boxes(m_polygons.size());
    std::vector<bool> bounded(m_polygons.size(), false);
    qlr::AAB all(qlr::Vector3(FLT_MAX, FLT_MAX, 0.0f), qlr::Vector3(-FLT_MAX, -FLT_MAX, 0.0f));
    double area = 0.0;
    int counted = 0;
    for (std::size_t p = 0; p < m_polygons.size(); ++p) {
        const PolygonTest& test = m_polygons[p];
        if (!test.hasPlane)
            continue;
        const std::vector<qlr::Vector2> region = AcceptedRegion(test.normals, test.limits, half);
        // Nothing of the square passes: whatever passes lies beyond it.
        if (region.empty())
            continue;
        qlr::Vector3 mn(FLT_MAX, FLT_MAX, 0.0f), mx(-FLT_MAX, -FLT_MAX, 0.0f);
        for (const qlr::Vector2& v : region) {
            mn = qlr::Vector3(std::min(mn.x, v.x), std::min(mn.y, v.y), 0.0f);
            mx = qlr::Vector3(std::max(mx.x, v.x), std::max(mx.y, v.y), 0.0f);
        }
        if (mn.x <= -half * 0.5f || mn.y <= -half * 0.5f || mx.x >= half * 0.5f || mx.y >= half * 0.5f)
            continue;
        // Room for the rounding of the clipping.
        const float slack = 0.01f + reach * 1e-5f;
        mn = mn - qlr::Vector3(slack, slack, 0.0f);
        mx = mx + qlr::Vector3(slack, slack, 0.0f);
        boxes[p] = qlr::AAB(mn, mx);
        bounded[p] = true;
        all = qlr::AAB(qlr::Vector3(std::min(all.min.x, mn.x), std::min(all.min.y, mn.y), 0.0f),
                       qlr::Vector3(std::max(all.max.x, mx.x), std::max(all.max.y, mx.y), 0.0f));
        area += static_cast<double>(mx.x - mn.x) * static_cast<double>(mx.y - mn.y);
        ++counted;
    }
    for (std::size_t p = 0; p < m_polygons.size(); ++p)
        if (m_polygons[p].hasPlane && !bounded[p])
            m_cells.everywhere.push_back(static_cast<std::uint16_t>(p));
    if (counted == 0)
        return;
    // Cells of about a polygon's size, at most 64 along a side.
    const float width = all.max.x - all.min.x, height = all.max.y - all.min.y;
    float size = static_cast<float>(std::sqrt(area / counted));
    size = std::max({size, width / 64.0f, height / 64.0f, 1.0f});
    m_cells.x0 = all.min.x;
    m_cells.y0 = all.min.y;
    m_cells.size = size;
    m_cells.columns = std::max(1, static_cast<int>(std::ceil(width / size)));
    m_cells.rows = std::max(1, static_cast<int>(std::ceil(height / size)));
    m_cells.cells.assign(static_cast<std::size_t>(m_cells.columns) * static_cast<std::size_t>(m_cells.rows), {});
    auto clampCell = [](float v, int n) { return std::min(n - 1, std::max(0, static_cast<int>(std::floor(v)))); };
    for (std::size_t p = 0; p < m_polygons.size(); ++p) {
        if (!bounded[p])
            continue;
        const int c0 = clampCell((boxes[p].min.x - m_cells.x0) / size, m_cells.columns);
        const int c1 = clampCell((boxes[p].max.x - m_cells.x0) / size, m_cells.columns);
        const int r0 = clampCell((boxes[p].min.y - m_cells.y0) / size, m_cells.rows);
        const int r1 = clampCell((boxes[p].max.y - m_cells.y0) / size, m_cells.rows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cells.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cells.columns) +
                              static_cast<std::size_t>(c)]
                    .push_back(static_cast<std::uint16_t>(p));
    }
}

void PathMeshGraph::GetPolygonLoop(int polygon, std::vector<qlr::Vector3>& out) const
{
    out.clear();
    if (polygon < 0 || polygon >= static_cast<int>(m_polygons.size()))
        return;
    out = m_polygons[static_cast<std::size_t>(polygon)].loop;
}

int PathMeshGraph::FindPolygonsAt(const qlr::Vector3& point, std::vector<std::uint16_t>& out) const
{
    out.clear();
    const qlr::Vector3 top(point.x, point.y, point.z + kProbeHeight);
    const qlr::Vector3 bottom(point.x, point.y, point.z - kProbeHeight);
    auto test = [&](std::uint16_t p) {
        const PolygonTest& polygon = m_polygons[p];
        qlr::Vector3 h;
        if (qlr::IntersectionLinePlane(top, bottom, polygon.plane, h) != 3)
            return;
        for (std::size_t j = 0; j < polygon.limits.size(); ++j)
            if (!(polygon.normals[2 * j] * h.x + polygon.normals[2 * j + 1] * h.y <= polygon.limits[j]))
                return;
        out.push_back(p);
    };
    // Only the polygons over the point's cell can pass, with those the
    // cells cannot bound; both lists are in index order, and so is the
    // answer.
    static const std::vector<std::uint16_t> kNoCell;
    const std::vector<std::uint16_t>* cell = &kNoCell;
    const float cx = (point.x - m_cells.x0) / m_cells.size, cy = (point.y - m_cells.y0) / m_cells.size;
    if (cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(m_cells.columns) &&
        cy < static_cast<float>(m_cells.rows))
        cell = &m_cells.cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_cells.columns) +
                              static_cast<std::size_t>(cx)];
    const std::vector<std::uint16_t>& other = m_cells.everywhere;
    std::size_t i = 0, k = 0;
    while (i < cell->size() || k < other.size()) {
        if (k == other.size() || (i < cell->size() && (*cell)[i] < other[k]))
            test((*cell)[i++]);
        else
            test(other[k++]);
    }
    return static_cast<int>(out.size());
}

bool PathMeshGraph::CanWalkInMesh(const qlr::Vector3& from, const std::vector<std::uint16_t>& fromPolygons,
                                  const qlr::Vector3& to, const std::vector<std::uint16_t>& toPolygons) const
{
    if (fromPolygons.empty() || toPolygons.empty() || !m_mesh)
        return false;
    if (fromPolygons.front() == toPolygons.front())
        return true;
    const qlr::Vector2 start(from.x, from.y), goal(to.x, to.y);
    WalkScratch& scratch = Scratch();
    scratch.Begin(m_mesh->links.Count());
    const std::uint32_t walk = scratch.walk;
    std::uint32_t* visited = scratch.visited.data();
    std::uint32_t* stacked = scratch.stacked.data();
    std::vector<std::uint16_t>& stack = scratch.stack;
    for (std::uint16_t p : fromPolygons) {
        stack.push_back(p);
        stacked[p] = walk;
    }
    while (!stack.empty()) {
        const std::uint16_t p = stack.back();
        stack.pop_back();
        visited[p] = walk;
        if (std::find(toPolygons.begin(), toPolygons.end(), p) != toPolygons.end())
            return true;
        const qlr::XPathLink& run = m_mesh->links[p];
        for (unsigned j = 0; j < run.b; ++j) {
            const ushort* record = &m_mesh->quads[m_mesh->values[run.a + j] * kEdgeWords];
            const qlr::XPathPoint& v0 = m_mesh->points[record[0]];
            const qlr::XPathPoint& v1 = m_mesh->points[record[1]];
            const qlr::Vector2 a(v0.x, v0.y), b(v1.x, v1.y);
            qlr::Vector2 h;
            const int meet = LineIntersect2D(start, goal, a, b, true, h);
            if (meet == kLinesParallel) {
                if (SamePoint2D(a, goal) || SamePoint2D(b, goal))
                    return true;
                continue;
            }
            if (meet == kSegmentsMiss)
                continue;
            if (SamePoint2D(h, start))
                continue;
            if (SamePoint2D(h, goal))
                return true;
            const std::uint16_t other = record[2] == p ? record[3] : record[2];
            if (other == kNone)
                return false;
            if (visited[other] == walk || stacked[other] == walk)
                continue;
            stack.push_back(other);
            stacked[other] = walk;
            break;
        }
    }
    return false;
}

int PathMeshGraph::FindVisibleNode(const qlr::Vector3& point, const NavUnit* agent) const
{
    const int type = GetAgentType();
    const AITuningRecord* profile = agent ? agent->GetNavigationProfile() : nullptr;
    if (type != -1 && profile && profile->agentId != type)
        return -1;
    WalkScratch& scratch = Scratch();
    // The walks below use the scratch's marks and stack only.
    std::vector<std::uint16_t>& here = scratch.here;
    if (FindPolygonsAt(point, here) == 0)
        return -1;
    // Nearest first (in the plane), equal distances in node order. Most
    // lookups stop at the nearest node, which one pass finds; the order of
    // the others is drawn from a heap only when it fails.
    std::vector<std::uint16_t>& there = scratch.there;
    const std::pair<float, int> nearest = NearestNode(point);
    if (nearest.second < 0)
        return -1;
    {
        const PathMeshNode& node = m_nodes[static_cast<std::size_t>(nearest.second)];
        // The walk's first step: one first polygon is walkable at once.
        if (*node.polygons.begin() == here.front())
            return nearest.second;
        there.assign(node.polygons.begin(), node.polygons.end());
        if (CanWalkInMesh(point, here, node.position, there))
            return nearest.second;
    }
    std::vector<std::pair<float, int>>& order = scratch.order;
    order.clear();
    for (std::size_t n = 0; n < m_nodes.size(); ++n)
        if (static_cast<int>(n) != nearest.second)
            order.emplace_back(SqrDistance2D(m_nodes[n].position, point), static_cast<int>(n));
    const auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return b < a; };
    std::make_heap(order.begin(), order.end(), later);
    while (!order.empty()) {
        std::pop_heap(order.begin(), order.end(), later);
        const int n = order.back().second;
        order.pop_back();
        const PathMeshNode& node = m_nodes[static_cast<std::size_t>(n)];
        there.assign(node.polygons.begin(), node.polygons.end());
        if (CanWalkInMesh(point, here, node.position, there))
            return n;
    }
    return -1;
}

void PathMeshGraph::PrepareNodeCells()
{
    m_nodeCells = NodeCells();
    const std::size_t count = m_nodePlane.size() / 2;
    if (count == 0)
        return;
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (std::size_t n = 0; n < count; ++n) {
        x0 = std::min(x0, m_nodePlane[2 * n]);
        x1 = std::max(x1, m_nodePlane[2 * n]);
        y0 = std::min(y0, m_nodePlane[2 * n + 1]);
        y1 = std::max(y1, m_nodePlane[2 * n + 1]);
    }
    // About two nodes a cell, at most 128 cells along a side.
    const float width = x1 - x0, height = y1 - y0;
    float size = std::sqrt(std::max(width, 1.0f) * std::max(height, 1.0f) * 2.0f / static_cast<float>(count));
    size = std::max({size, width / 128.0f, height / 128.0f, 1.0f});
    m_nodeCells.x0 = x0;
    m_nodeCells.y0 = y0;
    m_nodeCells.size = size;
    m_nodeCells.columns = std::min(128, static_cast<int>(width / size) + 1);
    m_nodeCells.rows = std::min(128, static_cast<int>(height / size) + 1);
    m_nodeCells.cells.assign(static_cast<std::size_t>(m_nodeCells.columns) * static_cast<std::size_t>(m_nodeCells.rows),
                             {});
    for (std::size_t n = 0; n < count; ++n) {
        const int c = std::min(m_nodeCells.columns - 1, static_cast<int>((m_nodePlane[2 * n] - x0) / size));
        const int r = std::min(m_nodeCells.rows - 1, static_cast<int>((m_nodePlane[2 * n + 1] - y0) / size));
        m_nodeCells.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_nodeCells.columns) +
                          static_cast<std::size_t>(c)]
            .push_back(static_cast<int>(n));
    }
}

std::pair<float, int> PathMeshGraph::NearestNode(const qlr::Vector3& point) const
{
    std::pair<float, int> nearest(FLT_MAX, -1);
    const NodeCells& grid = m_nodeCells;
    if (grid.columns == 0)
        return nearest;
    const float* plane = m_nodePlane.data();
    auto consider = [&](int n) {
        const float dx = plane[2 * n] - point.x, dy = plane[2 * n + 1] - point.y;
        const std::pair<float, int> at(dx * dx + dy * dy, n);
        if (nearest.second < 0 || at < nearest)
            nearest = at;
    };
    const float fx = (point.x - grid.x0) / grid.size, fy = (point.y - grid.y0) / grid.size;
    if (!(std::fabs(fx) < 1e6f && std::fabs(fy) < 1e6f)) {
        // Far off (or at no place): every node in turn.
        for (int n = 0; n < static_cast<int>(m_nodePlane.size() / 2); ++n)
            consider(n);
        return nearest;
    }
    // Rings of cells round the point's cell (the nearest cell of the grid
    // for a point beside it): every cell beyond ring r lies at least r
    // cells' width from the point, so the search stops once the nearest
    // node found is closer than that.
    const int cx = std::min(grid.columns - 1, std::max(0, static_cast<int>(std::floor(fx))));
    const int cy = std::min(grid.rows - 1, std::max(0, static_cast<int>(std::floor(fy))));
    const int last = std::max({cx, grid.columns - 1 - cx, cy, grid.rows - 1 - cy});
    for (int r = 0; r <= last; ++r) {
        if (nearest.second >= 0) {
            const float bound = static_cast<float>(r - 1) * grid.size;
            if (bound > 0.0f && nearest.first < bound * bound)
                break;
        }
        for (int y = cy - r; y <= cy + r; ++y) {
            if (y < 0 || y >= grid.rows)
                continue;
            const bool edgeRow = y == cy - r || y == cy + r;
            for (int x = cx - r; x <= cx + r; x += edgeRow ? 1 : 2 * r) {
                if (x >= 0 && x < grid.columns)
                    for (int n : grid.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.columns) +
                                            static_cast<std::size_t>(x)])
                        consider(n);
                if (r == 0)
                    break;
            }
        }
    }
    return nearest;
}

bool PathMeshGraph::CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to) const
{
    std::vector<std::uint16_t> start, goal;
    if (FindPolygonsAt(from, start) == 0 || FindPolygonsAt(to, goal) == 0)
        return false;
    return CanWalkInMesh(from, start, to, goal);
}

qlr::Vector3 PathMeshGraph::GetPosition(int node) const
{
    if (node < 0 || node >= static_cast<int>(m_nodes.size()))
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    return m_nodes[static_cast<std::size_t>(node)].position;
}

bool PathMeshGraph::BuildFromPathMesh(const qlr::XPathMesh& mesh, PathMeshGraph& graph, const char* modelName)
{
    const char* reason = nullptr;
    auto refuse = [&](const char* why) {
        qlr::LogSeamF(3, "WARNING: Failed to build navigation graph from mesh %s(%s)! (%s)", modelName ? modelName : "",
                      MeshName(mesh), why);
        graph.m_mesh = nullptr;
        graph.m_polygons.clear();
        graph.m_cells = PolygonCells();
        graph.m_nodePlane.clear();
        graph.m_nodeCells = NodeCells();
        return false;
    };
    if (!CheckMesh(mesh, reason))
        return refuse(reason);

    graph.m_mesh = &mesh;
    graph.PreparePolygons();
    graph.PrepareCells();
    float spacing = 0.0f;
    const auto type = static_cast<std::int32_t>(mesh.value2);
    if (type == 0 || type == 1) {
        graph.SetAgentType(0);
        spacing = kSmallAgentSpacing;
    } else if (type == 2) {
        graph.SetAgentType(1);
        spacing = kLargeAgentSpacing;
    }

    std::vector<BuilderNode> nodes;
    std::vector<std::uint16_t> connection, area;
    const unsigned polygonCount = mesh.links.Count();
    for (unsigned p = 0; p < polygonCount; ++p) {
        const std::uint16_t polygon = static_cast<std::uint16_t>(p);
        const qlr::XPathLink& run = mesh.links[p];
        if (run.value & kConnectionPolygon)
            connection.push_back(polygon);
        if (run.value & kAreaPolygon)
            area.push_back(polygon);
        for (unsigned j = 0; j < run.b; ++j) {
            const ushort* record = &mesh.quads[mesh.values[run.a + j] * kEdgeWords];
            const ushort vertex = record[2] == polygon ? record[0] : record[1];
            if (!(mesh.points[vertex].value & kCornerVertex))
                continue;
            const qlr::Vector3 at(mesh.points[vertex].x, mesh.points[vertex].y, mesh.points[vertex].z);
            auto found = std::find_if(nodes.begin(), nodes.end(), [&](const BuilderNode& n) {
                return n.position.x == at.x && n.position.y == at.y && n.position.z == at.z;
            });
            if (found == nodes.end()) {
                nodes.push_back(BuilderNode{at, {}, false, false, {}});
                found = nodes.end() - 1;
            }
            if (std::find(found->polygons.begin(), found->polygons.end(), polygon) == found->polygons.end())
                found->polygons.push_back(polygon);
            if (nodes.size() > static_cast<std::size_t>(kMaxIndex))
                return refuse("it gives more nodes than 16-bit indices number");
        }
    }

    std::vector<qlr::Vector3> loop;
    loop.reserve(32);
    auto average = [&](std::uint16_t p) {
        graph.GetPolygonLoop(p, loop);
        qlr::Vector3 sum(0.0f, 0.0f, 0.0f);
        for (const qlr::Vector3& v : loop)
            sum += v;
        return loop.empty() ? sum : sum * (1.0f / static_cast<float>(loop.size()));
    };
    for (std::uint16_t p : connection)
        nodes.push_back(BuilderNode{average(p), {p}, true, false, {}});
    if (nodes.size() > static_cast<std::size_t>(kMaxIndex))
        return refuse("it gives more nodes than 16-bit indices number");

    long long gridPoints = 0;
    std::vector<std::uint16_t> containing;
    for (std::uint16_t p : area) {
        const qlr::Vector3 c = average(p);
        if (loop.empty())
            continue;
        qlr::Vector3 mn = loop.front(), mx = loop.front();
        for (const qlr::Vector3& v : loop)
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], v[k]);
                mx[k] = std::max(mx[k], v[k]);
            }
        nodes.push_back(BuilderNode{c, {p}, false, true, {}});
        if (nodes.size() > static_cast<std::size_t>(kMaxIndex))
            return refuse("it gives more nodes than 16-bit indices number");
        if (spacing <= 0.0f)
            continue;
        const double below[2] = {std::floor((c.x - mn.x) / spacing), std::floor((c.y - mn.y) / spacing)};
        const double above[2] = {std::floor((mx.x - c.x) / spacing), std::floor((mx.y - c.y) / spacing)};
        const double columns = below[0] + above[0] + 1.0, rows = below[1] + above[1] + 1.0;
        if (columns * rows > static_cast<double>(kMaxGridPoints - gridPoints))
            return refuse("a polygon's sample grid is larger than any walkable mesh");
        gridPoints += static_cast<long long>(columns * rows);
        for (long long ix = -static_cast<long long>(below[0]); ix <= static_cast<long long>(above[0]); ++ix) {
            const float x = c.x + static_cast<float>(ix) * spacing;
            for (long long iy = -static_cast<long long>(below[1]); iy <= static_cast<long long>(above[1]); ++iy) {
                const float y = c.y + static_cast<float>(iy) * spacing;
                if (std::fabs(x - c.x) <= kCentreSkip && std::fabs(y - c.y) <= kCentreSkip)
                    continue;
                const qlr::Vector3 sample(x, y, c.z);
                if (graph.FindPolygonsAt(sample, containing) == 0 || containing.front() != p)
                    continue;
                nodes.push_back(BuilderNode{sample, {p}, false, true, {}});
                if (nodes.size() > static_cast<std::size_t>(kMaxIndex))
                    return refuse("it gives more nodes than 16-bit indices number");
            }
        }
    }

    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            if (graph.CanWalkInMesh(nodes[i].position, nodes[i].polygons, nodes[j].position, nodes[j].polygons))
                nodes[i].visible.push_back(static_cast<int>(j));

    std::vector<PathMeshNode> built(nodes.size());
    std::vector<int> connectionNodes, areaNodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        built[i].position = nodes[i].position;
        built[i].polygons.insert(nodes[i].polygons.begin(), nodes[i].polygons.end());
        if (nodes[i].centre)
            connectionNodes.push_back(static_cast<int>(i));
        if (nodes[i].area)
            areaNodes.push_back(static_cast<int>(i));
    }
    // A recorded neighbour stands for the first node at its position.
    auto firstAt = [&](int j) {
        const qlr::Vector3& at = nodes[static_cast<std::size_t>(j)].position;
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k].position.x == at.x && nodes[k].position.y == at.y && nodes[k].position.z == at.z)
                return static_cast<int>(k);
        return j;
    };
    std::vector<std::pair<std::int16_t, std::int16_t>> edges;
    std::map<std::pair<int, int>, int> edgeIndex;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int visible : nodes[i].visible) {
            const int a = static_cast<int>(i), b = firstAt(visible);
            if (a == b)
                continue;
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            auto found = edgeIndex.find(key);
            if (found == edgeIndex.end()) {
                if (edges.size() >= static_cast<std::size_t>(kMaxIndex))
                    return refuse("it gives more edges than 16-bit indices number");
                found = edgeIndex.emplace(key, static_cast<int>(edges.size())).first;
                edges.emplace_back(static_cast<std::int16_t>(key.first), static_cast<std::int16_t>(key.second));
            }
            const auto edge = static_cast<std::int16_t>(found->second);
            built[static_cast<std::size_t>(a)].edges.insert(edge);
            built[static_cast<std::size_t>(b)].edges.insert(edge);
        }

    graph.m_nodePlane.clear();
    for (const PathMeshNode& node : built) {
        graph.m_nodePlane.push_back(node.position.x);
        graph.m_nodePlane.push_back(node.position.y);
    }
    graph.PrepareNodeCells();
    graph.SetOwnNodeCount(static_cast<int>(built.size()));
    graph.m_nodes = std::move(built);
    graph.m_edges = std::move(edges);
    graph.SetConnectionNodes(std::move(connectionNodes));
    graph.SetAreaNodes(std::move(areaNodes));
    return true;
}

int PathMeshGraph::CollectNeighbours(NavGraph* self, int node, NeighbourLink* links, const NavUnit* unit,
                                     const std::map<std::int16_t, std::int16_t>* blocked,
                                     const qlr::Vector3& here) const
{
    if (node < 0 || node >= static_cast<int>(m_nodes.size()))
        return 0;
    const float factor = GetTraversalFactor(kEdgeFlags, unit);
    const NavPeerLink peer = self->GetPeerLink(node);
    // The peer link keeps its place in a full list; the last edge gives way.
    const int room = NeighbourLink::kBufferSize - (peer.graph ? 1 : 0);
    const PathMeshNode& at = m_nodes[static_cast<std::size_t>(node)];
    int count = 0;
    for (std::int16_t e : at.edges) {
        if (count >= room)
            break;
        if (blocked && blocked->count(e))
            continue;
        const std::pair<std::int16_t, std::int16_t>& edge = m_edges[static_cast<std::size_t>(e)];
        const int other = edge.first == node ? edge.second : edge.first;
        const float length = qlr::Vector3::Distance(at.position, m_nodes[static_cast<std::size_t>(other)].position);
        links[count++] = NeighbourLink{NodeRef(self, node), NodeRef(self, other), length * factor};
    }
    if (peer.graph) {
        qlr::Vector3 there;
        peer.graph->GetNodePosition(there, peer.node);
        links[count++] =
            NeighbourLink{NodeRef(self, node), NodeRef(peer.graph, peer.node), qlr::Vector3::Distance(here, there) * factor};
    }
    return count;
}

void PathMeshGraph::ForEachOpenCell(ObstacleLayer& visitor) const
{
    for (int id = 0; id < m_firstExtraNode; ++id)
        visitor.SetCost(id, ObstacleLayer::kBlocked);
}

int PathMeshGraph::FindNode(const qlr::Vector3& position, float radius, float, const NavUnit* unit, bool, bool,
                            const MoveRequest&) const
{
    int n = FindVisibleNode(position, unit);
    if (n >= 0 || radius <= 0.0f)
        return n;
    // Quarter turns: cos and sin of 0, 90, 180 and 270 degrees.
    static const float kTurns[4][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}};
    int turn = 0;
    for (float d = kProbeStep; d < radius; d += kProbeStep, turn = (turn + 1) % 4) {
        const qlr::Vector3 probe(position.x + kTurns[turn][0] * d, position.y + kTurns[turn][1] * d, position.z);
        n = FindVisibleNode(probe, unit);
        if (n >= 0)
            return n;
    }
    return -1;
}

void PathMeshGraph::GetNodePosition(qlr::Vector3& out, int nodeId) const
{
    out = GetPosition(nodeId);
}

int PathMeshGraph::GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit, const MoveRequest&) const
{
    if (!IsValidNode(nodeId, true))
        return 0;
    return CollectNeighbours(const_cast<PathMeshGraph*>(this), nodeId, links, unit, nullptr, GetPosition(nodeId));
}

float PathMeshGraph::EstimateCost(const NodeRef& from, const NodeRef& to) const
{
    return qlr::Vector3::Distance(GetPosition(from.nodeId), GetPosition(to.nodeId));
}

bool PathMeshGraph::IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool, const NavUnit*) const
{
    return CanWalkStraight(from, to);
}
