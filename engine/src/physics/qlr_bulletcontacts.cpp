// Contact events: the velocities of touching bodies before each internal
// step, and after it, for each touching pair whose entities asked for
// them, a few representative points handed to the entities and to the
// world's script event handler.
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bulletworld.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qlr {

namespace {

constexpr int MAX_POINTS = 4;

bool Asleep(const btCollisionObject* object)
{
    const int state = object->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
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

std::ptrdiff_t BulletWorld::PoolSlot(const btPersistentManifold* manifold) const
{
    // Our dispatcher keeps the library's pool: ask it directly, not through
    // the virtual call, as this runs for every touching pair twice a step.
    const btPoolAllocator* pool =
        m_pDispatcher ? static_cast<const btCollisionDispatcher*>(m_pDispatcher)->btCollisionDispatcher::getInternalManifoldPool()
                      : nullptr;
    if (!pool || !manifold)
        return -1;
    const auto base = reinterpret_cast<std::uintptr_t>(pool->getPoolAddress());
    const auto at = reinterpret_cast<std::uintptr_t>(manifold);
    const auto size = static_cast<std::uintptr_t>(pool->getElementSize());
    if (at < base || size == 0)
        return -1;
    const std::uintptr_t offset = at - base;
    const std::uintptr_t slot = offset / size;
    if (slot * size != offset || slot >= static_cast<std::uintptr_t>(pool->getMaxCount()))
        return -1;
    return static_cast<std::ptrdiff_t>(slot);
}

const BulletWorld::ManifoldVelocities* BulletWorld::GetManifoldVelocities(const btPersistentManifold* manifold) const
{
    const std::ptrdiff_t slot = PoolSlot(manifold);
    if (slot >= 0) {
        if (static_cast<std::size_t>(slot) >= m_ManifoldSlots.size())
            return nullptr;
        const ManifoldSlot& entry = m_ManifoldSlots[static_cast<std::size_t>(slot)];
        return entry.stamp == m_iVelocityStamp ? &entry.velocities : nullptr;
    }
    if (m_ManifoldVelocities.empty())
        return nullptr;
    const auto at = m_ManifoldVelocities.find(manifold);
    return at == m_ManifoldVelocities.end() ? nullptr : &at->second;
}

void BulletWorld::ForgetManifold(const btPersistentManifold* manifold)
{
    const std::ptrdiff_t slot = PoolSlot(manifold);
    if (slot >= 0) {
        if (static_cast<std::size_t>(slot) < m_ManifoldSlots.size())
            m_ManifoldSlots[static_cast<std::size_t>(slot)].stamp = 0;
        return;
    }
    if (!m_ManifoldVelocities.empty())
        m_ManifoldVelocities.erase(manifold);
}

namespace {

// The record of the shape a wrapper stands for: a mesh triangle's own
// entry, else the first shape up the chain (triangle, compound child,
// body) that carries a number.
int WrapperRecord(const btCollisionObjectWrapper* wrap)
{
    for (const btCollisionObjectWrapper* w = wrap; w; w = w->m_parent) {
        const btCollisionShape* shape = w->getCollisionShape();
        if (const int own = RecordNumber(shape))
            return own;
        if (shape && shape->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE && w->m_parent &&
            BulletTerrainShape::Is(w->m_parent->getCollisionShape())) {
            // A terrain triangle's index is the physics type painted there.
            const auto* terrain = static_cast<const BulletTerrainShape*>(w->m_parent->getCollisionShape());
            if (const int typed = terrain->TypeRecord(static_cast<uint>(w->m_index)))
                return typed;
        }
        if (shape && shape->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE && w->m_parent) {
            const auto* mesh = dynamic_cast<const BulletMeshShape*>(w->m_parent->getCollisionShape());
            if (mesh && g_pBulletManager) {
                BulletMaterialRecord* meshOwn = g_pBulletManager->GetRecord(RecordNumber(mesh));
                if (const BulletMaterialRecord* r = mesh->GetTriangleRecord(w->m_index, meshOwn))
                    return r->number;
            }
        }
    }
    return wrap ? RecordNumber(wrap->getCollisionObject()->getCollisionShape()) : 0;
}

// Runs for every point the library adds or refreshes: the two sides'
// records give the point its friction and restitution, and their numbers
// stay with the point (never an address: the records may go first).
bool MaterialCallback(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    const int first = WrapperRecord(wrap0);
    const int second = WrapperRecord(wrap1);
    point.m_userPersistentData = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(first)) |
                                                         (static_cast<uintptr_t>(static_cast<uint32_t>(second)) << 32));
    const BulletMaterialRecord* a = g_pBulletManager ? g_pBulletManager->GetRecord(first) : nullptr;
    const BulletMaterialRecord* b = g_pBulletManager ? g_pBulletManager->GetRecord(second) : nullptr;
    // Without both records the library's own combination of the bodies'
    // friction and restitution stands.
    if (a && b)
        CombineMaterialRecords(a, b, point.m_combinedFriction, point.m_combinedRestitution);
    return true;
}

} // namespace

static_assert(sizeof(uintptr_t) >= 8, "a point keeps two 32-bit record numbers");

void BulletWorld::InstallMaterialCallback()
{
    gContactAddedCallback = MaterialCallback;
    gContactDestroyedCallback = nullptr;
}

int BulletWorld::GetPointRecord(const btManifoldPoint& point, int side)
{
    const auto packed = reinterpret_cast<uintptr_t>(point.m_userPersistentData);
    return static_cast<int>(static_cast<uint32_t>(side == 0 ? packed : packed >> 32));
}

PhysicsMaterial* BulletWorld::GetPointMaterial(const btManifoldPoint& point, int side) const
{
    if (!m_pManager)
        return nullptr;
    BulletMaterialRecord* record = m_pManager->GetRecord(GetPointRecord(point, side));
    return record ? record->owner : nullptr;
}

void BulletWorld::RecordContactVelocities()
{
    // Only this step's records count: a manifold passed over now must not
    // find the velocities of an earlier step.
    if (!m_ManifoldVelocities.empty())
        m_ManifoldVelocities.clear();
    // A new stamp voids every slot at once.
    if (++m_iVelocityStamp == 0) {
        for (ManifoldSlot& entry : m_ManifoldSlots)
            entry.stamp = 0;
        m_iVelocityStamp = 1;
    }
    m_BodyVelocities.clear();
    m_bBodyVelocitiesSorted = false;
    const btAlignedObjectArray<btRigidBody*>& bodies = m_pDynamicsWorld->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
        if (bodies[i]->isActive())
            m_BodyVelocities.push_back({bodies[i], bodies[i]->getLinearVelocity(), bodies[i]->getAngularVelocity()});

    const int count = m_pDispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = m_pDispatcher->getManifoldByIndexInternal(i);
        if (!Interesting(manifold))
            continue;
        ManifoldVelocities* record;
        const std::ptrdiff_t slot = PoolSlot(manifold);
        if (slot >= 0) {
            if (static_cast<std::size_t>(slot) >= m_ManifoldSlots.size())
                m_ManifoldSlots.resize(static_cast<std::size_t>(slot) + 1);
            ManifoldSlot& entry = m_ManifoldSlots[static_cast<std::size_t>(slot)];
            entry.stamp = m_iVelocityStamp;
            record = &entry.velocities;
        } else {
            record = &m_ManifoldVelocities[manifold];
        }
        ManifoldVelocities& v = *record;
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

const BulletWorld::BodyVelocities* BulletWorld::FindBodyVelocities(const btCollisionObject* body)
{
    const auto before = [](const BodyVelocities& entry, const btCollisionObject* key) {
        return reinterpret_cast<uintptr_t>(entry.body) < reinterpret_cast<uintptr_t>(key);
    };
    if (!m_bBodyVelocitiesSorted) {
        std::sort(m_BodyVelocities.begin(), m_BodyVelocities.end(),
                  [&](const BodyVelocities& x, const BodyVelocities& y) { return before(x, y.body); });
        m_bBodyVelocitiesSorted = true;
    }
    const auto at = std::lower_bound(m_BodyVelocities.begin(), m_BodyVelocities.end(), body, before);
    return at != m_BodyVelocities.end() && at->body == body ? &*at : nullptr;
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
        const BodyVelocities* at = bodies[side] ? FindBodyVelocities(side == 0 ? a : b) : nullptr;
        if (at) {
            linearBefore[side] = at->linear;
            angularBefore[side] = at->angular;
        } else {
            // Asleep as the step began: it did not move.
            linearBefore[side] = angularBefore[side] = btVector3(0, 0, 0);
        }
    }

    // A handler that destroys a body leaves it without an owner and its
    // entity marked deleted: the pair raises nothing more.
    const auto alive = [&] {
        return OwnerOf(a) && OwnerOf(b) && !(ea->GetFlags() & TFL_DELETED) && !(eb->GetFlags() & TFL_DELETED);
    };
    Contact& contact = g_pScript ? g_pScript->GetContact() : m_Contact;
    for (int n = 0; n < listed; ++n) {
        const btManifoldPoint& p = manifold->getContactPoint(list[n]);
        btVector3 before(0, 0, 0);
        if (bodies[0])
            before -= VelocityAt(linearBefore[0], angularBefore[0], p.m_localPointA);
        if (bodies[1])
            before += VelocityAt(linearBefore[1], angularBefore[1], p.m_localPointB);
        if (before.length2() < 0.0001f)
            continue;
        btVector3 after(0, 0, 0);
        if (bodies[0])
            after -= VelocityAt(bodies[0]->getLinearVelocity(), bodies[0]->getAngularVelocity(), p.m_localPointA);
        if (bodies[1])
            after += VelocityAt(bodies[1]->getLinearVelocity(), bodies[1]->getAngularVelocity(), p.m_localPointB);
        const btVector3& normal = p.m_normalWorldOnB;
        contact.m_RelVelocityBefore = btVector2Vector(before);
        contact.m_Normal = btVector2Vector(normal);
        contact.m_fNormalVelocityBefore = normal.dot(before);
        contact.m_pMaterial1 = GetPointMaterial(p, 0);
        contact.m_pMaterial2 = GetPointMaterial(p, 1);
        contact.m_iMaterialType1 = contact.m_pMaterial1 ? contact.m_pMaterial1->GetTypeIndex() : 0;
        contact.m_iMaterialType2 = contact.m_pMaterial2 ? contact.m_pMaterial2->GetTypeIndex() : 0;
        contact.m_fImpulse = p.getAppliedImpulse();
        contact.m_Position = btVector2Point(p.getPositionWorldOnA());
        contact.m_RelVelocityAfter = btVector2Vector(after);
        contact.m_fNormalVelocityAfter = normal.dot(after);

        if (aWanted && WantsContacts(ea) && alive())
            ea->_ThrowEvent(eb, EV_CONTACT, &contact);
        if (bWanted) {
            std::swap(contact.m_pMaterial1, contact.m_pMaterial2);
            contact.m_Normal = contact.m_Normal * -1.0f;
            if (WantsContacts(eb) && alive())
                eb->_ThrowEvent(ea, EV_CONTACT, &contact);
        }
        if (!alive())
            return;
    }
}

} // namespace qlr
