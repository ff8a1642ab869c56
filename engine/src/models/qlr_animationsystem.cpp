#include "models/qlr_animationsystem.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/qlr_memory.h"
#include "common/qlr_poolstring.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"
#include "script/qlr_scriptvariable.h"
#include "scriptapi/qlr_quellarscript.h"
#include "qlr_animxml.h"

namespace qlr {

AnimationSystem* g_pAnimationSystem = nullptr;

// One skeleton of a bone's list: the skeleton and the bone's position in it.
struct AnimationSystem::BoneLink {
    QLR_SMALLBLOCK_OPERATORS
    SkeletonDef* skeleton;
    uint position;
    BoneLink* next;
};

struct AnimationSystem::SkeletonDef {
    QLR_SMALLBLOCK_OPERATORS
    struct Bone {
        const char* name = nullptr;
        uint externIndex = 0xFFFFFFFFu;
    };

    explicit SkeletonDef(const char* skeletonName) : name(skeletonName)
    {
        for (int& position : indexMap)
            position = -1;
        MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, static_cast<int>(sizeof(SkeletonDef)));
    }
    ~SkeletonDef() { MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, -static_cast<int>(sizeof(SkeletonDef))); }
    SkeletonDef(const SkeletonDef&) = delete;
    SkeletonDef& operator=(const SkeletonDef&) = delete;

    int Find(const char* boneName) const
    {
        for (uint i = 0; i < bones.Count(); ++i)
            if (qlr_strcmpi(bones[i].name, boneName) == 0)
                return static_cast<int>(i);
        return -1;
    }

    // The lowest index that may still be free: every index below it is
    // taken (indices are only taken while the skeletons are read).
    uint LowestFree()
    {
        while (firstFree < MAX_BONES && indexMap[firstFree] != -1)
            ++firstFree;
        return firstFree;
    }

    Array<Bone> bones;
    const char* name;
    int indexMap[MAX_BONES];
    uint firstFree = 0;
};

namespace {

// Longest bone name the registry takes (the lower-case copy holds 64 bytes
// with its terminator).
constexpr uint MAX_BONE_NAME = 63;

// Lower-case copy of at most MAX_BONE_NAME characters; false when the text
// is longer.
bool LowerBoneName(const char* text, char (&out)[MAX_BONE_NAME + 1])
{
    uint n = 0;
    for (; text[n]; ++n) {
        if (n == MAX_BONE_NAME)
            return false;
        out[n] = FoldAscii(text[n]);
    }
    out[n] = 0;
    return true;
}

// Reads the file at path: through an element table, or as a document (with
// the tags registered) when the table declines it. Hands the root element
// to read and answers true; false when the file cannot be loaded, which is
// reported when asked.
template <class Read> bool ReadAnimationFile(CStr path, std::initializer_list<const char*> tags, bool report, Read read)
{
    if (path.cstr()) {
        XmlElementTable table;
        if (table.LoadFile(path.cstr())) {
            // The tags are interned as the document registers them.
            if (TiXmlDocument::staticBuffer)
                for (const char* tag : tags)
                    TiXmlDocument::staticBuffer->AddString(tag);
            read(table.Root());
            return true;
        }
    }
    TiXmlDocument document;
    for (const char* tag : tags)
        document.RegisterTag(tag);
    if (path.cstr() && document.LoadFile(path.cstr()) && !document.Error() && document.RootElement()) {
        read(static_cast<const TiXmlElement*>(document.RootElement()));
        return true;
    }
    if (report) {
        LogSeamF(4, "Can't load %s", path.cstr() ? path.cstr() : "");
        if (document.Error())
            LogSeamF(4, "%s, line %d, column %d", document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
    }
    return false;
}

} // namespace

// ---- bone groups ---------------------------------------------------------------------

BoneGroupDef::BoneGroupDef()
{
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, static_cast<int>(sizeof(BoneGroupDef)));
}

BoneGroupDef::BoneGroupDef(CStr name) : m_pName(PoolString(name.cstr()))
{
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, static_cast<int>(sizeof(BoneGroupDef)));
}

BoneGroupDef::BoneGroupDef(const BoneGroupDef& other) : m_Mask(other.m_Mask), m_pName(other.m_pName)
{
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, static_cast<int>(sizeof(BoneGroupDef)));
}

BoneGroupDef& BoneGroupDef::operator=(const BoneGroupDef& other)
{
    m_Mask = other.m_Mask;
    m_pName = other.m_pName;
    return *this;
}

BoneGroupDef::~BoneGroupDef()
{
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, -static_cast<int>(sizeof(BoneGroupDef)));
}

