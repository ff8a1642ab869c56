// The world's entity indexes against std::unordered_map: FindEntityByID
// and FindNamedEntity (both on the engine hash map) over 10,000 entities; and the frame cost of moving 1,000 entities in
// three-level hierarchies (SetOrigin on every entity, then Update from each
// root), against a budget of 2 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "../tests/world/plain_world.h"

using namespace qlr;

namespace {

constexpr uint kEntities = 10000;

struct Scene {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    EntityClass* cls = new EntityClass(context, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
    PlainWorld* world = new PlainWorld();
    std::vector<Entity*> entities;
    std::vector<std::string> names;
    std::vector<uint> ids;
    std::unordered_map<uint, Entity*> byID;
    std::unordered_map<std::string_view, Entity*> byName;

    Scene()
    {
        ScriptContext::m_pCurrent = context;
        world->SetCurrent();
        names.reserve(kEntities);
        for (uint i = 0; i < kEntities; ++i) {
            auto* e = static_cast<Entity*>(cls->New(nullptr));
            // Identifiers spread over a wider range, in a scrambled order.
            const uint id = 1 + (i * 7919u) % 1000003u;
            e->SetID(id);
            names.push_back("entity_" + std::to_string(i * 31u));
            entities.push_back(e);
            ids.push_back(id);
        }
        for (uint i = 0; i < kEntities; ++i) {
            world->InsertNamedEntity(CStr(names[i].c_str()), entities[i]);
            byID[ids[i]] = entities[i];
            byName[names[i]] = entities[i];
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_FindByID_engine(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        for (uint id : s.ids)
            benchmark::DoNotOptimize(s.world->FindEntityByID(id));
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FindByID_std(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        for (uint id : s.ids)
            benchmark::DoNotOptimize(s.byID.find(id)->second);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FindNamed_engine(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        for (const std::string& name : s.names)
            benchmark::DoNotOptimize(s.world->FindNamedEntity(CStr(name.c_str())));
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FindNamed_std(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        for (const std::string& name : s.names)
            benchmark::DoNotOptimize(s.byName.find(std::string_view(name.c_str()))->second);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// 1,000 entities: 333 roots with a child each and a grandchild under that,
// and one root more. Every frame moves every entity and updates the roots.
void BM_Frame(benchmark::State& state)
{
    Scene& s = GetScene();
    std::vector<Entity*> all(s.entities.begin(), s.entities.begin() + 1000);
    std::vector<Entity*> roots;
    for (uint i = 0; i + 2 < 999; i += 3) {
        all[i]->AddChild(all[i + 1], 0);
        all[i + 1]->AddChild(all[i + 2], 0);
        roots.push_back(all[i]);
    }
    roots.push_back(all[999]);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        for (uint i = 0; i < all.size(); ++i)
            all[i]->SetOrigin(t + static_cast<float>(i % 7), static_cast<float>(i), 0.5f * t);
        for (Entity* root : roots)
            benchmark::DoNotOptimize(root->Update());
    }
    for (Entity* e : all)
        e->RemoveFromHierarchy();
}

BENCHMARK(BM_FindByID_engine);
BENCHMARK(BM_FindByID_std);
BENCHMARK(BM_FindNamed_engine);
BENCHMARK(BM_FindNamed_std);
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"FindEntityByID, 10,000 entities, engine / std::unordered_map", "BM_FindByID_engine", "BM_FindByID_std",
         1.0},
        {"FindNamedEntity, 10,000 entities, engine / std::unordered_map", "BM_FindNamed_engine", "BM_FindNamed_std"},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    auto frame = reporter.times.find("BM_Frame");
    if (frame != reporter.times.end()) {
        // The frame benchmark counts no items: its time is per iteration, in
        // the benchmark's unit (milliseconds).
        std::printf("SetOrigin + Update of 1,000 entities in three-level hierarchies: %.3f ms per frame "
                    "(target <= 2 ms: %s)\n",
                    frame->second, frame->second <= 2.0 ? "met" : "not met");
    }
    benchmark::Shutdown();
    return 0;
}
