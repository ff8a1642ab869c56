// The strategic map's geometry and colour helpers: angle arithmetic, circle
// intersection and gaps, colour packing and blends, and the mesh-builder
// descriptor filled part by part.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

using namespace strategymap;

TEST(StrategyGeometryTest, Angles)
{
    struct {
        float a, b, delta;
    } deltas[] = {{10, 350, -20}, {350, 10, 20}, {0, 90, 90}, {90, 0, -90}, {0, 180, -180}, {180, 0, 180}, {45, 45, 0}};
    for (const auto& c : deltas)
        EXPECT_FLOAT_EQ(AngleValue::Delta(c.a, c.b), c.delta) << c.a << " -> " << c.b;

    struct {
        float a, b, wrapped;
    } wraps[] = {{190, 0, -170}, {-10, 0, -10}, {180, 0, -180}, {540, 0, -180}, {-190, 0, 170}, {30, 200, -170}};
    for (const auto& c : wraps)
        EXPECT_FLOAT_EQ(WrapAngleDelta(c.a, c.b), c.wrapped) << c.a << " - " << c.b;

    AngleValue angle(350.0f);
    angle.Approach(10.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(angle.Get(), 0.0f);
    angle.Approach(10.0f, 5.0f, 1.0f);
    EXPECT_FLOAT_EQ(angle.Get(), 10.0f) << "never past the target";
    AngleValue instant(100.0f);
    instant.Approach(-30.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(instant.Get(), -30.0f) << "gain 0 takes the target as given";
    AngleValue down(20.0f);
    down.Approach(340.0f, 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(down.Get(), 0.0f) << "the short way through 0";

    EXPECT_FLOAT_EQ(Atan2Positive(0.0f, -1.0f), 1.5f * 3.14159265f);
    EXPECT_FLOAT_EQ(Atan2Positive(1.0f, 0.0f), 0.0f);
}

TEST(StrategyGeometryTest, CircleIntersection)
{
    qlr::Vector2 p(9, 9), q(9, 9), mid(9, 9);
    EXPECT_EQ(CircleIntersection({0, 0}, 5, {8, 0}, 5, p, q, &mid), 2);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(q.x, 4.0f);
    EXPECT_FLOAT_EQ(q.y, -3.0f);
    EXPECT_FLOAT_EQ(mid.x, 4.0f);

    struct {
        qlr::Vector2 c2;
        float r1, r2;
        int result;
    } rows[] = {
        {{0, 0}, 5, 5, -1},   // the same circle
        {{0, 0}, 5, 3, 0},    // concentric
        {{20, 0}, 5, 5, -2},  // apart
        {{1, 0}, 5, 2, -3},   // one inside the other
        {{10, 0}, 5, 5, 1},   // touching
    };
    for (const auto& row : rows)
        EXPECT_EQ(CircleIntersection({0, 0}, row.r1, row.c2, row.r2, p, q), row.result) << row.c2.x;
    ASSERT_EQ(CircleIntersection({0, 0}, 5, {10, 0}, 5, p, q), 1);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(q.x, 5.0f);
}

TEST(StrategyGeometryTest, CircleGapsPushPointsPastTheirEdge)
{
    // A point at 2 degrees lies in the 20-degree gap around 0: it moves to
    // 14 degrees. Around 0 every direction counts as above it (358 too);
    // around 180 the side decides. One at 90 stays.
    struct {
        float angle, expected;
    } cases[] = {{2, 14}, {-2, 14}, {181, 194}, {179, 166}, {90, 90}};
    for (const auto& c : cases) {
        const float r = c.angle * 3.14159265f / 180.0f;
        qlr::Vector2 point(10 + 3 * std::cos(r), 20 + 3 * std::sin(r));
        AvoidCircleGap(point, {10, 20}, 6.0f, 20.0f);
        const float e = c.expected * 3.14159265f / 180.0f;
        const float radius = c.angle == c.expected ? 3.0f : 6.0f;
        EXPECT_NEAR(point.x, 10 + radius * std::cos(e), 1e-4) << c.angle;
        EXPECT_NEAR(point.y, 20 + radius * std::sin(e), 1e-4) << c.angle;
    }
}

TEST(StrategyGeometryTest, ColoursAndCurves)
{
    EXPECT_EQ(ArgbFromBytes(255.9f, 128.0f, 1.5f, 254.0f), 0xFEFF8001u);
    EXPECT_FALSE(Vector3Differs({1, 2, 3}, {1, 2, 3}));
    EXPECT_TRUE(Vector3Differs({1, 2, 3}, {1, 2, 3.0001f}));
    EXPECT_FLOAT_EQ(SmoothBlend(2, 4, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(SmoothBlend(2, 4, 1.0f), 4.0f);
    EXPECT_FLOAT_EQ(PeakCurve(0.25f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(PeakCurve(0.75f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(PeakCurve(1.0f, 1.0f), 0.0f);
    const qlr::FColor a{0, 0.5f, 1, 1}, b{1, 0.5f, 0, 0};
    const qlr::FColor m = qlr::LerpColor(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.r, 0.25f);
    EXPECT_FLOAT_EQ(m.g, 0.5f);
    EXPECT_FLOAT_EQ(m.b, 0.75f);
    EXPECT_FLOAT_EQ(m.a, 0.75f);

    qlr::Matrix43 matrix;
    matrix.SetIdentity();
    matrix[3] = qlr::Vector3(7, 8, 9);
    matrix.SetRotationZ(90.0f);
    EXPECT_NEAR(matrix[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(matrix[0].y, 1.0f, 1e-6);
    EXPECT_NEAR(matrix[1].x, -1.0f, 1e-6);
    EXPECT_EQ(matrix[3], qlr::Vector3(7, 8, 9)) << "the translation stays";
}

TEST(StrategyGeometryTest, MeshPartsMergeWithOffsetIndices)
{
    float vertices[3 * 8];
    qlr::ushort indices[12];
    qlr::MeshBuilderDesc main;
    SetBuffers(main, vertices, 3 * sizeof(float), indices);
    SetCounts(main, 0, 0, 0);
    for (int part = 0; part < 2; ++part) {
        qlr::MeshBuilderDesc desc = BeginPart(main);
        EXPECT_EQ(desc.vertexStart, main.vertexWrite);
        EXPECT_EQ(desc.vertexStride, main.vertexStride);
        // Three vertices and a triangle 0, 1, 2 relative to the part.
        for (int i = 0; i < 3; ++i)
            desc.indexStart[i] = qlr::ushort(i);
        desc.vertexWrite = static_cast<float*>(desc.vertexStart) + 9;
        desc.indexWrite = desc.indexStart + 3;
        SetCounts(desc, 3, 3, 1);
        MergePart(main, desc, true);
    }
    EXPECT_EQ(main.vertexCount, 6u);
    EXPECT_EQ(main.indexCount, 6u);
    EXPECT_EQ(main.triangleCount, 2u);
    EXPECT_EQ(std::vector<int>(indices, indices + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(main.indexWrite, indices + 6);
    EXPECT_EQ(main.vertexWrite, static_cast<void*>(vertices + 18));
}
