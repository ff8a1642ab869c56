// Rays, segments, boxes, sight lines and movement traces against the height
// field, on flat, sloping and ridged fields of one block.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

// 32 x 32 quads of one unit at the origin; world heights are raw heights.
HeightGrid MakeField(const std::function<uint16_t(unsigned, unsigned)>& height, float scale = 1.0f)
{
    HeightGrid grid(nullptr, 32, 32, scale);
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            grid.Set(x, y, height(x, y));
    grid.Apply();
    return grid;
}

uint16_t Flat(unsigned, unsigned)
{
    return 1000;
}
// Rising by 100 a quad towards +x.
uint16_t Slope(unsigned x, unsigned)
{
    return static_cast<uint16_t>(1000 + 100 * x);
}
// A wall of 1500 along column 10 over flat ground at 1000.
uint16_t Ridge(unsigned x, unsigned)
{
    return x == 10 ? 1500 : 1000;
}

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

} // namespace

TEST(TerrainRayTest, RaysMeetFlatSlopeAndRidgeFields)
{
    struct Case {
        const char* name;
        uint16_t (*field)(unsigned, unsigned);
        Vector3 start, dir;
        bool hit;
        Vector3 point;
        int quadX, quadY;
    };
    const Case cases[] = {
        // A vertical ray tests the start cell only.
        {"vertical", Flat, {5.25f, 7.5f, 2000}, {0, 0, -1}, true, {5.25f, 7.5f, 1000}, 5, 7},
        // dir.x = 0 walks along y only: 100 down each quad, in from 1100.
        {"along y", Flat, {4.2f, 2.5f, 1100}, {0, 1, -100}, true, {4.2f, 3.5f, 1000}, 4, 3},
        {"backward along y", Flat, {4.2f, 20.5f, 1100}, {0, -1, -100}, true, {4.2f, 19.5f, 1000}, 4, 19},
        {"horizontal into slope", Slope, {2.5f, 5.5f, 1950}, {1, 0, 0}, true, {9.5f, 5.5f, 1950}, 9, 5},
        {"starting inside the slope", Slope, {20.5f, 5.5f, 1950}, {-1, 0, 0}, false, {}, 0, 0},
        {"into the ridge's face", Ridge, {2.5f, 5.5f, 1200}, {1, 0, 0}, true, {9.4f, 5.5f, 1200}, 9, 5},
        {"over the ridge", Ridge, {2.5f, 5.5f, 1600}, {1, 0, -0.001f}, false, {}, 0, 0},
        {"diagonal across flat ground", Flat, {1.5f, 1.5f, 1010}, {1, 1, -2}, true, {6.5f, 6.5f, 1000}, 6, 6},
        // Below the surface, and leaving the rectangle first.
        {"start below", Flat, {5.5f, 5.5f, 900}, {0, 0, 1}, false, {}, 0, 0},
        {"leaves the rectangle", Flat, {30.5f, 5.5f, 1100}, {1, 0, -0.001f}, false, {}, 0, 0},
        // From beside the terrain, moved onto its side first.
        {"from outside", Flat, {-10.0f, 5.5f, 1102}, {1, 0, -4}, true, {15.5f, 5.5f, 1000}, 15, 5},
    };
    for (const Case& c : cases) {
        HeightGrid grid = MakeField(c.field);
        IntersectedTriangle result;
        const bool hit = grid->LineIntersectionTC(c.start, c.dir, result, 0);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (!hit || !c.hit)
            continue;
        ExpectNear(result.point, c.point, 0.02f, c.name);
        EXPECT_EQ(result.quadX, c.quadX) << c.name;
        EXPECT_EQ(result.quadY, c.quadY) << c.name;
    }
}

