// A* over the quad-tree navigation graph against boost's astar_search on a
// grid_graph: a 1024 x 1024 grid of unit cells with 20 % of them blocked at
// random (a fixed seed), and 1,000 random pairs of open cells of the largest
// four-connected open region, each goal within 128 columns and rows of its
// start, searched in turn.
//
// Ours: a QuadTreeGraph whose type tree holds the blocked cells, searched by
// AStarSearch (one search object reused) with the graph's neighbour query
// (eight directions, every cell type read from the tree under the graph's
// lock) and its octile estimate. The peer: boost::grid_graph<2> filtered to
// the open cells, every edge costing 1 (its four directions) with the
// Manhattan estimate, vector property maps over all cells (each search
// resets the entries the one before reached), stopping at the goal. The pairs lie in one four-connected region,
// so both sides find every path; ours (eight directions) may be no dearer
// than the peer's, which a smoke run checks.
//
// Time per pair in microseconds; prints our time / the peer's (aim <= 1.5).
//
// Far pairs: 100 pairs of the largest region more than 300 cells apart, on
// the same random field and on open ground crossed by 80 long walls. Ours
// searches in two levels: the grid's cluster graph (entrance tables built
// for the whole grid before any timing) from the start's entrance to the
// goal's (both found by the cluster graph's FindNode), then the grid legs
// between each two nodes of that path (kept inside their cluster where
// both lie in one), each leg by AStarSearch, every search with the
// graph's own estimate unweighted. The peer is the same boost search as
// above, one level. Prints our time / the peer's (aim <= 0.2). Counters:
// the expansions of both levels per pair, and of the cluster graph alone.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/grid_graph.hpp>
#include <boost/property_map/function_property_map.hpp>

#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/ClusterGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"

namespace {

constexpr int kSide = 1024;
constexpr int kPairs = 1000;
constexpr double kBlockedShare = 0.2;
// The goal lies at most this many columns and rows from the start: the
// grid's search holds at most 1,024 pages of 16 x 16 cells in either set, a
// quarter of the grid, so the game's long ways go over the coarse tile graph
// instead.
constexpr int kReach = 128;

struct Field {
    std::vector<std::uint8_t> open; // by cell id x + y * kSide
    std::vector<std::pair<int, int>> pairs;
};

// The largest four-connected open region, as a mark per cell.
std::vector<std::uint8_t> LargestRegion(const std::vector<std::uint8_t>& open)
{
    std::vector<int> region(open.size(), -1);
    std::vector<int> sizes;
    std::deque<int> queue;
    for (int start = 0; start < kSide * kSide; ++start) {
        if (!open[static_cast<size_t>(start)] || region[static_cast<size_t>(start)] >= 0)
            continue;
        const int id = static_cast<int>(sizes.size());
        sizes.push_back(0);
        region[static_cast<size_t>(start)] = id;
        queue.push_back(start);
        while (!queue.empty()) {
            const int v = queue.front();
            queue.pop_front();
            ++sizes.back();
            const int x = v % kSide, y = v / kSide;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= kSide || n[1] >= kSide)
                    continue;
                const size_t w = static_cast<size_t>(n[0] + n[1] * kSide);
                if (open[w] && region[w] < 0) {
                    region[w] = id;
                    queue.push_back(static_cast<int>(w));
                }
            }
        }
    }
    int best = 0;
    for (int i = 1; i < static_cast<int>(sizes.size()); ++i)
        if (sizes[static_cast<size_t>(i)] > sizes[static_cast<size_t>(best)])
            best = i;
    std::vector<std::uint8_t> mark(open.size(), 0);
    for (size_t i = 0; i < open.size(); ++i)
        mark[i] = region[i] == best ? 1 : 0;
    return mark;
}

// The far pairs are more than this many cells apart.
constexpr double kFarApart = 300.0;
constexpr int kFarPairs = 100;

