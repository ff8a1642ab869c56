// The island hop graph of 64 islands, each linked to its neighbours on a
// ring and to a few islands across it: ours builds the whole hop matrix
// (one breadth-first search per island); the peer runs boost's
// breadth_first_search from every island over an adjacency list of the same
// links and writes the same matrix. A second benchmark plans a carrier
// course across an archipelago of 64 islands and reports microseconds per
// call (no peer).
//
// Prints our time / the peer's time; pin it to one core (taskset -c N) on a
// shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/visitors.hpp>

#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Session/IslandHopMatrix.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"

namespace {

constexpr int kIslands = 64;

std::vector<std::pair<int, int>> Links()
{
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < kIslands; ++i) {
        links.emplace_back(i, (i + 1) % kIslands);
        if (i % 5 == 0)
            links.emplace_back(i, (i * 7 + 13) % kIslands);
    }
    // Two islands nobody reaches.
    links.erase(std::remove_if(links.begin(), links.end(),
                               [](const auto& l) { return l.first >= 62 || l.second >= 62; }),
                links.end());
    return links;
}

void BM_Hops_Quellar(benchmark::State& state)
{
    const auto links = Links();
    IslandHopMatrix hops;
    for (auto _ : state) {
        hops.Build(kIslands, links);
        benchmark::DoNotOptimize(hops.Get(0, kIslands - 1));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIslands * kIslands);
}

void BM_Hops_Boost(benchmark::State& state)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    const auto links = Links();
    std::vector<std::uint8_t> matrix(size_t(kIslands) * kIslands);
    std::vector<unsigned> distance(kIslands);
    for (auto _ : state) {
        Graph graph(kIslands);
        for (const auto& [a, b] : links)
            boost::add_edge(size_t(a), size_t(b), graph);
        for (int from = 0; from < kIslands; ++from) {
            std::fill(distance.begin(), distance.end(), ~0u);
            distance[size_t(from)] = 0;
            boost::breadth_first_search(
                graph, boost::vertex(size_t(from), graph),
                boost::visitor(boost::make_bfs_visitor(boost::record_distances(
                    boost::make_iterator_property_map(distance.begin(), boost::get(boost::vertex_index, graph)),
                    boost::on_tree_edge()))));
            for (int to = 0; to < kIslands; ++to)
                matrix[size_t(from) * kIslands + size_t(to)] =
                    distance[size_t(to)] == ~0u ? 255 : std::uint8_t(distance[size_t(to)]);
        }
        benchmark::DoNotOptimize(matrix.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIslands * kIslands);
}

// An 8 x 8 archipelago 1000 apart, radius 300; the course runs across it
// diagonally from the first island.
void BM_PlanCourse(benchmark::State& state)
{
    qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
    std::vector<std::unique_ptr<IslandModel>> owned;
    std::vector<IslandModel*> islands;
    for (int i = 0; i < kIslands; ++i) {
        owned.push_back(std::make_unique<IslandModel>("isle", "isle", ""));
        owned.back()->SetPosition(qlr::Vector3(1000.0f + 1000.0f * float(i % 8), 1000.0f + 1000.0f * float(i / 8), 0.0f));
        owned.back()->SetRadius(300.0f);
        islands.push_back(owned.back().get());
    }
    CoursePlanner planner(islands);
    size_t points = 0;
    for (auto _ : state) {
        StrategyObject course;
        course.AppendPoint(qlr::Vector2(1000.0f, 1000.0f));
        planner.PlanCourse(course, qlr::Vector2(8300.0f, 7900.0f), islands[0], nullptr, 0.0f);
        points = course.GetPointCount();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

BENCHMARK(BM_Hops_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hops_Boost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanCourse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"hop matrix of 64 islands, quellar / boost breadth-first all pairs", "BM_Hops_Quellar", "BM_Hops_Boost",
         1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
