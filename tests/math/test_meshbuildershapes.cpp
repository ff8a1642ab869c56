// The mesh builder's generators: every shape stays inside buffers sized by
// its descriptor and reports what it wrote; the rings, disks, spheres and
// boxes put their vertices and triangles where the callers expect them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "math/qlr_meshbuilder.h"

using namespace qlr;

namespace {

using Builder = MeshBuilder;

constexpr uint SHAPE_STRIDE = 32, SHAPE_TEX = 12, SHAPE_NORMAL = 20;
constexpr uint SHAPE_GUARD = 64;
constexpr float SHAPE_PI = 3.14159265358979323846f;

// Buffers of the descriptor's size and a guard zone behind each.
struct ShapeBuffers {
    std::vector<uchar> vertices;
    std::vector<ushort> indices;
    MeshBuilderDesc desc;

    ShapeBuffers(const MeshBuilderDesc& need, uchar flags)
        : vertices(size_t(need.vertexCount) * SHAPE_STRIDE + SHAPE_GUARD, 0xCD),
          indices(size_t(need.indexCount) + SHAPE_GUARD, 0xBEEF)
    {
        desc.vertexStride = SHAPE_STRIDE;
        desc.texCoordOffset = SHAPE_TEX;
        desc.normalOffset = SHAPE_NORMAL;
        desc.flags = flags;
        desc.vertexStart = desc.vertexWrite = vertices.data();
        desc.indexStart = desc.indexWrite = indices.data();
    }
    // Vertices and indices between the write and end positions.
    uint VerticesWritten() const
    {
        return uint((static_cast<const uchar*>(desc.vertexEnd) - vertices.data()) / SHAPE_STRIDE);
    }
    uint IndicesWritten() const { return uint(desc.indexEnd - indices.data()); }
    Vector3 Position(uint k) const
    {
        float p[3];
        std::memcpy(p, vertices.data() + size_t(k) * SHAPE_STRIDE, sizeof p);
        return Vector3(p[0], p[1], p[2]);
    }
    Vector3 Normal(uint k) const
    {
        float p[3];
        std::memcpy(p, vertices.data() + size_t(k) * SHAPE_STRIDE + SHAPE_NORMAL, sizeof p);
        return Vector3(p[0], p[1], p[2]);
    }
    Vector2 TexCoord(uint k) const
    {
        float t[2];
        std::memcpy(t, vertices.data() + size_t(k) * SHAPE_STRIDE + SHAPE_TEX, sizeof t);
        return Vector2(t[0], t[1]);
    }
    bool GuardsIntact(const MeshBuilderDesc& need) const
    {
        for (size_t i = size_t(need.vertexCount) * SHAPE_STRIDE; i < vertices.size(); ++i)
            if (vertices[i] != 0xCD)
                return false;
        for (size_t i = need.indexCount; i < indices.size(); ++i)
            if (indices[i] != 0xBEEF)
                return false;
        return true;
    }
};

enum class CountRule { Exact, Bound, Rings };

struct ShapeRow {
    const char* name;
    bool byLevel; // measured by level 1-5, else by segments 3-64
    CountRule rule;
    std::function<void(uint, MeshBuilderDesc&)> need;
    std::function<uint(uint, MeshBuilderDesc&)> make;
};

const std::vector<ShapeRow>& ShapeTable()
{
    static const std::vector<ShapeRow> rows = {
        {"circle vertices", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetCircleVerticesDesc(n, d); },
         [](uint n, auto& d) { return Builder::GenerateCircleVertices(2.0f, n, d, 0.5f); }},
        {"arc vertices", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetCircleArcVerticesDesc(n, d); },
         [](uint n, auto& d) { return Builder::GenerateCircleArcVertices(2.0f, 0.3f, 2.0f, n, d, 0.5f); }},
        {"circle", false, CountRule::Rings, [](uint n, auto& d) { Builder::GetCircleDesc(n, d); },
         [](uint n, auto& d) { return Builder::GenerateCircle(2.0f, 1.0f, n, d); }},
        {"arc", false, CountRule::Rings, [](uint n, auto& d) { Builder::GetCircleArcDesc(n, d); },
         [](uint n, auto& d) { return Builder::GenerateCircleArc(2.0f, 1.0f, -1.0f, 1.0f, n, d); }},
        {"disk up", false, CountRule::Bound, [](uint n, auto& d) { Builder::GetDiskDesc(n, d); },
         [](uint n, auto& d) { return Builder::Disk(2.0f, n, true, d); }},
        {"disk down", false, CountRule::Bound, [](uint n, auto& d) { Builder::GetDiskDesc(n, d); },
         [](uint n, auto& d) { return Builder::Disk(2.0f, n, false, d); }},
        {"sphere", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetSphereDesc(n, n / 2, d); },
         [](uint n, auto& d) { return Builder::Sphere(2.0f, float(n), float(n / 2), d); }},
        {"half sphere up", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetHalfSphereDesc(n, n / 3, d); },
         [](uint n, auto& d) { return Builder::HalfSphereUp(2.0f, float(n), float(n / 3), d); }},
        {"half sphere bottom", false, CountRule::Exact,
         [](uint n, auto& d) { Builder::GetHalfSphereDesc(n, n, d); },
         [](uint n, auto& d) { return Builder::HalfSphereBottom(2.0f, float(n), float(n), d); }},
        {"diamond", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetDiamondDesc(n, d); },
         [](uint n, auto& d) { return Builder::Diamond(2.0f, n, d); }},
        {"pyramid", false, CountRule::Exact, [](uint n, auto& d) { Builder::GetPyramideDesc(n, d); },
         [](uint n, auto& d) { return Builder::Pyramide(2.0f, n, d); }},
        {"geosphere", true, CountRule::Exact, [](uint l, auto& d) { Builder::GetGeoSphereDesc(l, d); },
         [](uint l, auto& d) { return Builder::GeoSphere(2.0f, l, d); }},
        {"half geosphere up", true, CountRule::Exact, [](uint l, auto& d) { Builder::GetHalfGeoSphereDesc(l, d); },
         [](uint l, auto& d) { return Builder::HalfGeoSphereUp(2.0f, l, d); }},
        {"half geosphere bottom", true, CountRule::Exact,
         [](uint l, auto& d) { Builder::GetHalfGeoSphereDesc(l, d); },
         [](uint l, auto& d) { return Builder::HalfGeoSphereBottom(2.0f, l, d); }},
        {"geosphere textured", true, CountRule::Bound,
         [](uint l, auto& d) { Builder::GetGeoSphereTexturedDesc(l, d); },
         [](uint l, auto& d) { return Builder::GeoSphereTextured(2.0f, l, SHAPE_TEX, d); }},
        {"half geosphere up textured", true, CountRule::Bound,
         [](uint l, auto& d) { Builder::GetHalfGeoSphereTexturedDesc(l, d); },
         [](uint l, auto& d) { return Builder::HalfGeoSphereUpTextured(2.0f, l, SHAPE_TEX, d); }},
        {"half geosphere bottom textured", true, CountRule::Bound,
         [](uint l, auto& d) { Builder::GetHalfGeoSphereTexturedDesc(l, d); },
         [](uint l, auto& d) { return Builder::HalfGeoSphereBottomTextured(2.0f, l, SHAPE_TEX, d); }},
        {"half geosphere closed", true, CountRule::Bound,
         [](uint l, auto& d) { Builder::GetHalfGeoSphereClosedDesc(l, d); },
         [](uint l, auto& d) { return Builder::HalfGeoSphereUpClosed(2.0f, l, d); }},
        {"cylinder", true, CountRule::Exact, [](uint l, auto& d) { Builder::GetCylinderDesc(l, d); },
         [](uint l, auto& d) { return Builder::Cylinder(2.0f, 3.0f, l, d); }},
        {"capsule", true, CountRule::Exact, [](uint l, auto& d) { Builder::GetCapsuleDesc(l, d); },
         [](uint l, auto& d) { return Builder::Capsule(2.0f, 3.0f, l, d); }},
    };
    return rows;
}