const Field& TheField()
{
    static const Field field = [] {
        Field f;
        std::mt19937 random(20260);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        f.open.resize(static_cast<size_t>(kSide) * kSide);
        for (std::uint8_t& cell : f.open)
            cell = share(random) < kBlockedShare ? 0 : 1;
        const std::vector<std::uint8_t> region = LargestRegion(f.open);
        std::uniform_int_distribution<int> pick(0, kSide * kSide - 1);
        std::uniform_int_distribution<int> offset(-kReach, kReach);
        while (static_cast<int>(f.pairs.size()) < kPairs) {
            const int a = pick(random);
            const int x = a % kSide + offset(random), y = a / kSide + offset(random);
            if (x < 0 || y < 0 || x >= kSide || y >= kSide)
                continue;
            const int b = x + y * kSide;
            if (a != b && region[static_cast<size_t>(a)] && region[static_cast<size_t>(b)])
                f.pairs.emplace_back(a, b);
        }
        return f;
    }();
    return field;
}

// Pairs of the field's largest region more than kFarApart cells apart.
std::vector<std::pair<int, int>> PickFarPairs(const Field& field)
{
    {
        const std::vector<std::uint8_t> region = LargestRegion(field.open);
        std::mt19937 random(300);
        std::uniform_int_distribution<int> pick(0, kSide * kSide - 1);
        std::vector<std::pair<int, int>> out;
        while (static_cast<int>(out.size()) < kFarPairs) {
            const int a = pick(random), b = pick(random);
            const double dx = a % kSide - b % kSide, dy = a / kSide - b / kSide;
            if (region[static_cast<size_t>(a)] && region[static_cast<size_t>(b)] &&
                std::sqrt(dx * dx + dy * dy) > kFarApart)
                out.emplace_back(a, b);
        }
        return out;
    }
}

// The random field's far pairs.
const Field& FarField()
{
    static const Field field = [] {
        Field f;
        f.open = TheField().open;
        f.pairs = PickFarPairs(f);
        return f;
    }();
    return field;
}

// Open ground crossed by 80 walls one cell thick, 50 to 400 cells long,
// across and along the grid at random (a fixed seed), and its far pairs.
const Field& WalledField()
{
    static const Field field = [] {
        Field f;
        f.open.assign(static_cast<size_t>(kSide) * kSide, 1);
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> at(0, kSide - 1), length(50, 400), across(0, 1);
        for (int wall = 0; wall < 80; ++wall) {
            const int x = at(random), y = at(random), n = length(random);
            const bool horizontal = across(random) == 1;
            for (int i = 0; i < n; ++i) {
                const int cx = horizontal ? x + i : x, cy = horizontal ? y : y + i;
                if (cx < kSide && cy < kSide)
                    f.open[static_cast<size_t>(cx + cy * kSide)] = 0;
            }
        }
        f.pairs = PickFarPairs(f);
        return f;
    }();
    return field;
}

// --- The peer: grid_graph filtered to the open cells.

using Grid = boost::grid_graph<2>;
using GridVertex = boost::graph_traits<Grid>::vertex_descriptor;
using GridEdge = boost::graph_traits<Grid>::edge_descriptor;

struct OpenCells {
    const std::vector<std::uint8_t>* open = nullptr;
    bool operator()(const GridVertex& v) const { return (*open)[v[0] + v[1] * kSide] != 0; }
};
using OpenGrid = boost::filtered_graph<Grid, boost::keep_all, OpenCells>;

struct ManhattanEstimate : boost::astar_heuristic<OpenGrid, float> {
    explicit ManhattanEstimate(GridVertex goal) : m_goal(goal) {}
    float operator()(const GridVertex& v) const
    {
        const long dx = static_cast<long>(v[0]) - static_cast<long>(m_goal[0]);
        const long dy = static_cast<long>(v[1]) - static_cast<long>(m_goal[1]);
        return static_cast<float>(std::labs(dx) + std::labs(dy));
    }
    GridVertex m_goal;
};

struct FoundGoal {};

// Stops at the goal and lists the vertices the search reached, whose maps
// the next search resets.
struct StopAtGoal : boost::default_astar_visitor {
    StopAtGoal(GridVertex goal, std::vector<GridVertex>* reached, std::int64_t* examined)
        : m_goal(goal), m_reached(reached), m_examined(examined)
    {
    }
    void discover_vertex(const GridVertex& v, const OpenGrid&) const { m_reached->push_back(v); }
    void examine_vertex(const GridVertex& v, const OpenGrid&) const
    {
        ++*m_examined;
        if (v == m_goal)
            throw FoundGoal();
    }
    GridVertex m_goal;
    std::vector<GridVertex>* m_reached;
    std::int64_t* m_examined;
};

