// Joints: the world's joint makers over Bullet's constraints, their
// destruction, and the setters of the typed joint handles.
#include "physics/qlr_bulletjoint.h"

#include <cmath>

#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletworld.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>

namespace qlr {

namespace {

constexpr float HALF_TURN = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;
// The size of a joint's frames in the debug view.
constexpr float DEBUG_DRAW_SIZE = 0.1f;

bool IsAxis(int axis)
{
    return axis >= 0 && axis < 6;
}

// The body of a dynamic-body controller; null for any other controller.
btRigidBody* DynamicBody(PhysicsController* controller)
{
    BulletDynamicController* dynamic = BulletDynamicController::SafeCast(controller);
    return dynamic ? dynamic->GetRigidBody() : nullptr;
}

btTransform FrameOf(const Matrix43& m)
{
    return BulletWorld::Matrix2btTransform(m);
}

// The frame in the fixed world that matches a frame of body A as it stands.
btTransform WorldFrame(const btRigidBody* a, const btTransform& frameA)
{
    return a->getCenterOfMassTransform() * frameA;
}

} // namespace

float WrapJointAngle(float angle)
{
    angle = std::fmod(angle, TWO_PI);
    if (angle < -HALF_TURN)
        return angle + TWO_PI;
    if (angle > HALF_TURN)
        return angle - TWO_PI;
    return angle;
}

// ---------------------------------------------------------------------------
// The world's joints

void BulletWorld::AddJoint(btTypedConstraint* constraint, bool disableCollisions)
{
    m_pDynamicsWorld->addConstraint(constraint, disableCollisions);
    constraint->setDbgDrawSize(DEBUG_DRAW_SIZE);
    m_Joints.Insert(constraint);
}

PhysicsHingeJoint BulletWorld::CreateHingeJoint(PhysicsController* a, PhysicsController* b, const Vector3& pivotA,
                                                const Vector3& axisA, const Vector3& pivotB, const Vector3& axisB,
                                                bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return PhysicsHingeJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btVector3 pa = Point2btVector(pivotA);
    const btVector3 xa = Vector2btVector(axisA);
    btHingeConstraint* hinge = nullptr;
    if (bodyB) {
        hinge = new btHingeConstraint(*bodyA, *bodyB, pa, Point2btVector(pivotB), xa, Vector2btVector(axisB));
    } else {
        const btTransform& t = bodyA->getCenterOfMassTransform();
        hinge = new btHingeConstraint(*bodyA, btTypedConstraint::getFixedBody(), pa, t * pa, xa, t.getBasis() * xa);
    }
    AddJoint(hinge, disableCollisions);
    return PhysicsHingeJoint(hinge);
}

PhysicsHingeJoint BulletWorld::CreateHingeJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                                const Matrix43& frameB, bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return PhysicsHingeJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btHingeConstraint* hinge = nullptr;
    if (bodyB)
        hinge = new btHingeConstraint(*bodyA, *bodyB, fa, FrameOf(frameB));
    else
        hinge = new btHingeConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa));
    AddJoint(hinge, disableCollisions);
    return PhysicsHingeJoint(hinge);
}

PhysicsBallSocketJoint BulletWorld::CreateBallSocketJoint(PhysicsController* a, PhysicsController* b,
                                                          const Vector3& pivotA, const Vector3& pivotB,
                                                          bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return PhysicsBallSocketJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btVector3 pa = Point2btVector(pivotA);
    btPoint2PointConstraint* ball = nullptr;
    if (bodyB)
        ball = new btPoint2PointConstraint(*bodyA, *bodyB, pa, Point2btVector(pivotB));
    else
        ball = new btPoint2PointConstraint(*bodyA, btTypedConstraint::getFixedBody(), pa,
                                           bodyA->getCenterOfMassTransform() * pa);
    AddJoint(ball, disableCollisions);
    return PhysicsBallSocketJoint(ball);
}

namespace {

// A six-degree-of-freedom constraint held rigid: all six limits zero.
void MakeRigid(btGeneric6DofConstraint* constraint)
{
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    constraint->setLinearLowerLimit(zero);
    constraint->setLinearUpperLimit(zero);
    constraint->setAngularLowerLimit(zero);
    constraint->setAngularUpperLimit(zero);
}

} // namespace

