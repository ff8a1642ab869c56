// The sky dome's buffers: the four meshes' ranges, the coordinates of the
// planar and the half sphere, the fine sphere split into its position and
// coordinate buffers, the lightning corners, one build for two requests,
// and the messages of failed locks.
#include <gtest/gtest.h>

#include <cmath>

#include "environment/qlr_geospheresource.h"
#include "environment/qlr_skydomegeometry.h"
#include "sky_fixture.h"
#include "standins/qlr_geospherestandin.h"
#include "support/log_capture.h"

using qlr::SkyDomeGeometry;
using sky_fixture::BufferValue;

namespace {

class SkyDomeGeometryTest : public sky_fixture::SkyRenderTest {};

TEST(GeoSphereStandIn, WritesTheMeshBuildersCounts)
{
    const struct {
        const char* name;
        int kind; // 0 sphere, 1 half, 2 textured
        qlr::uint level, vertices, indices, triangles;
    } cases[] = {
        {"sphere 5", 0, 5, 1090, 6144, 2048},
        {"half 5", 1, 5, 545, 3072, 1024},
        {"textured 5", 2, 5, 1266, 6432, 2144},
        {"textured 6", 2, 6, 4434, 24864, 8288},
    };
    qlr::GeoSphereStandIn builder;
    for (const auto& c : cases) {
        std::vector<float> vertices(size_t(c.vertices) * 5 + 5, -7.0f);
        std::vector<qlr::ushort> indices(size_t(c.indices) + 1, 0xBEEF);
        qlr::MeshBuilderDesc desc;
        desc.vertexStride = 20;
        desc.vertexWrite = vertices.data();
        desc.indexWrite = indices.data();
        if (c.kind == 0)
            builder.GeoSphere(1.0f, c.level, desc);
        else if (c.kind == 1)
            builder.HalfGeoSphereUp(1.0f, c.level, desc);
        else
            EXPECT_EQ(builder.GeoSphereTextured(1.0f, c.level, 12, desc), c.vertices) << c.name;
        EXPECT_EQ(desc.vertexCount, c.vertices) << c.name;
        EXPECT_EQ(desc.indexCount, c.indices) << c.name;
        EXPECT_EQ(desc.triangleCount, c.triangles) << c.name;
        EXPECT_EQ(desc.indexEnd, indices.data() + c.indices) << c.name;
        EXPECT_EQ(desc.vertexEnd, vertices.data() + size_t(c.vertices) * 5) << c.name;
        // Nothing past the mesh; every index names one of its vertices;
        // every vertex lies on the unit sphere, the upper half first.
        EXPECT_EQ(vertices[size_t(c.vertices) * 5], -7.0f) << c.name;
        EXPECT_EQ(indices[c.indices], 0xBEEF) << c.name;
        for (qlr::uint i = 0; i < c.indices; ++i)
            ASSERT_LT(indices[i], c.vertices) << c.name;
        for (qlr::uint v = 0; v < c.vertices; ++v) {
            const float* p = &vertices[size_t(v) * 5];
            ASSERT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f) << c.name;
            if (v < c.vertices / 2) {
                ASSERT_GE(p[2], 0.0f) << c.name << " " << v;
            }
        }
    }
}

