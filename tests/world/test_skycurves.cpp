// Keyed sky curves, the uniform cubic curve and the default parameter
// records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "world/qlr_skycurves.h"

namespace {

using namespace qlr;

template <class T> void AddKey(SkyCurve<T>& curve, float time, const T& value)
{
    curve.GetTimes().Insert(time);
    curve.GetValues().Insert(value);
}

TEST(SkyCurve, NewCurveIsEmptyAndClearKeepsStorage)
{
    SkyCurveFloat curve;
    EXPECT_EQ(curve.GetNumKeys(), 0u);
    EXPECT_EQ(curve.GetValues().GetData(), nullptr);
    curve.Clear();
    EXPECT_EQ(curve.GetNumKeys(), 0u);

    AddKey(curve, 0.0f, 1.0f);
    AddKey(curve, 0.5f, 2.0f);
    const uint capacity = curve.GetValues().Capacity();
    curve.Clear();
    EXPECT_EQ(curve.GetNumKeys(), 0u);
    EXPECT_EQ(curve.GetTimes().Count(), 0u);
    EXPECT_EQ(curve.GetValues().Capacity(), capacity);
}

TEST(SkyCurve, AppendKeyCopiesTheFirstValueAfterTheLastTime)
{
    SkyCurveColor curve;
    const FColor a{0.1f, 0.2f, 0.3f, 0.4f};
    const FColor b{0.5f, 0.6f, 0.7f, 0.8f};
    AddKey(curve, 0.0f, a);
    AddKey(curve, 0.5f, b);
    curve.AppendKey(0.25f);
    ASSERT_EQ(curve.GetNumKeys(), 3u);
    ASSERT_EQ(curve.GetTimes().Count(), 3u);
    EXPECT_FLOAT_EQ(curve.GetTimes()[2], 0.75f);
    EXPECT_EQ(std::memcmp(&curve.GetValues()[2], &a, sizeof(FColor)), 0);

    // Growth 0, 1, 3, 7.
    EXPECT_EQ(curve.GetValues().Capacity(), 3u);
    curve.AppendKey(0.25f);
    EXPECT_EQ(curve.GetValues().Capacity(), 7u);
    EXPECT_FLOAT_EQ(curve.GetTimes()[3], 1.0f);
}

TEST(SkyCurve, RemoveKeyMovesTheRestDown)
{
    SkyCurveFloat curve;
    for (int i = 0; i < 4; ++i)
        AddKey(curve, 0.25f * i, 10.0f + i);
    curve.RemoveKey(1);
    ASSERT_EQ(curve.GetNumKeys(), 3u);
    EXPECT_EQ(curve.GetValues()[1], 12.0f);
    EXPECT_EQ(curve.GetTimes()[1], 0.5f);
    EXPECT_EQ(curve.GetValues()[2], 13.0f);
    // The last key: only the counts drop.
    curve.RemoveKey(2);
    EXPECT_EQ(curve.GetNumKeys(), 2u);
    EXPECT_EQ(curve.GetTimes().Count(), 2u);
}

TEST(SkyCurve, OutOfRangeRemoveAndAppendOnEmptyChangeNothing)
{
    SkyCurveFloat curve;
    curve.AppendKey(0.5f);
    EXPECT_EQ(curve.GetNumKeys(), 0u);
    EXPECT_EQ(curve.GetTimes().Count(), 0u);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.GetNumKeys(), 0u);

    AddKey(curve, 0.0f, 1.0f);
    curve.RemoveKey(1);
    curve.RemoveKey(0xFFFFFFFFu);
    ASSERT_EQ(curve.GetNumKeys(), 1u);
    EXPECT_EQ(curve.GetValues()[0], 1.0f);
}

SkyUniformCurve MakeCurve(std::initializer_list<float> values, bool looping = false)
{
    SkyUniformCurve c;
    for (float v : values)
        c.AddKey(v);
    c.SetLooping(looping);
    return c;
}

TEST(SkyUniformCurve, RateStepSegmentsAndMidValue)
{
    SkyUniformCurve c = MakeCurve({0, 1, 2, 3});
    EXPECT_FALSE(c.IsLooping());
    EXPECT_FLOAT_EQ(c.GetRate(), 3.0f);
    EXPECT_FLOAT_EQ(c.GetStep(), 1.0f / 3.0f);
    EXPECT_EQ(c.GetSegmentCount(), 3);
    float s = -1;
    EXPECT_EQ(c.FindSegment(0.5f, s), 1);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.5f);
}

TEST(SkyUniformCurve, EndsAndKeys)
{
    SkyUniformCurve c = MakeCurve({4, 7, 1, 9, 2});
    struct Case {
        float t;
        float expected;
    } cases[] = {
        {-5.0f, 4.0f}, {-0.01f, 4.0f}, {0.0f, 4.0f}, {0.25f, 7.0f}, {0.5f, 1.0f},
        {0.75f, 9.0f}, {1.0f, 2.0f},   {3.0f, 2.0f}, {NAN, 2.0f},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-5f) << "t=" << k.t;
    float s = -1;
    EXPECT_EQ(c.FindSegment(2.0f, s), 3);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(c.FindSegment(-2.0f, s), 0);
    EXPECT_EQ(s, 0.0f);
}

