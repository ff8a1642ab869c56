// Mesh animators: the base animator's key-times-parent product, the
// default animator's local and global extra transforms on top of it, its
// transforms addressed by bone through the owner's skeleton, and the nodes
// it takes over in an instance's update.
#include <gtest/gtest.h>

#include <type_traits>

#include "models/mesh_entity_fixture.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshanimator.h"

namespace qlr_test {
namespace {

void ExpectMatrixNear(const Matrix43& a, const Matrix43& b, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << what << " row " << r << " column " << c;
}

Matrix43 Translation(float x, float y, float z) { return Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z); }

QKey Key(const Quaternion& rotation, const Vector3& translation)
{
    QKey k;
    k.rotation = rotation;
    k.translation = translation;
    return k;
}

class AnimatorTest : public MeshEntityTest {
protected:
    void SetUp() override
    {
        MeshEntityTest::SetUp();
        ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
        entity = Show();
        ASSERT_NE(entity, nullptr);
        owner = MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
        ASSERT_NE(owner, nullptr);
        animator.SetOwner(owner);
        head = static_cast<uint>(object->GetSkeleton().ExternNodeIndex(1));
        for (uint b = 0; b < Skeleton::MAX_BONES; ++b)
            if (object->GetSkeleton().InternNodeIndex(b) < 0) {
                unmapped = b;
                break;
            }
    }

    Entity* entity = nullptr;
    MeshObjectAnimatedInstance* owner = nullptr;
    DefaultMeshObjectAnimator animator;
    uint head = 0;
    uint unmapped = 0;
};

TEST_F(AnimatorTest, TransformNodeAddsLocalAndGlobalTransformsToTheBaseProduct)
{
    const Matrix43 parent(0, 0, 1, 1, 0, 0, 0, 1, 0, 5, 6, 7); // a turn and a move
    const QKey key = Key(Quaternion(0, 0, 0.70710677f, 0.70710677f), Vector3(1, 2, 3));
    Matrix43 base;
    MeshObjectAnimator().TransformNode(object, 1, base, key, parent);
    ExpectMatrixNear(base, Matrix43::FromQKey(key) * parent, "base");

    // An identity key gives exactly the parent.
    Matrix43 plain;
    MeshObjectAnimator().TransformNode(object, 1, plain, Key(Quaternion(0, 0, 0, 1), Vector3(0, 0, 0)), parent);
    EXPECT_EQ(plain, parent);

    const Matrix43 turn(0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 0, 0); // a quarter about z, moved by 4
    Matrix43 expectedGlobal = base;
    for (int i = 0; i < 3; ++i)
        expectedGlobal.m[i] = turn.TransformVector(base.m[i]);
    const struct {
        const char* name;
        bool set;
        bool local;
        Matrix43 extra;
        Matrix43 want;
    } cases[] = {
        {"no extra transform", false, false, Matrix43(true), base},
        {"local: extra times the product", true, true, turn, turn * base},
        {"global: axes turned, position kept", true, false, turn, expectedGlobal},
        {"global translation only: the base product", true, false, Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 9, 9),
         base},
    };
    for (const auto& c : cases) {
        DefaultMeshObjectAnimator a;
        a.SetOwner(owner);
        if (c.set) {
            ASSERT_TRUE(c.local ? a.SetAdditionalLocalTransform(nullptr, head, c.extra)
                                : a.SetAdditionalGlobalTransform(nullptr, head, c.extra))
                << c.name;
        }
        Matrix43 out;
        a.TransformNode(object, 1, out, key, parent);
        ExpectMatrixNear(out, c.want, c.name);
        // Node 0 carries nothing.
        a.TransformNode(object, 0, out, key, parent);
        ExpectMatrixNear(out, base, c.name);
    }
}

