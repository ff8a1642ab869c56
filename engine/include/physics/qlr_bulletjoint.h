// Joints over Bullet's typed constraints. A joint is a value of one pointer:
// the constraint it stands for, owned by the physics world that made it.
// Copies share the constraint; the destructor only clears the pointer
// (BulletWorld::DestroyJoint removes and deletes the constraint).
//
// Units: pivots, frame positions and the six-degree-of-freedom linear limits
// of SetLinearLowerLimit / SetLinearUpperLimit are engine units (divided by
// 32); angles are radians, wrapped into [-pi, pi] where a setter says so;
// everything else passes unchanged.
#pragma once
#include "physicsapi/qlr_physics.h"

class btTypedConstraint;
class btHingeConstraint;
class btPoint2PointConstraint;
class btConeTwistConstraint;
class btSliderConstraint;
class btGeneric6DofConstraint;
class btGeneric6DofSpringConstraint;

namespace qlr {

class Entity;

// An angle wrapped into [-pi, pi]: the remainder of a division by 2 pi,
// moved by 2 pi when still outside.
QLR_API float WrapJointAngle(float angle);

// Any joint.
class QLR_API BulletPhysicsJoint : public PhysicsJoint {
public:
    BulletPhysicsJoint() = default;
    explicit BulletPhysicsJoint(btTypedConstraint* constraint);

    btTypedConstraint* constraint() const { return static_cast<btTypedConstraint*>(m_pJoint); }

    // The owner entity of the constraint's body A / B; null for Bullet's
    // fixed body (the world side of a single-body joint) and a null joint.
    Entity* GetEntityA() const;
    Entity* GetEntityB() const;
};

class QLR_API PhysicsHingeJoint : public BulletPhysicsJoint {
public:
    PhysicsHingeJoint() = default;
    explicit PhysicsHingeJoint(btHingeConstraint* constraint);

    btHingeConstraint* constraint() const;

    // low and high are wrapped into [-pi, pi] first.
    void SetLimit(float low, float high, float softness, float biasFactor, float relaxationFactor);
    void SetMotor(bool enable, float targetVelocity, float maxImpulse);
    // Enables the motor and drives it towards the angle over dt.
    void SetMotorTargetAngle(float targetAngle, float dt, float maxImpulse);
    // Recomputes both frames from the axis in body A.
    void SetAxis(const Vector3& axisInA);
};

class QLR_API PhysicsBallSocketJoint : public BulletPhysicsJoint {
public:
    PhysicsBallSocketJoint() = default;
    explicit PhysicsBallSocketJoint(btPoint2PointConstraint* constraint);

    btPoint2PointConstraint* constraint() const;
};

class QLR_API PhysicsConeTwistJoint : public BulletPhysicsJoint {
public:
    PhysicsConeTwistJoint() = default;
    explicit PhysicsConeTwistJoint(btConeTwistConstraint* constraint);

    btConeTwistConstraint* constraint() const;

    void SetAngularOnly(bool on);
    // 3: the twist span, 4: the second swing span, 5: the first; any other
    // index changes nothing.
    void SetLimit(int index, float value);
    void SetLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness, float biasFactor,
                  float relaxationFactor);
};

class QLR_API PhysicsSliderJoint : public BulletPhysicsJoint {
public:
    PhysicsSliderJoint() = default;
    explicit PhysicsSliderJoint(btSliderConstraint* constraint);

    btSliderConstraint* constraint() const;

    // Physics units, unscaled.
    void SetLowerLinLimit(float value);
    void SetUpperLinLimit(float value);
    // Wrapped into [-pi, pi].
    void SetLowerAngLimit(float value);
    void SetUpperAngLimit(float value);

    void SetSoftnessDirLin(float value);
    void SetRestitutionDirLin(float value);
    void SetDampingDirLin(float value);
    void SetSoftnessDirAng(float value);
    void SetRestitutionDirAng(float value);
    void SetDampingDirAng(float value);
    void SetSoftnessLimLin(float value);
    void SetRestitutionLimLin(float value);
    void SetDampingLimLin(float value);
    void SetSoftnessLimAng(float value);
    void SetRestitutionLimAng(float value);
    void SetDampingLimAng(float value);
    void SetSoftnessOrthoLin(float value);
    void SetRestitutionOrthoLin(float value);
    void SetDampingOrthoLin(float value);
    void SetSoftnessOrthoAng(float value);
    void SetRestitutionOrthoAng(float value);
    void SetDampingOrthoAng(float value);

    void SetPoweredLinMotor(bool on);
    void SetTargetLinMotorVelocity(float value);
    void SetMaxLinMotorForce(float value);
    void SetPoweredAngMotor(bool on);
    void SetTargetAngMotorVelocity(float value);
    void SetMaxAngMotorForce(float value);
};

// Axis indices 0 to 2: linear X, Y, Z; 3 to 5: angular X, Y, Z.
class QLR_API Physics6DofJoint : public BulletPhysicsJoint {
public:
    Physics6DofJoint() = default;
    explicit Physics6DofJoint(btGeneric6DofConstraint* constraint);

    btGeneric6DofConstraint* constraint() const;

    // Engine units: stored divided by 32.
    void SetLinearLowerLimit(const Vector3& limit);
    void SetLinearUpperLimit(const Vector3& limit);
    // Each component wrapped into [-pi, pi].
    void SetAngularLowerLimit(const Vector3& limit);
    void SetAngularUpperLimit(const Vector3& limit);
    // Linear axes take the values unscaled; angular ones wrapped.
    void SetLimit(int axis, float low, float high);
    // Linear: upper >= lower; angular: low <= high.
    bool IsLimited(int axis) const;
    // Both frames in the bodies' own frames (engine units).
    void SetFrames(const Matrix43& frameA, const Matrix43& frameB);
};

class QLR_API Physics6DofSpringJoint : public Physics6DofJoint {
public:
    Physics6DofSpringJoint() = default;
    explicit Physics6DofSpringJoint(btGeneric6DofSpringConstraint* constraint);

    btGeneric6DofSpringConstraint* constraint() const;

    // The spring of the axis and the axis's motor, together.
    void EnableSpring(int index, bool on);
    // A stiffness of 0 turns the spring (and its motor) off.
    void SetStiffness(int index, float stiffness);
    void SetDamping(int index, float damping);
    // Every axis rests where it stands now.
    void SetEquilibriumPoint();
    // That axis rests where it stands now.
    void SetEquilibriumPoint(int index);
    // That axis rests at the value (unscaled).
    void SetEquilibriumPoint(int index, float value);
};

} // namespace qlr
