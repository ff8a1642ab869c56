// Reads arbitrary bytes as a saved animated mesh instance into an instance
// of a three-node model that plays a slot. A refused save must leave the
// instance exactly as it was (its own save unchanged); an accepted one is
// played, updated, bounded and saved again.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"

#include "../tests/models/instance_save.h"
#include "fuzz_models_common.h"

using namespace qlr;

namespace {

struct World {
    MeshObject* model = nullptr;
    Animation* walk = nullptr;
};

World& Setup()
{
    static World world = [] {
        World w;
        fuzz_models::Setup("fuzz_meshinstance");
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        auto* animation = new AnimationSystem();
        animation->SetCurrent();
        // The skeleton file gives the bones their extern indices.
        const char skeletons[] =
            "<skeletons><skeleton name='A'><bone name='Spine'/><bone name='Head'/><bone name='Layer1'/></skeleton>"
            "</skeletons>";
        fuzz_models::WriteInput("anm/skeletons.xml", skeletons, sizeof(skeletons) - 1);
        if (!animation->LoadSkeletons("anm/skeletons.xml"))
            __builtin_trap();
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        const xob6::Bytes bytes = xob6::Write(instance_save::SlotModel());
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        w.model = new MeshObject();
        if (!w.model->Load(&stream))
            __builtin_trap();
        AnimationSource source;
        AnimChannelSource* layer = source.AddChannel("Layer1");
        QKey key;
        key.SetIdentity();
        layer->AddKeyframe(key, 0);
        key.translation = Vector3(4, 0, 0);
        layer->AddKeyframe(key, 8);
        w.walk = new Animation();
        if (!w.walk->Build(&source))
            __builtin_trap();
        return w;
    }();
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = Setup();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(w.model->AllocInstance(nullptr, CStr()));
    instance->SetAnimSlot(nullptr, 1, w.walk, nullptr, 0.5f, 0.0f, nullptr, 10.0f, 0);
    const instance_save::Bytes before = instance_save::Save(*instance);
    const instance_save::Bytes input(data, data + size);
    if (!instance_save::Restore(input, *instance)) {
        if (instance_save::Save(*instance) != before)
            __builtin_trap();
    } else {
        const Skeleton& skeleton = w.model->GetSkeleton();
        AnimMovement movement;
        for (float dt : {0.0f, 0.05f, 1.0f, -0.5f})
            skeleton.BumpAnim(nullptr, instance, dt, 0, &movement);
        instance->Update(nullptr);
        instance->ComputeWorldBoundBox(Matrix43(true), 0x10);
        instance->ComputeLocalBoundBox(Matrix43(true), 0x10);
        for (uint i = 0; i < instance->GetNumNodes(); ++i) {
            const QKey& k = instance->GetNodeTargets()[i].key;
            // Keys come from the animation, the rest pose or their blends:
            // never from the save's numbers, so always finite.
            if (!(std::isfinite(k.rotation.w) && std::isfinite(k.translation.x)))
                __builtin_trap();
        }
        if (instance_save::Save(*instance).empty())
            __builtin_trap();
    }
    instance->Destroy();
    return 0;
}
