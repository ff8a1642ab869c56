// The physics world over Bullet's discrete dynamics world.
#include "physics/qlr_bulletworld.h"

#include <cmath>
#include <cstring>

#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletdebugdraw.h"
#include "core/qlr_timer.h"
#include "resources/qlr_vobject.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"

namespace qlr {

float BulletWorld::s_fWavePhase = 0.0f;

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float DEFAULT_TICK = 0.016666668f;
constexpr int DEFAULT_ITERATIONS = 5;

// Keeps the world's per-manifold velocities in step with the manifold pool.
class EngineDispatcher : public btCollisionDispatcher {
public:
    EngineDispatcher(btCollisionConfiguration* configuration, BulletWorld* world)
        : btCollisionDispatcher(configuration), m_pWorld(world)
    {
    }
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override
    {
        btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(b0, b1);
        m_pWorld->ForgetManifold(manifold);
        return manifold;
    }
    void releaseManifold(btPersistentManifold* manifold) override
    {
        m_pWorld->ForgetManifold(manifold);
        btCollisionDispatcher::releaseManifold(manifold);
    }

private:
    BulletWorld* m_pWorld;
};

// CCD is motion clamping only: no predictive manifolds.
class EngineDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override {}
};

// The contact set-up of the engine's body flags: no constraints for a pair
// with a body that is not solid; a body without collision response is set
// up as a fixed object for the other side (against a static body, that
// leaves nothing to solve).
class EngineSolver : public btSequentialImpulseConstraintSolver {
public:
    EngineSolver()
    {
        m_Fixed.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        BulletController::SetBodyFlags(&m_Fixed, 0);
    }

protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override
    {
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = manifolds[i];
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            const uint fa = BulletController::GetBodyFlags(a);
            const uint fb = BulletController::GetBodyFlags(b);
            if ((fa | fb) & BBF_NOTSOLID)
                continue;
            const bool na = (fa & BBF_NORESPONSE) != 0;
            const bool nb = (fb & BBF_NORESPONSE) != 0;
            if (na == nb) {
                convertContact(manifold, info);
                continue;
            }
            m_Fixed.setWorldTransform((na ? a : b)->getWorldTransform());
            manifold->setBodies(na ? &m_Fixed : a, na ? b : &m_Fixed);
            convertContact(manifold, info);
            manifold->setBodies(a, b);
        }
    }

private:
    btCollisionObject m_Fixed;
};

void PreTick(btDynamicsWorld* world, btScalar step)
{
    static_cast<BulletWorld*>(world->getWorldUserInfo())->BulletSimulateEvent(step);
}

void PostTick(btDynamicsWorld* world, btScalar step)
{
    static_cast<BulletWorld*>(world->getWorldUserInfo())->BulletAfterSimulateEvent(step);
}

std::uintptr_t FloatWord(float value)
{
    uint bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool IsSize(float v)
{
    return std::isfinite(v) && v >= 0.0f;
}

// The first non-zero component in the order Z, X, Y: 2, 0, 1; -1 for none.
int AxisOf(const Vector3& axis)
{
    if (axis.z != 0.0f)
        return 2;
    if (axis.x != 0.0f)
        return 0;
    if (axis.y != 0.0f)
        return 1;
    return -1;
}

} // namespace

BulletWorld::BulletWorld() : m_pManager(g_pBulletManager)
{
    btCollisionConfiguration* configuration = m_pManager ? m_pManager->GetCollisionConfiguration() : nullptr;
    InstallMaterialCallback();
    m_pDispatcher = new EngineDispatcher(configuration, this);
    BulletPairCache::Install(m_pDispatcher);
    m_pPairCache = new BulletPairCache();
    m_pBroadphase = new btDbvtBroadphase(m_pPairCache);
    m_pSolver = new EngineSolver();
    m_pDynamicsWorld = new EngineDynamicsWorld(m_pDispatcher, m_pBroadphase, m_pSolver, configuration);
    m_pDynamicsWorld->setGravity(btVector3(0.0f, 0.0f, -9.8f));
    m_pDebugDrawer = new BulletDebugDraw();
    m_pDynamicsWorld->setDebugDrawer(m_pDebugDrawer);
    m_pDynamicsWorld->setWorldUserInfo(this);
    m_pDynamicsWorld->setInternalTickCallback(PreTick, this, true);
    m_pDynamicsWorld->setInternalTickCallback(PostTick, this, false);
    m_pDynamicsWorld->setForceUpdateAllAabbs(false);
    m_pDynamicsWorld->setSynchronizeAllMotionStates(false);
    // Bullet's default interpolates between the last two steps, which
    // shows entities one tick late: extrapolate from the last step instead.
    m_pDynamicsWorld->setLatencyMotionStateInterpolation(false);
}

