// The sky dome's buffers: the four meshes' ranges, the coordinates of the
// planar and the half sphere, the fine sphere split into its position and
// coordinate buffers, the lightning corners, one build for two requests,
// and the messages of failed locks.
#include <gtest/gtest.h>

#include <cmath>

#include "environment/qlr_skydomegeometry.h"
#include "sky_fixture.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using qlr::SkyDomeGeometry;
using sky_fixture::BufferValue;

namespace {

class SkyDomeGeometryTest : public sky_fixture::SkyRenderTest {};

TEST_F(SkyDomeGeometryTest, BuildsTheFourMeshesOnce)
{
    SkyDomeGeometry geometry;
    geometry.Release(); // never built: nothing to release
    EXPECT_EQ(geometry.GetVertexBuffer(), nullptr);
    geometry.EnsureBuilt();
    ASSERT_TRUE(geometry.IsBuilt());
    qlr::VertexBuffer* shared = geometry.GetVertexBuffer();
    ASSERT_NE(shared, nullptr);
    const uint32_t sharedId = render_fixture::BufferIdOf(shared);
    ASSERT_NE(sharedId, 0u);
    const uint64_t made = device()->GetCallCount(plat::gfx9::Call::CreateVertexBuffer);
    geometry.EnsureBuilt();
    EXPECT_EQ(render_fixture::BufferIdOf(geometry.GetVertexBuffer()), sharedId);
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::CreateVertexBuffer), made);

    const struct {
        const char* name;
        const SkyDomeGeometry::Range& range;
        qlr::uint triangles, vertices, base, start;
    } ranges[] = {
        {"fine", geometry.GetFineSphere(), 8192, 4290, 0, 0},
        {"textured", geometry.GetTexturedSphere(), 2048, 1122, 0, 24576},
        {"planar", geometry.GetPlanarSphere(), 2048, 1090, 1122, 30720},
        {"half", geometry.GetHalfSphere(), 1024, 545, 2212, 36864},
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
        const size_t at = size_t(1122 + v) * 20;
        if (std::fabs(BufferValue<float>(shared, at) - 1.0f) < 1e-6f) {
            planarFound = true;
            EXPECT_NEAR(BufferValue<float>(shared, at + 12), 1.0f, 1e-6f);
            EXPECT_NEAR(BufferValue<float>(shared, at + 16), 0.5f, 1e-6f);
        }
    }
    for (qlr::uint v = 0; v < 545; ++v) {
        const size_t at = size_t(2212 + v) * 20;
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
    // The fine sphere's positions and coordinates went to their own buffers
    // (sized for the most the generator may write).
    for (qlr::uint v = 0; v < 4290; v += 97) {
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