TEST_F(SkyDomeGeometryTest, BuildsTheFourMeshesOnce)
{
    SkyDomeGeometry geometry;
    geometry.Release(); // never built: nothing to release
    EXPECT_EQ(geometry.GetVertexBuffer(), nullptr);
    geometry.EnsureBuilt();
    ASSERT_TRUE(geometry.IsBuilt());
    qlr::VertexBuffer* shared = geometry.GetVertexBuffer();
    ASSERT_NE(shared, nullptr);
    geometry.EnsureBuilt();
    EXPECT_EQ(geometry.GetVertexBuffer(), shared);

    const struct {
        const char* name;
        const SkyDomeGeometry::Range& range;
        qlr::uint triangles, vertices, base, start;
    } ranges[] = {
        {"fine", geometry.GetFineSphere(), 8288, 4434, 0, 0},
        {"textured", geometry.GetTexturedSphere(), 2144, 1266, 0, 24864},
        {"planar", geometry.GetPlanarSphere(), 2048, 1090, 1266, 31296},
        {"half", geometry.GetHalfSphere(), 1024, 545, 2356, 37440},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(r.range.triangles, r.triangles) << r.name;
        EXPECT_EQ(r.range.vertices, r.vertices) << r.name;
        EXPECT_EQ(r.range.baseVertex, r.base) << r.name;
        EXPECT_EQ(r.range.startIndex, r.start) << r.name;
    }
    EXPECT_EQ(shared->GetNumVerts(), 2901u);
    EXPECT_EQ(shared->GetStride(), 20u);
    EXPECT_EQ(geometry.GetIndexBuffer()->GetSize(), 40512u);
    EXPECT_EQ(geometry.GetPosBuffer()->GetNumVerts(), 4434u);
    EXPECT_EQ(geometry.GetUVBuffer()->GetStride(), 8u);
    ASSERT_NE(geometry.GetLightningBuffer(), nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BufferValue<short>(geometry.GetLightningBuffer(), size_t(i) * 4), i);
        EXPECT_EQ(BufferValue<short>(geometry.GetLightningBuffer(), size_t(i) * 4 + 2), i);
    }

    // The planar sphere's (1, 0, 0) maps to (1, 0.5); the half sphere's
    // zenith to (0.5, 0.5) at height 0.5, its horizon at k = 0.5.
    bool planarFound = false, zenithFound = false;
    for (qlr::uint v = 0; v < 1090; ++v) {
        const size_t at = size_t(1266 + v) * 20;
        if (std::fabs(BufferValue<float>(shared, at) - 1.0f) < 1e-6f) {
            planarFound = true;
            EXPECT_NEAR(BufferValue<float>(shared, at + 12), 1.0f, 1e-6f);
            EXPECT_NEAR(BufferValue<float>(shared, at + 16), 0.5f, 1e-6f);
        }
    }
    for (qlr::uint v = 0; v < 545; ++v) {
        const size_t at = size_t(2356 + v) * 20;
        const float x = BufferValue<float>(shared, at), y = BufferValue<float>(shared, at + 4);
        const float z = BufferValue<float>(shared, at + 8);
        EXPECT_LE(z, 0.5f + 1e-6f);
        if (std::fabs(z - 0.5f) < 1e-6f) {
            zenithFound = true;
            EXPECT_NEAR(BufferValue<float>(shared, at + 12), 0.5f, 1e-6f);
            EXPECT_NEAR(BufferValue<float>(shared, at + 16), 0.5f, 1e-6f);
        }
        if (std::fabs(z) < 1e-6f) {
            EXPECT_NEAR(BufferValue<float>(shared, at + 12), 0.5f * x + 0.5f, 1e-5f);
            EXPECT_NEAR(BufferValue<float>(shared, at + 16), 0.5f * y + 0.5f, 1e-5f);
        }
    }
    EXPECT_TRUE(planarFound);
    EXPECT_TRUE(zenithFound);

    // Indices of each mesh count from its own first vertex.
    const qlr::ushort* indices = sky_fixture::Indices(geometry.GetIndexBuffer());
    for (const auto& r : ranges)
        for (qlr::uint i = 0; i < r.triangles * 3; ++i)
            ASSERT_LT(indices[r.start + i], r.vertices) << r.name;
    // The fine sphere's positions and coordinates went to their own buffers.
    for (qlr::uint v = 0; v < 4434; v += 97) {
        const float x = BufferValue<float>(geometry.GetPosBuffer(), size_t(v) * 12);
        const float y = BufferValue<float>(geometry.GetPosBuffer(), size_t(v) * 12 + 4);
        const float z = BufferValue<float>(geometry.GetPosBuffer(), size_t(v) * 12 + 8);
        EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f);
    }

    geometry.Release();
    EXPECT_FALSE(geometry.IsBuilt());
    EXPECT_EQ(geometry.GetVertexBuffer(), nullptr);
    EXPECT_EQ(geometry.GetUVBuffer(), nullptr);
}

TEST_F(SkyDomeGeometryTest, FailedLocksAreReportedAndBuildingGoesOn)
{
    LogCapture log;
    device()->FailLocks(5);
    SkyDomeGeometry geometry;
    geometry.EnsureBuilt();
    EXPECT_TRUE(geometry.IsBuilt());
    const std::vector<std::string> expect = {"4 SkyDomeGeometry:: Cannot lock vertex buffer!",
                                             "4 SkyDomeGeometry:: Cannot lock vertex buffer!",
                                             "4 SkyDomeGeometry:: Cannot lock index buffer!"};
    EXPECT_EQ(log.lines, expect);
    EXPECT_NE(geometry.GetLightningBuffer(), nullptr);
    // None of the buffers is left locked.
    EXPECT_FALSE(geometry.GetPosBuffer()->GetD3DBuffer()->IsLocked());
    EXPECT_FALSE(geometry.GetUVBuffer()->GetD3DBuffer()->IsLocked());
}

} // namespace
