#include "models/qlr_meshanimatedinstance.h"

#include <cmath>
#include <new>

#include "common/qlr_memory.h"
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

void MeshObjectAnimator::TransformNode(const MeshObject*, uint, Matrix43& out, const QKey& key,
                                       const Matrix43& parent)
{
    out = Matrix43::FromQKey(key) * parent;
}

MeshObjectAnimatedInstance::MeshObjectAnimatedInstance(VObject* object, Entity* entity, uint nodes)
    : MeshObjectInstance(object, entity)
{
    AllocNodes(nodes, false);
}

MeshObjectAnimatedInstance::~MeshObjectAnimatedInstance()
{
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

} // namespace qlr
