// Moves a body's elements bound to nodes of an animated mesh with the
// nodes: an element's matrix is taken out of the node's bind pose and put
// into the node's current transform, result = N x (B x E) with B the
// node's inverse bind transform, E the element matrix and N the node's
// current transform in the instance.
#pragma once

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "physicsapi/qlr_physics.h"

namespace game {

class AnimatedPartCallback : public qlr::AnimatorInterface {
public:
    AnimatedPartCallback(const qlr::MeshObjectAnimatedInstance& instance, const qlr::Skeleton& skeleton)
        : m_instance(instance), m_skeleton(skeleton)
    {
    }

    void Animate(qlr::Matrix43& result, qlr::uint node, const qlr::Matrix43& element) override
    {
        // A node neither the skeleton nor the instance has leaves the
        // element where it is.
        if (node >= m_skeleton.GetNumNodes() || node >= m_instance.GetNumNodes()) {
            result = element;
            return;
        }
        const qlr::Matrix43 bind = InverseBind(m_skeleton.GetNodeInverse(node));
        const qlr::Matrix43 moved = m_instance.GetNodeTransform(node) * (bind * element);
        result = moved;
    }

    // The elements of the body follow the nodes the instance shows; nothing
    // without a body, an animated instance or its mesh.
    static void Apply(qlr::PhysicsController* body, qlr::VObjectInstance* instance)
    {
        const qlr::MeshObjectAnimatedInstance* animated = qlr::MeshObjectAnimatedInstance::SafeCast(instance);
        const qlr::MeshObject* mesh = animated ? qlr::MeshObject::SafeCast(animated->GetVObject()) : nullptr;
        if (!body || !mesh)
            return;
        AnimatedPartCallback callback(*animated, mesh->GetSkeleton());
        body->AnimateElements(&callback);
    }

    // The inverse bind transform as a row-vector matrix (the skeleton keeps
    // it transposed, three rows of four).
    static qlr::Matrix43 InverseBind(const qlr::NInvTransform& inverse)
    {
        qlr::Matrix43 m;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m.m[j][i] = inverse.row[i][j];
            m.m[3][i] = inverse.row[i][3];
        }
        return m;
    }

private:
    const qlr::MeshObjectAnimatedInstance& m_instance;
    const qlr::Skeleton& m_skeleton;
};

} // namespace game
