// The path search over the octile fixture maps (tests/data/nav): every
// scenario of a map searched in turn, straight steps costing 1 and
// diagonal ones sqrt(2), no corner cutting, with the octile distance as
// the estimate. Ours runs AStarSearch (one search object reused, as a
// request slot does) on a NavGraph over the map; the peer runs boost's
// astar_search on the same implicit 8-connected grid (neighbours computed
// on the fly, vector property maps over the cells), stopping at the goal.
// Both must find paths of equal cost (a smoke run fails otherwise).
//
// Time per scenario in microseconds; prints our time / the peer's time
// (aim <= 0.8) and the expansions per second of both sides. Pin it to
// cores of its own (taskset -c N) on a shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/graph_traits.hpp>
#include <boost/iterator/iterator_facade.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <boost/property_map/property_map.hpp>

#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "standins/StandInOctileGraph.h"
#include "support/nav_scenarios.h"

namespace {

constexpr float kDiagonal = 1.41421356f;

// --- The peer's graph: the map's open cells, eight directions, no corner
// cutting, computed when boost asks for a vertex's out-edges.

struct ImplicitGrid {
    const navfixture::OctileMap* map = nullptr;
};

constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

bool StepAllowed(const navfixture::OctileMap& map, int v, int dir)
{
    const int x = v % map.width;
    const int y = v / map.width;
    const int nx = x + kDx[dir];
    const int ny = y + kDy[dir];
    if (!map.IsOpen(nx, ny))
        return false;
    if (kDx[dir] != 0 && kDy[dir] != 0)
        return map.IsOpen(x + kDx[dir], y) && map.IsOpen(x, y + kDy[dir]);
    return true;
}

struct GridEdge {
    int from = -1;
    int to = -1;
    bool diagonal = false;

    bool operator==(const GridEdge& other) const { return from == other.from && to == other.to; }
};

class GridOutEdgeIterator : public boost::iterator_facade<GridOutEdgeIterator, GridEdge, boost::forward_traversal_tag,
                                                          GridEdge> {
public:
    GridOutEdgeIterator() = default;
    GridOutEdgeIterator(const navfixture::OctileMap* map, int v, int dir) : m_map(map), m_v(v), m_dir(dir) { Skip(); }

private:
    friend class boost::iterator_core_access;
    void Skip()
    {
        while (m_dir < 8 && !StepAllowed(*m_map, m_v, m_dir))
            ++m_dir;
    }
    void increment()
    {
        ++m_dir;
        Skip();
    }
    bool equal(const GridOutEdgeIterator& other) const { return m_dir == other.m_dir && m_v == other.m_v; }
    GridEdge dereference() const
    {
        const int to = m_v + kDx[m_dir] + kDy[m_dir] * m_map->width;
        return {m_v, to, kDx[m_dir] != 0 && kDy[m_dir] != 0};
    }

    const navfixture::OctileMap* m_map = nullptr;
    int m_v = 0;
    int m_dir = 8;
};

} // namespace

namespace boost {
template <> struct graph_traits<ImplicitGrid> {
    using vertex_descriptor = int;
    using edge_descriptor = GridEdge;
    using directed_category = directed_tag;
    using edge_parallel_category = disallow_parallel_edge_tag;
    struct traversal_category : incidence_graph_tag, vertex_list_graph_tag {};
    using out_edge_iterator = GridOutEdgeIterator;
    using degree_size_type = int;
    using vertices_size_type = int;
    using edges_size_type = int;
    using vertex_iterator = void;
    using in_edge_iterator = void;
    using edge_iterator = void;
    using adjacency_iterator = void;
    static vertex_descriptor null_vertex() { return -1; }
};
} // namespace boost

namespace {

int source(const GridEdge& e, const ImplicitGrid&)
{
    return e.from;
}
int target(const GridEdge& e, const ImplicitGrid&)
{
    return e.to;
}
std::pair<GridOutEdgeIterator, GridOutEdgeIterator> out_edges(int v, const ImplicitGrid& g)
{
    return {GridOutEdgeIterator(g.map, v, 0), GridOutEdgeIterator(g.map, v, 8)};
}
int out_degree(int v, const ImplicitGrid& g)
{
    int n = 0;
    for (int dir = 0; dir < 8; ++dir)
        n += StepAllowed(*g.map, v, dir) ? 1 : 0;
    return n;
}

float Octile(int a, int b, int width)
{
    const float dx = static_cast<float>(std::abs(a % width - b % width));
    const float dy = static_cast<float>(std::abs(a / width - b / width));
    return std::max(dx, dy) + (kDiagonal - 1.0f) * std::min(dx, dy);
}

struct OctileHeuristic : boost::astar_heuristic<ImplicitGrid, float> {
    OctileHeuristic(int goal, int width) : m_goal(goal), m_width(width) {}
    float operator()(int v) const { return Octile(v, m_goal, m_width); }
    int m_goal;
    int m_width;
};

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
    GoalVisitor(int goal, std::int64_t* expanded) : m_goal(goal), m_expanded(expanded) {}
    void examine_vertex(int v, const ImplicitGrid&) const
    {
        ++*m_expanded;
        if (v == m_goal)
            throw FoundGoal();
    }
    int m_goal;
    std::int64_t* m_expanded;
};

struct CellIndex {
    using key_type = int;
    using value_type = std::size_t;
    using reference = std::size_t;
    using category = boost::readable_property_map_tag;
};
std::size_t get(CellIndex, int v)
{
    return static_cast<std::size_t>(v);
}