bool BoneGroupDef::IsFull() const
{
    return m_Mask.GetUInt32(0) == ~0u && m_Mask.GetUInt32(1) == ~0u && m_Mask.GetUInt32(2) == ~0u;
}

// ---- module --------------------------------------------------------------------------

AnimationSystem::AnimationSystem()
{
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, static_cast<int>(sizeof(AnimationSystem)));
    auto* all = new BoneGroupDef("all");
    all->GetMask().SetAll();
    if (!InsertBoneGroup(all))
        delete all;
}

AnimationSystem::~AnimationSystem()
{
    for (SkeletonDef* skeleton : m_Skeletons)
        delete skeleton;
    m_Skeletons.Clear();
    m_Skeletons.SetCapacity(0);
    UnloadAnimsetDefinitions();
    UnloadBoneGroups();
    for (BoneSlot& slot : m_Bones) {
        while (BoneLink* link = slot.def->links) {
            slot.def->links = link->next;
            delete link;
        }
        delete slot.def;
    }
    m_Bones.Clear();
    m_Bones.SetCapacity(0);
    m_BoneIndex.Clear();
    if (g_pAnimationSystem == this)
        g_pAnimationSystem = nullptr;
    MemoryManager::AddUsage(MEMUSAGE_ANIMATIONS, -static_cast<int>(sizeof(AnimationSystem)));
}

void AnimationSystem::SetCurrent()
{
    g_pAnimationSystem = this;
}

// ---- bones and pivots ----------------------------------------------------------------

const AnimationSystem::BoneDef* AnimationSystem::FindBone(CStr name) const
{
    return name.cstr() ? m_BoneIndex.Find(name) : nullptr;
}

uint AnimationSystem::GetBoneIndex(CStr name) const
{
    const BoneDef* bone = FindBone(name);
    if (!bone)
        return 0xFFFFFFFFu;
    BoneSlot key{const_cast<BoneDef*>(bone)};
    int i = m_Bones.Find(key);
    return i < 0 ? 0xFFFFFFFFu : static_cast<uint>(i);
}

uint AnimationSystem::GetBoneExternIndex(CStr name) const
{
    const BoneDef* bone = FindBone(name);
    return bone ? bone->externIndex : 0xFFFFFFFFu;
}

const char* AnimationSystem::GetBoneName(CStr name) const
{
    const BoneDef* bone = FindBone(name);
    return bone ? bone->name : nullptr;
}

AnimationSystem::BoneDef* AnimationSystem::FindOrCreateBone(CStr name)
{
    if (!name.cstr())
        return nullptr;
    if (BoneDef* found = m_BoneIndex.Find(name))
        return found;
    auto* bone = new BoneDef;
    if (!bone)
        return nullptr;
    bone->name = name.cstr();
    if (!m_Bones.Insert(BoneSlot{bone})) {
        delete bone;
        return nullptr;
    }
    if (!m_BoneIndex.Insert(CStr(bone->name), bone)) {
        m_Bones.Remove(BoneSlot{bone});
        delete bone;
        return nullptr;
    }
    return bone;
}

uint AnimationSystem::GetPivotIndex(CStr name) const
{
    Pivot key;
    key.name = name.cstr();
    int i = m_Pivots.Find(key);
    return i < 0 ? 0xFFFFFFFFu : m_Pivots[static_cast<uint>(i)].index;
}

bool AnimationSystem::LoadPivots(CStr path)
{
    return ReadAnimationFile(path, {"pivot", "name", "index"}, true, [this](const auto* root) {
        ReadPivots(root);
    });
}

template <class Node> void AnimationSystem::ReadPivots(const Node* root)
{
    for (const auto* e = root->FirstChildElement("pivot"); e; e = e->NextSiblingElement("pivot")) {
        CStr name = AnimXmlAttribute(e, "name");
        if (name.IsEmpty())
            continue;
        CStr indexText = AnimXmlAttribute(e, "index");
        long index = indexText.cstr() ? std::atol(indexText.cstr()) : 0;
        if (index < 0 || index > 255) {
            LogSeamF(4, "Pivot's '%s' index (%d) is out of range", name.cstr(), static_cast<int>(index));
            continue;
        }
        Pivot pivot;
        pivot.name = PoolString(name.cstr());
        pivot.index = static_cast<uint>(index);
        m_Pivots.Insert(pivot); // the first of a name wins
    }
}

