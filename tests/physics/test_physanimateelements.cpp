// Elements of a model's geometry bound to nodes follow an animator: each
// moves the compound child it became (elements the body could not use
// become none), the animator sees the node and the element's placement,
// and a body the step does not refresh gets new bounds at once.
#include "coll_writer.h"
#include "geometry_model.h"
#include "physics_fixture.h"

#include <vector>

namespace qlr_test {
namespace {

// Lifts every element it is asked for by 32 units and notes the calls.
class LiftingAnimator : public AnimatorInterface {
public:
    void Animate(Matrix43& result, uint node, const Matrix43& element) override
    {
        nodes.push_back(node);
        placements.push_back(element.m[3]);
        result = element;
        result.m[3] = element.m[3] + Vector3(0, 0, 32);
    }
    std::vector<uint> nodes;
    std::vector<Vector3> placements;
};

class AnimateElementsTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        manager->CloneMaterial(CStr("metal"), 0, nullptr);
        // Element 0 names no known material: the body cannot use it. Element
        // 1 is bound to no node, element 2 to node 5.
        static const char* const names[] = {"lost", "nothing", "base", "metal", "arm", nullptr};
        CollWriter coll;
        coll.Header(3, 0, 1, 2, 0, 0, 0).Floats({8, 8, 8});
        coll.Header(3, 2, 3, 0, 0, 0, 0).Floats({16, 16, 4});
        coll.Header(3, 4, 3, 5, 64, 0, 0).Floats({8, 8, 8});
        geometry = manager->LoadGeometryData(CStr("models/crane.xob"), coll.bytes.data(),
                                             static_cast<uint>(coll.bytes.size()), names, Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new GeometryModel("models/crane.xob", geometry);
    }
    void TearDown() override
    {
        for (PhysEntity* e : made) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        delete model;
        geometry->Release();
        PhysicsWorldTest::TearDown();
    }
    PhysEntity* Crane()
    {
        PhysEntity* e = New("crane", Vector3(0, 0, 0));
        e->SetObject(model, nullptr);
        return e;
    }
    static const btCompoundShape* Compound(PhysicsController* body)
    {
        const btCollisionShape* shape = static_cast<BulletController*>(body)->GetCollisionObject()->getCollisionShape();
        return shape && shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr;
    }

    ObjectGeometry* geometry = nullptr;
    GeometryModel* model = nullptr;
};

TEST_F(AnimateElementsTest, BoundElementsMoveTheChildTheyBecame)
{
    PhysEntity* crane = Crane();
    BulletController* body = physics->CreateStaticBody(crane, 0xFFFFFFFFu);
    ASSERT_NE(body, nullptr);
    const btCompoundShape* compound = Compound(body);
    ASSERT_NE(compound, nullptr);
    ASSERT_EQ(compound->getNumChildShapes(), 2);
    const btVector3 base = compound->getChildTransform(0).getOrigin();
    ASSERT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(2, 0, 0));
    const btScalar topBefore = body->GetCollisionObject()->getBroadphaseHandle()->m_aabbMax.z();

    LiftingAnimator animator;
    body->AnimateElements(&animator);
    // Only the arm: the lost element became no child, the base has no node.
    ASSERT_EQ(animator.nodes, std::vector<uint>{5u});
    EXPECT_EQ(animator.placements[0], Vector3(64, 0, 0));
    EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(2, 0, 1));
    EXPECT_EQ(compound->getChildTransform(0).getOrigin(), base);
    // A static body is never refreshed by the step: its bounds follow now,
    // up to the lifted arm (top 1.25).
    EXPECT_LT(topBefore, 0.5f);
    EXPECT_GE(body->GetCollisionObject()->getBroadphaseHandle()->m_aabbMax.z(), 1.25f - 1e-4f);

    // Without an animator nothing moves.
    body->AnimateElements(nullptr);
    EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(2, 0, 1));
}

TEST_F(AnimateElementsTest, BodiesWithoutTheGeometryAskNothing)
{
    // A body built from definitions of its own holds no geometry.
    PhysEntity* plain = New("plain", Vector3(0, 0, 0));
    BulletDynamicController* box = DynamicBox(plain, Vector3(8, 8, 8), 1.0f);
    ASSERT_NE(box, nullptr);
    LiftingAnimator animator;
    box->AnimateElements(&animator);
    EXPECT_TRUE(animator.nodes.empty());

    // A dynamic body of the model animates as the static one does.
    PhysEntity* crane = Crane();
    BulletDynamicController* moving = physics->CreateDynamicBody(crane, Vector3(0, 0, 0), 2.0f, 0xFFFFFFFFu);
    ASSERT_NE(moving, nullptr);
    moving->AnimateElements(&animator);
    ASSERT_EQ(animator.nodes, std::vector<uint>{5u});
    const btCompoundShape* compound = Compound(moving);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(2, 0, 1));
}

} // namespace
} // namespace qlr_test
