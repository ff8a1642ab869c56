// Code outside the animation system that computes the transform of chosen
// nodes of an animated instance; the instance names the nodes it hands over.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "math/qlr_matrix.h"

namespace qlr {

class MeshObject;

class QLR_API MeshObjectAnimator {
public:
    virtual ~MeshObjectAnimator() = default;
    // The key as a transform in the parent's frame; the model and node serve
    // derived animators.
    virtual void TransformNode(const MeshObject* model, uint node, Matrix43& out, const QKey& key,
                               const Matrix43& parent);
};

} // namespace qlr