bool AnimationSystem::LoadSkeletons(CStr path)
{
    if (m_Skeletons.Count())
        return false;
    if (!ReadAnimationFile(path, {"skeleton", "bone", "name", "pivot", "index"}, true,
                           [this](const auto* root) { ReadSkeletons(root); }))
        return false;
    AssignBoneIndices();
    return true;
}

template <class Node> void AnimationSystem::ReadSkeletons(const Node* root)
{
    for (const auto* s = root->FirstChildElement("skeleton"); s;
         s = s->NextSiblingElement("skeleton")) {
        CStr skeletonName = AnimXmlAttribute(s, "name");
        if (skeletonName.IsEmpty())
            continue;
        uint children = 0;
        for (const auto* b = s->FirstChildElement("bone"); b; b = b->NextSiblingElement("bone"))
            ++children;
        auto* skeleton = new SkeletonDef(PoolString(skeletonName.cstr()));
        skeleton->bones.SetCapacity(children < MAX_BONES ? children : MAX_BONES);
        // The registry takes the skeleton's bones without growing on the way.
        const uint bones = m_Bones.Count() + (children < MAX_BONES ? children : MAX_BONES);
        if (bones > m_Bones.Capacity())
            m_Bones.SetCapacity(bones);
        // The bones so far by name. The names are lower case and interned:
        // one text, one address, so the address is the key.
        HashMap<uintptr_t, uint> listed;
        for (const auto* b = s->FirstChildElement("bone"); b; b = b->NextSiblingElement("bone")) {
            CStr boneText = AnimXmlAttribute(b, "name");
            if (boneText.IsEmpty())
                continue;
            char lower[MAX_BONE_NAME + 1];
            if (!LowerBoneName(boneText.cstr(), lower)) {
                LogSeamF(4, "Skeleton '%s': bone name '%.63s...' is longer than %u characters, skipped",
                         skeleton->name, boneText.cstr(), MAX_BONE_NAME);
                continue;
            }
            if (skeleton->bones.Count() >= MAX_BONES) {
                LogSeamF(4, "Skeleton '%s' has more than %u bones, bone '%s' skipped", skeleton->name, MAX_BONES,
                         lower);
                continue;
            }
            const char* boneName = PoolString(lower);
            if (listed.Find(reinterpret_cast<uintptr_t>(boneName))) {
                LogSeamF(4, "Skeleton %s has duplicite bone %s", skeleton->name, boneName);
                continue;
            }
            BoneDef* bone = FindOrCreateBone(boneName);
            if (!bone)
                continue;
            CStr pivot = AnimXmlAttribute(b, "pivot");
            if (!pivot.IsEmpty()) {
                Variable* variable = g_pScript ? g_pScript->GetVariable(pivot.cstr()) : nullptr;
                if (variable) {
                    if (variable->kind == VT_INT)
                        bone->pivotIndex = static_cast<uint>(variable->value.i);
                } else {
                    uint index = GetPivotIndex(pivot);
                    bone->pivotIndex = index != 0xFFFFFFFFu ? index : static_cast<uint>(std::atol(pivot.cstr()));
                }
            }
            CStr indexText = AnimXmlAttribute(b, "index");
            if (indexText.cstr()) {
                long index = std::atol(indexText.cstr());
                if (index < 0 || index >= static_cast<long>(MAX_BONES)) {
                    LogSeamF(4, "Skeleton '%s' maps bone '%s' to index '%d', outside 0..%u; bone skipped",
                             skeleton->name, boneName, static_cast<int>(index), MAX_BONES - 1);
                    continue;
                }
                if (bone->externIndex == 0xFFFFFFFFu) {
                    bone->externIndex = static_cast<uint>(index);
                } else if (bone->externIndex != static_cast<uint>(index)) {
                    LogSeamF(4,
                             "Skeleton '%s' is trying to map bone '%s' to index '%d', but it was already mapped "
                             "to '%d'",
                             skeleton->name, boneName, static_cast<int>(index), static_cast<int>(bone->externIndex));
                    continue;
                }
            }
            SkeletonDef::Bone entry;
            entry.name = boneName;
            int at = skeleton->bones.Insert(entry);
            if (at < 0)
                continue;
            listed.Insert(reinterpret_cast<uintptr_t>(boneName), static_cast<uint>(at) + 1);
            bone->links = new BoneLink{skeleton, static_cast<uint>(at), bone->links};
        }
        if (!m_Skeletons.Insert(skeleton))
            delete skeleton;
    }
}

