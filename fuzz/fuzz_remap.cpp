// Feeds arbitrary text as the parameters of a new instance of a model built
// from code: the "$remap" directives found must leave the instance on a
// skin of the model, and every skin and instance must go away cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshobject.h"

using namespace qlr;

namespace {

void Setup()
{
    static const bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        for (const char* name : {"wood", "metal", "glass", "a", "b"})
            materials->GetMaterial(name);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size); // stops at a zero byte when read
    MeshObject model;
    model.SetName("fuzz.xob");
    const uint vertices[3] = {3, 3, 3};
    const uint indices[3] = {3, 3, 3};
    const char* names[3] = {"wood", "metal", "glass"};
    if (model.Create(3, vertices, indices, names, 0) != 1)
        __builtin_trap();
    VObjectInstance* first = model.AllocInstance(nullptr, text.c_str());
    VObjectInstance* second = model.AllocInstance(nullptr, text.c_str());
    if (first->GetSkinIndex() >= model.GetNumSkins() || second->GetSkinIndex() != first->GetSkinIndex())
        __builtin_trap();
    first->Destroy();
    second->Destroy();
    for (uint i = 0; i < model.GetNumSkins(); ++i)
        if (model.GetSkin(i) && model.GetSkin(i)->RefCount() != 1)
            __builtin_trap();
    return 0;
}
