// The routines of the world's box traces over physics: a trace's path
// against a box, the extents an entity gives a trace, and the rotation test.
#include <memory>

#include "../world/bsp_fixture.h"
#include "standins/qlr_clipmodelstandin.h"
#include "world/qlr_tracebox.h"

namespace qlr_test {
namespace {

TEST(TraceBoxRoutines, APathTouchesABoxAsItsKindOfTraceSays)
{
    const AAB box(0, 0, 0, 10, 10, 10);
    struct Case {
        const char* name;
        uint flags;
        Vector3 start, end, mins, maxs;
        bool touches;
    };
    const Vector3 o(0, 0, 0);
    const Vector3 half(2, 2, 2);
    const Case cases[] = {
        {"line starting inside", TRACE_LINE, Vector3(5, 5, 5), Vector3(50, 50, 50), o, o, true},
        {"line beyond one face at both ends", TRACE_LINE, Vector3(-5, 1, 1), Vector3(-1, 9, 9), o, o, false},
        {"line crossing", TRACE_LINE, Vector3(-5, 5, 5), Vector3(15, 5, 5), o, o, true},
        {"line passing a corner", TRACE_LINE, Vector3(-5, 5, 5), Vector3(5, 5, 25), o, o, false},
        {"line ending inside", TRACE_LINE, Vector3(-5, 5, 5), Vector3(5, 5, 5), o, o, true},
        {"box swept into it", 0, Vector3(-10, 5, 5), Vector3(-1, 5, 5), half * -1.0f, half, true},
        {"box swept past it", 0, Vector3(-10, 15, 5), Vector3(20, 15, 5), half * -1.0f, half, false},
        {"box moving away", 0, Vector3(-3, 5, 5), Vector3(-20, 5, 5), half * -1.0f, half, false},
        {"the box's extents, not its point", 0, Vector3(-1.5f, 5, 5), Vector3(-1.5f, 6, 5), half * -1.0f, half,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseTrace t;
        t.flags = c.flags;
        t.start = c.start;
        t.end = c.end;
        t.mins = c.mins;
        t.maxs = c.maxs;
        EXPECT_EQ(TraceTouchesBox(&t, box), c.touches);
    }
}

TEST(TraceBoxRoutines, AMatrixRotatesWhenItsAxesAreNotTheIdentitys)
{
    Matrix43 m(true);
    m.m[3] = Vector3(5, 6, 7);
    EXPECT_FALSE(MatrixRotates(m)) << "a translation alone";
    Matrix43 scaled(true);
    scaled.m[1][1] = 2.0f;
    EXPECT_TRUE(MatrixRotates(scaled));
    Matrix43 turned(true);
    turned.m[0] = Vector3(0, 1, 0);
    turned.m[1] = Vector3(-1, 0, 0);
    EXPECT_TRUE(MatrixRotates(turned));
    Matrix43 tiny(true);
    tiny.m[2][0] = 1e-7f;
    EXPECT_TRUE(MatrixRotates(tiny));
}

class TraceBoundsTest : public BSPWorldTest {
protected:
    void TearDown() override
    {
        for (BoxEntity* e : withModels)
            e->SetObject(nullptr, nullptr);
        BSPWorldTest::TearDown();
    }
    BoxEntity* At(const char* name, uint flags, const Vector3& at, const AAB* model)
    {
        BoxEntity* e = NewBox(name, flags);
        if (model) {
            models.push_back(std::make_unique<ClipModelStandIn>(*model));
            e->SetObject(models.back().get(), "box");
            withModels.push_back(e);
        }
        Matrix43 m(true);
        m.m[3] = at;
        e->ISetMatrix(m);
        return e;
    }
    std::vector<std::unique_ptr<ClipModelStandIn>> models;
    std::vector<BoxEntity*> withModels;
};

TEST_F(TraceBoundsTest, AnEntityGivesItsBoxAndAParentGrowsTheExtentsByItsFamilys)
{
    const AAB small(-1, -1, -1, 1, 1, 1);
    const AAB tall(-2, -2, 0, 2, 2, 8);
    BaseTrace t;
    auto set = [&](const Vector3& mins, const Vector3& maxs) {
        t.mins = mins;
        t.maxs = maxs;
    };
    const Vector3 seed(9, 9, 9);

    // Without children: the object's own box, zero without an object or
    // when neither solid nor a trigger.
    set(seed, seed);
    SetTraceBoundsFromEntity(&t, At("solid", TFL_SOLID, Vector3(100, 0, 0), &tall));
    EXPECT_EQ(t.mins, tall.min);
    EXPECT_EQ(t.maxs, tall.max);
    set(seed, seed);
    SetTraceBoundsFromEntity(&t, At("trigger", TFL_TRIGGER, Vector3(100, 0, 0), &small));
    EXPECT_EQ(t.maxs, small.max);
    set(seed, seed);
    SetTraceBoundsFromEntity(&t, At("bare", TFL_SOLID, Vector3(100, 0, 0), nullptr));
    EXPECT_EQ(t.mins, Vector3(0, 0, 0));
    EXPECT_EQ(t.maxs, Vector3(0, 0, 0));
    set(seed, seed);
    SetTraceBoundsFromEntity(&t, At("ghost", TFL_VISIBLE, Vector3(100, 0, 0), &tall));
    EXPECT_EQ(t.maxs, Vector3(0, 0, 0));

    // With children: the current extents grow by each member's box at its
    // position (a member without an object adds its position), down the
    // hierarchy.
    BoxEntity* parent = At("parent", TFL_SOLID, Vector3(0, 0, 0), &small);
    BoxEntity* child = At("child", 0, Vector3(0, 0, 0), &tall);
    BoxEntity* grandchild = At("grandchild", 0, Vector3(0, 0, 0), nullptr);
    ASSERT_TRUE(parent->AddChild(child, 0xFFFFFFFFu));
    ASSERT_TRUE(child->AddChild(grandchild, 0xFFFFFFFFu));
    Matrix43 m(true);
    m.m[3] = Vector3(10, 0, 0);
    parent->ISetMatrix(m);
    m.m[3] = Vector3(20, 0, 0);
    child->ISetMatrix(m);
    m.m[3] = Vector3(0, -30, 4);
    grandchild->ISetMatrix(m);
    set(Vector3(0, 0, 0), Vector3(0, 0, 0));
    SetTraceBoundsFromEntity(&t, parent);
    EXPECT_EQ(t.mins, Vector3(0, -30, -1));
    EXPECT_EQ(t.maxs, Vector3(22, 2, 8));

    // A parent that is neither solid nor a trigger leaves them alone.
    parent->ClearFlags(TFL_SOLID);
    set(seed, seed);
    SetTraceBoundsFromEntity(&t, parent);
    EXPECT_EQ(t.mins, seed);
    EXPECT_EQ(t.maxs, seed);
}

} // namespace
} // namespace qlr_test