TEST(MeshBuilderShapes, EveryShapeStaysInsideItsDescriptorAndReportsWhatItWrote)
{
    for (const ShapeRow& row : ShapeTable()) {
        const uint first = row.byLevel ? 1 : 3, last = row.byLevel ? 5 : 64;
        for (uint m = first; m <= last; ++m) {
            for (uchar flags : {uchar(0), uchar(3)}) {
                const std::string what = std::string(row.name) + " " + std::to_string(m) + " flags " +
                                         std::to_string(flags);
                MeshBuilderDesc need;
                need.flags = flags;
                row.need(m, need);
                ASSERT_GT(need.vertexCount, 0u) << what;
                ShapeBuffers b(need, flags);
                b.desc.vertexCount = b.desc.indexCount = b.desc.triangleCount = 7777;
                const uint answer = row.make(m, b.desc);
                ASSERT_TRUE(b.GuardsIntact(need)) << what;
                const uint written = b.VerticesWritten(), indices = b.IndicesWritten();
                EXPECT_LE(written, need.vertexCount) << what;
                EXPECT_LE(indices, need.indexCount) << what;
                EXPECT_EQ(indices % 3, 0u) << what;
                for (uint i = 0; i < indices; ++i)
                    ASSERT_LT(b.indices[i], written) << what << " index " << i;
                switch (row.rule) {
                case CountRule::Exact:
                    EXPECT_EQ(written, need.vertexCount) << what;
                    EXPECT_EQ(b.desc.vertexCount, need.vertexCount) << what;
                    EXPECT_EQ(b.desc.indexCount, need.indexCount) << what;
                    EXPECT_EQ(b.desc.triangleCount, need.triangleCount) << what;
                    break;
                case CountRule::Bound:
                    EXPECT_LE(b.desc.vertexCount, written) << what;
                    EXPECT_EQ(b.desc.indexCount, indices) << what;
                    EXPECT_EQ(b.desc.triangleCount, indices / 3) << what;
                    break;
                case CountRule::Rings:
                    // The rings leave the counts and answer the index count.
                    EXPECT_EQ(written, need.vertexCount) << what;
                    EXPECT_EQ(indices, need.indexCount) << what;
                    EXPECT_EQ(answer, indices) << what;
                    EXPECT_EQ(b.desc.vertexCount, 7777u) << what;
                    EXPECT_EQ(b.desc.triangleCount, 7777u) << what;
                    break;
                }
                // The write positions stay where the caller put them.
                EXPECT_EQ(b.desc.vertexWrite, b.vertices.data()) << what;
                EXPECT_EQ(b.desc.indexWrite, b.indices.data()) << what;
            }
        }
    }
}

