// Code outside the animation system that computes the transform of chosen
// nodes of an animated instance; the instance names the nodes it hands over.
#pragma once
#include "common/qlr_bitfield.h"
#include "common/qlr_memoryallocator.h"
#include "math/qlr_matrix.h"

namespace qlr {

class Entity;
class MeshObject;
class MeshObjectAnimatedInstance;

class QLR_API MeshObjectAnimator {
public:
    virtual ~MeshObjectAnimator() = default;
    // The key as a transform in the parent's frame; the model and node serve
    // derived animators.
    virtual void TransformNode(const MeshObject* model, uint node, Matrix43& out, const QKey& key,
                               const Matrix43& parent);
};

// The engine's animator: the animated pose with an extra transform on
// chosen nodes, addressed by bone through the owner's model skeleton. A
// local transform acts in the node's own space (its translation included);
// a global one turns the node's axes and leaves its position.
class QLR_API DefaultMeshObjectAnimator : public MeshObjectAnimator {
public:
    DefaultMeshObjectAnimator() = default;
    ~DefaultMeshObjectAnimator() override;
    // The transforms are owned: an animator is not copied.
    DefaultMeshObjectAnimator(const DefaultMeshObjectAnimator&) = delete;
    DefaultMeshObjectAnimator& operator=(const DefaultMeshObjectAnimator&) = delete;

    void SetOwner(MeshObjectAnimatedInstance* owner) { m_pOwner = owner; }
    MeshObjectAnimatedInstance* GetOwner() const { return m_pOwner; }

    void TransformNode(const MeshObject* model, uint node, Matrix43& out, const QKey& key,
                       const Matrix43& parent) override;

    // False when the bone has no node in the owner's model; the identity
    // for a node without a transform.
    bool GetAdditionalTransform(uint bone, Matrix43& out) const;
    // An exactly identity matrix removes the node's transform; a matrix
    // equal to the stored one answers false. Success marks the entity for
    // an instance update.
    bool SetAdditionalLocalTransform(Entity* entity, uint bone, const Matrix43& matrix);
    bool SetAdditionalGlobalTransform(Entity* entity, uint bone, const Matrix43& matrix);
    // From angles in degrees, a position and a uniform scale; no turn, no
    // move and scale 1 remove the transform.
    bool SetAdditionalLocalTransform(Entity* entity, uint bone, const Vector3& angles, const Vector3& position,
                                     float scale);

    const BitField64<128>& GetAdditionalMask() const { return m_Additional; }
    const BitField64<128>& GetLocalMask() const { return m_Local; }
    uint GetNumNodes() const { return m_iNumNodes; }

private:
    int NodeOfBone(uint bone) const;
    bool SetNodeTransform(Entity* entity, uint node, const Matrix43& matrix, bool local);

    MeshObjectAnimatedInstance* m_pOwner = nullptr;
    BitField64<128> m_Additional;
    BitField64<128> m_Local;
    Matrix43* m_pTransforms = nullptr; // one per node of the owner's model, made on first use
    uint m_iNumNodes = 0;
};

} // namespace qlr