TEST(SkyUniformCurve, LoopingChangesTheOuterNeighbours)
{
    // Halfway through a segment this cubic gives (-y0 + 5 y1 + 5 y2 - y3) / 8
    // (not the Catmull-Rom weights).
    SkyUniformCurve open = MakeCurve({1, 2, 3, 10});
    SkyUniformCurve loop = MakeCurve({1, 2, 3, 10}, true);
    const float t0 = 0.5f / 3.0f;
    EXPECT_NEAR(open.Evaluate(t0), (-1 + 5 * 1 + 5 * 2 - 3) / 8.0f, 1e-5f);
    EXPECT_NEAR(loop.Evaluate(t0), (-10 + 5 * 1 + 5 * 2 - 3) / 8.0f, 1e-5f);
    // Last segment: y3 is the last key without looping, the first with it.
    const float t2 = 2.5f / 3.0f;
    EXPECT_NEAR(open.Evaluate(t2), (-2 + 5 * 3 + 5 * 10 - 10) / 8.0f, 1e-5f);
    EXPECT_NEAR(loop.Evaluate(t2), (-2 + 5 * 3 + 5 * 10 - 1) / 8.0f, 1e-5f);
}

TEST(SkyUniformCurve, NeighboursAreFetchedOncePerSegment)
{
    SkyUniformCurve c = MakeCurve({0, 1, 2, 3});
    c.Evaluate(0.4f);
    c.Evaluate(0.6f);
    EXPECT_EQ(c.GetFetchCount(), 1u);
    EXPECT_EQ(c.GetCachedSegment(), 1);
    c.Evaluate(0.9f);
    EXPECT_EQ(c.GetFetchCount(), 2u);
    c.AddKey(4);
    EXPECT_EQ(c.GetCachedSegment(), -1);
}

TEST(SkyUniformCurve, FewKeysAnswerTheOnlyKeyOrZero)
{
    SkyUniformCurve none;
    EXPECT_EQ(none.Evaluate(0.5f), 0.0f);
    SkyUniformCurve one = MakeCurve({7});
    EXPECT_EQ(one.Evaluate(0.0f), 7.0f);
    EXPECT_EQ(one.Evaluate(2.0f), 7.0f);
    float s = -1;
    EXPECT_EQ(one.FindSegment(0.5f, s), 0);
    // A segment past the keys loads nothing.
    SkyUniformCurve two = MakeCurve({1, 2});
    two.FetchNeighbours(5);
    EXPECT_EQ(two.GetCachedSegment(), -1);
}

TEST(SkyUniformCurve, StartAfterZeroNeverReadsPastTheKeys)
{
    // Segment count trunc(end * rate) = 4 here, more than the two
    // segments the three keys make.
    SkyUniformCurve c(0.5f, 1.0f);
    c.AddKey(1);
    c.AddKey(2);
    c.AddKey(5);
    EXPECT_EQ(c.GetSegmentCount(), 4);
    float s = 0;
    EXPECT_EQ(c.FindSegment(1.0f, s), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 2.0f);
}

TEST(SkyParameterDefaults, MatchTheTablesFloatForFloat)
{
    const float dome[71] = {
        0.15f, 0.5f, 0.1046f, 0.5f, 0, 0.95f, 0.231f, 0.2f, 0.5f, 0.2325f, 0.8f, 0.3046f, 0, 0.25f, 0.05f, 0.1f,
        1, 1, 1, 1, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1, 0.43921572f, 0.43921572f, 0.43921572f, 1,
        0.25f, 0, 1, 0.25f, 1, 0.2f, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0.37647063f, 0.37647063f, 0.37647063f, 1,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.25f, 0.25f, 1, 1, 1, 1,
        9.0f / 49.0f, 4.0f / 49.0f, 9.0f / 49.0f, 9.0f / 49.0f, 9.0f / 49.0f,
    };
    const SkyDomeParameters p;
    for (uint i = 0; i < 71; ++i)
        EXPECT_EQ(p.values[i], dome[i]) << "float " << i;
    EXPECT_EQ(p.values[SkyDomeParameters::GlobBottomColor + 3], 1.0f);
    EXPECT_EQ(p.values[SkyDomeParameters::DistribCoeffE], 9.0f / 49.0f);

    const float layer[22] = {0.5f, 0.29f, 0.618f, 0.9f,  0.9f,  0.99f, 0,    0.59f, 0.1f,  0.5f,  0.5f,
                             0.22f, 0.078f, 0.02f, 0.028f, 0.08f, 0.02f, 0, 0.22f, 0.95f, 0.07f, 0.525f};
    const SkyDomeLayerDynParams l;
    for (uint i = 0; i < 22; ++i)
        EXPECT_EQ(l.values[i], layer[i]) << "float " << i;

    SkyDomeParameters copy;
    copy.values[5] = 3.0f;
    copy = p;
    EXPECT_EQ(std::memcmp(&copy, &p, sizeof(p)), 0);
}

} // namespace
