// The world's line traces and box queries over 10,000 static entity boxes
// against Bullet's btDbvt ray and box tests on the same boxes: 100,000
// segments (TraceLine gathering the solid entities each segment meets;
// btDbvt::rayTest reporting each box it meets) and 100,000 box queries
// (QueryEntitiesByAABB; btDbvt::collideTV), in segments or boxes per second.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "bench_crates.h"
#include "common/qlr_staticbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr uint kBoxes = 10000;
constexpr uint kSegments = 100000;
const AAB kBounds(0, 0, 0, 4096, 4096, 256);

unsigned g_Seed = 12345;
float Next() { return benchcrates::NextUnit(g_Seed); }

// Deterministic boxes, segments and query boxes shared by both sides.
struct Input {
    std::vector<AAB> boxes;
    std::vector<Vector3> from, to;
    std::vector<AAB> queries;
    Input()
    {
        for (uint i = 0; i < kBoxes; ++i) {
            const Vector3 c(64 + Next() * 3968, 64 + Next() * 3968, 32 + Next() * 192);
            const float h = 4 + Next() * 12;
            boxes.push_back(AAB(c - Vector3(h, h, h), c + Vector3(h, h, h)));
        }
        for (uint i = 0; i < kSegments; ++i) {
            const Vector3 a(Next() * 4096, Next() * 4096, 16 + Next() * 224);
            const Vector3 d(Next() * 256 - 128, Next() * 256 - 128, Next() * 64 - 32);
            from.push_back(a);
            to.push_back(a + d);
            const Vector3 c(Next() * 4096, Next() * 4096, Next() * 256);
            queries.push_back(AAB(c - Vector3(24, 24, 24), c + Vector3(24, 24, 24)));
        }
    }
};

const Input& GetInput()
{
    static Input input;
    return input;
}

struct Scene {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    benchcrates::CrateClass* crates = new benchcrates::CrateClass(context);
    World* world = new World();
    Scene()
    {
        ScriptContext::m_pCurrent = context;
        world->Create(CStr("bench"), kBounds, Vector3(128, 128, 128), 0xFFFFFF, nullptr, 0, false);
        world->SetCurrent();
        for (const AAB& b : GetInput().boxes)
            crates->Place(b);
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

class CountGathered : public EntityTraceFilter {
public:
    bool Filter(Entity*) override
    {
        ++found;
        return false;
    }
    uint found = 0;
};

class CountEntities : public EntityIterator {
public:
    bool OnEntity(Entity*) override
    {
        ++found;
        return true;
    }
    uint found = 0;
};

void BM_LineTraces_world(benchmark::State& state)
{
    Scene& s = GetScene();
    const Input& in = GetInput();
    for (auto _ : state) {
        CountGathered filter;
        for (uint i = 0; i < kSegments; ++i)
            s.world->TraceLine(nullptr, in.from[i], in.to[i], TRACE_ENTS, &filter, nullptr, 0);
        benchmark::DoNotOptimize(filter.found);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_BoxQueries_world(benchmark::State& state)
{
    Scene& s = GetScene();
    const Input& in = GetInput();
    for (auto _ : state) {
        CountEntities count;
        for (uint i = 0; i < kSegments; ++i)
            s.world->QueryEntitiesByAABB(nullptr, in.queries[i], &count, 3);
        benchmark::DoNotOptimize(count.found);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

struct Tree {
    btDbvt dbvt;
    Tree()
    {
        const Input& in = GetInput();
        for (uint i = 0; i < kBoxes; ++i)
            dbvt.insert(btDbvtVolume::FromMM(Bt(in.boxes[i].min), Bt(in.boxes[i].max)), nullptr);
        dbvt.optimizeTopDown();
    }
};

Tree& GetTree()
{
    static Tree tree;
    return tree;
}

struct CountLeaves : btDbvt::ICollide {
    uint found = 0;
    void Process(const btDbvtNode*) override { ++found; }
};

void BM_LineTraces_bullet(benchmark::State& state)
{
    Tree& t = GetTree();
    const Input& in = GetInput();
    for (auto _ : state) {
        CountLeaves count;
        for (uint i = 0; i < kSegments; ++i)
            btDbvt::rayTest(t.dbvt.m_root, Bt(in.from[i]), Bt(in.to[i]), count);
        benchmark::DoNotOptimize(count.found);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_BoxQueries_bullet(benchmark::State& state)
{
    Tree& t = GetTree();
    const Input& in = GetInput();
    for (auto _ : state) {
        CountLeaves count;
        for (uint i = 0; i < kSegments; ++i)
            t.dbvt.collideTV(t.dbvt.m_root, btDbvtVolume::FromMM(Bt(in.queries[i].min), Bt(in.queries[i].max)),
                             count);
        benchmark::DoNotOptimize(count.found);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

BENCHMARK(BM_LineTraces_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTraces_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueries_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueries_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"100,000 line traces over 10,000 entity boxes, World::TraceLine / btDbvt::rayTest", "BM_LineTraces_world",
         "BM_LineTraces_bullet"},
        {"100,000 box queries over 10,000 entity boxes, World::QueryEntitiesByAABB / btDbvt::collideTV",
         "BM_BoxQueries_world", "BM_BoxQueries_bullet"},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
