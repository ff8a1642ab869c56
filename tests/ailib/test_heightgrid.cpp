#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../support/flat_terrain.h"
#include "AILib/AttachedHeightGrid.h"
#include "AILib/Pathfinding/GridLine.h"
#include "AILib/Pathfinding/HeightGrid.h"
#include "ailib/pathfinder_fixture.h"

namespace heightgridtest {

using qlr::AAB;
using qlr::Vector3;

// A terrain of width x height quads of `scale` units from (0, 0) whose
// sample (column, row) lies at height(column, row).
qlr_test::TerrainPtr MakeTerrain(unsigned width, unsigned height, float scale,
                                 const std::function<int(unsigned, unsigned)>& heightAt)
{
    qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(nullptr, Vector3(0, 0, 0), width, height, scale));
    if (!terrain)
        return terrain;
    std::vector<std::uint16_t> samples;
    for (unsigned r = 0; r <= height; ++r)
        for (unsigned c = 0; c <= width; ++c)
            samples.push_back(static_cast<std::uint16_t>(heightAt(c, r) + qlr::Terrain::SAMPLE_ZERO));
    terrain->SetHeights(samples.data());
    return terrain;
}

TEST(HeightGrid, TheBoxSnapsOutwardToTheCellsAndEveryCellStartsWithoutAHeight)
{
    const struct {
        AAB box;
        float cell;
        float minX, maxX, minY, maxY;
        int columns, rows;
    } cases[] = {
        {AAB(0, 0, -5, 1000, 512, 5), 512.0f, -256.0f, 1280.0f, -256.0f, 768.0f, 3, 2},
        {AAB(-700, 100, 0, -300, 120, 0), 256.0f, -896.0f, -128.0f, -128.0f, 384.0f, 3, 2},
        // A box narrower than a cell still has one.
        {AAB(10, 10, 0, 10, 10, 0), 512.0f, -256.0f, 768.0f, -256.0f, 768.0f, 2, 2},
    };
    for (const auto& c : cases) {
        const HeightGrid grid(c.box, c.cell, 160.0f);
        EXPECT_EQ(grid.GetBox().min.x, c.minX);
        EXPECT_EQ(grid.GetBox().max.x, c.maxX);
        EXPECT_EQ(grid.GetBox().min.y, c.minY);
        EXPECT_EQ(grid.GetBox().max.y, c.maxY);
        EXPECT_EQ(grid.GetBox().min.z, -32000.0f);
        EXPECT_EQ(grid.GetBox().max.z, 32000.0f);
        EXPECT_EQ(grid.GetColumns(), c.columns);
        EXPECT_EQ(grid.GetRows(), c.rows);
        for (int r = 0; r < grid.GetRows(); ++r)
            for (int col = 0; col < grid.GetColumns(); ++col)
                EXPECT_EQ(grid.GetCell(col, r), HeightGrid::kNoHeight);
        float height = 1.0f;
        EXPECT_FALSE(grid.GetHeight(Vector3(c.maxX + 1.0f, c.minY + 1.0f, 0.0f), height, nullptr));
    }
}

