#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "math/qlr_vector.h"

using namespace qlr;

namespace {
void ExpectVec(const Vector3& v, float x, float y, float z, float tol = 0.0f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
} // namespace

TEST(Scalar, FloatToIntTruncatesAndFlagsOutOfRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int out;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {-0.5f, 0},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, INT_MIN},
        {2147483648.0f, INT_MIN},
        {-3e9f, INT_MIN},
        {nan, INT_MIN},
        {inf, INT_MIN},
        {-inf, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToInt(c.in), c.out) << c.in;
}

TEST(Scalar, FloatToIntOfConstantsAgreesWithRunTimeValues)
{
    // Written out as constants, which the compiler may fold: the result must
    // be the one a run-time value gets.
    EXPECT_EQ(FloatToInt(std::numeric_limits<float>::quiet_NaN()), INT_MIN);
    EXPECT_EQ(FloatToInt(std::numeric_limits<float>::infinity()), INT_MIN);
    EXPECT_EQ(FloatToInt(-std::numeric_limits<float>::infinity()), INT_MIN);
    EXPECT_EQ(FloatToInt(3e9f), INT_MIN);
    EXPECT_EQ(FloatToInt(2147483648.0f), INT_MIN);
    EXPECT_EQ(FloatToInt(-3e9f), INT_MIN);
    EXPECT_EQ(FloatToInt(-2147483648.0f), INT_MIN);
    EXPECT_EQ(FloatToInt(2147483520.0f), 2147483520);
    EXPECT_EQ(FloatToInt(-7.9f), -7);
    constexpr float kBig = 1e20f;
    EXPECT_EQ(FloatToInt(kBig), INT_MIN);
}

