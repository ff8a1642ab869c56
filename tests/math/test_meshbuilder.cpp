// The counts the mesh builder reports for each shape before generating, and
// the boxes it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "math/qlr_meshbuilder.h"

using namespace qlr;

namespace {

struct Row {
    const char* what;
    std::function<MeshBuilderDesc&(MeshBuilderDesc&)> get;
    uchar flags;
    uint vertices, triangles;
};

using MB = MeshBuilder;

TEST(MeshBuilderDesc, EveryGetterReportsItsCounts)
{
    const Row rows[] = {
        {"sphere 8,4", [](auto& d) -> auto& { return MB::GetSphereDesc(8, 4, d); }, 0, 74, 112},
        {"sphere 8,4 textured", [](auto& d) -> auto& { return MB::GetSphereDesc(8, 4, d); }, 1, 106, 144},
        {"half sphere 8,4", [](auto& d) -> auto& { return MB::GetHalfSphereDesc(8, 4, d); }, 0, 37, 56},
        {"half sphere 8,4 textured", [](auto& d) -> auto& { return MB::GetHalfSphereDesc(8, 4, d); }, 1, 53, 72},
        {"sphere without rings", [](auto& d) -> auto& { return MB::GetSphereDesc(8, 0, d); }, 0, 0, 0},
        {"geosphere 1", [](auto& d) -> auto& { return MB::GetGeoSphereDesc(1, d); }, 0, 10, 8},
        {"geosphere 3", [](auto& d) -> auto& { return MB::GetGeoSphereDesc(3, d); }, 0, 82, 128},
        {"geosphere 0", [](auto& d) -> auto& { return MB::GetGeoSphereDesc(0, d); }, 0, 0, 0},
        {"geosphere 8", [](auto& d) -> auto& { return MB::GetGeoSphereDesc(8, d); }, 0, 0, 0}, // 66050 vertices
        {"geosphere 32", [](auto& d) -> auto& { return MB::GetGeoSphereDesc(32, d); }, 0, 0, 0},
        {"geosphere textured 2", [](auto& d) -> auto& { return MB::GetGeoSphereTexturedDesc(2, d); }, 0, 174, 128},
        {"half geosphere 2", [](auto& d) -> auto& { return MB::GetHalfGeoSphereDesc(2, d); }, 0, 13, 16},
        {"half geosphere textured 2", [](auto& d) -> auto& { return MB::GetHalfGeoSphereTexturedDesc(2, d); }, 0,
         87, 64},
        {"half geosphere closed 2", [](auto& d) -> auto& { return MB::GetHalfGeoSphereClosedDesc(2, d); }, 0, 14, 22},
        {"half geosphere closed 0", [](auto& d) -> auto& { return MB::GetHalfGeoSphereClosedDesc(0, d); }, 0, 0, 0},
        {"circle 2", [](auto& d) -> auto& { return MB::GetCircleDesc(2, d); }, 0, 0, 0},
        {"circle 3", [](auto& d) -> auto& { return MB::GetCircleDesc(3, d); }, 0, 8, 6},
        {"circle vertices 2", [](auto& d) -> auto& { return MB::GetCircleVerticesDesc(2, d); }, 0, 0, 0},
        {"circle vertices 16", [](auto& d) -> auto& { return MB::GetCircleVerticesDesc(16, d); }, 0, 17, 0},
        {"arc 0", [](auto& d) -> auto& { return MB::GetCircleArcDesc(0, d); }, 0, 0, 0},
        {"arc 1", [](auto& d) -> auto& { return MB::GetCircleArcDesc(1, d); }, 0, 4, 2},
        {"arc vertices 0", [](auto& d) -> auto& { return MB::GetCircleArcVerticesDesc(0, d); }, 0, 0, 0},
        {"arc vertices 5", [](auto& d) -> auto& { return MB::GetCircleArcVerticesDesc(5, d); }, 0, 6, 0},
        {"disk 2", [](auto& d) -> auto& { return MB::GetDiskDesc(2, d); }, 0, 0, 0},
        {"disk 3", [](auto& d) -> auto& { return MB::GetDiskDesc(3, d); }, 0, 4, 1},
        {"disk 8", [](auto& d) -> auto& { return MB::GetDiskDesc(8, d); }, 0, 9, 6},
        {"pyramid", [](auto& d) -> auto& { return MB::GetPyramideDesc(d); }, 0, 6, 6},
        {"pyramid 4", [](auto& d) -> auto& { return MB::GetPyramideDesc(4, d); }, 0, 6, 6},
        {"pyramid 0", [](auto& d) -> auto& { return MB::GetPyramideDesc(0, d); }, 0, 0, 0},
        {"diamond", [](auto& d) -> auto& { return MB::GetDiamondDesc(d); }, 0, 7, 8},
        {"diamond 4", [](auto& d) -> auto& { return MB::GetDiamondDesc(4, d); }, 0, 7, 8},
        {"cylinder 1", [](auto& d) -> auto& { return MB::GetCylinderDesc(1, d); }, 0, 10, 14},
        {"cylinder 2", [](auto& d) -> auto& { return MB::GetCylinderDesc(2, d); }, 0, 18, 30},
        {"cylinder 0", [](auto& d) -> auto& { return MB::GetCylinderDesc(0, d); }, 0, 0, 0},
        {"capsule 1", [](auto& d) -> auto& { return MB::GetCapsuleDesc(1, d); }, 0, 10, 16},
        {"capsule 2", [](auto& d) -> auto& { return MB::GetCapsuleDesc(2, d); }, 0, 26, 48},
        // Counts past what 16-bit indices address are zeros, not wrapped.
        {"circle 40000", [](auto& d) -> auto& { return MB::GetCircleDesc(40000, d); }, 0, 0, 0},
        {"circle 32767", [](auto& d) -> auto& { return MB::GetCircleDesc(32767, d); }, 0, 65536, 65534},
        {"sphere huge", [](auto& d) -> auto& { return MB::GetSphereDesc(0xFFFFFFFFu, 0xFFFFFFFFu, d); }, 1, 0, 0},
        {"diamond huge", [](auto& d) -> auto& { return MB::GetDiamondDesc(0xFFFFFFFFu, d); }, 0, 0, 0},
    };
    int buffer[4];
    for (const Row& r : rows) {
        MeshBuilderDesc desc;
        desc.flags = r.flags;
        desc.vertexStride = 32;
        desc.vertexStart = desc.vertexWrite = buffer;
        desc.vertexCount = desc.indexCount = desc.triangleCount = 99;
        MeshBuilderDesc& out = r.get(desc);
        EXPECT_EQ(desc.vertexCount, r.vertices) << r.what;
        EXPECT_EQ(desc.triangleCount, r.triangles) << r.what;
        EXPECT_EQ(desc.indexCount, 3 * r.triangles) << r.what;
        // Nothing else of the descriptor changes.
        EXPECT_EQ(desc.flags, r.flags);
        EXPECT_EQ(desc.vertexStride, 32u);
        EXPECT_EQ(desc.vertexStart, buffer);
        EXPECT_EQ(desc.vertexWrite, buffer);
        EXPECT_EQ(desc.indexStart, nullptr);
        // What comes back is the description passed in.
        out.indexCount = 4321;
        EXPECT_EQ(desc.indexCount, 4321u) << r.what;
    }
}

// The box with and without an index position: positions at the start of
// each vertex of the stride (the rest of each vertex untouched), the unit
// box scaled per axis, the counts and both ends.
TEST(MeshBuilderBox, BoxTriangleWritesTheUnitBoxScaled)
{
    constexpr uint STRIDE = 20;
    const Vector3 size(2.0f, 4.0f, 6.0f);
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "unindexed");
        std::vector<uchar> vertices(40 * STRIDE, 0xCD);
        std::vector<ushort> indices(40, 0xBEEF);
        MeshBuilderDesc desc;
        desc.vertexStride = STRIDE;
        desc.vertexStart = desc.vertexWrite = vertices.data();
        desc.indexStart = indices.data();
        desc.indexWrite = indexed ? indices.data() : nullptr;
        const uint written = MeshBuilder::BoxTriangle(size, desc);
        const uint expected = indexed ? 8u : 36u;
        EXPECT_EQ(written, expected);
        EXPECT_EQ(desc.vertexCount, expected);
        EXPECT_EQ(desc.triangleCount, 12u);
        EXPECT_EQ(desc.indexCount, indexed ? 36u : 0u);
        EXPECT_EQ(desc.vertexEnd, vertices.data() + expected * STRIDE);
        EXPECT_EQ(desc.indexEnd, indexed ? indices.data() + 36 : nullptr);
        for (uint v = 0; v < expected; ++v) {
            const Vector3& corner = MeshBuilder::m_vUnitBoxVert[indexed ? v : MeshBuilder::m_iUnitBoxInd[v]];
            float p[3];
            std::memcpy(p, vertices.data() + v * STRIDE, sizeof p);
            EXPECT_EQ(p[0], corner.x * 2.0f) << v;
            EXPECT_EQ(p[1], corner.y * 4.0f) << v;
            EXPECT_EQ(p[2], corner.z * 6.0f) << v;
            EXPECT_EQ(vertices[v * STRIDE + 12], 0xCD) << v;
        }
        EXPECT_EQ(vertices[expected * STRIDE], 0xCD);
        for (uint i = 0; i < 36; ++i)
            EXPECT_EQ(indices[i], indexed ? MeshBuilder::m_iUnitBoxInd[i] : 0xBEEF) << i;
        EXPECT_EQ(indices[36], 0xBEEF);
    }
    // The corners span -0.5 to 0.5; every index names one of them, and each
    // corner is used.
    uint used = 0;
    for (ushort index : MeshBuilder::m_iUnitBoxInd) {
        ASSERT_LT(index, 8u);
        used |= 1u << index;
    }
    EXPECT_EQ(used, 0xFFu);
    // The float form scales all three edges alike.
    float one[36][3];
    MeshBuilderDesc desc;
    desc.vertexStride = sizeof one[0];
    desc.vertexWrite = one;
    EXPECT_EQ(MeshBuilder::BoxTriangle(3.0f, desc), 36u);
    EXPECT_EQ(one[0][0], -1.5f);
    EXPECT_EQ(one[2][2], 1.5f);
}

} // namespace
