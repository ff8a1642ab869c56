// The joint natives. A maker needs two live entities with bodies and makes
// the joint in the physics world of the first one's world; its handle is
// the constraint's address. Every other native resolves the handle against
// the joints the current world's physics world holds, and against the kind
// its setter works on, so a stale, made-up or wrong-kind value does
// nothing. Matrices arrive as twelve floats; a shorter array makes nothing.
#include "physics/qlr_jointnatives.h"

#include <cstring>
#include <initializer_list>

#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;

namespace {

Entity* EntityArg(IVariable** args, uint index)
{
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[index]->p));
    return entity && !entity->IsDeleted() ? entity : nullptr;
}

const Vector3& VectorAt(IVariable** args, uint index)
{
    static const Vector3 zero(0.0f, 0.0f, 0.0f);
    const auto* v = static_cast<const Vector3*>(args[index]->p);
    return v ? *v : zero;
}

// Twelve floats of argument index into a matrix; false when the array
// holds fewer.
bool MatrixAt(IVariable** args, uint index, Matrix43& matrix)
{
    const Variable* declared = ParmDef(index);
    const auto* values = static_cast<const float*>(args[index]->p);
    if (!values || !declared || declared->ArraySize() < 12)
        return false;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    return true;
}

// The physics world of the first entity's world and both bodies, when both
// entities are live and have bodies.
struct MakerArgs {
    BulletWorld* world = nullptr;
    PhysicsController* a = nullptr;
    PhysicsController* b = nullptr;
};

bool Maker(IVariable** args, MakerArgs& out)
{
    Entity* first = EntityArg(args, 0);
    Entity* second = EntityArg(args, 1);
    if (!first || !second || !first->GetPhysics() || !second->GetPhysics() || !first->GetWorld())
        return false;
    out.world = BulletWorld::SafeCast(first->GetWorld()->GetPhysics());
    out.a = first->GetPhysics();
    out.b = second->GetPhysics();
    return out.world != nullptr;
}

void PutJoint(Variable* result, const PhysicsJoint& joint)
{
    if (result)
        result->value.SetPtr(joint.GetJoint());
}

void ClearResult(Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
}

// The constraint a handle names when the current world's physics world
// holds it and it is of one of the kinds given.
btTypedConstraint* LiveJoint(IVariable** args, std::initializer_list<btTypedConstraintType> kinds)
{
    BaseWorld* current = BaseWorld::m_pCurrent;
    BulletWorld* world = current ? BulletWorld::SafeCast(current->GetPhysics()) : nullptr;
    void* handle = args[0]->p;
    if (!world || !handle || !world->IsJoint(PhysicsJoint(handle)))
        return nullptr;
    auto* constraint = static_cast<btTypedConstraint*>(handle);
    for (btTypedConstraintType kind : kinds) {
        if (constraint->getConstraintType() == kind)
            return constraint;
    }
    return nullptr;
}

PhysicsHingeJoint Hinge(IVariable** args)
{
    return PhysicsHingeJoint(static_cast<btHingeConstraint*>(LiveJoint(args, {HINGE_CONSTRAINT_TYPE})));
}

PhysicsConeTwistJoint ConeTwist(IVariable** args)
{
    return PhysicsConeTwistJoint(static_cast<btConeTwistConstraint*>(LiveJoint(args, {CONETWIST_CONSTRAINT_TYPE})));
}

PhysicsSliderJoint Slider(IVariable** args)
{
    return PhysicsSliderJoint(static_cast<btSliderConstraint*>(LiveJoint(args, {SLIDER_CONSTRAINT_TYPE})));
}

// Fixed joints are six-degree-of-freedom constraints with every axis held.
Physics6DofJoint SixDof(IVariable** args)
{
    return Physics6DofJoint(
        static_cast<btGeneric6DofConstraint*>(LiveJoint(args, {D6_CONSTRAINT_TYPE, D6_SPRING_CONSTRAINT_TYPE})));
}

Physics6DofSpringJoint Spring(IVariable** args)
{
    return Physics6DofSpringJoint(
        static_cast<btGeneric6DofSpringConstraint*>(LiveJoint(args, {D6_SPRING_CONSTRAINT_TYPE})));
}

// --- makers

