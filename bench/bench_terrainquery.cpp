// The height and the plane under a point on a 1025 x 1025 terrain against a
// vertical ray test on Bullet's btHeightfieldTerrainShape over the same
// heights (the closest hit of rayTestSingle), 100,000 points each pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_common.h"
#include "bench_terrainfield.h"
#include "terrain/qlr_terrain.h"

using namespace qlr;

namespace {

constexpr int kQuads = TerrainBenchField::kQuads;
constexpr int kQueries = 100000;

struct Scene : TerrainBenchField {
    std::vector<float> xs, ys;

    Scene()
    {
        uint32_t seed = 12345;
        for (int i = 0; i < kQueries; ++i) {
            seed = seed * 1664525u + 1013904223u;
            xs.push_back(static_cast<float>(seed >> 8) / 16777216.0f * (kQuads - 0.01f));
            seed = seed * 1664525u + 1013904223u;
            ys.push_back(static_cast<float>(seed >> 8) / 16777216.0f * (kQuads - 0.01f));
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_Height_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kQueries; ++i) {
            float z = 0.0f;
            s.terrain->GetHeightWC(s.xs[static_cast<size_t>(i)], s.ys[static_cast<size_t>(i)], z);
            sum += z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_Plane_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kQueries; ++i) {
            MPlane plane;
            s.terrain->GetPlaneWC(Vector3(s.xs[static_cast<size_t>(i)], s.ys[static_cast<size_t>(i)], 0.0f), plane);
            sum += plane.dist;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_Ray_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kQueries; ++i) {
            const btVector3 a(s.xs[static_cast<size_t>(i)], s.ys[static_cast<size_t>(i)], s.hi + 1.0f);
            const btVector3 b(s.xs[static_cast<size_t>(i)], s.ys[static_cast<size_t>(i)], s.lo - 1.0f);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), a),
                                            btTransform(btMatrix3x3::getIdentity(), b), &s.object, s.peer,
                                            s.object.getWorldTransform(), callback);
            sum += callback.m_hitPointWorld.z();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_Height_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plane_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ray_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"GetHeightWC, 100,000 points of a 1025 x 1025 terrain / btHeightfieldTerrainShape vertical rays",
         "BM_Height_ours", "BM_Ray_bullet", 0.1},
        {"GetPlaneWC, 100,000 points of a 1025 x 1025 terrain / btHeightfieldTerrainShape vertical rays",
         "BM_Plane_ours", "BM_Ray_bullet", 0.1},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
