// Joints: the world's makers (two bodies, and one body tied to the fixed
// world), destruction with the joint or with one of its bodies, and the
// setters of every joint kind as they reach Bullet's constraints.
#include "physics_fixture.h"

#include <cmath>
#include <functional>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>

namespace qlr_test {
namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;

class JointTest : public PhysicsWorldTest {
protected:
    // A dynamic 32-unit box at a place, turned by a basis (rows = axes).
    BulletDynamicController* Box(const char* name, const Vector3& at, const Matrix33& turn = Matrix33::Identity())
    {
        PhysEntity* e = New(name, at);
        Matrix43 m(true);
        for (int i = 0; i < 3; ++i)
            m.m[i] = turn.m[i];
        m.m[3] = at;
        e->ISetMatrix(m);
        return DynamicBox(e, Vector3(32, 32, 32), 1);
    }
    static Matrix33 AboutX(float angle)
    {
        Matrix33 m = Matrix33::Identity();
        m.m[1] = Vector3(0, std::cos(angle), std::sin(angle));
        m.m[2] = Vector3(0, -std::sin(angle), std::cos(angle));
        return m;
    }
    static Matrix33 AboutZ(float angle)
    {
        Matrix33 m = Matrix33::Identity();
        m.m[0] = Vector3(std::cos(angle), std::sin(angle), 0);
        m.m[1] = Vector3(-std::sin(angle), std::cos(angle), 0);
        return m;
    }
    static Matrix43 At(const Vector3& p)
    {
        Matrix43 m(true);
        m.m[3] = p;
        return m;
    }
    btDiscreteDynamicsWorld* Dynamics() { return physics->GetBulletWorld(); }
};

void ExpectBasisNear(const btMatrix3x3& a, const btMatrix3x3& b, float tolerance, const char* what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// Every kind of joint, made by one form of the world's makers.
struct Maker {
    const char* kind;
    std::function<BulletPhysicsJoint(BulletWorld*, PhysicsController*, PhysicsController*)> make;
};

std::vector<Maker> Makers()
{
    const Vector3 zero(0, 0, 0);
    const Vector3 axis(0, 1, 0);
    const Matrix43 frame(true);
    return {
        {"hinge (pivots)",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateHingeJoint(a, b, zero, axis, zero, axis, true);
         }},
        {"hinge (frames)",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateHingeJoint(a, b, frame, frame, true);
         }},
        {"ball socket",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateBallSocketJoint(a, b, zero, zero, true);
         }},
        {"fixed (pivots)",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateFixedJoint(a, b, zero, zero, true);
         }},
        {"fixed (frames)",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateFixedJoint(a, b, frame, frame, true);
         }},
        {"cone twist",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateConeTwistJoint(a, b, frame, frame, true);
         }},
        {"slider",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->CreateSliderJoint(a, b, frame, frame, true);
         }},
        {"6dof",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->Create6DOFJoint(a, b, frame, frame, true);
         }},
        {"6dof spring",
         [=](BulletWorld* w, PhysicsController* a, PhysicsController* b) {
             return w->Create6DOFSpringJoint(a, b, frame, frame, true);
         }},
    };
}

