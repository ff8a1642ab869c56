// The strategic map's grid lines on the headless device: the vertex counts
// and bounding boxes of plain and subdivided grids, the lines themselves,
// the discarding lock, when a size change rebuilds, a failed lock, and
// counts too small to make a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Strategy/VStrategyGrid.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/log_capture.h"
#include "support/shader_root.h"

namespace {

class StrategyGridTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::Make();
        renderer->SetCurrent();
        device()->SetCallLogCapacity(64);
    }
    void TearDown() override { Free(); }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }

    // The vertices the grid wrote.
    static std::vector<VStrategyObject::Vertex> Vertices(const VStrategyGrid& grid)
    {
        const qlr::VertexBuffer* buffer = grid.GetVertexBuffer();
        const auto* first = reinterpret_cast<const VStrategyObject::Vertex*>(buffer->GetD3DBuffer()->Bits());
        return std::vector<VStrategyObject::Vertex>(first, first + grid.GetGeometryRecord().vertexCount);
    }
    // The lock calls of the device's log: their vertex bytes and flags.
    std::vector<std::pair<uint32_t, uint32_t>> Locks() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> locks;
        for (const plat::gfx9::CallRecord& record : device()->GetCallLog())
            if (record.call == plat::gfx9::Call::LockBuffer)
                locks.push_back({record.args[2], record.args[3]});
        return locks;
    }
};

TEST_F(StrategyGridTest, CountsAndBoxesOfPlainAndSubdividedGrids)
{
    struct Case {
        const char* what;
        uint32_t rows, columns, subdivisions;
        float sizeX, sizeY;
        uint32_t vertices;
        float minY, maxY;
    };
    // 14 cells of 200 by 100; a tenth of a cell is 10 along y.
    const Case cases[] = {
        {"the strategic map's coarse grid", 15, 15, 0, 2800.0f, 1400.0f, 60, -700.0f, 700.0f},
        {"its fine grid: 14 cells of 9 inner lines both ways", 15, 15, 10, 2800.0f, 1400.0f, 504, -690.0f, 690.0f},
        {"one subdivision is none", 15, 15, 1, 2800.0f, 1400.0f, 60, -700.0f, 700.0f},
        {"two subdivisions: the middle of each cell", 3, 5, 2, 400.0f, 100.0f, 12, -25.0f, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VStrategyGrid grid(VStrategyGrid::CoarseMaterial, c.rows, c.columns, c.subdivisions);
        EXPECT_EQ(grid.GetPrimitiveType(), VStrategyGrid::LineList);
        EXPECT_FALSE(grid.IsBuilt()) << "nothing before the first size";
        grid.SetSize(nullptr, c.sizeX, c.sizeY);
        ASSERT_TRUE(grid.IsBuilt());
        EXPECT_EQ(grid.GetGeometryRecord().vertexCount, c.vertices);
        EXPECT_EQ(grid.GetGeometryRecord().start, 0u);
        EXPECT_EQ(grid.GetGeometryRecord().primitiveCount, c.vertices / 2);
        ASSERT_NE(grid.GetVertexBuffer(), nullptr);
        EXPECT_EQ(grid.GetVertexBuffer()->GetNumVerts(), c.vertices);
        EXPECT_EQ(grid.GetVertexBuffer()->GetStride(), 32u);
        const qlr::AAB& box = grid.GetBoundingBox();
        EXPECT_FLOAT_EQ(box.min.x, -c.sizeX / 2);
        EXPECT_FLOAT_EQ(box.max.x, c.sizeX / 2);
        EXPECT_NEAR(box.min.y, c.minY, 1e-3f);
        EXPECT_NEAR(box.max.y, c.maxY, 1e-3f);
        EXPECT_EQ(box.min.z, 0.0f);
        EXPECT_EQ(box.max.z, 0.0f);
        EXPECT_NEAR(grid.GetBoundingSphere(), (box.max - box.min).Length() / 2, 1e-2f);
        // Every vertex lies on the grid's plane inside its extent.
        for (const VStrategyObject::Vertex& v : Vertices(grid)) {
            EXPECT_EQ(v.position.z, 0.0f);
            EXPECT_LE(std::fabs(v.position.x), c.sizeX / 2 + 1e-3f);
            EXPECT_LE(std::fabs(v.position.y), c.sizeY / 2 + 1e-3f);
        }
    }
}

TEST_F(StrategyGridTest, APlainGridWritesItsBordersAndEachLineEndToEnd)
{
    // Three lines along x at y = -1, 0, 1 and two along y at x = -2, 2.
    VStrategyGrid grid(VStrategyGrid::CoarseMaterial, 3, 2, 0);
    grid.SetSize(nullptr, 4.0f, 2.0f);
    ASSERT_TRUE(grid.IsBuilt());
    const float ends[][4] = {
        {-2, -1, 2, -1}, {-2, 0, 2, 0}, {-2, 1, 2, 1}, {-2, -1, -2, 1}, {2, -1, 2, 1},
    };
    const std::vector<VStrategyObject::Vertex> v = Vertices(grid);
    ASSERT_EQ(v.size(), 10u);
    for (size_t line = 0; line < 5; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        const VStrategyObject::Vertex& a = v[2 * line];
        const VStrategyObject::Vertex& b = v[2 * line + 1];
        EXPECT_FLOAT_EQ(a.position.x, ends[line][0]);
        EXPECT_FLOAT_EQ(a.position.y, ends[line][1]);
        EXPECT_FLOAT_EQ(b.position.x, ends[line][2]);
        EXPECT_FLOAT_EQ(b.position.y, ends[line][3]);
        EXPECT_EQ(a.normal.x + a.normal.y + a.normal.z + b.normal.x + b.normal.y + b.normal.z, 0.0f);
        EXPECT_EQ(a.u + a.v, 0.0f);
        EXPECT_EQ(b.u + b.v, 2.0f);
    }
}

TEST_F(StrategyGridTest, TheCoarseAndTheFineGridDrawDisjointLines)
{
    VStrategyGrid coarse(VStrategyGrid::CoarseMaterial, 15, 15, 0);
    VStrategyGrid fine(VStrategyGrid::FineMaterial, 15, 15, VStrategyGrid::FineSubdivisions);
    coarse.SetSize(nullptr, 2800.0f, 1400.0f);
    fine.SetSize(nullptr, 2800.0f, 1400.0f);
    // Lines along x are told apart by y, those along y by x (in steps of 1
    // world unit, which both grids' lines fall on).
    auto lines = [](const VStrategyGrid& grid) {
        std::set<std::pair<char, long>> out;
        const std::vector<VStrategyObject::Vertex> v = Vertices(grid);
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const bool alongX = v[i].position.y == v[i + 1].position.y;
            out.insert({alongX ? 'y' : 'x', std::lround(alongX ? v[i].position.y : v[i].position.x)});
        }
        return out;
    };
    const auto a = lines(coarse), b = lines(fine);
    EXPECT_EQ(a.size(), 30u);
    EXPECT_EQ(b.size(), 252u);
    std::vector<std::pair<char, long>> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    EXPECT_TRUE(both.empty());
}