BulletPhysicsJoint BulletWorld::CreateFixedJoint(PhysicsController* a, PhysicsController* b, const Vector3& pivotA,
                                                 const Vector3& pivotB, bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return BulletPhysicsJoint();
    btRigidBody* bodyB = DynamicBody(b);
    btTransform fa;
    fa.setIdentity();
    fa.setOrigin(Point2btVector(pivotA));
    btGeneric6DofConstraint* fixed = nullptr;
    if (bodyB) {
        // Frame B turns B's axes onto A's as the two bodies stand now, so
        // that the joint holds their present relative orientation.
        const btMatrix3x3& ra = bodyA->getCenterOfMassTransform().getBasis();
        const btMatrix3x3& rb = bodyB->getCenterOfMassTransform().getBasis();
        const btTransform fb(rb.transposeTimes(ra), Point2btVector(pivotB));
        fixed = new btGeneric6DofConstraint(*bodyA, *bodyB, fa, fb, true);
    } else {
        fixed = new btGeneric6DofConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa),
                                            true);
    }
    MakeRigid(fixed);
    AddJoint(fixed, disableCollisions);
    return BulletPhysicsJoint(fixed);
}

BulletPhysicsJoint BulletWorld::CreateFixedJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                                 const Matrix43& frameB, bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return BulletPhysicsJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btGeneric6DofConstraint* fixed = nullptr;
    if (bodyB)
        fixed = new btGeneric6DofConstraint(*bodyA, *bodyB, fa, FrameOf(frameB), false);
    else
        fixed = new btGeneric6DofConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa),
                                            false);
    MakeRigid(fixed);
    AddJoint(fixed, disableCollisions);
    return BulletPhysicsJoint(fixed);
}

PhysicsConeTwistJoint BulletWorld::CreateConeTwistJoint(PhysicsController* a, PhysicsController* b,
                                                        const Matrix43& frameA, const Matrix43& frameB,
                                                        bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return PhysicsConeTwistJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btConeTwistConstraint* cone = nullptr;
    if (bodyB)
        cone = new btConeTwistConstraint(*bodyA, *bodyB, fa, FrameOf(frameB));
    else
        cone = new btConeTwistConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa));
    AddJoint(cone, disableCollisions);
    return PhysicsConeTwistJoint(cone);
}

PhysicsSliderJoint BulletWorld::CreateSliderJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                                  const Matrix43& frameB, bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return PhysicsSliderJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btSliderConstraint* slider = nullptr;
    if (bodyB)
        slider = new btSliderConstraint(*bodyA, *bodyB, fa, FrameOf(frameB), true);
    else
        slider = new btSliderConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa), true);
    AddJoint(slider, disableCollisions);
    return PhysicsSliderJoint(slider);
}

Physics6DofJoint BulletWorld::Create6DOFJoint(PhysicsController* a, PhysicsController* b, const Matrix43& frameA,
                                              const Matrix43& frameB, bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return Physics6DofJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btGeneric6DofConstraint* joint = nullptr;
    if (bodyB)
        joint = new btGeneric6DofConstraint(*bodyA, *bodyB, fa, FrameOf(frameB), true);
    else
        joint = new btGeneric6DofConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa, WorldFrame(bodyA, fa),
                                            true);
    AddJoint(joint, disableCollisions);
    return Physics6DofJoint(joint);
}

Physics6DofSpringJoint BulletWorld::Create6DOFSpringJoint(PhysicsController* a, PhysicsController* b,
                                                          const Matrix43& frameA, const Matrix43& frameB,
                                                          bool disableCollisions)
{
    btRigidBody* bodyA = DynamicBody(a);
    if (!bodyA)
        return Physics6DofSpringJoint();
    btRigidBody* bodyB = DynamicBody(b);
    const btTransform fa = FrameOf(frameA);
    btGeneric6DofSpringConstraint* spring = nullptr;
    if (bodyB)
        spring = new btGeneric6DofSpringConstraint(*bodyA, *bodyB, fa, FrameOf(frameB), true);
    else
        spring = new btGeneric6DofSpringConstraint(*bodyA, btTypedConstraint::getFixedBody(), fa,
                                                   WorldFrame(bodyA, fa), true);
    AddJoint(spring, disableCollisions);
    spring->setEquilibriumPoint();
    return Physics6DofSpringJoint(spring);
}

