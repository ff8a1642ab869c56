// The physics world of one engine world over Bullet's discrete dynamics
// world: unit and matrix conversions (one physics unit is 32 engine units,
// Z up), geoms, bodies for entities, and the step with its simulate,
// post-simulate and physics-move events.
#pragma once
#include "common/qlr_containers.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletjoint.h"
#include "physics/qlr_bulletlayers.h"
#include "physics/qlr_bulletmanager.h"
#include "world/qlr_entityset.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qlr {

class BaseTrace;
class BaseWorld;
class Terrain;
class BulletVehicleController;
class BulletRagdollController;
class BulletBoneController;

class QLR_API BulletWorld : public PhysicsWorld {
    QLR_TYPE_INFO(BulletWorld, PhysicsWorld, TYPEID_BULLETWORLD)
public:
    static constexpr float TO_PHYSICS = 0.03125f;
    static constexpr float TO_ENGINE = 32.0f;

    BulletWorld();
    ~BulletWorld() override;

    // Nothing is written or read.
    void Serialize(SerializeOutputAdapter&) override {}
    void Serialize(SerializeInputAdapter&) override {}
    void Destroy() override;
    void DumpActiveBodies() override;
    void DumpActiveContacts() override;
    // One body's line of the dumps.
    static void ReportBody(const btCollisionObject* object);
    PhysicsManager* GetManager() override { return m_pManager; }
    BulletController* CreateStaticBody(PhysicsBodyOwner* owner, PhysicsGeomDef* defs, uint count,
                                       uint layers) override;
    BulletController* CreateStaticBody(PhysicsBodyOwner* owner, uint layers) override;
    BulletDynamicController* CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass,
                                               PhysicsGeomDef* defs, uint count, float mass, uint layers) override;
    BulletDynamicController* CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass, float mass,
                                               uint layers) override;
    uint GetNumDynamicBodies() override;
    PhysicsController* GetDynamicBody(uint index) override;
    void DestroyBody(PhysicsBodyOwner* owner) override;
    // Removes and deletes a joint this world holds; a null joint, or one
    // already gone (with one of its bodies), is left alone.
    void DestroyJoint(PhysicsJoint joint) override;
    void DestroyGeom(PhysicsGeometry* geometry) override;
    PhysicsGeometry* CreateSphereGeom(float radius) override;
    PhysicsGeometry* CreateBoxGeom(Vector3 size) override;
    PhysicsGeometry* CreatePlaneGeom(Vector3 normal, float distance) override;
    PhysicsGeometry* CreateCapsuleGeom(float radius, Vector3 axis) override;
    PhysicsGeometry* CreateCylinderGeom(float radius, Vector3 axis) override;
    void Advance(float slice) override;
    // The time the last Advance took on this thread, in milliseconds (the
    // simulation with its post-simulation and moved-body events).
    double GetLastAdvanceMs() const { return m_dLastAdvanceMs; }
    // Draws a controller's bodies as debug shapes: flags 1 hulls, 2 boxes,
    // 4 capsules and cylinders, 8 spheres, 0x100 a dynamic body's centre
    // of mass; triangle meshes always.
    void RenderEntity(PhysicsController* controller, uint flags, const char* text) override;
    bool InitWorld(PhysicsWorldOwner* world, bool createCollisions, const AAB& bounds) override;
    // Gives the terrain's entity a static body over the terrain's own
    // height-field shape; false before the materials are loaded.
    bool InitTerrain(PhysicsTerrain* terrain) override;
    void ReleaseTerrain(PhysicsTerrain* terrain) override;
    void WarmUp(float time) override;
    void SetGravity(const Vector3& gravity) override;
    Vector3 GetGravity() override;
    void SetInteractionLayer(uint layersA, uint layersB, bool interact) override;
    // Null unless both entities hold a body of this physics layer (a
    // ragdoll holds none of its own).
    btInteractionBlock* CreateInteractionBlock(PhysicsBodyOwner* e1, PhysicsBodyOwner* e2) override;
    // The first shape is that of element `element` of e1's compound body,
    // or e1's body shape when the body has no such element.
    btInteractionBlock* CreateInteractionBlock(PhysicsBodyOwner* e1, uint element, PhysicsBodyOwner* e2) override;
    // A record that is no longer live (its body went first) is ignored.
    void DestroyInteractionBlock(InteractionBlock* block) override;
    bool IsInteractionBlock(const InteractionBlock* block) const override;
    btInteractionBlock* FindInteractionBlock(uint serial) const override;
    // Destroys every block that names the body; bodies call it before they
    // go, so no block outlives its bodies.
    void DestroyInteractionBlocks(btCollisionObject* object);
    BulletPairCache* GetPairCache() const { return m_pPairCache; }

    // Joints between the bodies of two controllers. Only dynamic-body
    // controllers take part; when b is not one, a is tied to the fixed
    // world. Without a dynamic-body controller a the joint is null.
    PhysicsHingeJoint CreateHingeJoint(PhysicsController* a, PhysicsController* b, const Vector3& pivotA,
                                       const Vector3& axisA, const Vector3& pivotB, const Vector3& axisB,
                                       bool disableCollisions);
    PhysicsHingeJoint CreateHingeJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                       const Matrix43& frameB, bool disableCollisions);
    PhysicsBallSocketJoint CreateBallSocketJoint(PhysicsController* a, PhysicsController* b, const Vector3& pivotA,
                                                 const Vector3& pivotB, bool disableCollisions);
    BulletPhysicsJoint CreateFixedJoint(PhysicsController* a, PhysicsController* b, const Vector3& pivotA,
                                        const Vector3& pivotB, bool disableCollisions);
    BulletPhysicsJoint CreateFixedJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                        const Matrix43& frameB, bool disableCollisions);
    PhysicsConeTwistJoint CreateConeTwistJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                               const Matrix43& frameB, bool disableCollisions);
    PhysicsSliderJoint CreateSliderJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                         const Matrix43& frameB, bool disableCollisions);
    Physics6DofJoint Create6DOFJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                     const Matrix43& frameB, bool disableCollisions);
    Physics6DofSpringJoint Create6DOFSpringJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                                 const Matrix43& frameB, bool disableCollisions);
    // A vehicle chassis over the geometry of the entity's visual object;
    // null without one.
    BulletVehicleController* CreateVehicle(Entity* entity, const Vector3& centerOfMass, float mass, uint layerMask);
    // A ragdoll from the named definition over the entity's animated mesh;
    // null (with a level-4 line) without the definition, an animated mesh
    // or a bone it names. mass is the whole ragdoll's.
    BulletRagdollController* CreateRagdoll(Entity* entity, CStr name, float mass, uint layerMask);
    // Ragdolls are not tested against traces from here.
    static bool dRagdollIntersect(Entity*, BaseTrace*) { return false; }

    // Whether the handle names a joint this world still holds.
    bool IsJoint(const PhysicsJoint& joint) const;
    uint GetNumJoints() const { return m_Joints.Count(); }
    // Destroys every joint of a body (its controller goes).
    void DestroyJointsOf(const btRigidBody* body);

    bool InitWorldCollisions(bool create, const AAB& bounds);
    BaseWorld* GetWorld() const { return m_pWorld; }
    BulletManager* GetBulletManager() const { return m_pManager; }
    btDiscreteDynamicsWorld* GetBulletWorld() const { return m_pDynamicsWorld; }
    BulletObjectGeometry* GetObjectGeometry(Entity* entity);
    void Synchronize(btCollisionObject* object);
    void MoveBulletEntity(Entity* entity) { m_MovedSet.Insert(entity); }
    bool IsWarmingUp() const { return m_bWarmUp; }

    void InsertSimulate(Entity* entity) { m_SimulateSet.Insert(entity); }
    void RemoveSimulate(Entity* entity) { m_SimulateSet.Remove(entity); }
    void InsertPostSimulate(Entity* entity) { m_PostSimulateSet.Insert(entity); }
    void RemovePostSimulate(Entity* entity) { m_PostSimulateSet.Remove(entity); }
    const EntitySet& GetSimulateSet() const { return m_SimulateSet; }
    const EntitySet& GetPostSimulateSet() const { return m_PostSimulateSet; }
    const EntitySet& GetMovedSet() const { return m_MovedSet; }

    // Bodies whose controller went while the world was locked; they leave
    // the dynamics world when the step is over.
    void DeferBodyRemoval(btCollisionObject* object);

    // The step callbacks.
    void BulletSimulateEvent(float step);
    void BulletAfterSimulateEvent(float step);

    // The velocities of a manifold's two bodies before the current step
    // (physics units): angular of the first and second, linear of the
    // first and second.
    struct ManifoldVelocities {
        btVector3 angular[2];
        btVector3 linear[2];
    };
    // Null when the manifold was not recorded before this step.
    const ManifoldVelocities* GetManifoldVelocities(const btPersistentManifold* manifold) const;
    // The dispatcher's manifold pool reuses addresses: a manifold's entry
    // goes with it.
    void ForgetManifold(const btPersistentManifold* manifold);
    // The engine material of one side (0 or 1) of a contact point: the
    // record the point took when it was added (the touching triangle's,
    // child's or body's).
    PhysicsMaterial* GetPointMaterial(const btManifoldPoint& point, int side) const;
    // The record number a point keeps for one side; 0 when none.
    static int GetPointRecord(const btManifoldPoint& point, int side);
    // Hooks the per-point material rule into the library; every collision
    // object carries CF_CUSTOM_MATERIAL_CALLBACK so that it runs.
    static void InstallMaterialCallback();

    static float GetWavePhase() { return s_fWavePhase; }

    // Conversions between engine and physics units and frames.
    static Vector3 btVector2Vector(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
    static Vector3 btVector2Point(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()) * TO_ENGINE; }
    static btVector3 Vector2btVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
    static btVector3 Point2btVector(const Vector3& v) { return btVector3(v.x, v.y, v.z) * TO_PHYSICS; }
    static Matrix43 btTransform2Matrix(const btTransform& t);
    static Matrix43 btTransform2Matrix(const btTransform& t, const Vector3& centerOfMass);
    static btTransform Matrix2btTransform(const Matrix43& m);
    static btTransform Matrix2btTransform(const Matrix43& m, const Vector3& centerOfMass);
    static btMatrix3x3 Matrix2btMatrix(const Matrix33& m);