void AnimationSystem::AssignBoneIndices()
{
    // Fixed indices first, in registry order.
    for (BoneSlot& slot : m_Bones) {
        BoneDef& bone = *slot.def;
        const uint e = bone.externIndex;
        if (e == 0xFFFFFFFFu)
            continue;
        for (BoneLink* link = bone.links; link; link = link->next) {
            SkeletonDef* skeleton = link->skeleton;
            int holder = skeleton->indexMap[e];
            if (holder == -1) {
                skeleton->bones[link->position].externIndex = e;
                skeleton->indexMap[e] = static_cast<int>(link->position);
            } else {
                LogSeamF(4, "Skeleton '%s' is trying to map bone '%s' to index '%d', but it was already used by '%s'",
                         skeleton->name, bone.name, static_cast<int>(e),
                         skeleton->bones[static_cast<uint>(holder)].name);
            }
        }
    }
    // Then the smallest index free in every skeleton a bone belongs to.
    for (BoneSlot& slot : m_Bones) {
        BoneDef& bone = *slot.def;
        if (bone.externIndex != 0xFFFFFFFFu)
            continue;
        // No index below the lowest free one of any of its skeletons is
        // free in all of them.
        uint start = 0;
        for (BoneLink* link = bone.links; link; link = link->next) {
            const uint lowest = link->skeleton->LowestFree();
            start = lowest > start ? lowest : start;
        }
        uint found = 0xFFFFFFFFu;
        for (uint i = start; i < MAX_BONES && found == 0xFFFFFFFFu; ++i) {
            bool free = true;
            for (BoneLink* link = bone.links; link && free; link = link->next)
                free = link->skeleton->indexMap[i] == -1;
            if (free)
                found = i;
        }
        if (found == 0xFFFFFFFFu) {
            LogSeamF(4, "Cannot found free index for bone '%s'", bone.name);
            continue;
        }
        bone.externIndex = found;
        for (BoneLink* link = bone.links; link; link = link->next) {
            link->skeleton->bones[link->position].externIndex = found;
            link->skeleton->indexMap[found] = static_cast<int>(link->position);
        }
    }
    PublishBoneIndices();
}

void AnimationSystem::PublishBoneIndices()
{
    if (!g_pScript || !g_pStatic)
        return;
    for (Variable* variable : g_pScript->GetGlobalVariables()) {
        if (!variable || variable->kind != VT_INT || !variable->name || std::strncmp(variable->name, "B_", 2) != 0)
            continue;
        char lower[MAX_BONE_NAME + 1];
        if (!LowerBoneName(variable->name + 2, lower)) {
            LogSeamF(4, "Bone index variable '%s' names no bone (longer than %u characters)", variable->name,
                     MAX_BONE_NAME);
            continue;
        }
        const char* pooled = g_pStatic->FindString(lower);
        if (!pooled)
            continue;
        uint e = GetBoneExternIndex(pooled);
        if (e == 0xFFFFFFFFu)
            continue;
        if (variable->IsConst()) {
            LogSeamF(4, "Cannot set bone index variable '%s'", variable->name);
            continue;
        }
        variable->value.SetInt(static_cast<int>(e));
    }
}

const AnimationSystem::SkeletonDef* AnimationSystem::FindSkeleton(CStr name) const
{
    for (const SkeletonDef* skeleton : m_Skeletons)
        if (name.cstr() && qlr_strcmpi(skeleton->name, name.cstr()) == 0)
            return skeleton;
    return nullptr;
}

uint AnimationSystem::GetSkeletonBoneExternIndex(CStr skeletonName, CStr bone) const
{
    const SkeletonDef* skeleton = FindSkeleton(skeletonName);
    int at = skeleton && bone.cstr() ? skeleton->Find(bone.cstr()) : -1;
    return at < 0 ? 0xFFFFFFFFu : skeleton->bones[static_cast<uint>(at)].externIndex;
}

int AnimationSystem::GetSkeletonBonePosition(CStr skeletonName, uint externIndex) const
{
    const SkeletonDef* skeleton = FindSkeleton(skeletonName);
    return skeleton && externIndex < MAX_BONES ? skeleton->indexMap[externIndex] : -1;
}

// ---- bone groups ---------------------------------------------------------------------

bool AnimationSystem::LoadBoneGroups(CStr path)
{
    ReadAnimationFile(path, {}, true, [this](const auto* root) { ReadBoneGroups(root); });
    return true;
}

