// The per-entity state of a mesh model with a skeleton: up to eight
// animation slots with the blend snapshot, per-node keys and model-space
// transforms, the animator that may take nodes over, additional transforms
// that game code puts on single nodes, nodes driven from outside, and morph
// weights.
#pragma once
#include "models/qlr_animslots.h"
#include "models/qlr_meshanimator.h"
#include "models/qlr_skeleton.h"
#include "models/qlr_meshobjectinstance.h"

namespace qlr {

class QLR_API MeshObjectAnimatedInstance : public MeshObjectInstance {
    QLR_TYPE_INFO_MEMBERS(MeshObjectAnimatedInstance, MeshObjectInstance, TYPEID_MESHOBJECTANIMATEDINSTANCE)
    friend class MeshObject; // sizes the morph weights of new instances

public:
    QLR_SMALLBLOCK_OPERATORS

    MeshObjectAnimatedInstance() = default;
    MeshObjectAnimatedInstance(VObject* object, VObjectOwner* owner, uint nodes);
    ~MeshObjectAnimatedInstance() override;
    // The arrays are owned: an instance is not copied.
    MeshObjectAnimatedInstance(const MeshObjectAnimatedInstance&) = delete;
    MeshObjectAnimatedInstance& operator=(const MeshObjectAnimatedInstance&) = delete;

    uint GetNumNodes() const { return m_iNumNodes; }
    NodeTarget* GetNodeTargets() { return m_pKeys; }
    const NodeTarget* GetNodeTargets() const { return m_pKeys; }
    const QKey& GetLocalOrientation(uint node) const { return m_pKeys[node].key; }
    Matrix43& GetNodeTransform(uint node) { return m_pTransforms[node]; }
    const Matrix43& GetNodeTransform(uint node) const { return m_pTransforms[node]; }
    Matrix43* GetNodeTransforms() { return m_pTransforms; }

    const BitField64<128>& GetManaged() const { return m_Managed; }
    void SetManaged(const BitField64<128>& mask) { m_Managed = mask; }
    // Writes the transform of a node driven from outside; false for a node
    // that is not.
    bool SetNodeTransform(Entity* entity, uint node, const Matrix43& matrix);

    void SetAnimator(MeshObjectAnimator* animator, const BitField64<128>& nodes)
    {
        m_pAnimator = animator;
        m_AnimatorNodes = nodes;
    }
    MeshObjectAnimator* GetAnimator(BitField64<128>* nodes = nullptr) const
    {
        if (nodes)
            *nodes = m_AnimatorNodes;
        return m_pAnimator;
    }

    // The additional transforms, stored by node.
    const BitField64<128>& GetAdditionalMask() const { return m_Additional; }
    const BitField64<128>& GetLocalMask() const { return m_Local; }
    bool HasAdditionalTransform(uint node) const { return m_Additional.IsSetBit(node); }
    const Matrix43& GetAdditionalNodeTransform(uint node) const { return m_pAdditional[node]; }
    // Stores the node's additional transform (local: in the node's own
    // space; global: its rotation only, after the animated one). An exactly
    // identity matrix removes it. Answers whether anything changed.
    bool SetAdditionalNodeTransform(Entity* entity, uint node, const Matrix43& matrix, bool local);

    // The same, addressed by bone: false when no node carries the bone.
    // GetAdditionalTransform answers the identity for a node without one.
    bool GetAdditionalTransform(uint bone, Matrix43& out) const;
    bool SetAdditionalLocalTransform(Entity* entity, uint bone, const Matrix43& matrix);
    bool SetAdditionalGlobalTransform(Entity* entity, uint bone, const Matrix43& matrix);
    // A local transform from angles in degrees (x: pitch, y: yaw, z: roll),
    // a position and a uniform scale; no turn, no move and scale 1 remove it.
    bool SetAdditionalLocalTransform(Entity* entity, uint bone, const Vector3& angles, const Vector3& position,
                                     float scale);

