// Box queries over the AI's object index against Boost.Geometry's R-tree.
// A fixture world of 256000 x 256000 units with four islands (refined to
// 7400-unit cells, 16000 elsewhere) holds 10000 or 50000 AI objects, most
// of them on the islands, boxes of 50 to 400 units around their points.
// Each side answers the same 2000 query boxes (half sizes 500 to 4000,
// centred on the islands, as cover and snipe searches ask) with the number
// of objects whose boxes meet the box on the ground plane (touching counts).
// Ours queries ObjectIndex with a visitor over the cells' object lists
// (each object counted in one cell only); the peer queries an rtree of the same
// boxes (R*-tree, 16 entries a node, bulk-loaded). Both must count the
// same objects (a smoke run fails otherwise).
//
// Prints our time per query / the peer's (aim <= 1.0). Pin it to cores of
// its own (taskset -c N) on a shared machine.
//
// Re-filing per frame: 2000 AI objects moving on circles over the same
// world (one in ten at sea, 0.5 to 20 units a frame, a 360-frame cycle),
// each filed by its point in the one cell that holds it. Each frame every
// object that moved more than 8 units from its indexed point (squared 3-D
// distance above 64) is looked at: while its new point stays in the cell of
// the indexed one (2-D, half-open) only the indexed point changes, else it
// leaves that cell's list for the list of the cell that holds it now. Then
// 100 queries around moving objects: 50 spheres (3-D distance, radius 500
// to 3000) and 50 ground boxes (half sizes 500 to 3000), each counting the
// objects whose indexed points lie inside (touching counts). The peer keeps
// the indexed points in an R-tree (R*-tree, 16 entries a node, bulk-loaded
// at the start): the same rule, each change of an indexed point a remove
// and an insert, the same queries. Both must count the same objects frame
// by frame. Prints our time per frame / the peer's (aim <= 1.0).
//
// Navigation graph file loads: a file of a 2048 x 1024 grid and a 1024 x
// 1024 quad-tree graph (a gate table of 1024 tiles with eight-gate records,
// road entries) read from disk and loaded through the graph file frame,
// against fread of the same file and a memcpy of its bytes. Prints our time
// per byte / the peer's (aim <= 2.0: at least half the peer's MB/s).
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

// Boost.Math (under Geometry) still includes a header Boost itself marks
// deprecated; its note says nothing about this program.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "AILib/CellLocator.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObjectRegistry.h"
#include "AILib/QueryVisitor.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostEntry = std::pair<BoostBox, std::uint32_t>;
using BoostTree = bgi::rtree<BoostEntry, bgi::rstar<16>>;

constexpr float kWorldSize = 256000.0f;
constexpr int kQueries = 2000;
constexpr int kObjectCounts[] = {10000, 50000};

// An AI object that is only filed: the benchmark traces nothing.
class FiledObject : public Object {
public:
    FiledObject(const qlr::Vector3& position, const qlr::Vector3& extent) : Object(extent)
    {
        SetPositionLocked(position);
    }
    const AITuningRecord* GetNavigationProfile() const override { return nullptr; }
    bool TraceSegment(const qlr::Vector3&, const qlr::Vector3&, SegmentHit&) const override { return false; }
};

// Counts the objects of the visited cells whose filed boxes meet the query
// box, each once: in the cell that holds the lower corner of the overlap
// (cells taken half-open, the tree's upper border closed).
class OverlapCounter : public QueryVisitor {
public:
    OverlapCounter(const qlr::AAB& box, const qlr::Vector2& treeMax) : m_box(box), m_treeMax(treeMax) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override
    {
        const float endX = max.x >= m_treeMax.x ? std::numeric_limits<float>::infinity() : max.x;
        const float endY = max.y >= m_treeMax.y ? std::numeric_limits<float>::infinity() : max.y;
        const float qx0 = m_box.min.x, qy0 = m_box.min.y, qx1 = m_box.max.x, qy1 = m_box.max.y;
        int n = 0;
        for (const ObjectListEntry& e : cell.GetObjects()) {
            const float cx = std::max(e.minX, qx0);
            const float cy = std::max(e.minY, qy0);
            n += (e.minX <= qx1) & (e.maxX >= qx0) & (e.minY <= qy1) & (e.maxY >= qy0) & (cx >= min.x) & (cx < endX) &
                 (cy >= min.y) & (cy < endY);
        }
        count += n;
        return true;
    }