BulletWorld::~BulletWorld()
{
    DestroyAllJoints();
    RemoveDeferredBodies();
    // Blocks whose creators kept them past the world go with it.
    const Set<btInteractionBlock*> blocks(m_Blocks);
    for (btInteractionBlock* block : blocks)
        DestroyInteractionBlock(block);
    delete m_pDynamicsWorld;
    m_pDynamicsWorld = nullptr;
    delete m_pSolver;
    m_pSolver = nullptr;
    delete m_pBroadphase;
    m_pBroadphase = nullptr;
    delete m_pPairCache;
    m_pPairCache = nullptr;
    delete m_pDispatcher;
    m_pDispatcher = nullptr;
    delete m_pDebugDrawer;
    m_pDebugDrawer = nullptr;
}

void BulletWorld::Destroy()
{
    delete this;
}

bool BulletWorld::InitWorld(PhysicsWorldOwner* world, bool, const AAB&)
{
    m_pWorld = BaseWorld::From(world);
    return true;
}

bool BulletWorld::InitWorldCollisions(bool, const AAB& bounds)
{
    if (!m_pManager || !m_pManager->GetBaseMaterial(0))
        return false;
    m_Bounds = bounds;
    return true;
}

// ---------------------------------------------------------------------------
// Conversions

Matrix43 BulletWorld::btTransform2Matrix(const btTransform& t)
{
    Matrix43 m;
    for (int i = 0; i < 3; ++i)
        m.m[i] = btVector2Vector(t.getBasis().getColumn(i));
    m.m[3] = btVector2Point(t.getOrigin());
    return m;
}

Matrix43 BulletWorld::btTransform2Matrix(const btTransform& t, const Vector3& centerOfMass)
{
    Matrix43 m = btTransform2Matrix(t);
    m.m[3] = m.m[3] - m.TransformVector(centerOfMass);
    return m;
}

btMatrix3x3 BulletWorld::Matrix2btMatrix(const Matrix33& m)
{
    return btMatrix3x3(m.m[0].x, m.m[1].x, m.m[2].x, m.m[0].y, m.m[1].y, m.m[2].y, m.m[0].z, m.m[1].z, m.m[2].z);
}

btTransform BulletWorld::Matrix2btTransform(const Matrix43& m)
{
    const btMatrix3x3 basis(m.m[0].x, m.m[1].x, m.m[2].x, m.m[0].y, m.m[1].y, m.m[2].y, m.m[0].z, m.m[1].z,
                            m.m[2].z);
    return btTransform(basis, Point2btVector(m.m[3]));
}

btTransform BulletWorld::Matrix2btTransform(const Matrix43& m, const Vector3& centerOfMass)
{
    btTransform t = Matrix2btTransform(m);
    t.setOrigin(Point2btVector(m.TransformPoint(centerOfMass)));
    return t;
}

// ---------------------------------------------------------------------------
// Geoms

PhysicsGeometry* BulletWorld::CreatePlaneGeom(Vector3 normal, float distance)
{
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || !std::isfinite(distance))
        return nullptr;
    return reinterpret_cast<PhysicsGeometry*>(
        new btStaticPlaneShape(Vector2btVector(normal), distance * TO_PHYSICS));
}

PhysicsGeometry* BulletWorld::CreateBoxGeom(Vector3 size)
{
    if (!IsSize(size.x) || !IsSize(size.y) || !IsSize(size.z))
        return nullptr;
    return reinterpret_cast<PhysicsGeometry*>(MakeBoxShape(Vector2btVector(size) * (0.5f * TO_PHYSICS)));
}

PhysicsGeometry* BulletWorld::CreateSphereGeom(float radius)
{
    if (!IsSize(radius))
        return nullptr;
    return reinterpret_cast<PhysicsGeometry*>(new btSphereShape(radius * TO_PHYSICS));
}

