// The partitioned world's entity links against Bullet's btDbvtBroadphase:
// 10,000 boxes linked, then each frame every box moves and is relinked, and
// 100 box queries collect what lies in them (the world by its leaves'
// lists, stamped so that each entity counts once; Bullet by its tree). And
// World::Play with 1,000 entities that receive EOnFrame and ticks, against
// a budget of 2 ms per frame.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr uint kBoxes = 10000;
constexpr uint kQueries = 100;
const AAB kBounds(0, 0, 0, 4096, 4096, 256);

// Deterministic boxes, motions and query boxes shared by both sides.
struct Motion {
    std::vector<AAB> boxes;
    std::vector<Vector3> steps;
    std::vector<AAB> queries;
    Motion()
    {
        uint seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (uint i = 0; i < kBoxes; ++i) {
            const Vector3 c(64 + next() * 3968, 64 + next() * 3968, 32 + next() * 192);
            const float h = 4 + next() * 12;
            boxes.push_back(AAB(c - Vector3(h, h, h), c + Vector3(h, h, h)));
            steps.push_back(Vector3(next() * 8 - 4, next() * 8 - 4, 0));
        }
        for (uint i = 0; i < kQueries; ++i) {
            const Vector3 c(128 + next() * 3840, 128 + next() * 3840, 128);
            queries.push_back(AAB(c - Vector3(96, 96, 96), c + Vector3(96, 96, 96)));
        }
    }
    // Moves every box one step, bouncing them back inside the bounds.
    void Step()
    {
        for (uint i = 0; i < kBoxes; ++i) {
            AAB& b = boxes[i];
            for (int k = 0; k < 2; ++k) {
                if (b.min[k] + steps[i][k] < 0 || b.max[k] + steps[i][k] > 4096)
                    steps[i][k] = -steps[i][k];
                b.min[k] += steps[i][k];
                b.max[k] += steps[i][k];
            }
        }
    }
};

struct Scene {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    EntityClass* cls = new EntityClass(context, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
    World* world = new World();
    Scene()
    {
        ScriptContext::m_pCurrent = context;
        world->Create(CStr("bench"), kBounds, Vector3(128, 128, 128), 0xFFFFFF, nullptr, 0, false);
        world->SetCurrent();
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

class Collect : public SceneIterator {
public:
    Collect(uint stamp) : m_iStamp(stamp) {}
    bool OnLeaf(_WNode* node) override
    {
        const DynamicEntityList* list = static_cast<MLeaf*>(node)->dynamics;
        if (!list)
            return true;
        for (uint i = 0; i < list->entities.Count(); ++i)
            found += list->entities[i]->SetTraceCount(m_iStamp);
        return true;
    }
    uint found = 0;

private:
    uint m_iStamp;
};

void BM_LinkMoveQuery_world(benchmark::State& state)
{
    Scene& s = GetScene();
    Motion motion;
    std::vector<Entity*> entities;
    for (uint i = 0; i < kBoxes; ++i) {
        auto* e = static_cast<Entity*>(s.cls->New(nullptr));
        e->SetFlags(TFL_VISIBLE);
        s.world->Link(e, motion.boxes[i]);
        entities.push_back(e);
    }
    for (auto _ : state) {
        motion.Step();
        for (uint i = 0; i < kBoxes; ++i) {
            s.world->Unlink(entities[i], false);
            s.world->Link(entities[i], motion.boxes[i]);
        }
        uint found = 0;
        for (const AAB& q : motion.queries) {
            Collect collect(s.world->GetNextTraceCount());
            s.world->QuerySceneByAABB(nullptr, q, &collect);
            found += collect.found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
    for (Entity* e : entities)
        e->Delete();
    s.world->UnloadEntities();
}

struct CountCallback : btBroadphaseAabbCallback {
    uint found = 0;
    bool process(const btBroadphaseProxy*) override
    {
        ++found;
        return true;
    }
};

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

void BM_LinkMoveQuery_bullet(benchmark::State& state)
{
    Motion motion;
    btDbvtBroadphase broadphase;
    broadphase.m_deferedcollide = true; // no pair bookkeeping: only the tree
    std::vector<btBroadphaseProxy*> proxies;
    for (uint i = 0; i < kBoxes; ++i)
        proxies.push_back(broadphase.createProxy(Bt(motion.boxes[i].min), Bt(motion.boxes[i].max), BOX_SHAPE_PROXYTYPE,
                                                 nullptr, 1, 1, nullptr));
    for (auto _ : state) {
        motion.Step();
        for (uint i = 0; i < kBoxes; ++i)
            broadphase.setAabb(proxies[i], Bt(motion.boxes[i].min), Bt(motion.boxes[i].max), nullptr);
        uint found = 0;
        for (const AAB& q : motion.queries) {
            CountCallback callback;
            broadphase.aabbTest(Bt(q.min), Bt(q.max), callback);
            found += callback.found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

class Ticker : public Entity {
public:
    using Entity::Entity;
    void EOnFrame(Entity*, int) override { ++frames; }
    void EOnTick(Entity*, int) override { ++ticks; }
    uint frames = 0;
    uint ticks = 0;
};

class TickerClass : public EntityClass {
public:
    TickerClass(ScriptModule* module) : EntityClass(module, "Ticker", sizeof(Ticker), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        auto* e = ::new (static_cast<void*>(instance)) Ticker(this, static_cast<const EntitySource*>(data));
        AfterConstruct(e, static_cast<const EntitySource*>(data));
    }
};

void BM_Play(benchmark::State& state)
{
    Scene& s = GetScene();
    TickerClass tickers(s.context);
    s.world->SetCurrent();
    for (uint i = 0; i < 1000; ++i) {
        auto* e = static_cast<Entity*>(tickers.New(nullptr));
        e->SetFlags(TFL_ACTIVE);
        e->SetEventMask(EV_FRAME);
        e->SetTickEx(0.02f + 0.001f * static_cast<float>(i % 50), 0.0f);
    }
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        s.world->Play(1.0 / 60.0, t);
    }
    s.world->SetCurrent();
    s.world->UnloadEntities();
}

BENCHMARK(BM_LinkMoveQuery_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkMoveQuery_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Play)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"Relinking 10,000 moving boxes and 100 box queries, World / btDbvtBroadphase", "BM_LinkMoveQuery_world",
         "BM_LinkMoveQuery_bullet", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    auto play = reporter.times.find("BM_Play");
    if (play != reporter.times.end())
        std::printf("World::Play, 1,000 entities with EOnFrame and ticks: %.3f ms per frame (target <= 2 ms: %s)\n",
                    play->second, play->second <= 2.0 ? "met" : "not met");
    benchmark::Shutdown();
    return 0;
}
