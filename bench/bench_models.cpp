// Models: reading a level of a model file (inflate, the meshes' streams and
// their index checks) against zlib's uncompress of the same stream into one
// block; and the node-transform walk over a 96-node skeleton against a chain
// of GLM 4x4 matrices built from the same keys.
#include <zlib.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

using namespace qlr;

namespace {

void Setup()
{
    static const bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 18, 0);
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        return true;
    }();
    (void)done;
}

// One level of one mesh: a grid of 64 x 64 vertices with normals and
// texture coordinates.
const xob6::Model& GridModel()
{
    static const xob6::Model model = [] {
        xob6::Model m;
        xob6::Mesh mesh;
        mesh.material = m.Material("wood");
        const int n = 64;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                mesh.positions.push_back({{float(x), float(y), std::sin(x * 0.3f) * std::cos(y * 0.2f)}});
                mesh.normals.push_back(xob6::PackVector(0.1f * (x % 7), 0.1f * (y % 5), 0.9f));
                mesh.texcoords.push_back(static_cast<int16_t>(x * 16));
                mesh.texcoords.push_back(static_cast<int16_t>(y * 16));
            }
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                const uint16_t a = static_cast<uint16_t>(y * n + x);
                mesh.indices.insert(mesh.indices.end(), {a, uint16_t(a + 1), uint16_t(a + n)});
                mesh.indices.insert(mesh.indices.end(), {uint16_t(a + 1), uint16_t(a + n + 1), uint16_t(a + n)});
            }
        xob6::Lod lod;
        lod.meshes.push_back(mesh);
        m.lods.push_back(lod);
        return m;
    }();
    return model;
}

void BM_LoadLOD_Qlr(benchmark::State& state)
{
    Setup();
    const xob6::Bytes file = xob6::Write(GridModel());
    const size_t body = xob6::LodBody(GridModel().lods[0]).size();
    for (auto _ : state) {
        MeshObject model;
        CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
        if (!model.Load(&stream))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.GetLOD(0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * body));
}
BENCHMARK(BM_LoadLOD_Qlr);

void BM_LoadLOD_Zlib(benchmark::State& state)
{
    const xob6::Bytes body = xob6::LodBody(GridModel().lods[0]);
    const xob6::Bytes stream = xob6::Compress(body);
    std::vector<unsigned char> out(body.size());
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_LoadLOD_Zlib);

// 96 nodes: a spine of 6 with 15 chains of 6 hanging off it.
std::vector<int> Parents()
{
    std::vector<int> parents(96);
    parents[0] = -1;
    for (int i = 1; i < 6; ++i)
        parents[i] = i - 1;
    for (int c = 0; c < 15; ++c)
        for (int k = 0; k < 6; ++k) {
            const int node = 6 + c * 6 + k;
            parents[node] = k == 0 ? c % 6 : node - 1;
        }
    return parents;
}

QKey KeyOf(int i)
{
    QKey key;
    const float h = 0.01f * i;
    key.rotation = Quaternion(std::sin(h), 0.0f, std::sin(h * 0.5f), std::cos(h));
    const float len = std::sqrt(key.rotation.x * key.rotation.x + key.rotation.z * key.rotation.z +
                                key.rotation.w * key.rotation.w);
    key.rotation = Quaternion(key.rotation.x / len, 0.0f, key.rotation.z / len, key.rotation.w / len);
    key.translation = Vector3(0.1f * i, 1.0f, 0.0f);
    return key;
}

void BM_UpdateNodes_Qlr(benchmark::State& state)
{
    const std::vector<int> parents = Parents();
    Skeleton skeleton;
    skeleton.AllocHierarchy(96);
    std::vector<int> last(96, -1);
    for (int i = 1; i < 96; ++i) {
        const int p = parents[i];
        if (last[p] < 0)
            skeleton.GetNode(p).child = i;
        else
            skeleton.GetNode(last[p]).sibling = i;
        last[p] = i;
    }
    MeshObjectAnimatedInstance instance(nullptr, nullptr, 96);
    for (int i = 0; i < 96; ++i)
        instance.GetNodeTargets()[i].key = KeyOf(i);
    for (auto _ : state) {
        instance.UpdateNodes(skeleton);
        benchmark::DoNotOptimize(instance.GetNodeTransforms());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 96));
}
BENCHMARK(BM_UpdateNodes_Qlr);

void BM_UpdateNodes_Glm(benchmark::State& state)
{
    const std::vector<int> parents = Parents();
    std::vector<glm::quat> rotations(96);
    std::vector<glm::vec3> translations(96);
    for (int i = 0; i < 96; ++i) {
        const QKey k = KeyOf(i);
        rotations[i] = glm::quat(k.rotation.w, k.rotation.x, k.rotation.y, k.rotation.z);
        translations[i] = glm::vec3(k.translation.x, k.translation.y, k.translation.z);
    }
    std::vector<glm::mat4> world(96);
    for (auto _ : state) {
        for (int i = 0; i < 96; ++i) {
            glm::mat4 local = glm::mat4_cast(rotations[i]);
            local[3] = glm::vec4(translations[i], 1.0f);
            world[i] = parents[i] < 0 ? local : world[parents[i]] * local;
        }
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 96));
}
BENCHMARK(BM_UpdateNodes_Glm);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        // Reading at 0.75 of zlib's rate or better is a time ratio of 1.33 or less.
        {"level read, quellar LoadLOD / zlib uncompress", "BM_LoadLOD_Qlr", "BM_LoadLOD_Zlib", 1.33},
        {"96-node transforms, quellar / glm mat4 chain", "BM_UpdateNodes_Qlr", "BM_UpdateNodes_Glm", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