bool BulletWorld::IsJoint(const PhysicsJoint& joint) const
{
    return !joint.IsNull() && m_Joints.Find(static_cast<btTypedConstraint*>(joint.GetJoint())) >= 0;
}

void BulletWorld::DestroyJoint(PhysicsJoint joint)
{
    // Only joints this world still holds: a handle whose joint went with
    // one of its bodies (or an earlier DestroyJoint) names nothing.
    auto* constraint = static_cast<btTypedConstraint*>(joint.GetJoint());
    const int at = constraint ? m_Joints.Find(constraint) : -1;
    if (at < 0)
        return;
    m_Joints.RemoveAt(static_cast<uint>(at));
    m_pDynamicsWorld->removeConstraint(constraint);
    delete constraint;
}

void BulletWorld::DestroyJointsOf(const btRigidBody* body)
{
    if (!body || m_Joints.Count() == 0)
        return;
    // From the back of the dynamics world's list, so that the joints that
    // stay keep an order that depends on that list alone.
    for (int i = m_pDynamicsWorld->getNumConstraints() - 1; i >= 0; --i) {
        btTypedConstraint* constraint = m_pDynamicsWorld->getConstraint(i);
        if (&constraint->getRigidBodyA() == body || &constraint->getRigidBodyB() == body)
            DestroyJoint(PhysicsJoint(constraint));
    }
}

void BulletWorld::DestroyAllJoints()
{
    for (int i = m_pDynamicsWorld->getNumConstraints() - 1; i >= 0; --i)
        DestroyJoint(PhysicsJoint(m_pDynamicsWorld->getConstraint(i)));
}

// ---------------------------------------------------------------------------
// Any joint

BulletPhysicsJoint::BulletPhysicsJoint(btTypedConstraint* constraint) : PhysicsJoint(constraint) {}

Entity* BulletPhysicsJoint::GetEntityA() const
{
    return constraint() ? OwnerOf(&constraint()->getRigidBodyA()) : nullptr;
}

Entity* BulletPhysicsJoint::GetEntityB() const
{
    return constraint() ? OwnerOf(&constraint()->getRigidBodyB()) : nullptr;
}

// ---------------------------------------------------------------------------
// Hinge

PhysicsHingeJoint::PhysicsHingeJoint(btHingeConstraint* constraint) : BulletPhysicsJoint(constraint) {}