TEST(TerrainRayTest, ResultsFillCornersPlaneAndPickTriangleOneOnTheDiagonal)
{
    // Quad (5, 5): h00 1000, h10 1040, h01 1020, h11 1100.
    HeightGrid grid = MakeField(Flat);
    grid.Set(6, 5, 1040);
    grid.Set(5, 6, 1020);
    grid.Set(6, 6, 1100);
    grid.Apply();
    struct Case {
        float x, y;
        Vector3 corner1, corner2, normal;
    };
    const Case cases[] = {
        // On the diagonal both triangles answer the same fraction: triangle 1.
        {5.5f, 5.5f, {6, 6, 1100}, {6, 5, 1040}, {-40, -60, 1}},
        {5.7f, 5.2f, {6, 6, 1100}, {6, 5, 1040}, {-40, -60, 1}},
        {5.2f, 5.7f, {5, 6, 1020}, {6, 6, 1100}, {-80, -20, 1}},
    };
    for (const Case& c : cases) {
        IntersectedTriangle r;
        ASSERT_TRUE(grid->LineIntersectionTC(Vector3(c.x, c.y, 3000), Vector3(0, 0, -1), r,
                                             TERRINTERS_CORNERS | TERRINTERS_PLANE));
        ExpectNear(r.corners[0], Vector3(5, 5, 1000), 0.0f, "corner 0");
        ExpectNear(r.corners[1], c.corner1, 0.0f, "corner 1");
        ExpectNear(r.corners[2], c.corner2, 0.0f, "corner 2");
        ExpectNear(r.plane.normal, c.normal, 0.0f, "normal");
        EXPECT_FLOAT_EQ(r.plane.dist, Vector3::Dot(c.normal, Vector3(5, 5, 1000)));
        // The point lies in the plane.
        EXPECT_NEAR(Vector3::Dot(r.plane.normal, r.point), r.plane.dist, 0.05f);
    }
}

TEST(TerrainRayTest, HolesAnswerTwoOnlyWhenAskedFor)
{
    HeightGrid grid = MakeField(Flat);
    grid->SetHolesLoaded(true);
    grid->SetHole(5.5f, 7.5f);
    IntersectedTriangle r;
    // Without the hole bit the hole is ground; with it the line finds no
    // ground there.
    EXPECT_TRUE(grid->LineIntersectionTC(Vector3(5.5f, 7.5f, 2000), Vector3(0, 0, -1), r, 0));
    EXPECT_FALSE(grid->LineIntersectionTC(Vector3(5.5f, 7.5f, 2000), Vector3(0, 0, -1), r, TERRINTERS_HOLES));
    EXPECT_TRUE(grid->LineIntersectionTC(Vector3(6.5f, 7.5f, 2000), Vector3(0, 0, -1), r, TERRINTERS_HOLES));
    // The single-quad tests answer 2 for the hole quad itself.
    EXPECT_EQ(grid->TestTerrainQuad(Vector3(5.5f, 7.5f, 2000), Vector3(5.5f, 7.5f, 0), Vector3(0, 0, -1), r, 5, 7,
                                    0.001f),
              TERRINTERS_HOLE);
    EXPECT_EQ(grid->TestTerrainQuadSimple(Vector3(6.5f, 7.5f, 2000), Vector3(6.5f, 7.5f, 0), r, 6, 7, 0.001f),
              TERRINTERS_HIT);
    // Walking segments: the hole counts only with holesHit.
    const Vector3 from(2.2f, 7.5f, 1001);
    const Vector3 to(8.8f, 7.5f, 999);
    EXPECT_TRUE(grid->TestIntersectionTTT(from, to, to - from, r, true));
    EXPECT_EQ(r.quadX, 5);
    EXPECT_FALSE(grid->TestIntersectionTTT(from, to, to - from, r, false));
}