PhysicsGeometry* BulletWorld::CreateCylinderGeom(float radius, Vector3 axis)
{
    const int along = AxisOf(axis);
    if (along < 0 || !IsSize(radius) || !IsSize(axis[along]))
        return nullptr;
    const float r = radius * TO_PHYSICS;
    btVector3 half(r, r, r);
    half[along] = axis[along] * TO_PHYSICS;
    return reinterpret_cast<PhysicsGeometry*>(MakeCylinderShape(along, half));
}

PhysicsGeometry* BulletWorld::CreateCapsuleGeom(float radius, Vector3 axis)
{
    const int along = AxisOf(axis);
    if (along < 0 || !IsSize(radius) || !IsSize(axis[along]))
        return nullptr;
    const float r = radius * TO_PHYSICS;
    const float length = 2.0f * axis[along] * TO_PHYSICS;
    btCollisionShape* shape = nullptr;
    if (along == 2)
        shape = new btCapsuleShapeZ(r, length);
    else if (along == 0)
        shape = new btCapsuleShapeX(r, length);
    else
        shape = new btCapsuleShape(r, length);
    return reinterpret_cast<PhysicsGeometry*>(shape);
}

void BulletWorld::DestroyGeom(PhysicsGeometry* geometry)
{
    delete reinterpret_cast<btCollisionShape*>(geometry);
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// The world's lock around body creation and destruction.
class WorldSection {
public:
    explicit WorldSection(Entity* entity) : m_pWorld(entity ? entity->GetWorld() : nullptr)
    {
        if (m_pWorld)
            m_pWorld->GetMutex().Lock();
    }
    ~WorldSection()
    {
        if (m_pWorld)
            m_pWorld->GetMutex().Unlock();
    }
    WorldSection(const WorldSection&) = delete;
    WorldSection& operator=(const WorldSection&) = delete;

private:
    BaseWorld* m_pWorld;
};

} // namespace

BulletController* BulletWorld::CreateStaticBody(PhysicsBodyOwner* owner, PhysicsGeomDef* defs, uint count,
                                                uint layers)
{
    Entity* entity = Entity::From(owner);
    if (!entity)
        return nullptr;
    auto* object = new btCollisionObject();
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT |
                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const int state = object->getActivationState();
    if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        object->setActivationState(ISLAND_SLEEPING);
    BulletController::SetBodyFlags(object, 0);
    BulletController::SetLayers(object, 0xFFFFFFFFu);

    WorldSection section(entity);
    auto* controller = new BulletController(object);
    controller->m_pPhysicsWorld = this;
    object->setUserPointer(entity);
    entity->SetPhysicsController(controller);
    controller->SetMatrix(entity->IGetMatrix());
    controller->AddGeoms(defs, count, layers);
    if (object->getCollisionShape())
        m_pDynamicsWorld->addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    controller->UpdateEntityFlags(entity, 0, entity->GetFlags());
    controller->UpdateEntityEvents(entity, 0, entity->GetEventMask());
    return controller;
}

BulletObjectGeometry* BulletWorld::GetObjectGeometry(Entity* entity)
{
    VObject* object = entity ? entity->GetVObject() : nullptr;
    if (!object || !m_pManager)
        return nullptr;
    ObjectGeometry* geometry = m_pManager->GetGeometry(object->GetName(), object);
    return static_cast<BulletObjectGeometry*>(geometry);
}

namespace {

// One definition per element of the object geometry, as the geometry gives
// them.
void DefaultGeomDefs(BulletObjectGeometry* geometry, Array<PhysicsGeomDef>& defs)
{
    defs.SetCapacity(geometry->GetNumElements());
    for (uint i = 0; i < geometry->GetNumElements(); ++i)
        defs.Insert(PhysicsGeomDef());
    geometry->FillGeomDefs(defs.GetData(), defs.Count());
}

} // namespace

BulletController* BulletWorld::CreateStaticBody(PhysicsBodyOwner* owner, uint layers)
{
    Entity* entity = Entity::From(owner);
    BulletObjectGeometry* geometry = GetObjectGeometry(entity);
    if (!geometry)
        return nullptr;
    Array<PhysicsGeomDef> defs;
    DefaultGeomDefs(geometry, defs);
    BulletController* controller = CreateStaticBody(entity, defs.GetData(), defs.Count(), layers);
    if (controller) {
        controller->SetGeometry(geometry);
        controller->SetElementChildren(defs.GetData(), defs.Count());
    } else
        geometry->Release();
    return controller;
}

