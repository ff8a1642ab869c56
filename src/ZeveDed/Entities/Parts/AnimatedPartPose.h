// Poses a body's elements bound to nodes of an animated mesh at the nodes'
// current matrices: the body of an animated part or a door follows what
// its model shows. An element bound to a node the mesh lacks keeps its
// place.
#pragma once

#include "models/qlr_meshanimatedinstance.h"
#include "physicsapi/qlr_physics.h"

namespace game {

class AnimatedPartPose : public qlr::AnimatorInterface {
public:
    explicit AnimatedPartPose(const qlr::MeshObjectAnimatedInstance& instance) : m_instance(instance) {}
    void Animate(qlr::Matrix43& result, qlr::uint node, const qlr::Matrix43& element) override
    {
        result = node < m_instance.GetNumNodes() ? m_instance.GetNodeTransform(node) : element;
    }

    // The elements of the body take the pose the instance shows; nothing
    // without a body or an animated instance.
    static void Apply(qlr::PhysicsController* body, qlr::VObjectInstance* instance)
    {
        const qlr::MeshObjectAnimatedInstance* animated = qlr::MeshObjectAnimatedInstance::SafeCast(instance);
        if (!body || !animated)
            return;
        AnimatedPartPose pose(*animated);
        body->AnimateElements(&pose);
    }

private:
    const qlr::MeshObjectAnimatedInstance& m_instance;
};

} // namespace game
