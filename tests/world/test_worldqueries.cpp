// Scene and entity queries of the partitioned world: the line walks with
// their 1/32 margin, the bevelled walk, the entity queries with their
// shared stamp, flags and shape tests, and queries without a tree.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bsp_fixture.h"

namespace qlr_test {
namespace {

class LeafRecorder : public SceneIterator {
public:
    bool OnNode(_WNode*) override
    {
        ++nodes;
        return true;
    }
    bool OnLeaf(_WNode* node) override
    {
        leaves.push_back(static_cast<MLeaf*>(node));
        return true;
    }
    uint nodes = 0;
    std::vector<MLeaf*> leaves;
};

class Collect : public EntityIterator {
public:
    bool OnEntity(Entity* e) override
    {
        found.push_back(static_cast<BoxEntity*>(e)->name);
        return !stopAfterFirst;
    }
    bool FilterEntity(const Entity* e) override { return static_cast<const BoxEntity*>(e)->name != skip; }
    std::vector<std::string> found;
    bool stopAfterFirst = false;
    std::string skip;
};

class QueryTest : public BSPWorldTest {
protected:
    BoxEntity* Put(const char* name, const AAB& box, uint flags = TFL_VISIBLE | TFL_SOLID)
    {
        BoxEntity* e = NewBox(name, flags);
        e->Place(box);
        return e;
    }
};

TEST_F(QueryTest, AnEntityInManyLeavesIsReportedOnceAndFlagsSelectTheLists)
{
    Build8();
    BoxEntity* wide = Put("wide", AAB(10, 10, 10, 200, 40, 40));
    Put("still", AAB(100, 20, 20, 110, 30, 30), TFL_VISIBLE | TFL_STATIC);
    ASSERT_GT(LeavesOf(wide).size(), 2u);

    struct Case {
        uint flags;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{3, {"still", "wide"}}, {1, {"still"}}, {2, {"wide"}}, {0, {}}};
    for (const Case& c : cases) {
        Collect box, line;
        EXPECT_TRUE(world->QueryEntitiesByAABB(nullptr, AAB(0, 0, 0, 256, 64, 64), &box, c.flags));
        EXPECT_TRUE(world->QueryEntitiesByLine(nullptr, Vector3(0, 25, 25), Vector3(256, 25, 25), &line, c.flags));
        std::sort(box.found.begin(), box.found.end());
        std::sort(line.found.begin(), line.found.end());
        EXPECT_EQ(box.found, c.expected) << c.flags;
        EXPECT_EQ(line.found, c.expected) << c.flags;
    }
    // Entity queries and traces share the world's count.
    const uint before = world->GetTraceCount();
    Collect any;
    world->QueryEntitiesBySphere(nullptr, Vector3(0, 0, 0), 1.0f, &any, 3);
    EXPECT_EQ(world->GetTraceCount(), before + 1);
}

TEST_F(QueryTest, ShapeTestsOfEachQuery)
{
    Build8();
    // Static entities keep their exact boxes.
    Put("a", AAB(40, 40, 40, 60, 60, 60), TFL_VISIBLE | TFL_STATIC);
    Put("b", AAB(100, 100, 100, 120, 120, 120), TFL_VISIBLE | TFL_STATIC);

    auto names = [](Collect& c) {
        std::sort(c.found.begin(), c.found.end());
        return c.found;
    };
    using V = std::vector<std::string>;
    // Touching boxes count.
    Collect touch;
    world->QueryEntitiesByAABB(nullptr, AAB(60, 60, 60, 100, 100, 100), &touch, 3);
    EXPECT_EQ(names(touch), (V{"a", "b"}));
    // The sphere's distance to the box, not to its centre.
    Collect sphere, sphereMiss;
    world->QueryEntitiesBySphere(nullptr, Vector3(65, 50, 50), 5.0f, &sphere, 3);
    world->QueryEntitiesBySphere(nullptr, Vector3(65, 65, 65), 5.0f, &sphereMiss, 3);
    EXPECT_EQ(names(sphere), (V{"a"}));
    EXPECT_EQ(names(sphereMiss), (V{}));
    // A line passing beside a box, one ending inside it, one starting
    // inside it.
    Collect beside, endsIn, startsIn;
    world->QueryEntitiesByLine(nullptr, Vector3(0, 0, 50), Vector3(100, 30, 50), &beside, 3);
    world->QueryEntitiesByLine(nullptr, Vector3(0, 50, 50), Vector3(50, 50, 50), &endsIn, 3);
    world->QueryEntitiesByLine(nullptr, Vector3(110, 110, 110), Vector3(250, 250, 110), &startsIn, 3);
    EXPECT_EQ(names(beside), (V{}));
    EXPECT_EQ(names(endsIn), (V{"a"}));
    EXPECT_EQ(names(startsIn), (V{"b"}));
    // The bevelled line grows each entity box by the extents.
    Collect bevel, bevelMiss;
    world->QueryEntitiesByBeveledLine(nullptr, Vector3(0, 64, 50), Vector3(250, 64, 50), Vector3(5, 5, 5), &bevel, 3);
    world->QueryEntitiesByBeveledLine(nullptr, Vector3(0, 64, 50), Vector3(250, 64, 50), Vector3(3, 3, 3), &bevelMiss,
                                      3);
    EXPECT_EQ(names(bevel), (V{"a"}));
    EXPECT_EQ(names(bevelMiss), (V{}));
    // The filter skips an entity.
    Collect filtered;
    filtered.skip = "a";
    world->QueryEntitiesByAABB(nullptr, AAB(0, 0, 0, 256, 256, 256), &filtered, 3);
    EXPECT_EQ(names(filtered), (V{"b"}));
}

TEST_F(QueryTest, OnEntityFalseStopsAtOnce)
{
    Build8();
    Put("a", AAB(10, 10, 10, 20, 20, 20));
    Put("b", AAB(200, 200, 200, 220, 220, 220));
    LeafRecorder all;
    Collect first;
    first.stopAfterFirst = true;
    EXPECT_FALSE(world->QueryEntitiesByAABB(nullptr, AAB(0, 0, 0, 256, 256, 256), &first, 3));
    EXPECT_EQ(first.found.size(), 1u);
    Collect line;
    line.stopAfterFirst = true;
    EXPECT_FALSE(world->QueryEntitiesByLine(nullptr, Vector3(5, 5, 5), Vector3(250, 250, 250), &line, 3));
    EXPECT_EQ(line.found.size(), 1u);
}

TEST_F(QueryTest, LineWalkKeepsWithinTheMarginOnOneSide)
{
    Build8();
    auto* root = static_cast<MNode*>(world->GetRootNode());
    ASSERT_FALSE(root->IsLeaf());
    const int axis = static_cast<int>(root->axis);
    const float d = root->distance;
    auto along = [&](float offset) {
        Vector3 a(16, 16, 16), b(240, 240, 240);
        a[axis] = b[axis] = d + offset;
        LeafRecorder rec;
        EXPECT_TRUE(world->QuerySceneByLine(nullptr, a, b, &rec));
        bool front = false, back = false;
        for (MLeaf* leaf : rec.leaves) {
            front |= leaf->bounds.min[axis] >= d;
            back |= leaf->bounds.max[axis] <= d;
        }
        return std::make_pair(front, back);
    };
    // Within 1/32 in front, or on the plane: the front child only.
    EXPECT_EQ(along(0.02f), std::make_pair(true, false));
    EXPECT_EQ(along(0.0f), std::make_pair(true, false));
    EXPECT_EQ(along(-0.5f), std::make_pair(false, true));
    EXPECT_EQ(along(0.5f), std::make_pair(true, false));

    // A crossing segment visits leaves on both sides, start side first.
    Vector3 a(16, 16, 16), b(16, 16, 16);
    a[axis] = 8;
    b[axis] = 248;
    LeafRecorder cross;
    world->QuerySceneByLine(nullptr, a, b, &cross);
    ASSERT_GE(cross.leaves.size(), 2u);
    EXPECT_LE(cross.leaves.front()->bounds.max[axis], d);
    EXPECT_GE(cross.leaves.back()->bounds.min[axis], d);
}

TEST_F(QueryTest, BoxTouchingASplitFromBehindReachesTheFrontToo)
{
    Build8();
    auto* root = static_cast<MNode*>(world->GetRootNode());
    const int axis = static_cast<int>(root->axis);
    const float d = root->distance;
    auto sides = [&](float lo, float hi) {
        AAB box(16, 16, 16, 24, 24, 24);
        box.min[axis] = lo;
        box.max[axis] = hi;
        LeafRecorder rec;
        world->QuerySceneByAABB(nullptr, box, &rec);
        bool front = false, back = false;
        for (MLeaf* leaf : rec.leaves) {
            front |= leaf->bounds.min[axis] >= d;
            back |= leaf->bounds.max[axis] <= d;
        }
        return std::make_pair(front, back);
    };
    EXPECT_EQ(sides(d - 8, d), std::make_pair(true, true));
    EXPECT_EQ(sides(d, d + 8), std::make_pair(true, false));
    EXPECT_EQ(sides(d - 8, d - 0.5f), std::make_pair(false, true));
}

TEST_F(QueryTest, BevelledWalkReportsASweptBoxNearASplitOnBothSides)
{
    Build8();
    auto* root = static_cast<MNode*>(world->GetRootNode());
    const int axis = static_cast<int>(root->axis);
    const float d = root->distance;
    Vector3 a(16, 16, 16), b(240, 240, 240);
    a[axis] = b[axis] = d + 4;
    auto sides = [&](float extent) {
        LeafRecorder rec;
        world->QuerySceneByBeveledLine(nullptr, a, b, Vector3(extent, extent, extent), &rec);
        bool front = false, back = false;
        for (MLeaf* leaf : rec.leaves) {
            front |= leaf->bounds.min[axis] >= d;
            back |= leaf->bounds.max[axis] <= d;
        }
        return std::make_pair(front, back);
    };
    EXPECT_EQ(sides(8.0f), std::make_pair(true, true));
    EXPECT_EQ(sides(2.0f), std::make_pair(true, false));
}

TEST_F(QueryTest, ObbQueryUsesTheRotatedBoxAndNeedsAnInstance)
{
    Build8();
    class Unit : public VObject {
    public:
        Unit() { SetBoundingBox(AAB(-5, -5, -5, 5, 5, 5), 8.0f); }
    } unit;
    BoxEntity* e = Put("e", AAB(95, 95, 95, 105, 105, 105));
    e->SetObject(&unit, "unit");
    e->SetOrigin(100, 100, 100);
    e->Place(AAB(95, 95, 95, 105, 105, 105));
    Put("bare", AAB(95, 95, 120, 105, 105, 125));

    // A thin slab rotated 45 degrees about z: its world box covers the
    // entity but the slab itself passes beside it.
    Matrix43 m;
    m.SetIdentity();
    const float c = std::sqrt(0.5f);
    m.m[0] = Vector3(c, c, 0);
    m.m[1] = Vector3(-c, c, 0);
    m.m[3] = Vector3(100, 80, 100);
    Collect miss, hit;
    world->QueryEntitiesByOBB(nullptr, AAB(-30, -1, -30, 30, 1, 30), m, &miss, 3);
    EXPECT_TRUE(miss.found.empty());
    m.m[3] = Vector3(100, 100, 110);
    world->QueryEntitiesByOBB(nullptr, AAB(-30, -1, -30, 30, 1, 30), m, &hit, 3);
    // The entity without a visual instance is never reported.
    EXPECT_EQ(hit.found, std::vector<std::string>{"e"});
}

TEST_F(QueryTest, UnsupportedShapesAndAWorldWithoutTree)
{
    LeafRecorder rec;
    Collect found;
    // No tree yet: nothing is walked, nothing stops.
    EXPECT_TRUE(world->QuerySceneByLine(nullptr, Vector3(0, 0, 0), Vector3(1, 1, 1), &rec));
    EXPECT_TRUE(world->QuerySceneByAABB(nullptr, AAB(0, 0, 0, 1, 1, 1), &rec));
    EXPECT_TRUE(world->QuerySceneByBeveledLine(nullptr, Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(1, 1, 1), &rec));
    EXPECT_TRUE(world->QueryEntitiesByLine(nullptr, Vector3(0, 0, 0), Vector3(1, 1, 1), &found, 3));
    EXPECT_TRUE(world->QueryEntitiesByOBB(nullptr, AAB(0, 0, 0, 1, 1, 1), Matrix43(true), &found, 3));
    EXPECT_EQ(rec.leaves.size() + rec.nodes + found.found.size(), 0u);

    Build8();
    ViewFrustum frustum{};
    EXPECT_FALSE(world->QuerySceneByCone(nullptr, Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f, 100.0f, &rec));
    EXPECT_FALSE(world->QuerySceneByFrustum(nullptr, frustum, &rec));
    EXPECT_EQ(rec.leaves.size() + rec.nodes, 0u);
}

} // namespace
} // namespace qlr_test
