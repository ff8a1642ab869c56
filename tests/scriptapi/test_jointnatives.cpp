// The joint natives through scripts on a physics world over Bullet: makers
// that need two bodies and whole frames, setters that reach the Bullet
// constraint with the values as the script gave them (linear 6-DOF limits
// scaled into physics units), and handles resolved against the live joints
// of their kind, so that made-up, destroyed and wrong-kind handles do
// nothing.
#include <cstdint>
#include <string>

#include "../physics/physics_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class _entity\n{\n}\n"
    "proto native int dJointCreateHinge(_entity a, _entity b, vector pa, vector xa, vector pb, vector xb, int nc);\n"
    "proto native int dJointCreateBallSocket(_entity a, _entity b, vector pa, vector pb, int nc);\n"
    "proto native int dJointCreateConeTwist(_entity a, _entity b, vector fa[4], vector fb[4], int nc);\n"
    "proto native int dJointCreateSlider(_entity a, _entity b, vector fa[4], vector fb[4], int nc);\n"
    "proto native int dJointCreate6DOF(_entity a, _entity b, vector fa[], vector fb[], int nc);\n"
    "proto native int dJointCreate6DOFSpring(_entity a, _entity b, vector fa[4], vector fb[4], int nc);\n"
    "proto native void dJointDestroy(int joint);\n"
    "proto native void dJointHingeSetMotor(int joint, int enable, float velocity, float impulse);\n"
    "proto native void dJointConeTwistSetLimit(int joint, int index, float value);\n"
    "proto native void dJoint6DOFSetLinearLimits(int joint, vector lower, vector upper);\n"
    "proto native void dJoint6DOFSpringSetSpring(int joint, int index, float stiffness, float damping);\n"
    "proto native void dJointSliderSetLinearMotor(int joint, float velocity, float force);\n"
    "_entity a; _entity b; _entity c;\n"
    "int hinge; int ball; int cone; int slider; int six; int spring; int shortsix; int lonely; int bogus;\n"
    "vector fa[4]; vector fb[4]; vector shortm[2];\n";

class JointNativesTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        engine.physics = manager;
        a = New("a", Vector3(64, 64, 64));
        b = New("b", Vector3(128, 64, 64));
        c = New("c", Vector3(192, 64, 64));
        ASSERT_NE(DynamicBox(a, Vector3(4, 4, 4), 2.0f), nullptr);
        ASSERT_NE(DynamicBox(b, Vector3(4, 4, 4), 2.0f), nullptr);
    }
    // Loads the declarations and the functions, points the entity globals
    // at a, b (both with bodies) and c (none), and fills the frames.
    bool LoadFunctions(const std::string& functions)
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + functions))
            return false;
        Global("a")->value.SetPtr(static_cast<Instance*>(a));
        Global("b")->value.SetPtr(static_cast<Instance*>(b));
        Global("c")->value.SetPtr(static_cast<Instance*>(c));
        for (const char* name : {"fa", "fb"}) {
            auto* rows = static_cast<Vector3*>(Global(name)->value.p);
            const Matrix43 identity(true);
            for (int i = 0; i < 4; ++i)
                rows[i] = identity.m[i];
        }
        return true;
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    template <class T> T* Constraint(const char* name) { return static_cast<T*>(Global(name)->value.p); }

    PhysEntity* a = nullptr;
    PhysEntity* b = nullptr;
    PhysEntity* c = nullptr;
};

const char* kMake =
    "void main()\n{\n"
    " hinge = dJointCreateHinge(a, b, \"0 0 0\", \"0 0 1\", \"0 0 0\", \"0 0 1\", 1);\n"
    " ball = dJointCreateBallSocket(a, b, \"0 0 0\", \"0 0 0\", 0);\n"
    " cone = dJointCreateConeTwist(a, b, fa, fb, 0);\n"
    " slider = dJointCreateSlider(a, b, fa, fb, 0);\n"
    " six = dJointCreate6DOF(a, b, fa, fb, 0);\n"
    " spring = dJointCreate6DOFSpring(a, b, fa, fb, 0);\n"
    " shortsix = dJointCreate6DOF(a, b, shortm, fb, 0);\n"
    " lonely = dJointCreateBallSocket(a, c, \"0 0 0\", \"0 0 0\", 0);\n"
    "}\n";

TEST_F(JointNativesTest, MakersNeedTwoBodiesAndWholeFrames)
{
    ASSERT_TRUE(LoadFunctions(kMake)) << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    const struct {
        const char* name;
        int type;
    } made[] = {{"hinge", HINGE_CONSTRAINT_TYPE},     {"ball", POINT2POINT_CONSTRAINT_TYPE},
                {"cone", CONETWIST_CONSTRAINT_TYPE},  {"slider", SLIDER_CONSTRAINT_TYPE},
                {"six", D6_CONSTRAINT_TYPE},          {"spring", D6_SPRING_CONSTRAINT_TYPE}};
    for (const auto& m : made) {
        auto* constraint = Constraint<btTypedConstraint>(m.name);
        ASSERT_NE(constraint, nullptr) << m.name;
        EXPECT_TRUE(physics->IsJoint(PhysicsJoint(constraint))) << m.name;
        EXPECT_EQ(constraint->getConstraintType(), m.type) << m.name;
    }
    // A frame of two rows, and an entity without a body, make nothing.
    EXPECT_EQ(Global("shortsix")->value.p, nullptr);
    EXPECT_EQ(Global("lonely")->value.p, nullptr);
    EXPECT_EQ(physics->GetNumJoints(), 6u);
}

