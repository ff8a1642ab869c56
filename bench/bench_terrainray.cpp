// Rays and boxes against a 1025 x 1025 terrain, against Bullet's
// btHeightfieldTerrainShape over the same heights: 1,000,000 random
// segments of 64 units running down towards the ground (the terrain's sight
// line with its hit point and plane, against the closest hit of
// rayTestSingle), and 100,000 random boxes about the ground (the terrain's
// box test, against the shape's processAllTriangles with the same
// box-triangle test on every triangle it hands out).
//
// Both split each quad on the same diagonal (see bench_terrainfield.h), so
// the boxes touching agree to a box or so; the rays do not quite. The
// terrain hides about 1,050 more of them (631,010 against 629,959), and
// those rays pass over the ground by up to 0.21 without touching it: the
// terrain's walk takes a triangle's plane up to 0.01 past the triangle's
// edges, and on a quad whose two triangles fold steeply along the diagonal
// the plane of one, carried past the diagonal, stands above the other.
// Bullet's triangle test keeps to the triangle. A few grazing rays that
// pass within 0.01 of the surface (on either side) come out one way on one
// side and the other way on the other.
#include <benchmark/benchmark.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_common.h"
#include "bench_terrainfield.h"
#include "math/qlr_intersection.h"
#include "terrain/qlr_terrain.h"

using namespace qlr;

namespace {

constexpr int kQuads = TerrainBenchField::kQuads;
constexpr int kRays = 1000000;
constexpr int kBoxes = 100000;
constexpr float kRayLength = 64.0f;

struct RayScene : TerrainBenchField {
    std::vector<Vector3> from, to;
    std::vector<AAB> boxes;

    RayScene()
    {
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kRays; ++i) {
            // From 1 to 40 units above the ground, down at a slope of 0.1 to 1.
            const float x = 40.0f + next() * (kQuads - 80.0f);
            const float y = 40.0f + next() * (kQuads - 80.0f);
            float ground = 0.0f;
            terrain->GetHeightWC(x, y, ground);
            const float angle = next() * 6.2831853f;
            const Vector3 dir = Vector3(std::cos(angle), std::sin(angle), -(0.1f + 0.9f * next())).Normalized();
            const Vector3 start(x, y, ground + 1.0f + 39.0f * next());
            from.push_back(start);
            to.push_back(start + dir * kRayLength);
        }
        for (int i = 0; i < kBoxes; ++i) {
            // Up to 4 units a side, about the ground: some cross it, some
            // lie wholly above or below.
            const float x = 10.0f + next() * (kQuads - 20.0f);
            const float y = 10.0f + next() * (kQuads - 20.0f);
            float ground = 0.0f;
            terrain->GetHeightWC(x, y, ground);
            const Vector3 size(0.5f + 3.5f * next(), 0.5f + 3.5f * next(), 0.5f + 3.5f * next());
            const Vector3 low(x, y, ground - 12.0f + 24.0f * next());
            boxes.emplace_back(low, low + size);
        }
    }
};

RayScene& GetRayScene()
{
    static RayScene scene;
    return scene;
}

void BM_Rays_ours(benchmark::State& state)
{
    RayScene& s = GetRayScene();
    for (auto _ : state) {
        float sum = 0.0f;
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            IntersectedTriangle result;
            if (s.terrain->IsPointVisibleWC(s.from[static_cast<size_t>(i)], s.to[static_cast<size_t>(i)], result,
                                            TERRINTERS_PLANE) == TERRVIS_HIDDEN) {
                sum += result.point.z + result.plane.normal.z;
                ++hits;
            }
        }
        benchmark::DoNotOptimize(sum);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_Rays_bullet(benchmark::State& state)
{
    RayScene& s = GetRayScene();
    for (auto _ : state) {
        float sum = 0.0f;
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            const Vector3& f = s.from[static_cast<size_t>(i)];
            const Vector3& t = s.to[static_cast<size_t>(i)];
            const btVector3 a(f.x, f.y, f.z);
            const btVector3 b(t.x, t.y, t.z);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), a),
                                            btTransform(btMatrix3x3::getIdentity(), b), &s.object, s.peer,
                                            s.object.getWorldTransform(), callback);
            if (callback.hasHit()) {
                sum += callback.m_hitPointWorld.z() + callback.m_hitNormalWorld.z();
                ++hits;
            }
        }
        benchmark::DoNotOptimize(sum);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_Boxes_ours(benchmark::State& state)
{
    RayScene& s = GetRayScene();
    for (auto _ : state) {
        int touching = 0;
        for (const AAB& box : s.boxes)
            touching += s.terrain->AABIntersection(box) ? 1 : 0;
        benchmark::DoNotOptimize(touching);
        state.counters["touching"] = touching;
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

// The box test on every triangle the shape hands out (in its own frame),
// until one touches.
class BoxTriangleCallback : public btTriangleCallback {
public:
    explicit BoxTriangleCallback(const AAB& box) : m_Box(box) {}
    void processTriangle(btVector3* t, int, int) override
    {
        if (touches)
            return;
        touches = IntersectionAABBTriangle(m_Box, Vector3(t[0].x(), t[0].y(), t[0].z()),
                                           Vector3(t[1].x(), t[1].y(), t[1].z()),
                                           Vector3(t[2].x(), t[2].y(), t[2].z()));
    }
    bool touches = false;

private:
    AAB m_Box;
};

void BM_Boxes_bullet(benchmark::State& state)
{
    RayScene& s = GetRayScene();
    const Vector3 shift(s.centre.x(), s.centre.y(), s.centre.z());
    for (auto _ : state) {
        int touching = 0;
        for (const AAB& box : s.boxes) {
            const AAB local(box.min - shift, box.max - shift);
            BoxTriangleCallback callback(local);
            s.peer->processAllTriangles(&callback, btVector3(local.min.x, local.min.y, local.min.z),
                                        btVector3(local.max.x, local.max.y, local.max.z));
            touching += callback.touches ? 1 : 0;
        }
        benchmark::DoNotOptimize(touching);
        state.counters["touching"] = touching;
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

BENCHMARK(BM_Rays_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rays_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"1,000,000 rays of 64 units on a 1025 x 1025 terrain / btHeightfieldTerrainShape rayTestSingle",
         "BM_Rays_ours", "BM_Rays_bullet", 1.0},
        {"100,000 boxes on a 1025 x 1025 terrain / btHeightfieldTerrainShape processAllTriangles with a box-triangle "
         "test",
         "BM_Boxes_ours", "BM_Boxes_bullet", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
