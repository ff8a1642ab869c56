// What the engine knows of physics: the four abstract classes (the physics
// world of an engine world, the controller an entity holds as its body, the
// physics manager module and the shared collision geometry of a model), the
// joint handle and the records that cross between the physics code, the
// world and the scripts (materials, geometry definitions, contacts). The
// implementation over Bullet lives in physics/; nothing here names Bullet.
#pragma once
#include <cstdint>

#include "common/qlr_memoryallocator.h"
#include "core/qlr_handleserial.h"
#include "core/qlr_module.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "physicsapi/qlr_physicsowners.h"
#include "script/qlr_instance.h"

namespace qlr {

class VObject;
class IFFInput;
class AnimatorInterface;
class PhysicsManager;
class PhysicsController;
class ObjectGeometry;

// Type ids of the physics classes.
enum PhysicsTypeId : uint {
    TYPEID_OBJECTGEOMETRY = 2000,
    TYPEID_BULLETOBJECTGEOMETRY = 2001,
    TYPEID_PHYSICSCONTROLLER = 3001,
    TYPEID_BULLETCONTROLLER = 3002,
    TYPEID_BULLETDYNAMICCONTROLLER = 3003,
    TYPEID_BULLETDYNAMICCONTROLLERNC = 3004,
    TYPEID_BULLETVEHICLECONTROLLER = 3005,
    TYPEID_BULLETRAGDOLLCONTROLLER = 3006,
    TYPEID_BULLETBONECONTROLLER = 3007,
    TYPEID_PHYSICSWORLD = 3100,
    TYPEID_BULLETWORLD = 3101,
    MODULE_BULLETMANAGER = 100020,
};

// Activation requests of SetActive.
enum ActiveState { AS_DEACTIVATE = 0, AS_ACTIVATE = 1, AS_NEVERSLEEP = 2 };

// A handle to one joint of the implementation; empty when null.
class QLR_API PhysicsJoint {
public:
    PhysicsJoint() = default;
    explicit PhysicsJoint(void* joint) : m_pJoint(joint) {}
    PhysicsJoint(const PhysicsJoint&) = default;
    PhysicsJoint& operator=(const PhysicsJoint&) = default;
    ~PhysicsJoint() { m_pJoint = nullptr; }

    bool IsNull() const { return m_pJoint == nullptr; }
    void* GetJoint() const { return m_pJoint; }

protected:
    void* m_pJoint = nullptr;
};

// An opaque collision shape made by a physics world.
class PhysicsGeometry;

// An interaction block: two bodies (or one element of the first and a
// body) that must not collide. Only the physics world that made it knows
// its record, which derives from this handle. Scripts hold its serial (see
// HandleSerial), which the world gives the block as it files it: a key
// made only to look a block up, or a copy, has none (0), and an assignment
// keeps the target's.
class QLR_API InteractionBlock {
public:
    uint GetHandleSerial() const { return m_iSerial; }

protected:
    InteractionBlock() = default;
    InteractionBlock(const InteractionBlock&) {}
    InteractionBlock& operator=(const InteractionBlock&) { return *this; }
    ~InteractionBlock() = default;
    void SetHandleSerial(uint serial) { m_iSerial = serial; }

private:
    uint m_iSerial = 0;
};

// A physics material: its name (interned) and its flags, whose top byte is
// the material's type index (the value of the script constant
// "MATERIAL_<TYPE>").
class QLR_API PhysicsMaterial {
public:
    QLR_MEMORY_OPERATORS

    PhysicsMaterial() = default;
    explicit PhysicsMaterial(CStr name);
    PhysicsMaterial(const PhysicsMaterial&) = default;
    PhysicsMaterial& operator=(const PhysicsMaterial&) = default;
    virtual ~PhysicsMaterial() = default;

    CStr GetName() const { return m_Name; }
    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }
    uint GetTypeIndex() const { return m_iFlags >> 24; }

    static constexpr uint TYPE_SHIFT = 24;

protected:
    CStr m_Name;
    uint m_iFlags = 0;
};