TEST_F(JointTest, SingleBodyJointsOfEveryKindHoldTheBodyWhereItStands)
{
    // The body stands away from the origin and turned, so a world side
    // made at the wrong place or angle pulls it off at once. A static
    // controller as b counts as no body.
    PhysEntity* ground = New("ground", Vector3(0, 0, -512));
    BulletController* fixedController = StaticPlane(ground);
    for (const Maker& maker : Makers()) {
        for (PhysicsController* b : {static_cast<PhysicsController*>(nullptr),
                                     static_cast<PhysicsController*>(fixedController)}) {
            const Vector3 start(96, -64, 160);
            BulletDynamicController* a = Box("a", start, AboutZ(0.7f));
            ASSERT_NE(a, nullptr);
            const btTransform before = Body(a)->getCenterOfMassTransform();
            BulletPhysicsJoint joint = maker.make(physics, a, b);
            ASSERT_FALSE(joint.IsNull()) << maker.kind;
            EXPECT_EQ(identity::SerialOf(joint.GetEntityA()), OwnerSerial(a)) << maker.kind;
            EXPECT_EQ(joint.GetEntityB(), nullptr) << maker.kind;
            ASSERT_GE(BodyIndex(Body(a)), 0) << maker.kind;
            EXPECT_EQ(BodyIndex(&joint.constraint()->getRigidBodyA()), BodyIndex(Body(a))) << maker.kind;
            // The library's fixed body: in no world, without mass or shape.
            const btRigidBody& fixed = joint.constraint()->getRigidBodyB();
            EXPECT_EQ(BodyIndex(&fixed), -1) << maker.kind;
            EXPECT_EQ(fixed.getInvMass(), 0.0f) << maker.kind;
            EXPECT_EQ(fixed.getCollisionShape(), nullptr) << maker.kind;
            EXPECT_FLOAT_EQ(joint.constraint()->getDbgDrawSize(), 0.1f) << maker.kind;
            Steps(30);
            const btTransform after = Body(a)->getCenterOfMassTransform();
            EXPECT_LT((after.getOrigin() - before.getOrigin()).length(), 0.02f) << maker.kind;
            physics->DestroyJoint(joint);
            physics->DestroyBody(a->GetOwner());
        }
    }
    EXPECT_EQ(Dynamics()->getNumConstraints(), 0);
}

TEST_F(JointTest, TwoBodyJointsNameBothOwners)
{
    for (const Maker& maker : Makers()) {
        BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
        BulletDynamicController* b = Box("b", Vector3(0, 0, 0));
        BulletPhysicsJoint joint = maker.make(physics, a, b);
        ASSERT_FALSE(joint.IsNull()) << maker.kind;
        EXPECT_EQ(identity::SerialOf(joint.GetEntityA()), OwnerSerial(a)) << maker.kind;
        EXPECT_EQ(identity::SerialOf(joint.GetEntityB()), OwnerSerial(b)) << maker.kind;
        EXPECT_TRUE(physics->IsJoint(joint)) << maker.kind;
        // The bodies of a joint made with disableCollisions skip each other.
        EXPECT_FALSE(Body(a)->checkCollideWith(Body(b))) << maker.kind;
        physics->DestroyJoint(joint);
        EXPECT_TRUE(Body(a)->checkCollideWith(Body(b))) << maker.kind;
        physics->DestroyBody(a->GetOwner());
        physics->DestroyBody(b->GetOwner());
    }
}

TEST_F(JointTest, WithoutADynamicBodyAsANoJointIsMade)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    BulletController* fixedController = StaticPlane(ground);
    BulletDynamicController* b = Box("b", Vector3(0, 0, 64));
    for (const Maker& maker : Makers()) {
        EXPECT_TRUE(maker.make(physics, nullptr, b).IsNull()) << maker.kind;
        EXPECT_TRUE(maker.make(physics, fixedController, b).IsNull()) << maker.kind;
    }
    EXPECT_EQ(Dynamics()->getNumConstraints(), 0);
    // The setters of a null joint do nothing.
    Physics6DofSpringJoint spring;
    spring.SetStiffness(0, 1.0f);
    spring.SetLinearLowerLimit(Vector3(1, 1, 1));
    EXPECT_FALSE(spring.IsLimited(0));
    PhysicsHingeJoint hinge;
    hinge.SetLimit(0, 1, 0.9f, 0.3f, 1.0f);
    EXPECT_EQ(hinge.GetEntityA(), nullptr);
}

