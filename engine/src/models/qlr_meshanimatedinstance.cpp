#include "models/qlr_meshanimatedinstance.h"

#include <cmath>
#include <new>

#include "common/qlr_memory.h"
#include "core/qlr_serialize.h"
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

MeshObjectAnimatedInstance::MeshObjectAnimatedInstance(VObject* object, Entity* entity, uint nodes)
    : MeshObjectInstance(object, entity)
{
    AllocNodes(nodes, false);
}

MeshObjectAnimatedInstance::~MeshObjectAnimatedInstance()
{
    delete m_pSlots;
    Release(m_pMorphs);
    Release16(m_pKeys);
    Release16(m_pSnapshot);
    Release16(m_pTransforms);
    Release16(m_pAdditional);
}

AnimSlotsStandIn& MeshObjectAnimatedInstance::GetSlotsStandIn()
{
    if (!m_pSlots)
        m_pSlots = new AnimSlotsStandIn();
    return *m_pSlots;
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
        entity->SetFlags(TFL_UPDATEINSTANCE);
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
        entity->SetFlags(TFL_UPDATEINSTANCE);
    return true;
}

void MeshObjectAnimatedInstance::UpdateNodes(const Skeleton& skeleton)
{
    if (m_iNumNodes < 3 || skeleton.GetNumNodes() < m_iNumNodes)
        return;
    skeleton.UpdateNodes(this, m_pKeys, m_pTransforms, Matrix43(true), 0);
}

void MeshObjectAnimatedInstance::Update(Entity*)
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

// Bits of nodes the instance does not have would index past its arrays.
BitField64<128> ReadMask(SerializeInputAdapter& in, uint nodes)
{
    BitField64<128> mask;
    for (uint q = 0; q < BitField64<128>::GetUInt32Count(); ++q)
        mask.SetUInt32(q, in.ReadUInt32());
    for (uint node = nodes; node < 128; ++node)
        mask.ClearBit(node);
    return mask;
}

} // namespace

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
    // No animation slot exists yet: an instance saves none.
    out.WriteUInt32(0);
    out.WriteUInt32(m_iSlotEnable);
}

void MeshObjectAnimatedInstance::Serialize(SerializeInputAdapter& in)
{
    VObjectInstance::Serialize(in);
    m_Additional = ReadMask(in, m_iNumNodes);
    m_Local = ReadMask(in, m_iNumNodes);
    m_Managed = ReadMask(in, m_iNumNodes);
    if (!m_Additional.IsZero() && !m_pAdditional && m_iNumNodes)
        m_pAdditional = AllocIdentities(m_iNumNodes);
    for (uint node = 0; node < m_iNumNodes; ++node) {
        if (m_Additional.IsSetBit(node))
            in.ReadMatrix43(m_pAdditional[node]);
        in.ReadMatrix43(m_pTransforms[node]);
    }
    for (uint i = 0; i < m_iNumMorphs; ++i)
        m_pMorphs[i] = in.ReadFloat();
    // Slot records: index, blend-out time, bone mask, animation name, hook
    // actions, frame, fps and flags. Until instances play animation slots
    // the records are read past, so that what follows stays in step.
    const uint slots = in.ReadUInt32();
    for (uint s = 0; s < slots && !in.HasReadError(); ++s) {
        in.ReadUInt32();
        in.ReadFloat();
        for (uint q = 0; q < 4; ++q)
            in.ReadUInt32();
        in.ReadString();
        const uint actions = in.ReadUInt32();
        for (uint a = 0; a < actions && !in.HasReadError(); ++a)
            in.ReadUInt32();
        in.ReadFloat();
        in.ReadFloat();
        in.ReadUInt32();
    }
    m_iSlotEnable = in.ReadUInt32();
}

} // namespace qlr