// One element of a body's collision geometry.
struct QLR_API PhysicsGeomDef {
    using QlrRelocatable = void;
    PhysicsGeomDef() = default;

    CStr name;
    PhysicsGeometry* geometry = nullptr;
    Matrix43 transform = Matrix43(true);
    uint flags = 0;
    PhysicsMaterial* material = nullptr;
    int layerBits = -1;
    int childIndex = -1;
};

// The record contact events carry. The normal points from the other body
// towards the receiving one; velocities are in physics units per second.
class QLR_API Contact : public Instance {
public:
    Contact() = default;
    Contact(const Contact&) = default;
    Contact& operator=(const Contact&) = default;
    ~Contact() override = default;

    // Writes the relative velocity before (after) the step; answers the
    // normal velocity before (after).
    float GetRelativeVelocityBefore(Vector3& out) const
    {
        out = m_RelVelocityBefore;
        return m_fNormalVelocityBefore;
    }
    float GetRelativeVelocityAfter(Vector3& out) const
    {
        out = m_RelVelocityAfter;
        return m_fNormalVelocityAfter;
    }
    Vector3 GetNormalImpulse() const { return m_Normal * m_fImpulse; }
    Vector3 GetRelativeTangentialVelocityBefore() const { return Vector3(0.0f, 0.0f, 0.0f); }
    Vector3 GetRelativeTangentialVelocityAfter() const { return Vector3(0.0f, 0.0f, 0.0f); }

    PhysicsMaterial* m_pMaterial1 = nullptr;
    PhysicsMaterial* m_pMaterial2 = nullptr;
    uint m_iMaterialType1 = 0;
    uint m_iMaterialType2 = 0;
    float m_fImpulse = 0.0f;
    float m_fNormalVelocityAfter = 0.0f;
    float m_fNormalVelocityBefore = 0.0f;
    uint m_Words[4] = {};
    Vector3 m_Normal = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_Position = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_RelVelocityBefore = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_RelVelocityAfter = Vector3(0.0f, 0.0f, 0.0f);
};

// The physics world of one engine world. The lock count is held while the
// world steps, so code reached from inside a step can tell.
class QLR_API PhysicsWorld : public BaseItem {
    QLR_TYPE_INFO(PhysicsWorld, BaseItem, TYPEID_PHYSICSWORLD)
public:
    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Serialize(SerializeOutputAdapter& out) override = 0;
    void Serialize(SerializeInputAdapter& in) override = 0;
    ~PhysicsWorld() override = default;
    virtual void Destroy() = 0;
    virtual PhysicsManager* GetManager() = 0;
    virtual void DumpActiveBodies() {}
    // Writes the strongest point of each touching pair of awake bodies.
    virtual void DumpActiveContacts() {}
    // The body made for the entity (from the given elements, or from the
    // geometry of its visual object), which the entity then holds; null when
    // none can be made.
    virtual PhysicsController* CreateStaticBody(PhysicsBodyOwner* owner, PhysicsGeomDef* defs, uint count,
                                                uint layers) = 0;
    virtual PhysicsController* CreateStaticBody(PhysicsBodyOwner* owner, uint layers) = 0;
    virtual PhysicsController* CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass,
                                                 PhysicsGeomDef* defs, uint count, float mass, uint layers) = 0;
    virtual PhysicsController* CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass, float mass,
                                                 uint layers) = 0;
    virtual uint GetNumDynamicBodies() = 0;
    virtual PhysicsController* GetDynamicBody(uint index) = 0;
    virtual void DestroyBody(PhysicsBodyOwner* owner) = 0;
    virtual void DestroyJoint(PhysicsJoint joint) = 0;
    virtual void DestroyGeom(PhysicsGeometry* geometry) = 0;
    virtual PhysicsGeometry* CreateSphereGeom(float radius) = 0;
    virtual PhysicsGeometry* CreateBoxGeom(Vector3 size) = 0;
    virtual PhysicsGeometry* CreatePlaneGeom(Vector3 normal, float distance) = 0;
    virtual PhysicsGeometry* CreateCapsuleGeom(float radius, Vector3 axis) = 0;
    virtual PhysicsGeometry* CreateCylinderGeom(float radius, Vector3 axis) = 0;
    virtual void Advance(float slice) = 0;
    virtual void RenderEntity(PhysicsController* controller, uint flags, const char* text) = 0;
    virtual bool InitWorld(PhysicsWorldOwner* world, bool createCollisions, const AAB& bounds) = 0;
    virtual bool InitTerrain(PhysicsTerrain* terrain) = 0;
    // The terrain is going (the world unloads it): whatever collision
    // object was made over it no longer reads it.
    virtual void ReleaseTerrain(PhysicsTerrain* terrain) = 0;
    virtual void WarmUp(float time) = 0;
    virtual void SetGravity(const Vector3& gravity) = 0;
    virtual Vector3 GetGravity() = 0;
    virtual void SetInteractionLayer(uint layersA, uint layersB, bool interact) = 0;
    // Interaction blocks: two bodies (optionally one element of the first)
    // that must not collide. A world without them answers null.
    virtual InteractionBlock* CreateInteractionBlock(PhysicsBodyOwner*, PhysicsBodyOwner*) { return nullptr; }
    virtual InteractionBlock* CreateInteractionBlock(PhysicsBodyOwner*, uint, PhysicsBodyOwner*) { return nullptr; }
    virtual void DestroyInteractionBlock(InteractionBlock*) {}
    // Whether a handle is a live block of this world (a block goes with
    // either of its bodies, and its handle then names nothing).
    virtual bool IsInteractionBlock(const InteractionBlock*) const { return false; }
    // The live block of this world that carries the serial, else null.
    virtual InteractionBlock* FindInteractionBlock(uint) const { return nullptr; }

    void Lock() { ++m_iLockCount; }
    void Unlock() { --m_iLockCount; }
    bool IsLocked() const { return m_iLockCount > 0; }

    // A number no other physics world of the run has (never 0; see
    // HandleSerial): what a record of the world keeps past its end.
    uint GetHandleSerial() const { return m_Serial.Get(); }

