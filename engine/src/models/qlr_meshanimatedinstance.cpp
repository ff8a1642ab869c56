#include "models/qlr_meshanimatedinstance.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "resources/qlr_resourcemanager.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

// The memory manager takes no null blocks.
template <class T> void Release(T*& p)
{
    if (p)
        MemoryManager::Free(p);
    p = nullptr;
}
template <class T> void Release16(T*& p)
{
    if (p)
        MemoryManager::Free16(p);
    p = nullptr;
}

} // namespace

MeshObjectAnimatedInstance::MeshObjectAnimatedInstance(VObject* object, VObjectOwner* owner, uint nodes)
    : MeshObjectInstance(object, owner)
{
    AllocNodes(nodes, false);
}

MeshObjectAnimatedInstance::~MeshObjectAnimatedInstance()
{
    for (AnimLifeGuard* guard = m_pLifeGuards; guard; guard = guard->outer)
        guard->alive = false;
    for (uint i = 0; i < AnimSlot::NUM_SLOTS; ++i)
        FreeSlot(i);
    Release(m_pMorphs);
    Release16(m_pKeys);
    Release16(m_pSnapshot);
    Release16(m_pTransforms);
    Release16(m_pAdditional);
}

namespace {

Matrix43* AllocIdentities(uint n)
{
    Matrix43* m = static_cast<Matrix43*>(MemoryManager::Alloc16(n * sizeof(Matrix43)));
    for (uint i = 0; i < n; ++i)
        new (&m[i]) Matrix43(true);
    return m;
}

} // namespace

void MeshObjectAnimatedInstance::AllocNodes(uint n, bool withAdditional)
{
    Release16(m_pKeys);
    Release16(m_pTransforms);
    Release16(m_pAdditional);
    m_iNumNodes = n;
    if (n == 0)
        return;
    m_pKeys = static_cast<NodeTarget*>(MemoryManager::Alloc16(n * sizeof(NodeTarget)));
    for (uint i = 0; i < n; ++i) {
        new (&m_pKeys[i]) NodeTarget();
        m_pKeys[i].key.SetIdentity();
    }
    m_pTransforms = AllocIdentities(n);
    if (withAdditional)
        m_pAdditional = AllocIdentities(n);
}

void MeshObjectAnimatedInstance::AllocMorphs(uint n)
{
    Release(m_pMorphs);
    m_iNumMorphs = n;
    if (n == 0)
        return;
    m_pMorphs = static_cast<float*>(MemoryManager::Alloc(n * sizeof(float)));
    for (uint i = 0; i < n; ++i)
        m_pMorphs[i] = 0.0f;
}

bool MeshObjectAnimatedInstance::SetNodeTransform(Entity* entity, uint node, const Matrix43& matrix)
{
    if (node >= m_iNumNodes || !m_Managed.IsSetBit(node))
        return false;
    m_pTransforms[node] = matrix;
    if (entity)
        entity->DirtyFlags(TFL_UPDATEINSTANCE);
    return true;
}

bool MeshObjectAnimatedInstance::SetAdditionalNodeTransform(Entity* entity, uint node, const Matrix43& matrix,
                                                            bool local)
{
    if (node >= m_iNumNodes)
        return false;
    if (matrix == Matrix43(true)) {
        if (!m_Additional.IsSetBit(node))
            return false;
        m_pAdditional[node].SetIdentity();
        m_Additional.ClearBit(node);
    } else {
        if (local)
            m_Local.SetBit(node);
        else
            m_Local.ClearBit(node);
        if (!m_pAdditional)
            m_pAdditional = AllocIdentities(m_iNumNodes);
        else if (m_Additional.IsSetBit(node) && m_pAdditional[node] == matrix)
            return false;
        m_pAdditional[node] = matrix;
        m_Additional.SetBit(node);
    }
    if (entity)
        entity->DirtyFlags(TFL_UPDATEINSTANCE);
    return true;
}

void MeshObjectAnimatedInstance::UpdateNodes(const Skeleton& skeleton)
{
    if (m_iNumNodes < 3 || skeleton.GetNumNodes() < m_iNumNodes)
        return;
    skeleton.UpdateNodes(this, m_pKeys, m_pTransforms, Matrix43(true), 0);
}

