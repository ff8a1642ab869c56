// The rigid-body controllers over Bullet.
#include "physics/qlr_bulletworld.h"

#include <cstring>

#include "physics/qlr_bulletgeometry.h"
#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

constexpr float TO_PHYSICS = BulletWorld::TO_PHYSICS;
constexpr float TO_ENGINE = BulletWorld::TO_ENGINE;

bool IsZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsIdentityPlacement(const Matrix43& m)
{
    return m.m[0] == Vector3(1.0f, 0.0f, 0.0f) && m.m[1] == Vector3(0.0f, 1.0f, 0.0f) &&
           m.m[2] == Vector3(0.0f, 0.0f, 1.0f) && IsZero(m.m[3]);
}

bool SameTransform(const btTransform& a, const btTransform& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.getBasis()[i] != b.getBasis()[i])
            return false;
    return a.getOrigin() == b.getOrigin();
}

btCollisionShape* ShapeOf(PhysicsGeometry* geometry)
{
    return reinterpret_cast<btCollisionShape*>(geometry);
}

} // namespace

// ---------------------------------------------------------------------------
// Static body

BulletController::BulletController(btCollisionObject* object) : m_pObject(object) {}

BulletController::~BulletController()
{
    if (m_pObject) {
        BulletWorld* world = m_pPhysicsWorld;
        if (world) {
            // Blocks count in the body: they go before it.
            world->DestroyInteractionBlocks(m_pObject);
            if (Entity* owner = GetOwner()) {
                world->RemoveSimulate(owner);
                world->RemovePostSimulate(owner);
            }
        }
        btRigidBody* body = btRigidBody::upcast(m_pObject);
        // The body's joints go first: none may be left on a deleted body.
        if (world && body)
            world->DestroyJointsOf(body);
        if (world && world->IsLocked()) {
            // Inside a step the body cannot leave the dynamics world: it
            // forgets its owner now and leaves when the step is over.
            m_pObject->setUserPointer(nullptr);
            if (body)
                body->setMotionState(nullptr);
            world->DeferBodyRemoval(m_pObject);
        } else {
            if (world) {
                if (body)
                    world->GetBulletWorld()->removeRigidBody(body);
                else
                    world->GetBulletWorld()->removeCollisionObject(m_pObject);
            }
            DeleteBodyShape(m_pObject->getCollisionShape());
            delete m_pObject;
        }
        m_pObject = nullptr;
    }
    ReleaseRef(m_pGeometry);
}

void BulletController::DeleteBodyShape(btCollisionShape* shape)
{
    if (!shape)
        return;
    // A debug shape cached for a shape that goes must not serve the next
    // shape made at its address.
    auto release = [](btCollisionShape* s) {
        if (g_pBulletManager)
            g_pBulletManager->RemoveCached(s);
        delete s;
    };
    if (shape->isCompound()) {
        auto* compound = static_cast<btCompoundShape*>(shape);
        for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) {
            btCollisionShape* child = compound->getChildShape(i);
            if (!child->getUserPointer())
                release(child);
        }
        release(compound);
        return;
    }
    if (!shape->getUserPointer())
        release(shape);
}

Entity* BulletController::GetOwner()
{
    return OwnerOf(m_pObject);
}

BulletController* BulletController::Of(const btCollisionObject* object)
{
    Entity* owner = OwnerOf(object);
    PhysicsController* physics = owner ? owner->GetPhysics() : nullptr;
    return physics && physics->HasType(TYPEID_BULLETCONTROLLER) ? static_cast<BulletController*>(physics) : nullptr;
}

BulletWorld* BulletController::GetWorld() const
{
    return m_pPhysicsWorld;
}

void BulletController::SetGeometry(ObjectGeometry* geometry)
{
    if (m_pGeometry == geometry) {
        if (geometry)
            geometry->Release(); // one reference is enough
        return;
    }
    ReleaseRef(m_pGeometry);
    m_pGeometry = geometry;
    m_ElementChildren.Clear();
}

void BulletController::SetElementChildren(const PhysicsGeomDef* defs, uint count)
{
    m_ElementChildren.Clear();
    for (uint i = 0; defs && i < count; ++i)
        m_ElementChildren.Insert(defs[i].childIndex);
}