class BoostSide {
    static boost::array<std::size_t, 2> Extent()
    {
        boost::array<std::size_t, 2> extent = {{static_cast<std::size_t>(kSide), static_cast<std::size_t>(kSide)}};
        return extent;
    }

public:
    explicit BoostSide(const Field& field)
        : m_grid(Extent()),
          m_open(m_grid, boost::keep_all(), OpenCells{&field.open})
    {
    }

    float Search(int from, int to)
    {
        const std::size_t n = static_cast<std::size_t>(kSide) * kSide;
        const auto index = get(boost::vertex_index, m_grid);
        if (m_distance.size() != n) {
            m_predecessor.resize(n);
            m_distance.assign(n, std::numeric_limits<float>::infinity());
            m_cost.assign(n, std::numeric_limits<float>::infinity());
            m_color.assign(n, boost::white_color);
        }
        // Only what the last search reached is reset.
        for (const GridVertex& v : m_reached) {
            const std::size_t i = get(index, v);
            m_distance[i] = m_cost[i] = std::numeric_limits<float>::infinity();
            m_color[i] = boost::white_color;
        }
        m_reached.clear();
        const GridVertex start = vertex(static_cast<std::size_t>(from), m_grid);
        const GridVertex goal = vertex(static_cast<std::size_t>(to), m_grid);
        m_reached.push_back(start);
        auto predecessor = boost::make_iterator_property_map(m_predecessor.begin(), index);
        auto distance = boost::make_iterator_property_map(m_distance.begin(), index);
        auto cost = boost::make_iterator_property_map(m_cost.begin(), index);
        auto color = boost::make_iterator_property_map(m_color.begin(), index);
        auto weight = boost::make_function_property_map<GridEdge, float>([](const GridEdge&) { return 1.0f; });
        put(distance, start, 0.0f);
        put(cost, start, ManhattanEstimate(goal)(start));
        try {
            boost::astar_search_no_init(m_open, start, ManhattanEstimate(goal), StopAtGoal(goal, &m_reached, &examined),
                                        predecessor, cost, distance, weight, color, index, std::less<float>(),
                                        boost::closed_plus<float>(), std::numeric_limits<float>::infinity(), 0.0f);
        } catch (const FoundGoal&) {
        }
        return m_distance[get(index, goal)];
    }

private:
    Grid m_grid;
    OpenGrid m_open;
    std::vector<GridVertex> m_predecessor;
    std::vector<float> m_distance;
    std::vector<float> m_cost;
    std::vector<boost::default_color_type> m_color;
    std::vector<GridVertex> m_reached;

public:
    std::int64_t examined = 0;
};

// --- Ours.

std::unique_ptr<QuadTreeGraph> MakeGraph(const Field& field)
{
    auto graph = std::make_unique<QuadTreeGraph>();
    const float side = static_cast<float>(kSide);
    if (!graph->SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(side, side, 1)), 1.0f, 1)) {
        std::fprintf(stderr, "bench_navgraph: the graph refused its size\n");
        std::exit(1);
    }
    TypeQuadTree& tree = *graph->GetNodeTree();
    tree.SetRoot(1.0f, qlr::Vector2(0, 0), qlr::Vector2(side, side));
    for (int id = 0; id < kSide * kSide; ++id)
        if (!field.open[static_cast<size_t>(id)])
            tree.MarkFull(qlr::Vector2(static_cast<float>(id % kSide) + 0.5f, static_cast<float>(id / kSide) + 0.5f));
    return graph;
}

void Check(int pair, float ours, float peer)
{
    if (!(ours > 0.0f) || !std::isfinite(peer) || ours > peer + 1e-3f * peer) {
        std::fprintf(stderr, "bench_navgraph: pair %d costs %.3f here and %.3f in the peer's grid\n", pair, ours, peer);
        std::exit(1);
    }
}

// The first pairs searched by both sides before any timing.
void CheckAgainstThePeer(const Field& field, QuadTreeGraph& graph, AStarSearch& search, const MoveRequest& request)
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    BoostSide peer(field);
    for (int i = 0; i < 20; ++i) {
        const auto [a, b] = field.pairs[static_cast<size_t>(i)];
        const NodeRef start(&graph, a), goal(&graph, b);
        float ours = -1.0f;
        if (search.Start(0, &request, &start, &goal, &graph, nullptr)) {
            search.MakeReady();
            search.Run();
            ours = search.GetPathCost();
        }
        Check(i, ours, peer.Search(a, b));
    }
}