BulletDynamicController* BulletWorld::CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass,
                                                        PhysicsGeomDef* defs, uint count, float mass, uint layers)
{
    Entity* entity = Entity::From(owner);
    if (!entity)
        return nullptr;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
    info.m_linearDamping = 0.1f;
    info.m_angularDamping = 0.5f;
    auto* body = new btRigidBody(info);
    body->setCollisionFlags((mass != 0.0f ? 0 : btCollisionObject::CF_KINEMATIC_OBJECT) |
                          btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    BulletController::SetBodyFlags(body, 0);
    BulletController::SetLayers(body, 0xFFFFFFFFu);

    WorldSection section(entity);
    BulletDynamicController* controller = nullptr;
    if (centerOfMass != Vector3(0.0f, 0.0f, 0.0f))
        controller = new BulletDynamicControllerNC(body, centerOfMass);
    else
        controller = new BulletDynamicController(body);
    controller->m_pPhysicsWorld = this;
    body->setUserPointer(entity);
    entity->SetPhysicsController(controller);
    body->setMotionState(controller);
    btTransform start;
    controller->getWorldTransform(start);
    body->setCenterOfMassTransform(start);
    controller->AddGeoms(defs, count, layers);
    btCollisionShape* shape = body->getCollisionShape();
    if (shape && mass != 0.0f) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        shape->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
    }
    body->updateInertiaTensor();
    if (shape)
        m_pDynamicsWorld->addRigidBody(body);
    controller->UpdateEntityFlags(entity, 0, entity->GetFlags());
    controller->UpdateEntityEvents(entity, 0, entity->GetEventMask());
    return controller;
}

BulletDynamicController* BulletWorld::CreateDynamicBody(PhysicsBodyOwner* owner, const Vector3& centerOfMass,
                                                        float mass, uint layers)
{
    Entity* entity = Entity::From(owner);
    BulletObjectGeometry* geometry = GetObjectGeometry(entity);
    if (!geometry)
        return nullptr;
    Array<PhysicsGeomDef> defs;
    DefaultGeomDefs(geometry, defs);
    BulletDynamicController* controller = CreateDynamicBody(
        entity, centerOfMass + geometry->GetReferencePoint(), defs.GetData(), defs.Count(), mass, layers);
    if (controller) {
        controller->SetGeometry(geometry);
        controller->SetElementChildren(defs.GetData(), defs.Count());
    } else
        geometry->Release();
    return controller;
}

void BulletWorld::DestroyBody(PhysicsBodyOwner* owner)
{
    Entity* entity = Entity::From(owner);
    if (!entity)
        return;
    WorldSection section(entity);
    entity->SetPhysicsController(nullptr);
}

uint BulletWorld::GetNumDynamicBodies()
{
    return static_cast<uint>(m_pDynamicsWorld->getNonStaticRigidBodies().size());
}

PhysicsController* BulletWorld::GetDynamicBody(uint index)
{
    const btAlignedObjectArray<btRigidBody*>& bodies = m_pDynamicsWorld->getNonStaticRigidBodies();
    if (index >= static_cast<uint>(bodies.size()))
        return nullptr;
    Entity* owner = OwnerOf(bodies[static_cast<int>(index)]);
    return owner ? owner->GetPhysics() : nullptr;
}

void BulletWorld::Synchronize(btCollisionObject* object)
{
    if (!object || !object->getCollisionShape())
        return;
    if (btBroadphaseProxy* proxy = object->getBroadphaseHandle()) {
        m_pBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_pDispatcher);
        m_pBroadphase->destroyProxy(proxy, m_pDispatcher);
        object->setBroadphaseHandle(nullptr);
    }
    btVector3 lo, hi;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
    const bool still = object->isStaticOrKinematicObject();
    const int group = still ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
    const int mask = still ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                           : btBroadphaseProxy::AllFilter;
    object->setBroadphaseHandle(m_pBroadphase->createProxy(lo, hi, object->getCollisionShape()->getShapeType(),
                                                           object, group, mask, m_pDispatcher));
}

void BulletWorld::DeferBodyRemoval(btCollisionObject* object)
{
    m_Deferred.Insert(object);
}

void BulletWorld::RemoveDeferredBodies()
{
    for (btCollisionObject* object : m_Deferred) {
        if (btRigidBody* body = btRigidBody::upcast(object))
            m_pDynamicsWorld->removeRigidBody(body);
        else
            m_pDynamicsWorld->removeCollisionObject(object);
        BulletController::DeleteBodyShape(object->getCollisionShape());
        delete object;
    }
    m_Deferred.Clear();
}

