// Local wind: the four-point query against four one-point queries over the
// same 4,096 points with eight active emitters, in points per second.
#include <memory>
#include <vector>

#include "bench_common.h"
#include "../tests/world/plain_world.h"

using namespace qlr;

namespace {

constexpr int kPoints = 4096;

class BenchWorld : public PlainWorld {
public:
    using BaseWorld::PrepareActiveWindEmitters;
};

class Emitter : public WindEmitter {
public:
    explicit Emitter(const WindEmitterDesc& d) : desc(d) {}
    bool GetEmitterDesc(WindEmitterDesc* out) override
    {
        *out = desc;
        return true;
    }
    WindEmitterDesc desc;
};

struct Scene {
    BenchWorld world;
    std::vector<std::unique_ptr<Emitter>> emitters;
    std::vector<SimdMatrix34> blocks;
    std::vector<Vector3> points;
    WindInfo info;
    uint mask = 0;
    Scene()
    {
        for (int i = 0; i < 8; ++i) {
            WindEmitterDesc d;
            d.type = 1 + i % 3;
            d.position = Vector3(float(i * 8 - 32), float((i * 5) % 7) * 6 - 20, 0.0f);
            d.radius = 30.0f;
            d.strength = 4.0f + i;
            d.strength3D = 8.0f;
            d.direction = Vector3(0.6f, 0.8f, 0.0f);
            d.coneAngle = 1.0f;
            emitters.push_back(std::make_unique<Emitter>(d));
            world.AddWindEmitter(emitters.back().get());
        }
        world.PrepareActiveWindEmitters();
        world.WindPrepare(info, 0.5f);
        info.time = 3.7f;
        mask = 0xFFu;
        blocks.resize(kPoints / 4);
        for (int i = 0; i < kPoints; ++i) {
            const Vector3 p(float(i % 64) - 32.0f, float(i / 64) - 32.0f, float(i % 5) - 2.0f);
            points.push_back(p);
            blocks[i / 4].m[0][i % 4] = p.x;
            blocks[i / 4].m[1][i % 4] = p.y;
            blocks[i / 4].m[2][i % 4] = p.z;
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_WindFourLanes(benchmark::State& state)
{
    Scene& s = GetScene();
    SimdMatrix34 out;
    for (auto _ : state) {
        for (const SimdMatrix34& block : s.blocks) {
            benchmark::DoNotOptimize(s.world.GetLocalWindDirVec(s.mask, block, s.info, 0.3f, out, 0));
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_WindOnePoint(benchmark::State& state)
{
    Scene& s = GetScene();
    Vector3 out;
    for (auto _ : state) {
        for (const Vector3& p : s.points) {
            benchmark::DoNotOptimize(s.world.GetLocalWindDir(s.mask, p, s.info, 0.3f, out, 0));
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_WindFourLanes);
BENCHMARK(BM_WindOnePoint);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"Local wind, 4,096 points, 8 emitters, four-point form / one-point form", "BM_WindFourLanes",
         "BM_WindOnePoint"},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