// Shapes the descriptor refuses (too few segments, level 0, more vertices
// than 16-bit indices address) write nothing and answer 0.
TEST(MeshBuilderShapes, RefusedShapesWriteNothing)
{
    struct Refused {
        const char* what;
        std::function<uint(MeshBuilderDesc&)> make;
    };
    const Refused cases[] = {
        {"circle n=2", [](auto& d) { return Builder::GenerateCircle(1.0f, 0.5f, 2, d); }},
        {"circle radius 0", [](auto& d) { return Builder::GenerateCircle(0.0f, 0.5f, 8, d); }},
        {"circle 40000", [](auto& d) { return Builder::GenerateCircle(1.0f, 0.5f, 40000, d); }},
        {"arc n=0", [](auto& d) { return Builder::GenerateCircleArc(1.0f, 0.5f, 0.0f, 1.0f, 0, d); }},
        {"arc radius 0", [](auto& d) { return Builder::GenerateCircleArc(0.0f, 0.5f, 0.0f, 1.0f, 4, d); }},
        {"circle vertices n=2", [](auto& d) { return Builder::GenerateCircleVertices(1.0f, 2, d, 1.0f); }},
        {"circle vertices 70000", [](auto& d) { return Builder::GenerateCircleVertices(1.0f, 70000, d, 1.0f); }},
        {"arc vertices n=0", [](auto& d) { return Builder::GenerateCircleArcVertices(1.0f, 0, 1, 0, d, 1.0f); }},
        {"disk n=2", [](auto& d) { return Builder::Disk(1.0f, 2, true, d); }},
        {"sphere without stacks",
         [](auto& d) {
             d.flags = 0; // textured, the equator ring alone is a shape
             return Builder::Sphere(1.0f, 8.0f, 0.0f, d);
         }},
        {"sphere of NaN stacks",
         [](auto& d) {
             d.flags = 0;
             return Builder::Sphere(1.0f, 8.0f, std::nanf(""), d);
         }},
        {"sphere huge", [](auto& d) { return Builder::HalfSphereUp(1.0f, 1.0e30f, 1.0e30f, d); }},
        {"sphere 300x300", [](auto& d) { return Builder::Sphere(1.0f, 300.0f, 300.0f, d); }},
        {"geosphere 0", [](auto& d) { return Builder::GeoSphere(1.0f, 0, d); }},
        {"geosphere 8", [](auto& d) { return Builder::GeoSphere(1.0f, 8, d); }}, // 66050 vertices
        {"geosphere textured 0", [](auto& d) { return Builder::GeoSphereTextured(1.0f, 0, 12, d); }},
        {"half geosphere 40", [](auto& d) { return Builder::HalfGeoSphereUp(1.0f, 40, d); }},
        {"closed 0", [](auto& d) { return Builder::HalfGeoSphereUpClosed(1.0f, 0, d); }},
        {"diamond n=2", [](auto& d) { return Builder::Diamond(1.0f, 2, d); }},
        {"diamond 70000", [](auto& d) { return Builder::Diamond(1.0f, 70000, d); }},
        {"pyramid n=2", [](auto& d) { return Builder::Pyramide(1.0f, 2, d); }},
        {"cylinder 0", [](auto& d) { return Builder::Cylinder(1.0f, 1.0f, 0, d); }},
        {"capsule 0", [](auto& d) { return Builder::Capsule(1.0f, 1.0f, 0, d); }},
        {"capsule 9", [](auto& d) { return Builder::Capsule(1.0f, 1.0f, 9, d); }},
    };
    for (const Refused& c : cases) {
        MeshBuilderDesc none;
        ShapeBuffers b(none, 3);
        b.desc.vertexCount = 5;
        EXPECT_EQ(c.make(b.desc), 0u) << c.what;
        EXPECT_TRUE(b.GuardsIntact(none)) << c.what;
        EXPECT_EQ(b.desc.vertexEnd, nullptr) << c.what;
        EXPECT_EQ(b.desc.vertexCount, 5u) << c.what;
    }
}