// The peer's state for one map: the property maps over every cell, reset
// before each search (boost's search reads them as initialised).
struct BoostSide {
    const navfixture::OctileMap* map = nullptr;
    std::vector<int> predecessor;
    std::vector<float> distance;
    std::vector<float> cost;
    std::vector<boost::default_color_type> color;
    std::int64_t expanded = 0;

    // The path cost from start to goal; infinity when there is none.
    float Search(int start, int goal)
    {
        const std::size_t n = map->open.size();
        predecessor.resize(n);
        distance.assign(n, std::numeric_limits<float>::infinity());
        cost.assign(n, std::numeric_limits<float>::infinity());
        color.assign(n, boost::white_color);
        ImplicitGrid g{map};
        for (std::size_t i = 0; i < n; ++i)
            predecessor[i] = static_cast<int>(i);
        distance[static_cast<std::size_t>(start)] = 0.0f;
        const float h = Octile(start, goal, map->width);
        cost[static_cast<std::size_t>(start)] = h;
        auto weight = boost::make_function_property_map<GridEdge, float>(
            [](const GridEdge& e) { return e.diagonal ? kDiagonal : 1.0f; });
        try {
            boost::astar_search_no_init(g, start, OctileHeuristic(goal, map->width), GoalVisitor(goal, &expanded),
                                        predecessor.data(), cost.data(), distance.data(), weight, color.data(),
                                        CellIndex(), std::less<float>(), boost::closed_plus<float>(),
                                        std::numeric_limits<float>::infinity(), 0.0f);
        } catch (const FoundGoal&) {
        }
        return distance[static_cast<std::size_t>(goal)];
    }
};

// --- The fixtures, read once.

struct MapCase {
    std::string name;
    navfixture::OctileMap map;
    std::vector<navfixture::Scenario> scenarios;
};

const std::vector<MapCase>& Cases()
{
    static const std::vector<MapCase> cases = [] {
        std::vector<MapCase> all;
        for (const std::string& name : navfixture::MapNames()) {
            MapCase c;
            c.name = name;
            const std::string base = std::string(QLR_NAV_DATA_DIR) + "/" + name + ".map";
            c.map = navfixture::ReadMap(base);
            c.scenarios = navfixture::ReadScenarios(base + ".scen");
            if (c.map.width == 0 || c.scenarios.empty()) {
                std::fprintf(stderr, "bench_astar: cannot read %s\n", base.c_str());
                std::exit(1);
            }
            all.push_back(std::move(c));
        }
        return all;
    }();
    return cases;
}

int CellOf(const MapCase& c, int x, int y)
{
    return x + y * c.map.width;
}

// The costs of both sides must agree; a smoke run fails otherwise.
void CheckCost(const char* side, const MapCase& c, const navfixture::Scenario& s, float cost)
{
    if (!(std::fabs(cost - s.optimal) <= 1e-4 * s.optimal)) {
        std::fprintf(stderr, "bench_astar: %s on %s (%d,%d)-(%d,%d) costs %.6f, the optimum is %.6f\n", side,
                     c.name.c_str(), s.startX, s.startY, s.goalX, s.goalY, cost, s.optimal);
        std::exit(1);
    }
}

void BM_AStar_Quellar(benchmark::State& state)
{
    const MapCase& c = Cases()[static_cast<std::size_t>(state.range(0))];
    gamestandins::StandInOctileGraph graph(c.map.width, c.map.height, c.map.open);
    AStarSearch search;
    // The graph's own estimates (the default request scales them by 1.5).
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    std::int64_t expanded = 0;
    bool checked = false;
    for (auto _ : state) {
        for (const navfixture::Scenario& s : c.scenarios) {
            const NodeRef start(&graph, CellOf(c, s.startX, s.startY));
            const NodeRef goal(&graph, CellOf(c, s.goalX, s.goalY));
            // Run as the job runs it, to its end (no scheduler, no slice).
            if (search.Start(0, &request, &start, &goal, &graph, nullptr)) {
                search.MakeReady();
                search.Run();
            }
            expanded += search.GetExpansions();
            if (!checked)
                CheckCost("ours", c, s, search.GetPathCost());
            benchmark::DoNotOptimize(search.GetPathCost());
        }
        checked = true;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.scenarios.size()));
    state.counters["expansions_per_second"] =
        benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
    state.SetLabel(c.name);
}

void BM_AStar_Boost(benchmark::State& state)
{
    const MapCase& c = Cases()[static_cast<std::size_t>(state.range(0))];
    BoostSide side;
    side.map = &c.map;
    bool checked = false;
    for (auto _ : state) {
        for (const navfixture::Scenario& s : c.scenarios) {
            const float cost = side.Search(CellOf(c, s.startX, s.startY), CellOf(c, s.goalX, s.goalY));
            if (!checked)
                CheckCost("boost", c, s, cost);
            benchmark::DoNotOptimize(cost);
        }
        checked = true;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.scenarios.size()));
    state.counters["expansions_per_second"] =
        benchmark::Counter(static_cast<double>(side.expanded), benchmark::Counter::kIsRate);
    state.SetLabel(c.name);
}

void MapArgs(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < navfixture::MapNames().size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
}

BENCHMARK(BM_AStar_Quellar)->Apply(MapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStar_Boost)->Apply(MapArgs)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    for (std::size_t i = 0; i < navfixture::MapNames().size(); ++i) {
        char label[96];
        char ours[64];
        char peer[64];
        std::snprintf(label, sizeof label, "A* on %s (us per scenario)", navfixture::MapNames()[i].c_str());
        std::snprintf(ours, sizeof ours, "BM_AStar_Quellar/%zu", i);
        std::snprintf(peer, sizeof peer, "BM_AStar_Boost/%zu", i);
        pairs.push_back({label, ours, peer, 0.8});
    }
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