TEST_F(JointTest, FixedJointKeepsTheRelativePoseOfBodiesTurnedAboutDifferentAxes)
{
    physics->SetGravity(Vector3(0, 0, 0));
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0), AboutX(0.9f));
    BulletDynamicController* b = Box("b", Vector3(64, 0, 0), AboutZ(0.6f));
    // One world point, given in each body's own frame.
    const btVector3 point(1, 0.25f, 0);
    const Vector3 pivotA = BulletWorld::btVector2Point(Body(a)->getCenterOfMassTransform().invXform(point));
    const Vector3 pivotB = BulletWorld::btVector2Point(Body(b)->getCenterOfMassTransform().invXform(point));
    const btMatrix3x3 relative =
        Body(a)->getCenterOfMassTransform().getBasis().transposeTimes(Body(b)->getCenterOfMassTransform().getBasis());
    // b's centre in a's frame.
    auto local = [&] {
        return Body(a)->getCenterOfMassTransform().invXform(Body(b)->getCenterOfMassPosition());
    };
    const btVector3 offset = local();

    BulletPhysicsJoint joint = physics->CreateFixedJoint(a, b, pivotA, pivotB, true);
    ASSERT_FALSE(joint.IsNull());
    auto* constraint = static_cast<btGeneric6DofConstraint*>(joint.constraint());
    btVector3 lower, upper;
    constraint->getLinearLowerLimit(lower);
    constraint->getLinearUpperLimit(upper);
    EXPECT_EQ(lower, btVector3(0, 0, 0));
    EXPECT_EQ(upper, btVector3(0, 0, 0));
    constraint->getAngularLowerLimit(lower);
    constraint->getAngularUpperLimit(upper);
    EXPECT_EQ(lower, btVector3(0, 0, 0));
    EXPECT_EQ(upper, btVector3(0, 0, 0));

    // A shove on b turns the pair together; the pose between them stays.
    b->ApplyImpulseAt(Vector3(64, 16, 16), Vector3(0, 0, 8));
    Steps(60);
    const btMatrix3x3 now =
        Body(a)->getCenterOfMassTransform().getBasis().transposeTimes(Body(b)->getCenterOfMassTransform().getBasis());
    ExpectBasisNear(now, relative, 0.01f, "relative basis");
    EXPECT_LT((local() - offset).length(), 0.01f);
    // The pair did turn.
    EXPECT_GT(Body(a)->getAngularVelocity().length(), 0.01f);
}

TEST_F(JointTest, DestroyJointRemovesAndDeletesOnlyALiveJoint)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    BulletDynamicController* b = Box("b", Vector3(64, 0, 0));
    PhysicsBallSocketJoint ball = physics->CreateBallSocketJoint(a, b, Vector3(32, 0, 0), Vector3(-32, 0, 0), false);
    PhysicsHingeJoint hinge = physics->CreateHingeJoint(a, b, Vector3(32, 0, 0), Vector3(0, 0, 1),
                                                        Vector3(-32, 0, 0), Vector3(0, 0, 1), false);
    ASSERT_EQ(Dynamics()->getNumConstraints(), 2);
    // Each constraint is told again by an id of its own.
    ball.constraint()->setUserConstraintId(1);
    hinge.constraint()->setUserConstraintId(2);
    const PhysicsJoint copy = ball;
    physics->DestroyJoint(ball);
    EXPECT_EQ(Dynamics()->getNumConstraints(), 1);
    EXPECT_EQ(Dynamics()->getConstraint(0)->getUserConstraintId(), 2);
    EXPECT_FALSE(physics->IsJoint(copy));
    EXPECT_TRUE(physics->IsJoint(hinge));
    // A second destruction through a copy, and a null joint, do nothing.
    physics->DestroyJoint(copy);
    physics->DestroyJoint(PhysicsJoint());
    EXPECT_EQ(Dynamics()->getNumConstraints(), 1);
    EXPECT_EQ(physics->GetNumJoints(), 1u);
}