TEST(MeshBuilderShapes, FlatRingRowsAndTriangles)
{
    MeshBuilderDesc need;
    Builder::GetCircleDesc(3, need);
    {
        ShapeBuffers b(need, MeshBuilderDesc::FLAG_TEXCOORDS);
        EXPECT_EQ(Builder::GenerateCircle(1.0f, 0.5f, 3, b.desc), 18u);
        EXPECT_EQ(b.VerticesWritten(), 8u);
        EXPECT_EQ(b.IndicesWritten(), 18u);
        EXPECT_EQ(b.indices[0], 0);
        EXPECT_EQ(b.indices[1], 4);
        EXPECT_EQ(b.indices[2], 5);
        // The fourth vertex of each row repeats its first; the inner row is
        // the outer scaled, with the same u and v = 1.
        for (uint row : {0u, 4u}) {
            EXPECT_EQ(b.Position(row + 3).x, b.Position(row).x);
            EXPECT_EQ(b.Position(row + 3).y, b.Position(row).y);
        }
        EXPECT_EQ(b.Position(0).x, 1.0f);
        for (uint k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(b.Position(4 + k).x, 0.5f * b.Position(k).x) << k;
            EXPECT_FLOAT_EQ(b.Position(4 + k).y, 0.5f * b.Position(k).y) << k;
            EXPECT_EQ(b.TexCoord(4 + k).x, b.TexCoord(k).x) << k;
            EXPECT_EQ(b.TexCoord(k).y, 0.0f) << k;
            EXPECT_EQ(b.TexCoord(4 + k).y, 1.0f) << k;
        }
        EXPECT_EQ(b.TexCoord(3).x, 1.0f);
        EXPECT_NEAR(b.Position(1).x, std::cos(2.0f * SHAPE_PI / 3.0f), 1e-6f);
        EXPECT_NEAR(b.Position(1).y, std::sin(2.0f * SHAPE_PI / 3.0f), 1e-6f);
    }
    {
        // Extruded: both rows on the middle radius, extrusions opposite.
        ShapeBuffers b(need, MeshBuilderDesc::FLAG_NORMALS);
        EXPECT_EQ(Builder::GenerateCircle(1.0f, 0.5f, 3, b.desc), 18u);
        EXPECT_FLOAT_EQ(b.Position(0).x, 0.75f);
        EXPECT_FLOAT_EQ(b.Normal(0).x, 0.25f);
        for (uint k = 0; k < 4; ++k) {
            EXPECT_EQ(b.Position(4 + k).x, b.Position(k).x) << k;
            EXPECT_EQ(b.Position(4 + k).y, b.Position(k).y) << k;
            EXPECT_EQ(b.Normal(4 + k).x, -b.Normal(k).x) << k;
            EXPECT_EQ(b.Normal(4 + k).y, -b.Normal(k).y) << k;
        }
    }
    {
        // The arc's last vertex lies exactly at its end angle.
        MeshBuilderDesc arcNeed;
        Builder::GetCircleArcDesc(2, arcNeed);
        ShapeBuffers b(arcNeed, 0);
        const float end = SHAPE_PI * 0.5f;
        EXPECT_EQ(Builder::GenerateCircleArc(2.0f, 1.0f, 0.0f, end, 2, b.desc), 12u);
        EXPECT_EQ(b.Position(2).x, 2.0f * std::cos(end));
        EXPECT_EQ(b.Position(2).y, 2.0f * std::sin(end));
        EXPECT_NEAR(b.Position(1).x, 2.0f * std::cos(end / 2), 1e-6f);
    }
}