TEST_F(StrategyGridTest, OnlyANewSizeRebuildsThroughADiscardingLock)
{
    VStrategyGrid grid(VStrategyGrid::CoarseMaterial, 15, 15, 0);
    grid.SetSize(nullptr, 100.0f, 100.0f);
    const uint64_t made = device()->GetCallCount(plat::gfx9::Call::CreateVertexBuffer);
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].first, 60u * 32u);
    EXPECT_EQ(locks[0].second, VStrategyGrid::DiscardLock);

    grid.SetSize(nullptr, 100.0f, 100.0f);
    EXPECT_EQ(Locks().size(), 1u) << "the current sizes change nothing";
    grid.SetSize(nullptr, 100.0f, 200.0f);
    EXPECT_EQ(Locks().size(), 2u);
    EXPECT_FLOAT_EQ(grid.GetBoundingBox().max.y, 100.0f);
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::CreateVertexBuffer), made)
        << "the buffer of the same vertex count is kept";
    EXPECT_FALSE(grid.GetVertexBuffer()->GetD3DBuffer()->IsLocked());
}

TEST_F(StrategyGridTest, AFailedLockLeavesTheGridUnbuiltUntilItIsLaidAgain)
{
    VStrategyGrid grid(VStrategyGrid::CoarseMaterial, 15, 15, 0);
    device()->FailLocks(1);
    grid.SetSize(nullptr, 100.0f, 100.0f);
    EXPECT_FALSE(grid.IsBuilt());
    ASSERT_NE(grid.GetVertexBuffer(), nullptr);
    EXPECT_FALSE(grid.GetVertexBuffer()->GetD3DBuffer()->IsLocked());
    // The same sizes again: an unbuilt grid is laid anew.
    grid.SetSize(nullptr, 100.0f, 100.0f);
    EXPECT_TRUE(grid.IsBuilt());
    EXPECT_FLOAT_EQ(grid.GetBoundingBox().max.x, 50.0f);
}

TEST_F(StrategyGridTest, FewerThanTwoRowsOrColumnsBuildNothingAndSaySoOnce)
{
    struct Case {
        uint32_t rows, columns, subdivisions;
    };
    const Case cases[] = {{1, 15, 0}, {15, 1, 10}, {0, 0, 0}, {15, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " by " + std::to_string(c.columns));
        LogCapture log;
        VStrategyGrid grid(VStrategyGrid::CoarseMaterial, c.rows, c.columns, c.subdivisions);
        grid.SetSize(nullptr, 100.0f, 100.0f);
        grid.SetSize(nullptr, 200.0f, 100.0f);
        grid.Rebuild();
        EXPECT_FALSE(grid.IsBuilt());
        EXPECT_EQ(grid.GetGeometryRecord().vertexCount, 0u);
        EXPECT_EQ(grid.GetVertexBuffer(), nullptr);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(Locks().size(), 0u);
}

TEST_F(StrategyGridTest, TheGridEntityLaysTheCoarseAndTheFineGrid)
{
    game::StrategyGrid entity(nullptr, nullptr);
    const auto* coarse = dynamic_cast<const VStrategyGrid*>(entity.GetCoarseGrid());
    const auto* fine = dynamic_cast<const VStrategyGrid*>(entity.GetFineGrid());
    ASSERT_NE(coarse, nullptr);
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(coarse->GetMaterialName(), "gui/strategic/gridline");
    EXPECT_EQ(fine->GetMaterialName(), "gui/strategic/gridlinefine");
    EXPECT_EQ(coarse->GetRowCount() * 100 + coarse->GetColumnCount(), 1515u);
    EXPECT_EQ(fine->GetRowCount() * 100 + fine->GetColumnCount(), 1515u);
    EXPECT_EQ(coarse->GetSubdivisions(), 0u);
    EXPECT_EQ(fine->GetSubdivisions(), 10u);
    EXPECT_FALSE(coarse->IsBuilt());
    entity.SetGridSize(2800.0f, 1400.0f);
    ASSERT_TRUE(coarse->IsBuilt());
    ASSERT_TRUE(fine->IsBuilt());
    EXPECT_EQ(coarse->GetGeometryRecord().vertexCount, 60u);
    EXPECT_EQ(fine->GetGeometryRecord().vertexCount, 504u);
}

} // namespace
