// The flight navigation against plain Bullet.
//
// The collision monitor's full sweep: 500 moving agents, every one marked
// moved, passes run until the set is clean (each agent tested against every
// other of its class within 1600), against a btDbvtBroadphase finding the
// overlapping pairs of the same agents' spheres (radius 800, so that two
// agents within 1600 of one another overlap) after every agent moved.
// Both sides move the same agents by the same step before each sweep.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "AILib/CollisionMonitor.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/AIEntityFace.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "bench_common.h"

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    pairs.push_back({"collision monitor sweep, 500 agents (us per agent)", "BM_MonitorSweep_Quellar",
                     "BM_MonitorSweep_Bullet", 1.0});
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