// ---------------------------------------------------------------------------
// Layers and blocks

void BulletWorld::SetInteractionLayer(uint layersA, uint layersB, bool interact)
{
    m_pPairCache->SetInteractionLayer(layersA, layersB, interact);
}

namespace {

// The body of an entity's controller when it is one of this layer's rigid
// bodies or static objects (type 3002 and derived, but not a ragdoll).
btCollisionObject* BlockBody(Entity* entity)
{
    PhysicsController* physics = entity ? entity->GetPhysics() : nullptr;
    if (!physics || !physics->HasType(TYPEID_BULLETCONTROLLER) || physics->HasType(TYPEID_BULLETRAGDOLLCONTROLLER))
        return nullptr;
    return static_cast<BulletController*>(physics)->GetCollisionObject();
}

} // namespace

btInteractionBlock* BulletWorld::CreateInteractionBlock(PhysicsBodyOwner* ownerA, PhysicsBodyOwner* ownerB)
{
    Entity* e1 = Entity::From(ownerA);
    Entity* e2 = Entity::From(ownerB);
    btCollisionObject* a = BlockBody(e1);
    btCollisionObject* b = BlockBody(e2);
    if (!a || !b)
        return nullptr;
    return AddBlock(new btInteractionBlock{a, nullptr, b, nullptr});
}

btInteractionBlock* BulletWorld::CreateInteractionBlock(PhysicsBodyOwner* ownerA, uint element,
                                                        PhysicsBodyOwner* ownerB)
{
    Entity* e1 = Entity::From(ownerA);
    Entity* e2 = Entity::From(ownerB);
    btCollisionObject* a = BlockBody(e1);
    btCollisionObject* b = BlockBody(e2);
    if (!a || !b)
        return nullptr;
    btCollisionShape* first = a->getCollisionShape();
    if (first && first->isCompound()) {
        auto* compound = static_cast<btCompoundShape*>(first);
        if (element < static_cast<uint>(compound->getNumChildShapes()))
            first = compound->getChildShape(static_cast<int>(element));
    }
    return AddBlock(new btInteractionBlock{a, first, b, b->getCollisionShape()});
}

btInteractionBlock* BulletWorld::AddBlock(btInteractionBlock* block)
{
    m_pPairCache->InsertBlock(block);
    BulletPairCache::AddBlockCount(block->body1, 1);
    BulletPairCache::AddBlockCount(block->body2, 1);
    block->SetHandleSerial(HandleSerial::Next());
    m_Blocks.Insert(block);
    return block;
}

btInteractionBlock* BulletWorld::FindLiveBlock(const InteractionBlock* block) const
{
    if (!block)
        return nullptr;
    for (btInteractionBlock* live : m_Blocks)
        if (static_cast<const InteractionBlock*>(live) == block)
            return live;
    return nullptr;
}

void BulletWorld::DestroyInteractionBlock(InteractionBlock* handle)
{
    btInteractionBlock* block = FindLiveBlock(handle);
    if (!block || !m_Blocks.Remove(block))
        return;
    m_pPairCache->RemoveBlock(block);
    BulletPairCache::AddBlockCount(block->body1, -1);
    BulletPairCache::AddBlockCount(block->body2, -1);
    delete block;
}

bool BulletWorld::IsInteractionBlock(const InteractionBlock* block) const
{
    return FindLiveBlock(block) != nullptr;
}

btInteractionBlock* BulletWorld::FindInteractionBlock(uint serial) const
{
    if (serial == 0)
        return nullptr;
    for (btInteractionBlock* live : m_Blocks)
        if (live->GetHandleSerial() == serial)
            return live;
    return nullptr;
}

void BulletWorld::DestroyInteractionBlocks(btCollisionObject* object)
{
    if (!object || BulletPairCache::GetBlockCount(object) <= 0)
        return;
    const Set<btInteractionBlock*> blocks(m_Blocks);
    for (btInteractionBlock* block : blocks)
        if (block->body1 == object || block->body2 == object)
            DestroyInteractionBlock(block);
}

void BulletWorld::SetGravity(const Vector3& gravity)
{
    m_pDynamicsWorld->setGravity(Vector2btVector(gravity));
}

Vector3 BulletWorld::GetGravity()
{
    return btVector2Vector(m_pDynamicsWorld->getGravity());
}

// ---------------------------------------------------------------------------
// The step