TEST(HeightGrid, BuildFromTerrainTakesTheHighestSampleInStepsAndLeavesCellsOffTheTerrain)
{
    // 4096 units square, 10 high, with a ridge of 1000 from x 1920 to 2176
    // and a spike far above the value range at (768, 768).
    qlr_test::TerrainPtr terrain = MakeTerrain(64, 64, 64.0f, [](unsigned c, unsigned r) {
        if (c == 12 && r == 12)
            return 30000;
        return c >= 30 && c <= 34 ? 1000 : 10;
    });
    ASSERT_NE(terrain, nullptr);
    // The grid reaches past the terrain up to x and y 8448.
    HeightGrid grid(AAB(0, 0, 0, 8192, 8192, 0), 512.0f, 160.0f);
    grid.BuildFromTerrain(*terrain);
    const struct {
        int column, row;
        int value;
    } cases[] = {
        {4, 5, 7},    // the centre sample on the ridge: ceil(1000 / 160)
        {3, 5, 1},    // beside it: ceil(10 / 160)
        {0, 0, 1},    // the corner cell answers with the samples it has
        {1, 1, 127},  // a corner sample on the spike, clamped
        {9, 3, -127}, // no sample on the terrain
        {16, 16, -127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.GetCell(c.column, c.row), c.value) << c.column << ", " << c.row;
}

// A grid whose measuring traces meet a box-shaped entity: x and y within
// the footprint, top at `top`.
class MeasuredGrid : public HeightGrid {
public:
    MeasuredGrid() : HeightGrid(AAB(0, 0, 0, 2048, 2048, 0), 512.0f, 160.0f) {}

    float footprint[4] = {600.0f, 600.0f, 900.0f, 900.0f};
    float top = 540.0f;
    int traces = 0;

protected:
    float TraceEntity(qlr::Entity*, const Vector3& from, const Vector3& to) const override
    {
        ++const_cast<MeasuredGrid*>(this)->traces;
        if (from.x < footprint[0] || from.x > footprint[2] || from.y < footprint[1] || from.y > footprint[3])
            return 1.0f;
        return (from.z - top) / (from.z - to.z);
    }
};

TEST(HeightGridStamp, RaisingLiftsTheCoveredCellsToTheTopAndNeverLowers)
{
    MeasuredGrid grid;
    grid.SetCell(2, 2, 6);
    grid.SetCell(1, 1, 2);
    // The box snaps to x and y 256..1280: cells 1 to 3 each way.
    grid.Stamp(nullptr, AAB(600, 600, 0, 900, 900, 540), true);
    for (int r = 0; r < grid.GetRows(); ++r)
        for (int c = 0; c < grid.GetColumns(); ++c) {
            const bool covered = c >= 1 && c <= 3 && r >= 1 && r <= 3;
            const int expected = c == 2 && r == 2 ? 6 : (covered ? 4 : HeightGrid::kNoHeight);
            EXPECT_EQ(grid.GetCell(c, r), expected) << c << ", " << r;
        }
    EXPECT_EQ(grid.traces, 0) << "raising measures nothing";
    // Far above the value range: clamped.
    grid.Stamp(nullptr, AAB(0, 0, 0, 10, 10, 50000), true);
    EXPECT_EQ(grid.GetCell(0, 0), 127);
}

TEST(HeightGridStamp, NothingBelowTheSeaOrBesideTheGridIsStamped)
{
    const AAB boxes[] = {
        AAB(600, 600, -100, 900, 900, 0),
        AAB(600, 600, -100, 900, 900, -20),
        // Beside the grid: would be clamped onto its border cells.
        AAB(9000, 600, 0, 9500, 900, 800),
        AAB(600, -5000, 0, 900, -4000, 800),
    };
    for (const AAB& box : boxes)
        for (bool raise : {true, false}) {
            MeasuredGrid grid;
            grid.Stamp(nullptr, box, raise);
            for (int r = 0; r < grid.GetRows(); ++r)
                for (int c = 0; c < grid.GetColumns(); ++c)
                    EXPECT_EQ(grid.GetCell(c, r), HeightGrid::kNoHeight) << box.min.x << " " << raise;
            EXPECT_EQ(grid.traces, 0);
        }
}

TEST(HeightGridStamp, MeasuringTracesFourPointsPerCellAndRoundsTheHighestHit)
{
    MeasuredGrid grid;
    grid.SetCell(2, 1, 6); // above the entity: kept
    grid.SetCell(3, 3, 2); // no trace touches: kept
    grid.SetCell(1, 2, 1); // below the entity: raised to its measured top
    grid.Stamp(nullptr, AAB(600, 600, 0, 900, 900, 540), false);
    EXPECT_EQ(grid.traces, 9 * 4);
    // The traces at +-153.6 of the centres 512 and 1024 reach into the
    // footprint 600..900; those around 1536 do not. 540 / 160 rounds to 3
    // (raising would give 4).
    const struct {
        int column, row, value;
    } cases[] = {
        {1, 1, 3}, {2, 2, 3}, {1, 2, 3}, {2, 1, 6}, {3, 3, 2}, {3, 1, HeightGrid::kNoHeight}, {0, 0, -127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.GetCell(c.column, c.row), c.value) << c.column << ", " << c.row;
    // A top of 560 is 3.5 steps: rounded up.
    MeasuredGrid higher;
    higher.top = 560.0f;
    higher.Stamp(nullptr, AAB(600, 600, 0, 900, 900, 560), false);
    EXPECT_EQ(higher.GetCell(1, 1), 4);
}

TEST(GridLine, ListsTheBresenhamCellsFromStartToEnd)
{
    using Cells = std::vector<std::pair<int, int>>;
    const struct {
        int c0, r0, c1, r1;
        Cells cells;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {2, 2, 2, 2, {{2, 2}}},
        // Equal extents step along the rows.
        {0, 0, 2, -2, {{0, 0}, {1, -1}, {2, -2}}},
        {1, 0, 0, 3, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
    };
    for (const auto& c : cases) {
        std::vector<GridLine::Cell> out = {{9, 9}};
        GridLine::Walk(c.c0, c.r0, c.c1, c.r1, out);
        Cells got;
        for (const GridLine::Cell& cell : out)
            got.emplace_back(cell.column, cell.row);
        EXPECT_EQ(got, c.cells) << c.c0 << "," << c.r0 << " to " << c.c1 << "," << c.r1;
    }
}

// 11 x 5 cells of 512 from x and y -256, at height 0, with a wall of 5
// steps (800) in column 6 (centre x 3072).
std::unique_ptr<HeightGrid> WalledGrid()
{
    auto grid = std::make_unique<HeightGrid>(AAB(0, 0, 0, 5120, 2048, 0), 512.0f, 160.0f);
    for (int r = 0; r < grid->GetRows(); ++r)
        for (int c = 0; c < grid->GetColumns(); ++c)
            grid->SetCell(c, r, c == 6 ? 5 : 0);
    return grid;
}

TEST(HeightGridSegments, ASegmentMeetsTheSlopeOfTheFirstCellItHits)
{
    const std::unique_ptr<HeightGrid> walled = WalledGrid();
    const HeightGrid& grid = *walled;
    const struct {
        const char* what;
        Vector3 from, to;
        bool hits;
        float fraction;
    } cases[] = {
        // The slope climbs from 0 at x 2560 to 800 at 3072: 100 at 2624.
        {"toward the wall", Vector3(300, 1100, 100), Vector3(4500, 1100, 100), true, 2324.0f / 4200.0f},
        {"back toward it", Vector3(4500, 1100, 100), Vector3(3300, 1100, 100), true, 980.0f / 1200.0f},
        {"ending outside the grid", Vector3(300, 1100, 100), Vector3(6000, 1100, 100), false, 1.0f},
        {"starting outside the grid", Vector3(-400, 1100, 100), Vector3(4500, 1100, 100), false, 1.0f},
        {"over the wall", Vector3(300, 1100, 900), Vector3(4500, 1100, 900), false, 1.0f},
        {"short of it", Vector3(300, 1100, 100), Vector3(2600, 1100, 100), false, 1.0f},
        // The line through the segment meets the slope behind its start:
        // no hit of the segment.
        {"away from a slope behind", Vector3(3600, 1100, 100), Vector3(4500, 1100, 100), false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SegmentHit hit;
        hit.fraction = 0.0f;
        grid.IntersectSegment(hit, c.from, c.to);
        EXPECT_EQ(hit.IsHit(), c.hits);
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-4f);
        if (!c.hits)
            continue;
        const Vector3 expected = c.from + (c.to - c.from) * c.fraction;
        EXPECT_NEAR(hit.point.x, expected.x, 0.5f);
        EXPECT_NEAR(hit.point.z, 100.0f, 0.01f);
        EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.z, 512.0f / std::sqrt(512.0f * 512.0f + 800.0f * 800.0f), 1e-4f);
    }
}

TEST(HeightGridSegments, GetHeightCastsDownThroughTheSurface)
{
    const std::unique_ptr<HeightGrid> walled = WalledGrid();
    const HeightGrid& grid = *walled;
    const struct {
        float x, y;
        bool answers;
        float height;
    } cases[] = {
        {3072, 1024, true, 800.0f}, {2624, 1100, true, 100.0f}, {3200, 800, true, 600.0f},
        {1000, 1000, true, 0.0f},   {-300, 1000, false, 0.0f},  {3000, 2400, false, 0.0f},
    };
    for (const auto& c : cases) {
        float height = -1.0f;
        EXPECT_EQ(grid.GetHeight(Vector3(c.x, c.y, 5000.0f), height, nullptr), c.answers) << c.x << ", " << c.y;
        if (c.answers)
            EXPECT_NEAR(height, c.height, 0.05f) << c.x << ", " << c.y;
    }
}

TEST(AttachedHeightGrid, FollowsItsUnitAndTheUnitNeverStandsOnIt)
{
    // The carrier stands at (10000, 2000) turned a quarter round: its x
    // axis points along the world's y.
    struct TurnedEntity : pftest::MovingEntity {
        void GetMatrix(qlr::Matrix43& out) const override
        {
            out = qlr::Matrix43(0, 1, 0, -1, 0, 0, 0, 0, 1, position.x, position.y, position.z);
        }
    } turned;
    turned.position = Vector3(10000, 2000, 0);
    Object* carrier = new Object(Vector3(1, 1, 1));
    carrier->Attach(1, &turned);
    carrier->RefreshSnapshot();
    pftest::PathAgent plane(Vector3(0, 0, 0), 2);

    AttachedHeightGrid deck(carrier, AAB(0, 0, 0, 1024, 1024, 0), 512.0f, 64.0f);
    for (int r = 0; r < deck.GetRows(); ++r)
        for (int c = 0; c < deck.GetColumns(); ++c)
            deck.SetCell(c, r, 0);
    deck.SetCell(2, 1, 5); // local centre (1024, 512): 320 high
    EXPECT_TRUE(deck.IsGlobal());
    // Local (1024, 512) lies at world (10000 - 512, 2000 + 1024).
    const Vector3 above(9488, 3024, 1000);
    float height = 0.0f;
    EXPECT_FALSE(deck.GetHeight(above, height, carrier)) << "its own unit";
    ASSERT_TRUE(deck.GetHeight(above, height, plane.object));
    EXPECT_NEAR(height, 320.0f, 0.05f);
    ASSERT_TRUE(deck.GetHeight(above, height, nullptr));
    EXPECT_NEAR(height, 320.0f, 0.05f);
    // Untransformed, the point lies far off the deck.
    EXPECT_FALSE(deck.HeightGrid::GetHeight(above, height, nullptr));
    // The hit comes back in the world.
    SegmentHit hit;
    deck.IntersectSegment(hit, above, Vector3(9488, 3024, -1000));
    ASSERT_TRUE(hit.IsHit());
    EXPECT_NEAR(hit.point.x, 9488.0f, 0.01f);
    EXPECT_NEAR(hit.point.y, 3024.0f, 0.01f);
    EXPECT_NEAR(hit.point.z, 320.0f, 0.05f);
    carrier->Detach();
    carrier->ReleaseReference();
}

} // namespace heightgridtest
