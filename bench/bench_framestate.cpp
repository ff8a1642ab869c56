// The material system's frame state: the camera and projection setters
// (push and pop of a sub-view) against GLM computing the same matrices,
// and a frame of 16 lend-and-return pairs over 64 cached render targets
// against a std::multimap with the same policy (first free target of the
// description, given back by slot).
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "bench_common.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

Matrix43 Camera(float t)
{
    const float c = std::cos(t), s = std::sin(t);
    return Matrix43(c, s, 0, -s, c, 0, 0, 0, 1, 10 * t, 2, 3);
}

Matrix44 Projection()
{
    Matrix44 p;
    p.SetIdentity();
    p.m[0].x = 1.5f;
    p.m[1].y = 2.0f;
    p.m[2].z = 1.001f;
    p.m[2].w = 1.0f;
    p.m[3].z = -1.0f;
    p.m[3].w = 0.0f;
    return p;
}

void BM_Setters_Qlr(benchmark::State& state)
{
    IMaterialSystem materials(nullptr);
    materials.SetScalar(MV_DEPTH_RANGE, 6400.0f);
    const Matrix44 projection = Projection();
    float t = 0.0f;
    for (auto _ : state) {
        const Matrix43 camera = Camera(t);
        materials.PushProjection(0, 0, 640, 480, projection, 1.0f, 1000.0f);
        materials.PushCamera(camera, IMaterialSystem::ViewFromCamera(camera));
        materials.PopCamera();
        materials.PopProjection();
        benchmark::DoNotOptimize(materials.GetMatrix(MV_PROJECTVIEW_MATRIX));
        t += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Setters_Qlr);

// The same variables, in GLM: every push and pop applies a setter.
struct GlmVariables {
    glm::mat4 projectView, project, projectTrans, view, billboard, camera, invView, invViewTrans;
    glm::mat3x4 viewTrans;
    glm::vec4 eye, depthParams;
    float aspect, nearPlane, farPlane;
};

struct GlmStacks {
    struct View {
        int width, height;
        glm::mat4 projection;
        float nearPlane, farPlane;
    };
    struct Cam {
        glm::mat4 camera, view;
    };
    std::array<View, 16> views{};
    std::array<Cam, 16> cams{};
    int viewDepth = 0, camDepth = 0;
    GlmVariables v{};
    float depthRange = 6400.0f;

    void ApplyProjection()
    {
        const View& e = views[viewDepth];
        if (e.width && e.height)
            v.aspect = float(e.width) / float(e.height);
        v.nearPlane = e.nearPlane;
        v.farPlane = e.farPlane;
        float g = (e.farPlane / depthRange) * e.nearPlane;
        if (g == 0.0f || !std::isfinite(g))
            g = 1.0f;
        v.depthParams = glm::vec4(-(e.farPlane - e.nearPlane) / g, e.farPlane / g, 0, 0);
        v.project = e.projection;
        v.projectTrans = glm::transpose(e.projection);
    }
    void ApplyCamera()
    {
        const Cam& e = cams[camDepth];
        v.view = e.view;
        v.viewTrans = glm::mat3x4(glm::transpose(e.view));
        v.invView = e.camera;
        v.invViewTrans = glm::transpose(e.camera);
        v.camera = e.camera;
        v.eye = glm::vec4(glm::vec3(e.camera[3]), 0.0f);
        // Row vectors: view x projection is projection * view for GLM's columns.
        v.projectView = v.project * e.view;
        glm::mat4 b(1.0f);
        for (int i = 0; i < 3; ++i)
            b[i] = glm::vec4(e.camera[i].x, e.camera[i].y, -e.camera[i].z, 0.0f);
        v.billboard = b;
    }
};

glm::mat4 ToGlm(const Matrix43& m)
{
    glm::mat4 r(1.0f);
    for (int i = 0; i < 4; ++i)
        r[i] = glm::vec4(m.m[i].x, m.m[i].y, m.m[i].z, i == 3 ? 1.0f : 0.0f);
    return r;
}

void BM_Setters_Glm(benchmark::State& state)
{
    GlmStacks stacks;
    const Matrix44 p = Projection();
    glm::mat4 projection;
    for (int i = 0; i < 4; ++i)
        projection[i] = glm::vec4(p.m[i].x, p.m[i].y, p.m[i].z, p.m[i].w);
    float t = 0.0f;
    for (auto _ : state) {
        const Matrix43 camera = Camera(t);
        stacks.views[++stacks.viewDepth] = {640, 480, projection, 1.0f, 1000.0f};
        stacks.ApplyProjection();
        stacks.cams[++stacks.camDepth] = {ToGlm(camera), ToGlm(IMaterialSystem::ViewFromCamera(camera))};
        stacks.ApplyCamera();
        --stacks.camDepth;
        stacks.ApplyCamera();
        --stacks.viewDepth;
        stacks.ApplyProjection();
        benchmark::DoNotOptimize(stacks.v.projectView);
        t += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Setters_Glm);

constexpr uint kTargets = 64;
constexpr uint kPairs = 16;

// 64 distinct descriptions (8 sizes x 8 formats words).
uint Width(uint i)
{
    return 32u << (i % 8);
}
uint Param(uint i)
{
    return i / 8;
}

void BM_TargetFrame_Qlr(benchmark::State& state)
{
    render_fixture::FakeEngine engine;
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    {
        IMaterialSystem materials(renderer);
        std::vector<uint> slots(kTargets);
        for (uint i = 0; i < kTargets; ++i)
            materials.GetRenderTarget(Width(i), 32, 21, 0, 0, RTUSAGE_RENDERTARGET, Param(i), &slots[i], 0);
        for (uint s : slots)
            materials.ReleaseRenderTarget(s);
        uint frame = 0;
        for (auto _ : state) {
            for (uint k = 0; k < kPairs; ++k) {
                const uint i = (frame * 7 + k * 5) % kTargets;
                uint slot = 0;
                benchmark::DoNotOptimize(
                    materials.GetRenderTarget(Width(i), 32, 21, 0, 0, RTUSAGE_RENDERTARGET, Param(i), &slot, 0));
                materials.ReleaseRenderTarget(slot);
            }
            ++frame;
        }
    }
    renderer->Release();
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_TargetFrame_Qlr);

void BM_TargetFrame_Multimap(benchmark::State& state)
{
    using Key = std::tuple<uint, uint, int, int, int, uint, uint>;
    struct Slot {
        unsigned long long lastUse;
        int useCount;
        void* target;
    };
    std::multimap<Key, uint> keys;
    std::vector<Slot> slots(kTargets);
    std::vector<int> objects(kTargets);
    for (uint i = 0; i < kTargets; ++i) {
        keys.emplace(Key{Width(i), 32, 21, 0, 0, RTUSAGE_RENDERTARGET, Param(i)}, i);
        slots[i] = Slot{0, 0, &objects[i]};
    }
    unsigned long long now = 1;
    uint frame = 0;
    for (auto _ : state) {
        for (uint k = 0; k < kPairs; ++k) {
            const uint i = (frame * 7 + k * 5) % kTargets;
            uint slot = 0;
            void* target = nullptr;
            auto range = keys.equal_range(Key{Width(i), 32, 21, 0, 0, RTUSAGE_RENDERTARGET, Param(i)});
            for (auto it = range.first; it != range.second; ++it)
                if (slots[it->second].useCount < 1) {
                    Slot& s = slots[it->second];
                    s.lastUse = now;
                    ++s.useCount;
                    slot = it->second + 1;
                    target = s.target;
                    break;
                }
            benchmark::DoNotOptimize(target);
            if (slot >= 1 && slot <= kTargets && slots[slot - 1].useCount > 0)
                --slots[slot - 1].useCount;
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_TargetFrame_Multimap);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"camera and projection push and pop, quellar / glm", "BM_Setters_Qlr", "BM_Setters_Glm", 1.0},
        {"16 render targets lent and returned over 64, quellar / std::multimap", "BM_TargetFrame_Qlr",
         "BM_TargetFrame_Multimap", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
