// The animation system: the engine module that gives every animated bone one
// number. Its bone registry holds each bone name with an extern index
// (0..95) that is the same in every skeleton containing the bone; it reads
// the pivot, skeleton, bone-group and animation-set definition files, keeps
// the bone groups (masks over extern indices) and the definitions, and runs
// the chain of animation action handlers.
#pragma once
#include "common/qlr_bitfield.h"
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "core/qlr_module.h"
#include "core/qlr_typeids.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_animsetdef.h"

namespace qlr {

// Extern bone indices run from 0 to MAX_BONES - 1.
constexpr uint MAX_BONES = 96;
using BoneMask = BitField64<128>;

class QLR_API BoneGroupDef {
public:
    QLR_SMALLBLOCK_OPERATORS
    BoneGroupDef();
    explicit BoneGroupDef(CStr name);
    BoneGroupDef(const BoneGroupDef& other);
    BoneGroupDef& operator=(const BoneGroupDef& other);
    ~BoneGroupDef();

    CStr GetName() const { return CStr(m_pName); }
    bool IsZero() const { return m_Mask.IsZero(); }
    // Bones 0..95 all in the group.
    bool IsFull() const;
    float GetWeight(uint externIndex) const { return m_Mask.IsSetBit(externIndex) ? 1.0f : 0.0f; }
    const BoneMask& GetMask() const { return m_Mask; }
    BoneMask& GetMask() { return m_Mask; }

private:
    BoneMask m_Mask; // first, so a group passes as a mask
    const char* m_pName = nullptr;
};

class QLR_API AnimationSystem : public Module {
    QLR_TYPE_INFO(AnimationSystem, Module, MODULE_ANIMATIONSYSTEM)
public:
    struct BoneLink;
    struct BoneDef {
        QLR_SMALLBLOCK_OPERATORS
        const char* name = nullptr;
        uint externIndex = 0xFFFFFFFFu;
        uint pivotIndex = 0xFFFFFFFFu;
        BoneLink* links = nullptr; // newest first

        // Names without regard to case.
        bool operator<(const BoneDef& o) const { return qlr_strcmpi(name, o.name) < 0; }
        bool operator==(const BoneDef& o) const { return qlr_strcmpi(name, o.name) == 0; }
    };
    struct Pivot {
        const char* name = nullptr;
        uint index = 0;
        bool operator<(const Pivot& o) const { return CompareNullFirst(name, o.name) < 0; }
        bool operator==(const Pivot& o) const { return CompareNullFirst(name, o.name) == 0; }
    };
    struct SkeletonDef;

    AnimationSystem();
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void SetCurrent() override;

    // ---- bones and pivots
    uint GetBoneIndex(CStr name) const;
    uint GetBoneExternIndex(CStr name) const;
    uint GetBoneExternIndex(uint position) const { return m_Bones[position].def->externIndex; }
    uint GetBonePivotIndex(uint position) const { return m_Bones[position].def->pivotIndex; }
    const char* GetBoneName(uint position) const { return m_Bones[position].def->name; }
    const char* GetBoneName(CStr name) const;
    uint GetNumBones() const { return m_Bones.Count(); }
    // The bone, inserted at its sorted place when absent (moving the
    // positions after it); the name is kept as given. Null when the
    // registry cannot grow.
    BoneDef* FindOrCreateBone(CStr name);
    uint GetPivotIndex(CStr name) const;

    bool LoadPivots(CStr path);
    bool LoadSkeletons(CStr path);
    bool LoadBoneGroups(CStr path);
    bool LoadAnimsetDefinitions(CStr path);

    // ---- bone groups
    const BoneGroupDef* GetBoneGroup(CStr name) const;
    Set<BoneGroupDef*> GetBoneGroups() const { return m_BoneGroups; }
    void UnloadBoneGroups();

    // ---- animation-set definitions
    // Adds a reference for the caller; null when absent.
    AnimsetDef* GetAnimsetDef(CStr name);
    Array<AnimsetDef*> GetAnimsetDefs() const { return m_AnimsetDefs; }

    // ---- action handlers (not owned)
    void AddActionHandler(AnimActionHandler* handler);
    void RemoveActionHandler(AnimActionHandler* handler);
    void LinkActions(Entity* entity, const AnimInfo* info, uint* actions);
    void SetActionParam(const AnimAction* action, AnimHook& hook);
    void HandleAction(Entity* entity, uint action, const AnimHook& hook);

    // The skeleton definitions read (for the tests and the tools).
    uint GetNumSkeletons() const { return m_Skeletons.Count(); }
    // The extern index of a bone in a skeleton by names, 0xFFFFFFFF when
    // either is unknown; and the bone at an extern index of a skeleton, -1
    // when none.
    uint GetSkeletonBoneExternIndex(CStr skeleton, CStr bone) const;
    int GetSkeletonBonePosition(CStr skeleton, uint externIndex) const;

protected:
    bool InsertBoneGroup(BoneGroupDef* group);
    void UnloadAnimsetDefinitions();

private:
    // A bone of the registry in name order; the bone itself stays where it
    // was made, so the index by name keeps it across insertions. The
    // registry's names are folded to lower case and interned: their byte
    // order is the order without regard to case, and one name is one address.
    struct BoneSlot {
        BoneDef* def;
        bool operator<(const BoneSlot& o) const { return CompareNullFirst(def->name, o.def->name) < 0; }
        bool operator==(const BoneSlot& o) const { return CompareNullFirst(def->name, o.def->name) == 0; }
    };

    const BoneDef* FindBone(CStr name) const;
    const SkeletonDef* FindSkeleton(CStr name) const;
    // The readers of the files, over a document's or an element table's
    // root element.
    template <class Node> void ReadPivots(const Node* root);
    template <class Node> void ReadSkeletons(const Node* root);
    template <class Node> void ReadBoneGroups(const Node* root);
    template <class Node> void ReadAnimsetDefinitions(const Node* root);
    // Gives every bone of the skeletons read its extern index, then
    // publishes them.
    void AssignBoneIndices();
    void PublishBoneIndices();

    Array<AnimsetDef*> m_AnimsetDefs;
    HashMap<CStr, AnimsetDef*, HashTraitsI> m_AnimsetDefIndex;
    Set<BoneGroupDef*> m_BoneGroups;
    HashMap<CStr, BoneGroupDef*, HashTraitsI> m_BoneGroupIndex;
    Set<SkeletonDef*> m_Skeletons;
    Set<Pivot> m_Pivots;
    Set<BoneSlot> m_Bones;
    HashMap<CStr, BoneDef*, HashTraitsI> m_BoneIndex;
    Set<AnimActionHandler*> m_Handlers;
};

QLR_API extern AnimationSystem* g_pAnimationSystem;

} // namespace qlr