void BM_NavGraph_AStar_Quellar(benchmark::State& state)
{
    const Field& field = TheField();
    static const std::unique_ptr<QuadTreeGraph> graph = MakeGraph(field);
    AStarSearch search;
    MoveRequest request;
    // The graph's own estimate, unweighted, as the peer's.
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    CheckAgainstThePeer(field, *graph, search, request);
    std::int64_t expanded = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            const NodeRef start(graph.get(), field.pairs[static_cast<size_t>(i)].first);
            const NodeRef goal(graph.get(), field.pairs[static_cast<size_t>(i)].second);
            if (search.Start(0, &request, &start, &goal, graph.get(), nullptr)) {
                search.MakeReady();
                search.Run();
            }
            expanded += search.GetExpansions();
            benchmark::DoNotOptimize(search.GetPathCost());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPairs);
    state.counters["expanded_per_pair"] =
        static_cast<double>(expanded) / (static_cast<double>(state.iterations()) * kPairs);
}

void BM_NavGraph_AStar_Boost(benchmark::State& state)
{
    const Field& field = TheField();
    static BoostSide side(field);
    side.examined = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            const float cost = side.Search(field.pairs[static_cast<size_t>(i)].first,
                                           field.pairs[static_cast<size_t>(i)].second);
            benchmark::DoNotOptimize(cost);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPairs);
    state.counters["expanded_per_pair"] =
        static_cast<double>(side.examined) / (static_cast<double>(state.iterations()) * kPairs);
}

// The field's graph with the entrance tables of all its clusters.
std::unique_ptr<QuadTreeGraph> ClusteredGraph(const Field& field)
{
    std::unique_ptr<QuadTreeGraph> g = MakeGraph(field);
    std::vector<int> all;
    for (unsigned c = 0; c < g->GetTileCount(); ++c)
        all.push_back(static_cast<int>(c));
    g->GetClusterGraph()->RebuildClusters(all, 0, g->GetFirstExtraNode() - 1);
    return g;
}

// The two-level search of one pair: the nodes of the whole path (0 when a
// level found none) and the expansions of both levels.
class TwoLevelSearch {
public:
    explicit TwoLevelSearch(QuadTreeGraph& grid) : m_grid(grid), m_clusters(*grid.GetClusterGraph())
    {
        m_request.SetFlag(MoveRequest::kWeightHeuristic, false);
    }

    int Search(int from, int to)
    {
        qlr::Vector3 a, b;
        m_grid.GetNodePosition(a, from);
        m_grid.GetNodePosition(b, to);
        const int s = m_clusters.FindNode(a, 0.0f, -1.0f, nullptr, false, false, m_request);
        const int g = m_clusters.FindNode(b, 0.0f, -1.0f, nullptr, false, false, m_request);
        if (s < 0 || g < 0)
            return 0;
        const NodeRef start(&m_clusters, s), goal(&m_clusters, g);
        const std::int64_t before = expanded;
        Run(m_coarse, m_request, start, goal, m_clusters);
        coarseExpanded += expanded - before;
        const std::vector<NodeRef>& coarse = m_coarse.GetPath();
        if (coarse.empty())
            return 0;
        m_points.assign(1, from);
        for (auto it = coarse.rbegin(); it != coarse.rend(); ++it)
            m_points.push_back(it->nodeId);
        m_points.push_back(to);
        int nodes = 0;
        for (size_t i = 0; i + 1 < m_points.size(); ++i) {
            if (m_points[i] == m_points[i + 1])
                continue;
            MoveRequest leg = m_request;
            const int tile = m_grid.TileOfNode(m_points[i]);
            if (tile == m_grid.TileOfNode(m_points[i + 1]))
                leg.secondIndex = tile;
            const NodeRef p(&m_grid, m_points[i]), q(&m_grid, m_points[i + 1]);
            Run(m_fine, leg, p, q, m_grid);
            if (m_fine.GetPath().empty())
                return 0;
            nodes += static_cast<int>(m_fine.GetPath().size()) - 1;
        }
        return nodes + 1;
    }