void BulletWorld::UpdateTime(float step)
{
    s_fWavePhase += step;
    while (s_fWavePhase > TWO_PI)
        s_fWavePhase -= TWO_PI;
}

void BulletWorld::Raise(Entity* entity, Entity* other, uint bit, std::uintptr_t value)
{
    if (!entity || (entity->GetFlags() & TFL_DELETED) || !(entity->GetEventMask() & bit))
        return;
    entity->_ThrowEvent(other, bit, reinterpret_cast<void*>(value));
}

void BulletWorld::BulletSimulateEvent(float step)
{
    if (m_pWorld) {
        if (Entity* worldEntity = m_pWorld->GetWorldEntity())
            Raise(worldEntity, worldEntity, EV_SIMULATE, FloatWord(step));
    }
    // Handlers may change masks or destroy bodies: walk a snapshot, and skip
    // entities that left the set meanwhile.
    m_SimulateWalk = m_SimulateSet;
    for (const EntitySet::Entry& entry : m_SimulateWalk)
        if (m_SimulateSet.Contains(entry))
            Raise(entry.entity, entry.entity, EV_SIMULATE, FloatWord(step));
    UpdateTime(step);
    if (!m_bWarmUp)
        RecordContactVelocities();
}

void BulletWorld::BulletAfterSimulateEvent(float)
{
    if (!m_bWarmUp)
        RaiseContactEvents();
}

void BulletWorld::Advance(float slice)
{
    m_dLastAdvanceMs = 0.0;
    if (!m_pWorld)
        return;
    if (slice > 0.5f)
        slice = 0.5f;
    if (m_pDynamicsWorld->getNumCollisionObjects() == 0)
        return;
    const uint64 started = Timer::GetTicks();
    Lock();
    m_pDebugDrawer->setDebugMode(0);
    m_MovedSet.Clear();
    if (slice > 0.0f) {
        int iterations = DEFAULT_ITERATIONS;
        float tick = DEFAULT_TICK;
        if (g_pScript) {
            const ScriptAPIGlobals& globals = g_pScript->GetAPIGlobals();
            if (globals.physMaxIterations)
                iterations = globals.physMaxIterations->value.i;
            if (globals.physFixedTick)
                tick = globals.physFixedTick->value.f;
        }
        m_pDynamicsWorld->stepSimulation(slice, iterations, tick);
    }
    m_PostSimulateWalk = m_PostSimulateSet;
    for (const EntitySet::Entry& entry : m_PostSimulateWalk)
        if (m_PostSimulateSet.Contains(entry))
            Raise(entry.entity, entry.entity, EV_POSTSIMULATE, FloatWord(slice));
    // The moved set is walked where it is, swapped out: bodies that the
    // handlers move gather in the emptied set and join the walked ones
    // afterwards, and the set stays readable until the next step.
    m_MovedSet.Swap(m_MovedWalk);
    Entity* worldEntity = m_pWorld->GetWorldEntity();
    for (Entity* entity : m_MovedWalk) {
        if (worldEntity && (worldEntity->GetFlags() & TFL_DELETED))
            continue;
        Raise(entity, worldEntity, EV_PHYSICSMOVE, 0);
    }
    for (const EntitySet::Entry& entry : m_MovedSet)
        m_MovedWalk.Insert(entry);
    m_MovedSet.Swap(m_MovedWalk);
    m_MovedWalk.Clear();
    // With the mode at 0 (unless a handler changed it) the library would
    // draw nothing.
    if (m_pDebugDrawer->getDebugMode() != 0)
        m_pDynamicsWorld->debugDrawWorld();
    Unlock();
    if (!IsLocked())
        RemoveDeferredBodies();
    m_dLastAdvanceMs = Timer::TicksToTime(Timer::GetTicks() - started, 1000);
}

void BulletWorld::WarmUp(float time)
{
    m_bWarmUp = true;
    if (m_pDynamicsWorld->getNumCollisionObjects() > 0) {
        Lock();
        const int mode = m_pDebugDrawer->getDebugMode();
        m_pDebugDrawer->setDebugMode(0);
        m_MovedSet.Clear();
        m_pDynamicsWorld->stepSimulation(time, 1000000, DEFAULT_TICK);
        m_pDebugDrawer->setDebugMode(mode);
        Unlock();
        if (!IsLocked())
            RemoveDeferredBodies();
    }
    m_bWarmUp = false;
}

} // namespace qlr
