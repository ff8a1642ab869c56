// Skinning on the processor: GetSkinnedMesh of a mesh of 20,000 vertices
// over 500 skin infos of four bones each (the matrices blended once per
// skin info) against the same positions blended per vertex, the four
// palette matrices weighed for every vertex as it comes.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

using namespace qlr;

namespace {

constexpr int kVertices = 20000;
constexpr int kInfos = 500;
constexpr int kBones = 32;

struct Fixture {
    MeshObject object;
    std::vector<Matrix34> palette;
    std::vector<Vector4> out;
    bool loaded = false;

    Fixture()
    {
        g_pStatic = CreateStaticBuffer(1 << 18, 0);
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");

        xob6::Model m;
        m.nodes.resize(kBones);
        for (int i = 0; i < kBones; ++i) {
            m.nodes[i].name = m.Name("node" + std::to_string(i));
            m.nodes[i].translation[2] = 1.0f;
            if (i + 1 < kBones)
                m.nodes[i].child = static_cast<uint16_t>(i + 1);
        }
        xob6::Mesh mesh;
        mesh.material = m.Material("wood");
        mesh.components = xob6::C_POSITIONS | xob6::C_SKIN;
        for (int v = 0; v < kVertices; ++v) {
            mesh.positions.push_back({{std::sin(v * 0.01f) * 10, std::cos(v * 0.013f) * 10, v * 0.001f}});
            mesh.skinIndex.push_back(static_cast<uint32_t>((v * 7919) % kInfos));
        }
        for (int s = 0; s < kInfos; ++s) {
            xob6::SkinInfo info;
            for (int k = 0; k < 4; ++k)
                info.bones[k] = static_cast<uint8_t>((s * 5 + k * 11) % kBones);
            info.weights[0] = 0.4f, info.weights[1] = 0.3f, info.weights[2] = 0.2f;
            mesh.skins.push_back(info);
        }
        for (int i = 0; i + 2 < kVertices; i += 3)
            mesh.indices.insert(mesh.indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        for (int b = 0; b < kBones; ++b)
            mesh.palette.push_back(static_cast<uint8_t>(b));
        mesh.maxInfluence = 4;
        xob6::Lod lod;
        lod.meshes.push_back(mesh);
        m.lods.push_back(lod);
        const xob6::Bytes bytes = xob6::Write(m);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        loaded = object.Load(&stream);
        for (int b = 0; b < kBones; ++b) {
            const float a = b * 0.1f;
            palette.push_back(Matrix34(Matrix43(std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1,
                                                b * 0.5f, 0, b * 0.25f)));
        }
        out.resize(kVertices);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_Skin_Qlr(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.loaded) {
        state.SkipWithError("model not loaded");
        return;
    }
    for (auto _ : state) {
        f.object.GetSkinnedMesh(0, 0, f.palette.data(), f.out.data());
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Skin_Qlr)->Unit(benchmark::kMicrosecond);

// The plain way: the skin info's four matrices weighed for each vertex.
void BM_Skin_PerVertex(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.loaded) {
        state.SkipWithError("model not loaded");
        return;
    }
    const XMesh& mesh = f.object.GetLOD(0)->GetMesh(0);
    const Matrix34* palette = f.palette.data();
    for (auto _ : state) {
        for (int v = 0; v < kVertices; ++v) {
            const XPosition& p = mesh.positions[v];
            const XSkinInfo& info = mesh.skins[p.skinInfo];
            const float w[4] = {info.weights[0], info.weights[1], info.weights[2],
                                1.0f - (info.weights[0] + info.weights[1] + info.weights[2])};
            Matrix34 m;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) {
                    float s = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        s += w[k] * palette[info.bones[k]].m[i][j];
                    m.m[i][j] = s;
                }
            const Vector3 r = m.TransformPoint(Vector3(p.x, p.y, p.z));
            f.out[v] = Vector4(r, 0.0f);
        }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Skin_PerVertex)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        // Aim: the per-vertex blend takes at least 1.2 times as long.
        {"20,000 vertices over 500 four-bone skin infos, GetSkinnedMesh / per-vertex blend", "BM_Skin_Qlr",
         "BM_Skin_PerVertex", 1.0 / 1.2},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    const double ratio = reporter.Ratio("BM_Skin_Qlr", "BM_Skin_PerVertex");
    if (!std::isnan(ratio))
        std::printf("per-vertex blend / GetSkinnedMesh time %.2f (aim >= 1.20)\n", 1.0 / ratio);
    return 0;
}