TEST_F(JointTest, RemovingABodyDestroysItsJointsFirst)
{
    // Between steps, and from inside a step (the world is locked then and
    // the body itself leaves when the step is over).
    for (bool insideStep : {false, true}) {
        BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
        BulletDynamicController* b = Box("b", Vector3(64, 0, 0));
        BulletDynamicController* c = Box("c", Vector3(128, 0, 0));
        PhysicsHingeJoint ab = physics->CreateHingeJoint(a, b, Vector3(32, 0, 0), Vector3(0, 1, 0), Vector3(-32, 0, 0),
                                                         Vector3(0, 1, 0), true);
        PhysicsConeTwistJoint bc = physics->CreateConeTwistJoint(b, c, At(Vector3(32, 0, 0)),
                                                                 At(Vector3(-32, 0, 0)), true);
        BulletPhysicsJoint bWorld = physics->CreateFixedJoint(b, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0), false);
        PhysicsBallSocketJoint ac = physics->CreateBallSocketJoint(a, c, Vector3(0, 0, 32), Vector3(0, 0, 32), false);
        ASSERT_EQ(Dynamics()->getNumConstraints(), 4);
        // Each constraint is told again by an id of its own.
        ab.constraint()->setUserConstraintId(1);
        bc.constraint()->setUserConstraintId(2);
        bWorld.constraint()->setUserConstraintId(3);
        ac.constraint()->setUserConstraintId(4);

        auto* owner = static_cast<PhysEntity*>(b->GetOwner());
        if (insideStep) {
            owner->SetEventMask(EV_SIMULATE);
            owner->onSimulate = [](PhysEntity* e) {
                e->GetWorld()->GetPhysics()->DestroyBody(e);
            };
            Steps(1);
        } else {
            physics->DestroyBody(owner);
        }
        EXPECT_EQ(owner->GetPhysics(), nullptr);
        // b's three joints went; a-c stays, and b's handles name nothing.
        EXPECT_EQ(Dynamics()->getNumConstraints(), 1) << insideStep;
        EXPECT_EQ(Dynamics()->getConstraint(0)->getUserConstraintId(), 4) << insideStep;
        for (const PhysicsJoint* gone : {static_cast<const PhysicsJoint*>(&ab), static_cast<const PhysicsJoint*>(&bc),
                                         static_cast<const PhysicsJoint*>(&bWorld)}) {
            EXPECT_FALSE(physics->IsJoint(*gone)) << insideStep;
            physics->DestroyJoint(*gone);
        }
        // The others go on stepping.
        Steps(10);
        EXPECT_EQ(Dynamics()->getNumConstraints(), 1);
        physics->DestroyBody(a->GetOwner());
        physics->DestroyBody(c->GetOwner());
        EXPECT_EQ(Dynamics()->getNumConstraints(), 0);
    }
}

TEST_F(JointTest, JointsToTheWorldGoWithTheirBody)
{
    // Bullet's fixed body is shared by every world: it must not keep
    // references to joints that are gone.
    const int refs = btTypedConstraint::getFixedBody().getNumConstraintRefs();
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    PhysicsSliderJoint slider = physics->CreateSliderJoint(a, nullptr, Matrix43(true), Matrix43(true), true);
    physics->Create6DOFSpringJoint(a, nullptr, Matrix43(true), Matrix43(true), false);
    EXPECT_EQ(physics->GetNumJoints(), 2u);
    EXPECT_EQ(btTypedConstraint::getFixedBody().getNumConstraintRefs(), refs + 1);
    physics->DestroyBody(a->GetOwner());
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_EQ(Dynamics()->getNumConstraints(), 0);
    EXPECT_EQ(btTypedConstraint::getFixedBody().getNumConstraintRefs(), refs);
    EXPECT_FALSE(physics->IsJoint(slider));
}

