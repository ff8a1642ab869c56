// One frame of 10,000 "GenericVertexlit" entries over 20 meshes and 50 materials
// on the headless device, drawn through the class's per-pass protocol:
// instanced (one BeginInstanced and RenderInstances per run of entries
// sharing mesh and material, up to 54 objects a draw) against one SetModel
// and RenderPass per entry. Counts draw calls per frame and prints the
// instanced frame's time over the single-draw frame's.
#include <cstring>
#include <vector>

#include "bench_frameloop.h"
#include "materials/qlr_material.h"
#include "materials/qlr_matvertexlit.h"

using namespace qlr;

namespace {

constexpr uint ENTRIES = 10000;
constexpr uint MESHES = 20;
constexpr uint MATERIALS = 50;

using LitClass = MatVertexLitPerpixDX9;

struct Frame : BenchFrameBase {
    LitClass* cls = nullptr;
    std::vector<Material*> materials;
    std::vector<VertexBuffer*> vertices;
    std::vector<IndexBuffer*> indices;
    std::vector<IMesh> meshes;
    std::vector<fake_world::FakeObject> objects;
    // Entries sorted by material, then mesh, as the pipeline sorts a set.
    struct Run {
        uint material, mesh, first, count;
    };
    std::vector<Run> runs;
    std::vector<DrawnObject*> contexts;

    Frame()
    {
        cls = new LitClass(system);
        cls->OnInit(nullptr);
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
            objects[i].rows[0][3] = float(i);
            objects[i].info = Vector4(0, 0, 0, 1);
            contexts.push_back(&objects[i]);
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
        BeginScene();
    }

    void Instanced()
    {
        cls->OnSet(&world, PASS_AMBIENT);
        for (const Run& r : runs) {
            cls->BeginInstanced(&world, PASS_AMBIENT, contexts[r.first], materials[r.material], &meshes[r.mesh],
                                nullptr);
            cls->RenderInstances(&world, PASS_AMBIENT, &meshes[r.mesh], &contexts[r.first], r.count);
        }
        cls->OnUnset(&world, PASS_AMBIENT);
    }

    void OneByOne()
    {
        cls->OnSet(&world, PASS_AMBIENT);
        for (const Run& r : runs) {
            cls->BeginPass(&world, PASS_AMBIENT, materials[r.material], nullptr);
            for (uint i = 0; i < r.count; ++i) {
                cls->SetModel(&world, PASS_AMBIENT, contexts[r.first + i]);
                cls->RenderPass(&world, PASS_AMBIENT, materials[r.material], &meshes[r.mesh], nullptr);
            }
        }
        cls->OnUnset(&world, PASS_AMBIENT);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunInstancedAgainstOneByOne<Frame>(
        argc, argv, "LitFrame",
        "Frame of 10,000 GenericVertexlit entries, 20 meshes, 50 materials: instanced / one draw per entry");
}
