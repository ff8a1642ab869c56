#include "ZeveDed/Entities/BoneFollower.h"

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"

qlr::Matrix43 BoneFollower::Transform(unsigned node, const qlr::Matrix43& placement) const
{
    const auto* object = m_instance ? dynamic_cast<const qlr::MeshObject*>(m_instance->GetVObject()) : nullptr;
    if (!object)
        return placement;
    const qlr::Skeleton& skeleton = object->GetSkeleton();
    if (node >= skeleton.GetNumNodes() || node >= m_instance->GetNumNodes())
        return placement;
    // The inverse is kept as rows of four (the axes' coefficients and the
    // translation): back into the engine's rows of three.
    const qlr::NInvTransform& stored = skeleton.GetNodeInverse(node);
    qlr::Matrix43 inverse;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            inverse.m[j][i] = stored.row[i][j];
        inverse.m[3][i] = stored.row[i][3];
    }
    return placement * inverse * m_instance->GetNodeTransform(node);
}
