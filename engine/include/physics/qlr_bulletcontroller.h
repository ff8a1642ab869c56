// The rigid-body controllers over Bullet: a static body, a dynamic body
// whose origin is the entity's origin, and one whose origin is the entity's
// centre of mass. Each owns its body, keeps entity and body in step both
// ways (the motion-state bridge), registers its entity for the world's
// per-step events and carries the engine's own body flags and layer word.
#pragma once
#include "physicsapi/qlr_physics.h"

#include <btBulletDynamicsCommon.h>

namespace qlr {

class BulletWorld;

// Engine flags of a body, kept in the body's record (its second user
// index), never among Bullet's collision flags.
enum BulletBodyFlags : uint {
    BBF_NORESPONSE = 0x80, // the other body of a contact sees this one as fixed
    BBF_NOGRAVITY = 0x100,
    BBF_NOTSOLID = 0x200, // no contact constraints; contacts still reported
};

// The entity that owns a collision object (its user pointer); null once its
// controller has let go of it.
inline Entity* OwnerOf(const btCollisionObject* object)
{
    return object ? static_cast<Entity*>(object->getUserPointer()) : nullptr;
}

class QLR_API BulletController : public PhysicsController {
    QLR_TYPE_INFO_MEMBERS(BulletController, PhysicsController, TYPEID_BULLETCONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    ~BulletController() override;

    Entity* GetOwner() override;
    bool IsActive() override;
    bool SetActive(int state) override;
    bool SetSolid(bool solid) override;
    bool AddGeoms(PhysicsGeomDef* defs, uint count, uint layerMask) override;
    uint GetNumElements() override;
    void SetElementTransform(uint element, const Matrix43& m) override;
    uint FindElement(CStr name) override;
    AAB GetBoundBox() override;
    void ForceUpdateFrame(const Matrix43& m) override;
    void ForceUpdateOrientation(const Matrix33& r) override;
    void SetMatrix(const Matrix43& m) override;
    Matrix43 GetWorldTransform() override;
    void UpdateEntityEvents(Entity* entity, uint oldMask, uint newMask) override;
    void Synchronize() override;
    void SetInteractionLayer(uint layers, int element) override;
    uint GetInteractionLayer(int element) override;
    bool EnableCCD(bool on) override;
    // Whether the line (engine units) meets the body under the layers.
    bool Intersects(const Vector3& from, const Vector3& to, uint layers) override;
    // The first hit of a line trace on the body; the trace's value word is
    // its layer mask. A hit overwrites the trace's hit fields.
    bool TraceMove(BaseTrace* trace) override;
    ObjectGeometry* GetObjectGeometry() override { return m_pGeometry; }
    // Moves the held geometry's elements that are bound to a node to where
    // the animator puts them.
    void AnimateElements(AnimatorInterface* animator) override;

    virtual void BeforeSimulate(BulletWorld*) {}
    virtual void AfterSimulate(BulletWorld*) {}

    btCollisionObject* GetCollisionObject() const { return m_pObject; }
    // The Bullet controller of an object's owner; null without an owner or
    // when the owner's controller is of another kind.
    static BulletController* Of(const btCollisionObject* object);
    BulletWorld* GetWorld() const;
    // Takes over a reference on the geometry.
    void SetGeometry(ObjectGeometry* geometry);
    // Keeps the child index AddGeoms gave each of the held geometry's
    // elements (definitions in element order; -1 for one it skipped).
    void SetElementChildren(const PhysicsGeomDef* defs, uint count);
    void SetCCDThreshold(float motionThreshold, float sweptSphereRadius);
    // The layer word of a compound child (element), or the body's.
    uint GetChildLayers(uint element) const;
    // Deletes what of a body's shape belongs to the body: unnamed shapes
    // (named ones belong to an object geometry), a compound's unnamed
    // children and the compound itself.
    static void DeleteBodyShape(btCollisionShape* shape);

    // The engine flags and layer word of a collision object.
    static uint GetBodyFlags(const btCollisionObject* object) { return static_cast<uint>(object->getUserIndex2()); }
    static void SetBodyFlags(btCollisionObject* object, uint flags) { object->setUserIndex2(static_cast<int>(flags)); }
    static uint GetLayers(const btCollisionObject* object) { return static_cast<uint>(object->getUserIndex3()); }
    static void SetLayers(btCollisionObject* object, uint layers) { object->setUserIndex3(static_cast<int>(layers)); }

protected:
    friend class BulletWorld;
    BulletController() = default;
    explicit BulletController(btCollisionObject* object);
    BulletController(const BulletController&) = default;
    BulletController& operator=(const BulletController&) = default;

    // The body's flag bit as it was; sets or clears it.
    bool ChangeBodyFlag(uint bit, bool set);
    // Bullet's "no contact response" follows both SetDynamic and SetSolid.
    void UpdateResponseFlag();
    // Gives a shape the material's record number.
    static void GiveMaterial(btCollisionShape* shape, PhysicsMaterial* material);
    void SetShape(btCollisionShape* shape);

    btCollisionObject* m_pObject = nullptr;
    ObjectGeometry* m_pGeometry = nullptr;
    // The world that made the body: an entity leaving its world gives up
    // its world before its controller goes, and the body must still leave.
    BulletWorld* m_pPhysicsWorld = nullptr;
    // The layer word of each compound child.
    Array<uint> m_ChildLayers;
    // The compound child of each element of the held geometry, or -1.
    Array<int> m_ElementChildren;
    // SetDynamic (false) asked for no contact response.
    bool m_bStaticNoResponse = false;
};

class QLR_API BulletDynamicController : public BulletController, public btMotionState {
    QLR_TYPE_INFO_MEMBERS(BulletDynamicController, BulletController, TYPEID_BULLETDYNAMICCONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    ~BulletDynamicController() override;

    Vector3 GetVelocity() override;
    void SetVelocity(const Vector3& v) override;
    void AddVelocity(const Vector3& v) override;
    Vector3 GetVelocityAt(const Vector3& p) override;
    void ApplyImpulseAt(const Vector3& p, const Vector3& impulse) override;
    void ApplyImpulse(const Vector3& impulse) override;
    void ApplyForceAt(const Vector3& p, const Vector3& force) override;
    void ApplyTorque(const Vector3& t) override;
    void ApplyForce(const Vector3& f) override;
    void SetAngularVelocity(const Vector3& w) override;
    Vector3 GetAngularVelocity() override;
    void SetMass(float mass) override;
    float GetMass() override;
    void SetInertiaTensor(const Matrix33&) override {}
    void SetInertiaTensor(const Vector3& d) override;
    void ComputeInertiaTensor() override;
    bool IsDynamic() override;
    bool EnableGravity(bool on) override;
    bool SetDynamic(bool dynamic) override;
    bool SetCollisionResponse(bool response) override;
    bool SetLinearFactor(const Vector3& v) override;
    bool SetSleepingTreshold(float linear, float angular) override;
    void SetDamping(float linear, float angular) override;
    void ForceUpdateFrame(const Matrix43& m) override;
    void ForceUpdateOrientation(const Matrix33& r) override;

    void getWorldTransform(btTransform& out) const override;
    void setWorldTransform(const btTransform& in) override;

    btRigidBody* GetRigidBody() const { return static_cast<btRigidBody*>(m_pObject); }

protected:
    friend class BulletWorld;
    BulletDynamicController() = default;
    explicit BulletDynamicController(btRigidBody* body) : BulletController(body) {}

    // The offset of a world point from the body's origin, in world axes
    // and physics units.
    btVector3 OffsetOf(const Vector3& point) const;
    void Teleport(const btTransform& t);
};

class QLR_API BulletDynamicControllerNC : public BulletDynamicController {
    QLR_TYPE_INFO_MEMBERS(BulletDynamicControllerNC, BulletDynamicController, TYPEID_BULLETDYNAMICCONTROLLERNC)
    QLR_SMALLBLOCK_OPERATORS
public:
    const Vector3& GetCenterOfMass() override { return m_CenterOfMass; }
    Matrix43 GetWorldTransform() override;
    void SetMatrix(const Matrix43& m) override;
    void ForceUpdateFrame(const Matrix43& m) override;
    void getWorldTransform(btTransform& out) const override;
    void setWorldTransform(const btTransform& in) override;

protected:
    friend class BulletWorld;
    BulletDynamicControllerNC() = default;
    BulletDynamicControllerNC(btRigidBody* body, const Vector3& centerOfMass)
        : BulletDynamicController(body), m_CenterOfMass(centerOfMass)
    {
    }

    Vector3 m_CenterOfMass = Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace qlr
