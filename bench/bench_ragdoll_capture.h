// The bodies and cone-twist joints of a ragdoll made once, read off it so
// that a benchmark's bare-Bullet peer can build the same figure in its own
// world: each bone's shape, mass, transform (as made, so relative to the
// placement of the entity that carried the ragdoll) and body-to-node matrix,
// and each joint's bodies, frames and limits.
#pragma once
#include <btBulletDynamicsCommon.h>
#include <cstddef>
#include <vector>

#include "bench_bare_bullet.h"
#include "physics/qlr_bulletragdoll.h"

namespace benchscene {

class RagdollCapture {
public:
    struct Body {
        bool capsule;
        float radius;
        float halfHeight;
        float mass;
        btTransform local;
        qlr::Matrix43 bodyToNode;
    };
    struct Joint {
        int a, b; // bone indices; -1 when the body is not one of the bones
        btTransform frameA, frameB;
        float swing1, swing2, twist;
    };

    // Reads the ragdoll; a null ragdoll gives no bodies and no joints.
    explicit RagdollCapture(qlr::BulletRagdollController* ragdoll)
    {
        for (unsigned i = 0; ragdoll && i < ragdoll->GetNumBones(); ++i) {
            qlr::BulletBoneController* bone = ragdoll->GetBone(i);
            const btCollisionShape* shape = bone->GetCollisionObject()->getCollisionShape();
            Body b;
            b.capsule = shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
            b.radius = b.capsule ? static_cast<const btCapsuleShape*>(shape)->getRadius()
                                 : static_cast<const btSphereShape*>(shape)->getRadius();
            b.halfHeight = b.capsule ? static_cast<const btCapsuleShape*>(shape)->getHalfHeight() : 0.0f;
            b.mass = bone->GetMass();
            b.local = bone->GetRigidBody()->getWorldTransform();
            b.bodyToNode = bone->GetBodyToNode();
            bodies.push_back(b);
        }
        for (unsigned j = 0; ragdoll && j < ragdoll->GetNumJoints(); ++j) {
            auto* cone = static_cast<btConeTwistConstraint*>(ragdoll->GetJoint(j).constraint());
            Joint spec;
            spec.a = spec.b = -1;
            for (unsigned i = 0; i < ragdoll->GetNumBones(); ++i) {
                if (&cone->getRigidBodyA() == ragdoll->GetBone(i)->GetRigidBody())
                    spec.a = static_cast<int>(i);
                if (&cone->getRigidBodyB() == ragdoll->GetBone(i)->GetRigidBody())
                    spec.b = static_cast<int>(i);
            }
            spec.frameA = cone->getAFrame();
            spec.frameB = cone->getBFrame();
            spec.swing1 = cone->getSwingSpan1();
            spec.swing2 = cone->getSwingSpan2();
            spec.twist = cone->getTwistSpan();
            joints.push_back(spec);
        }
    }

    // Adds body i to the bare world with the given motion state (which the
    // body then owns), damped and put to sleep as the ragdoll's bones are.
    btRigidBody* AddBody(BareBulletWorld& bare, size_t i, btMotionState* motion) const
    {
        const Body& b = bodies[i];
        btCollisionShape* shape =
            bare.Own(b.capsule ? static_cast<btCollisionShape*>(new btCapsuleShapeZ(b.radius, 2 * b.halfHeight))
                               : new btSphereShape(b.radius));
        btVector3 inertia;
        shape->calculateLocalInertia(b.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, motion, shape, inertia);
        info.m_linearDamping = 0.3f;
        info.m_angularDamping = 0.6f;
        info.m_linearSleepingThreshold = 0.9f;
        info.m_angularSleepingThreshold = 1.1f;
        return bare.AddBody(info);
    }

    // Joins one figure's bodies, bone i being figure[i], with the ragdoll's
    // cone-twist joints (a joint to a body outside the bones is left out).
    void AddJoints(BareBulletWorld& bare, btRigidBody* const* figure) const
    {
        for (const Joint& j : joints) {
            if (j.a < 0 || j.b < 0)
                continue;
            auto* cone = new btConeTwistConstraint(*figure[j.a], *figure[j.b], j.frameA, j.frameB);
            cone->setLimit(j.swing1, j.swing2, j.twist, 0.5f, 0.3f, 1.0f);
            bare.AddConstraint(cone, true);
        }
    }

    std::vector<Body> bodies;
    std::vector<Joint> joints;
};

} // namespace benchscene