void MeshObjectAnimatedInstance::Update(VObjectOwner*)
{
    const MeshObject* object = GetMeshObject();
    if (object)
        UpdateNodes(object->GetSkeleton());
}

namespace {

int NodeOfBone(const VObject* object, uint bone)
{
    return object ? static_cast<const MeshObject*>(object)->GetSkeleton().InternNodeIndex(bone) : -1;
}

} // namespace

bool MeshObjectAnimatedInstance::GetAdditionalTransform(uint bone, Matrix43& out) const
{
    const int node = NodeOfBone(m_pObject, bone);
    if (node < 0 || static_cast<uint>(node) >= m_iNumNodes)
        return false;
    if (m_pAdditional && m_Additional.IsSetBit(static_cast<uint>(node)))
        out = m_pAdditional[node];
    else
        out.SetIdentity();
    return true;
}

bool MeshObjectAnimatedInstance::SetAdditionalLocalTransform(Entity* entity, uint bone, const Matrix43& matrix)
{
    const int node = NodeOfBone(m_pObject, bone);
    return node >= 0 && SetAdditionalNodeTransform(entity, static_cast<uint>(node), matrix, true);
}

bool MeshObjectAnimatedInstance::SetAdditionalGlobalTransform(Entity* entity, uint bone, const Matrix43& matrix)
{
    const int node = NodeOfBone(m_pObject, bone);
    return node >= 0 && SetAdditionalNodeTransform(entity, static_cast<uint>(node), matrix, false);
}

bool MeshObjectAnimatedInstance::SetAdditionalLocalTransform(Entity* entity, uint bone, const Vector3& angles,
                                                             const Vector3& position, float scale)
{
    const int node = NodeOfBone(m_pObject, bone);
    if (node < 0)
        return false;
    Matrix43 m(true);
    m.SetAnglesScaled(angles, scale);
    m.m[3] = position;
    return SetAdditionalNodeTransform(entity, static_cast<uint>(node), m, true);
}

void MeshObjectAnimatedInstance::SetMorphState(uint index, float weight)
{
    if (index >= m_iNumMorphs)
        return;
    if (std::isnan(weight))
        weight = -10.0f;
    m_pMorphs[index] = weight < -10.0f ? -10.0f : (weight > 10.0f ? 10.0f : weight);
}

bool MeshObjectAnimatedInstance::SetMorphState(const char* name, float weight)
{
    const MeshObject* object = GetMeshObject();
    const int index = object ? object->FindMorphDef(name) : -1;
    if (index < 0)
        return false;
    SetMorphState(static_cast<uint>(index), weight);
    return true;
}

namespace {

void WriteMask(SerializeOutputAdapter& out, const BitField64<128>& mask)
{
    for (uint q = 0; q < BitField64<128>::GetUInt32Count(); ++q)
        out.WriteUInt32(mask.GetUInt32(q));
}

// A value whose tag is not the expected one means the save was made for
// another model (other node or morph counts): the read fails.
bool Expect(SerializeInputAdapter& in, SerializeTag tag)
{
    if (in.HasReadError())
        return false;
    if (in.PeekTag() != tag) {
        in.SetReadError();
        return false;
    }
    return true;
}

bool ReadMask(SerializeInputAdapter& in, BitField64<128>& mask)
{
    for (uint q = 0; q < BitField64<128>::GetUInt32Count(); ++q) {
        if (!Expect(in, ST_UINT32))
            return false;
        mask.SetUInt32(q, in.ReadUInt32());
    }
    return true;
}

// Bits of nodes the instance does not have would index past its arrays.
void DropPastNodes(BitField64<128>& mask, uint nodes)
{
    for (uint node = nodes; node < 128; ++node)
        mask.ClearBit(node);
}

struct StagedSlot {
    uint index = 0;
    float blendOut = 0.0f;
    BitField64<128> mask;
    std::string name;
    bool hasName = false;
    std::vector<uint> actions;
    float frame = 0.0f;
    float fps = 0.0f;
    uint flags = 0;
};

} // namespace