void Native_CreateHinge(IVariable** args, Variable* result)
{
    ClearResult(result);
    MakerArgs m;
    if (Maker(args, m))
        PutJoint(result, m.world->CreateHingeJoint(m.a, m.b, VectorAt(args, 2), VectorAt(args, 3), VectorAt(args, 4),
                                                   VectorAt(args, 5), args[6]->i != 0));
}

void Native_CreateBallSocket(IVariable** args, Variable* result)
{
    ClearResult(result);
    MakerArgs m;
    if (Maker(args, m))
        PutJoint(result, m.world->CreateBallSocketJoint(m.a, m.b, VectorAt(args, 2), VectorAt(args, 3), args[4]->i != 0));
}

void Native_CreateFixed(IVariable** args, Variable* result)
{
    ClearResult(result);
    MakerArgs m;
    if (Maker(args, m))
        PutJoint(result, m.world->CreateFixedJoint(m.a, m.b, VectorAt(args, 2), VectorAt(args, 3), args[4]->i != 0));
}

// The makers that take two frames.
template <class J>
void MakeFromFrames(IVariable** args, Variable* result,
                    J (BulletWorld::*make)(PhysicsController*, PhysicsController*, const Matrix43&, const Matrix43&,
                                           bool))
{
    ClearResult(result);
    MakerArgs m;
    Matrix43 frameA;
    Matrix43 frameB;
    if (Maker(args, m) && MatrixAt(args, 2, frameA) && MatrixAt(args, 3, frameB))
        PutJoint(result, (m.world->*make)(m.a, m.b, frameA, frameB, args[4]->i != 0));
}

void Native_CreateHinge2(IVariable** args, Variable* result)
{
    MakeFromFrames<PhysicsHingeJoint>(args, result, &BulletWorld::CreateHingeJoint);
}

void Native_CreateConeTwist(IVariable** args, Variable* result)
{
    MakeFromFrames(args, result, &BulletWorld::CreateConeTwistJoint);
}

void Native_CreateSlider(IVariable** args, Variable* result)
{
    MakeFromFrames(args, result, &BulletWorld::CreateSliderJoint);
}

void Native_Create6DOF(IVariable** args, Variable* result)
{
    MakeFromFrames(args, result, &BulletWorld::Create6DOFJoint);
}

void Native_Create6DOFSpring(IVariable** args, Variable* result)
{
    MakeFromFrames(args, result, &BulletWorld::Create6DOFSpringJoint);
}

// The joint goes from the current world's physics world, which holds it.
void Native_Destroy(IVariable** args, Variable*)
{
    btTypedConstraint* constraint =
        LiveJoint(args, {HINGE_CONSTRAINT_TYPE, POINT2POINT_CONSTRAINT_TYPE, CONETWIST_CONSTRAINT_TYPE,
                         SLIDER_CONSTRAINT_TYPE, D6_CONSTRAINT_TYPE, D6_SPRING_CONSTRAINT_TYPE});
    if (constraint)
        BulletWorld::SafeCast(BaseWorld::m_pCurrent->GetPhysics())->DestroyJoint(PhysicsJoint(constraint));
}

// --- hinges

void Native_HingeSetLimits(IVariable** args, Variable*)
{
    if (PhysicsHingeJoint joint = Hinge(args); !joint.IsNull())
        joint.SetLimit(args[1]->f, args[2]->f, args[3]->f, args[4]->f, args[5]->f);
}

void Native_HingeSetMotor(IVariable** args, Variable*)
{
    if (PhysicsHingeJoint joint = Hinge(args); !joint.IsNull())
        joint.SetMotor((args[1]->i & 0xFF) != 0, args[2]->f, args[3]->f);
}

void Native_HingeSetMotorTargetAngle(IVariable** args, Variable*)
{
    if (PhysicsHingeJoint joint = Hinge(args); !joint.IsNull())
        joint.SetMotorTargetAngle(args[1]->f, args[2]->f, args[3]->f);
}

void Native_HingeSetAxis(IVariable** args, Variable*)
{
    if (PhysicsHingeJoint joint = Hinge(args); !joint.IsNull())
        joint.SetAxis(VectorAt(args, 1));
}

// --- cone twists

void Native_ConeTwistSetAngularOnly(IVariable** args, Variable*)
{
    if (PhysicsConeTwistJoint joint = ConeTwist(args); !joint.IsNull())
        joint.SetAngularOnly(args[1]->i != 0);
}

void Native_ConeTwistSetLimit(IVariable** args, Variable*)
{
    if (PhysicsConeTwistJoint joint = ConeTwist(args); !joint.IsNull())
        joint.SetLimit(args[1]->i, args[2]->f);
}

