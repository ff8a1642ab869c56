// Ragdolls over a three-node skeleton (Pelvis, Spine 64 units above it,
// Head 64 above that): bodies and their shapes and masses, joints and their
// limits, managed nodes written back while the bodies fall, kinematic bones,
// traces, teardown and the makers' refusals.
#include "coll_writer.h"
#include "geometry_model.h"
#include "physics/qlr_bulletvehicle.h"
#include "ragdoll_fixture.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

namespace qlr_test {
namespace {

constexpr float DEG = 0.017453292f;

TEST_F(RagdollTest, BodiesShapesMassesAndJointsFollowTheDefinition)
{
    PhysEntity* man = Man(Vector3(0, 0, 64));
    ASSERT_TRUE(man->GetInstance() && man->GetInstance()->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE));
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("human"), 80.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    // The entity's physics is this ragdoll: its bones are the same bodies.
    ASSERT_NE(man->GetPhysics(), nullptr);
    ASSERT_TRUE(man->GetPhysics()->HasType(TYPEID_BULLETRAGDOLLCONTROLLER));
    const auto* own = static_cast<const BulletRagdollController*>(man->GetPhysics());
    ASSERT_EQ(own->GetNumBones(), ragdoll->GetNumBones());
    for (uint i = 0; i < ragdoll->GetNumBones(); ++i) {
        EXPECT_GE(BodyIndex(ragdoll->GetBone(i)), 0) << i;
        EXPECT_EQ(BodyIndex(own->GetBone(i)), BodyIndex(ragdoll->GetBone(i))) << i;
    }
    EXPECT_TRUE(ragdoll->IsDynamic());
    EXPECT_TRUE(ragdoll->IsActive());
    ASSERT_EQ(ragdoll->GetNumBones(), 3u);

