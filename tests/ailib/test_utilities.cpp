// The game's random numbers over its one generator, and the small scalar
// and 2D helpers: steps, ramps, segment intersection, grid snapping and the
// cell of a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/Pathfinding/NavUtilities.h"

TEST(GameRandomNumbers, SequenceFromSeedZeroIsSharedWithTheCoreGenerator)
{
    const int expected[] = {38, 7719, 21238, 2437, 8855, 11797};
    SeedRandom(0);
    for (int value : expected)
        EXPECT_EQ(NextRandom(), value);

    // The core's names draw from the same state, in the same order.
    SeedRandom(0);
    EXPECT_EQ(RandomValue(), 38);
    EXPECT_EQ(NextRandom(), 7719);
    SetRandomSeed(0);
    EXPECT_EQ(NextRandom(), 38);

    // Each scaled form takes exactly one draw: 38, 7719, 21238, 2437.
    const double k = static_cast<double>(kRandomScale);
    SeedRandom(0);
    EXPECT_FLOAT_EQ(RandomUnit(), static_cast<float>(38 * k));
    EXPECT_FLOAT_EQ(RandomFloat(10.0f), static_cast<float>(7719 * k * 10.0));
    EXPECT_FLOAT_EQ(RandomSignedUnit(), static_cast<float>((21238 * k - 0.5) * 2.0));
    EXPECT_FLOAT_EQ(RandomSigned(3.0f), static_cast<float>((2437 * k - 0.5) * 6.0));
    EXPECT_EQ(NextRandom(), 8855);
}

TEST(GameRandomNumbers, RangesOfTheScaledDraws)
{
    // 32767 maps to exactly 1.
    EXPECT_EQ(static_cast<float>(32767.0 * static_cast<double>(kRandomScale)), 1.0f);
    SeedRandom(12345);
    for (int i = 0; i < 2000; ++i) {
        const float unit = RandomUnit();
        EXPECT_GE(unit, 0.0f);
        EXPECT_LE(unit, 1.0f);
        const float signedUnit = RandomSignedUnit();
        EXPECT_GE(signedUnit, -1.0f);
        EXPECT_LE(signedUnit, 1.0f);
        EXPECT_EQ(RandomSigned(0.0f), 0.0f);
        const float upTo = RandomFloat(50.0f);
        EXPECT_GE(upTo, 0.0f);
        EXPECT_LE(upTo, 50.0f);
    }
}

TEST(NavUtilityFunctions, SignSquareAndMasks)
{
    EXPECT_EQ(SignF(-0.5f), -1.0f);
    EXPECT_EQ(SignF(0.0f), 1.0f);
    EXPECT_EQ(SignF(-0.0f), 1.0f);
    EXPECT_EQ(SignF(7.0f), 1.0f);
    EXPECT_EQ(Square(-3.0f), 9.0f);
    EXPECT_EQ(BitMask64(0), 1u);
    EXPECT_EQ(BitMask64(40), std::uint64_t{1} << 40);
    EXPECT_EQ(BitMask64(63), std::uint64_t{1} << 63);
    EXPECT_EQ(BitMask64(64), 0u);
    EXPECT_EQ(BitMask64(-1), 0u);
}