TEST_F(JointTest, HingeSetters)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    BulletDynamicController* b = Box("b", Vector3(64, 0, 0));
    PhysicsHingeJoint hinge = physics->CreateHingeJoint(a, b, At(Vector3(32, 0, 0)), At(Vector3(-32, 0, 0)), true);
    btHingeConstraint* c = hinge.constraint();
    ASSERT_NE(c, nullptr);

    // Limits are wrapped into [-pi, pi] before they reach the hinge, so a
    // range that crosses pi after wrapping is no limit at all.
    struct Case {
        float low, high;
        float lowStored, highStored;
        bool limited;
    } cases[] = {
        {-0.5f, 0.5f, -0.5f, 0.5f, true},
        {7.0f, 8.0f, 7.0f - TWO_PI, 8.0f - TWO_PI, true},
        {-1.0f, 4.0f, -1.0f, 4.0f - TWO_PI, false},
        {-7.0f, -6.5f, -7.0f + TWO_PI, -6.5f + TWO_PI, true},
    };
    for (const Case& k : cases) {
        hinge.SetLimit(k.low, k.high, 0.8f, 0.2f, 0.7f);
        EXPECT_NEAR(c->getLowerLimit(), k.lowStored, 1e-4f) << k.low << " " << k.high;
        EXPECT_NEAR(c->getUpperLimit(), k.highStored, 1e-4f) << k.low << " " << k.high;
        EXPECT_EQ(c->hasLimit(), k.limited) << k.low << " " << k.high;
    }
    EXPECT_FLOAT_EQ(c->getLimitSoftness(), 0.8f);
    EXPECT_FLOAT_EQ(c->getLimitBiasFactor(), 0.2f);
    EXPECT_FLOAT_EQ(c->getLimitRelaxationFactor(), 0.7f);

    hinge.SetMotor(true, 1.5f, 2.5f);
    EXPECT_TRUE(c->getEnableAngularMotor());
    EXPECT_FLOAT_EQ(c->getMotorTargetVelocity(), 1.5f);
    EXPECT_FLOAT_EQ(c->getMaxMotorImpulse(), 2.5f);
    hinge.SetMotor(false, 0.0f, 0.0f);
    EXPECT_FALSE(c->getEnableAngularMotor());

    // From rest at angle 0 with no limit: half a radian in a quarter second.
    hinge.SetLimit(1.0f, -1.0f, 0.9f, 0.3f, 1.0f);
    hinge.SetMotorTargetAngle(0.5f, 0.25f, 3.0f);
    EXPECT_TRUE(c->getEnableAngularMotor());
    EXPECT_FLOAT_EQ(c->getMaxMotorImpulse(), 3.0f);
    EXPECT_NEAR(c->getMotorTargetVelocity(), 2.0f, 1e-4f);

    hinge.SetAxis(Vector3(1, 0, 0));
    EXPECT_EQ(c->getAFrame().getBasis().getColumn(2), btVector3(1, 0, 0));
    EXPECT_EQ(c->getAFrame().getOrigin(), btVector3(1, 0, 0));
}

TEST_F(JointTest, ConeTwistLimitsByIndexAndAllAtOnce)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    PhysicsConeTwistJoint cone = physics->CreateConeTwistJoint(a, nullptr, Matrix43(true), Matrix43(true), true);
    btConeTwistConstraint* c = cone.constraint();
    ASSERT_NE(c, nullptr);
    cone.SetLimit(0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.8f);
    EXPECT_FLOAT_EQ(c->getSwingSpan1(), 0.1f);
    EXPECT_FLOAT_EQ(c->getSwingSpan2(), 0.2f);
    EXPECT_FLOAT_EQ(c->getTwistSpan(), 0.3f);
    EXPECT_FLOAT_EQ(c->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(c->getBiasFactor(), 0.4f);
    EXPECT_FLOAT_EQ(c->getRelaxationFactor(), 0.8f);

    struct Case {
        int index;
        float swing1, swing2, twist;
    } cases[] = {
        {5, 1.0f, 0.2f, 0.3f}, // first swing span only
        {4, 0.1f, 1.0f, 0.3f},
        {3, 0.1f, 0.2f, 1.0f},
        {6, 0.1f, 0.2f, 0.3f}, // nothing
        {2, 0.1f, 0.2f, 0.3f},
        {-1, 0.1f, 0.2f, 0.3f},
    };
    for (const Case& k : cases) {
        cone.SetLimit(0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.8f);
        cone.SetLimit(k.index, 1.0f);
        EXPECT_FLOAT_EQ(c->getSwingSpan1(), k.swing1) << k.index;
        EXPECT_FLOAT_EQ(c->getSwingSpan2(), k.swing2) << k.index;
        EXPECT_FLOAT_EQ(c->getTwistSpan(), k.twist) << k.index;
    }
    cone.SetAngularOnly(true);
    EXPECT_TRUE(c->getAngularOnly());
}

