// Contact events: the velocities of touching bodies before each internal
// step, and after it, for each touching pair whose entities asked for
// them, a few representative points handed to the entities and to the
// world's script event handler.
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics/qlr_bulletworld.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

constexpr int MAX_POINTS = 4;

bool Asleep(const btCollisionObject* object)
{
    const int state = object->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

Entity* OwnerOf(const btCollisionObject* object)
{
    return static_cast<Entity*>(object->getUserPointer());
}

bool WantsContacts(const Entity* entity)
{
    return (entity->GetEventMask() & EV_CONTACT) != 0;
}

// The tests a manifold passes before either callback looks at it.
bool Interesting(const btPersistentManifold* manifold)
{
    if (manifold->getNumContacts() <= 0)
        return false;
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (Asleep(a) && Asleep(b))
        return false;
    const Entity* ea = OwnerOf(a);
    const Entity* eb = OwnerOf(b);
    if (!ea || !eb)
        return false;
    return WantsContacts(ea) || WantsContacts(eb);
}

btVector3 VelocityAt(const btVector3& linear, const btVector3& angular, const btVector3& point)
{
    return linear + angular.cross(point);
}

} // namespace

const BulletWorld::ManifoldVelocities* BulletWorld::GetManifoldVelocities(const btPersistentManifold* manifold) const
{
    const auto at = m_ManifoldVelocities.find(manifold);
    return at == m_ManifoldVelocities.end() ? nullptr : &at->second;
}

PhysicsMaterial* BulletWorld::GetPointMaterial(const btCollisionObject* object, int, int index) const
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape || !m_pManager)
        return nullptr;
    // A compound's points carry the touching child's index.
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index >= 0 && index < compound->getNumChildShapes() &&
            compound->getChildShape(index)->getUserIndex() > 0)
            shape = compound->getChildShape(index);
    }
    BulletMaterialRecord* record = m_pManager->GetRecord(shape->getUserIndex());
    return record ? record->owner : nullptr;
}

void BulletWorld::RecordContactVelocities()
{
    m_BodyVelocities.clear();
    const btAlignedObjectArray<btRigidBody*>& bodies = m_pDynamicsWorld->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
        if (bodies[i]->isActive())
            m_BodyVelocities[bodies[i]] = {bodies[i]->getLinearVelocity(), bodies[i]->getAngularVelocity()};

    const int count = m_pDispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = m_pDispatcher->getManifoldByIndexInternal(i);
        if (!Interesting(manifold))
            continue;
        ManifoldVelocities& v = m_ManifoldVelocities[manifold];
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        for (int side = 0; side < 2; ++side) {
            if (const btRigidBody* body = btRigidBody::upcast(objects[side])) {
                v.angular[side] = body->getAngularVelocity();
                v.linear[side] = body->getLinearVelocity();
            } else {
                v.angular[side] = v.linear[side] = btVector3(0, 0, 0);
            }
        }
    }
}

void BulletWorld::RaiseContactEvents()
{
    // Handlers may destroy bodies; inside the step their removal waits, so
    // no manifold goes while the walk holds it.
    const int count = m_pDispatcher->getNumManifolds();
    for (int i = 0; i < count && i < m_pDispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = m_pDispatcher->getManifoldByIndexInternal(i);
        if (Interesting(manifold))
            RaiseContacts(manifold);
    }
}