TEST_F(JointNativesTest, SettersReachTheirConstraint)
{
    ASSERT_TRUE(LoadFunctions(std::string(kMake) +
                              "void Set()\n{\n"
                              " dJoint6DOFSpringSetSpring(spring, 2, 10, 1);\n"
                              " dJoint6DOFSpringSetSpring(spring, 4, 10, 1);\n"
                              " dJoint6DOFSpringSetSpring(spring, 4, 10, -1);\n"
                              " dJoint6DOFSetLinearLimits(six, \"-32 -64 0\", \"32 64 16\");\n"
                              " dJointConeTwistSetLimit(cone, 3, 0.5);\n"
                              " dJointConeTwistSetLimit(cone, 6, 0.25);\n"
                              " dJointHingeSetMotor(hinge, 256, 1, 2);\n"
                              " dJointSliderSetLinearMotor(slider, 3, 0);\n"
                              "}\n"
                              "void Motor()\n{\n dJointHingeSetMotor(hinge, 1, 1, 2);\n"
                              " dJointSliderSetLinearMotor(slider, 3, 4);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    auto* cone = Constraint<btConeTwistConstraint>("cone");
    const float swing1 = cone->getSwingSpan1();
    const float swing2 = cone->getSwingSpan2();
    ASSERT_TRUE(Call("Set")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();

    auto* spring = Constraint<btGeneric6DofSpringConstraint>("spring");
    EXPECT_TRUE(spring->isSpringEnabled(2));
    EXPECT_FALSE(spring->isSpringEnabled(4)); // a negative damping turns it off

    btVector3 lower;
    btVector3 upper;
    Constraint<btGeneric6DofConstraint>("six")->getLinearLowerLimit(lower);
    Constraint<btGeneric6DofConstraint>("six")->getLinearUpperLimit(upper);
    EXPECT_FLOAT_EQ(lower.x(), -1.0f);
    EXPECT_FLOAT_EQ(lower.y(), -2.0f);
    EXPECT_FLOAT_EQ(upper.z(), 0.5f);

    // Index 3 is the twist span; 6 changes nothing.
    EXPECT_FLOAT_EQ(cone->getTwistSpan(), 0.5f);
    EXPECT_FLOAT_EQ(cone->getSwingSpan1(), swing1);
    EXPECT_FLOAT_EQ(cone->getSwingSpan2(), swing2);

    // Only the low byte of the enable word counts; a force of 0 stops the
    // slider's motor.
    EXPECT_FALSE(Constraint<btHingeConstraint>("hinge")->getEnableAngularMotor());
    EXPECT_FALSE(Constraint<btSliderConstraint>("slider")->getPoweredLinMotor());
    ASSERT_TRUE(Call("Motor")) << LogText();
    EXPECT_TRUE(Constraint<btHingeConstraint>("hinge")->getEnableAngularMotor());
    EXPECT_FLOAT_EQ(Constraint<btHingeConstraint>("hinge")->getMaxMotorImpulse(), 2.0f);
    EXPECT_TRUE(Constraint<btSliderConstraint>("slider")->getPoweredLinMotor());
    EXPECT_FLOAT_EQ(Constraint<btSliderConstraint>("slider")->getMaxLinMotorForce(), 4.0f);
}

// Each case hands a setter a handle it must not act on: a made-up value,
// a joint of another kind, an axis outside 0-5, a joint already destroyed.
TEST_F(JointNativesTest, HandlesNameOnlyLiveJointsOfTheirKind)
{
    ASSERT_TRUE(LoadFunctions(std::string(kMake) +
                              "void Bogus()\n{\n dJointConeTwistSetLimit(bogus, 3, 0.5);\n"
                              " dJoint6DOFSpringSetSpring(bogus, 1, 1, 1);\n dJointDestroy(bogus);\n}\n"
                              "void WrongKind()\n{\n dJointConeTwistSetLimit(spring, 3, 0.5);\n"
                              " dJoint6DOFSpringSetSpring(six, 1, 1, 1);\n"
                              " dJointHingeSetMotor(slider, 1, 1, 1);\n}\n"
                              "void Axis()\n{\n dJoint6DOFSpringSetSpring(spring, 6, 1, 1);\n"
                              " dJoint6DOFSpringSetSpring(spring, -1, 1, 1);\n}\n"
                              "void Destroy()\n{\n dJointDestroy(hinge);\n dJointDestroy(hinge);\n"
                              " dJointHingeSetMotor(hinge, 1, 1, 1);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    Global("bogus")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A5A50)));
    auto* spring = Constraint<btGeneric6DofSpringConstraint>("spring");
    auto* slider = Constraint<btSliderConstraint>("slider");
    const float twist = Constraint<btConeTwistConstraint>("cone")->getTwistSpan();
    for (const char* function : {"Bogus", "WrongKind", "Axis"}) {
        ASSERT_TRUE(Call(function)) << function << LogText();
        EXPECT_TRUE(errors.reports.empty()) << function << errors.First();
        EXPECT_EQ(physics->GetNumJoints(), 6u) << function;
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(spring->isSpringEnabled(i)) << function << " " << i;
        EXPECT_FALSE(slider->getPoweredAngMotor()) << function;
        EXPECT_FLOAT_EQ(Constraint<btConeTwistConstraint>("cone")->getTwistSpan(), twist) << function;
    }
    ASSERT_TRUE(Call("Destroy")) << LogText();
    EXPECT_EQ(physics->GetNumJoints(), 5u);
}

} // namespace
