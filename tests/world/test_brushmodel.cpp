// The brush model as an entity's visual object: its box brush, the position
// and movement clips on the identity and rotated paths, one clip per brush
// and trace, the level-data figure and the saved box.
#include <cmath>

#include "brushmodel_io.h"
#include "bsp_fixture.h"
#include "common/qlr_memory.h"

namespace qlr_test {
namespace {

class BrushModelTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        model.CreateFromBox(Vector3(-10, -10, -10), Vector3(10, 10, 10));
        owner = NewBox("owner", TFL_VISIBLE | TFL_SOLID);
        owner->SetObject(&model, "brush");
        owner->SetOrigin(100, 100, 100);
    }
    BaseTrace Trace(const Vector3& from, const Vector3& to, float half, uint stamp)
    {
        BaseTrace t;
        t.mins = Vector3(-half, -half, -half);
        t.maxs = Vector3(half, half, half);
        t.flags = half == 0.0f ? TRACE_POINT : 0;
        t.start = from;
        t.end = to;
        t.stamp = stamp;
        return t;
    }
    void Rotate(float degrees)
    {
        owner->SetAngles(0, degrees, 0);
        owner->SetOrigin(100, 100, 100);
    }
    MModel model;
    BoxEntity* owner = nullptr;
};

TEST_F(BrushModelTest, BoxPlanesRadiusAndLevelData)
{
    const int before = MemoryManager::GetUsage(MEMUSAGE_LEVELDATA);
    MModel box;
    box.CreateFromBox(Vector3(-1, -2, -3), Vector3(4, 5, 6));
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before + 16);
    const MBrush* b = box.GetBrush(0);
    const float expected[6] = {4, 5, 6, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b->sides[i].plane->dist, expected[i]) << i;
    EXPECT_FLOAT_EQ(box.GetBoundingSphere(), std::sqrt(155.0f) / 2);
    EXPECT_EQ(box.GetOriginalBoundingBox().max, Vector3(4, 5, 6));
    // Made again: one brush still; freed: back to the start.
    box.CreateFromBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before + 16);
    box.Free();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before);
    EXPECT_EQ(box.ClipBox(owner, nullptr), 2);
}

TEST_F(BrushModelTest, PositionClipOnTheIdentityPath)
{
    BaseTrace inside = Trace(Vector3(108, 100, 100), Vector3(108, 100, 100), 1, 1);
    EXPECT_EQ(model.ClipBox(owner, &inside), 1);
    EXPECT_EQ(inside.fraction, 0.0f);
    EXPECT_EQ(inside.start, Vector3(108, 100, 100));
    EXPECT_EQ(inside.end, Vector3(108, 100, 100));

    BaseTrace outside = Trace(Vector3(112, 100, 100), Vector3(112, 100, 100), 1, 2);
    EXPECT_EQ(model.ClipBox(owner, &outside), 2);
    EXPECT_EQ(outside.fraction, 1.0f);
}

TEST_F(BrushModelTest, MovementClipGivesTheWorldPlaneOnBothPaths)
{
    for (float degrees : {0.0f, 0.001f}) {
        Rotate(degrees);
        BaseTrace t = Trace(Vector3(150, 100, 100), Vector3(50, 100, 100), 0, degrees == 0.0f ? 10 : 11);
        ASSERT_EQ(model.ClipMovement(owner, &t), 1) << degrees;
        EXPECT_NEAR(t.fraction, 0.4f, 0.001f);
        EXPECT_NEAR(t.plane.normal.x, 1.0f, 1e-4f);
        EXPECT_NEAR(t.plane.dist, 110.0f, 0.01f);
        EXPECT_EQ(t.start, Vector3(150, 100, 100));
        EXPECT_EQ(t.end, Vector3(50, 100, 100));
        // The identity path keeps the brush's axial plane; any rotation
        // takes the transformed one.
        EXPECT_EQ(t.plane.type, degrees == 0.0f ? 0x80000000u : 0u);

        BaseTrace miss = Trace(Vector3(150, 130, 100), Vector3(50, 130, 100), 0, degrees == 0.0f ? 20 : 21);
        EXPECT_EQ(model.ClipMovement(owner, &miss), 2);
        EXPECT_EQ(miss.fraction, 1.0f);
    }
}

TEST_F(BrushModelTest, EachBrushIsClippedOncePerTrace)
{
    BaseTrace t = Trace(Vector3(150, 100, 100), Vector3(50, 100, 100), 1, 7);
    EXPECT_EQ(model.ClipMovement(owner, &t), 1);
    BaseTrace again = Trace(Vector3(150, 100, 100), Vector3(50, 100, 100), 1, 7);
    EXPECT_EQ(model.ClipMovement(owner, &again), 2);
    EXPECT_EQ(model.ClipBox(owner, &again), 2);
    again.stamp = 8;
    EXPECT_EQ(model.ClipMovement(owner, &again), 1);
}

TEST_F(BrushModelTest, SavedBoxReadsBackAndBadBoxesAreRefused)
{
    MModel source;
    source.CreateFromBox(Vector3(-1, -2, -3), Vector3(4, 5, 6));
    source.SetName("crate");
    MemoryBuffer buffer;
    WriteBrushModel(source, buffer);
    // The box goes out as type byte 18 and six floats.
    const float floats[6] = {-1, -2, -3, 4, 5, 6};
    uchar pattern[25];
    pattern[0] = 18;
    std::memcpy(pattern + 1, floats, sizeof floats);
    const uchar* data = static_cast<const uchar*>(buffer.GetData());
    bool found = false;
    for (uint i = 0; i + sizeof pattern <= buffer.GetSize() && !found; ++i)
        found = std::memcmp(data + i, pattern, sizeof pattern) == 0;
    EXPECT_TRUE(found);

    auto readBack = [](MemoryBuffer& bytes, AAB& box) {
        bytes.Seek(0);
        CMemoryInputStream input(&bytes);
        IStaticBuffer pool(4096, false);
        BrushModelReader in(&input, &pool);
        if (!in.IsValid() || !in.CreateAllObjects() || !in.model)
            return -1;
        in.RestoreAllObjects();
        return in.model->GetBrushBox(box) ? static_cast<int>(in.model->GetNumBrushes()) : 0;
    };
    AAB box(0, 0, 0, 0, 0, 0);
    ASSERT_EQ(readBack(buffer, box), 1);
    EXPECT_EQ(box.min, Vector3(-1, -2, -3));
    EXPECT_EQ(box.max, Vector3(4, 5, 6));

    struct Bad {
        int side;
        float value;
    };
    for (const Bad& bad : {Bad{0, std::nanf("")}, Bad{4, -7.0f}, Bad{2, INFINITY}}) {
        MModel tampered;
        tampered.CreateFromBox(Vector3(-1, -2, -3), Vector3(4, 5, 6));
        tampered.GetBrush(0)->sides[bad.side].plane->dist = bad.value;
        MemoryBuffer bytes;
        WriteBrushModel(tampered, bytes);
        EXPECT_EQ(readBack(bytes, box), 0) << bad.side;
    }
}

} // namespace
} // namespace qlr_test
