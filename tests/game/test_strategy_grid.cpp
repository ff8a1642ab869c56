// The strategic map's coordinate grid: the major and the fine lines of the
// map's set-up on the headless device, when a size change builds, a
// subdivision of one, the entity that shows the major grid and owns the
// fine one, and its deletion.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/StrategyMap/StrategyGrid.h"
#include "ZeveDed/StrategyMap/StrategyGridMesh.h"
#include "bridge_fixture.h"
#include "strategy_mesh_fixture.h"

namespace {

using strategymap::StrategyGridMesh;
using Vertex = strategymap::VStrategyObject::Vertex;

class StrategyGridTest : public strategy_mesh::MeshTest {
protected:
    static std::vector<Vertex> VerticesOf(const StrategyGridMesh& mesh)
    {
        return Contents<Vertex>(mesh.GetVertexBuffer(), mesh.GetGeometryRecord().vertexCount);
    }
    // The lines of a grid: those across (parallel to x) by their y, those
    // along by their x, each checked to run edge to edge.
    struct Lines {
        std::vector<float> across, along;
    };
    static Lines LinesOf(const StrategyGridMesh& mesh)
    {
        Lines out;
        const std::vector<Vertex> v = VerticesOf(mesh);
        const float w = mesh.GetWidth() / 2, h = mesh.GetHeight() / 2;
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const Vertex &a = v[i], &b = v[i + 1];
            EXPECT_EQ(a.u + a.v, 0.0f);
            EXPECT_EQ(b.u + b.v, 2.0f);
            EXPECT_EQ(a.normal.x + a.normal.y + a.normal.z + b.normal.x + b.normal.y + b.normal.z, 0.0f);
            if (a.position.y == b.position.y) {
                EXPECT_EQ(a.position.x, -w);
                EXPECT_EQ(b.position.x, w);
                out.across.push_back(a.position.y);
            } else {
                EXPECT_EQ(a.position.x, b.position.x);
                EXPECT_EQ(a.position.y, -h);
                EXPECT_EQ(b.position.y, h);
                out.along.push_back(a.position.x);
            }
        }
        return out;
    }
};

TEST_F(StrategyGridTest, TheMapsGridReachesTwoCellsPastEachEdgeWithNineFineLinesInEachCell)
{
    game::StrategyGrid major(nullptr, nullptr);
    game::StrategyGrid fine(nullptr, nullptr);
    major.BuildGrid(game::StrategyGrid::MajorMaterial, 64000.0f, 64000.0f, 11, 11, 0);
    fine.BuildGrid(game::StrategyGrid::FineMaterial, 64000.0f, 64000.0f, 11, 11, 10);
    const StrategyGridMesh* a = major.GetMesh();
    const StrategyGridMesh* b = fine.GetMesh();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetPrimitiveType(), 2u) << "a line list";
    for (const StrategyGridMesh* mesh : {a, b}) {
        EXPECT_EQ(mesh->GetWidth(), 89600.0f);
        EXPECT_EQ(mesh->GetHeight(), 89600.0f);
        EXPECT_EQ(mesh->GetLinesAcross(), 15);
        EXPECT_EQ(mesh->GetLinesAlong(), 15);
        ASSERT_TRUE(mesh->IsDrawn());
        EXPECT_EQ(mesh->GetIndexBuffer(), nullptr) << "no indices";
        EXPECT_EQ(mesh->GetBoundingBox().min.x, -44800.0f);
        EXPECT_EQ(mesh->GetBoundingBox().max.y, 44800.0f);
        EXPECT_EQ(mesh->GetBoundingBox().max.z, 0.0f);
    }
    EXPECT_EQ(a->GetGeometryRecord().vertexCount, 60u);
    EXPECT_EQ(a->GetGeometryRecord().primitiveCount, 30u);
    EXPECT_EQ(b->GetGeometryRecord().vertexCount, 504u);
    EXPECT_EQ(b->GetGeometryRecord().primitiveCount, 252u);
    EXPECT_EQ(b->GetVertexBuffer()->GetNumVerts(), 504u);

    // Major lines every 6400 from edge to edge; fine lines every 640 in
    // between, none on a major line.
    std::vector<float> majors, fines;
    for (int k = 0; k <= 14; ++k)
        majors.push_back(-44800.0f + 6400.0f * float(k));
    for (int j = 1; j < 140; ++j)
        if (j % 10 != 0)
            fines.push_back(-44800.0f + 640.0f * float(j));
    ASSERT_EQ(fines.size(), 14u * 9u);
    const Lines am = LinesOf(*a), bm = LinesOf(*b);
    for (const auto& [got, want] : {std::pair{am.across, majors}, std::pair{am.along, majors},
                                    std::pair{bm.across, fines}, std::pair{bm.along, fines}}) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 0.05f) << i;
    }
}