// Elements are walked in the geometry's order, but AddGeoms skips those it
// cannot use: each moves the compound child it became, and one that became
// none is passed over.
void BulletController::AnimateElements(AnimatorInterface* animator)
{
    BulletObjectGeometry* geometry = BulletObjectGeometry::SafeCast(m_pGeometry);
    if (!animator || !geometry)
        return;
    bool moved = false;
    for (uint i = 0; i < geometry->GetNumElements() && i < m_ElementChildren.Count(); ++i) {
        const BulletGeomElement& element = geometry->GetElement(i);
        const uint node = element.flags;
        const int child = m_ElementChildren[i];
        if (node == 0 || node == 0xFFFFFFFFu || child < 0)
            continue;
        Matrix43 pose = element.transform;
        animator->Animate(pose, node, element.transform);
        SetElementTransform(static_cast<uint>(child), pose);
        moved = true;
    }
    // A sleeping or static body's bounds are not refreshed by the step.
    if (moved && !IsActive() && m_pPhysicsWorld && m_pObject->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(m_pObject);
}

bool BulletController::IsActive()
{
    const int state = m_pObject->getActivationState();
    return state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
}

bool BulletController::SetActive(int request)
{
    const bool was = IsActive();
    const int state = m_pObject->getActivationState();
    switch (request) {
    case AS_DEACTIVATE:
        if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
            m_pObject->forceActivationState(ISLAND_SLEEPING);
        break;
    case AS_ACTIVATE:
        if (state != ACTIVE_TAG && state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
            m_pObject->forceActivationState(ACTIVE_TAG);
        m_pObject->setDeactivationTime(0.0f);
        break;
    case AS_NEVERSLEEP:
        if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
            m_pObject->forceActivationState(DISABLE_DEACTIVATION);
        break;
    default: break;
    }
    return was;
}

bool BulletController::ChangeBodyFlag(uint bit, bool set)
{
    const uint flags = GetBodyFlags(m_pObject);
    const uint clean = flags == 0xFFFFFFFFu ? 0u : flags;
    SetBodyFlags(m_pObject, set ? (clean | bit) : (clean & ~bit));
    return (clean & bit) != 0;
}

void BulletController::UpdateResponseFlag()
{
    int flags = m_pObject->getCollisionFlags();
    const uint engine = GetBodyFlags(m_pObject);
    if (m_bStaticNoResponse || (engine != 0xFFFFFFFFu && (engine & BBF_NOTSOLID)))
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_pObject->setCollisionFlags(flags);
}

bool BulletController::SetSolid(bool solid)
{
    ChangeBodyFlag(BBF_NOTSOLID, !solid);
    UpdateResponseFlag();
    return true;
}

void BulletController::GiveMaterial(btCollisionShape* shape, PhysicsMaterial* material)
{
    // Materials of this build are Bullet materials: the shape keeps the
    // number of the record, not its address.
    const BulletMaterialRecord* record = material ? static_cast<BulletPhysicsMaterial*>(material)->GetRecord() : nullptr;
    shape->setUserIndex(record ? record->number : 0);
}

void BulletController::SetShape(btCollisionShape* shape)
{
    m_pObject->setCollisionShape(shape);
    if (m_pPhysicsWorld && m_pObject->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(m_pObject);
}

bool BulletController::AddGeoms(PhysicsGeomDef* defs, uint count, uint layerMask)
{
    if (!defs || count == 0)
        return false;
    btCollisionShape* shape = m_pObject->getCollisionShape();
    uint previous = shape ? GetLayers(m_pObject) : 0u;
    bool useTree = IsDynamic() ? count > 9 : count > 6;
    for (uint i = 0; i < count; ++i)
        if (defs[i].flags != 0)
            useTree = false;

    if (shape && !shape->isCompound()) {
        // The compound takes the first definition's material: without one
        // nothing is built.
        if (!defs[0].material)
            return false;
        auto* compound = new btCompoundShape(useTree);
        GiveMaterial(compound, defs[0].material);
        btTransform identity;
        identity.setIdentity();
        compound->addChildShape(identity, shape);
        m_ChildLayers.Clear();
        m_ChildLayers.Insert(previous);
        SetShape(compound);
        shape = compound;
    }

    if (count == 1 && !shape && IsIdentityPlacement(defs[0].transform)) {
        if (defs[0].geometry && defs[0].material) {
            btCollisionShape* single = ShapeOf(defs[0].geometry);
            GiveMaterial(single, defs[0].material);
            SetShape(single);
            defs[0].childIndex = 0;
            SetLayers(m_pObject, (previous | static_cast<uint>(defs[0].layerBits)) & layerMask);
            return true;
        }
        SetLayers(m_pObject, previous & layerMask);
        return false;
    }

    btCompoundShape* compound = shape ? static_cast<btCompoundShape*>(shape) : new btCompoundShape(useTree);
    if (!shape)
        compound->setUserIndex(0);
    bool ok = true;
    const Vector3& center = GetCenterOfMass();
    for (uint i = 0; i < count; ++i) {
        PhysicsGeomDef& def = defs[i];
        if (!def.geometry || !def.material) {
            ok = false;
            continue;
        }
        const Matrix43& p = def.transform;
        btTransform child(BulletWorld::Matrix2btTransform(p).getBasis(), BulletWorld::Point2btVector(p.m[3] - center));
        btCollisionShape* element = ShapeOf(def.geometry);
        GiveMaterial(element, def.material);
        if (compound->getUserIndex() <= 0)
            GiveMaterial(compound, def.material);
        compound->addChildShape(child, element);
        m_ChildLayers.Insert(static_cast<uint>(def.layerBits) & layerMask);
        def.childIndex = compound->getNumChildShapes() - 1;
        previous |= static_cast<uint>(def.layerBits);
    }
    if (!shape && compound->getNumChildShapes() == 0) {
        // Nothing usable: an empty compound has no bounds to file.
        delete compound;
        SetLayers(m_pObject, previous & layerMask);
        return false;
    }
    if (!shape)
        SetShape(compound);
    else if (m_pPhysicsWorld && m_pObject->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(m_pObject);
    SetLayers(m_pObject, previous & layerMask);
    return ok;
}

uint BulletController::GetNumElements()
{
    const btCollisionShape* shape = m_pObject->getCollisionShape();
    if (!shape)
        return 0;
    if (shape->isCompound())
        return static_cast<uint>(static_cast<const btCompoundShape*>(shape)->getNumChildShapes());
    return 1;
}

uint BulletController::FindElement(CStr name)
{
    const btCollisionShape* shape = m_pObject->getCollisionShape();
    if (!shape || !name.cstr())
        return 0xFFFFFFFFu;
    // Element names are interned: compared as pointers.
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i)->getUserPointer() == name.cstr())
                return static_cast<uint>(i);
        return 0xFFFFFFFFu;
    }
    return shape->getUserPointer() == name.cstr() ? 0u : 0xFFFFFFFFu;
}

void BulletController::SetElementTransform(uint element, const Matrix43& m)
{
    btCollisionShape* shape = m_pObject->getCollisionShape();
    if (!shape || !shape->isCompound())
        return;
    auto* compound = static_cast<btCompoundShape*>(shape);
    if (element >= static_cast<uint>(compound->getNumChildShapes()))
        return;
    // The rule AddGeoms places children by: the body's origin is its centre
    // of mass, so a child at m sits at m's position less that centre.
    btTransform child(BulletWorld::Matrix2btTransform(m).getBasis(),
                      BulletWorld::Point2btVector(m.m[3] - GetCenterOfMass()));
    compound->updateChildTransform(static_cast<int>(element), child);
}

uint BulletController::GetChildLayers(uint element) const
{
    return element < m_ChildLayers.Count() ? m_ChildLayers[element] : GetLayers(m_pObject);
}

AAB BulletController::GetBoundBox()
{
    const btCollisionShape* shape = m_pObject->getCollisionShape();
    if (!shape)
        return AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    btVector3 lo, hi;
    shape->getAabb(m_pObject->getWorldTransform(), lo, hi);
    return AAB(BulletWorld::btVector2Point(lo), BulletWorld::btVector2Point(hi));
}

void BulletController::SetMatrix(const Matrix43& m)
{
    m_pObject->setWorldTransform(BulletWorld::Matrix2btTransform(m));
}

Matrix43 BulletController::GetWorldTransform()
{
    return BulletWorld::btTransform2Matrix(m_pObject->getWorldTransform());
}

void BulletController::ForceUpdateFrame(const Matrix43& m)
{
    const btTransform t = BulletWorld::Matrix2btTransform(m);
    if (SameTransform(t, m_pObject->getWorldTransform()))
        return;
    m_pObject->setWorldTransform(t);
    m_pObject->setInterpolationWorldTransform(t);
    if (m_pPhysicsWorld && m_pObject->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(m_pObject);
}

void BulletController::ForceUpdateOrientation(const Matrix33& r)
{
    btTransform t(BulletWorld::Matrix2btMatrix(r), m_pObject->getWorldTransform().getOrigin());
    if (SameTransform(t, m_pObject->getWorldTransform()))
        return;
    m_pObject->setWorldTransform(t);
    m_pObject->setInterpolationWorldTransform(t);
    if (m_pPhysicsWorld && m_pObject->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(m_pObject);
}

void BulletController::UpdateEntityEvents(Entity* entity, uint oldMask, uint newMask)
{
    BulletWorld* world = m_pPhysicsWorld;
    if (!world || !entity)
        return;
    const uint bits[2] = {EV_SIMULATE, EV_POSTSIMULATE};
    for (uint bit : bits) {
        const bool was = (oldMask & bit) != 0;
        const bool is = (newMask & bit) != 0;
        if (was == is)
            continue;
        if (bit == EV_SIMULATE)
            is ? world->InsertSimulate(entity) : world->RemoveSimulate(entity);
        else
            is ? world->InsertPostSimulate(entity) : world->RemovePostSimulate(entity);
    }
}

void BulletController::Synchronize()
{
    if (m_pPhysicsWorld)
        m_pPhysicsWorld->Synchronize(m_pObject);
}

void BulletController::SetInteractionLayer(uint layers, int element)
{
    const uint before = GetLayers(m_pObject);
    btCollisionShape* shape = m_pObject->getCollisionShape();
    if (element >= 0 && shape && shape->isCompound() && static_cast<uint>(element) < m_ChildLayers.Count()) {
        if (m_ChildLayers[static_cast<uint>(element)] == layers)
            return;
        m_ChildLayers[static_cast<uint>(element)] = layers;
        SetLayers(m_pObject, layers | before);
    } else {
        SetLayers(m_pObject, layers);
    }
    if (GetLayers(m_pObject) != before && m_pObject->getBroadphaseHandle())
        Synchronize();
}

uint BulletController::GetInteractionLayer(int)
{
    return GetLayers(m_pObject);
}

bool BulletController::EnableCCD(bool on)
{
    const btCollisionShape* shape = m_pObject->getCollisionShape();
    if (on && shape && shape->isConvex()) {
        float radius = 0.0f;
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            radius = 0.45f * static_cast<const btSphereShape*>(shape)->getRadius();
        } else {
            btTransform identity;
            identity.setIdentity();
            btVector3 lo, hi;
            shape->getAabb(identity, lo, hi);
            const btVector3 extent = hi - lo;
            radius = 0.225f * extent[extent.minAxis()];
        }
        m_pObject->setCcdMotionThreshold(3.125e-8f);
        m_pObject->setCcdSweptSphereRadius(radius);
        return true;
    }
    m_pObject->setCcdMotionThreshold(0.0f);
    m_pObject->setCcdSweptSphereRadius(0.0f);
    return false;
}

void BulletController::SetCCDThreshold(float motionThreshold, float sweptSphereRadius)
{
    m_pObject->setCcdMotionThreshold(motionThreshold * TO_PHYSICS);
    m_pObject->setCcdSweptSphereRadius(sweptSphereRadius * TO_PHYSICS);
}

// ---------------------------------------------------------------------------
// Dynamic body

BulletDynamicController::~BulletDynamicController() = default;

btVector3 BulletDynamicController::OffsetOf(const Vector3& point) const
{
    // World axes: the body's velocities and Bullet's impulses are in them.
    return BulletWorld::Point2btVector(point) - GetRigidBody()->getCenterOfMassPosition();
}

Vector3 BulletDynamicController::GetVelocity()
{
    return BulletWorld::btVector2Vector(GetRigidBody()->getLinearVelocity()) * TO_ENGINE;
}

void BulletDynamicController::SetVelocity(const Vector3& v)
{
    GetRigidBody()->setLinearVelocity(BulletWorld::Vector2btVector(v) * TO_PHYSICS);
    if (!IsZero(v))
        GetRigidBody()->activate();
}

void BulletDynamicController::AddVelocity(const Vector3& v)
{
    if (IsZero(v))
        return;
    btRigidBody* body = GetRigidBody();
    body->setLinearVelocity(body->getLinearVelocity() + BulletWorld::Vector2btVector(v) * TO_PHYSICS);
    body->activate();
}

Vector3 BulletDynamicController::GetVelocityAt(const Vector3& p)
{
    const btRigidBody* body = GetRigidBody();
    const btVector3 r = OffsetOf(p);
    return BulletWorld::btVector2Vector(body->getLinearVelocity() + body->getAngularVelocity().cross(r)) * TO_ENGINE;
}

void BulletDynamicController::ApplyImpulseAt(const Vector3& p, const Vector3& impulse)
{
    if (IsZero(impulse))
        return;
    GetRigidBody()->applyImpulse(BulletWorld::Vector2btVector(impulse) * TO_PHYSICS, OffsetOf(p));
    GetRigidBody()->activate();
}

void BulletDynamicController::ApplyImpulse(const Vector3& impulse)
{
    if (IsZero(impulse))
        return;
    GetRigidBody()->applyCentralImpulse(BulletWorld::Vector2btVector(impulse) * TO_PHYSICS);
    GetRigidBody()->activate();
}

void BulletDynamicController::ApplyForceAt(const Vector3& p, const Vector3& force)
{
    if (IsZero(force))
        return;
    GetRigidBody()->applyForce(BulletWorld::Vector2btVector(force), OffsetOf(p));
    GetRigidBody()->activate();
}

void BulletDynamicController::ApplyTorque(const Vector3& t)
{
    if (IsZero(t))
        return;
    GetRigidBody()->applyTorque(BulletWorld::Vector2btVector(t));
    GetRigidBody()->activate();
}

void BulletDynamicController::ApplyForce(const Vector3& f)
{
    if (IsZero(f))
        return;
    GetRigidBody()->applyCentralForce(BulletWorld::Vector2btVector(f));
    GetRigidBody()->activate();
}

void BulletDynamicController::SetAngularVelocity(const Vector3& w)
{
    GetRigidBody()->setAngularVelocity(BulletWorld::Vector2btVector(w) * TO_PHYSICS);
    if (!IsZero(w))
        GetRigidBody()->activate();
}

Vector3 BulletDynamicController::GetAngularVelocity()
{
    return BulletWorld::btVector2Vector(GetRigidBody()->getAngularVelocity()) * TO_ENGINE;
}

void BulletDynamicController::SetMass(float mass)
{
    btRigidBody* body = GetRigidBody();
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (body->getCollisionShape())
        body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
}

float BulletDynamicController::GetMass()
{
    const float inverse = GetRigidBody()->getInvMass();
    return inverse == 0.0f ? 0.0f : 1.0f / inverse;
}

void BulletDynamicController::SetInertiaTensor(const Vector3& d)
{
    GetRigidBody()->setInvInertiaDiagLocal(btVector3(d.x != 0.0f ? 1.0f / d.x : 0.0f, d.y != 0.0f ? 1.0f / d.y : 0.0f,
                                                     d.z != 0.0f ? 1.0f / d.z : 0.0f));
}

void BulletDynamicController::ComputeInertiaTensor()
{
    btRigidBody* body = GetRigidBody();
    if (body->getInvMass() == 0.0f)
        return;
    SetMass(1.0f / body->getInvMass());
}

bool BulletDynamicController::IsDynamic()
{
    return (m_pObject->getCollisionFlags() &
            (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) == 0;
}

bool BulletDynamicController::EnableGravity(bool on)
{
    btRigidBody* body = GetRigidBody();
    const bool was = ChangeBodyFlag(BBF_NOGRAVITY, !on);
    if (on) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (m_pPhysicsWorld)
            body->setGravity(m_pPhysicsWorld->GetBulletWorld()->getGravity());
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    return was;
}

bool BulletDynamicController::SetDynamic(bool dynamic)
{
    const int flags = m_pObject->getCollisionFlags();
    const bool wasStatic = (flags & btCollisionObject::CF_STATIC_OBJECT) != 0;
    if (dynamic)
        m_pObject->setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
    else
        m_pObject->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    m_bStaticNoResponse = !dynamic;
    UpdateResponseFlag();
    return wasStatic;
}

bool BulletDynamicController::SetCollisionResponse(bool response)
{
    ChangeBodyFlag(BBF_NORESPONSE, !response);
    return true;
}

bool BulletDynamicController::SetLinearFactor(const Vector3& v)
{
    GetRigidBody()->setLinearFactor(BulletWorld::Vector2btVector(v));
    return true;
}

bool BulletDynamicController::SetSleepingTreshold(float linear, float angular)
{
    GetRigidBody()->setSleepingThresholds(linear, angular);
    return true;
}

void BulletDynamicController::SetDamping(float linear, float angular)
{
    GetRigidBody()->setDamping(linear, angular);
}

void BulletDynamicController::Teleport(const btTransform& t)
{
    btRigidBody* body = GetRigidBody();
    if (SameTransform(t, body->getWorldTransform()))
        return;
    body->setCenterOfMassTransform(t);
    if (!IsActive() && m_pPhysicsWorld && body->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(body);
}

void BulletDynamicController::ForceUpdateFrame(const Matrix43& m)
{
    Teleport(BulletWorld::Matrix2btTransform(m));
}

void BulletDynamicController::ForceUpdateOrientation(const Matrix33& r)
{
    btRigidBody* body = GetRigidBody();
    const btMatrix3x3 basis = BulletWorld::Matrix2btMatrix(r);
    btTransform t(basis, body->getWorldTransform().getOrigin());
    if (SameTransform(t, body->getWorldTransform()))
        return;
    body->getWorldTransform().setBasis(basis);
    btTransform interpolation = body->getInterpolationWorldTransform();
    interpolation.setBasis(basis);
    body->setInterpolationWorldTransform(interpolation);
    body->updateInertiaTensor();
    if (!IsActive() && m_pPhysicsWorld && body->getBroadphaseHandle())
        m_pPhysicsWorld->GetBulletWorld()->updateSingleAabb(body);
}

void BulletDynamicController::getWorldTransform(btTransform& out) const
{
    const Entity* owner = OwnerOf(m_pObject);
    if (owner)
        out = BulletWorld::Matrix2btTransform(owner->IGetMatrix());
    else
        out.setIdentity();
}

void BulletDynamicController::setWorldTransform(const btTransform& in)
{
    Entity* owner = OwnerOf(m_pObject);
    if (!owner)
        return;
    owner->ISetMatrix(BulletWorld::btTransform2Matrix(in));
    owner->SetFlags(TFL_UPDATE, false);
    if ((owner->GetEventMask() & EV_PHYSICSMOVE) && m_pPhysicsWorld)
        m_pPhysicsWorld->MoveBulletEntity(owner);
}

// ---------------------------------------------------------------------------
// Dynamic body about its centre of mass

Matrix43 BulletDynamicControllerNC::GetWorldTransform()
{
    return BulletWorld::btTransform2Matrix(m_pObject->getWorldTransform(), m_CenterOfMass);
}

void BulletDynamicControllerNC::SetMatrix(const Matrix43& m)
{
    m_pObject->setWorldTransform(BulletWorld::Matrix2btTransform(m, m_CenterOfMass));
}

void BulletDynamicControllerNC::ForceUpdateFrame(const Matrix43& m)
{
    Teleport(BulletWorld::Matrix2btTransform(m, m_CenterOfMass));
}

void BulletDynamicControllerNC::getWorldTransform(btTransform& out) const
{
    const Entity* owner = OwnerOf(m_pObject);
    if (owner)
        out = BulletWorld::Matrix2btTransform(owner->IGetMatrix(), m_CenterOfMass);
    else
        out.setIdentity();
}

void BulletDynamicControllerNC::setWorldTransform(const btTransform& in)
{
    Entity* owner = OwnerOf(m_pObject);
    if (!owner)
        return;
    owner->ISetMatrix(BulletWorld::btTransform2Matrix(in, m_CenterOfMass));
    owner->SetFlags(TFL_UPDATE, false);
    if ((owner->GetEventMask() & EV_PHYSICSMOVE) && m_pPhysicsWorld)
        m_pPhysicsWorld->MoveBulletEntity(owner);
}

} // namespace qlr