    // Masses 1, 1 and 2 of 80; a capsule of radius 8 over 64 units, and a
    // sphere where a geometry's two bones coincide.
    const struct {
        const char* bone;
        uint node;
        float mass;
        float centreZ; // world
    } rows[] = {{"Pelvis", 0, 20.0f, 96.0f}, {"Spine", 1, 20.0f, 160.0f}, {"Head", 2, 40.0f, 192.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bone);
        BulletBoneController* bone = ragdoll->FindBoneByName(CStr(row.bone));
        ASSERT_NE(bone, nullptr);
        ASSERT_GE(BodyIndex(bone), 0);
        EXPECT_EQ(BodyIndex(ragdoll->FindBoneByNodeIndex(row.node)), BodyIndex(bone));
        ASSERT_NE(bone->GetRagdoll(), nullptr);
        EXPECT_EQ(BodyIndex(bone->GetRagdoll()->FindBoneByNodeIndex(row.node)), BodyIndex(bone));
        EXPECT_NEAR(bone->GetMass(), row.mass, 1e-4f);
        EXPECT_NEAR(bone->GetRigidBody()->getCenterOfMassPosition().z() * 32.0f, row.centreZ, 1e-3f);
        const btCollisionShape* shape = bone->GetCollisionObject()->getCollisionShape();
        if (row.node < 2) {
            ASSERT_EQ(shape->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            EXPECT_EQ(capsule->getUpAxis(), 2);
            EXPECT_FLOAT_EQ(capsule->getRadius(), 0.25f);
            EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 1.0f);
        } else {
            ASSERT_EQ(shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
            EXPECT_FLOAT_EQ(static_cast<const btSphereShape*>(shape)->getRadius(), 0.25f);
        }
    }
    EXPECT_EQ(ragdoll->FindBoneByName(CStr("Tail")), nullptr);
    EXPECT_EQ(ragdoll->FindBoneByNodeIndex(9), nullptr);

    // A ball line of 30, 45, 0.5 ties the spine to the pelvis; the hinge
    // ties the head to the spine with its limits in radians.
    ASSERT_EQ(ragdoll->GetNumJoints(), 2u);
    EXPECT_EQ(physics->GetNumJoints(), 2u);
    ASSERT_EQ(ragdoll->GetJoint(0).constraint()->getConstraintType(), CONETWIST_CONSTRAINT_TYPE);
    auto* cone = static_cast<btConeTwistConstraint*>(ragdoll->GetJoint(0).constraint());
    EXPECT_GE(BodyIndex(&cone->getRigidBodyA()), 0);
    EXPECT_EQ(BodyIndex(&cone->getRigidBodyA()), BodyIndex(ragdoll->FindBoneByName(CStr("Spine"))->GetRigidBody()));
    EXPECT_EQ(BodyIndex(&cone->getRigidBodyB()), BodyIndex(ragdoll->FindBoneByName(CStr("Pelvis"))->GetRigidBody()));
    EXPECT_NEAR(cone->getSwingSpan1(), 30.0f * DEG, 1e-5f);
    EXPECT_NEAR(cone->getSwingSpan2(), 30.0f * DEG, 1e-5f);
    EXPECT_NEAR(cone->getTwistSpan(), 45.0f * DEG, 1e-5f);
    // The twist axis is the definition's axis: the frames' first axes.
    const btVector3 twist =
        cone->getRigidBodyA().getWorldTransform().getBasis() * cone->getAFrame().getBasis().getColumn(0);
    EXPECT_NEAR(twist.z(), 1.0f, 1e-5f);
    // The pivot is the spine node, 128 units up.
    const btVector3 pivot = cone->getRigidBodyA().getWorldTransform() * cone->getAFrame().getOrigin();
    EXPECT_NEAR(pivot.z() * 32.0f, 128.0f, 1e-3f);
    ASSERT_EQ(ragdoll->GetJoint(1).constraint()->getConstraintType(), HINGE_CONSTRAINT_TYPE);
    auto* hinge = static_cast<btHingeConstraint*>(ragdoll->GetJoint(1).constraint());
    EXPECT_NEAR(hinge->getLowerLimit(), -30.0f * DEG, 1e-5f);
    EXPECT_NEAR(hinge->getUpperLimit(), 60.0f * DEG, 1e-5f);

    // The simulated nodes are the animation's no longer.
    const BitField64<128>& managed = Instance(man)->GetManaged();
    EXPECT_TRUE(managed.IsSetBit(0) && managed.IsSetBit(1) && managed.IsSetBit(2));
    EXPECT_FALSE(managed.IsSetBit(3));
}

TEST_F(RagdollTest, FallsOntoAPlaneWritingItsNodesAndGoesCleanly)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    // Lying along -Y at height 64: the model's Z axis is the world's -Y.
    PhysEntity* man = Man(Vector3(0, 0, 64));
    Matrix43 lying(true);
    lying.m[1] = Vector3(0, 0, 1);
    lying.m[2] = Vector3(0, -1, 0);
    lying.m[3] = Vector3(0, 0, 64);
    man->ISetMatrix(lying);
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Human"), 80.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    EXPECT_NEAR(ragdoll->GetBone(2)->GetRigidBody()->getCenterOfMassPosition().y() * 32.0f, -128.0f, 1e-3f);
    Steps(600);
    // The entity stays; the nodes (in model space) come down to the ground,
    // the bodies' radius of 8 above it.
    EXPECT_EQ(man->IGetMatrix(), lying);
    for (uint node = 0; node < 3; ++node) {
        const Vector3 p = lying.TransformPoint(Instance(man)->GetNodeTransform(node).m[3]);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << node;
        EXPECT_NEAR(p.z, 8.0f, 4.0f) << node;
    }
    // Each node follows its body.
    for (uint i = 0; i < 3; ++i) {
        BulletBoneController* bone = ragdoll->GetBone(i);
        const Vector3 expected = (bone->GetBodyToNode() * bone->GetWorldTransform()).m[3];
        const Vector3 node = lying.TransformPoint(Instance(man)->GetNodeTransform(bone->GetNodeIndex()).m[3]);
        EXPECT_NEAR(node.x, expected.x, 0.5f) << i;
        EXPECT_NEAR(node.y, expected.y, 0.5f) << i;
        EXPECT_NEAR(node.z, expected.z, 0.5f) << i;
    }

