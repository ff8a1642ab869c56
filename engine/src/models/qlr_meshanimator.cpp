#include "models/qlr_meshanimator.h"

#include <new>

#include "common/qlr_memory.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"

namespace qlr {

void MeshObjectAnimator::TransformNode(const MeshObject*, uint, Matrix43& out, const QKey& key,
                                       const Matrix43& parent)
{
    out = Matrix43::FromQKey(key) * parent;
}

DefaultMeshObjectAnimator::~DefaultMeshObjectAnimator()
{
    if (m_pTransforms)
        MemoryManager::Free16(m_pTransforms);
}

void DefaultMeshObjectAnimator::TransformNode(const MeshObject* model, uint node, Matrix43& out, const QKey& key,
                                              const Matrix43& parent)
{
    MeshObjectAnimator::TransformNode(model, node, out, key, parent);
    if (node >= m_iNumNodes || !m_Additional.IsSetBit(node))
        return;
    const Matrix43& e = m_pTransforms[node];
    if (m_Local.IsSetBit(node)) {
        out = e * out;
    } else {
        // The axes turned by the extra rotation; the position stays and the
        // extra translation is not used.
        for (int i = 0; i < 3; ++i)
            out.m[i] = e.TransformVector(out.m[i]);
    }
}

int DefaultMeshObjectAnimator::NodeOfBone(uint bone) const
{
    const MeshObject* model = m_pOwner ? m_pOwner->GetMeshObject() : nullptr;
    return model ? model->GetSkeleton().InternNodeIndex(bone) : -1;
}

bool DefaultMeshObjectAnimator::GetAdditionalTransform(uint bone, Matrix43& out) const
{
    const int node = NodeOfBone(bone);
    if (node < 0)
        return false;
    if (static_cast<uint>(node) < m_iNumNodes && m_Additional.IsSetBit(static_cast<uint>(node)))
        out = m_pTransforms[node];
    else
        out.SetIdentity();
    return true;
}

bool DefaultMeshObjectAnimator::SetNodeTransform(Entity* entity, uint node, const Matrix43& matrix, bool local)
{
    if (node >= 128)
        return false;
    if (matrix == Matrix43(true)) {
        if (node >= m_iNumNodes || !m_Additional.IsSetBit(node))
            return false;
        m_pTransforms[node].SetIdentity();
        m_Additional.ClearBit(node);
    } else {
        if (!m_pTransforms) {
            const MeshObject* model = m_pOwner->GetMeshObject();
            const uint count = model->GetSkeleton().GetNumNodes();
            if (node >= count)
                return false;
            m_pTransforms = static_cast<Matrix43*>(MemoryManager::Alloc16(count * sizeof(Matrix43)));
            for (uint i = 0; i < count; ++i)
                new (&m_pTransforms[i]) Matrix43(true);
            m_iNumNodes = count;
        }
        // A node past the array (the model grew on a reload) is refused.
        if (node >= m_iNumNodes)
            return false;
        if (local)
            m_Local.SetBit(node);
        else
            m_Local.ClearBit(node);
        if (m_Additional.IsSetBit(node) && m_pTransforms[node] == matrix)
            return false;
        m_pTransforms[node] = matrix;
        m_Additional.SetBit(node);
    }
    if (entity)
        entity->SetFlags(TFL_UPDATEINSTANCE);
    return true;
}

bool DefaultMeshObjectAnimator::SetAdditionalLocalTransform(Entity* entity, uint bone, const Matrix43& matrix)
{
    const int node = NodeOfBone(bone);
    return node >= 0 && SetNodeTransform(entity, static_cast<uint>(node), matrix, true);
}

bool DefaultMeshObjectAnimator::SetAdditionalGlobalTransform(Entity* entity, uint bone, const Matrix43& matrix)
{
    const int node = NodeOfBone(bone);
    return node >= 0 && SetNodeTransform(entity, static_cast<uint>(node), matrix, false);
}

bool DefaultMeshObjectAnimator::SetAdditionalLocalTransform(Entity* entity, uint bone, const Vector3& angles,
                                                            const Vector3& position, float scale)
{
    const int node = NodeOfBone(bone);
    if (node < 0)
        return false;
    Matrix43 m(true);
    m.SetAnglesScaled(angles, scale);
    m.m[3] = position;
    return SetNodeTransform(entity, static_cast<uint>(node), m, true);
}

} // namespace qlr