    std::int64_t expanded = 0;
    std::int64_t coarseExpanded = 0;

private:
    // A search object that has held 1,024 pages of node records over the
    // last 30 s refuses new ones and ends without a path: one that found
    // nothing runs again on fresh sets (as the grid's own searches do).
    void Run(AStarSearch& search, const MoveRequest& request, const NodeRef& from, const NodeRef& to, NavGraph& graph)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0)
                search.SetGraph(nullptr);
            if (!search.Start(0, &request, &from, &to, &graph, nullptr))
                return;
            search.MakeReady();
            search.Run();
            expanded += search.GetExpansions();
            if (!search.GetPath().empty())
                return;
        }
    }

    QuadTreeGraph& m_grid;
    ClusterGraph& m_clusters;
    MoveRequest m_request;
    AStarSearch m_coarse;
    AStarSearch m_fine;
    std::vector<int> m_points;
};

void TwoLevelOver(benchmark::State& state, const Field& field, QuadTreeGraph& graph, bool& checked)
{
    const std::vector<std::pair<int, int>>& pairs = field.pairs;
    TwoLevelSearch search(graph);
    // Before any timing: both sides find every far pair.
    if (!checked) {
        checked = true;
        BoostSide peer(field);
        for (int i = 0; i < kFarPairs; ++i) {
            const auto [a, b] = pairs[static_cast<size_t>(i)];
            if (search.Search(a, b) == 0 || !std::isfinite(peer.Search(a, b))) {
                std::fprintf(stderr, "bench_navgraph: far pair %d is not found by both sides\n", i);
                std::exit(1);
            }
        }
        search.expanded = 0;
        search.coarseExpanded = 0;
    }
    for (auto _ : state) {
        for (int i = 0; i < kFarPairs; ++i)
            benchmark::DoNotOptimize(
                search.Search(pairs[static_cast<size_t>(i)].first, pairs[static_cast<size_t>(i)].second));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFarPairs);
    state.counters["expanded_per_pair"] =
        static_cast<double>(search.expanded) / (static_cast<double>(state.iterations()) * kFarPairs);
    state.counters["coarse_per_pair"] =
        static_cast<double>(search.coarseExpanded) / (static_cast<double>(state.iterations()) * kFarPairs);
}

void BoostOver(benchmark::State& state, const Field& field, BoostSide& side)
{
    side.examined = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFarPairs; ++i)
            benchmark::DoNotOptimize(
                side.Search(field.pairs[static_cast<size_t>(i)].first, field.pairs[static_cast<size_t>(i)].second));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFarPairs);
    state.counters["expanded_per_pair"] =
        static_cast<double>(side.examined) / (static_cast<double>(state.iterations()) * kFarPairs);
}

void BM_NavGraph_TwoLevel_Quellar(benchmark::State& state)
{
    static const std::unique_ptr<QuadTreeGraph> graph = ClusteredGraph(FarField());
    static bool checked = false;
    TwoLevelOver(state, FarField(), *graph, checked);
}

void BM_NavGraph_Far_Boost(benchmark::State& state)
{
    static BoostSide side(FarField());
    BoostOver(state, FarField(), side);
}

void BM_NavGraph_TwoLevelWalls_Quellar(benchmark::State& state)
{
    static const std::unique_ptr<QuadTreeGraph> graph = ClusteredGraph(WalledField());
    static bool checked = false;
    TwoLevelOver(state, WalledField(), *graph, checked);
}

void BM_NavGraph_FarWalls_Boost(benchmark::State& state)
{
    static BoostSide side(WalledField());
    BoostOver(state, WalledField(), side);
}

BENCHMARK(BM_NavGraph_AStar_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavGraph_AStar_Boost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavGraph_TwoLevel_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavGraph_Far_Boost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavGraph_TwoLevelWalls_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavGraph_FarWalls_Boost)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {{"A* over 1,000 pairs of a 1024^2 grid (us per pair)",
                                           "BM_NavGraph_AStar_Quellar", "BM_NavGraph_AStar_Boost", 1.5},
                                          {"Two levels over 100 pairs > 300 cells apart (us per pair)",
                                           "BM_NavGraph_TwoLevel_Quellar", "BM_NavGraph_Far_Boost", 0.2},
                                          {"Two levels, walled field, 100 pairs > 300 cells apart (us per pair)",
                                           "BM_NavGraph_TwoLevelWalls_Quellar", "BM_NavGraph_FarWalls_Boost", 0.2}};
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
