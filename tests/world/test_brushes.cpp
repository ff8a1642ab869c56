// Brush collision: the box model's brush, the shared clip brushes and the
// clip routines against one brush.
#include <gtest/gtest.h>

#include "common/qlr_memory.h"
#include "world/qlr_brush.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

using namespace qlr;

struct BoxBrush {
    MModel model;
    BoxBrush() { model.CreateFromBox(Vector3(0, 0, 0), Vector3(64, 64, 64)); }
    const MBrush* brush() const { return model.GetBrush(0); }
};

BaseTrace PointTrace(const Vector3& from, const Vector3& to)
{
    BaseTrace t;
    t.flags = TRACE_POINT;
    t.start = from;
    t.end = to;
    return t;
}

TEST(Brushes, BoxModelAndLevelData)
{
    const int before = MemoryManager::GetUsage(MEMUSAGE_LEVELDATA);
    {
        MModel model;
        model.CreateFromBox(Vector3(-1, -2, -3), Vector3(4, 5, 6));
        EXPECT_GT(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before);
        ASSERT_EQ(model.GetNumBrushes(), 1u);
        const MBrush* b = model.GetBrush(0);
        EXPECT_EQ(b->flags, 1);
        ASSERT_EQ(b->numSides, 6);
        EXPECT_EQ(b->sides[1].plane->normal, Vector3(0, 1, 0));
        EXPECT_EQ(b->sides[1].plane->dist, 5.0f);
        EXPECT_EQ(b->sides[5].plane->normal, Vector3(0, 0, -1));
        EXPECT_EQ(b->sides[5].plane->dist, 3.0f);
        EXPECT_EQ(b->sides[5].plane->type, 0x80000008u);
        EXPECT_EQ(model.GetShaders()[0].contents, C_SOLID);
        EXPECT_TRUE(model.OwnsBrushes());
        EXPECT_TRUE(model.HasType(TYPEID_VOBJECT));

        // A copy shares the brushes and does not free them.
        MModel copy(model);
        EXPECT_TRUE(identity::IsSameByMember(copy.GetBrush(0), const_cast<MBrush*>(b), &MBrush::traceStamp));
        EXPECT_FALSE(copy.OwnsBrushes());

        // Made again: the old brushes go first.
        model.CreateFromBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
        EXPECT_EQ(model.GetNumBrushes(), 1u);
        model.Free();
        EXPECT_EQ(model.GetNumBrushes(), 0u);
        model.Free();
    }
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before);
}

TEST(Brushes, PointTraces)
{
    BoxBrush box;
    const float eps = 1.0f / 32.0f;
    // Entering through the -x face: d1 = 16, d2 = -16.
    BaseTrace in = PointTrace(Vector3(-16, 32, 32), Vector3(16, 32, 32));
    EXPECT_FALSE(ClipBoxToBrush(&in, box.brush(), box.model.GetShaders()));
    EXPECT_FLOAT_EQ(in.fraction, (16 - eps) / 32);
    EXPECT_EQ(in.plane.normal, Vector3(-1, 0, 0));
    EXPECT_EQ(in.contents, C_SOLID);
    EXPECT_EQ(in.startSolid, 0);

    // Starting inside and leaving: fraction 0, start-solid only.
    BaseTrace out = PointTrace(Vector3(32, 32, 32), Vector3(100, 32, 32));
    EXPECT_FALSE(ClipBoxToBrush(&out, box.brush(), box.model.GetShaders()));
    EXPECT_EQ(out.fraction, 0.0f);
    EXPECT_EQ(out.startSolid, 1);
    EXPECT_EQ(out.allSolid, 0);

    // Lying inside: both.
    BaseTrace inside = PointTrace(Vector3(10, 10, 10), Vector3(20, 20, 20));
    EXPECT_FALSE(ClipBoxToBrush(&inside, box.brush(), nullptr));
    EXPECT_EQ(inside.fraction, 0.0f);
    EXPECT_EQ(inside.startSolid, 1);
    EXPECT_EQ(inside.allSolid, 1);

    // Parallel to a face, outside it; and a trace ending short of the
    // brush; and a nearer hit already recorded.
    BaseTrace parallel = PointTrace(Vector3(-10, 80, 32), Vector3(100, 80, 32));
    EXPECT_TRUE(ClipBoxToBrush(&parallel, box.brush(), nullptr));
    EXPECT_EQ(parallel.fraction, 1.0f);
    BaseTrace shortOf = PointTrace(Vector3(-32, 32, 32), Vector3(-8, 32, 32));
    EXPECT_TRUE(ClipBoxToBrush(&shortOf, box.brush(), nullptr));
    BaseTrace nearer = PointTrace(Vector3(-16, 32, 32), Vector3(16, 32, 32));
    nearer.fraction = 0.25f;
    EXPECT_TRUE(ClipBoxToBrush(&nearer, box.brush(), nullptr));
    EXPECT_EQ(nearer.fraction, 0.25f);
}