TEST(TerrainRayTest, QuadAndSegmentTestsGiveTheFractionAlongTheSegment)
{
    HeightGrid grid = MakeField(Slope);
    IntersectedTriangle r;
    // Down through quad (3, 4) at x 3.5: the surface at 1350.
    ASSERT_EQ(grid->TestTerrainQuadSimple(Vector3(3.5f, 4.25f, 1450), Vector3(3.5f, 4.25f, 1250), r, 3, 4, 0.001f),
              TERRINTERS_HIT);
    EXPECT_NEAR(r.fraction, 0.5f, 1e-4f);
    ExpectNear(r.point, Vector3(3.5f, 4.25f, 1350), 0.01f, "quad point");
    // Both ends below the diagonal: only triangle 1, which the point lies in.
    EXPECT_EQ(r.corners[2].y, 4.0f);
    // A segment missing the quad's triangles.
    EXPECT_EQ(grid->TestTerrainQuad(Vector3(3.5f, 4.5f, 1450), Vector3(3.5f, 4.5f, 1400), Vector3(0, 0, -1), r, 3, 4,
                                    0.001f),
              TERRINTERS_NONE);
    // A quad off the terrain is never hit.
    EXPECT_EQ(grid->TestTerrainQuad(Vector3(40, 4, 2000), Vector3(40, 4, 0), Vector3(0, 0, -1), r, 40, 4, 0.001f),
              TERRINTERS_NONE);
    // Walked: a level segment at 1950 runs into the slope at x 9.5.
    const Vector3 from(2.5f, 5.5f, 1950);
    const Vector3 to(20.5f, 9.5f, 1950);
    ASSERT_TRUE(grid->TestIntersectionTTT(from, to, to - from, r, false));
    EXPECT_NEAR(r.point.x, 9.5f, 0.01f);
    EXPECT_NEAR(r.fraction, 7.0f / 18.0f, 1e-3f);
    EXPECT_FALSE(grid->TestIntersectionTTT(Vector3(2.5f, 5.5f, 5000), Vector3(20.5f, 5.5f, 5000),
                                           Vector3(18, 0, 0), r, true));
}

TEST(TerrainRayTest, WorldResultsTakeTheScalesAndTheNormalStandsOnTheSurface)
{
    // 2 units a quad, heights halved, at (100, 200).
    HeightGrid grid(nullptr, 32, 32, 2.0f, 100.0f, 200.0f);
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            grid.Set(x, y, Slope(x, y));
    grid.Apply();
    grid->SetHeightScale(0.5f);
    IntersectedTriangle r;
    // World z = raw / 2: the surface at world x 100 + 2 * 9.5 lies at 975.
    ASSERT_TRUE(grid->LineIntersectionWC(Vector3(105, 211, 975), Vector3(1, 0, 0), r,
                                         TERRINTERS_PLANE | TERRINTERS_CORNERS));
    ExpectNear(r.point, Vector3(119, 211, 975), 0.05f, "world point");
    ExpectNear(r.corners[0], Vector3(118, 210, 950), 0.0f, "world corner");
    // The world slope is 25 up a unit along x: the normal is (-25, 0, 1)
    // made unit.
    const float length = std::sqrt(626.0f);
    ExpectNear(r.plane.normal, Vector3(-25.0f / length, 0, 1.0f / length), 1e-5f, "world normal");
    EXPECT_NEAR(r.plane.Distance(r.corners[1]), 0.0f, 0.01f);
    EXPECT_NEAR(r.plane.Distance(r.corners[2]), 0.0f, 0.01f);
}

TEST(TerrainBoxTest, BoxesWhollyAboveOrBelowMissAndCrossingBoxesTouch)
{
    HeightGrid grid = MakeField(Ridge);
    struct Case {
        const char* name;
        AAB box;
        bool touches;
    };
    const Case cases[] = {
        {"above flat ground", AAB(3, 3, 1001, 6, 6, 1100), false},
        {"below flat ground", AAB(3, 3, 900, 6, 6, 999), false},
        {"crossing flat ground", AAB(3, 3, 990, 6, 6, 1010), true},
        {"crossing the ridge's face", AAB(9.7f, 3, 1300, 9.9f, 4, 1400), true},
        {"under the ridge's face", AAB(9.7f, 3, 1001, 9.9f, 4, 1100), false},
        {"above the ridge", AAB(8, 3, 1501, 12, 6, 1600), false},
        {"off the terrain", AAB(40, 3, 990, 45, 6, 1010), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->AABIntersection(c.box), c.touches) << c.name;
        // Moved by an offset, and as an oriented box with the identity frame.
        EXPECT_EQ(grid->AABIntersection(AAB(c.box.min - Vector3(0, 0, 50), c.box.max - Vector3(0, 0, 50)),
                                        Vector3(0, 0, 50)),
                  c.touches)
            << c.name;
        Matrix43 frame;
        frame.SetIdentity();
        EXPECT_EQ(grid->OBBIntersection(c.box, frame, c.box), c.touches) << c.name;
    }
}