bool IsLoadableAnimationName(const char* name)
{
    if (!name || !*name)
        return false;
    const size_t length = std::strlen(name);
    // No absolute path, drive, "$profile:"-like prefix or backslashes.
    if (name[0] == '/' || name[0] == '\\' || name[0] == '$' || std::strchr(name, ':') || std::strchr(name, '\\'))
        return false;
    // No ".." component.
    for (const char* p = name; *p;) {
        const char* end = std::strchr(p, '/');
        const size_t part = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (part == 2 && p[0] == '.' && p[1] == '.')
            return false;
        if (!end)
            break;
        p = end + 1;
    }
    return length > 4 && qlr_strcmpi(name + length - 4, ".anm") == 0;
}

void MeshObjectAnimatedInstance::Serialize(SerializeOutputAdapter& out)
{
    VObjectInstance::Serialize(out);
    WriteMask(out, m_Additional);
    WriteMask(out, m_Local);
    WriteMask(out, m_Managed);
    for (uint node = 0; node < m_iNumNodes; ++node) {
        if (m_Additional.IsSetBit(node))
            out.WriteMatrix43(m_pAdditional[node]);
        out.WriteMatrix43(m_pTransforms[node]);
    }
    for (uint i = 0; i < m_iNumMorphs; ++i)
        out.WriteFloat(m_pMorphs[i]);
    uint slots = 0;
    for (const AnimSlot* slot : m_pAnimSlots)
        slots += slot ? 1 : 0;
    out.WriteUInt32(slots);
    for (uint i = 0; i < AnimSlot::NUM_SLOTS; ++i) {
        const AnimSlot* slot = m_pAnimSlots[i];
        if (!slot)
            continue;
        out.WriteUInt32(i);
        out.WriteFloat(slot->blendOut);
        WriteMask(out, slot->mask);
        out.WriteString(slot->animation ? slot->animation->GetName() : CStr());
        out.WriteUInt32(slot->actionCount);
        for (uint a = 0; a < slot->actionCount; ++a)
            out.WriteUInt32(slot->actions[a]);
        out.WriteFloat(slot->frame);
        out.WriteFloat(slot->fps);
        out.WriteUInt32(slot->flags);
    }
    out.WriteUInt32(m_iSlotEnable);
}

