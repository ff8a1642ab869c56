// The partition build: leaf codes, split order and axis limits, the empty
// and refused builds, the leaf cap, internal models and the leaf searches.
#include <cmath>
#include <limits>

#include "bsp_fixture.h"
#include "support/identity.h"
#include "world/qlr_worldmanager.h"

namespace qlr_test {
namespace {

struct Built {
    std::unique_ptr<BSPModel> model = std::make_unique<BSPModel>(nullptr);
    uint Count(uint code) const
    {
        uint n = 0;
        for (uint i = 0; i < model->GetNumLeafs(); ++i)
            n += model->GetLeaf(i)->contents == (code | C_LEAF);
        return n;
    }
    bool SplitsAxis(uint axis) const
    {
        for (uint i = 0; i < model->GetNumNodes(); ++i)
            if (model->GetNode(i)->axis == axis &&
                !IsSameNode(model->GetNode(i)->children[0], model->GetNode(i)->children[1]))
                return true;
        return false;
    }
};

Built Build(const AAB& bounds, const Vector3& cell, uint params, const std::vector<BSPCreateObstacleInfo>& obstacles = {})
{
    Built b;
    b.model->Create(bounds, cell, params, obstacles.empty() ? nullptr : obstacles.data(),
                    static_cast<uint>(obstacles.size()));
    return b;
}

TEST(BSPBuild, LeafCodesAndShapes)
{
    struct Case {
        const char* what;
        AAB bounds;
        Vector3 cell;
        uint params;
        uint nodes, leaves, code, codeCount;
    };
    const Case cases[] = {
        // Halved on the longest axis down to the cell size: 2 x 2 x 2 leaves.
        {"open", AAB(0, 0, 0, 64, 64, 64), Vector3(32, 32, 32), 0xFFFFFF, 7, 8, LEAF_OPEN, 8},
        // Depth 0 splits once, then both sides pass the limit.
        {"depth 0", AAB(0, 0, 0, 256, 64, 64), Vector3(1, 1, 1), 0, 1, 2, LEAF_DEPTH, 2},
        // Only x and y are split; z stays one cell high.
        {"two axes", AAB(0, 0, 0, 64, 64, 512), Vector3(32, 32, 32), 0x02FFFFFF, 3, 4, LEAF_OPEN, 4},
        // A cell size not below the world: the root is a leaf, completed
        // with one node.
        {"one leaf", AAB(-10, -10, -10, 10, 10, 10), Vector3(50, 50, 50), 0xFFFFFF, 1, 1, LEAF_OPEN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b = Build(c.bounds, c.cell, c.params);
        EXPECT_EQ(b.model->GetNumNodes(), c.nodes);
        EXPECT_EQ(b.model->GetNumLeafs(), c.leaves);
        EXPECT_EQ(b.Count(c.code), c.codeCount);
    }
    Built two = Build(AAB(0, 0, 0, 64, 64, 512), Vector3(32, 32, 32), 0x02FFFFFF);
    EXPECT_FALSE(two.SplitsAxis(2));

    // Ties go to x, then y; the middle of the range is the split; the root
    // is node 0 and the front child is numbered first.
    Built cube = Build(AAB(0, 0, 0, 64, 64, 64), Vector3(32, 32, 32), 0xFFFFFF);
    const MNode* root = cube.model->GetRootNode();
    EXPECT_EQ(root->axis, 0u);
    EXPECT_EQ(root->distance, 32.0f);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_TRUE(IsSameNode(root->children[0], cube.model->GetNode(1)));
    EXPECT_EQ(cube.model->GetNode(1)->axis, 1u);

    Built single = Build(AAB(-10, -10, -10, 10, 10, 10), Vector3(50, 50, 50), 0xFFFFFF);
    const MNode* only = single.model->GetRootNode();
    EXPECT_EQ(only->axis, 2u);
    EXPECT_EQ(only->distance, -10.0f);
    EXPECT_TRUE(IsSameNode(only->children[0], single.model->GetLeaf(0)));
    EXPECT_TRUE(IsSameNode(only->children[1], single.model->GetLeaf(0)));
    EXPECT_TRUE(IsSameNode(single.model->GetLeaf(0)->parent, only));
}

TEST(BSPBuild, PointOnASplitGoesFront)
{
    Built b = Build(AAB(0, 0, 0, 64, 64, 64), Vector3(32, 32, 32), 0xFFFFFF);
    const MLeaf* on = b.model->FindPointLeaf(nullptr, Vector3(32, 10, 10));
    EXPECT_EQ(on->bounds.min.x, 32.0f);
    const MLeaf* below = b.model->FindPointLeaf(nullptr, Vector3(31.99f, 10, 10));
    EXPECT_EQ(below->bounds.max.x, 32.0f);
}

TEST(BSPBuild, ObstaclesMakeInnerAndOuterLeaves)
{
    // Only x is split. The obstacle's inner box spans x 64-128, its outer
    // box 32-160; cells stop splitting at 64 inside, 32 in the margin; the
    // cell size lets open space stay whole.
    BSPCreateObstacleInfo o;
    o.innerMin = Vector3(64, -10, -10);
    o.innerMax = Vector3(128, 50, 50);
    o.innerLimit = Vector3(64, 64, 64);
    o.outerMin = Vector3(32, -20, -20);
    o.outerMax = Vector3(160, 60, 60);
    o.outerLimit = Vector3(32, 32, 32);
    Built b = Build(AAB(0, 0, 0, 256, 32, 32), Vector3(256, 256, 256), 0x01FFFFFF, {o});
    // Splits at the inner centre, then at the inner and outer edges; leaves
    // in pre-order, front first.
    const float splits[] = {96, 128, 160, 64, 32};
    ASSERT_EQ(b.model->GetNumNodes(), 5u);
    for (uint i = 0; i < 5; ++i)
        EXPECT_EQ(b.model->GetNode(i)->distance, splits[i]) << i;
    struct Leaf {
        float lo, hi;
        uint code;
    };
    const Leaf leaves[] = {{160, 256, LEAF_OPEN}, {128, 160, LEAF_OUTER}, {96, 128, LEAF_INNER},
                           {64, 96, LEAF_INNER},  {32, 64, LEAF_OUTER},   {0, 32, LEAF_OPEN}};
    ASSERT_EQ(b.model->GetNumLeafs(), 6u);
    for (uint i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.model->GetLeaf(i)->bounds.min.x, leaves[i].lo);
        EXPECT_EQ(b.model->GetLeaf(i)->bounds.max.x, leaves[i].hi);
        EXPECT_EQ(b.model->GetLeaf(i)->contents, leaves[i].code | C_LEAF);
    }
}

TEST(BSPBuild, LeafCapAndRefusedBounds)
{
    // A tiny cell size and no depth limit would make millions of leaves;
    // indices are 16-bit, so the build stops at 65,536 with depth leaves.
    Built big = Build(AAB(0, 0, 0, 4096, 4096, 4096), Vector3(1, 1, 1), 0xFFFFFF);
    EXPECT_EQ(big.model->GetNumLeafs(), BSPModel::MAX_LEAVES);
    EXPECT_GT(big.Count(LEAF_DEPTH), 0u);
    EXPECT_EQ(big.model->GetNumNodes(), BSPModel::MAX_LEAVES - 1);

    // Bounds the plane table cannot scale: the empty build (one node, one
    // leaf of code 0), not a float-to-int overflow.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const AAB refused[] = {AAB(0, 0, 0, 0, 0, 0), AAB(0, 0, nan, 10, 10, 10), AAB(-inf, 0, 0, 10, 10, 10)};
    for (const AAB& bounds : refused) {
        Built b = Build(bounds, Vector3(1, 1, 1), 0xFFFFFF);
        EXPECT_EQ(b.model->GetNumNodes(), 1u);
        ASSERT_EQ(b.model->GetNumLeafs(), 1u);
        EXPECT_EQ(b.model->GetLeaf(0)->contents, C_LEAF);
    }

    // A non-finite obstacle offers no split.
    BSPCreateObstacleInfo bad{};
    bad.innerMin = Vector3(nan, 0, 0);
    Built withBad = Build(AAB(0, 0, 0, 64, 64, 64), Vector3(32, 32, 32), 0xFFFFFF, {bad});
    EXPECT_EQ(withBad.Count(LEAF_OPEN), 8u);
}

TEST(BSPBuild, LeafSearches)
{
    // 16 leaves along x over [0, 512]: a box across ten of them.
    Built b = Build(AAB(0, 0, 0, 512, 32, 32), Vector3(32, 32, 32), 0xFFFFFF);
    ASSERT_EQ(b.model->GetNumLeafs(), 16u);
    const AAB across(40, 4, 4, 340, 28, 28);
    MLeaf* out[16] = {};
    _WNode* top = nullptr;
    EXPECT_EQ(b.model->FindBBoxLeaf(nullptr, across, out, 16, &top), 10u);
    EXPECT_EQ(b.model->FindBBoxLeaf(nullptr, across, out, 4, &top), 4u);
    EXPECT_TRUE(IsSameNode(top, b.model->GetRootNode()));
    // The front (higher) side of each split is visited first: the three
    // leaves above 256, then the highest one below.
    EXPECT_EQ(out[0]->bounds.min.x, 320.0f);
    EXPECT_EQ(out[2]->bounds.min.x, 256.0f);
    EXPECT_EQ(out[3]->bounds.min.x, 224.0f);
    EXPECT_TRUE(IsSameNode(b.model->FindBBoxTopNode(nullptr, across), b.model->GetRootNode()));

    // A box inside one leaf: that leaf, and it is the top node.
    const AAB inside(100, 4, 4, 120, 28, 28);
    EXPECT_EQ(b.model->FindBBoxLeaf(nullptr, inside, out, 16, &top), 1u);
    EXPECT_TRUE(IsSameNode(top, out[0]));
    EXPECT_TRUE(IsSameNode(b.model->FindBBoxTopNode(nullptr, inside), out[0]));

    EXPECT_EQ(b.model->FindSphereLeaf(nullptr, Vector3(256, 16, 16), 20, out, 16, &top), 2u);
    EXPECT_TRUE(IsSameNode(top, b.model->GetRootNode()));

    // A search started inside another search's callback keeps its own
    // state: the outer walk still reaches all of its leaves.
    struct Nested : SceneIterator {
        const BSPModel* model;
        uint leaves = 0;
        bool OnLeaf(_WNode*) override
        {
            MLeaf* inner[16];
            model->FindBBoxLeaf(nullptr, AAB(0, 0, 0, 512, 32, 32), inner, 16, nullptr);
            ++leaves;
            return true;
        }
    } nested;
    nested.model = b.model.get();
    EXPECT_TRUE(b.model->QueryByAABB(nullptr, across, &nested));
    EXPECT_EQ(nested.leaves, 10u);

    // A false answer ends a walk.
    struct Stop : SceneIterator {
        uint leaves = 0;
        bool OnLeaf(_WNode*) override { return ++leaves < 3; }
    } stop;
    EXPECT_FALSE(b.model->QueryBySphere(nullptr, Vector3(256, 16, 16), 200, &stop));
    EXPECT_EQ(stop.leaves, 3u);
}

TEST(BSPBuild, VisibilityOfTheSingleCluster)
{
    Built b = Build(AAB(0, 0, 0, 64, 64, 64), Vector3(32, 32, 32), 0xFFFFFF);
    EXPECT_FALSE(b.model->UpdatePVS(5, Vector3(0, 0, 0))); // no bytes per row
    EXPECT_EQ(b.model->GetHearabilityVersion(), 1u);
    EXPECT_TRUE(b.model->IsClusterVisible(0));
    EXPECT_FALSE(b.model->IsClusterVisible(-1));
    EXPECT_TRUE(b.model->ClusterToClusterVisibility(-1, 3));
    EXPECT_EQ(b.model->GetNumAreas(), 0u);
}

TEST_F(BSPWorldTest, CreateAndInternalObjects)
{
    BaseWorld* other = new World();
    other->SetCurrent();
    Build8();
    ASSERT_NE(identity::SerialOf(other), 0u);
    EXPECT_EQ(identity::SerialOf(BaseWorld::m_pCurrent),
              identity::SerialOf(other)); // the previous world is current again
    EXPECT_STREQ(world->GetName().cstr(), "test");
    EXPECT_EQ(world->GetBoundBox().max.x, 256.0f);
    EXPECT_TRUE(world->HasType(TYPEID_WORLD));
    EXPECT_TRUE(world->HasType(TYPEID_BASEWORLD));
    EXPECT_STREQ(world->GetTypeName(), "World");

    auto* box = static_cast<MModel*>(world->GetInternalObject(CStr("*0")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->HasType(TYPEID_MMODEL));
    ASSERT_EQ(box->GetNumBrushes(), 1u);
    EXPECT_EQ(box->GetBrush(0)->numSides, 6);
    EXPECT_EQ(box->GetBrush(0)->shader->contents, C_SOLID);
    EXPECT_FLOAT_EQ(box->GetBoundingSphere(), std::sqrt(3.0f * 256 * 256) / 2);
    EXPECT_EQ(world->GetInternalObject(CStr("*7")), nullptr);
    EXPECT_EQ(world->GetInternalObject(CStr("*-1")), nullptr);
    EXPECT_TRUE(IsSameNode(world->GetRootNode(), world->GetModel().GetRootNode()));
    other->Release();
    world->SetCurrent();
}

TEST_F(BSPWorldTest, ManagerCreatesWorlds)
{
    WorldManager manager;
    BaseWorld* made = manager.CreateWorld(CStr("World"), CStr("worlds/a.ent"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeID(), static_cast<uint>(TYPEID_WORLD));
    EXPECT_EQ(manager.GetNumWorlds(), 1u);
    world->SetCurrent();
}

} // namespace
} // namespace qlr_test
