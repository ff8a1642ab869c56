// The strategic map's Voronoi generator: building the diagram (cells,
// clipped edges and Delaunay triangles) over 1,000, 10,000 and 100,000
// uniform points against Boost.Polygon's Voronoi builder, and finding the
// cell of 1,000,000 uniform points over 10,000 sites, each walk starting
// where the last one ended, against CGAL's Delaunay triangulation answering
// the nearest vertex from the last one found. Both sides get the same
// points; a query answer of ours farther than CGAL's nearest vertex fails
// the run.
#include "bench_common.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <boost/polygon/voronoi.hpp>

#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;

constexpr int kBuildCounts[] = {1000, 10000, 100000};
constexpr int kQuerySites = 10000;
constexpr int kQueries = 1000000;

// Uniform points on the integer grid of a 1,000,000-unit square (Boost's
// builder takes integer coordinates; ours get the same values).
struct PointSet {
    std::vector<boost::polygon::point_data<int>> grid;
    std::vector<qlr::Vector2> points;
};

const PointSet& Points(int count, unsigned seed)
{
    static std::map<std::pair<int, unsigned>, PointSet> sets;
    PointSet& set = sets[{count, seed}];
    if (set.points.empty()) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> coordinate(-500000, 500000);
        for (int i = 0; i < count; ++i) {
            const int x = coordinate(random), y = coordinate(random);
            set.grid.emplace_back(x, y);
            set.points.emplace_back(float(x), float(y));
        }
    }
    return set;
}

void BM_VoronoiBuild_Quellar(benchmark::State& state)
{
    const PointSet& set = Points(kBuildCounts[state.range(0)], 7);
    FortuneVoronoiGenerator generator;
    for (auto _ : state) {
        generator.GenerateVoronoi(set.points, true, 32000.0f, 0.0f);
        benchmark::DoNotOptimize(generator.GetEdges().data());
    }
    if (generator.GetCellCount() != int(set.points.size()) || generator.GetTriangleCount() == 0)
        state.SkipWithError("the diagram lacks cells or triangles");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(set.points.size()));
}

void BM_VoronoiBuild_BoostPolygon(benchmark::State& state)
{
    const PointSet& set = Points(kBuildCounts[state.range(0)], 7);
    std::size_t cells = 0;
    for (auto _ : state) {
        boost::polygon::voronoi_diagram<double> diagram;
        boost::polygon::construct_voronoi(set.grid.begin(), set.grid.end(), &diagram);
        cells = diagram.num_cells();
        benchmark::DoNotOptimize(diagram.edges().data());
    }
    if (cells != set.grid.size())
        state.SkipWithError("the diagram lacks cells");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(set.grid.size()));
}

const std::vector<qlr::Vector2>& Queries()
{
    static std::vector<qlr::Vector2> queries;
    if (queries.empty()) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> coordinate(-500000.0f, 500000.0f);
        for (int i = 0; i < kQueries; ++i)
            queries.emplace_back(coordinate(random), coordinate(random));
    }
    return queries;
}

// CGAL's answers, for the check of ours.
const std::vector<double>& PeerDistances()
{
    static std::vector<double> distances;
    if (distances.empty()) {
        const PointSet& set = Points(kQuerySites, 5);
        Delaunay triangulation;
        for (const qlr::Vector2& p : set.points)
            triangulation.insert(Kernel::Point_2(p.x, p.y));
        Delaunay::Vertex_handle hint = triangulation.finite_vertices_begin();
        for (const qlr::Vector2& q : Queries()) {
            hint = triangulation.nearest_vertex(Kernel::Point_2(q.x, q.y), hint->face());
            distances.push_back(std::sqrt(CGAL::to_double(CGAL::squared_distance(hint->point(), Kernel::Point_2(q.x, q.y)))));
        }
    }
    return distances;
}

void BM_VoronoiQueries_Quellar(benchmark::State& state)
{
    const PointSet& set = Points(kQuerySites, 5);
    const std::vector<qlr::Vector2>& queries = Queries();
    const std::vector<double>& expected = PeerDistances();
    FortuneVoronoiGenerator generator;
    generator.GenerateVoronoi(set.points, true, 32000.0f, 0.0f);
    std::vector<int> found(queries.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < queries.size(); ++i)
            found[i] = generator.FindNearestCell(queries[i], -1);
        benchmark::DoNotOptimize(found.data());
    }
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const double distance = found[i] < 0 ? 1e30
                                             : std::sqrt(double(qlr::Vector2::DistanceSq(
                                                   set.points[std::size_t(found[i])], queries[i])));
        if (distance > expected[i] + 1.0) {
            state.SkipWithError("a walk ended away from the nearest site");
            break;
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(queries.size()));
}

void BM_VoronoiQueries_CgalDelaunay(benchmark::State& state)
{
    const PointSet& set = Points(kQuerySites, 5);
    const std::vector<qlr::Vector2>& queries = Queries();
    Delaunay triangulation;
    for (const qlr::Vector2& p : set.points)
        triangulation.insert(Kernel::Point_2(p.x, p.y));
    std::vector<Kernel::Point_2> points;
    for (const qlr::Vector2& q : queries)
        points.emplace_back(q.x, q.y);
    Delaunay::Vertex_handle hint = triangulation.finite_vertices_begin();
    for (auto _ : state) {
        for (const Kernel::Point_2& q : points) {
            hint = triangulation.nearest_vertex(q, hint->face());
            benchmark::DoNotOptimize(&*hint);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(queries.size()));
}

BENCHMARK(BM_VoronoiBuild_Quellar)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoronoiBuild_BoostPolygon)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoronoiQueries_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoronoiQueries_CgalDelaunay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    for (int i = 0; i < 3; ++i) {
        char label[96], ours[64], peer[64];
        std::snprintf(label, sizeof label, "diagram of %d uniform points (per point)", kBuildCounts[i]);
        std::snprintf(ours, sizeof ours, "BM_VoronoiBuild_Quellar/%d", i);
        std::snprintf(peer, sizeof peer, "BM_VoronoiBuild_BoostPolygon/%d", i);
        pairs.push_back({label, ours, peer, 1.0});
    }
    // Time per query: our time / CGAL's at or under 1 is a query rate at
    // or above CGAL's.
    pairs.push_back({"1,000,000 cell walks over 10,000 sites (per query)", "BM_VoronoiQueries_Quellar",
                     "BM_VoronoiQueries_CgalDelaunay", 1.0});
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
