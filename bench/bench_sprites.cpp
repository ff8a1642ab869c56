// One frame of 10,000 sprites of one "Sprite" material on the headless
// device, drawn through the class's per-pass protocol: instanced (the
// pipeline hands batches of up to 1,024 sprites, drawn 54 a draw) against
// one SetModel and RenderPass per sprite. Counts draw calls per frame and
// prints the instanced frame's time over the single-draw frame's.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_frameloop.h"
#include "materials/qlr_material.h"
#include "materials/qlr_matsprite.h"

using namespace qlr;

namespace {

constexpr uint SPRITES = 10000;
// The pipeline's instance limit of one mesh item.
constexpr uint BATCH = 1024;

struct Frame : BenchFrameBase {
    MatSprite* cls = nullptr;
    Material* material = nullptr;
    IMesh mesh;
    std::vector<fake_world::FakeObject> objects;
    std::vector<DrawnObject*> contexts;

    Frame()
    {
        cls = new MatSprite(system);
        if (cls->OnInit(nullptr) != 0)
            std::abort();
        world.spriteSize = Vector2(2.0f, 3.0f);
        material = new Material(system, "bench_sprite");
        material->SetMaterialClass(cls);
        material->SetInteger(MatGenericSprite::MV_BLEND_MODE, int(MaterialEnums::AlphaBlend()));
        cls->OnMaterialFinalize(material);

        // The sprite item the pipeline files: no buffers of its own, the
        // unit quad's counts.
        std::memset(&mesh, 0, sizeof mesh);
        mesh.primitiveType = plat::gfx9::PT_TRIANGLELIST;
        mesh.vertexCount = 4;
        mesh.primitiveCount = 2;
        objects.resize(SPRITES);
        for (uint i = 0; i < SPRITES; ++i) {
            objects[i].rows[0][3] = float(i % 100);
            objects[i].rows[1][3] = float(i / 100);
            objects[i].info = Vector4(0, 0, 1, 0);
            contexts.push_back(&objects[i]);
        }
        BeginScene();
    }

    void Instanced()
    {
        cls->OnSet(&world, PASS_AMBIENT);
        for (uint first = 0; first < SPRITES; first += BATCH) {
            const uint count = SPRITES - first < BATCH ? SPRITES - first : BATCH;
            cls->BeginInstanced(&world, PASS_AMBIENT, contexts[first], material, &mesh, nullptr);
            cls->RenderInstances(&world, PASS_AMBIENT, &mesh, &contexts[first], count);
        }
        cls->OnUnset(&world, PASS_AMBIENT);
    }

    void OneByOne()
    {
        cls->OnSet(&world, PASS_AMBIENT);
        cls->BeginPass(&world, PASS_AMBIENT, material, nullptr);
        for (uint i = 0; i < SPRITES; ++i) {
            cls->SetModel(&world, PASS_AMBIENT, contexts[i]);
            cls->RenderPass(&world, PASS_AMBIENT, material, &mesh, nullptr);
        }
        cls->OnUnset(&world, PASS_AMBIENT);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunInstancedAgainstOneByOne<Frame>(
        argc, argv, "SpriteFrame", "Frame of 10,000 sprites of one material: instanced / one draw per sprite");
}
