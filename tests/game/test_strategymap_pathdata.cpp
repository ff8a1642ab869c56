// The path line's points and the strip built from them: near points left
// out, the capacity, and the atlas rows of joints, arrow, start,
// transition and segments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZeveDed/StrategyMap/StrategyPath.h"
#include "ZeveDed/StrategyMap/StrategyPathData.h"
#include "ZeveDed/StrategyMap/VObjectPath.h"
#include "strategy_mesh_fixture.h"
#include "world/qlr_world.h"
#include "support/log_capture.h"

using qlr::Vector2;
using strategymap::StrategyPathData;
using strategymap::StripRecord;

namespace {

testing::AssertionResult Same(const Vector2& a, const Vector2& b)
{
    if (a.x == b.x && a.y == b.y)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

TEST(StrategyPathDataTest, NearPointsAndPointsPastTheCapacityAreLeftOut)
{
    StrategyPathData path;
    path.AppendPoint(Vector2(10.0f, 10.0f));
    struct Case {
        Vector2 p;
        int count;
    } cases[] = {
        {Vector2(10.01f, 10.0f), 1},  // squared distance 0.0001
        {Vector2(10.0f, 10.03f), 1},  // 0.0009
        {Vector2(10.0f, 10.032f), 2}, // 0.001024
        {Vector2(20.0f, 10.0f), 3},
    };
    for (const Case& c : cases) {
        path.AppendPoint(c.p);
        EXPECT_EQ(path.GetPointCount(), c.count) << c.p.x << "," << c.p.y;
    }
    Vector2 out(-1.0f, -1.0f);
    path.GetPoint(3, out);
    EXPECT_TRUE(Same(out, Vector2(-1.0f, -1.0f))) << "no point 3: out untouched";
    path.GetPoint(2, out);
    EXPECT_TRUE(Same(out, Vector2(20.0f, 10.0f)));
    EXPECT_FALSE(path.IsFarFromLast(Vector2(25.0f, 10.0f), 5.0f));
    EXPECT_TRUE(path.IsFarFromLast(Vector2(25.1f, 10.0f), 5.0f));

    LogCapture log;
    StrategyPathData full;
    for (int i = 0; i < StrategyPathData::Capacity + 3; ++i)
        full.AppendPoint(Vector2(float(i), 0.0f));
    EXPECT_EQ(full.GetPointCount(), StrategyPathData::Capacity);
    Vector2 last;
    full.GetPoint(StrategyPathData::Capacity - 1, last);
    EXPECT_EQ(last.x, float(StrategyPathData::Capacity - 1));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("3 !!! StrategyPath:", 0), 0u) << log.lines[0];
    full.Clear();
    EXPECT_EQ(full.GetPointCount(), 0);
    EXPECT_TRUE(full.IsFarFromLast(Vector2(0.0f, 0.0f), 100.0f));
}

TEST(StrategyPathDataTest, TheStripTakesTheAtlasRowsOfEachPart)
{
    StrategyPathData one;
    one.AppendPoint(Vector2(0.0f, 0.0f));
    EXPECT_EQ(one.BuildStrip(), 0) << "a single point has no line";

    StrategyPathData path;
    path.AppendPoint(Vector2(0.0f, 0.0f));
    path.AppendPoint(Vector2(100.0f, 0.0f));
    path.AppendPoint(Vector2(100.0f, 100.0f));
    // Segment 1: joint at p1 (2), start and transition bands (4); segment
    // 2: arrow at p2 (2) and an ordinary band (2).
    ASSERT_EQ(path.BuildStrip(), 10);
    const auto& s = path.GetStrip();
    struct Row {
        float v0;
        Vector2 centre;
    } rows[] = {
        {0.02f, {100.0f, 0.0f}}, {0.25f, {100.0f, 0.0f}}, // joint
        {0.5f, {0.0f, 0.0f}},    {0.75f, {25.0f, 0.0f}},  // start
        {0.75f, {25.0f, 0.0f}},  {0.8f, {100.0f, 0.0f}},  // transition
        {0.25f, {100.0f, 100.0f}}, {0.5f, {100.0f, 100.0f}}, // arrow
        {0.8f, {100.0f, 0.0f}},  {0.9f, {100.0f, 100.0f}}, // segment
    };
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(s[i].v[0], rows[i].v0) << i;
        EXPECT_FLOAT_EQ(s[i].v[1], rows[i].v0) << i;
        EXPECT_TRUE(Same(s[i].centre, rows[i].centre)) << i;
        EXPECT_EQ(s[i].u[0], 0.0f) << i;
        EXPECT_EQ(s[i].u[1], 1.0f) << i;
    }
    // The joint is a square of the joint size around its point.
    EXPECT_TRUE(Same(s[0].offset[0], Vector2(-4.0f, -4.0f)));
    EXPECT_TRUE(Same(s[1].offset[1], Vector2(4.0f, 4.0f)));
    // Bands are half the width sources wide on either side.
    EXPECT_NEAR(std::fabs(s[2].offset[0].y), 2.0f, 1e-6f);
    // The arrow head: the direction (0, 1) turned by 45 degrees, times 6.
    const float k = 6.0f * std::sqrt(0.5f);
    EXPECT_NEAR(s[6].offset[0].x, k, 1e-4f);
    EXPECT_NEAR(s[6].offset[0].y, -k, 1e-4f);
    EXPECT_NEAR(s[7].offset[1].x, -k, 1e-4f);
    EXPECT_NEAR(s[7].offset[1].y, k, 1e-4f);
}

// The path entity over the headless renderer.
class StrategyPathTest : public strategy_mesh::MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        world.SetCurrent();
    }
    void TearDown() override
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        MeshTest::TearDown();
    }
    qlr::World world;
};

TEST_F(StrategyPathTest, APathIsDrawnOnlyWithTwoPointsAndItsRebuildWaitsUntilThen)
{
    game::StrategyPath path(nullptr, nullptr);
    EXPECT_EQ(path.GetEventMask(), 8u);
    path.GetPathData().AppendPoint(Vector2(0.0f, 0.0f));
    path.Show(true);
    path.EOnFrame(nullptr, 0);
    ASSERT_NE(path.GetLine(), nullptr) << "the line object is made on the first frame";
    EXPECT_EQ(path.GetLine()->GetRecordCount(), 0u) << "one point is never drawn";
    EXPECT_TRUE(path.GetStateFlags() & game::StrategyPath::FlagRebuild) << "the rebuild stays pending";

    path.GetPathData().AppendPoint(Vector2(100.0f, 0.0f));
    path.GetPathData().AppendPoint(Vector2(100.0f, 100.0f));
    path.EOnFrame(nullptr, 0);
    EXPECT_EQ(path.GetLine()->GetRecordCount(), 10u);
    EXPECT_TRUE(path.IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_FALSE(path.GetStateFlags() & game::StrategyPath::FlagRebuild);

    path.Show(false);
    path.EOnFrame(nullptr, 0);
    EXPECT_FALSE(path.IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_FALSE(path.GetStateFlags() & game::StrategyPath::FlagShown);
    path.CleanUp();
    EXPECT_EQ(path.GetLine(), nullptr);
    if (qlr::BaseWorld* in = path.GetWorld())
        in->RemoveEntity(&path);
}

} // namespace
