// Skeletons: node lookups, the bone map, the bind pose, and the walk that
// turns an animated instance's keys into model-space node transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_skeleton.h"

using namespace qlr;

namespace {

// Nodes given as (parent) in index order; children are linked in index
// order (first child = lowest index).
void Build(Skeleton& s, const std::vector<int>& parents)
{
    s.AllocHierarchy(static_cast<uint>(parents.size()));
    std::vector<int> last(parents.size(), -1);
    for (size_t i = 1; i < parents.size(); ++i) {
        const int p = parents[i];
        if (last[p] < 0)
            s.GetNode(p).child = static_cast<int>(i);
        else
            s.GetNode(last[p]).sibling = static_cast<int>(i);
        last[p] = static_cast<int>(i);
    }
}

Quaternion AboutZ(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return Quaternion(0.0f, 0.0f, std::sin(h), std::cos(h));
}

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Records the nodes it is asked for and answers a fixed translation.
class RecordingAnimator : public MeshObjectAnimator {
public:
    std::vector<uint> order;
    void TransformNode(const MeshObject* model, uint node, Matrix43& out, const QKey& key,
                       const Matrix43& parent) override
    {
        order.push_back(node);
        MeshObjectAnimator::TransformNode(model, node, out, key, parent);
    }
};

class Instance : public MeshObjectAnimatedInstance {
public:
    explicit Instance(uint nodes) : MeshObjectAnimatedInstance(nullptr, nullptr, nodes) {}
    using MeshObjectAnimatedInstance::AllocMorphs;
};

BitField64<128> All() { return BitField64<128>().SetAll(); }

} // namespace

TEST(Skeleton, LookupsAndBoneMap)
{
    Skeleton s;
    EXPECT_EQ(s.FindNode("a"), -1);
    EXPECT_EQ(s.InternNodeIndex(0), -1);
    EXPECT_TRUE(s.GetNodeName(0).IsNull());

    Build(s, {-1, 0, 0});
    static const char a[] = "Spine";
    static const char b[] = "Head";
    s.GetNode(1).name = a;
    s.GetNode(2).name = b;
    char copy[] = "Spine";
    EXPECT_EQ(s.FindNode(a), 1);
    EXPECT_EQ(s.FindNode(copy), 1); // by content too
    EXPECT_EQ(s.FindNode("spine"), -1); // with case
    EXPECT_EQ(s.FindNode(CStr()), 0);   // null matches the unnamed root
    s.GetNode(2).name = a;
    EXPECT_EQ(s.FindNode(a), 1); // the lower of two
    EXPECT_TRUE(s.GetNodeName(3).IsNull());

    EXPECT_EQ(s.MapBone(7, 1), -1);
    EXPECT_EQ(s.MapBone(7, 2), 1); // the later node wins, the earlier is answered
    EXPECT_EQ(s.InternNodeIndex(7), 2);
    EXPECT_EQ(s.InternNodeIndex(96), -1);
    EXPECT_EQ(s.InternNodeIndex(0x7FFFFFFF), -1);
    EXPECT_EQ(s.MapBone(96, 1), -1);
    EXPECT_TRUE(s.GetBoneMask().IsSetBit(7));
    EXPECT_FALSE(s.GetBoneMask().IsSetBit(6));

    s.AllocHierarchy(0);
    EXPECT_EQ(s.InternNodeIndex(7), -1);
    EXPECT_EQ(s.GetNumNodes(), 0u);
}

TEST(Skeleton, SwapExchangesEverything)
{
    Skeleton a, b;
    Build(a, {-1, 0});
    a.MapBone(3, 1);
    a.SetLayerNode(1);
    a.SetReferencePoint(Vector3(1, 2, 3));
    a.Swap(b);
    EXPECT_EQ(a.GetNumNodes(), 0u);
    EXPECT_EQ(a.InternNodeIndex(3), -1);
    EXPECT_EQ(a.GetLayerNode(), -1);
    EXPECT_EQ(b.GetNumNodes(), 2u);
    EXPECT_EQ(b.InternNodeIndex(3), 1);
    EXPECT_EQ(b.GetLayerNode(), 1);
    EXPECT_EQ(b.GetReferencePoint(), Vector3(1, 2, 3));
    EXPECT_TRUE(b.GetBoneMask().IsSetBit(3));
}

TEST(Skeleton, TPoseAndInverseBindPose)
{
    Skeleton s;
    Build(s, {-1, 0, 1});
    s.GetRestKey(0).rotation = AboutZ(90);
    s.GetRestKey(0).translation = Vector3(10, 0, 0);
    s.GetRestKey(1).translation = Vector3(1, 0, 0);
    s.GetRestKey(2).translation = Vector3(0, 0, 2);
    s.ComputeInverseBindPose();
    // Node 1 sits at (10, 1, 0), node 2 at (10, 1, 2): their inverses carry
    // those points to the nodes' origins.
    ExpectNear(s.GetNodeInverse(1).TransformPoint(Vector3(10, 1, 0)), Vector3(0, 0, 0));
    ExpectNear(s.GetNodeInverse(2).TransformPoint(Vector3(10, 1, 2)), Vector3(0, 0, 0));
    ExpectNear(s.GetNodeInverse(2).TransformPoint(Vector3(10, 2, 2)), Vector3(1, 0, 0));

    NodeTarget t[3];
    t[1].time = 0.5f;
    s.GetTPose(t);
    EXPECT_EQ(t[1].key.translation, Vector3(1, 0, 0));
    EXPECT_EQ(t[1].time, 0.5f); // the blend float stays
}