TEST(MeshBuilderShapes, DiskWritesTheClosingVertexButReportsN)
{
    MeshBuilderDesc need;
    Builder::GetDiskDesc(3, need);
    for (bool up : {true, false}) {
        ShapeBuffers b(need, 0);
        EXPECT_EQ(Builder::Disk(1.0f, 3, up, b.desc), 3u);
        EXPECT_EQ(b.VerticesWritten(), 4u);
        EXPECT_EQ(b.desc.vertexCount, 3u);
        EXPECT_EQ(b.desc.triangleCount, 1u);
        EXPECT_EQ(b.desc.indexCount, 3u);
        EXPECT_EQ(b.indices[0], 0);
        EXPECT_EQ(b.indices[1], up ? 2 : 1);
        EXPECT_EQ(b.indices[2], up ? 1 : 2);
    }
}

TEST(MeshBuilderShapes, SpheresOfTheListedSizes)
{
    struct Size {
        const char* what;
        uchar flags;
        std::function<uint(MeshBuilderDesc&)> make;
        uint vertices, triangles;
    };
    const Size sizes[] = {
        {"half sphere 1,4,2", 0, [](auto& d) { return Builder::HalfSphereUp(1.0f, 4.0f, 2.0f, d); }, 11, 12},
        {"half sphere textured", 1, [](auto& d) { return Builder::HalfSphereUp(1.0f, 4.0f, 2.0f, d); }, 19, 20},
        {"half geosphere 1", 0, [](auto& d) { return Builder::HalfGeoSphereUp(1.0f, 1, d); }, 5, 4},
        {"half geosphere 2", 0, [](auto& d) { return Builder::HalfGeoSphereUp(1.0f, 2, d); }, 13, 16},
        {"geosphere 5", 0, [](auto& d) { return Builder::GeoSphere(1.0f, 5, d); }, 1090, 2048},
    };
    for (const Size& s : sizes) {
        MeshBuilderDesc need;
        need.vertexCount = 1100;
        need.indexCount = 6200;
        ShapeBuffers b(need, s.flags);
        EXPECT_EQ(s.make(b.desc), s.vertices) << s.what;
        EXPECT_EQ(b.desc.vertexCount, s.vertices) << s.what;
        EXPECT_EQ(b.desc.triangleCount, s.triangles) << s.what;
        EXPECT_EQ(b.desc.indexCount, 3 * s.triangles) << s.what;
    }
}