protected:
    static void UpdateTime(float step);
    // One body of the entity's ragdoll (its physics must be the ragdoll):
    // a capsule along Z, or a sphere for length 0; mass 0 is kinematic.
    BulletBoneController* CreateRagdollBone(Entity* entity, const Matrix43& world, const Matrix43& bodyToNode,
                                            uint node, float radius, float length, PhysicsMaterial* material,
                                            float mass, uint layerMask);

private:
    // Raises one physics event on an entity whose flags allow it.
    static void Raise(Entity* entity, Entity* other, uint bit, std::uintptr_t value);
    void RemoveDeferredBodies();
    // Files a new block with the pair cache, counts it in both bodies and
    // gives it its serial.
    btInteractionBlock* AddBlock(btInteractionBlock* block);
    // The live record behind a handle, else null (a stale or made-up
    // handle is only compared, never read).
    btInteractionBlock* FindLiveBlock(const InteractionBlock* block) const;
    // Adds a new constraint to the dynamics world and the live set.
    void AddJoint(btTypedConstraint* constraint, bool disableCollisions);
    void DestroyAllJoints();
    // The contact events around each internal step.
    void RecordContactVelocities();
    void RaiseContactEvents();
    void RaiseContacts(btPersistentManifold* manifold);

    BulletManager* m_pManager;
    BaseWorld* m_pWorld = nullptr;
    AAB m_Bounds = AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    btCollisionDispatcher* m_pDispatcher = nullptr;
    BulletPairCache* m_pPairCache = nullptr;
    btBroadphaseInterface* m_pBroadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_pSolver = nullptr;
    btDiscreteDynamicsWorld* m_pDynamicsWorld = nullptr;
    btIDebugDraw* m_pDebugDrawer = nullptr;
    EntitySet m_MovedSet;
    EntitySet m_SimulateSet;
    EntitySet m_PostSimulateSet;
    // What the step's event walks go over, kept from step to step so that
    // no walk allocates: snapshots of the simulate and post-simulate sets,
    // and the moved set while its events run.
    EntitySet m_SimulateWalk;
    EntitySet m_PostSimulateWalk;
    EntitySet m_MovedWalk;
    Array<btCollisionObject*> m_Deferred;
    // The joints alive in this world.
    Set<btTypedConstraint*> m_Joints;
    Set<btInteractionBlock*> m_Blocks;
    // The velocities recorded before this step. A manifold from the
    // dispatcher's pool has the slot of its place in the pool, valid while
    // its stamp is this step's; one from outside the pool is kept in the map.
    struct ManifoldSlot {
        ManifoldVelocities velocities;
        std::uint32_t stamp = 0;
    };
    // The slot of a manifold in the pool, or -1 when it comes from outside.
    std::ptrdiff_t PoolSlot(const btPersistentManifold* manifold) const;
    std::vector<ManifoldSlot> m_ManifoldSlots;
    std::uint32_t m_iVelocityStamp = 1;
    std::unordered_map<const btPersistentManifold*, ManifoldVelocities> m_ManifoldVelocities;
    // Every awake body's velocities before the step: a manifold born
    // during the step has no record of its own. Kept in the world's body
    // order, and sorted by address the first time a step looks one up.
    struct BodyVelocities {
        const btCollisionObject* body;
        btVector3 linear;
        btVector3 angular;
    };
    std::vector<BodyVelocities> m_BodyVelocities;
    bool m_bBodyVelocitiesSorted = false;
    // The record of one body for this step, or null when it was asleep.
    const BodyVelocities* FindBodyVelocities(const btCollisionObject* body);
    // The record contact events carry when no script context holds one.
    Contact m_Contact;
    bool m_bWarmUp = false;
    double m_dLastAdvanceMs = 0.0;

    static float s_fWavePhase;
};

} // namespace qlr