    int count = 0;

private:
    qlr::AAB m_box;
    qlr::Vector2 m_treeMax;
};

struct World {
    std::vector<qlr::AAB> islands;
    std::vector<std::unique_ptr<FiledObject>> objects;
    std::vector<qlr::AAB> queries;
};

qlr::AAB Box2(float x0, float y0, float x1, float y1)
{
    return qlr::AAB(x0, y0, 0.0f, x1, y1, 0.0f);
}

World MakeWorld(int objectCount)
{
    World w;
    w.islands = {Box2(20000, 30000, 70000, 90000), Box2(140000, 20000, 190000, 60000),
                 Box2(60000, 150000, 120000, 200000), Box2(180000, 170000, 230000, 230000)};
    std::mt19937 random(154u + static_cast<unsigned>(objectCount));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto onIsland = [&](const qlr::AAB& island) {
        return qlr::Vector3(island.min.x + unit(random) * (island.max.x - island.min.x),
                            island.min.y + unit(random) * (island.max.y - island.min.y), unit(random) * 500.0f);
    };
    for (int i = 0; i < objectCount; ++i) {
        qlr::Vector3 p;
        // One in ten at sea, the rest on an island.
        if (i % 10 == 9)
            p = qlr::Vector3(unit(random) * kWorldSize, unit(random) * kWorldSize, 0.0f);
        else
            p = onIsland(w.islands[static_cast<std::size_t>(i) % w.islands.size()]);
        const float size = 50.0f + unit(random) * 350.0f;
        w.objects.push_back(std::make_unique<FiledObject>(p, qlr::Vector3(size, size * (0.5f + unit(random)), size)));
    }
    for (int i = 0; i < kQueries; ++i) {
        const qlr::Vector3 c = onIsland(w.islands[static_cast<std::size_t>(i) % w.islands.size()]);
        const float half = 500.0f + unit(random) * 3500.0f;
        w.queries.push_back(qlr::AAB(c.x - half, c.y - half, 0.0f, c.x + half, c.y + half, 0.0f));
    }
    return w;
}

const World& WorldOf(int which)
{
    static World worlds[2] = {MakeWorld(kObjectCounts[0]), MakeWorld(kObjectCounts[1])};
    return worlds[which];
}

// The object counts of the queries as the first side to run found them;
// the other side must find the same (a smoke run fails otherwise).
std::vector<int>& Expected(int which)
{
    static std::vector<int> counts[2];
    return counts[which];
}

void CheckCounts(const char* side, int which, const std::vector<int>& counts)
{
    std::vector<int>& expected = Expected(which);
    if (expected.empty()) {
        expected = counts;
        return;
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] != expected[i]) {
            std::fprintf(stderr, "bench_objectindex: %s finds %d objects for query %zu, the other side %d\n", side,
                         counts[i], i, expected[i]);
            std::exit(1);
        }
}

void BM_ObjectIndexBoxes_Quellar(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const World& w = WorldOf(which);
    ObjectIndex index;
    index.Build(Box2(0, 0, kWorldSize, kWorldSize), w.islands, ObjectIndex::kWorldCellSize,
                ObjectIndex::kRefinementCellSize);
    ObjectRegistry registry(index);
    for (const auto& object : w.objects)
        registry.Add(object.get());
    std::vector<int> counts;
    std::int64_t found = 0;
    for (auto _ : state) {
        for (const qlr::AAB& q : w.queries) {
            OverlapCounter counter(q, index.GetMax());
            index.Query(q, &counter);
            found += counter.count;
            if (counts.size() < w.queries.size())
                counts.push_back(counter.count);
        }
        if (counts.size() == w.queries.size()) {
            CheckCounts("ours", which, counts);
            counts.push_back(0);
        }
    }
    for (const auto& object : w.objects)
        registry.Remove(object.get());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
    state.counters["found_per_query"] =
        static_cast<double>(found) / static_cast<double>(state.iterations() * kQueries);
    state.SetLabel(std::to_string(w.objects.size()) + " objects");
}