void MeshObjectAnimatedInstance::Serialize(SerializeInputAdapter& in)
{
    // Everything is read into staging first; the instance changes only
    // after the whole record read cleanly.
    const uchar forceLOD = m_iForceLOD;
    const uchar renderView = m_iRenderView;
    const uint cameraMask = m_iCameraMask;
    const uint flags = m_iFlags;
    auto restoreBase = [&]() {
        m_iForceLOD = forceLOD;
        m_iRenderView = renderView;
        m_iCameraMask = cameraMask;
        m_iFlags = flags;
    };

    BitField64<128> additional, local, managed;
    std::vector<Matrix43> additionalTransforms(m_iNumNodes, Matrix43(true));
    std::vector<Matrix43> transforms(m_iNumNodes, Matrix43(true));
    std::vector<float> morphs(m_iNumMorphs, 0.0f);
    std::vector<StagedSlot> slots;
    uint slotEnable = 0;

    auto read = [&]() -> bool {
        if (!Expect(in, ST_UINT8))
            return false;
        VObjectInstance::Serialize(in);
        if (in.HasReadError() || !ReadMask(in, additional) || !ReadMask(in, local) || !ReadMask(in, managed))
            return false;
        DropPastNodes(additional, m_iNumNodes);
        DropPastNodes(local, m_iNumNodes);
        DropPastNodes(managed, m_iNumNodes);
        for (uint node = 0; node < m_iNumNodes; ++node) {
            if (additional.IsSetBit(node)) {
                if (!Expect(in, ST_MATRIX43))
                    return false;
                in.ReadMatrix43(additionalTransforms[node]);
            }
            if (!Expect(in, ST_MATRIX43))
                return false;
            in.ReadMatrix43(transforms[node]);
        }
        for (uint i = 0; i < m_iNumMorphs; ++i) {
            if (!Expect(in, ST_FLOAT))
                return false;
            morphs[i] = in.ReadFloat();
        }
        if (!Expect(in, ST_UINT32))
            return false;
        const uint count = in.ReadUInt32();
        // Each slot appears once at most.
        if (count > AnimSlot::NUM_SLOTS) {
            in.SetReadError();
            return false;
        }
        uint seen = 0;
        for (uint s = 0; s < count; ++s) {
            StagedSlot slot;
            if (!Expect(in, ST_UINT32))
                return false;
            slot.index = in.ReadUInt32();
            if (slot.index >= AnimSlot::NUM_SLOTS || (seen & (1u << slot.index))) {
                in.SetReadError();
                return false;
            }
            seen |= 1u << slot.index;
            if (!Expect(in, ST_FLOAT))
                return false;
            slot.blendOut = in.ReadFloat();
            if (!ReadMask(in, slot.mask) || !Expect(in, ST_STRING))
                return false;
            if (const char* name = in.ReadString()) {
                slot.name = name;
                slot.hasName = true;
            }
            if (!Expect(in, ST_UINT32))
                return false;
            // The count is checked value by value against what the stream
            // holds: nothing is reserved for it up front.
            const uint actions = in.ReadUInt32();
            for (uint a = 0; a < actions; ++a) {
                if (!Expect(in, ST_UINT32))
                    return false;
                slot.actions.push_back(in.ReadUInt32());
            }
            if (!Expect(in, ST_FLOAT))
                return false;
            slot.frame = in.ReadFloat();
            if (!Expect(in, ST_FLOAT))
                return false;
            slot.fps = in.ReadFloat();
            if (!Expect(in, ST_UINT32))
                return false;
            slot.flags = in.ReadUInt32();
            slots.push_back(std::move(slot));
        }
        if (!Expect(in, ST_UINT32))
            return false;
        slotEnable = in.ReadUInt32();
        return !in.HasReadError();
    };
    if (!read()) {
        restoreBase();
        return;
    }

    // Apply.
    m_Additional = additional;
    m_Local = local;
    m_Managed = managed;
    if (!m_Additional.IsZero() && !m_pAdditional && m_iNumNodes)
        m_pAdditional = AllocIdentities(m_iNumNodes);
    for (uint node = 0; node < m_iNumNodes; ++node) {
        if (m_Additional.IsSetBit(node))
            m_pAdditional[node] = additionalTransforms[node];
        m_pTransforms[node] = transforms[node];
    }
    for (uint i = 0; i < m_iNumMorphs; ++i)
        m_pMorphs[i] = morphs[i];
    for (const StagedSlot& staged : slots) {
        AnimSlot* slot = GetAnimSlot(staged.index);
        if (!slot)
            continue;
        slot->blendOut = staged.blendOut;
        slot->mask = staged.mask;
        if (staged.hasName && !staged.name.empty()) {
            Animation* animation = nullptr;
            if (!IsLoadableAnimationName(staged.name.c_str())) {
                LogSeamF(4, "Animation '%s' of a saved instance is not an animation file of the data folder",
                         staged.name.c_str());
            } else if (g_pResources) {
                VObjectResource* resource = g_pResources->GetVObject(CStr(staged.name.c_str()), 0);
                if (resource && resource->HasType(TYPEID_ANIMATION))
                    animation = static_cast<Animation*>(resource);
                else if (resource)
                    resource->Release();
            }
            if (animation) {
                // The reference received is the slot's.
                if (slot->animation)
                    slot->animation->Release();
                slot->animation = animation;
            }
        }
        slot->actionCount = 0;
        if (!staged.actions.empty() && slot->ReserveActions(static_cast<uint>(staged.actions.size()))) {
            for (size_t a = 0; a < staged.actions.size(); ++a)
                slot->actions[a] = staged.actions[a];
            slot->actionCount = static_cast<uint>(staged.actions.size());
        }
        slot->frame = staged.frame;
        slot->fps = staged.fps;
        slot->flags = staged.flags;
    }
    m_iSlotEnable = slotEnable;
}

} // namespace qlr