// Every vertex of a sphere lies on it; the lower half mirrors the upper.
TEST(MeshBuilderShapes, SphereVerticesLieOnTheSphereAndHalvesMirror)
{
    MeshBuilderDesc need;
    Builder::GetHalfGeoSphereDesc(3, need);
    ShapeBuffers up(need, 0), down(need, 0);
    const uint v = Builder::HalfGeoSphereUp(3.0f, 3, up.desc);
    ASSERT_EQ(Builder::HalfGeoSphereBottom(3.0f, 3, down.desc), v);
    for (uint k = 0; k < v; ++k) {
        EXPECT_NEAR(up.Position(k).Length(), 3.0f, 1e-5f) << k;
        EXPECT_GE(up.Position(k).z, 0.0f) << k;
        EXPECT_EQ(down.Position(k).x, up.Position(k).x) << k;
        EXPECT_EQ(down.Position(k).z, -up.Position(k).z) << k;
    }
    EXPECT_EQ(up.Position(v - 1).z, 3.0f);
    for (uint t = 0; t < need.triangleCount; ++t) {
        EXPECT_EQ(down.indices[3 * t], up.indices[3 * t]) << t;
        EXPECT_EQ(down.indices[3 * t + 1], up.indices[3 * t + 2]) << t;
        EXPECT_EQ(down.indices[3 * t + 2], up.indices[3 * t + 1]) << t;
    }
    // The UV sphere: rings from the equator, the pole last; the lower half
    // follows with its own indices offset by the upper half's vertices.
    MeshBuilderDesc uv;
    Builder::GetSphereDesc(6, 3, uv);
    ShapeBuffers s(uv, MeshBuilderDesc::FLAG_NORMALS);
    const uint all = Builder::Sphere(2.0f, 6.0f, 3.0f, s.desc);
    ASSERT_EQ(all, uv.vertexCount);
    for (uint k = 0; k < all; ++k)
        EXPECT_NEAR(s.Position(k).Length(), 2.0f, 1e-5f) << k;
    EXPECT_NEAR(s.Normal(7).Length(), 1.0f, 1e-5f);
    EXPECT_EQ(s.Position(all / 2 - 1).z, 2.0f);
    EXPECT_EQ(s.Position(all - 1).z, -2.0f);
    uint lowest = 0xFFFF;
    for (uint i = uv.indexCount / 2; i < uv.indexCount; ++i)
        lowest = std::min<uint>(lowest, s.indices[i]);
    EXPECT_EQ(lowest, all / 2);
}