TEST(Brushes, BoxTracesUseTheLeadingCorner)
{
    BoxBrush box;
    // A box reaching 8 ahead of its point stops 8 earlier.
    BaseTrace t;
    t.mins = Vector3(-8, -8, -8);
    t.maxs = Vector3(8, 8, 8);
    t.start = Vector3(-32, 32, 32);
    t.end = Vector3(32, 32, 32);
    EXPECT_FALSE(ClipBoxToBrush(&t, box.brush(), nullptr));
    EXPECT_FLOAT_EQ(t.fraction, (24 - 1.0f / 32) / 64);
    // The box overlapping the brush at its start is inside it.
    BaseTrace at;
    at.mins = Vector3(-8, -8, -8);
    at.maxs = Vector3(8, 8, 8);
    at.start = Vector3(-4, 32, 32);
    EXPECT_FALSE(TestBoxInBrush(box.brush(), &at));
    EXPECT_EQ(at.fraction, 0.0f);
    at.start = Vector3(-9, 32, 32);
    at.fraction = 1.0f;
    EXPECT_TRUE(TestBoxInBrush(box.brush(), &at));
    EXPECT_EQ(at.fraction, 1.0f);
}

TEST(Brushes, ClipBrushesAndTransformedClips)
{
    ClipBrush::Init();
    MShader water{nullptr, 7, C_WATER};
    const AAB box(-4, -5, -6, 4, 5, 6);
    MBrush* axial = ClipBrush::Set(&water, box);
    EXPECT_TRUE(identity::IsSameByMember(axial->shader, &water, &MShader::surfaceFlags));
    MPlane planes[6];
    for (int k = 0; k < 6; ++k)
        planes[k] = *axial->sides[k].plane;
    EXPECT_EQ(planes[1].type, 0x80000004u);
    MBrush* oriented = ClipBrush::Set(&water, box, Matrix43(true));
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(oriented->sides[k].plane->normal, planes[k].normal);
        EXPECT_EQ(oriented->sides[k].plane->dist, planes[k].dist);
        EXPECT_EQ(oriented->sides[k].plane->type, 0u);
    }

    // The same brush placed by a transform: moved by (100, 0, 0) and turned
    // a quarter about z.
    BoxBrush model;
    Matrix43 m(true);
    m.m[0] = Vector3(0, 1, 0);
    m.m[1] = Vector3(-1, 0, 0);
    m.m[3] = Vector3(100, 0, 0);
    // The model's x range 0-64 now lies along y from 0 to 64; its y range
    // along x from 36 to 100.
    BaseTrace t = PointTrace(Vector3(50, -16, 32), Vector3(50, 16, 32));
    EXPECT_FALSE(ClipBoxToTransformedBrush(&t, m, model.brush(), model.model.GetShaders()));
    EXPECT_FLOAT_EQ(t.fraction, (16 - 1.0f / 32) / 32);
    EXPECT_NEAR(t.plane.normal.y, -1.0f, 1e-6f);
    EXPECT_EQ(t.plane.type, 0u);
    BaseTrace miss = PointTrace(Vector3(20, -16, 32), Vector3(20, 16, 32));
    EXPECT_TRUE(ClipBoxToTransformedBrush(&miss, m, model.brush(), nullptr));
    BaseTrace inside = PointTrace(Vector3(50, 10, 32), Vector3(50, 20, 32));
    EXPECT_FALSE(TestBoxInTransformedBrush(m, model.brush(), &inside));
    EXPECT_FALSE(ClipBoxToTransformedBrush(&inside, m, model.brush(), nullptr));
    EXPECT_EQ(inside.allSolid, 1);
}

} // namespace
} // namespace qlr_test