TEST_F(JointTest, SliderSettersReachTheirOwnFields)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    PhysicsSliderJoint slider = physics->CreateSliderJoint(a, nullptr, Matrix43(true), Matrix43(true), true);
    btSliderConstraint* c = slider.constraint();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->getUseLinearReferenceFrameA());

    struct Field {
        const char* name;
        void (PhysicsSliderJoint::*set)(float);
        btScalar (btSliderConstraint::*get)();
    } fields[] = {
        {"SoftnessDirLin", &PhysicsSliderJoint::SetSoftnessDirLin, &btSliderConstraint::getSoftnessDirLin},
        {"RestitutionDirLin", &PhysicsSliderJoint::SetRestitutionDirLin, &btSliderConstraint::getRestitutionDirLin},
        {"DampingDirLin", &PhysicsSliderJoint::SetDampingDirLin, &btSliderConstraint::getDampingDirLin},
        {"SoftnessDirAng", &PhysicsSliderJoint::SetSoftnessDirAng, &btSliderConstraint::getSoftnessDirAng},
        {"RestitutionDirAng", &PhysicsSliderJoint::SetRestitutionDirAng, &btSliderConstraint::getRestitutionDirAng},
        {"DampingDirAng", &PhysicsSliderJoint::SetDampingDirAng, &btSliderConstraint::getDampingDirAng},
        {"SoftnessLimLin", &PhysicsSliderJoint::SetSoftnessLimLin, &btSliderConstraint::getSoftnessLimLin},
        {"RestitutionLimLin", &PhysicsSliderJoint::SetRestitutionLimLin, &btSliderConstraint::getRestitutionLimLin},
        {"DampingLimLin", &PhysicsSliderJoint::SetDampingLimLin, &btSliderConstraint::getDampingLimLin},
        {"SoftnessLimAng", &PhysicsSliderJoint::SetSoftnessLimAng, &btSliderConstraint::getSoftnessLimAng},
        {"RestitutionLimAng", &PhysicsSliderJoint::SetRestitutionLimAng, &btSliderConstraint::getRestitutionLimAng},
        {"DampingLimAng", &PhysicsSliderJoint::SetDampingLimAng, &btSliderConstraint::getDampingLimAng},
        {"SoftnessOrthoLin", &PhysicsSliderJoint::SetSoftnessOrthoLin, &btSliderConstraint::getSoftnessOrthoLin},
        {"RestitutionOrthoLin", &PhysicsSliderJoint::SetRestitutionOrthoLin,
         &btSliderConstraint::getRestitutionOrthoLin},
        {"DampingOrthoLin", &PhysicsSliderJoint::SetDampingOrthoLin, &btSliderConstraint::getDampingOrthoLin},
        {"SoftnessOrthoAng", &PhysicsSliderJoint::SetSoftnessOrthoAng, &btSliderConstraint::getSoftnessOrthoAng},
        {"RestitutionOrthoAng", &PhysicsSliderJoint::SetRestitutionOrthoAng,
         &btSliderConstraint::getRestitutionOrthoAng},
        {"DampingOrthoAng", &PhysicsSliderJoint::SetDampingOrthoAng, &btSliderConstraint::getDampingOrthoAng},
        {"LowerLinLimit", &PhysicsSliderJoint::SetLowerLinLimit, &btSliderConstraint::getLowerLinLimit},
        {"UpperLinLimit", &PhysicsSliderJoint::SetUpperLinLimit, &btSliderConstraint::getUpperLinLimit},
        {"TargetLinMotorVelocity", &PhysicsSliderJoint::SetTargetLinMotorVelocity,
         &btSliderConstraint::getTargetLinMotorVelocity},
        {"MaxLinMotorForce", &PhysicsSliderJoint::SetMaxLinMotorForce, &btSliderConstraint::getMaxLinMotorForce},
        {"TargetAngMotorVelocity", &PhysicsSliderJoint::SetTargetAngMotorVelocity,
         &btSliderConstraint::getTargetAngMotorVelocity},
        {"MaxAngMotorForce", &PhysicsSliderJoint::SetMaxAngMotorForce, &btSliderConstraint::getMaxAngMotorForce},
    };
    // Each setter in turn writes a value of its own; every field must then
    // hold the value its own setter wrote, unscaled.
    float value = 0.25f;
    for (const Field& f : fields) {
        (slider.*f.set)(value);
        value += 0.5f;
    }
    value = 0.25f;
    for (const Field& f : fields) {
        EXPECT_FLOAT_EQ((c->*f.get)(), value) << f.name;
        value += 0.5f;
    }

    slider.SetLowerAngLimit(4.0f);
    EXPECT_NEAR(c->getLowerAngLimit(), 4.0f - TWO_PI, 1e-5f);
    slider.SetUpperAngLimit(-PI - 0.5f);
    EXPECT_NEAR(c->getUpperAngLimit(), PI - 0.5f, 1e-5f);
    slider.SetPoweredLinMotor(true);
    slider.SetPoweredAngMotor(false);
    EXPECT_TRUE(c->getPoweredLinMotor());
    EXPECT_FALSE(c->getPoweredAngMotor());
    slider.SetPoweredAngMotor(true);
    EXPECT_TRUE(c->getPoweredAngMotor());
}

