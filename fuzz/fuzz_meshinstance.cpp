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
#include "fuzz_slotmodel.h"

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
        w.model = fuzz_models::LoadSlotModel("fuzz_meshinstance");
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