void BulletWorld::RaiseContacts(btPersistentManifold* manifold)
{
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    Entity* ea = OwnerOf(a);
    Entity* eb = OwnerOf(b);
    const bool aWanted = WantsContacts(ea);
    const bool bWanted = WantsContacts(eb);

    // Point selection: a point replaces the first listed one of nearly the
    // same normal and a smaller impulse; otherwise it is listed.
    int list[MAX_POINTS];
    int listed = 0;
    const btScalar threshold = manifold->getContactProcessingThreshold();
    for (int i = 0; i < manifold->getNumContacts() && i < MAX_POINTS; ++i) {
        const btManifoldPoint& p = manifold->getContactPoint(i);
        if (p.getDistance() > threshold)
            continue;
        bool replaced = false;
        for (int j = 0; j < listed; ++j) {
            const btManifoldPoint& q = manifold->getContactPoint(list[j]);
            if (q.m_normalWorldOnB.dot(p.m_normalWorldOnB) > 0.985f && q.getAppliedImpulse() < p.getAppliedImpulse()) {
                list[j] = i;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            list[listed++] = i;
    }
    if (listed == 0)
        return;

    // The velocities before the step: the manifold's own record, or, for a
    // manifold born during the step, each body's as the step began.
    const btRigidBody* bodies[2] = {btRigidBody::upcast(a), btRigidBody::upcast(b)};
    btVector3 linearBefore[2];
    btVector3 angularBefore[2];
    const ManifoldVelocities* recorded = GetManifoldVelocities(manifold);
    for (int side = 0; side < 2; ++side) {
        if (recorded) {
            linearBefore[side] = recorded->linear[side];
            angularBefore[side] = recorded->angular[side];
            continue;
        }
        const auto at = m_BodyVelocities.find(side == 0 ? a : b);
        if (bodies[side] && at != m_BodyVelocities.end()) {
            linearBefore[side] = at->second.first;
            angularBefore[side] = at->second.second;
        } else {
            // Asleep as the step began: it did not move.
            linearBefore[side] = angularBefore[side] = btVector3(0, 0, 0);
        }
    }

    Contact& contact = g_pScript ? g_pScript->GetContact() : m_Contact;
    for (int n = 0; n < listed; ++n) {
        const btManifoldPoint& p = manifold->getContactPoint(list[n]);
        btVector3 before(0, 0, 0);
        btVector3 after(0, 0, 0);
        if (bodies[0]) {
            before -= VelocityAt(linearBefore[0], angularBefore[0], p.m_localPointA);
            after -= VelocityAt(bodies[0]->getLinearVelocity(), bodies[0]->getAngularVelocity(), p.m_localPointA);
        }
        if (bodies[1]) {
            before += VelocityAt(linearBefore[1], angularBefore[1], p.m_localPointB);
            after += VelocityAt(bodies[1]->getLinearVelocity(), bodies[1]->getAngularVelocity(), p.m_localPointB);
        }
        if (before.length2() < 0.0001f)
            continue;
        const btVector3& normal = p.m_normalWorldOnB;
        contact.m_RelVelocityBefore = btVector2Vector(before);
        contact.m_Normal = btVector2Vector(normal);
        contact.m_fNormalVelocityBefore = normal.dot(before);
        contact.m_pMaterial1 = GetPointMaterial(a, p.m_partId0, p.m_index0);
        contact.m_pMaterial2 = GetPointMaterial(b, p.m_partId1, p.m_index1);
        contact.m_iMaterialType1 = contact.m_pMaterial1 ? contact.m_pMaterial1->GetTypeIndex() : 0;
        contact.m_iMaterialType2 = contact.m_pMaterial2 ? contact.m_pMaterial2->GetTypeIndex() : 0;
        contact.m_fImpulse = p.getAppliedImpulse();
        contact.m_Position = btVector2Point(p.getPositionWorldOnA());
        contact.m_RelVelocityAfter = btVector2Vector(after);
        contact.m_fNormalVelocityAfter = normal.dot(after);

        // A handler that destroys a body leaves it without an owner: it
        // raises nothing more.
        const bool quiet = (ea->GetFlags() & TFL_DELETED) || (eb->GetFlags() & TFL_DELETED);
        if (aWanted && WantsContacts(ea) && !quiet && OwnerOf(a) && OwnerOf(b))
            ea->_ThrowEvent(eb, EV_CONTACT, &contact);
        if (bWanted) {
            std::swap(contact.m_pMaterial1, contact.m_pMaterial2);
            contact.m_Normal = contact.m_Normal * -1.0f;
            const bool still = !(ea->GetFlags() & TFL_DELETED) && !(eb->GetFlags() & TFL_DELETED);
            if (WantsContacts(eb) && still && OwnerOf(a) && OwnerOf(b))
                eb->_ThrowEvent(ea, EV_CONTACT, &contact);
        }
        if (!OwnerOf(a) || !OwnerOf(b))
            return;
    }
}

} // namespace qlr