    // Going, the ragdoll takes its joints and bodies and frees every node.
    physics->DestroyBody(man);
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_EQ(physics->GetBulletWorld()->getNumCollisionObjects(), 1);
    for (uint node = 0; node < 128; ++node)
        EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(node)) << node;
}

// What a moved body writes into its node: the body's transform taken into
// the entity's frame (the rigid inverse: transposed rotation, position taken
// off), then carried by the body-to-node matrix, in Matrix43's arithmetic.
Matrix43 NodeOfBody(const btTransform& body, const Matrix43& entity, const Matrix43& bodyToNode)
{
    Matrix43 inverse;
    for (int i = 0; i < 3; ++i)
        inverse.m[i] = Vector3(entity.m[0][i], entity.m[1][i], entity.m[2][i]);
    inverse.m[3] = inverse.TransformVector(entity.m[3]).Negated();
    return bodyToNode * (BulletWorld::btTransform2Matrix(body) * inverse);
}

TEST_F(RagdollTest, WriteBackGivesEachNodeItsBodyInTheEntityFrameToTheBit)
{
    // A turned and moved entity, so that a row or column taken for another
    // shows in every node.
    PhysEntity* man = Man(Vector3(0, 0, 64));
    const Matrix43 entity = BulletWorld::btTransform2Matrix(
        btTransform(btQuaternion(btVector3(0.3f, -0.5f, 0.8f).normalized(), 0.7f), btVector3(1.5f, -2.0f, 3.25f)));
    man->ISetMatrix(entity);
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Human"), 80.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    ASSERT_EQ(ragdoll->GetNumBones(), 3u);

    const struct {
        btVector3 axis;
        float angle;
        btVector3 origin;
    } bodies[] = {
        {btVector3(0, 0, 1), 0.0f, btVector3(0, 0, 0)},
        {btVector3(1, 0, 0), 1.2f, btVector3(0.25f, 4.0f, -1.0f)},
        {btVector3(0, 1, 0), -2.5f, btVector3(-3.0f, 0.5f, 2.0f)},
        {btVector3(-0.6f, 0.2f, 0.77f), 3.0f, btVector3(100.0f, -250.0f, 0.03125f)},
    };
    for (uint i = 0; i < ragdoll->GetNumBones(); ++i) {
        BulletBoneController* bone = ragdoll->GetBone(i);
        for (const auto& b : bodies) {
            const btTransform t(btQuaternion(b.axis.normalized(), b.angle), b.origin);
            bone->setWorldTransform(t);
            EXPECT_EQ(Instance(man)->GetNodeTransform(bone->GetNodeIndex()),
                      NodeOfBody(t, entity, bone->GetBodyToNode()))
                << "bone " << i << ", angle " << b.angle;
        }
    }
    // The entity itself never moves with its bodies.
    EXPECT_EQ(man->IGetMatrix(), entity);
}

TEST_F(RagdollTest, AStillBoneStaysKinematicAndAnimated)
{
    PhysEntity* man = Man(Vector3(0, 0, 64));
    const Matrix43 headBefore = Instance(man)->GetNodeTransform(2);
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Stiff"), 80.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    BulletBoneController* head = ragdoll->FindBoneByName(CStr("Head"));
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->GetRigidBody()->isKinematicObject());
    EXPECT_EQ(head->GetMass(), 0.0f);
    EXPECT_NEAR(ragdoll->FindBoneByName(CStr("Pelvis"))->GetMass(), 40.0f, 1e-4f);
    EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(2));
    // A fixed joint ties the spine to the pelvis.
    ASSERT_EQ(ragdoll->GetNumJoints(), 1u);

    const btTransform start = head->GetRigidBody()->getWorldTransform();
    Steps(30);
    EXPECT_EQ(head->GetRigidBody()->getWorldTransform().getOrigin(), start.getOrigin());
    EXPECT_EQ(Instance(man)->GetNodeTransform(2).m[3], headBefore.m[3]);

    // Placed by the game, the body moves; its node stays the animation's.
    Matrix43 place(true);
    place.m[3] = Vector3(32, 0, 256);
    head->SetWorldTransform(place);
    EXPECT_NEAR(head->GetRigidBody()->getWorldTransform().getOrigin().z(), 8.0f, 1e-5f);
    EXPECT_EQ(Instance(man)->GetNodeTransform(2).m[3], headBefore.m[3]);
}

