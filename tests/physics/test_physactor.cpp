// The actor helper: its target matrix wins over the body at each simulate
// call; copies share the controller; nothing it does makes a constraint.
#include "physics_fixture.h"
#include "physics/qlr_physactor.h"

namespace qlr_test {
namespace {

TEST_F(PhysicsWorldTest, ActorHelperPutsItsOwnerAtTheTarget)
{
    PhysEntity* e = New("actor", Vector3(0, 0, 320));
    BulletDynamicController* body = DynamicBox(e, Vector3(32, 32, 32), 1.0f);
    ASSERT_NE(body, nullptr);
    const Matrix43 start = e->IGetMatrix();
    const Vector3 v[8] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 0),
                          Vector3(0, 1, 1), Vector3(1, 0, 1), Vector3(1, 1, 1), Vector3(2, 2, 2)};
    auto* actor = new PhysActorController(body, start, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], 2);
    EXPECT_EQ(actor->GetVector(7), Vector3(2, 2, 2));
    EXPECT_EQ(actor->GetFlags(), 2u);
    EXPECT_TRUE(actor->GetJoint().IsNull());
    EXPECT_EQ(physics->GetNumJoints(), 0u);

    // A target equal to where the entity is leaves it there.
    actor->OnSimulate(physics, 1.0f / 60.0f);
    EXPECT_EQ(e->IGetMatrix().m[3], start.m[3]);

    // Whatever the body did, the entity jumps to the last target set.
    Steps(20);
    EXPECT_LT(e->IGetMatrix().m[3].z, 320.0f);
    Matrix43 target(true);
    target.m[3] = Vector3(64, 0, 96);
    actor->SetTargetMatrix(Matrix43(true));
    actor->SetTargetMatrix(target);
    actor->OnSimulate(nullptr, 0.0f);
    EXPECT_EQ(e->IGetMatrix().m[3], Vector3(64, 0, 96));
    EXPECT_EQ(actor->GetTargetMatrix().m[3], Vector3(64, 0, 96));

    // Turning it on or off, or copying it, makes and breaks nothing.
    actor->Enable(true);
    actor->Enable(false);
    EXPECT_TRUE(actor->GetJoint().IsNull());
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    PhysActorController copy(*actor);
    const int index = BodyIndex(body);
    ASSERT_GE(index, 0);
    EXPECT_EQ(BodyIndex(copy.GetController()), index);
    EXPECT_TRUE(copy.GetJoint().IsNull());
    EXPECT_EQ(copy.GetTargetMatrix().m[3], Vector3(64, 0, 96));
    delete actor;
    EXPECT_EQ(BodyIndex(e->GetPhysics()), index);
}

} // namespace
} // namespace qlr_test