btHingeConstraint* PhysicsHingeJoint::constraint() const
{
    return static_cast<btHingeConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

void PhysicsHingeJoint::SetLimit(float low, float high, float softness, float biasFactor, float relaxationFactor)
{
    if (btHingeConstraint* c = constraint())
        c->setLimit(WrapJointAngle(low), WrapJointAngle(high), softness, biasFactor, relaxationFactor);
}

void PhysicsHingeJoint::SetMotor(bool enable, float targetVelocity, float maxImpulse)
{
    if (btHingeConstraint* c = constraint())
        c->enableAngularMotor(enable, targetVelocity, maxImpulse);
}

void PhysicsHingeJoint::SetMotorTargetAngle(float targetAngle, float dt, float maxImpulse)
{
    btHingeConstraint* c = constraint();
    if (!c)
        return;
    c->enableMotor(true);
    c->setMaxMotorImpulse(maxImpulse);
    c->setMotorTarget(targetAngle, dt);
}

void PhysicsHingeJoint::SetAxis(const Vector3& axisInA)
{
    btVector3 axis = BulletWorld::Vector2btVector(axisInA);
    if (btHingeConstraint* c = constraint())
        c->setAxis(axis);
}

// ---------------------------------------------------------------------------
// Ball socket

PhysicsBallSocketJoint::PhysicsBallSocketJoint(btPoint2PointConstraint* constraint) : BulletPhysicsJoint(constraint)
{
}

btPoint2PointConstraint* PhysicsBallSocketJoint::constraint() const
{
    return static_cast<btPoint2PointConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

// ---------------------------------------------------------------------------
// Cone twist

PhysicsConeTwistJoint::PhysicsConeTwistJoint(btConeTwistConstraint* constraint) : BulletPhysicsJoint(constraint) {}

btConeTwistConstraint* PhysicsConeTwistJoint::constraint() const
{
    return static_cast<btConeTwistConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

void PhysicsConeTwistJoint::SetAngularOnly(bool on)
{
    if (btConeTwistConstraint* c = constraint())
        c->setAngularOnly(on);
}

void PhysicsConeTwistJoint::SetLimit(int index, float value)
{
    if (btConeTwistConstraint* c = constraint())
        c->setLimit(index, value);
}

void PhysicsConeTwistJoint::SetLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                                     float biasFactor, float relaxationFactor)
{
    if (btConeTwistConstraint* c = constraint())
        c->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor);
}

// ---------------------------------------------------------------------------
// Slider

PhysicsSliderJoint::PhysicsSliderJoint(btSliderConstraint* constraint) : BulletPhysicsJoint(constraint) {}

btSliderConstraint* PhysicsSliderJoint::constraint() const
{
    return static_cast<btSliderConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

#define QLR_SLIDER_SETTER(Name, library, type)                                                                     \
    void PhysicsSliderJoint::Name(type value)                                                                      \
    {                                                                                                              \
        if (btSliderConstraint* c = constraint())                                                                  \
            c->library(value);                                                                                     \
    }

QLR_SLIDER_SETTER(SetLowerLinLimit, setLowerLinLimit, float)
QLR_SLIDER_SETTER(SetUpperLinLimit, setUpperLinLimit, float)
QLR_SLIDER_SETTER(SetSoftnessDirLin, setSoftnessDirLin, float)
QLR_SLIDER_SETTER(SetRestitutionDirLin, setRestitutionDirLin, float)
QLR_SLIDER_SETTER(SetDampingDirLin, setDampingDirLin, float)
QLR_SLIDER_SETTER(SetSoftnessDirAng, setSoftnessDirAng, float)
QLR_SLIDER_SETTER(SetRestitutionDirAng, setRestitutionDirAng, float)
QLR_SLIDER_SETTER(SetDampingDirAng, setDampingDirAng, float)
QLR_SLIDER_SETTER(SetSoftnessLimLin, setSoftnessLimLin, float)
QLR_SLIDER_SETTER(SetRestitutionLimLin, setRestitutionLimLin, float)
QLR_SLIDER_SETTER(SetDampingLimLin, setDampingLimLin, float)
QLR_SLIDER_SETTER(SetSoftnessLimAng, setSoftnessLimAng, float)
QLR_SLIDER_SETTER(SetRestitutionLimAng, setRestitutionLimAng, float)
QLR_SLIDER_SETTER(SetDampingLimAng, setDampingLimAng, float)
QLR_SLIDER_SETTER(SetSoftnessOrthoLin, setSoftnessOrthoLin, float)
QLR_SLIDER_SETTER(SetRestitutionOrthoLin, setRestitutionOrthoLin, float)
QLR_SLIDER_SETTER(SetDampingOrthoLin, setDampingOrthoLin, float)
QLR_SLIDER_SETTER(SetSoftnessOrthoAng, setSoftnessOrthoAng, float)
QLR_SLIDER_SETTER(SetRestitutionOrthoAng, setRestitutionOrthoAng, float)
QLR_SLIDER_SETTER(SetDampingOrthoAng, setDampingOrthoAng, float)
QLR_SLIDER_SETTER(SetPoweredLinMotor, setPoweredLinMotor, bool)
QLR_SLIDER_SETTER(SetTargetLinMotorVelocity, setTargetLinMotorVelocity, float)
QLR_SLIDER_SETTER(SetMaxLinMotorForce, setMaxLinMotorForce, float)
QLR_SLIDER_SETTER(SetPoweredAngMotor, setPoweredAngMotor, bool)
QLR_SLIDER_SETTER(SetTargetAngMotorVelocity, setTargetAngMotorVelocity, float)
QLR_SLIDER_SETTER(SetMaxAngMotorForce, setMaxAngMotorForce, float)

#undef QLR_SLIDER_SETTER

void PhysicsSliderJoint::SetLowerAngLimit(float value)
{
    if (btSliderConstraint* c = constraint())
        c->setLowerAngLimit(WrapJointAngle(value));
}

void PhysicsSliderJoint::SetUpperAngLimit(float value)
{
    if (btSliderConstraint* c = constraint())
        c->setUpperAngLimit(WrapJointAngle(value));
}

// ---------------------------------------------------------------------------
// Six degrees of freedom

Physics6DofJoint::Physics6DofJoint(btGeneric6DofConstraint* constraint) : BulletPhysicsJoint(constraint) {}

btGeneric6DofConstraint* Physics6DofJoint::constraint() const
{
    return static_cast<btGeneric6DofConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

void Physics6DofJoint::SetLinearLowerLimit(const Vector3& limit)
{
    if (btGeneric6DofConstraint* c = constraint())
        c->setLinearLowerLimit(BulletWorld::Point2btVector(limit));
}

void Physics6DofJoint::SetLinearUpperLimit(const Vector3& limit)
{
    if (btGeneric6DofConstraint* c = constraint())
        c->setLinearUpperLimit(BulletWorld::Point2btVector(limit));
}

void Physics6DofJoint::SetAngularLowerLimit(const Vector3& limit)
{
    if (btGeneric6DofConstraint* c = constraint())
        c->setAngularLowerLimit(
            btVector3(WrapJointAngle(limit.x), WrapJointAngle(limit.y), WrapJointAngle(limit.z)));
}

void Physics6DofJoint::SetAngularUpperLimit(const Vector3& limit)
{
    if (btGeneric6DofConstraint* c = constraint())
        c->setAngularUpperLimit(
            btVector3(WrapJointAngle(limit.x), WrapJointAngle(limit.y), WrapJointAngle(limit.z)));
}

void Physics6DofJoint::SetLimit(int axis, float low, float high)
{
    btGeneric6DofConstraint* c = constraint();
    if (!c || !IsAxis(axis))
        return;
    if (axis < 3)
        c->setLimit(axis, low, high);
    else
        c->setLimit(axis, WrapJointAngle(low), WrapJointAngle(high));
}

bool Physics6DofJoint::IsLimited(int axis) const
{
    const btGeneric6DofConstraint* c = constraint();
    return c && IsAxis(axis) && c->isLimited(axis);
}

void Physics6DofJoint::SetFrames(const Matrix43& frameA, const Matrix43& frameB)
{
    if (btGeneric6DofConstraint* c = constraint())
        c->setFrames(FrameOf(frameA), FrameOf(frameB));
}

// ---------------------------------------------------------------------------
// Six degrees of freedom with springs

Physics6DofSpringJoint::Physics6DofSpringJoint(btGeneric6DofSpringConstraint* constraint) : Physics6DofJoint(constraint)
{
}

btGeneric6DofSpringConstraint* Physics6DofSpringJoint::constraint() const
{
    return static_cast<btGeneric6DofSpringConstraint*>(static_cast<btTypedConstraint*>(m_pJoint));
}

void Physics6DofSpringJoint::EnableSpring(int index, bool on)
{
    // Bullet's enableSpring sets the axis's motor flag with the spring's.
    btGeneric6DofSpringConstraint* c = constraint();
    if (c && IsAxis(index))
        c->enableSpring(index, on);
}

void Physics6DofSpringJoint::SetStiffness(int index, float stiffness)
{
    btGeneric6DofSpringConstraint* c = constraint();
    if (!c || !IsAxis(index))
        return;
    EnableSpring(index, stiffness != 0.0f);
    c->setStiffness(index, stiffness);
}

void Physics6DofSpringJoint::SetDamping(int index, float damping)
{
    btGeneric6DofSpringConstraint* c = constraint();
    if (c && IsAxis(index))
        c->setDamping(index, damping);
}

void Physics6DofSpringJoint::SetEquilibriumPoint()
{
    if (btGeneric6DofSpringConstraint* c = constraint())
        c->setEquilibriumPoint();
}

void Physics6DofSpringJoint::SetEquilibriumPoint(int index)
{
    btGeneric6DofSpringConstraint* c = constraint();
    if (c && IsAxis(index))
        c->setEquilibriumPoint(index);
}

void Physics6DofSpringJoint::SetEquilibriumPoint(int index, float value)
{
    btGeneric6DofSpringConstraint* c = constraint();
    if (c && IsAxis(index))
        c->setEquilibriumPoint(index, value);
}

} // namespace qlr