TEST(Skeleton, UpdateNodesComposesParentFirstLastChildFirst)
{
    // 0 -> {1, 2, 3}, 1 -> {4}
    Skeleton s;
    Build(s, {-1, 0, 0, 0, 1});
    Instance inst(5);
    NodeTarget* k = inst.GetNodeTargets();
    k[0].key.rotation = AboutZ(90);
    k[0].key.translation = Vector3(10, 0, 0);
    k[1].key.translation = Vector3(1, 0, 0);
    k[4].key.translation = Vector3(0, 1, 0);
    k[3].key.translation = Vector3(0, 0, 5);

    RecordingAnimator animator;
    inst.SetAnimator(&animator, All());
    inst.UpdateNodes(s);
    EXPECT_EQ(animator.order, (std::vector<uint>{0, 3, 2, 1, 4}));
    ExpectNear(inst.GetNodeTransform(1)[3], Vector3(10, 1, 0));
    ExpectNear(inst.GetNodeTransform(4)[3], Vector3(9, 1, 0));
    ExpectNear(inst.GetNodeTransform(3)[3], Vector3(10, 0, 5));

    // Without the animator the same transforms come from the skeleton.
    inst.SetAnimator(nullptr, BitField64<128>());
    const Matrix43 before = inst.GetNodeTransform(4);
    inst.GetNodeTransform(4).SetIdentity();
    inst.UpdateNodes(s);
    EXPECT_EQ(inst.GetNodeTransform(4), before);
}

// A full tree of 96 nodes (deep chains and wide fans) with turns about
// every axis: each node's transform is its key's matrix times its parent's.
TEST(Skeleton, UpdateNodesEqualsTheKeyProductsOnAFullTree)
{
    std::vector<int> parents(96, -1);
    for (int i = 1; i < 96; ++i)
        parents[i] = i < 8 ? i - 1 : (i % 3 == 0 ? i / 3 : i - 1);
    Skeleton s;
    Build(s, parents);
    Instance inst(96);
    for (int i = 0; i < 96; ++i) {
        Quaternion q(std::sin(0.1f * i), std::cos(0.3f * i), std::sin(0.7f * i + 1.0f), 1.0f + 0.01f * i);
        const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = Quaternion(q.x / len, q.y / len, q.z / len, q.w / len);
        inst.GetNodeTargets()[i].key.rotation = q;
        inst.GetNodeTargets()[i].key.translation = Vector3(0.5f * i, -1.0f, 0.25f * (i % 7));
    }
    inst.UpdateNodes(s);
    for (int i = 0; i < 96; ++i) {
        const Matrix43 local = Matrix43::FromQKey(inst.GetNodeTargets()[i].key);
        const Matrix43 expected = parents[i] < 0 ? local : local * inst.GetNodeTransform(parents[i]);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(inst.GetNodeTransform(i)[r][c], expected[r][c], 1e-3f) << "node " << i << " row " << r;
    }
}

TEST(Skeleton, ManagedNodesKeepTheirTransformAndParentTheirChildren)
{
    Skeleton s;
    Build(s, {-1, 0, 1});
    Instance inst(3);
    inst.GetNodeTargets()[2].key.translation = Vector3(0, 0, 1);
    Matrix43 outside(true);
    outside[3] = Vector3(5, 5, 5);
    EXPECT_FALSE(inst.SetNodeTransform(nullptr, 1, outside)); // not managed yet
    inst.SetManaged(BitField64<128>(1));
    EXPECT_TRUE(inst.SetNodeTransform(nullptr, 1, outside));

    RecordingAnimator animator;
    inst.SetAnimator(&animator, All());
    inst.UpdateNodes(s);
    EXPECT_EQ(inst.GetNodeTransform(1), outside);
    ExpectNear(inst.GetNodeTransform(2)[3], Vector3(5, 5, 6));
    EXPECT_EQ(animator.order, (std::vector<uint>{0, 2})); // the managed node never reaches it
}