TEST_F(RagdollTest, MasslessDynamicBonesShareTheMassEqually)
{
    PhysEntity* man = Man(Vector3(0, 0, 64));
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Massless"), 90.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    for (uint i = 0; i < ragdoll->GetNumBones(); ++i) {
        EXPECT_NEAR(ragdoll->GetBone(i)->GetMass(), 30.0f, 1e-4f) << i;
        EXPECT_FALSE(ragdoll->GetBone(i)->GetRigidBody()->isKinematicObject()) << i;
    }
}

TEST_F(RagdollTest, TracesAskForRagdollsAndMeetTheBones)
{
    PhysEntity* man = Man(Vector3(0, 0, 64));
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Human"), 80.0f, 0xFFFFFFFFu);
    ASSERT_NE(ragdoll, nullptr);
    // A line across the spine's capsule (x from -64 to 64 at z 160).
    BaseTrace trace;
    trace.start = Vector3(-64, 0, 160);
    trace.end = Vector3(64, 0, 160);
    trace.length = 128.0f;
    EXPECT_FALSE(ragdoll->TraceMove(&trace));
    EXPECT_EQ(trace.hitEntity, nullptr);
    trace.flags = BulletRagdollController::TRACE_RAGDOLLS;
    ASSERT_TRUE(ragdoll->TraceMove(&trace));
    EXPECT_EQ(identity::SerialOf(trace.hitEntity), identity::SerialOf(man));
    EXPECT_EQ(trace.bone, 1);
    EXPECT_NEAR(trace.fraction, (64.0f - 8.0f) / 128.0f, 1e-3f);
    EXPECT_NEAR(trace.plane.normal.x, -1.0f, 1e-3f);
    trace.length = 0.0f;
    EXPECT_FALSE(ragdoll->TraceMove(&trace));

    EXPECT_TRUE(ragdoll->Intersects(Vector3(-64, 0, 100), Vector3(64, 0, 100), ~0u));
    EXPECT_FALSE(ragdoll->Intersects(Vector3(-64, 0, 300), Vector3(64, 0, 300), ~0u));
    EXPECT_FALSE(BulletWorld::dRagdollIntersect(man, &trace));
}

TEST_F(RagdollTest, NoBodyOnAnAddedBoneAndNoJointToABonelessParent)
{
    PhysEntity* man = Man(Vector3(0, 0, 64));
    BulletRagdollController* ragdoll = physics->CreateRagdoll(man, CStr("Added"), 80.0f, ~0u);
    ASSERT_NE(ragdoll, nullptr) << LogText();
    ASSERT_EQ(ragdoll->GetNumBones(), 1u);
    EXPECT_STREQ(ragdoll->GetBone(0)->GetName().cstr(), "Spine");
    EXPECT_EQ(ragdoll->GetNumJoints(), 0u);
    EXPECT_TRUE(Has(4, "no body on added bone 'Tip'")) << LogText();
    EXPECT_TRUE(Has(4, "joint of bone 'Spine' without a body")) << LogText();
    // The added bone's offset is not a node: only the skeleton's dynamic
    // bones are managed.
    EXPECT_TRUE(Instance(man)->GetManaged().IsSetBit(0));
    EXPECT_TRUE(Instance(man)->GetManaged().IsSetBit(1));
    EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(2));
}