TEST(TerrainVisibilityTest, SightLinesAndTheirResults)
{
    HeightGrid grid = MakeField(Ridge);
    IntersectedTriangle r;
    const Vector3 p(5.5f, 5.5f, 1200);
    EXPECT_EQ(grid->IsPointVisibleTC(p, p, r, 0), TERRVIS_VISIBLE);
    EXPECT_EQ(grid->IsPointVisibleTC(Vector3(5.5f, 5.5f, 1200), Vector3(5.5f, 25.5f, 1200), r, 0), TERRVIS_VISIBLE);
    // The ridge between the points.
    EXPECT_EQ(grid->IsPointVisibleTC(Vector3(5.5f, 5.5f, 1200), Vector3(15.5f, 5.5f, 1200), r, 0), TERRVIS_HIDDEN);
    EXPECT_NEAR(r.point.x, 9.4f, 0.01f);
    // Over the ridge, and both points off the terrain, moving away from it.
    EXPECT_EQ(grid->IsPointVisibleTC(Vector3(5.5f, 5.5f, 1600), Vector3(15.5f, 5.5f, 1600), r, 0), TERRVIS_VISIBLE);
    EXPECT_EQ(grid->IsPointVisibleTC(Vector3(-5, 5, 1200), Vector3(-15, 5, 1200), r, 0), TERRVIS_OUTSIDE);

    // A first point under the surface: the surface point above it, the
    // triangle under it and the plane through it (normal from its corners).
    ASSERT_EQ(grid->IsPointVisibleTC(Vector3(9.75f, 3.25f, 1100), Vector3(9.75f, 3.25f, 3000), r,
                                     TERRINTERS_CORNERS | TERRINTERS_PLANE),
              TERRVIS_HIDDEN);
    ExpectNear(r.point, Vector3(9.75f, 3.25f, 1375), 0.01f, "surface point");
    ExpectNear(r.corners[0], Vector3(9, 3, 1000), 0.0f, "under corner");
    EXPECT_NEAR(Vector3::Dot(r.plane.normal, r.point), r.plane.dist, 0.5f);
}

TEST(TerrainVisibilityTest, OnlyTheGroundAlongTheLineHidesIt)
{
    // Flat ground at 1000 with one vertex, (10, 11), raised to 1100, and a
    // wall of 1500 along column 13.
    HeightGrid grid = MakeField([](unsigned x, unsigned y) -> uint16_t {
        if (x == 10 && y == 11)
            return 1100;
        return x == 13 ? 1500 : 1000;
    });
    struct Case {
        const char* name;
        Vector3 from, to;
        TerrainVisiblePoint result;
    } cases[] = {
        // Clips the corner (11, 10) of quad (10, 10), whose raised vertex
        // lies far off: five units above the flat triangle there.
        {"over a quad's corner", {10.5f, 9.52f, 1005}, {11.5f, 10.52f, 1004.9f}, TERRVIS_VISIBLE},
        {"into the raised vertex", {9.2f, 9.2f, 1050}, {10.3f, 11.8f, 1050}, TERRVIS_HIDDEN},
        // Ends on the edge of the wall's quad: the wall beyond the end does
        // not count.
        {"ending before the wall", {17.5f, 10.5f, 1005}, {14.0f, 10.5f, 1005}, TERRVIS_VISIBLE},
        {"ending in the wall", {17.5f, 10.5f, 1005}, {13.5f, 10.5f, 1005}, TERRVIS_HIDDEN},
    };
    for (const Case& c : cases) {
        IntersectedTriangle r;
        EXPECT_EQ(grid->IsPointVisibleTC(c.from, c.to, r, 0), c.result) << c.name;
    }

    // One quad against short segments: one clear of the flat triangle
    // crosses nothing, one on it crosses at its start.
    const Vector3 down(0, 0, -1);
    IntersectedTriangle r;
    EXPECT_EQ(grid->TestTerrainQuad(Vector3(10.5f, 10.2f, 1005), Vector3(10.5f, 10.2f, 1004.995f), down, r, 10, 10,
                                    0.001f),
              TERRINTERS_NONE);
    ASSERT_EQ(grid->TestTerrainQuad(Vector3(10.5f, 10.2f, 1000), Vector3(10.5f, 10.2f, 999.996f), down, r, 10, 10,
                                    0.001f),
              TERRINTERS_HIT);
    EXPECT_EQ(r.fraction, 0.0f);
}

