// The animation slots of animated mesh instances: setting and emptying
// slots, their masks and rates, frames, the blend snapshot, and the bounds
// taken from the bone records of the finest level.
#include <cmath>
#include <new>

#include "common/qlr_memory.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshlod.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"
#include "qlr_keyslerp.h"

namespace qlr {

namespace {

BitField64<128> AllBones()
{
    BitField64<128> mask;
    mask.SetUInt32(0, 0xFFFFFFFFu);
    mask.SetUInt32(1, 0xFFFFFFFFu);
    mask.SetUInt32(2, 0xFFFFFFFFu);
    return mask;
}

} // namespace

bool AnimSlot::ReserveActions(uint n)
{
    if (n <= actionCapacity)
        return true;
    uint* grown = static_cast<uint*>(MemoryManager::Alloc(n * sizeof(uint)));
    if (!grown)
        return false;
    if (actions)
        MemoryManager::Free(actions);
    actions = grown;
    actionCapacity = n;
    return true;
}

void AnimSlot::FreeArrays()
{
    if (hints)
        MemoryManager::Free(hints);
    hints = nullptr;
    if (actions)
        MemoryManager::Free(actions);
    actions = nullptr;
    actionCapacity = 0;
    actionCount = 0;
}

AnimSlot* MeshObjectAnimatedInstance::GetAnimSlot(uint i)
{
    if (i >= AnimSlot::NUM_SLOTS)
        return nullptr;
    if (!m_pAnimSlots[i]) {
        auto* slot = new AnimSlot();
        if (m_iNumNodes) {
            slot->hints = static_cast<UnpackInfo*>(MemoryManager::Alloc(m_iNumNodes * sizeof(UnpackInfo)));
            for (uint j = 0; slot->hints && j < m_iNumNodes; ++j)
                new (&slot->hints[j]) UnpackInfo();
        }
        m_pAnimSlots[i] = slot;
    }
    return m_pAnimSlots[i];
}

void MeshObjectAnimatedInstance::FreeSlot(uint i)
{
    AnimSlot* slot = m_pAnimSlots[i];
    if (!slot)
        return;
    m_pAnimSlots[i] = nullptr;
    slot->FreeArrays();
    if (slot->animation)
        slot->animation->Release();
    delete slot;
}

void MeshObjectAnimatedInstance::SetSlot(AnimSlot* slot, Entity* entity, Animation* animation, const AnimInfo* info,
                                         float blendOut, const BitField64<128>& mask, float fps, uint flags)
{
    slot->actionCount = 0;
    if (animation != slot->animation) {
        if (animation)
            animation->AddRef();
        if (slot->animation)
            slot->animation->Release();
        slot->animation = animation;
    }
    slot->frame = 0.0f;
    slot->info = info;
    slot->blendOut = blendOut;
    slot->mask = mask;
    slot->flags = flags;
    if (!animation)
        return;
    for (uint j = 0; slot->hints && j < m_iNumNodes; ++j)
        slot->hints[j] = UnpackInfo();
    slot->fps = fps;
    if (!info)
        return;
    if (info->GetFPS() > 0.0f && !(flags & AF_FORCEFPS))
        slot->fps = info->GetFPS();
    const uint hooks = info->GetAnimHooks().Count();
    if (!hooks || !slot->ReserveActions(hooks))
        return;
    for (uint k = 0; k < hooks; ++k)
        slot->actions[k] = 0xFFFFFFFFu;
    slot->actionCount = hooks;
    if (g_pAnimationSystem)
        g_pAnimationSystem->LinkActions(entity, info, slot->actions);
}

void MeshObjectAnimatedInstance::SetAnimSlot(Entity* entity, uint i, Animation* animation, const AnimInfo* info,
                                             float blendIn, float blendOut, const BitField64<128>* mask, float fps,
                                             uint flags)
{
    if (i >= AnimSlot::NUM_SLOTS || (!m_pAnimSlots[i] && !animation))
        return;
    AnimSlot* slot = GetAnimSlot(i);
    BitField64<128> chosen;
    if (!animation)
        chosen = slot->mask;
    else if (mask)
        chosen = *mask;
    else
        chosen = AllBones();
    if (chosen.IsZero())
        return;
    if (animation == slot->animation && chosen == slot->mask && !(flags & AF_RESET))
        return;
    SetSlot(slot, entity, animation, info, blendOut, chosen, fps, flags);
    Snapshot(chosen, blendIn);
}

bool MeshObjectAnimatedInstance::SetAnimSlotBoneMask(uint i, const BitField64<128>& mask, float blend)
{
    AnimSlot* slot = FindAnimSlot(i);
    if (!slot || slot->mask == mask)
        return false;
    slot->mask |= mask;
    Snapshot(mask, blend);
    return true;
}

bool MeshObjectAnimatedInstance::SetAnimSlotFPS(uint i, float fps)
{
    AnimSlot* slot = FindAnimSlot(i);
    if (!slot)
        return false;
    slot->fps = fps;
    return true;
}

float MeshObjectAnimatedInstance::GetAnimSlotFrame(uint i) const
{
    const AnimSlot* slot = FindAnimSlot(i);
    return slot ? slot->frame : 0.0f;
}

uint MeshObjectAnimatedInstance::IsAnimSlotPlaying(uint bits) const
{
    uint playing = 0;
    for (uint i = 0; i < AnimSlot::NUM_SLOTS; ++i) {
        const AnimSlot* slot = m_pAnimSlots[i];
        if ((bits & (1u << i)) && slot && slot->animation &&
            slot->frame < static_cast<float>(slot->animation->GetNumFrames()))
            playing |= 1u << i;
    }
    return playing;
}

void MeshObjectAnimatedInstance::SetFrame(Entity* entity, uint i, float frame)
{
    AnimSlot* slot = FindAnimSlot(i);
    if (!slot || !slot->animation)
        return;
    const uint count = slot->animation->GetNumFrames();
    const float last = count ? static_cast<float>(count - 1) : 0.0f;
    if (std::isnan(frame))
        frame = 0.0f;
    frame = frame < 0.0f ? 0.0f : (frame > last ? last : frame);
    if (frame == slot->frame)
        return;
    slot->frame = frame;
    if (entity && !slot->mask.IsZero())
        entity->DirtyFlags(TFL_UPDATEINSTANCE);
}

void MeshObjectAnimatedInstance::Snapshot(const BitField64<128>& mask, float t)
{
    const MeshObject* object = GetMeshObject();
    if (!object || !m_pKeys)
        return;
    const Skeleton& skeleton = object->GetSkeleton();
    const uint nodes = skeleton.GetNumNodes() < m_iNumNodes ? skeleton.GetNumNodes() : m_iNumNodes;
    for (uint j = 0; j < nodes; ++j) {
        const int bone = skeleton.ExternNodeIndex(j);
        if (bone < 0 || bone >= 128 || !mask.IsSetBit(static_cast<uint>(bone)))
            continue;
        if (t == 0.0f) {
            m_pKeys[j].time = 0.0f;
            continue;
        }
        if (!m_pSnapshot) {
            m_pSnapshot = static_cast<NodeTarget*>(MemoryManager::Alloc16(m_iNumNodes * sizeof(NodeTarget)));
            if (!m_pSnapshot)
                return;
            for (uint n = 0; n < m_iNumNodes; ++n) {
                new (&m_pSnapshot[n]) NodeTarget();
                m_pSnapshot[n].key.SetIdentity();
            }
        }
        m_pSnapshot[j].key = m_pKeys[j].key;
        m_pSnapshot[j].time = t;
        m_pKeys[j].time = t;
    }
}

void MeshObjectAnimatedInstance::FinalBlend(QKey& destination, const QKey& key, uint node) const
{
    BlendFromSnapshot(destination, key, m_pKeys[node].time, m_pSnapshot ? &m_pSnapshot[node] : nullptr);
}

void MeshObjectAnimatedInstance::AdvanceBlendTime(float dt)
{
    if (!m_pSnapshot)
        return;
    bool running = false;
    for (uint j = 0; j < m_iNumNodes; ++j) {
        float& r = m_pKeys[j].time;
        if (r > 0.0f) {
            r -= dt;
            if (r > 0.0f)
                running = true;
            else
                r = 0.0f;
        }
    }
    if (!running) {
        MemoryManager::Free16(m_pSnapshot);
        m_pSnapshot = nullptr;
    }
}

// ---- bounds

namespace {

const MeshLOD* BoneLevel(const MeshObject* object)
{
    if (!object || !object->GetNumLODs())
        return nullptr;
    const MeshLOD* level = object->GetLOD(0);
    return level && level->GetNumBones() ? level : nullptr;
}

} // namespace

AAB MeshObjectAnimatedInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint flags)
{
    const MeshObject* object = GetMeshObject();
    if (!object)
        return AAB(matrix.m[3], matrix.m[3]);
    AAB box = object->GetBoundingBox();
    if (flags & 0x10) {
        if (const MeshLOD* level = BoneLevel(object)) {
            for (uint b = 0; b < level->GetNumBones(); ++b) {
                const LODBone& bone = level->GetBone(b);
                if (bone.material != -1 && bone.node < m_iNumNodes)
                    AAB::TransformUnion(bone.box, m_pTransforms[bone.node], box);
            }
        }
        return AAB::Transform(box, matrix);
    }
    if (m_iFlags & 0x80)
        return AAB(box.min + matrix.m[3], box.max + matrix.m[3]);
    return AAB::Transform(box, matrix);
}

AAB MeshObjectAnimatedInstance::ComputeLocalBoundBox(const Matrix43& matrix, uint flags)
{
    const MeshObject* object = GetMeshObject();
    if (!object)
        return AAB(matrix.m[3], matrix.m[3]);
    if (flags & 0x10) {
        if (const MeshLOD* level = BoneLevel(object)) {
            AAB box(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
            bool any = false;
            for (uint b = 0; b < level->GetNumBones(); ++b) {
                const LODBone& bone = level->GetBone(b);
                if (bone.material != -1 && bone.node < m_iNumNodes) {
                    AAB::TransformUnion(bone.box, m_pTransforms[bone.node], box);
                    any = true;
                }
            }
            if (any)
                return box;
        }
    }
    return object->GetBoundingBox();
}

} // namespace qlr