void Native_ConeTwistSetLimits(IVariable** args, Variable*)
{
    if (PhysicsConeTwistJoint joint = ConeTwist(args); !joint.IsNull())
        joint.SetLimit(args[1]->f, args[2]->f, args[3]->f, args[4]->f, args[5]->f, args[6]->f);
}

// --- six degrees of freedom

void Native_6DOFSetLinearLimits(IVariable** args, Variable*)
{
    if (Physics6DofJoint joint = SixDof(args); !joint.IsNull()) {
        joint.SetLinearLowerLimit(VectorAt(args, 1));
        joint.SetLinearUpperLimit(VectorAt(args, 2));
    }
}

void Native_6DOFSetAngularLimits(IVariable** args, Variable*)
{
    if (Physics6DofJoint joint = SixDof(args); !joint.IsNull()) {
        joint.SetAngularLowerLimit(VectorAt(args, 1));
        joint.SetAngularUpperLimit(VectorAt(args, 2));
    }
}

void Native_6DOFSetLimit(IVariable** args, Variable*)
{
    if (Physics6DofJoint joint = SixDof(args); !joint.IsNull() && static_cast<uint>(args[1]->i) <= 5)
        joint.SetLimit(args[1]->i, args[2]->f, args[3]->f);
}

// A negative (or NaN) stiffness or damping turns the spring of that axis
// off; axes outside 0-5 do nothing.
void Native_6DOFSpringSetSpring(IVariable** args, Variable*)
{
    const int index = args[1]->i;
    Physics6DofSpringJoint joint = Spring(args);
    if (joint.IsNull() || static_cast<uint>(index) > 5)
        return;
    const float stiffness = args[2]->f;
    const float damping = args[3]->f;
    if (stiffness >= 0.0f && damping >= 0.0f) {
        joint.EnableSpring(index, true);
        joint.SetDamping(index, damping);
        joint.SetStiffness(index, stiffness);
    } else {
        joint.EnableSpring(index, false);
    }
}

// --- sliders

using SliderSetter = void (PhysicsSliderJoint::*)(float);

void SetSlider(IVariable** args, std::initializer_list<SliderSetter> setters)
{
    PhysicsSliderJoint joint = Slider(args);
    if (joint.IsNull())
        return;
    uint i = 1;
    for (SliderSetter setter : setters)
        (joint.*setter)(args[i++]->f);
}

void Native_SliderSetLinearLimits(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetLowerLinLimit, &PhysicsSliderJoint::SetUpperLinLimit});
}

void Native_SliderSetAngularLimits(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetLowerAngLimit, &PhysicsSliderJoint::SetUpperAngLimit});
}

void Native_SliderSetDirLinear(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessDirLin, &PhysicsSliderJoint::SetRestitutionDirLin,
                     &PhysicsSliderJoint::SetDampingDirLin});
}

void Native_SliderSetDirAngular(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessDirAng, &PhysicsSliderJoint::SetRestitutionDirAng,
                     &PhysicsSliderJoint::SetDampingDirAng});
}

void Native_SliderSetLimLinear(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessLimLin, &PhysicsSliderJoint::SetRestitutionLimLin,
                     &PhysicsSliderJoint::SetDampingLimLin});
}

void Native_SliderSetLimAngular(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessLimAng, &PhysicsSliderJoint::SetRestitutionLimAng,
                     &PhysicsSliderJoint::SetDampingLimAng});
}

void Native_SliderSetOrthoLinear(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessOrthoLin, &PhysicsSliderJoint::SetRestitutionOrthoLin,
                     &PhysicsSliderJoint::SetDampingOrthoLin});
}

void Native_SliderSetOrthoAngular(IVariable** args, Variable*)
{
    SetSlider(args, {&PhysicsSliderJoint::SetSoftnessOrthoAng, &PhysicsSliderJoint::SetRestitutionOrthoAng,
                     &PhysicsSliderJoint::SetDampingOrthoAng});
}

// A force of 0 switches the motor off.
void Native_SliderSetLinearMotor(IVariable** args, Variable*)
{
    PhysicsSliderJoint joint = Slider(args);
    if (joint.IsNull())
        return;
    if (args[2]->f == 0.0f) {
        joint.SetPoweredLinMotor(false);
        return;
    }
    joint.SetPoweredLinMotor(true);
    joint.SetTargetLinMotorVelocity(args[1]->f);
    joint.SetMaxLinMotorForce(args[2]->f);
}