TEST_F(StrategyGridTest, OnlyANewSizeBuildsAndASubdivisionOfOneIsNone)
{
    StrategyGridMesh grid("gui/strategic/gridline", 15, 15, 0);
    EXPECT_FALSE(grid.IsDrawn()) << "nothing before a size";
    grid.SetSize(nullptr, 1400.0f, 2800.0f);
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].first, 60u * 32u);
    EXPECT_EQ(locks[0].second, 0x2000u);
    grid.SetSize(nullptr, 1400.0f, 2800.0f);
    EXPECT_EQ(Locks().size(), 1u) << "the same size twice builds once";
    grid.SetSize(nullptr, 1400.0f, 1400.0f);
    EXPECT_EQ(Locks().size(), 2u);
    EXPECT_EQ(grid.GetBoundingBox().max.y, 700.0f);
    grid.Rebuild();
    EXPECT_EQ(Locks().size(), 3u);
    EXPECT_EQ(Calls(plat::gfx9::Call::CreateVertexBuffer).size(), 1u) << "the buffer of the same count stays";

    StrategyGridMesh one("gui/strategic/gridline", 15, 15, 1);
    one.SetSize(nullptr, 1400.0f, 1400.0f);
    const std::vector<Vertex> plain = VerticesOf(grid), single = VerticesOf(one);
    ASSERT_EQ(single.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(single[i].position.x, plain[i].position.x) << i;
        EXPECT_EQ(single[i].position.y, plain[i].position.y) << i;
    }
    // Two subdivisions: one fine line in the middle of each cell.
    StrategyGridMesh halves("gui/strategic/gridline", 3, 5, 2);
    halves.SetSize(nullptr, 400.0f, 100.0f);
    const Lines lines = LinesOf(halves);
    EXPECT_EQ(lines.across, (std::vector<float>{-25.0f, 25.0f}));
    EXPECT_EQ(lines.along, (std::vector<float>{-150.0f, -50.0f, 50.0f, 150.0f}));
}

TEST_F(StrategyGridTest, AGridWhoseLockFailedIsLaidAgainAtTheSameSize)
{
    StrategyGridMesh grid("gui/strategic/gridline", 15, 15, 0);
    device()->FailLocks(1);
    grid.SetSize(nullptr, 100.0f, 100.0f);
    EXPECT_FALSE(grid.IsDrawn());
    ASSERT_NE(grid.GetVertexBuffer(), nullptr);
    EXPECT_FALSE(grid.GetVertexBuffer()->GetD3DBuffer()->IsLocked());
    strategy_mesh::ShowingEntity shown(&grid);
    EXPECT_FALSE(grid.Render(Visible(shown.entity), pipeline));
    grid.SetSize(nullptr, 100.0f, 100.0f);
    EXPECT_TRUE(grid.IsDrawn());
    EXPECT_EQ(grid.GetBoundingBox().max.x, 50.0f);
}

TEST_F(StrategyGridTest, TheGridEntityShowsItsMeshAsALineList)
{
    game::StrategyGrid entity(nullptr, nullptr);
    EXPECT_TRUE(entity.IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_TRUE(entity.IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_FALSE(entity.IsFlagSet(qlr::TFL_SOLID));
    EXPECT_EQ(entity.GetEventMask(), 8u);
    EXPECT_EQ(entity.GetMesh(), nullptr);
    entity.BuildGrid(game::StrategyGrid::MajorMaterial, 64000.0f, 64000.0f, 11, 11, 0);
    ASSERT_NE(entity.GetMesh(), nullptr);
    EXPECT_EQ(entity.GetVObject(), entity.GetMesh());
    EXPECT_EQ(entity.GetInstance()->GetFlags() & 0x800001u, 0x800001u);

    ASSERT_TRUE(entity.GetMesh()->Render(Visible(&entity), pipeline));
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    EXPECT_EQ(pipeline->GetMesh(0)->indexBuffer, nullptr);
    EXPECT_EQ(DrawAmbient(), std::vector<std::string>{"RenderPass:2:60:30"});

    // A second build lets the first mesh (and its buffer) go.
    const uint32_t live = device()->GetLiveObjectCount();
    entity.BuildGrid(game::StrategyGrid::FineMaterial, 64000.0f, 64000.0f, 11, 11, 10);
    EXPECT_EQ(device()->GetLiveObjectCount(), live);
    EXPECT_EQ(entity.GetMesh()->GetSubdivision(), 10);
    entity.CleanUp();
    EXPECT_EQ(entity.GetMesh(), nullptr);
    EXPECT_EQ(entity.GetVObject(), nullptr);
    EXPECT_EQ(device()->GetLiveObjectCount(), live - 1);
}

// The grid as the scripts make it: the set-up makes the fine grid as a
// second entity of the class, and deleting the major grid deletes it.
class StrategyGridEntityTest : public bridge_test::BridgeTest {};

TEST_F(StrategyGridEntityTest, SetupMakesTheFineGridAndDeletingTheMajorGridDeletesIt)
{
    ASSERT_TRUE(LoadAndBind(""));
    auto* major = New<game::StrategyGrid>("StrategyGrid");
    ASSERT_NE(major, nullptr);
    major->Setup(game::StrategyGrid::MapSize, game::StrategyGrid::MapSize);
    ASSERT_NE(major->GetMesh(), nullptr);
    EXPECT_EQ(major->GetMesh()->GetSubdivision(), 0);
    game::StrategyGrid* fine = major->GetFineGrid();
    ASSERT_NE(fine, nullptr);
    ASSERT_NE(fine->GetMesh(), nullptr);
    EXPECT_EQ(fine->GetMesh()->GetSubdivision(), 10);
    EXPECT_EQ(fine->GetMesh()->GetWidth(), 89600.0f);
    EXPECT_EQ(fine->GetMesh()->CountVertices(), 504u);
    EXPECT_EQ(fine->GetFineGrid(), nullptr) << "only the major grid has one";

    game::TrackingRef<game::StrategyGrid> seen;
    seen.Set(fine);
    major->Delete();
    EXPECT_FALSE(seen) << "the fine grid went with the major grid";
}

} // namespace
