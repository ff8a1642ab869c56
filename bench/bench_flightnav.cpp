// The flight navigation's geometry against plain Bullet.
//
// Segment casts over a height grid: a world of 65536 x 32768 units carries
// a height grid of 512-unit cells (scale 160), filed in the AI's object
// index (16000-unit cells, so that a cast walks several) through the
// navigation shape registry; the heights are rolling islands and sea. (A
// segment that leaves a grid gets no hit from it, so one grid over the
// whole world keeps the two sides' surfaces alike.) Each
// side casts the same 4000 segments and counts the hits: half of them
// probes of flying units (from 200 to 2500 high, 1500 to 6000 long, some
// diving), half vertical height queries from 4000 down to -4000. Ours is
// NavShapeRegistry::IntersectSegment; the peer is Bullet's
// btHeightfieldTerrainShape over the same heights (one vertex per cell
// centre, the whole world in one field) in a collision world, asked with
// rayTest and a closest-hit callback. The two surfaces share their vertices
// but not their triangles (ours are four a cell round its centre, Bullet's
// two a quad), so the counts may differ by a few hits; a smoke run fails
// when they differ by more than one in fifty. Prints our time per segment /
// the peer's (aim <= 1.0). Pin it to cores of its own (taskset -c N) on a
// shared machine.
//
// Each comparison is one function that adds its benchmarks' pairs to the
// list main hands it.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "bench_bare_bullet.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "AILib/NavShapeRegistry.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinding/HeightGrid.h"

namespace {

// ---- segment casts over height grids

constexpr int kColumns = 128;
constexpr int kRows = 64;
constexpr float kCell = 512.0f;
constexpr float kScale = 160.0f;
constexpr int kSegments = 4000;

// The value of cell (c, r) of the whole world: islands up to 9 steps
// (1440) over a sea 2 steps deep.
int CellValue(int c, int r)
{
    const double wave = std::sin(c * 0.11) * std::cos(r * 0.17) + 0.5 * std::sin(c * 0.031 + r * 0.053);
    const int value = static_cast<int>(std::lround(wave * 7.0));
    return std::max(value, -2);
}

struct Segment {
    qlr::Vector3 from, to;
};

struct CastWorld {
    ObjectIndex index;
    std::unique_ptr<NavShapeRegistry> registry;
    std::vector<float> heights;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<benchscene::BareBulletWorld> peer;
    std::vector<Segment> segments;

    CastWorld()
    {
        // Cell (c, r) of the world is centred on (512 c, 512 r).
        const qlr::AAB world(-kCell, -kCell, -4000.0f, kColumns * kCell, kRows * kCell, 4000.0f);
        index.Build(world, {}, ObjectIndex::kWorldCellSize, ObjectIndex::kRefinementCellSize);
        registry = std::make_unique<NavShapeRegistry>(&index);
        // The grid's box snaps out by half a cell, so the box from centre
        // (0, 0) to centre (512 (columns - 1), 512 (rows - 1)) gives the
        // world's cells.
        auto grid = std::make_unique<HeightGrid>(
            qlr::AAB(0.0f, 0.0f, 0.0f, (kColumns - 1) * kCell, (kRows - 1) * kCell, 0.0f), kCell, kScale);
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetColumns(); ++c)
                grid->SetCell(c, r, static_cast<std::int8_t>(CellValue(c, r)));
        registry->Add(std::move(grid));
        heights.resize(static_cast<std::size_t>(kColumns) * kRows);
        float lo = 0.0f, hi = 0.0f;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const float h = static_cast<float>(CellValue(c, r)) * kScale;
                heights[static_cast<std::size_t>(r) * kColumns + c] = h;
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        peer = std::make_unique<benchscene::BareBulletWorld>(&config, 0.0f);
        auto* field = new btHeightfieldTerrainShape(kColumns, kRows, heights.data(), 1.0f, lo, hi, 2, PHY_FLOAT, false);
        field->setLocalScaling(btVector3(kCell, kCell, 1.0f));
        btCollisionObject* object = peer->AddStatic(field, btCollisionObject::CF_STATIC_OBJECT);
        // The field is centred on its box: vertex (0, 0) at the origin.
        object->setWorldTransform(btTransform(btMatrix3x3::getIdentity(),
                                              btVector3((kColumns - 1) * kCell / 2.0f, (kRows - 1) * kCell / 2.0f,
                                                        (lo + hi) / 2.0f)));
        peer->World()->updateAabbs();

        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(2000.0f, (kColumns - 1) * kCell - 2000.0f);
        std::uniform_real_distribution<float> y(2000.0f, (kRows - 1) * kCell - 2000.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kSegments; ++i) {
            const qlr::Vector3 start(x(random), y(random), 0.0f);
            if (i % 2) {
                segments.push_back({qlr::Vector3(start.x, start.y, 4000.0f), qlr::Vector3(start.x, start.y, -4000.0f)});
                continue;
            }
            const float angle = unit(random) * 6.2831853f;
            const float length = 1500.0f + 4500.0f * unit(random);
            const float height = 200.0f + 2300.0f * unit(random);
            const float dive = unit(random) < 0.3f ? height * unit(random) : 0.0f;
            segments.push_back({qlr::Vector3(start.x, start.y, height),
                                qlr::Vector3(start.x + std::cos(angle) * length, start.y + std::sin(angle) * length,
                                             height - dive)});
        }
    }

    int CastOurs()
    {
        int hits = 0;
        for (const Segment& s : segments)
            hits += registry->IntersectSegment(s.from, s.to).IsHit() ? 1 : 0;
        return hits;
    }

    int CastPeer()
    {
        int hits = 0;
        for (const Segment& s : segments) {
            const btVector3 a(s.from.x, s.from.y, s.from.z), b(s.to.x, s.to.y, s.to.z);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            peer->World()->rayTest(a, b, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        return hits;
    }
};

CastWorld& Casts()
{
    static CastWorld world;
    return world;
}

void BM_HeightGridCasts_Registry(benchmark::State& state)
{
    CastWorld& world = Casts();
    int hits = 0;
    for (auto _ : state) {
        hits = world.CastOurs();
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["hits"] = hits;
}

void BM_HeightGridCasts_BulletHeightfield(benchmark::State& state)
{
    CastWorld& world = Casts();
    int hits = 0;
    for (auto _ : state) {
        hits = world.CastPeer();
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["hits"] = hits;
}

BENCHMARK(BM_HeightGridCasts_Registry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeightGridCasts_BulletHeightfield)->Unit(benchmark::kMicrosecond);

// Both sides see nearly the same surface.
bool CheckCasts()
{
    CastWorld& world = Casts();
    const int ours = world.CastOurs();
    const int peer = world.CastPeer();
    std::printf("segment casts: %d of %d hit the grids, %d the Bullet field\n", ours, kSegments, peer);
    if (std::abs(ours - peer) * 50 > kSegments) {
        std::fprintf(stderr, "the two sides disagree: %d and %d hits\n", ours, peer);
        return false;
    }
    return true;
}

bool AddRegistryPairs(std::vector<RatioPair>& pairs)
{
    pairs.push_back({"registry segment casts over height grids / Bullet height field rayTest (per segment)",
                     "BM_HeightGridCasts_Registry", "BM_HeightGridCasts_BulletHeightfield", 1.0});
    return CheckCasts();
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    if (!AddRegistryPairs(pairs))
        return 1;
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