private:
    int m_iLockCount = 0;
    HandleSerial m_Serial;
};

// Poses the elements of a body that follow the nodes of an animated model:
// gives the current matrix (engine units) of an element placed at element
// in the model's frame and bound to a node.
class QLR_API AnimatorInterface {
public:
    AnimatorInterface() = default;
    AnimatorInterface(const AnimatorInterface&) = default;
    AnimatorInterface& operator=(const AnimatorInterface&) = default;
    virtual ~AnimatorInterface() = default;

    virtual void Animate(Matrix43& result, uint node, const Matrix43& element) = 0;
};

// The body an entity holds. The defaults answer as a body that never moves
// and has no tests of its own.
class QLR_API PhysicsController : public BaseItem {
    QLR_TYPE_INFO_MEMBERS(PhysicsController, BaseItem, TYPEID_PHYSICSCONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    PhysicsController() = default;
    // Copies nothing: a body is never shared.
    PhysicsController(const PhysicsController&) : BaseItem() {}
    PhysicsController& operator=(const PhysicsController&) { return *this; }
    ~PhysicsController() override = default;

    virtual PhysicsBodyOwner* GetOwner() = 0;
    virtual Vector3 GetVelocity() { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual void SetVelocity(const Vector3&) {}
    virtual void AddVelocity(const Vector3&) {}
    virtual Vector3 GetVelocityAt(const Vector3&) { return Vector3(0.0f, 0.0f, 0.0f); }
    // The point first, the impulse second.
    virtual void ApplyImpulseAt(const Vector3&, const Vector3&) {}
    virtual void ApplyImpulse(const Vector3&) {}
    // The point first, the force second.
    virtual void ApplyForceAt(const Vector3&, const Vector3&) {}
    virtual void ApplyTorque(const Vector3&) {}
    virtual void ApplyForce(const Vector3&) {}
    virtual void SetAngularVelocity(const Vector3&) {}
    virtual Vector3 GetAngularVelocity() { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual void SetMass(float) {}
    virtual float GetMass() { return 0.0f; }
    virtual void SetInertiaTensor(const Matrix33&) {}
    virtual void SetInertiaTensor(const Vector3&) {}
    virtual void ComputeInertiaTensor() {}
    virtual bool IsActive() { return true; }
    virtual bool IsDynamic() { return false; }
    virtual bool EnableGravity(bool) { return true; }
    virtual bool SetActive(int) { return true; }
    virtual bool SetDynamic(bool) { return false; }
    virtual bool SetCollisionResponse(bool) { return true; }
    virtual bool SetSolid(bool) { return true; }
    virtual bool SetLinearFactor(const Vector3&) { return false; }
    virtual bool SetSleepingTreshold(float, float) { return false; }
    virtual void SetDamping(float, float) {}
    virtual bool AddGeoms(PhysicsGeomDef*, uint, uint) { return false; }
    virtual uint GetNumElements() { return 0; }
    virtual void SetElementTransform(uint, const Matrix43&) {}
    virtual uint FindElement(CStr) { return 0xFFFFFFFFu; }
    virtual AAB GetBoundBox() { return AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }
    virtual void ForceUpdateFrame(const Matrix43&) {}
    virtual void ForceUpdateOrientation(const Matrix33&) {}
    virtual void SetMatrix(const Matrix43&) {}
    virtual Matrix43 GetWorldTransform() = 0;
    virtual void UpdateEntityFlags(PhysicsBodyOwner*, uint, uint) {}
    virtual void UpdateEntityEvents(PhysicsBodyOwner*, uint, uint) {}
    virtual void Synchronize() {}
    virtual void SetInteractionLayer(uint, int) {}
    virtual uint GetInteractionLayer(int) { return 0xFFFFFFFFu; }
    virtual bool EnableCCD(bool) { return false; }
    virtual bool Intersects(const Vector3&, const Vector3&, uint) { return true; }
    virtual bool TraceMove(PhysicsTrace*) { return true; }
    virtual void AnimateElements(AnimatorInterface*) {}
    virtual ObjectGeometry* GetObjectGeometry() { return nullptr; }
    virtual const Vector3& GetCenterOfMass() { return s_Zero; }

private:
    static const Vector3 s_Zero;
};

// The shared collision geometry of one model.
class QLR_API ObjectGeometry : public Item {
    QLR_TYPE_INFO(ObjectGeometry, Item, TYPEID_OBJECTGEOMETRY)
public:
    ObjectGeometry() = default;
    ObjectGeometry(const ObjectGeometry&) = delete;
    ObjectGeometry& operator=(const ObjectGeometry&) = delete;
    ~ObjectGeometry() override = default;

    virtual void FillGeomDefs(PhysicsGeomDef* out, uint count) = 0;
    virtual uint GetNumElements() = 0;

    const Vector3& GetReferencePoint() const { return m_ReferencePoint; }
    void SetReferencePoint(const Vector3& point) { m_ReferencePoint = point; }

protected:
    Vector3 m_ReferencePoint = Vector3(0.0f, 0.0f, 0.0f);
};

// The physics module: creates physics worlds and owns what they share.
class QLR_API PhysicsManager : public Module {
    QLR_TYPE_INFO(PhysicsManager, Module, MODULE_PHYSICSMANAGER)
public:
    PhysicsManager() = default;
    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;
    ~PhysicsManager() override = default;

    // The engine's physics manager (the module it holds as one), or null.
    static PhysicsManager* GetEngineManager();

    virtual PhysicsWorld* CreatePhysicsWorld(CStr name) = 0;
    virtual ObjectGeometry* LoadGeometry(CStr name, IFFInput* input, const char* const* names,
                                         const Vector3& referencePoint) = 0;
    virtual ObjectGeometry* GetGeometry(CStr name, VObject* object) = 0;
    // The material of that name from the materials file, else null.
    virtual PhysicsMaterial* FindMaterial(const char* name) = 0;
    virtual uint GetAllocatedBlocks() { return 0; }
    virtual uint GetAllocation() { return 0; }
    virtual bool LoadRagdolls(const char* file) = 0;
    virtual bool LoadMaterials(const char* file) = 0;
};

} // namespace qlr
