// Reads the input as a sprite definition ("spr"), then as the saved part of
// a sprite instance inside a save that is otherwise whole. A refused file
// leaves the sprite empty; loaded or not, every material reference the
// sprite took goes back with it; frames name materials the sprite holds,
// and the half sizes are never negative. The instance reads back its base
// values and its extra value, or reports a read error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "materials/qlr_material.h"
#include "particles/qlr_sprite.h"
#include "world/qlr_vspriteinstance.h"
#include "fuzz_particles_common.h"
#include "fuzz_saved_object.h"

#include "../tests/support/target_reader.h"

using namespace qlr;

namespace {

constexpr uint SPRITE_SAVE = MakeTypeCode('S', 'A', 'V', 'E');
constexpr uint SPRITE_OBJECT = MakeTypeCode('S', 'P', 'R', 'I');

void SpriteCheck(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define CHECK(condition) SpriteCheck(condition, __LINE__)

// Two more sprite materials beside the particle ones, by short names.
std::vector<Material*>& SpriteMaterials()
{
    static std::vector<Material*> materials = [] {
        fuzz_particles::Setup& setup = fuzz_particles::Get();
        std::vector<Material*> out(setup.materials, setup.materials + 4);
        for (const char* name : {"lamp", "glow"}) {
            Material* m = setup.system->GetMaterial(CStr(name));
            if (!m || !m->SetMaterialClass(setup.system->FindMaterialClass(CStr("ParticleSprite"))))
                std::abort();
            m->Finalize();
            out.push_back(m);
        }
        return out;
    }();
    return materials;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Material*>& materials = SpriteMaterials();
    std::vector<int> references;
    for (Material* m : materials)
        references.push_back(m->RefCount());

    auto* sprite = new Sprite();
    sprite->SetName("sprites/fuzz.spr");
    CBufferInputStream stream(data, int(size));
    const bool loaded = sprite->Load(&stream);
    CHECK(sprite->GetHalfWidth() >= 0.0f && sprite->GetHalfHeight() >= 0.0f);
    if (!loaded) {
        CHECK(sprite->GetNumFrames() == 0 && sprite->GetNumMaterials() == 0);
        CHECK(sprite->GetFrameMaterial() == nullptr);
    } else {
        CHECK(sprite->GetNumFrames() > 0 && sprite->GetNumMaterials() > 0);
        CHECK(sprite->GetNumMaterials() <= 256);
        for (uint i = 0; i < sprite->GetNumFrames(); ++i)
            CHECK(sprite->GetFrame(i) < sprite->GetNumMaterials());
        if (VObjectInstance* instance = sprite->AllocInstance(nullptr, CStr()))
            instance->Destroy();
    }
    sprite->Release();
    for (size_t i = 0; i < materials.size(); ++i)
        CHECK(materials[i]->RefCount() == references[i]);

    MemoryBuffer save;
    if (fuzzsave::WrapAsSavedObject(save, SPRITE_SAVE, SPRITE_OBJECT, "VSpriteInstance", data, size)) {
        VSpriteInstance instance;
        target_reader::ReadInto(save.GetData(), save.GetSize(), SPRITE_SAVE, &instance);
        CHECK((instance.GetFlags() & VIF_SHOWN) == 0);
    }
    return 0;
}