void Native_SliderSetAngularMotor(IVariable** args, Variable*)
{
    PhysicsSliderJoint joint = Slider(args);
    if (joint.IsNull())
        return;
    if (args[2]->f == 0.0f) {
        joint.SetPoweredAngMotor(false);
        return;
    }
    joint.SetPoweredAngMotor(true);
    joint.SetTargetAngMotorVelocity(args[1]->f);
    joint.SetMaxAngMotorForce(args[2]->f);
}

} // namespace

void BindJointNatives(QuellarScriptContext* context)
{
    const native::Accepts E = InstanceArg;
    const native::Accepts J = HandleArg;
    const native::Accepts V = VectorArg;
    const native::Accepts F = FloatArg;
    const native::Accepts I = IntArg;
    const native::Accepts M = FloatsArg;
    const native::Accepts N = VoidResult;

    BindRaw(context, "dJointCreateHinge", Native_CreateHinge, J, {E, E, V, V, V, V, I});
    BindRaw(context, "dJointCreateHinge2", Native_CreateHinge2, J, {E, E, M, M, I});
    BindRaw(context, "dJointCreateBallSocket", Native_CreateBallSocket, J, {E, E, V, V, I});
    BindRaw(context, "dJointCreateFixed", Native_CreateFixed, J, {E, E, V, V, I});
    BindRaw(context, "dJointCreateConeTwist", Native_CreateConeTwist, J, {E, E, M, M, I});
    BindRaw(context, "dJointCreateSlider", Native_CreateSlider, J, {E, E, M, M, I});
    BindRaw(context, "dJointCreate6DOF", Native_Create6DOF, J, {E, E, M, M, I});
    BindRaw(context, "dJointCreate6DOFSpring", Native_Create6DOFSpring, J, {E, E, M, M, I});
    BindRaw(context, "dJointDestroy", Native_Destroy, N, {J});

    BindRaw(context, "dJointHingeSetLimits", Native_HingeSetLimits, N, {J, F, F, F, F, F});
    BindRaw(context, "dJointHingeSetMotor", Native_HingeSetMotor, N, {J, I, F, F});
    BindRaw(context, "dJointHingeSetMotorTargetAngle", Native_HingeSetMotorTargetAngle, N, {J, F, F, F});
    BindRaw(context, "dJointHingeSetAxis", Native_HingeSetAxis, N, {J, V});
    BindRaw(context, "dJointConeTwistSetAngularOnly", Native_ConeTwistSetAngularOnly, N, {J, I});
    BindRaw(context, "dJointConeTwistSetLimit", Native_ConeTwistSetLimit, N, {J, I, F});
    BindRaw(context, "dJointConeTwistSetLimits", Native_ConeTwistSetLimits, N, {J, F, F, F, F, F, F});
    BindRaw(context, "dJoint6DOFSetLinearLimits", Native_6DOFSetLinearLimits, N, {J, V, V});
    BindRaw(context, "dJoint6DOFSetAngularLimits", Native_6DOFSetAngularLimits, N, {J, V, V});
    BindRaw(context, "dJoint6DOFSetLimit", Native_6DOFSetLimit, N, {J, I, F, F});
    BindRaw(context, "dJoint6DOFSpringSetSpring", Native_6DOFSpringSetSpring, N, {J, I, F, F});
    BindRaw(context, "dJointSliderSetLinearLimits", Native_SliderSetLinearLimits, N, {J, F, F});
    BindRaw(context, "dJointSliderSetAngularLimits", Native_SliderSetAngularLimits, N, {J, F, F});
    BindRaw(context, "dJointSliderSetDirLinear", Native_SliderSetDirLinear, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetDirAngular", Native_SliderSetDirAngular, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetLimLinear", Native_SliderSetLimLinear, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetLimAngular", Native_SliderSetLimAngular, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetOrthoLinear", Native_SliderSetOrthoLinear, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetOrthoAngular", Native_SliderSetOrthoAngular, N, {J, F, F, F});
    BindRaw(context, "dJointSliderSetLinearMotor", Native_SliderSetLinearMotor, N, {J, F, F});
    BindRaw(context, "dJointSliderSetAngularMotor", Native_SliderSetAngularMotor, N, {J, F, F});
}

} // namespace qlr