TEST_F(JointTest, SixDofLimitsAndFrames)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    BulletDynamicController* b = Box("b", Vector3(64, 0, 0));
    Physics6DofJoint joint = physics->Create6DOFJoint(a, b, At(Vector3(32, 0, 0)), At(Vector3(-32, 0, 0)), true);
    btGeneric6DofConstraint* c = joint.constraint();
    ASSERT_NE(c, nullptr);
    btVector3 v;

    // Linear limits through the vector setters are engine units.
    joint.SetLinearLowerLimit(Vector3(32, 0, -64));
    joint.SetLinearUpperLimit(Vector3(64, 16, 0));
    c->getLinearLowerLimit(v);
    EXPECT_EQ(v, btVector3(1, 0, -2));
    c->getLinearUpperLimit(v);
    EXPECT_EQ(v, btVector3(2, 0.5f, 0));
    // Per axis they pass unscaled.
    joint.SetLimit(0, 32, 64);
    c->getLinearLowerLimit(v);
    EXPECT_EQ(v.x(), 32.0f);
    c->getLinearUpperLimit(v);
    EXPECT_EQ(v.x(), 64.0f);

    joint.SetAngularLowerLimit(Vector3(4, -4, 0.5f));
    c->getAngularLowerLimit(v);
    EXPECT_NEAR(v.x(), 4 - TWO_PI, 1e-5f);
    EXPECT_NEAR(v.y(), TWO_PI - 4, 1e-5f);
    EXPECT_FLOAT_EQ(v.z(), 0.5f);
    joint.SetAngularUpperLimit(Vector3(7, 0, 0));
    c->getAngularUpperLimit(v);
    EXPECT_NEAR(v.x(), 7 - TWO_PI, 1e-5f);
    joint.SetLimit(5, 4.0f, 0.25f);
    EXPECT_NEAR(c->getRotationalLimitMotor(2)->m_loLimit, 4 - TWO_PI, 1e-5f);
    EXPECT_FLOAT_EQ(c->getRotationalLimitMotor(2)->m_hiLimit, 0.25f);

    struct Case {
        int axis;
        float low, high;
        bool limited;
    } cases[] = {
        {0, 1, 2, true}, {1, 2, 1, false}, {2, 0, 0, true},   {3, 1, -1, false},
        {4, -1, 1, true}, {5, 0, 0, true}, {6, 0, 1, false}, {-1, 0, 1, false},
    };
    for (const Case& k : cases) {
        joint.SetLimit(k.axis, k.low, k.high);
        EXPECT_EQ(joint.IsLimited(k.axis), k.limited) << k.axis;
    }

    // New frames move the constraint's view of both bodies at once.
    joint.SetFrames(At(Vector3(0, 32, 0)), At(Vector3(0, 0, 64)));
    EXPECT_EQ(c->getFrameOffsetA().getOrigin(), btVector3(0, 1, 0));
    EXPECT_EQ(c->getFrameOffsetB().getOrigin(), btVector3(0, 0, 2));
    EXPECT_EQ(c->getCalculatedTransformB().getOrigin(), btVector3(2, 0, 2));
}