TEST(TerrainVisibilityTest, ALongWalkKeepsToTheLine)
{
    // Flat ground at 40000 with a crest of 40200 along column 16: raw heights
    // this high keep only 1/256 of a unit in a float. Each line runs from one
    // side of the terrain to the other and passes the crest at its middle,
    // 0.03 above or below it, after some thirty cells of walk.
    HeightGrid grid = MakeField([](unsigned x, unsigned) -> uint16_t { return x == 16 ? 40200 : 40000; });
    struct Case {
        const char* name;
        Vector3 from, to;
        TerrainVisiblePoint result;
    } cases[] = {
        {"over the crest, forward", {0.5f, 0.5f, 40250}, {31.5f, 28.0f, 40150.06f}, TERRVIS_VISIBLE},
        {"over the crest, backward", {31.5f, 0.25f, 40240}, {0.5f, 30.25f, 40160.06f}, TERRVIS_VISIBLE},
        {"under the crest, forward", {0.5f, 0.25f, 40210}, {31.5f, 31.25f, 40189.94f}, TERRVIS_HIDDEN},
        {"under the crest, backward", {31.5f, 0.75f, 40210}, {0.5f, 31.75f, 40189.94f}, TERRVIS_HIDDEN},
    };
    for (const Case& c : cases) {
        IntersectedTriangle r;
        const TerrainVisiblePoint seen = grid->IsPointVisibleTC(c.from, c.to, r, 0);
        EXPECT_EQ(seen, c.result) << c.name;
        if (seen == TERRVIS_HIDDEN && c.result == TERRVIS_HIDDEN) {
            // Met on a face of the crest, just under its top.
            EXPECT_NEAR(r.point.x, 16.0f, 0.01f) << c.name;
            EXPECT_NEAR(r.point.z, 40200.0f, 0.1f) << c.name;
        }
    }
}

TEST(TerrainVisibilityTest, APlaneCountsUpToAHundredthPastItsTriangle)
{
    // Quad (5, 25) holds a ridge along its diagonal: corners (5, 25) and
    // (6, 26) at 1100 over flat ground at 1000. Each line runs along the
    // diagonal, a little off it, down to 1099.7, clear of the ridge's flank;
    // within 0.01 of the diagonal it meets the other triangle's plane carried
    // past the diagonal, so it is hidden though it never touches the ground.
    HeightGrid grid = MakeField([](unsigned x, unsigned y) -> uint16_t {
        return (x == 5 && y == 25) || (x == 6 && y == 26) ? 1100 : 1000;
    });
    struct Case {
        const char* name;
        float offset; // x off the diagonal
        TerrainVisiblePoint result;
    } cases[] = {
        {"0.005 on triangle 1's side", 0.005f, TERRVIS_HIDDEN},
        {"0.005 on triangle 2's side", -0.005f, TERRVIS_HIDDEN},
        {"0.015 off", 0.015f, TERRVIS_VISIBLE},
    };
    for (const Case& c : cases) {
        const Vector3 from(5.2f + c.offset, 25.2f, 1100.6f);
        const Vector3 to(5.8f + c.offset, 25.8f, 1099.7f);
        // The line is lowest at its end, and clear of the ground there.
        ASSERT_GT(to.z - grid->GetHeightTC(to.x, to.y), 0.15f) << c.name;
        IntersectedTriangle r;
        const TerrainVisiblePoint seen = grid->IsPointVisibleTC(from, to, r, 0);
        EXPECT_EQ(seen, c.result) << c.name;
        if (seen == TERRVIS_HIDDEN && c.result == TERRVIS_HIDDEN) {
            EXPECT_NEAR(r.point.z, 1100.0f + 100.0f * std::fabs(c.offset), 0.01f) << c.name;
        }
    }
}

