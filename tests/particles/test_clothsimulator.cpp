// The cloth simulator: springs from the distinct edges, the step and its
// clamp, pinned points, springs between pinned points, sphere colliders,
// impacts and the meshes it refuses or trims.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "particles/qlr_clothsimulator.h"

using namespace qlr;

namespace {

// A unit square in the xy plane as two triangles sharing the edge 0-2.
const float SQUARE[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const ushort SQUARE_TRIS[] = {0, 1, 2, 0, 2, 3};

ClothSimulator Square()
{
    return ClothSimulator(SQUARE, 4, 12, SQUARE_TRIS, 2);
}

Vector3 At(const ClothSimulator& c, uint i)
{
    const float* p = c.Point(i);
    return Vector3(p[0], p[1], p[2]);
}

ClothCollider Sphere(float x, float y, float z, float r)
{
    return ClothCollider{{x, y, z, 0}, r, r * r, {0, 0}};
}

TEST(ClothSimulator, Cases)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"two triangles give five springs, the shared edge once",
         [] {
             ClothSimulator c = Square();
             ASSERT_EQ(c.GetNumPoints(), 4u);
             ASSERT_EQ(c.GetNumSprings(), 5u);
             const uint expected[5][2] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}};
             for (uint i = 0; i < 5; ++i) {
                 EXPECT_EQ(c.GetSpring(i).a, expected[i][0]);
                 EXPECT_EQ(c.GetSpring(i).b, expected[i][1]);
             }
             EXPECT_FLOAT_EQ(c.GetSpring(2).rest, std::sqrt(2.0f));
             EXPECT_FALSE(c.AddSpring(2, 1));
             EXPECT_FALSE(c.AddSpring(3, 3));
             EXPECT_TRUE(c.AddSpring(1, 3));
             EXPECT_EQ(c.GetNumSprings(), 6u);
             EXPECT_FLOAT_EQ(c.GetStiffness(), 0.9f);
         }},
        {"update before optimize changes nothing",
         [] {
             ClothSimulator c = Square();
             AAB bounds(7, 7, 7, 7, 7, 7);
             c.Update(0.1f, 0, 0, -10, nullptr, 0, bounds);
             EXPECT_EQ(bounds.min, Vector3(7, 7, 7));
             EXPECT_EQ(At(c, 2), Vector3(1, 1, 0));
         }},
        {"the step: dt 0 gives 0.05, dt 1 gives 0.2",
         [] {
             EXPECT_FLOAT_EQ(ClothSimulator::StepFor(0.0f), 0.05f);
             EXPECT_FLOAT_EQ(ClothSimulator::StepFor(1.0f), 0.2f);
             EXPECT_FLOAT_EQ(ClothSimulator::StepFor(0.02f), 0.12f);
             // Free fall without springs: one step moves by h² × a.
             const ushort none[] = {0, 0, 0};
             const float one[] = {5, 5, 5};
             ClothSimulator c(one, 1, 12, none, 1);
             EXPECT_EQ(c.GetNumSprings(), 0u);
             c.Optimize();
             AAB bounds;
             c.Update(0.0f, 0, 0, -10, nullptr, 0, bounds);
             EXPECT_FLOAT_EQ(At(c, 0).z, 5.0f - 0.05f * 0.05f * 10.0f);
             EXPECT_FLOAT_EQ(bounds.min.z, At(c, 0).z);
             c.Update(1.0f, 0, 0, -10, nullptr, 0, bounds);
             // No damping: the first step's move repeats, plus the new one.
             EXPECT_FLOAT_EQ(At(c, 0).z, 5.0f - 0.025f - 0.025f - 0.4f);
         }},
        {"a pinned point stays; two pinned points lose their spring",
         [] {
             ClothSimulator c = Square();
             c.FixPoint(0);
             c.FixPoint(1);
             c.FixPoint(99);
             c.Optimize();
             EXPECT_EQ(c.GetNumSprings(), 4u);
             for (uint i = 0; i < c.GetNumSprings(); ++i)
                 EXPECT_FALSE((c.GetSpring(i).a <= 1) && (c.GetSpring(i).b <= 1));
             const ClothCollider s = Sphere(0, 0, 0, 0.5f);
             AAB bounds;
             for (int i = 0; i < 50; ++i)
                 c.Update(0.03f, 0, 0, -30, &s, 1, bounds);
             const uint tri[3] = {0, 1, 2};
             c.ApplyImpact(tri, Vector3(0.5f, 0.2f, 5), Vector3(0, 0, -3));
             EXPECT_EQ(At(c, 0), Vector3(0, 0, 0));
             EXPECT_EQ(At(c, 1), Vector3(1, 0, 0));
             EXPECT_LT(At(c, 2).z, -0.1f);
             for (uint i = 0; i < 4; ++i)
                 for (int k = 0; k < 3; ++k)
                     EXPECT_TRUE(std::isfinite(At(c, i)[k]));
         }},
        {"a point inside a sphere ends on it; one at the centre stays",
         [] {
             const float two[] = {0.3f, 0, 0, 5, 5, 5};
             const ushort none[] = {0, 0, 0};
             ClothSimulator c(two, 2, 12, none, 1);
             c.Optimize();
             const ClothCollider spheres[] = {Sphere(0, 0, 0, 1), Sphere(5, 5, 5, 1)};
             AAB bounds;
             c.Update(0.0f, 0, 0, 0, spheres, 2, bounds);
             EXPECT_NEAR(At(c, 0).x, 1.0f, 1e-6f);
             EXPECT_EQ(At(c, 1), Vector3(5, 5, 5));
         }},
        {"an impact kicks the points by u, v and 1 - u - v; a miss moves nothing",
         [] {
             ClothSimulator c = Square();
             const uint tri[3] = {0, 1, 2};
             c.ApplyImpact(tri, Vector3(5, 5, 1), Vector3(0, 0, -1));
             for (uint i = 0; i < 4; ++i)
                 EXPECT_EQ(At(c, i), Vector3(SQUARE[3 * i], SQUARE[3 * i + 1], SQUARE[3 * i + 2]));
             const uint past[3] = {0, 1, 4};
             c.ApplyImpact(past, Vector3(0.5f, 0.2f, 1), Vector3(0, 0, -1));
             EXPECT_EQ(At(c, 0), Vector3(0, 0, 0));
             // (0.75, 0.25) = A + u (B - A) + v (C - A) with u 0.5, v 0.25.
             c.ApplyImpact(tri, Vector3(0.75f, 0.25f, 1), Vector3(0, 0, -2));
             EXPECT_FLOAT_EQ(At(c, 0).z, -2.0f * 0.5f);
             EXPECT_FLOAT_EQ(At(c, 1).z, -2.0f * 0.25f);
             EXPECT_FLOAT_EQ(At(c, 2).z, -2.0f * 0.25f);
             EXPECT_EQ(At(c, 3).z, 0.0f);
         }},
        {"twelve triangles on one edge and an index past the count stay in bounds",
         [] {
             std::vector<float> fan = {0, 0, 0, 1, 0, 0};
             std::vector<ushort> tris;
             for (ushort i = 0; i < 12; ++i) {
                 fan.insert(fan.end(), {0.5f, float(i) * 0.1f + 0.1f, 1.0f});
                 tris.insert(tris.end(), {0, 1, ushort(2 + i)});
             }
             tris.insert(tris.end(), {0, 1, 500});
             tris.insert(tris.end(), {3, 3, 3});
             ClothSimulator c(fan.data(), 14, 12, tris.data(), 14);
             EXPECT_EQ(c.GetNumSprings(), 1u + 12u * 2u);
             c.Optimize();
             AAB bounds;
             for (int i = 0; i < 10; ++i)
                 c.Update(0.016f, 0, 0, -10, nullptr, 0, bounds);
             EXPECT_LT(bounds.min.z, 0.0f);
         }},
        {"a mesh past 16-bit indices builds an empty simulator",
         [] {
             std::vector<float> many(3 * 65537, 0.0f);
             const ushort tri[] = {0, 1, 2};
             ClothSimulator c(many.data(), 65537, 12, tri, 1);
             EXPECT_EQ(c.GetNumPoints(), 0u);
             EXPECT_EQ(c.GetNumSprings(), 0u);
             c.Optimize();
             AAB bounds;
             c.Update(0.1f, 0, 0, -1, nullptr, 0, bounds);
             const uint t[3] = {0, 1, 2};
             c.ApplyImpact(t, Vector3(0, 0, 1), Vector3(0, 0, -1));
         }},
        {"a zero-length spring and a spring between coincident points stay finite",
         [] {
             const float same[] = {1, 1, 1, 1, 1, 1, 2, 1, 1};
             const ushort tri[] = {0, 1, 2};
             ClothSimulator c(same, 3, 12, tri, 1);
             c.Optimize();
             AAB bounds;
             c.Update(0.016f, 0, 0, 0, nullptr, 0, bounds);
             for (uint i = 0; i < 3; ++i)
                 for (int k = 0; k < 3; ++k)
                     EXPECT_TRUE(std::isfinite(At(c, i)[k]));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

} // namespace