void BM_ObjectIndexBoxes_BoostRTree(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const World& w = WorldOf(which);
    std::vector<BoostEntry> entries;
    for (const auto& object : w.objects) {
        qlr::Vector3 p;
        object->GetPositionLocked(p);
        const qlr::Vector3& e = object->GetExtent();
        entries.emplace_back(BoostBox(BoostPoint(p.x - e.x, p.y - e.y), BoostPoint(p.x + e.x, p.y + e.y)),
                             object->GetSerial());
    }
    const BoostTree tree(entries.begin(), entries.end());
    std::vector<int> counts;
    std::int64_t found = 0;
    for (auto _ : state) {
        for (const qlr::AAB& q : w.queries) {
            int count = 0;
            const BoostBox box(BoostPoint(q.min.x, q.min.y), BoostPoint(q.max.x, q.max.y));
            tree.query(bgi::intersects(box), boost::iterators::make_function_output_iterator([&](const BoostEntry&) { ++count; }));
            found += count;
            if (counts.size() < w.queries.size())
                counts.push_back(count);
        }
        if (counts.size() == w.queries.size()) {
            CheckCounts("boost", which, counts);
            counts.push_back(0);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
    state.counters["found_per_query"] =
        static_cast<double>(found) / static_cast<double>(state.iterations() * kQueries);
    state.SetLabel(std::to_string(w.objects.size()) + " objects");
}

BENCHMARK(BM_ObjectIndexBoxes_Quellar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectIndexBoxes_BoostRTree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

constexpr int kMovers = 2000;
constexpr int kCycleFrames = 360;
constexpr int kFrameQueries = 100;
// The re-filing rule: an indexed point further than 8 units away (squared
// 3-D distance above 64) is looked at again.
constexpr float kRefileDistanceSq = 64.0f;

struct MoverQuery {
    bool sphere;
    int mover;  // the object it is centred on
    float size; // radius or half size
};

// Every object's point in every frame of the cycle, frame by frame.
struct Movers {
    std::vector<qlr::Vector3> points;
    std::vector<MoverQuery> queries;

    const qlr::Vector3* Frame(int frame) const
    {
        return points.data() + static_cast<std::size_t>(frame % kCycleFrames) * kMovers;
    }
};

const Movers& MoversOf()
{
    static const Movers movers = [] {
        const World& w = WorldOf(0);
        Movers m;
        std::mt19937 random(2000u);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        struct Circle {
            qlr::Vector3 centre;
            float radius, turns, phase;
        };
        std::vector<Circle> circles;
        for (int i = 0; i < kMovers; ++i) {
            Circle c;
            if (i % 10 == 9) {
                c.centre = qlr::Vector3(5000.0f + unit(random) * (kWorldSize - 10000.0f),
                                        5000.0f + unit(random) * (kWorldSize - 10000.0f), 0.0f);
            } else {
                const qlr::AAB& island = w.islands[static_cast<std::size_t>(i) % w.islands.size()];
                c.centre =
                    qlr::Vector3(island.min.x + unit(random) * (island.max.x - island.min.x),
                                 island.min.y + unit(random) * (island.max.y - island.min.y), unit(random) * 500.0f);
            }
            c.turns = static_cast<float>(1 + i % 3);
            const float speed = 0.5f + unit(random) * 19.5f;
            c.radius = speed * static_cast<float>(kCycleFrames) / (6.2831853f * c.turns);
            c.phase = unit(random) * 6.2831853f;
            circles.push_back(c);
        }
        m.points.resize(static_cast<std::size_t>(kCycleFrames) * kMovers);
        for (int f = 0; f < kCycleFrames; ++f)
            for (int i = 0; i < kMovers; ++i) {
                const Circle& c = circles[static_cast<std::size_t>(i)];
                const float a = c.phase + 6.2831853f * c.turns * static_cast<float>(f) / kCycleFrames;
                m.points[static_cast<std::size_t>(f) * kMovers + static_cast<std::size_t>(i)] =
                    c.centre + qlr::Vector3(c.radius * std::cos(a), c.radius * std::sin(a), 0.0f);
            }
        for (int q = 0; q < kFrameQueries; ++q)
            m.queries.push_back({q % 2 == 0, (q * 19) % kMovers, 500.0f + unit(random) * 2500.0f});
        return m;
    }();
    return movers;
}

float DistanceSq(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const qlr::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The moving world's query counts, frame by frame, as the longest run so
// far found them: every run must find the same over the frames it ran.
void CheckFrameCounts(const char* side, const std::vector<int>& counts)
{
    static std::vector<int> expected;
    const std::size_t n = std::min(expected.size(), counts.size());
    for (std::size_t i = 0; i < n; ++i)
        if (counts[i] != expected[i]) {
            std::fprintf(stderr,
                         "bench_objectindex: %s counts %d objects in query %zu of the moving world, the other "
                         "side %d\n",
                         side, counts[i], i, expected[i]);
            std::exit(1);
        }
    if (counts.size() > expected.size())
        expected = counts;
}

// Counts the objects of the visited cells whose indexed points lie in a
// sphere or a ground box.
class IndexedPointCounter : public QueryVisitor {
public:
    IndexedPointCounter(const std::vector<qlr::Vector3>& indexed, const MoverQuery& query,
                        const qlr::Vector3& centre)
        : m_indexed(indexed), m_query(query), m_centre(centre)
    {
    }

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&) override
    {
        const float r = m_query.size;
        int n = 0;
        if (m_query.sphere) {
            const float r2 = r * r;
            for (const ObjectListEntry& e : cell.GetObjects())
                n += DistanceSq(m_indexed[e.serial], m_centre) <= r2;
        } else {
            const float x0 = m_centre.x - r, x1 = m_centre.x + r, y0 = m_centre.y - r, y1 = m_centre.y + r;
            for (const ObjectListEntry& e : cell.GetObjects()) {
                const qlr::Vector3& p = m_indexed[e.serial];
                n += (p.x >= x0) & (p.x <= x1) & (p.y >= y0) & (p.y <= y1);
            }
        }
        count += n;
        return true;
    }

    int count = 0;

private:
    const std::vector<qlr::Vector3>& m_indexed;
    const MoverQuery& m_query;
    qlr::Vector3 m_centre;
};

// Files object `id` in the cell that holds its point.
void FileAt(ObjectIndex& index, std::uint32_t id, const qlr::Vector3& p)
{
    CellLocator locator;
    index.Query(qlr::AAB(p, p), &locator);
    if (ObjectIndexCell* cell = locator.GetResult(0))
        cell->GetObjects().Insert(ObjectListEntry{id, nullptr, p.x, p.y, p.x, p.y});
}

void BM_ObjectIndexRefile_Quellar(benchmark::State& state)
{
    const World& w = WorldOf(0);
    const Movers& m = MoversOf();
    ObjectIndex index;
    index.Build(Box2(0, 0, kWorldSize, kWorldSize), w.islands, ObjectIndex::kWorldCellSize,
                ObjectIndex::kRefinementCellSize);
    std::vector<qlr::Vector3> indexed(m.Frame(0), m.Frame(0) + kMovers);
    for (std::uint32_t i = 0; i < kMovers; ++i)
        FileAt(index, i, indexed[i]);
    std::vector<int> counts;
    std::int64_t refiled = 0;
    int frame = 0;
    for (auto _ : state) {
        const qlr::Vector3* now = m.Frame(++frame);
        index.GetLock().Lock();
        for (std::uint32_t i = 0; i < kMovers; ++i) {
            const qlr::Vector3& p = now[i];
            qlr::Vector3& at = indexed[i];
            if (DistanceSq(p, at) <= kRefileDistanceSq)
                continue;
            CellLocator locator;
            index.Query(qlr::AAB(at, at), &locator);
            ObjectIndexCell* cell = locator.GetResult(0);
            const qlr::Vector2& lo = locator.GetMin();
            const qlr::Vector2& hi = locator.GetMax();
            if (cell && p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y) {
                at = p;
                continue;
            }
            if (cell)
                cell->GetObjects().Remove(ObjectListEntry{i, nullptr});
            FileAt(index, i, p);
            at = p;
            ++refiled;
        }
        index.GetLock().Unlock();
        for (const MoverQuery& q : m.queries) {
            const qlr::Vector3& c = now[q.mover];
            IndexedPointCounter counter(indexed, q, c);
            index.Query(qlr::AAB(c.x - q.size, c.y - q.size, 0.0f, c.x + q.size, c.y + q.size, 0.0f), &counter);
            if (counts.size() < static_cast<std::size_t>(kCycleFrames) * kFrameQueries)
                counts.push_back(counter.count);
        }
    }
    CheckFrameCounts("ours", counts);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["refiled_per_frame"] =
        static_cast<double>(refiled) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

using MoverPoint = bg::model::point<float, 2, bg::cs::cartesian>;
// The ground point, its height and the object.
using MoverEntry = std::tuple<MoverPoint, float, std::uint32_t>;
// Entries are the same object when their objects are (one entry each).
struct SameMover {
    bool operator()(const MoverEntry& a, const MoverEntry& b) const { return std::get<2>(a) == std::get<2>(b); }
};
using MoverTree = bgi::rtree<MoverEntry, bgi::rstar<16>, bgi::indexable<MoverEntry>, SameMover>;

MoverEntry EntryOf(const qlr::Vector3& p, std::uint32_t id)
{
    return MoverEntry(MoverPoint(p.x, p.y), p.z, id);
}

void BM_ObjectIndexRefile_BoostRTree(benchmark::State& state)
{
    const Movers& m = MoversOf();
    std::vector<qlr::Vector3> indexed(m.Frame(0), m.Frame(0) + kMovers);
    std::vector<MoverEntry> entries;
    for (std::uint32_t i = 0; i < kMovers; ++i)
        entries.push_back(EntryOf(indexed[i], i));
    MoverTree tree(entries.begin(), entries.end());
    std::vector<int> counts;
    int frame = 0;
    for (auto _ : state) {
        const qlr::Vector3* now = m.Frame(++frame);
        for (std::uint32_t i = 0; i < kMovers; ++i) {
            const qlr::Vector3& p = now[i];
            qlr::Vector3& at = indexed[i];
            if (DistanceSq(p, at) <= kRefileDistanceSq)
                continue;
            tree.remove(EntryOf(at, i));
            tree.insert(EntryOf(p, i));
            at = p;
        }
        for (const MoverQuery& q : m.queries) {
            const qlr::Vector3& c = now[q.mover];
            const float r = q.size;
            const BoostBox box(BoostPoint(c.x - r, c.y - r), BoostPoint(c.x + r, c.y + r));
            int count = 0;
            if (q.sphere) {
                const float r2 = r * r;
                tree.query(bgi::intersects(box),
                           boost::iterators::make_function_output_iterator([&](const MoverEntry& e) {
                               const MoverPoint& g = std::get<0>(e);
                               const float dx = g.get<0>() - c.x, dy = g.get<1>() - c.y, dz = std::get<1>(e) - c.z;
                               count += dx * dx + dy * dy + dz * dz <= r2;
                           }));
            } else {
                tree.query(bgi::intersects(box),
                           boost::iterators::make_function_output_iterator([&](const MoverEntry&) { ++count; }));
            }
            if (counts.size() < static_cast<std::size_t>(kCycleFrames) * kFrameQueries)
                counts.push_back(count);
        }
    }
    CheckFrameCounts("boost", counts);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_ObjectIndexRefile_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectIndexRefile_BoostRTree)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The graph file of the load benchmarks, written once into a folder of its
// own under the system's temporary folder (removed at exit).
struct GraphLoadFile {
    std::filesystem::path folder;
    std::string path;
    std::size_t size = 0;

    GraphLoadFile()
    {
        folder = std::filesystem::temp_directory_path() / ("bench_navgraph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "load.navgraph").string();
        GridGraph grid;
        grid.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(8192, 4096, 100)), 2048, 1024, 4, 4, 2, 2, 0x01);
        for (int i = 0; i < grid.GetCellCount(); i += 7)
            grid.SetCellFlags(i, (i % 3) ? 0x08 : 0x02);
        QuadTreeGraph quad;
        quad.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(4096, 4096, 100)), 4.0f, 1);
        auto* root = new QuadNode(false, 0x01);
        for (int q = 0; q < 4; ++q)
            root->children[q] = new QuadNode(true, static_cast<std::uint8_t>(1u << q));
        quad.GetNodeTree()->SetRoot(root);
        for (unsigned tile = 0; tile < quad.GetTileCount(); ++tile) {
            std::vector<std::pair<int, int>> pairs;
            std::vector<std::vector<int>> reach;
            int mid[4];
            quad.TileEdgeMidpoints(static_cast<int>(tile), mid);
            for (int side = 0; side < 4; ++side)
                for (int step = 0; step < 2; ++step) {
                    const int gate = quad.Neighbour(mid[side], step ? 2 : 6);
                    pairs.emplace_back(gate, quad.Neighbour4(gate, side));
                    reach.push_back({mid[(side + 1) % 4]});
                }
            quad.BuildTileGates(pairs, reach, *quad.GetGateEntry(0, tile));
        }
        for (std::uint32_t key = 0; key < 256; ++key) {
            RoadEntry& road = quad.GetRoads()[key * 3];
            road.key = key * 3;
            road.nodes = {static_cast<int>(key), static_cast<int>(key) + 1024};
            road.bits.Resize(24);
        }
        qlr::MemoryBuffer buffer;
        {
            qlr::CMemoryOutputStream stream(&buffer);
            NavGraphFile::Write(stream, {{&grid, &quad}});
        }
        size = buffer.GetSize();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(buffer.GetData(), 1, size, f) != size) {
            std::fprintf(stderr, "bench_objectindex: cannot write %s\n", path.c_str());
            std::exit(1);
        }
        std::fclose(f);
    }
    ~GraphLoadFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const GraphLoadFile& LoadFile()
{
    static const GraphLoadFile file;
    return file;
}

// The whole file into the buffer.
void ReadWhole(const GraphLoadFile& file, std::vector<std::uint8_t>& into)
{
    into.resize(file.size);
    FILE* f = std::fopen(file.path.c_str(), "rb");
    if (!f || std::fread(into.data(), 1, file.size, f) != file.size) {
        std::fprintf(stderr, "bench_objectindex: cannot read %s\n", file.path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

void BM_GraphFileLoad_Quellar(benchmark::State& state)
{
    const GraphLoadFile& file = LoadFile();
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        ReadWhole(file, bytes);
        qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        NavGraphFile::Loaded loaded;
        if (!NavGraphFile::Load(stream, nullptr, loaded) || loaded.discarded != 0 || loaded.levels[0].size() != 2) {
            std::fprintf(stderr, "bench_objectindex: the graph file did not load\n");
            std::exit(1);
        }
        benchmark::DoNotOptimize(loaded.levels[0][0].get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size));
}

void BM_GraphFileLoad_FreadMemcpy(benchmark::State& state)
{
    const GraphLoadFile& file = LoadFile();
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> copy(file.size);
    for (auto _ : state) {
        ReadWhole(file, bytes);
        std::memcpy(copy.data(), bytes.data(), file.size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size));
}

BENCHMARK(BM_GraphFileLoad_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphFileLoad_FreadMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    for (int i = 0; i < 2; ++i) {
        char label[96];
        char ours[64];
        char peer[64];
        std::snprintf(label, sizeof label, "box queries over %d objects (per query)", kObjectCounts[i]);
        std::snprintf(ours, sizeof ours, "BM_ObjectIndexBoxes_Quellar/%d", i);
        std::snprintf(peer, sizeof peer, "BM_ObjectIndexBoxes_BoostRTree/%d", i);
        pairs.push_back({label, ours, peer, 1.0});
    }
    pairs.push_back({"re-filing 2000 moving objects and 100 queries (per frame)", "BM_ObjectIndexRefile_Quellar",
                     "BM_ObjectIndexRefile_BoostRTree", 1.0});
    // Items of the graph file loads are bytes.
    pairs.push_back({"graph file load (per byte)", "BM_GraphFileLoad_Quellar", "BM_GraphFileLoad_FreadMemcpy", 2.0});
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
