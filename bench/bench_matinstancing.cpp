// One frame of 10,000 "GenericVertexlit" entries over 20 meshes and 50 materials
// on the headless device, drawn through the class's per-pass protocol:
// instanced (one BeginInstanced and RenderInstances per run of entries
// sharing mesh and material, up to 54 objects a draw) against one SetModel
// and RenderPass per entry. Counts draw calls per frame and prints the
// instanced frame's time over the single-draw frame's.
#include <cstring>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matvertexlit.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

constexpr uint ENTRIES = 10000;
constexpr uint MESHES = 20;
constexpr uint MATERIALS = 50;

struct Object {
    float constants[16];
};

using LitClass = MatVertexLitPerpixDX9;

struct Frame {
    render_fixture::FakeEngine engine;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
    IRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
    LitClass* cls = nullptr;
    std::vector<Material*> materials;
    std::vector<VertexBuffer*> vertices;
    std::vector<IndexBuffer*> indices;
    std::vector<IMesh> meshes;
    std::vector<Object> objects;
    // Entries sorted by material, then mesh, as the pipeline sorts a set.
    struct Run {
        uint material, mesh, first, count;
    };
    std::vector<Run> runs;
    std::vector<ModelContext*> contexts;

    Frame()
    {
        g_pStatic = pool;
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        system = new IMaterialSystem(renderer);
        cls = new LitClass(system);
        cls->OnInit(nullptr);
        MaterialObjectHooks hooks;
        hooks.worldRows = [](const ModelContext* c, float out[3][4]) {
            std::memcpy(out, reinterpret_cast<const Object*>(c)->constants, sizeof(float) * 12);
        };
        hooks.instanceInfo = [](const ModelContext* c) {
            const float* info = reinterpret_cast<const Object*>(c)->constants + 12;
            return Vector4(info[0], info[1], info[2], info[3]);
        };
        SetMaterialObjectHooks(hooks);
        for (uint i = 0; i < MATERIALS; ++i) {
            auto* m = new Material(system, "bench");
            m->SetMaterialClass(cls);
            m->SetScalar(MatGeneric::MV_SPECULAR, 0.01f * float(i));
            cls->OnMaterialFinalize(m);
            materials.push_back(m);
        }
        for (uint i = 0; i < MESHES; ++i) {
            vertices.push_back(renderer->CreateVertexBuffer(0, 256, 32, CStr("bench_vertices")));
            indices.push_back(renderer->CreateIndexBuffer(101, 0, 768, CStr("bench_indices")));
            IMesh mesh;
            std::memset(&mesh, 0, sizeof mesh);
            mesh.primitiveType = plat::gfx9::PT_TRIANGLELIST;
            mesh.vertexStride = 32;
            mesh.vertexBuffer = vertices.back();
            mesh.indexBuffer = indices.back();
            mesh.vertexCount = 256;
            mesh.primitiveCount = 256;
            meshes.push_back(mesh);
        }
        objects.resize(ENTRIES);
        for (uint i = 0; i < ENTRIES; ++i) {
            float* c = objects[i].constants;
            const float init[16] = {1, 0, 0, float(i), 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(c, init, sizeof init);
            contexts.push_back(reinterpret_cast<ModelContext*>(&objects[i]));
        }
        // Entry i uses material i % 50 and mesh (i / 50) % 20: 1,000 runs
        // of 10 entries once sorted.
        std::vector<uint> counts(MATERIALS * MESHES, 0);
        for (uint i = 0; i < ENTRIES; ++i)
            ++counts[(i % MATERIALS) * MESHES + (i / MATERIALS) % MESHES];
        uint first = 0;
        for (uint k = 0; k < counts.size(); ++k) {
            if (counts[k])
                runs.push_back(Run{k / MESHES, k % MESHES, first, counts[k]});
            first += counts[k];
        }
        renderer->GetDXDevice()->BeginScene();
    }

    void Instanced()
    {
        cls->OnSet(nullptr, PASS_AMBIENT);
        for (const Run& r : runs) {
            cls->BeginInstanced(nullptr, PASS_AMBIENT, contexts[r.first], materials[r.material], &meshes[r.mesh],
                                nullptr);
            cls->RenderInstances(nullptr, PASS_AMBIENT, &meshes[r.mesh], &contexts[r.first], r.count);
        }
        cls->OnUnset(nullptr, PASS_AMBIENT);
    }

    void OneByOne()
    {
        cls->OnSet(nullptr, PASS_AMBIENT);
        for (const Run& r : runs) {
            cls->BeginPass(nullptr, PASS_AMBIENT, materials[r.material], nullptr);
            for (uint i = 0; i < r.count; ++i) {
                cls->SetModel(nullptr, PASS_AMBIENT, contexts[r.first + i]);
                cls->RenderPass(nullptr, PASS_AMBIENT, materials[r.material], &meshes[r.mesh], nullptr);
            }
        }
        cls->OnUnset(nullptr, PASS_AMBIENT);
    }

    uint64_t Draws() const { return renderer->GetDXDevice()->GetCallCount(plat::gfx9::Call::DrawIndexedPrimitive); }
};

Frame& GetFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

void BM_Instanced(benchmark::State& state)
{
    Frame& f = GetFrame();
    const uint64_t before = f.Draws();
    for (auto _ : state)
        f.Instanced();
    state.counters["draws_per_frame"] = double(f.Draws() - before) / double(state.iterations());
}

void BM_OneByOne(benchmark::State& state)
{
    Frame& f = GetFrame();
    const uint64_t before = f.Draws();
    for (auto _ : state)
        f.OneByOne();
    state.counters["draws_per_frame"] = double(f.Draws() - before) / double(state.iterations());
}

BENCHMARK(BM_Instanced)->Name("LitFrame/instanced")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneByOne)->Name("LitFrame/onebyone")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    RatioReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatio(
        "Frame of 10,000 GenericVertexlit entries, 20 meshes, 50 materials: instanced / one draw per entry",
        "LitFrame/instanced", "LitFrame/onebyone");
    benchmark::Shutdown();
    return 0;
}