TEST(MeshBuilderShapes, TexturedGeoSphereSeamsAndPole)
{
    MeshBuilderDesc need;
    Builder::GetHalfGeoSphereTexturedDesc(2, need);
    ShapeBuffers b(need, 0);
    const uint v = Builder::HalfGeoSphereUpTextured(1.0f, 2, SHAPE_TEX, b.desc);
    // Rings of 8 + 1 and 4 + 1 vertices and the pole.
    ASSERT_EQ(v, 15u);
    EXPECT_EQ(b.TexCoord(8).x, 1.0f);
    EXPECT_EQ(b.Position(8).x, b.Position(0).x);
    EXPECT_EQ(b.TexCoord(0).y, 1.0f);
    const float top[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (uint m = 0; m < 5; ++m) {
        EXPECT_EQ(b.TexCoord(9 + m).x, top[m]) << m;
        EXPECT_FLOAT_EQ(b.TexCoord(9 + m).y, 1.0f - std::sin(SHAPE_PI / 4)) << m;
    }
    EXPECT_EQ(b.TexCoord(14).x, 1.0f);
    EXPECT_EQ(b.TexCoord(14).y, 0.0f);
    EXPECT_EQ(b.Position(14).z, 1.0f);
    EXPECT_EQ(b.desc.triangleCount, 16u);
}

TEST(MeshBuilderShapes, ClosedHalfGeoSphereAddsTheEquatorFan)
{
    MeshBuilderDesc need;
    Builder::GetHalfGeoSphereClosedDesc(2, need);
    ShapeBuffers b(need, 0);
    EXPECT_EQ(Builder::HalfGeoSphereUpClosed(1.0f, 2, b.desc), 13u);
    EXPECT_EQ(b.desc.triangleCount, 16u + 6u);
    EXPECT_EQ(b.desc.triangleCount, need.triangleCount);
    // The fan after the dome's triangles: (0, 1, 2) ... (0, 6, 7).
    EXPECT_EQ(b.indices[48], 0);
    EXPECT_EQ(b.indices[49], 1);
    EXPECT_EQ(b.indices[50], 2);
    EXPECT_EQ(b.indices[3 * 21 + 2], 7);
}

TEST(MeshBuilderShapes, DiamondsPyramidsCylindersAndCapsules)
{
    {
        MeshBuilderDesc need;
        Builder::GetDiamondDesc(4, need);
        ShapeBuffers b(need, 0);
        EXPECT_EQ(Builder::Diamond(2.0f, 4, b.desc), 6u);
        EXPECT_FLOAT_EQ(b.Position(5).z, std::sqrt(2.0f));
        EXPECT_FLOAT_EQ(b.Position(6).z, -std::sqrt(2.0f));
        EXPECT_EQ(b.indices[0], 5);
        EXPECT_EQ(b.indices[3], 6);
    }
    {
        MeshBuilderDesc need;
        Builder::GetPyramideDesc(4, need);
        ShapeBuffers b(need, 0);
        EXPECT_EQ(Builder::Pyramide(2.0f, 4, b.desc), 5u);
        // The square base's inscribed radius is size / 2.
        EXPECT_NEAR(b.Position(0).x, std::sqrt(2.0f), 1e-6f);
        EXPECT_NEAR((b.Position(0) + b.Position(1)).Length() * 0.5f, 1.0f, 1e-6f);
        EXPECT_EQ(b.indices[6], 5);
    }
    for (bool pyramid : {false, true}) {
        MeshBuilderDesc need;
        pyramid ? Builder::GetPyramideDesc(need) : Builder::GetDiamondDesc(need);
        ShapeBuffers b(need, 0);
        EXPECT_EQ(pyramid ? Builder::Pyramide(4.0f, b.desc) : Builder::Diamond(4.0f, b.desc), need.vertexCount);
        EXPECT_EQ(b.desc.indexCount, need.indexCount);
        EXPECT_EQ(b.VerticesWritten(), need.vertexCount);
        EXPECT_EQ(b.Position(1).x, 2.0f);
        EXPECT_FLOAT_EQ(b.Position(5).z, 2.0f * std::sqrt(2.0f));
    }
    {
        MeshBuilderDesc need;
        Builder::GetCylinderDesc(2, need);
        ShapeBuffers b(need, 0);
        EXPECT_EQ(Builder::Cylinder(1.0f, 4.0f, 2, b.desc), 0u);
        EXPECT_EQ(b.desc.vertexCount, 18u);
        EXPECT_EQ(b.Position(0).z, 2.0f);
        EXPECT_EQ(b.Position(9).z, -2.0f);
        EXPECT_EQ(b.Position(8).x, b.Position(0).x);
        EXPECT_EQ(b.indices[0], 9);
        EXPECT_EQ(b.indices[1], 0);
        EXPECT_EQ(b.indices[2], 1);
    }
    {
        MeshBuilderDesc need;
        Builder::GetCapsuleDesc(2, need);
        ShapeBuffers b(need, 0);
        EXPECT_EQ(Builder::Capsule(1.0f, 4.0f, 2, b.desc), 0u);
        const uint half = need.vertexCount / 2;
        EXPECT_EQ(b.Position(0).z, 2.0f);
        EXPECT_EQ(b.Position(half).z, -2.0f);
        EXPECT_EQ(b.Position(half - 1).z, 3.0f);
        EXPECT_EQ(b.Position(need.vertexCount - 1).z, -3.0f);
        const uint strip = b.desc.indexCount - 6 * 8;
        EXPECT_EQ(b.indices[strip], half);
        EXPECT_EQ(b.indices[strip + 1], 0);
        EXPECT_EQ(b.indices[strip + 2], 1);
    }
}

TEST(MeshBuilderShapes, BoxQuadWritesTheSixQuads)
{
    for (bool indexed : {false, true}) {
        MeshBuilderDesc need;
        need.vertexCount = 24;
        need.indexCount = 24;
        ShapeBuffers b(need, 0);
        if (!indexed)
            b.desc.indexWrite = nullptr;
        EXPECT_EQ(Builder::BoxQuad(Vector3(2.0f, 4.0f, 6.0f), b.desc), indexed ? 8u : 24u);
        EXPECT_EQ(b.desc.triangleCount, 6u);
        EXPECT_EQ(b.desc.indexCount, indexed ? 24u : 0u);
        EXPECT_TRUE(b.GuardsIntact(need));
        for (uint v = 0; v < (indexed ? 8u : 24u); ++v) {
            const Vector3& c = Builder::m_vUnitBoxVert[indexed ? v : Builder::m_iUnitBoxIndQuad[v]];
            EXPECT_EQ(b.Position(v).x, c.x * 2.0f) << v;
            EXPECT_EQ(b.Position(v).z, c.z * 6.0f) << v;
        }
        if (indexed) {
            EXPECT_EQ(std::memcmp(b.indices.data(), Builder::m_iUnitBoxIndQuad, 48), 0);
        }
    }
}

} // namespace
