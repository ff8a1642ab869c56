// Frustum culling of boxes and line-triangle tests: the engine's routines
// against the same work written with GLM. After the runs our time / GLM's
// time of each pair is printed.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/intersect.hpp>

#include "math/qlr_intersection.h"
#include "math/qlr_viewfrustum.h"

using namespace qlr;

namespace {

constexpr int kCount = 4096;
// Shuffles of the lines that the line-triangle loops cycle through.
constexpr size_t kOrders = 16;

struct Scene {
    ViewFrustum frustum;
    std::vector<AAB> boxes;
    std::vector<glm::vec4> glmPlanes;
    std::vector<glm::vec3> glmMin, glmMax;

    std::vector<Vector3> origin, dir, p0, p1, p2;
    std::vector<glm::vec3> gOrigin, gDir, g0, g1, g2;
    std::vector<std::vector<uint16_t>> orders;
};

glm::vec3 G(const Vector3& v)
{
    return glm::vec3(v.x, v.y, v.z);
}

const Scene& GetScene()
{
    static const Scene scene = [] {
        Scene s;
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> pos(-100, 100), size(0.5f, 10), unit(-1, 1);
        Matrix43 view(Matrix33::FromAngles(10, 35, -20, 1), Vector3(5, -3, 2));
        s.frustum.InitPerspective(ViewFrustum::PLANES_ALL, view, DegToRad(90), DegToRad(60), 1, 150);
        for (uint i = 0; i < s.frustum.numPlanes; ++i) {
            const Vector4& p = s.frustum.planes[i];
            s.glmPlanes.emplace_back(p.x, p.y, p.z, p.w);
        }
        for (int i = 0; i < kCount; ++i) {
            Vector3 c(pos(rng), pos(rng), pos(rng)), h(size(rng), size(rng), size(rng));
            s.boxes.emplace_back(c - h, c + h);
            s.glmMin.push_back(G(c - h));
            s.glmMax.push_back(G(c + h));

            Vector3 a(unit(rng), unit(rng), unit(rng)), b(unit(rng), unit(rng), unit(rng)),
                d(unit(rng), unit(rng), unit(rng));
            Vector3 o = Vector3(unit(rng), unit(rng), unit(rng)) * 3.0f;
            // Aim about half of the lines at the triangle's centre.
            Vector3 e(unit(rng), unit(rng), unit(rng));
            Vector3 target = (i & 1) ? (a + b + d) * (1.0f / 3.0f) : e * 2.0f;
            Vector3 dirv = (target - o).Normalized();
            s.origin.push_back(o);
            s.dir.push_back(dirv);
            s.p0.push_back(a);
            s.p1.push_back(b);
            s.p2.push_back(d);
            s.gOrigin.push_back(G(o));
            s.gDir.push_back(G(dirv));
            s.g0.push_back(G(a));
            s.g1.push_back(G(b));
            s.g2.push_back(G(d));
        }
        std::vector<uint16_t> order(kCount);
        for (int i = 0; i < kCount; ++i)
            order[i] = static_cast<uint16_t>(i);
        for (size_t k = 0; k < kOrders; ++k) {
            std::shuffle(order.begin(), order.end(), rng);
            s.orders.push_back(order);
        }
        return s;
    }();
    return scene;
}

void BM_FrustumBoxes_Qlr(benchmark::State& state)
{
    const Scene& s = GetScene();
    for (auto _ : state) {
        int visible = 0;
        for (const AAB& b : s.boxes)
            visible += s.frustum.TestAABB(b);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The same centre-extents plane test written with GLM vector operations.
void BM_FrustumBoxes_Glm(benchmark::State& state)
{
    const Scene& s = GetScene();
    const size_t n = s.glmPlanes.size();
    for (auto _ : state) {
        int visible = 0;
        for (int i = 0; i < kCount; ++i) {
            glm::vec3 c = (s.glmMin[i] + s.glmMax[i]) * 0.5f;
            glm::vec3 e = s.glmMax[i] - c;
            bool inside = true;
            for (size_t k = 0; k < n; ++k) {
                const glm::vec4& p = s.glmPlanes[k];
                glm::vec3 nrm(p);
                float d = glm::dot(nrm, c) - p.w;
                float r = glm::dot(glm::abs(nrm), e);
                if (d + r < 0.0f) {
                    inside = false;
                    break;
                }
            }
            visible += inside;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Both tests run over the same lines and triangles (half of the lines aimed
// at their triangle) and follow the same rule: a line, not a ray (GLM's
// intersectRayTriangle takes hits behind the origin as well). Both callers
// use everything a hit gives them, summed, so that no work is thrown away
// by the compiler: the barycentric coordinates and the distance along the
// line, which both find the same way from the coordinates (the directions
// are of unit length). GLM's own distance output is left unused, so that
// its routine does the same work as ours, which has no such output.
// The lines come in a new order on every round of the loop, as they do to a
// caller: a round walks one of the scene's kOrders shuffles of the indices,
// the next round the next one, and both sides see the same sequence from
// their first round on, reading the lines through the same index arrays.
// In one fixed order the branch predictor would learn every line's outcome,
// which no caller's loop allows, and the figure would favour other forms.
void BM_RayTriangle_Qlr(benchmark::State& state)
{
    const Scene& s = GetScene();
    size_t order = 0;
    for (auto _ : state) {
        const uint16_t* idx = s.orders[order].data();
        order = order + 1 == kOrders ? 0 : order + 1;
        int hits = 0;
        float sum = 0;
        for (int k = 0; k < kCount; ++k) {
            const int i = idx[k];
            float u, v;
            const Vector3& p0 = s.p0[i];
            if (IntersectionLineTriangle(s.origin[i], s.dir[i], p0, s.p1[i], s.p2[i], &u, &v)) {
                ++hits;
                const Vector3 at = p0 + (s.p1[i] - p0) * u + (s.p2[i] - p0) * v;
                sum += u + v + Vector3::Dot(at - s.origin[i], s.dir[i]);
            }
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_RayTriangle_Glm(benchmark::State& state)
{
    const Scene& s = GetScene();
    size_t order = 0;
    for (auto _ : state) {
        const uint16_t* idx = s.orders[order].data();
        order = order + 1 == kOrders ? 0 : order + 1;
        int hits = 0;
        float sum = 0;
        for (int k = 0; k < kCount; ++k) {
            const int i = idx[k];
            glm::vec2 bary;
            float dist;
            if (glm::intersectRayTriangle(s.gOrigin[i], s.gDir[i], s.g0[i], s.g1[i], s.g2[i], bary, dist)) {
                ++hits;
                const glm::vec3& p0 = s.g0[i];
                const glm::vec3 at = p0 + (s.g1[i] - p0) * bary.x + (s.g2[i] - p0) * bary.y;
                sum += bary.x + bary.y + glm::dot(at - s.gOrigin[i], s.gDir[i]);
            }
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_FrustumBoxes_Qlr);
BENCHMARK(BM_FrustumBoxes_Glm);
BENCHMARK(BM_RayTriangle_Qlr);
BENCHMARK(BM_RayTriangle_Glm);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"frustum against boxes, quellar / glm", "BM_FrustumBoxes_Qlr", "BM_FrustumBoxes_Glm"},
        {"line-triangle, quellar / glm ray-triangle", "BM_RayTriangle_Qlr", "BM_RayTriangle_Glm", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
