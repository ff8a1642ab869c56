// Playing the animation slots of an animated mesh instance: advancing
// frames with hooks and end events, sampling the slots into the node keys
// with blending, rest keys for uncovered bones, and the root motion of the
// layer node.
#include <cmath>

#include "models/qlr_animationsystem.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"
#include "qlr_keyslerp.h"

namespace qlr {

namespace {

// A whole frame as an int: the floor, kept within a range where the cast is
// defined (a NaN frame counts as 0).
int WholeFrame(float frame)
{
    if (!(frame == frame))
        return 0;
    const double f = std::floor(static_cast<double>(frame));
    if (f < -1073741824.0)
        return -1073741824;
    if (f > 1073741824.0)
        return 1073741824;
    return static_cast<int>(f);
}

// The keyframes a frame samples: n and n + 1 at the frame while n + 1 is
// within the animation, else n exactly.
struct FrameChoice {
    int a;
    int b;
    float time;
};

FrameChoice ChooseFrames(float frame, float last)
{
    const int n = WholeFrame(frame);
    if (static_cast<double>(n) + 1.0 <= static_cast<double>(last) && frame == frame)
        return FrameChoice{n, n + 1, frame};
    return FrameChoice{n, n, static_cast<float>(n)};
}

bool SlotPlays(const MeshObjectAnimatedInstance* instance, const AnimSlot* slot, uint i)
{
    return slot && slot->animation && !slot->mask.IsZero() && (instance->GetAnimMask() & (1u << i));
}

// The extern bone of a node when it can index masks and channels, else -1.
int BoneOf(const Skeleton& skeleton, uint node)
{
    const int bone = skeleton.ExternNodeIndex(node);
    return bone >= 0 && bone < static_cast<int>(Skeleton::MAX_BONES) ? bone : -1;
}

// A slot's current key of one node into key: its channel's key, or the rest
// key when the animation has no channel for the bone (answers which).
bool SampleNode(const Skeleton& skeleton, const AnimSlot& slot, const FrameChoice& at, uint node, uint bone,
                UnpackInfo* hint, QKey& key)
{
    const Animation::Channel* channel = slot.animation->GetChannel(bone);
    if (!channel)
        key = skeleton.GetRestKey(node);
    else if (hint)
        channel->Keyframe(key, at.a, at.b, at.time, *hint);
    else
        channel->Keyframe(key, at.a, at.b, at.time);
    return channel != nullptr;
}

QKey SampleAt(const Animation::Channel& channel, float frame)
{
    const int n = WholeFrame(frame);
    QKey key;
    channel.Keyframe(key, n, n + 1, frame);
    return key;
}

float Heading(const QKey& key)
{
    return key.rotation.GetHeading();
}

// Moves h by 360 towards the reference when they lie more than 180 apart.
float Towards(float h, float reference)
{
    if (std::fabs(reference - h) > 180.0f)
        h += reference > h ? 360.0f : -360.0f;
    return h;
}

void RootMotion(const Animation::Channel& channel, float a, float b, AnimMovement& m)
{
    m.Clear();
    const QKey ka = SampleAt(channel, a);
    const QKey kb = SampleAt(channel, b);
    const bool wrapped = WholeFrame(b) < WholeFrame(a);
    Vector3 delta;
    if (!wrapped) {
        delta = kb.translation - ka.translation;
    } else {
        QKey last;
        channel.LastKeyframe(last);
        delta = (last.translation - ka.translation) + kb.translation;
    }
    m.x = delta.x;
    m.y = delta.y;
    m.z = delta.z;
    if (Quaternion::Dot(ka.rotation, kb.rotation) == 1.0f)
        return;
    const float ha = Heading(ka);
    float hb = Heading(kb);
    if (!wrapped) {
        hb = Towards(hb, ha);
        m.angles[1] = hb - ha;
        return;
    }
    QKey first, last;
    channel.FirstKeyframe(first);
    channel.LastKeyframe(last);
    const float hf = Heading(first);
    const float hl = Towards(Heading(last), ha);
    hb = Towards(hb, hf);
    m.angles[1] = (hb - hf) + (hl - ha);
}

// Holds a reference for the length of one update.
struct HeldAnimation {
    Animation* animation = nullptr;
    void Hold(Animation* a)
    {
        a->AddRef();
        animation = a;
    }
    ~HeldAnimation()
    {
        if (animation)
            animation->Release();
    }
};

enum class Advance { Kept, Gone };

// Watches the instance for the length of one update.
class Watch {
public:
    // g++ warns that the guard's address outlives the watch on the path
    // where the destructor finds the guard dead and leaves it pushed; that
    // path is only taken once the instance, which held the address, is gone.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit Watch(MeshObjectAnimatedInstance* instance) : m_pInstance(instance) { instance->PushLifeGuard(&m_Guard); }
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~Watch()
    {
        if (m_Guard.alive)
            m_pInstance->PopLifeGuard(&m_Guard);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // False once a call out destroyed the instance or gave the entity
    // another one.
    bool Kept(const Entity* entity) const
    {
        return m_Guard.alive && (!entity || entity->GetInstance() == m_pInstance);
    }

private:
    AnimLifeGuard m_Guard;
    MeshObjectAnimatedInstance* m_pInstance;
};

// Fires the slot's hooks in [a, b]. Gone: a handler gave the entity
// another visual instance (or none): the old one may no longer exist.
Advance FireHooks(Entity* entity, const Watch& watch, AnimSlot* slot, float a, float b)
{
    if (!g_pAnimationSystem)
        return Advance::Kept;
    const Animation* playing = slot->animation;
    for (uint k = 0;; ++k) {
        // Re-read every time: a handler may set the slot again.
        const AnimInfo* info = slot->info;
        if (!info)
            break;
        const uint hooks = info->GetAnimHooks().Count();
        if (k >= hooks || k >= slot->actionCount)
            break;
        const uint action = slot->actions[k];
        const AnimHook& hook = info->GetAnimHook(k);
        if (action == 0xFFFFFFFFu || !(hook.frame >= a && hook.frame <= b))
            continue;
        g_pAnimationSystem->HandleAction(entity, action, hook);
        if (!watch.Kept(entity))
            return Advance::Gone;
        if (slot->animation != playing)
            break;
    }
    return Advance::Kept;
}

// Step 1 of an update for one slot: the new frame, hooks, the end of a
// play-once slot, the wrap of a looping one.
Advance AdvanceSlot(Entity* entity, MeshObjectAnimatedInstance* instance, const Watch& watch, AnimSlot* slot, uint i,
                    float dt)
{
    const float f0 = slot->frame;
    const float step = slot->fps * dt;
    if (step == 0.0f || (slot->flags & AF_USER))
        return Advance::Kept;
    const float next = f0 + step;
    // A rate or time slice that is not a number or overflows leaves the
    // frame where it is.
    if (!std::isfinite(step) || !std::isfinite(next))
        return Advance::Kept;
    slot->frame = next;
    if (!(slot->flags & AF_NOANIMHOOKS) && FireHooks(entity, watch, slot, f0, next) == Advance::Gone)
        return Advance::Gone;
    if (!slot->animation)
        return Advance::Kept;
    const float last = slot->LastFrame();
    if (!(slot->frame > last))
        return Advance::Kept;
    if (!(slot->flags & AF_ONCE)) {
        if (last == 0.0f) {
            slot->frame = 0.0f;
        } else {
            const float wrapped = std::fmod(slot->frame, last);
            slot->frame = wrapped == 0.0f ? last : wrapped;
        }
        return Advance::Kept;
    }
    slot->frame = last;
    if (!(slot->flags & AF_NOANIMEND) && entity && (entity->GetEventMask() & EV_ANIMEND)) {
        entity->_ThrowEvent(nullptr, EV_ANIMEND, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        if (!watch.Kept(entity))
            return Advance::Gone;
    }
    if ((slot->flags & AF_BLENDOUT) && slot->animation && slot->frame == last) {
        const BitField64<128> mask = slot->mask;
        const float blendOut = slot->blendOut;
        slot->actionCount = 0;
        slot->animation->Release();
        slot->animation = nullptr;
        slot->info = nullptr;
        slot->frame = 0.0f;
        slot->blendOut = 0.0f;
        slot->flags = 0;
        instance->Snapshot(mask, blendOut);
    }
    return Advance::Kept;
}

// Keys of one slot sampled and not yet blended into the node keys.
struct SampledBatch {
    static constexpr uint SIZE = 16;
    struct Entry {
        QKey key;
        uint node;
    };
    Entry entries[SIZE];
    uint count = 0;

    void BlendInto(NodeTarget* keys, const NodeTarget* snapshot)
    {
        for (uint k = 0; k < count; ++k) {
            const uint j = entries[k].node;
            BlendFromSnapshot(keys[j].key, entries[k].key, keys[j].time, snapshot ? &snapshot[j] : nullptr);
        }
        count = 0;
    }
};

int Bump(const Skeleton& skeleton, Entity* entity, MeshObjectAnimatedInstance* instance, float dt,
         AnimMovement* movement, bool write)
{
    BitField64<128> done;
    int result = -1;
    int rootSlot = -1;
    float rootFrame = 0.0f;
    HeldAnimation root;
    const uint nodes =
        skeleton.GetNumNodes() < instance->GetNumNodes() ? skeleton.GetNumNodes() : instance->GetNumNodes();
    const int layer = skeleton.GetLayerNode();
    const BitField64<128>& bones = skeleton.GetBoneMask();
    NodeTarget* keys = instance->GetNodeTargets();
    const Watch watch(instance);

    for (uint i = 0; i < AnimSlot::NUM_SLOTS && done != bones; ++i) {
        AnimSlot* slot = instance->FindAnimSlot(i);
        if (!SlotPlays(instance, slot, i))
            continue;
        const float f0 = slot->frame;
        if (AdvanceSlot(entity, instance, watch, slot, i, dt) == Advance::Gone)
            return result;
        if (!slot->animation)
            continue;
        const FrameChoice at = ChooseFrames(slot->frame, slot->LastFrame());
        // Nothing below calls out: the snapshot stays where it is. Keys are
        // sampled a batch at a time and then blended: no key depends on
        // another, and the samples of a batch overlap their work.
        const NodeTarget* snapshot = instance->GetSnapshot();
        SampledBatch batch;
        for (uint j = 0; j < nodes; ++j) {
            const int bone = BoneOf(skeleton, j);
            if (bone < 0 || !slot->mask.IsSetBit(static_cast<uint>(bone)) || done.IsSetBit(static_cast<uint>(bone)))
                continue;
            done.SetBit(static_cast<uint>(bone));
            if (write) {
                // Sampled in place: the key is read again only when the
                // batch is blended, long after its stores.
                SampledBatch::Entry& entry = batch.entries[batch.count++];
                entry.node = j;
                const bool has = SampleNode(skeleton, *slot, at, j, static_cast<uint>(bone),
                                            slot->hints ? &slot->hints[j] : nullptr, entry.key);
                if (has && result < 0)
                    result = WholeFrame(slot->frame);
                if (batch.count == SampledBatch::SIZE)
                    batch.BlendInto(keys, snapshot);
            } else if (result < 0 && slot->animation->HasChannel(static_cast<uint>(bone))) {
                result = WholeFrame(slot->frame);
            }
            if (rootSlot < 0 && static_cast<int>(j) == layer) {
                rootSlot = static_cast<int>(i);
                rootFrame = f0;
                root.Hold(slot->animation);
            }
        }
        batch.BlendInto(keys, snapshot);
    }

    if (write && done != bones) {
        for (uint j = 0; j < nodes; ++j) {
            const int bone = BoneOf(skeleton, j);
            if (bone < 0 || done.IsSetBit(static_cast<uint>(bone)))
                continue;
            instance->FinalBlend(keys[j].key, skeleton.GetRestKey(j), j);
            done.SetBit(static_cast<uint>(bone));
        }
    }

    if (dt != 0.0f && instance->GetSnapshot())
        instance->AdvanceBlendTime(100.0f * dt);

    if (movement) {
        movement->Clear();
        const AnimSlot* slot = rootSlot >= 0 ? instance->FindAnimSlot(static_cast<uint>(rootSlot)) : nullptr;
        if (slot && slot->animation && slot->animation == root.animation) {
            const int bone = BoneOf(skeleton, static_cast<uint>(layer));
            const Animation::Channel* channel = bone >= 0 ? slot->animation->GetChannel(static_cast<uint>(bone)) : nullptr;
            if (channel)
                RootMotion(*channel, rootFrame, slot->frame, *movement);
            if (write)
                keys[layer].key.SetIdentity();
        }
    }

    if (!done.IsZero() && entity)
        entity->DirtyFlags(TFL_UPDATEINSTANCE);
    return result;
}

} // namespace

int Skeleton::BumpAnim(Entity* entity, MeshObjectAnimatedInstance* instance, float dt, int,
                       AnimMovement* movement) const
{
    return instance ? Bump(*this, entity, instance, dt, movement, true) : -1;
}

int Skeleton::BumpAnim2(Entity* entity, MeshObjectAnimatedInstance* instance, float dt, int,
                        AnimMovement* movement) const
{
    return instance ? Bump(*this, entity, instance, dt, movement, false) : -1;
}

void Skeleton::Animate(const MeshObjectAnimatedInstance* instance, const BitField64<128>& mask,
                       NodeTarget* out) const
{
    if (!instance || !out)
        return;
    const uint nodes = m_iNumNodes < instance->GetNumNodes() ? m_iNumNodes : instance->GetNumNodes();
    BitField64<128> done;
    for (uint i = 0; i < AnimSlot::NUM_SLOTS && done != mask; ++i) {
        const AnimSlot* slot = instance->FindAnimSlot(i);
        if (!SlotPlays(instance, slot, i))
            continue;
        const FrameChoice at = ChooseFrames(slot->frame, slot->LastFrame());
        for (uint j = 0; j < nodes; ++j) {
            const int bone = BoneOf(*this, j);
            if (bone < 0 || !mask.IsSetBit(static_cast<uint>(bone)) || !slot->mask.IsSetBit(static_cast<uint>(bone)) ||
                done.IsSetBit(static_cast<uint>(bone)))
                continue;
            done.SetBit(static_cast<uint>(bone));
            // Sampling here leaves the slot's search hints alone.
            QKey key;
            SampleNode(*this, *slot, at, j, static_cast<uint>(bone), nullptr, key);
            instance->FinalBlend(out[j].key, key, j);
        }
    }
    for (uint j = 0; j < nodes && done != mask; ++j) {
        const int bone = BoneOf(*this, j);
        if (bone < 0 || !mask.IsSetBit(static_cast<uint>(bone)) || done.IsSetBit(static_cast<uint>(bone)))
            continue;
        instance->FinalBlend(out[j].key, m_pRestKeys[j], j);
        done.SetBit(static_cast<uint>(bone));
    }
}

QKey Skeleton::Animate(const MeshObjectAnimatedInstance* instance, uint node) const
{
    QKey result;
    result.SetIdentity();
    if (!instance || node >= m_iNumNodes || node >= instance->GetNumNodes())
        return result;
    const int bone = BoneOf(*this, node);
    if (bone < 0)
        return result;
    QKey key = m_pRestKeys[node];
    for (uint i = 0; i < AnimSlot::NUM_SLOTS; ++i) {
        const AnimSlot* slot = instance->FindAnimSlot(i);
        if (!SlotPlays(instance, slot, i) || !slot->mask.IsSetBit(static_cast<uint>(bone)))
            continue;
        SampleNode(*this, *slot, ChooseFrames(slot->frame, slot->LastFrame()), node, static_cast<uint>(bone),
                   nullptr, key);
        break;
    }
    instance->FinalBlend(result, key, node);
    return result;
}

int MeshObject::UpdateAnim(Entity* entity, VObjectInstance* instance, float dt, uint flags, AnimMovement* movement)
{
    if (!instance || instance->GetTypeID() != TYPEID_MESHOBJECTANIMATEDINSTANCE)
        return 0;
    return m_Skeleton.BumpAnim(entity, static_cast<MeshObjectAnimatedInstance*>(instance), dt,
                               static_cast<int>(flags), movement);
}

} // namespace qlr
