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
// The collision monitor's full sweep: 500 moving agents, every one marked
// moved, passes run until the set is clean (each agent tested against every
// other of its class within 1600), against a btDbvtBroadphase finding the
// overlapping pairs of the same agents' spheres (radius 800, so that two
// agents within 1600 of one another overlap) after every agent moved. Both
// sides move the same agents by the same step before each sweep. Prints our
// time per agent / the peer's (aim <= 1.0).
//
// Each comparison is one function that adds its benchmarks' pairs to the
// list main hands it.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "bench_bare_bullet.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/CollisionRecord.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinding/AITuningRecord.h"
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

// ---- the collision monitor's sweep

constexpr int kAgents = 500;
constexpr float kSide = 16000.0f;
constexpr float kStep = 0.2f;

struct Mover {
    qlr::Vector3 position;
    qlr::Vector3 velocity;
    void Step()
    {
        position = position + velocity * kStep;
        for (float* c : {&position.x, &position.y}) {
            if (*c < 0.0f)
                *c += kSide;
            if (*c >= kSide)
                *c -= kSide;
        }
    }
};

std::vector<Mover> MakeMovers()
{
    std::mt19937 random(169);
    std::uniform_real_distribution<float> across(0.0f, kSide);
    std::uniform_real_distribution<float> up(100.0f, 1100.0f);
    std::uniform_real_distribution<float> speed(-120.0f, 120.0f);
    std::vector<Mover> movers(kAgents);
    for (Mover& m : movers) {
        m.position = qlr::Vector3(across(random), across(random), up(random));
        m.velocity = qlr::Vector3(speed(random), speed(random), speed(random) * 0.1f);
    }
    return movers;
}

struct BodyEntity : tideai::AIEntityFace {
    const Mover* mover = nullptr;
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = mover->position;
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = mover->velocity;
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "agent"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

void BM_MonitorSweep_Quellar(benchmark::State& state)
{
    std::vector<Mover> movers = MakeMovers();
    AITuningRecord info;
    info.movementKind = AITuningRecord::kAir;
    info.radius = 40.0f;
    info.verticalExtent = 40.0f;
    std::vector<BodyEntity> entities(kAgents);
    std::vector<std::unique_ptr<Object>> objects;
    tideai::CollisionMonitor monitor(nullptr);
    for (int i = 0; i < kAgents; ++i) {
        entities[static_cast<std::size_t>(i)].mover = &movers[static_cast<std::size_t>(i)];
        auto object = std::make_unique<Object>(1, &entities[static_cast<std::size_t>(i)]);
        object->SetNavigationProfile(&info);
        object->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
        monitor.AddRecord(object->GetCollisionRecord());
        objects.push_back(std::move(object));
    }
    std::int64_t warnings = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            movers[i].Step();
            objects[i]->RefreshSnapshot();
            objects[i]->GetCollisionRecord()->moved = true;
        }
        monitor.MarkDirty();
        while (monitor.GetMembers().IsDirty())
            monitor.Run();
        for (const auto& object : objects)
            warnings += object->GetAvoidanceState().GetCollision().IsSet() ? 1 : 0;
    }
    benchmark::DoNotOptimize(warnings);
    state.SetItemsProcessed(state.iterations() * kAgents);
    for (const auto& object : objects)
        object->GetAvoidanceState().Release();
}

void BM_MonitorSweep_Bullet(benchmark::State& state)
{
    std::vector<Mover> movers = MakeMovers();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    const btVector3 reach(800.0f, 800.0f, 800.0f);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btBroadphaseProxy*> proxies;
    btSphereShape sphere(800.0f);
    for (int i = 0; i < kAgents; ++i) {
        const qlr::Vector3& p = movers[static_cast<std::size_t>(i)].position;
        const btVector3 centre(p.x, p.y, p.z);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&sphere);
        proxies.push_back(broadphase.createProxy(centre - reach, centre + reach, SPHERE_SHAPE_PROXYTYPE,
                                                 object.get(), 1, 1, &dispatcher));
        objects.push_back(std::move(object));
    }
    std::int64_t pairs = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            movers[i].Step();
            const qlr::Vector3& p = movers[i].position;
            const btVector3 centre(p.x, p.y, p.z);
            broadphase.setAabb(proxies[i], centre - reach, centre + reach, &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        pairs += broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    }
    benchmark::DoNotOptimize(pairs);
    state.SetItemsProcessed(state.iterations() * kAgents);
    for (btBroadphaseProxy* proxy : proxies)
        broadphase.destroyProxy(proxy, &dispatcher);
}

BENCHMARK(BM_MonitorSweep_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonitorSweep_Bullet)->Unit(benchmark::kMicrosecond);

void AddMonitorPairs(std::vector<RatioPair>& pairs)
{
    pairs.push_back({"collision monitor sweep, 500 agents / btDbvtBroadphase pairs of the same spheres (per agent)",
                     "BM_MonitorSweep_Quellar", "BM_MonitorSweep_Bullet", 1.0});
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    if (!AddRegistryPairs(pairs))
        return 1;
    AddMonitorPairs(pairs);
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
