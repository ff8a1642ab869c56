// The physics dumps in the log: awake bodies and the strongest contacts.
#include <cstdio>

#include "core/qlr_logseam.h"
#include "physics/qlr_bulletworld.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

constexpr float VELOCITY_WARNING = 50.0f;

bool Inactive(const btCollisionObject* object)
{
    const int state = object->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

} // namespace

void BulletWorld::ReportBody(const btCollisionObject* object)
{
    const Entity* owner = OwnerOf(object);
    const btRigidBody* body = btRigidBody::upcast(object);
    const char* className = owner && owner->GetClass() ? owner->GetClass()->GetName() : nullptr;
    const char* name = owner ? owner->GetName() : nullptr;
    const VObject* visual = owner ? owner->GetVObject() : nullptr;
    const char* visualName = visual ? const_cast<VObject*>(visual)->GetName().cstr() : nullptr;
    const Vector3 at = owner ? owner->IGetMatrix().m[3] : Vector3(0.0f, 0.0f, 0.0f);
    char line[1024];
    int n = std::snprintf(line, sizeof line, "%s %s '%s' name '%s' object '%s' at <%f %f %f>",
                          Inactive(object) ? "Inactive" : "Active", body ? "RigidBody" : "CollisionObject",
                          className ? className : "", name ? name : "", visualName ? visualName : "", at.x, at.y,
                          at.z);
    if (body && n > 0 && n < static_cast<int>(sizeof line)) {
        const btVector3& v = body->getLinearVelocity();
        const btVector3& w = body->getAngularVelocity();
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                           " Linear <%f %f %f> Angular <%f %f %f>%s%s", v.x(), v.y(), v.z(), w.x(), w.y(), w.z(),
                           v.length() > VELOCITY_WARNING ? " WARNING: Linear velocity too high!" : "",
                           w.length() > VELOCITY_WARNING ? " WARNING: Angular velocity too high!" : "");
    }
    LogSeamText(0, line);
}

void BulletWorld::DumpActiveBodies()
{
    int total = 0;
    const btAlignedObjectArray<btRigidBody*>& bodies = m_pDynamicsWorld->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody* body = bodies[i];
        if (Inactive(body) || !OwnerOf(body))
            continue;
        ReportBody(body);
        ++total;
    }
    LogSeamF(0, "Total %d objects", total);
}

void BulletWorld::DumpActiveContacts()
{
    int total = 0;
    const int count = m_pDispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = m_pDispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (manifold->getNumContacts() <= 0 || (Inactive(a) && Inactive(b)) || !OwnerOf(a) || !OwnerOf(b))
            continue;
        int strongest = -1;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > manifold->getContactProcessingThreshold())
                continue;
            if (strongest < 0 ||
                point.getAppliedImpulse() > manifold->getContactPoint(strongest).getAppliedImpulse())
                strongest = p;
        }
        if (strongest < 0)
            continue;
        LogSeamF(0, "AppliedImpulse %f", static_cast<double>(manifold->getContactPoint(strongest).getAppliedImpulse()));
        LogSeamText(0, "Body A:");
        ReportBody(a);
        LogSeamText(0, "Body B:");
        ReportBody(b);
        ++total;
    }
    LogSeamF(0, "Total %d contacts", total);
}

} // namespace qlr