    // The slot-enable mask: SetAnimMask adds bits, ClearAnimMask removes
    // them and answers those of them that were set.
    uint GetAnimMask() const { return m_iSlotEnable; }
    void SetAnimMask(uint bits) { m_iSlotEnable |= bits; }
    uint ClearAnimMask(uint bits)
    {
        const uint was = m_iSlotEnable & bits;
        m_iSlotEnable &= ~bits;
        return was;
    }
    // ---- animation slots
    // Slot i (below 8), made when missing; null for an index of 8 or more.
    AnimSlot* GetAnimSlot(uint i);
    // The slot when it exists, else null.
    AnimSlot* FindAnimSlot(uint i) const { return i < AnimSlot::NUM_SLOTS ? m_pAnimSlots[i] : nullptr; }
    // Plays the animation on the slot's bones (a null mask: bones 0-95; a
    // null animation empties the slot, its bones blending back over the
    // blend-in time). The same animation and mask again change nothing
    // unless AF_RESET is given.
    void SetAnimSlot(Entity* entity, uint i, Animation* animation, const AnimInfo* info, float blendIn,
                     float blendOut, const BitField64<128>* mask, float fps, uint flags);
    // Adds the bones to the slot's mask and blends them in; false for a
    // missing slot or the same mask.
    bool SetAnimSlotBoneMask(uint i, const BitField64<128>& mask, float blend);
    bool SetAnimSlotFPS(uint i, float fps);
    float GetAnimSlotFrame(uint i) const;
    // Of the slots named in the low eight bits, those that hold an
    // animation and a frame below its frame count.
    uint IsAnimSlotPlaying(uint bits) const;
    // The slot's frame, clamped to the animation; the entity updates its
    // instance when the frame changed.
    void SetFrame(Entity* entity, uint i, float frame) override;

    // Guards of the updates running on the instance, innermost first.
    void PushLifeGuard(AnimLifeGuard* guard)
    {
        guard->outer = m_pLifeGuards;
        m_pLifeGuards = guard;
    }
    void PopLifeGuard(AnimLifeGuard* guard) { m_pLifeGuards = guard->outer; }

    // ---- blending
    // Starts (t not 0) or ends (t = 0) a blend of the nodes of the bones in
    // the mask from their current keys.
    void Snapshot(const BitField64<128>& mask, float t);
    const NodeTarget* GetSnapshot() const { return m_pSnapshot; }
    // Writes the key blended from the node's snapshot when the node is
    // blending, else the key itself.
    void FinalBlend(QKey& destination, const QKey& key, uint node) const;
    // Takes dt off every running blend and ends the snapshot once none runs.
    void AdvanceBlendTime(float dt);

    uint GetNumMorphs() const { return m_iNumMorphs; }
    float GetMorphWeight(uint i) const { return m_pMorphs[i]; }
    // Weights are kept within [-10, 10]; one that is not a number becomes
    // -10. The named form answers false for a name the model lacks.
    void SetMorphState(uint index, float weight);
    bool SetMorphState(const char* name, float weight);

    // The saved form: the base fields, the additional, local and managed
    // masks, per node its additional transform (when it has one) and its
    // transform, the morph weights, the animation slots and the slot-enable
    // mask. Reading fills the nodes and morphs the instance has (the counts
    // are not saved); it reads into staging and applies nothing unless the
    // whole record read cleanly, so a save of another model leaves the
    // instance as it was (with the adapter's read-error flag set).
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;
    uint GetSlotEnable() const { return m_iSlotEnable; }

    // Recomputes the node transforms from the keys when the instance has at
    // least three nodes.
    void UpdateNodes(const Skeleton& skeleton);
    // The same with the model's skeleton.
    void Update(VObjectOwner* owner) override;
    // Flag 0x10: the bone records of level 0 carried by their nodes.
    AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags) override;
    AAB ComputeLocalBoundBox(const Matrix43& matrix, uint flags) override;
    using VObjectInstance::ComputeLocalBoundBox;
    using VObjectInstance::ComputeWorldBoundBox;

protected:
    void AllocNodes(uint n, bool withAdditional);
    void AllocMorphs(uint n);
    // Fills the slot for the animation (hints, rate, hook actions linked
    // for the entity); the caller snapshots.
    void SetSlot(AnimSlot* slot, Entity* entity, Animation* animation, const AnimInfo* info, float blendOut,
                 const BitField64<128>& mask, float fps, uint flags);
    void FreeSlot(uint i);

    uint m_iNumNodes = 0;
    NodeTarget* m_pKeys = nullptr;
    NodeTarget* m_pSnapshot = nullptr;
    Matrix43* m_pTransforms = nullptr;
    MeshObjectAnimator* m_pAnimator = nullptr;
    BitField64<128> m_AnimatorNodes;
    BitField64<128> m_Additional;
    BitField64<128> m_Local;
    BitField64<128> m_Managed;
    Matrix43* m_pAdditional = nullptr;
    uint m_iSlotEnable = 0xFFFFFFFFu;
    AnimSlot* m_pAnimSlots[AnimSlot::NUM_SLOTS] = {};
    AnimLifeGuard* m_pLifeGuards = nullptr;
    uint m_iNumMorphs = 0;
    float* m_pMorphs = nullptr;
};

} // namespace qlr