TEST(Skeleton, AdditionalTransformsLocalAndGlobal)
{
    Skeleton s;
    Build(s, {-1, 0, 1});
    Instance inst(3);
    inst.GetNodeTargets()[1].key.translation = Vector3(1, 0, 0);
    inst.GetNodeTargets()[2].key.translation = Vector3(1, 0, 0);

    Matrix43 turn(true);
    turn.SetQuaternion(AboutZ(90));
    turn[3] = Vector3(0, 0, 7);

    // Global: node 1 keeps its animated position, only turns; the
    // translation of the extra transform has no effect.
    EXPECT_TRUE(inst.SetAdditionalNodeTransform(nullptr, 1, turn, false));
    EXPECT_FALSE(inst.SetAdditionalNodeTransform(nullptr, 1, turn, false)); // the same again
    inst.UpdateNodes(s);
    ExpectNear(inst.GetNodeTransform(1)[3], Vector3(1, 0, 0));
    ExpectNear(inst.GetNodeTransform(1)[0], Vector3(0, 1, 0));
    ExpectNear(inst.GetNodeTransform(2)[3], Vector3(1, 1, 0)); // the child follows the turn

    // Local with a translation: moves the node along its own axes.
    Matrix43 shift(true);
    shift[3] = Vector3(0, 2, 0);
    EXPECT_TRUE(inst.SetAdditionalNodeTransform(nullptr, 1, shift, true));
    inst.UpdateNodes(s);
    ExpectNear(inst.GetNodeTransform(1)[3], Vector3(1, 2, 0));

    // The animator's node ignores the instance's extra transform.
    MeshObjectAnimator base;
    inst.SetAnimator(&base, BitField64<128>(1));
    inst.UpdateNodes(s);
    ExpectNear(inst.GetNodeTransform(1)[3], Vector3(1, 0, 0));
    inst.SetAnimator(nullptr, BitField64<128>());

    // The identity removes it; removing twice changes nothing.
    EXPECT_TRUE(inst.SetAdditionalNodeTransform(nullptr, 1, Matrix43(true), true));
    EXPECT_FALSE(inst.SetAdditionalNodeTransform(nullptr, 1, Matrix43(true), true));
    EXPECT_FALSE(inst.HasAdditionalTransform(1));
    inst.UpdateNodes(s);
    ExpectNear(inst.GetNodeTransform(1)[3], Vector3(1, 0, 0));
}

TEST(Skeleton, IdentityKeyUnderBaseAnimatorGivesExactlyTheParent)
{
    Skeleton s;
    Build(s, {-1, 0, 1});
    Instance inst(3);
    inst.GetNodeTargets()[0].key.rotation = AboutZ(33);
    inst.GetNodeTargets()[0].key.translation = Vector3(3, 4, 5);
    MeshObjectAnimator base;
    inst.SetAnimator(&base, BitField64<128>(1));
    inst.UpdateNodes(s);
    EXPECT_EQ(inst.GetNodeTransform(1), inst.GetNodeTransform(0));
}

TEST(Skeleton, FewerThanThreeNodesNeverRecompute)
{
    Skeleton s;
    Build(s, {-1, 0});
    Instance inst(2);
    inst.GetNodeTargets()[1].key.translation = Vector3(1, 0, 0);
    inst.UpdateNodes(s);
    EXPECT_EQ(inst.GetNodeTransform(1), Matrix43(true));
}

TEST(Skeleton, FullTreesOfNinetySixNodes)
{
    struct Case {
        const char* name;
        bool chain;
    };
    for (const Case c : {Case{"chain", true}, Case{"fan", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<int> parents(96);
        parents[0] = -1;
        for (int i = 1; i < 96; ++i)
            parents[i] = c.chain ? i - 1 : 0;
        Skeleton s;
        Build(s, parents);
        Instance inst(96);
        for (int i = 1; i < 96; ++i)
            inst.GetNodeTargets()[i].key.translation = Vector3(1, 0, 0);
        RecordingAnimator animator;
        inst.SetAnimator(&animator, All());
        inst.UpdateNodes(s);
        ASSERT_EQ(animator.order.size(), 96u);
        EXPECT_EQ(animator.order[1], c.chain ? 1u : 95u);
        ExpectNear(inst.GetNodeTransform(95)[3], Vector3(c.chain ? 95.0f : 1.0f, 0, 0));
    }
}

TEST(MeshObjectAnimatedInstance, NodesAndMorphsStartCleared)
{
    Instance inst(4);
    EXPECT_EQ(inst.GetTypeID(), 1004u);
    EXPECT_TRUE(inst.HasType(1003));
    EXPECT_TRUE(inst.HasType(1002));
    EXPECT_STREQ(inst.GetTypeName(), "MeshObjectAnimatedInstance");
    for (uint i = 0; i < 4; ++i) {
        EXPECT_TRUE(inst.GetLocalOrientation(i).rotation.IsIdentity());
        EXPECT_EQ(inst.GetNodeTargets()[i].time, 0.0f);
        EXPECT_EQ(inst.GetNodeTransform(i), Matrix43(true));
    }
    inst.AllocMorphs(3);
    EXPECT_EQ(inst.GetNumMorphs(), 3u);
    EXPECT_EQ(inst.GetMorphWeight(2), 0.0f);
    BitField64<128> mask;
    EXPECT_EQ(inst.GetAnimator(&mask), nullptr);
    EXPECT_TRUE(mask.IsZero());
}
