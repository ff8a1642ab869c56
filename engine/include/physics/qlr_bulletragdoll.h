// Ragdolls: the skeleton of an animated mesh entity as rigid bodies (one
// capsule or sphere per geometry of its definition) joined by joints. The
// simulated nodes are marked managed on the animated instance, and each
// moved bone body writes its node back after every physics step. The entity
// itself does not move with the bodies.
#pragma once
#include "core/qlr_handleserial.h"
#include "physics/qlr_bulletworld.h"

namespace qlr {

class BulletRagdollController;

// One body of a ragdoll, driving one skeleton node.
class QLR_API BulletBoneController : public BulletDynamicController {
    QLR_TYPE_INFO_MEMBERS(BulletBoneController, BulletDynamicController, TYPEID_BULLETBONECONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    ~BulletBoneController() override = default;
    BulletBoneController(const BulletBoneController&) = delete;
    BulletBoneController& operator=(const BulletBoneController&) = delete;

    CStr GetName() const { return m_Name; }
    uint GetNodeIndex() const { return m_iNode; }
    const Matrix43& GetBodyToNode() const { return m_BodyToNode; }
    BulletRagdollController* GetRagdoll() const { return m_pRagdoll; }

    // Moves the body (engine units) and its node at once.
    void SetWorldTransform(const Matrix43& m);

    // A kinematic bone moves only through SetWorldTransform: the library's
    // read of the transform leaves the body where it is.
    void getWorldTransform(btTransform&) const override {}
    // Writes the node's model-space transform into the animated instance.
    void setWorldTransform(const btTransform& in) override;

protected:
    friend class BulletWorld;
    friend class BulletRagdollController;
    BulletBoneController(btRigidBody* body, const Matrix43& bodyToNode, uint node)
        : BulletDynamicController(body), m_BodyToNode(bodyToNode), m_iNode(node)
    {
    }

    BulletRagdollController* m_pRagdoll = nullptr;
    Matrix43 m_BodyToNode = Matrix43(true);
    uint m_iNode = 0;
    CStr m_Name;
};

class QLR_API BulletRagdollController : public PhysicsController {
    QLR_TYPE_INFO_MEMBERS(BulletRagdollController, PhysicsController, TYPEID_BULLETRAGDOLLCONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    BulletRagdollController(Entity* owner, uint layers, BulletWorld* world)
        : m_pOwner(owner), m_iLayers(layers), m_pWorld(world)
    {
    }
    // Destroys the joints, then the bones, and gives every node back to the
    // animation.
    ~BulletRagdollController() override;
    // The bones and joints are owned: a ragdoll is not copied.
    BulletRagdollController(const BulletRagdollController&) = delete;
    BulletRagdollController& operator=(const BulletRagdollController&) = delete;

    Entity* GetOwner() override { return m_pOwner; }
    bool IsActive() override;
    bool IsDynamic() override { return true; }
    Matrix43 GetWorldTransform() override;
    // The first hit among the bones under the ragdoll's layer word.
    bool Intersects(const Vector3& from, const Vector3& to, uint layers) override;
    // Only traces asking for ragdolls (flag 0x400); the element is the
    // bone's index.
    bool TraceMove(PhysicsTrace* trace) override;

    void AddBone(BulletBoneController* bone);
    void AddJoint(const BulletPhysicsJoint& joint) { m_Joints.Insert(joint.constraint()); }
    uint GetNumBones() const { return m_Bones.Count(); }
    BulletBoneController* GetBone(uint index) const { return m_Bones[index]; }
    BulletBoneController* FindBoneByNodeIndex(uint node) const;
    BulletBoneController* FindBoneByName(CStr name) const;
    uint GetNumJoints() const { return m_Joints.Count(); }
    BulletPhysicsJoint GetJoint(uint index) const { return BulletPhysicsJoint(m_Joints[index]); }
    uint GetLayers() const { return m_iLayers; }
    // What scripts hold for the ragdoll (see HandleSerial): a ragdoll made
    // later, even in the same memory, answers to a handle of its own.
    uint GetHandleSerial() const { return m_Serial.Get(); }
    void* GetScriptHandle() const { return m_Serial.ToHandle(); }

    static constexpr uint TRACE_RAGDOLLS = 0x400;

private:
    Entity* m_pOwner;
    uint m_iLayers;
    Array<BulletBoneController*> m_Bones;
    // The constraints of the joints, made and destroyed by the world.
    Array<btTypedConstraint*> m_Joints;
    BulletWorld* m_pWorld;
    HandleSerial m_Serial;
};

} // namespace qlr