template <class Node> void AnimationSystem::ReadBoneGroups(const Node* root)
{
    for (const auto* g = root->FirstChildElement("bonegroup"); g;
         g = g->NextSiblingElement("bonegroup")) {
        CStr name = AnimXmlAttribute(g, "name");
        if (name.IsEmpty())
            continue;
        if (GetBoneGroup(name)) {
            LogSeamF(4, "BoneGroup '%s' already exists", name.cstr());
            continue;
        }
        auto* group = new BoneGroupDef(name);
        for (const auto* b = g->FirstChildElement("bone"); b; b = b->NextSiblingElement("bone")) {
            CStr bone = AnimXmlAttribute(b, "name");
            if (bone.IsEmpty())
                continue;
            uint e = GetBoneExternIndex(bone);
            if (e == 0xFFFFFFFFu) {
                LogSeamF(4, "Bone '%s' in bonegroup '%s' is not defined", bone.cstr(), name.cstr());
                continue;
            }
            CStr weight = AnimXmlAttribute(b, "weight");
            if (weight.cstr() && static_cast<float>(std::atof(weight.cstr())) > 0.5f)
                group->GetMask().SetBit(e < MAX_BONES ? e : MAX_BONES);
        }
        if (!InsertBoneGroup(group))
            delete group;
    }
}

const BoneGroupDef* AnimationSystem::GetBoneGroup(CStr name) const
{
    if (!name.cstr())
        return nullptr;
    return m_BoneGroupIndex.Find(name);
}

bool AnimationSystem::InsertBoneGroup(BoneGroupDef* group)
{
    if (!group || m_BoneGroups.Find(group) >= 0)
        return false;
    if (!m_BoneGroups.Insert(group))
        return false;
    if (group->GetName().cstr())
        m_BoneGroupIndex.Insert(group->GetName(), group);
    return true;
}

void AnimationSystem::UnloadBoneGroups()
{
    for (BoneGroupDef* group : m_BoneGroups)
        delete group;
    m_BoneGroups.Clear();
    m_BoneGroups.SetCapacity(0);
    m_BoneGroupIndex.Clear();
}

// ---- definitions ---------------------------------------------------------------------

bool AnimationSystem::LoadAnimsetDefinitions(CStr path)
{
    if (m_AnimsetDefs.Count())
        return false;
    ReadAnimationFile(path, {}, true, [this](const auto* root) { ReadAnimsetDefinitions(root); });
    return true;
}

template <class Node> void AnimationSystem::ReadAnimsetDefinitions(const Node* root)
{
    for (const auto* e = root->FirstChildElement("setdef"); e;
         e = e->NextSiblingElement("setdef")) {
        AnimsetDef* parent = nullptr;
        CStr parentName = AnimXmlAttribute(e, "parent");
        if (!parentName.IsEmpty())
            parent = GetAnimsetDef(parentName);
        auto* def = new AnimsetDef(AnimXmlAttribute(e, "name"), parent);
        ReleaseRef(parent);
        def->Load(e);
        if (m_AnimsetDefs.Insert(def) < 0) {
            def->Release();
            continue;
        }
        if (def->GetName().cstr())
            m_AnimsetDefIndex.Insert(def->GetName(), def);
    }
}

AnimsetDef* AnimationSystem::GetAnimsetDef(CStr name)
{
    if (!name.cstr())
        return nullptr;
    AnimsetDef* def = m_AnimsetDefIndex.Find(name);
    if (def)
        def->AddRef();
    return def;
}

void AnimationSystem::UnloadAnimsetDefinitions()
{
    for (uint i = m_AnimsetDefs.Count(); i-- > 0;)
        m_AnimsetDefs[i]->Release();
    m_AnimsetDefs.Clear();
    m_AnimsetDefs.SetCapacity(0);
    m_AnimsetDefIndex.Clear();
}

// ---- action handlers -----------------------------------------------------------------

void AnimationSystem::AddActionHandler(AnimActionHandler* handler)
{
    if (handler)
        m_Handlers.Insert(handler);
}

void AnimationSystem::RemoveActionHandler(AnimActionHandler* handler)
{
    m_Handlers.Remove(handler);
}

void AnimationSystem::LinkActions(Entity* entity, const AnimInfo* info, uint* actions)
{
    for (AnimActionHandler* handler : m_Handlers)
        handler->LinkActions(entity, info, actions);
}

void AnimationSystem::SetActionParam(const AnimAction* action, AnimHook& hook)
{
    for (AnimActionHandler* handler : m_Handlers)
        if (handler->SetActionParam(action, hook))
            return;
}

void AnimationSystem::HandleAction(Entity* entity, uint action, const AnimHook& hook)
{
    for (AnimActionHandler* handler : m_Handlers)
        if (handler->HandleAction(entity, action, hook))
            return;
}

} // namespace qlr