TEST(NavUtilityFunctions, LinStepRisingFallingAndEqualBounds)
{
    const struct Case {
        float x, atOne, atZero, result;
    } cases[] = {
        {5.0f, 10.0f, 0.0f, 0.5f},
        {-1.0f, 10.0f, 0.0f, 0.0f},
        {11.0f, 10.0f, 0.0f, 1.0f},
        {2.5f, 0.0f, 10.0f, 0.75f}, // at one below at zero: falls as x grows
        {-3.0f, 0.0f, 10.0f, 1.0f},
        {12.0f, 0.0f, 10.0f, 0.0f},
        {3.9f, 4.0f, 4.0f, 0.0f}, // equal bounds: a step at the bound
        {4.0f, 4.0f, 4.0f, 1.0f},
        {4.1f, 4.0f, 4.0f, 1.0f},
        {-1e30f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float value = LinStep(c.x, c.atOne, c.atZero);
        EXPECT_FALSE(std::isnan(value)) << c.x << " " << c.atOne << " " << c.atZero;
        EXPECT_FLOAT_EQ(value, c.result) << c.x << " " << c.atOne << " " << c.atZero;
    }
}

TEST(NavUtilityFunctions, TrianglePeakRampsAndThePeakAtOne)
{
    const struct Case {
        float x, peak, result;
    } cases[] = {
        {0.5f, 0.5f, 1.0f}, {0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.0f},
        {0.1f, 0.25f, 0.4f}, {0.625f, 0.25f, 0.5f},
        {0.3f, 1.0f, 0.3f}, {0.99f, 1.0f, 0.99f}, {1.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TrianglePeak(c.x, c.peak), c.result) << c.x << " " << c.peak;
}

TEST(NavUtilityFunctions, LineIntersectionOfLinesAndSegments)
{
    using qlr::Vector2;
    const struct Case {
        const char* what;
        Vector2 a1, a2, b1, b2;
        bool segmentsOnly;
        int result;
        Vector2 point;
    } cases[] = {
        {"crossing segments", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, 1, {2, 2}},
        {"touching at an end point", {0, 0}, {2, 2}, {2, 2}, {4, 0}, true, 1, {2, 2}},
        {"touching an inner point", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true, 1, {2, 0}},
        {"lines meet beyond the segments", {0, 0}, {1, 1}, {0, 4}, {1, 3}, true, -1, {2, 2}},
        {"the same as lines", {0, 0}, {1, 1}, {0, 4}, {1, 3}, false, 1, {2, 2}},
        {"axis lines", {-5, 1}, {5, 1}, {3, -5}, {3, 5}, true, 1, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector2 point(-99.0f, -99.0f);
        EXPECT_EQ(LineIntersect2D(c.a1, c.a2, c.b1, c.b2, c.segmentsOnly, point), c.result);
        EXPECT_NEAR(point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(point.y, c.point.y, 1e-5f);
    }

    // Parallel and coincident lines meet nowhere; the point stays.
    const Vector2 parallel[][4] = {
        {{0, 0}, {4, 0}, {0, 1}, {4, 1}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
        {{0, 0}, {10, 10}, {0, 0.0001f}, {10, 10.0001f}},
    };
    for (const auto& lines : parallel)
        for (bool segmentsOnly : {false, true}) {
            Vector2 point(-7.0f, 8.0f);
            EXPECT_EQ(LineIntersect2D(lines[0], lines[1], lines[2], lines[3], segmentsOnly, point), 0);
            EXPECT_EQ(point.x, -7.0f);
            EXPECT_EQ(point.y, 8.0f);
        }
}

TEST(NavUtilityFunctions, SnapBoxToGridAndCellOfPoint)
{
    const qlr::AAB snapped = SnapBoxToGrid(qlr::AAB(-10.0f, 5.0f, 0.0f, 70.0f, 64.0f, 1.0f), 32.0f);
    EXPECT_EQ(snapped.min.x, -48.0f);
    EXPECT_EQ(snapped.min.y, -16.0f);
    EXPECT_EQ(snapped.min.z, -16.0f);
    EXPECT_EQ(snapped.max.x, 112.0f);
    EXPECT_EQ(snapped.max.y, 80.0f);
    EXPECT_EQ(snapped.max.z, 48.0f);

    // Four columns and three rows of 10 over a box from (100, 200).
    const qlr::AAB box(100.0f, 200.0f, 0.0f, 140.0f, 230.0f, 50.0f);
    const struct Case {
        float x, y;
        bool inside;
        int column, row;
    } cases[] = {
        {100.0f, 200.0f, true, 0, 0},   // the minimum corner is inside
        {139.9f, 229.9f, true, 3, 2},
        {140.0f, 230.0f, true, 3, 2},   // the maximum corner clamps into the last cell
        {125.0f, 215.0f, true, 2, 1},
        {99.9f, 210.0f, false, -1, -1},
        {120.0f, 230.1f, false, -1, -1},
    };
    for (const Case& c : cases) {
        int column = -1;
        int row = -1;
        EXPECT_EQ(CellOfPoint(box, 10.0f, 4, 3, qlr::Vector3(c.x, c.y, 500.0f), column, row), c.inside)
            << c.x << " " << c.y;
        EXPECT_EQ(column, c.column) << c.x << " " << c.y;
        EXPECT_EQ(row, c.row) << c.x << " " << c.y;
    }
    // A grid narrower than its box clamps to its last column.
    int column = -1;
    int row = -1;
    ASSERT_TRUE(CellOfPoint(box, 10.0f, 2, 3, qlr::Vector3(135.0f, 205.0f, 0.0f), column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
}
