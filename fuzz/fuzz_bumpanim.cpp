// Plays an animated instance of a three-node model under arbitrary slot
// settings, rates, time slices, frames (NaN and infinities included), masks
// and blend times, read as records of 24 bytes. Every call must come back
// at once, and the node keys must stay finite.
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

#include "../tests/models/bumpanim_ops.h"
#include "../tests/models/instance_save.h"
#include "fuzz_models_common.h"
#include "fuzz_slotmodel.h"

using namespace qlr;

namespace {

struct World {
    MeshObject* model = nullptr;
    Animation* animations[3] = {};
};

Animation* Build(std::initializer_list<std::pair<const char*, float>> channels, uint last)
{
    AnimationSource source;
    for (const auto& [bone, turn] : channels) {
        AnimChannelSource* channel = source.AddChannel(bone);
        for (uint f = 0; f <= last; f += last ? last : 1) {
            QKey key;
            const float h = turn * static_cast<float>(f);
            key.rotation = Quaternion(0.0f, std::sin(h), 0.0f, std::cos(h));
            key.translation = Vector3(static_cast<float>(f), 0, 1);
            channel->AddKeyframe(key, f);
            if (!last)
                break;
        }
    }
    auto* a = new Animation();
    if (!a->Build(&source))
        __builtin_trap();
    return a;
}

World& Setup()
{
    static World world = [] {
        World w;
        w.model = fuzz_models::LoadSlotModel("fuzz_bumpanim");
        w.animations[0] = Build({{"Layer1", 0.3f}, {"Spine", 0.1f}}, 12);
        w.animations[1] = Build({{"Head", 1.0f}}, 1);
        w.animations[2] = Build({{"Spine", 0.0f}}, 0);
        return w;
    }();
    return world;
}

BitField64<128> MaskOf(const bumpanim_ops::Op& op)
{
    return BitField64<128>(op.mask0, op.mask1, op.mask0 ^ op.mask1, op.flags & 0x40 ? 0xFFFFFFFFu : 0u);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace bumpanim_ops;
    World& w = Setup();
    const Skeleton& skeleton = w.model->GetSkeleton();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(w.model->AllocInstance(nullptr, CStr()));
    for (size_t at = 0; at + RECORD <= size && at < 64 * RECORD; at += RECORD) {
        const Op op = Decode(data + at);
        const BitField64<128> mask = MaskOf(op);
        AnimMovement movement;
        switch (op.kind) {
        case SET_SLOT: {
            Animation* animation = op.animation % 4 ? w.animations[op.animation % 4 - 1] : nullptr;
            instance->SetAnimSlot(nullptr, op.slot, animation, nullptr, op.a, op.b, op.flags & 0x80 ? nullptr : &mask,
                                  op.c, op.flags & 0x7F);
            break;
        }
        case SET_FRAME: instance->SetFrame(nullptr, op.slot, op.a); break;
        case SET_FPS: instance->SetAnimSlotFPS(op.slot, op.a); break;
        case RAW_FRAME:
            if (AnimSlot* slot = instance->FindAnimSlot(op.slot))
                slot->frame = op.a;
            break;
        case BUMP: skeleton.BumpAnim(nullptr, instance, op.a, 0, op.flags & 1 ? &movement : nullptr); break;
        case BUMP2: skeleton.BumpAnim2(nullptr, instance, op.a, 0, &movement); break;
        case ADD_MASK: instance->SetAnimSlotBoneMask(op.slot, mask, op.a); break;
        case ENABLE:
            instance->ClearAnimMask(op.mask0);
            instance->SetAnimMask(op.mask1);
            break;
        case SNAPSHOT: instance->Snapshot(mask, op.a); break;
        case ANIMATE: {
            NodeTarget out[3];
            skeleton.Animate(instance, mask, out);
            skeleton.Animate(instance, op.slot % 4);
            break;
        }
        default: break;
        }
        for (uint i = 0; i < instance->GetNumNodes(); ++i) {
            const QKey& k = instance->GetNodeTargets()[i].key;
            if (!(std::isfinite(k.rotation.x) && std::isfinite(k.rotation.w) && std::isfinite(k.translation.x) &&
                  std::isfinite(k.translation.z)))
                __builtin_trap();
        }
    }
    instance->Update(nullptr);
    instance->Destroy();
    return 0;
}