TEST_F(AnimatorTest, TransformsByBoneFollowTheInstanceRules)
{
    Matrix43 got;
    EXPECT_FALSE(animator.GetAdditionalTransform(unmapped, got));
    EXPECT_FALSE(animator.SetAdditionalLocalTransform(entity, unmapped, Matrix43(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0)));
    ASSERT_TRUE(animator.GetAdditionalTransform(head, got));
    EXPECT_EQ(got, Matrix43(true));
    EXPECT_EQ(animator.GetNumNodes(), 0u); // nothing allocated yet
    // Removing what is not there changes nothing.
    EXPECT_FALSE(animator.SetAdditionalGlobalTransform(entity, head, Matrix43(true)));

    const Matrix43 m(0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3);
    entity->ClearFlags(TFL_UPDATEINSTANCE);
    ASSERT_TRUE(animator.SetAdditionalLocalTransform(entity, head, m));
    EXPECT_TRUE(entity->IsFlagSet(TFL_UPDATEINSTANCE));
    EXPECT_EQ(animator.GetNumNodes(), object->GetSkeleton().GetNumNodes());
    EXPECT_TRUE(animator.GetAdditionalMask().IsSetBit(1));
    EXPECT_TRUE(animator.GetLocalMask().IsSetBit(1));
    ASSERT_TRUE(animator.GetAdditionalTransform(head, got));
    EXPECT_EQ(got, m);

    // The same matrix again: false, but the local bit follows the call.
    entity->ClearFlags(TFL_UPDATEINSTANCE);
    EXPECT_FALSE(animator.SetAdditionalLocalTransform(entity, head, m));
    EXPECT_FALSE(animator.SetAdditionalGlobalTransform(entity, head, m));
    EXPECT_FALSE(animator.GetLocalMask().IsSetBit(1));
    EXPECT_FALSE(entity->IsFlagSet(TFL_UPDATEINSTANCE));

    // Angles form: no turn, no move and scale 1 remove the transform.
    EXPECT_TRUE(animator.SetAdditionalLocalTransform(entity, head, Vector3(0, 0, 0), Vector3(0, 0, 0), 1.0f));
    EXPECT_FALSE(animator.GetAdditionalMask().IsSetBit(1));
    EXPECT_TRUE(animator.SetAdditionalLocalTransform(nullptr, head, Vector3(0, 90, 0), Vector3(1, 0, 0), 2.0f));
    ASSERT_TRUE(animator.GetAdditionalTransform(head, got));
    Matrix43 want(true);
    want.SetAnglesScaled(Vector3(0, 90, 0), 2.0f);
    want.m[3] = Vector3(1, 0, 0);
    EXPECT_EQ(got, want);

    // Without an owner every bone is unmapped.
    DefaultMeshObjectAnimator lone;
    EXPECT_FALSE(lone.GetAdditionalTransform(head, got));
    EXPECT_FALSE(lone.SetAdditionalLocalTransform(nullptr, head, m));
}

using AnimatorWalkTest = MeshEntityTest;

TEST_F(AnimatorWalkTest, TheDefaultAnimatorTakesItsNodesInTheInstanceWalk)
{
    // Spine, Head at (0, 0, 2) above it, Layer1 at (0, 0, 1) above Head.
    xob6::Model m = Basic();
    m.nodes[1].child = 2;
    m.nodes.emplace_back(m.Name("Layer1"));
    m.nodes[2].translation[2] = 1.0f;
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    auto* instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
    ASSERT_NE(instance, nullptr);
    const uint head = static_cast<uint>(object->GetSkeleton().ExternNodeIndex(1));

    DefaultMeshObjectAnimator animator;
    animator.SetOwner(instance);
    ASSERT_TRUE(animator.SetAdditionalLocalTransform(nullptr, head, Translation(1, 0, 0)));
    // The instance's own transform of the node is not applied once the
    // animator computes it.
    ASSERT_TRUE(instance->SetAdditionalLocalTransform(nullptr, head, Translation(0, 5, 0)));
    BitField64<128> nodes;
    nodes.SetBit(1);
    instance->SetAnimator(&animator, nodes);
    instance->Update(e);
    EXPECT_EQ(instance->GetNodeTransform(1).m[3], Vector3(1, 0, 2));
    EXPECT_EQ(instance->GetNodeTransform(2).m[3], Vector3(1, 0, 3)); // the child follows
    instance->SetAnimator(nullptr, BitField64<128>());
    instance->Update(e);
    EXPECT_EQ(instance->GetNodeTransform(1).m[3], Vector3(0, 5, 2));
}

TEST(MeshAnimatorTypes, OwnedArraysAreNotCopied)
{
    // Copies would share the transforms that both destructors free.
    EXPECT_FALSE(std::is_copy_constructible_v<DefaultMeshObjectAnimator>);
    EXPECT_FALSE(std::is_copy_assignable_v<DefaultMeshObjectAnimator>);
    EXPECT_FALSE(std::is_copy_constructible_v<MeshObjectAnimatedInstance>);
    EXPECT_FALSE(std::is_copy_assignable_v<MeshObjectAnimatedInstance>);
}

} // namespace
} // namespace qlr_test