TEST_F(RagdollTest, MakersRefuseWithoutDefinitionAnimatedMeshOrBone)
{
    PhysEntity* plain = New("plain", Vector3(0, 0, 0));
    BulletDynamicController* box = DynamicBox(plain, Vector3(32, 32, 32), 1.0f);
    PhysEntity* man = Man(Vector3(0, 0, 64));
    BulletDynamicController* manBox = DynamicBox(man, Vector3(32, 32, 32), 1.0f);
    ASSERT_TRUE(box && manBox);
    // Each body is told again by a velocity of its own.
    box->SetVelocity(Vector3(32, 0, 0));
    manBox->SetVelocity(Vector3(0, 64, 0));
    const struct {
        Entity* entity;
        const char* ragdoll;
        const char* message;
    } cases[] = {
        {man, "Nobody", "Can't found ragdoll definition Nobody"},
        {plain, "Human", "Can't create Human ragdoll from other than animated MeshObject"},
        {man, "Tailed", "RagdollCreate: Tailed can't found bone 'Tail'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ragdoll);
        ScriptAPITest::log.lines.clear();
        EXPECT_EQ(physics->CreateRagdoll(c.entity, CStr(c.ragdoll), 80.0f, ~0u), nullptr);
        EXPECT_TRUE(Has(4, c.message)) << LogText();
    }
    // The entities keep their physics and every node stays animated.
    EXPECT_TRUE(HasVelocity(plain->GetPhysics(), Vector3(32, 0, 0)));
    EXPECT_TRUE(HasVelocity(man->GetPhysics(), Vector3(0, 64, 0)));
    EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(0));
}

} // namespace
} // namespace qlr_test

namespace qlr_test {
namespace {

std::vector<Entity*> goners;

// A ragdoll and a vehicle whose physics goes from a simulate handler, inside
// the step: the bodies leave when the step is over and nothing is used after
// it went.
TEST_F(RagdollTest, PhysicsGoingInsideAStepLeavesNothingBehind)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    PhysEntity* man = Man(Vector3(0, 0, 64));
    ASSERT_NE(physics->CreateRagdoll(man, CStr("Human"), 80.0f, ~0u), nullptr);

    static const char* const names[] = {"hull", "material/test", nullptr};
    CollWriter chassis;
    chassis.Box(0, 1, 64, 32, 8);
    ObjectGeometry* geometry =
        manager->LoadGeometryData(CStr("models/car.xob"), chassis.bytes.data(),
                                  static_cast<uint>(chassis.bytes.size()), names, Vector3(0, 0, 0));
    ASSERT_NE(geometry, nullptr);
    GeometryModel model("models/car.xob", geometry);
    PhysEntity* car = New("car", Vector3(200, 0, 40));
    car->SetObject(&model, nullptr);
    BulletVehicleController* vehicle = physics->CreateVehicle(car, Vector3(0, 0, 0), 100.0f, ~0u);
    ASSERT_NE(vehicle, nullptr);
    vehicle->AddWheel(Vector3(0, 0, 0), Vector3(0, 0, -32), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(), material);

    PhysEntity* killer = New("killer", Vector3(-300, 0, 64), EV_SIMULATE);
    DynamicBox(killer, Vector3(16, 16, 16), 1.0f);
    goners = {man, car};
    killer->onSimulate = [](PhysEntity* self) {
        if (self->steps.size() == 10)
            for (Entity* e : goners)
                e->SetPhysicsController(nullptr);
    };
    Steps(30);
    EXPECT_EQ(man->GetPhysics(), nullptr);
    EXPECT_EQ(car->GetPhysics(), nullptr);
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    // The ground and the killer's box are left.
    EXPECT_EQ(physics->GetBulletWorld()->getNumCollisionObjects(), 2);
    EXPECT_EQ(physics->GetBulletWorld()->getNumConstraints(), 0);
    for (uint node = 0; node < 3; ++node)
        EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(node));
    car->SetObject(nullptr, nullptr);
    geometry->Release();
    goners.clear();
}

} // namespace
} // namespace qlr_test