TEST_F(JointTest, SixDofSpringSpringsMotorsAndRest)
{
    BulletDynamicController* a = Box("a", Vector3(0, 0, 0));
    BulletDynamicController* b = Box("b", Vector3(64, 0, 0));
    Physics6DofSpringJoint spring = physics->Create6DOFSpringJoint(a, b, Matrix43(true), Matrix43(true), true);
    btGeneric6DofSpringConstraint* c = spring.constraint();
    ASSERT_NE(c, nullptr);
    // Made at rest where the bodies stand: b's origin is 2 along a's X.
    c->calculateTransforms();
    EXPECT_FLOAT_EQ(std::fabs(c->getEquilibriumPoint(0)), 2.0f);
    EXPECT_FLOAT_EQ(c->getEquilibriumPoint(0), c->getRelativePivotPosition(0));
    EXPECT_FLOAT_EQ(c->getEquilibriumPoint(1), 0.0f);

    auto motor = [&](int index) {
        return index < 3 ? c->getTranslationalLimitMotor()->m_enableMotor[index]
                         : c->getRotationalLimitMotor(index - 3)->m_enableMotor;
    };
    for (int index = 0; index < 6; ++index) {
        spring.SetStiffness(index, 2.0f + index);
        EXPECT_TRUE(c->isSpringEnabled(index)) << index;
        EXPECT_TRUE(motor(index)) << index;
        EXPECT_FLOAT_EQ(c->getStiffness(index), 2.0f + index) << index;
        // A stiffness of 0 turns the spring and that axis's motor off.
        spring.SetStiffness(index, 0.0f);
        EXPECT_FALSE(c->isSpringEnabled(index)) << index;
        EXPECT_FALSE(motor(index)) << index;
        EXPECT_EQ(c->getStiffness(index), 0.0f) << index;
        spring.EnableSpring(index, true);
        EXPECT_TRUE(c->isSpringEnabled(index) && motor(index)) << index;
        spring.EnableSpring(index, false);
        EXPECT_FALSE(c->isSpringEnabled(index) || motor(index)) << index;
    }
    // Out of range indices touch nothing.
    spring.SetStiffness(6, 1.0f);
    spring.SetDamping(-1, 1.0f);
    spring.EnableSpring(7, true);
    spring.SetEquilibriumPoint(9, 1.0f);

    spring.SetDamping(2, 0.75f);
    EXPECT_FLOAT_EQ(c->getDamping(2), 0.75f);
    spring.SetEquilibriumPoint(1, 32.0f);
    EXPECT_FLOAT_EQ(c->getEquilibriumPoint(1), 32.0f);

    // b moves half a unit along a's X: one axis follows, or all.
    b->ForceUpdateFrame(At(Vector3(80, 0, 0)));
    spring.SetEquilibriumPoint(0);
    EXPECT_FLOAT_EQ(std::fabs(c->getEquilibriumPoint(0)), 2.5f);
    EXPECT_FLOAT_EQ(c->getEquilibriumPoint(1), 32.0f);
    spring.SetEquilibriumPoint();
    EXPECT_FLOAT_EQ(c->getEquilibriumPoint(1), 0.0f);
}

TEST(JointAngles, WrapIntoMinusPiToPi)
{
    struct Case {
        float in, out;
    } cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {4.0f, 4.0f - TWO_PI}, {-4.0f, TWO_PI - 4.0f}, {7.0f, 7.0f - TWO_PI},
        {-13.0f, -13.0f + 2 * TWO_PI}, {PI - 0.01f, PI - 0.01f},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(WrapJointAngle(k.in), k.out, 1e-5f) << k.in;
}

} // namespace
} // namespace qlr_test