TEST(TerrainVisibilityTest, AHoleStopsTheWalkWithOrWithoutTheHoleBit)
{
    HeightGrid grid = MakeField(Flat);
    grid->SetHolesLoaded(true);
    grid->SetHole(6.5f, 5.5f);
    IntersectedTriangle r;
    for (uint flags : {0u, static_cast<uint>(TERRINTERS_HOLES)}) {
        EXPECT_EQ(grid->IsPointVisibleTC(Vector3(2.5f, 5.5f, 1032), Vector3(12.5f, 5.5f, 952), r, flags),
                  TERRVIS_HIDDEN);
        EXPECT_EQ(r.quadX, 6);
    }
}

TEST(TerrainTraceTest, MovesStopInFrontOfTheSurface)
{
    HeightGrid grid = MakeField(Slope);
    // Into the slope along +x at 1950.
    TerrainTrace into;
    into.start = Vector3(2.5f, 5.5f, 1950);
    into.end = Vector3(20.5f, 5.5f, 1950);
    EXPECT_FALSE(grid->Trace(&into));
    EXPECT_EQ(into.hit, 1);
    const Vector3 reached = into.start + (into.end - into.start) * into.fraction;
    // The skin of 1/32 is taken off the start's distance: the move stops in
    // front of the plane, within the skin.
    const float d0 = into.plane.Distance(into.start) - 1.0f / 32.0f;
    const float d1 = into.plane.Distance(into.end);
    EXPECT_NEAR(into.fraction, d0 / (d0 - d1), 1e-5f);
    EXPECT_GT(into.plane.Distance(reached), 0.0f);
    EXPECT_LT(into.plane.Distance(reached), 1.0f / 32.0f);
    EXPECT_GT(into.plane.normal.z, 0.0f);
    EXPECT_EQ(into.material, nullptr);
    EXPECT_EQ(into.surface, 0u);

    // Away from the slope: clear.
    TerrainTrace away;
    away.start = Vector3(20.5f, 5.5f, 3500);
    away.end = Vector3(2.5f, 5.5f, 3500);
    EXPECT_TRUE(grid->Trace(&away));
    EXPECT_EQ(away.hit, 0);

    // Short vertical moves: both ends above is clear; down through the
    // surface stops where it crosses the plane under the start.
    HeightGrid flat = MakeField(Flat);
    TerrainTrace above;
    above.start = Vector3(5.5f, 5.5f, 1100);
    above.end = Vector3(5.9f, 5.5f, 1010);
    EXPECT_TRUE(flat->Trace(&above));
    TerrainTrace down;
    down.start = Vector3(5.5f, 5.5f, 1010);
    down.end = Vector3(5.5f, 5.5f, 990);
    EXPECT_FALSE(flat->Trace(&down));
    EXPECT_FLOAT_EQ(down.fraction, 0.5f);
    EXPECT_EQ(down.hit, 1);
    ExpectNear(down.plane.normal, Vector3(0, 0, 1), 1e-6f, "vertical normal");
    // Off the terrain nothing stops.
    TerrainTrace off;
    off.start = Vector3(-5.5f, 5.5f, 1010);
    off.end = Vector3(-5.5f, 5.5f, 990);
    EXPECT_TRUE(flat->Trace(&off));
}
