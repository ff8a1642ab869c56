// Carries a placement along with a bone of an animated model: a part placed
// in the model's bind pose follows the bone's node as the model animates.
#pragma once

#include "math/qlr_matrix.h"

namespace qlr {
class MeshObjectAnimatedInstance;
}

class BoneFollower {
public:
    explicit BoneFollower(qlr::MeshObjectAnimatedInstance* instance = nullptr) : m_instance(instance) {}
    virtual ~BoneFollower() = default;

    void SetInstance(qlr::MeshObjectAnimatedInstance* instance) { m_instance = instance; }
    qlr::MeshObjectAnimatedInstance* GetInstance() const { return m_instance; }

    // The placement taken into the node's bind space (its inverse bind
    // transform), then out along the node's current transform. The
    // placement unchanged without an instance, without a skeleton or for a
    // node the skeleton does not have.
    virtual qlr::Matrix43 Transform(unsigned node, const qlr::Matrix43& placement) const;

private:
    qlr::MeshObjectAnimatedInstance* m_instance;
};