TEST(Scalar, DoublePrecisionAndDegreeConversions)
{
    // Rounded from the double result, not computed in float.
    EXPECT_EQ(Sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
    EXPECT_EQ(Sin(1.0f), static_cast<float>(std::sin(1.0)));
    EXPECT_EQ(Atan2(1.0f, 0.0f), static_cast<float>(std::atan2(1.0, 0.0)));
    EXPECT_EQ(Pow(1.1f, 7.3f), static_cast<float>(std::pow(double(1.1f), double(7.3f))));
    EXPECT_EQ(DegToRad(180.0f), 3.1415927f);
    EXPECT_EQ(RadToDeg(3.1415927f), 180.0f);
    EXPECT_EQ(Min(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(Max(1.0f, 2.0f), 2.0f);
    // The estimates carry about 12 bits.
    EXPECT_NEAR(RSqrtEstimate(4.0f), 0.5f, 0.5f / 2048);
    EXPECT_NEAR(RcpEstimate(3.0f), 1.0f / 3.0f, 1.0f / 3.0f / 2048);
}

TEST(Vector3Parse, Separators)
{
    struct Case {
        const char* text;
        float x, y, z;
    } cases[] = {
        {"1 2 3", 1, 2, 3}, {"1,,2", 1, 2, 0},    {"1 2 ", 1, 2, 0},
        {"", 0, 0, 0},      {"1 2 3 4", 1, 2, 3}, {"\t-1.5,\t 2e1   abc", -1.5f, 20, 0},
        {"7", 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectVec(Vector3::Parse(c.text), c.x, c.y, c.z);
    }
    ExpectVec(Vector3::Parse(nullptr), 0, 0, 0);
    // A token past the buffer is cut, not overrun.
    std::string longToken = "1" + std::string(80, '0') + " 5";
    Vector3 v = Vector3::Parse(longToken.c_str());
    EXPECT_EQ(v.x, static_cast<float>(std::atof(longToken.substr(0, 51).c_str())));
    EXPECT_EQ(v.y, 5.0f);
}

TEST(Vector3, NormalisationGuardsZero)
{
    Vector3 z(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(z.Normalize(), 0.0f);
    ExpectVec(z, 0, 0, 0);
    ExpectVec(z.Normalized(), 0, 0, 0);
    Vector3 v(3.0f, 0.0f, 4.0f);
    EXPECT_EQ(v.Normalize(), 5.0f);
    ExpectVec(v, 0.6f, 0.0f, 0.8f, 1e-7f);
    Vector3 f(1.0f, 2.0f, 2.0f);
    f.NormalizeFast();
    EXPECT_NEAR(f.Length(), 1.0f, 1.0f / 1024);

    Vector2 u(1.0f, 0.0f);
    EXPECT_EQ(u.Normalize(), 1.0f);
    Vector2 w(0.0f, 0.0f);
    EXPECT_EQ(w.Normalize(), 0.0f);
    Vector2 t(0.0f, -2.0f);
    EXPECT_EQ(t.Normalize(), 2.0f);
    EXPECT_EQ(t.y, -1.0f);
}

TEST(Vector3, PerpendicularRotationAndStraightness)
{
    ExpectVec(Vector3::Perpendicular(Vector3(1, 0, 0)), 0, 0, 1);
    ExpectVec(Vector3::Perpendicular(Vector3(0.3f, 0.3f, 0.9f)), 0, 0.9f, -0.3f);
    ExpectVec(Vector3::Perpendicular(Vector3(0.6f, 0.6f, 0.6f)), 0.6f, -0.6f, 0.0f, 1e-7f);

    // Right-handed: X turned 90 degrees about Z is Y.
    ExpectVec(Vector3::RotateAroundAxis(Vector3(1, 0, 0), Vector3(0, 0, 1), 90.0f), 0, 1, 0, 1e-6f);
    ExpectVec(Vector3::RotateAroundAxis(Vector3(2, 0, 5), Vector3(0, 1, 0), 90.0f), 5, 0, -2, 1e-5f);

    EXPECT_TRUE(Vector3::IsStraight(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0)));
    EXPECT_FALSE(Vector3::IsStraight(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0.5f, 0)));
    EXPECT_FALSE(Vector3::IsStraight(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 0)));
    EXPECT_TRUE(Vector3(0.5f, -0.5f, 0.1f).AllAbsLessThan(0.6f));
    EXPECT_FALSE(Vector3(0.5f, -0.6f, 0.1f).AllAbsLessThan(0.6f));

    Vector3 a(1, 5, 3);
    a.Min(Vector3(2, 4, 3));
    ExpectVec(a, 1, 4, 3);
    ExpectVec(Vector3::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 1.5f), 3, 6, 9);
}

TEST(AAB, ContainmentIntersectionAndGrowth)
{
    AAB a(0, 0, 0, 1, 1, 1);
    AAB sharesFace(1, 0, 0, 2, 1, 1);
    AAB apart(1.001f, 0, 0, 2, 1, 1);
    EXPECT_TRUE(a.Intersects(sharesFace));
    EXPECT_TRUE(sharesFace.Intersects(a));
    EXPECT_FALSE(a.Intersects(apart));
    EXPECT_TRUE(a.Contains(Vector3(1, 0.5f, 0.5f)));
    EXPECT_FALSE(a.Contains(Vector3(1.0001f, 0.5f, 0.5f)));

    AAB g(0, 0, 0, 1, 1, 1);
    g.ExtendMax(Vector3(-5, 2, 0.5f));
    ExpectVec(g.min, 0, 0, 0);
    ExpectVec(g.max, 1, 2, 1);

    struct Pt {
        Vector3 p;
        float pad;
    } pts[3] = {{Vector3(-1, 0.5f, 3), 99}, {Vector3(0.5f, -2, 0), -99}, {Vector3(0, 0, 0), 99}};
    AAB e(0, 0, 0, 1, 1, 1);
    e.ExtendByPoints(pts, 2, sizeof(Pt));
    ExpectVec(e.min, -1, -2, 0);
    ExpectVec(e.max, 1, 1, 3);
    // A count of 0 reads nothing (the pad value would show otherwise).
    AAB n(0, 0, 0, 1, 1, 1);
    n.ExtendByPoints(&pts[0].pad, 0, sizeof(Pt));
    ExpectVec(n.max, 1, 1, 1);

    AAB s = AAB::FromSegment(Vector3(3, 0, 1), Vector3(1, 2, 1), 0.5f);
    ExpectVec(s.min, 0.5f, -0.5f, 0.5f);
    ExpectVec(s.max, 3.5f, 2.5f, 1.5f);
    AAB w = AAB::Sweep(AAB(-1, -1, -1, 1, 1, 1), Vector3(0, 0, 0), Vector3(5, -5, 0), 0.25f);
    ExpectVec(w.min, -1.25f, -6.25f, -1.25f);
    ExpectVec(w.max, 6.25f, 1.25f, 1.25f);
    ExpectVec(a.GetCenter(), 0.5f, 0.5f, 0.5f);
    ExpectVec(a.GetHalfSize(), 0.5f, 0.5f, 0.5f);
    ExpectVec(a.GetSize(), 1, 1, 1);
}

TEST(AAB, StraddlesPlane)
{
    AAB box(-1, -1, -1, 1, 1, 1);
    Vector3 n(1, 1, 0);
    EXPECT_TRUE(box.StraddlesPlane(n, 0.0f));
    EXPECT_TRUE(box.StraddlesPlane(n, 2.0f));   // the max corner on the plane
    EXPECT_FALSE(box.StraddlesPlane(n, -2.0f)); // the min corner on the plane
    EXPECT_FALSE(box.StraddlesPlane(n, 2.5f));
    EXPECT_TRUE(box.StraddlesPlane(Vector3(-1, 0, 0), 0.5f));
}

TEST(MPlane, DistanceProjectionAndClassification)
{
    MPlane p = MPlane::FromPoints(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
    ExpectVec(p.normal, 0, 0, 1);
    EXPECT_EQ(p.dist, 2.0f);
    EXPECT_EQ(p.type, 0u);
    EXPECT_EQ(p.Distance(Vector3(5, 5, 5)), 3.0f);
    ExpectVec(p.ProjectPoint(Vector3(5, 6, -1)), 5, 6, 2);
    MPlane u = MPlane::FromPointsUnnormalized(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0));
    ExpectVec(u.normal, 0, 0, 6);
    // Degenerate points leave the zero normal as computed.
    MPlane d = MPlane::FromPoints(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(2, 2, 2));
    ExpectVec(d.normal, 0, 0, 0);

    struct Case {
        float za, zb;
        uint side;
    } cases[] = {
        {2.01f, 2.01f, 1}, // both inside the band: front, not back
        {2.0f, 1.98f, 1},  {1.96f, 1.5f, 2}, {1.0f, 3.0f, 3}, {3.0f, 1.0f, 3}, {2.0f - 1.0f / 32.0f, 5.0f, 1},
    };
    for (const Case& c : cases) {
        float da, db;
        EXPECT_EQ(p.ClassifySegment(Vector3(0, 0, c.za), Vector3(0, 0, c.zb), da, db), c.side)
            << c.za << " " << c.zb;
        EXPECT_FLOAT_EQ(da, c.za - 2.0f);
        EXPECT_FLOAT_EQ(db, c.zb - 2.0f);
    }
}

TEST(FColor, FromARGB)
{
    FColor c;
    c.FromARGB(0x80FF4000u);
    EXPECT_EQ(c.r, 255 * 0.003921569f);
    EXPECT_EQ(c.g, 64 * 0.003921569f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 128 * 0.003921569f);
    FColor s = FColor::Add(c, c);
    EXPECT_EQ(s.g, 2 * c.g);
}
