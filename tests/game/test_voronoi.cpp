// The Voronoi generator of the strategic map: the cells, edges and
// triangles of small point sets whose diagrams are known, the walk to the
// cell holding a point checked against the nearest site over many random
// points, and the inputs a sweep cannot take as they are (points given
// twice, collinear points, points that are not finite).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"

namespace {

using Cell = FortuneVoronoiGenerator::Cell;

// The index of the point nearest to p (the first of equals).
int NearestSite(const std::vector<qlr::Vector2>& points, const qlr::Vector2& p)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = qlr::Vector2::DistanceSq(points[i], p);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

float Distance(const qlr::Vector2& a, const qlr::Vector2& b)
{
    return std::sqrt(qlr::Vector2::DistanceSq(a, b));
}

bool HasNeighbour(const Cell& cell, int neighbour)
{
    for (const FortuneVoronoiGenerator::CellEdge& edge : cell.edges)
        if (edge.neighbour == neighbour)
            return true;
    return false;
}

TEST(VoronoiGenerator, OnePointOwnsTheWholeWidenedRectangle)
{
    FortuneVoronoiGenerator generator;
    ASSERT_TRUE(generator.GenerateVoronoi({qlr::Vector2(10.0f, 20.0f)}, true, 100.0f, 0.0f));
    ASSERT_EQ(generator.GetCellCount(), 1);
    EXPECT_TRUE(generator.GetCell(0).edges.empty());
    EXPECT_TRUE(generator.GetEdges().empty());
    EXPECT_EQ(generator.GetTriangleCount(), 0);
    EXPECT_FLOAT_EQ(generator.GetXMin(), -90.0f);
    EXPECT_FLOAT_EQ(generator.GetXMax(), 110.0f);
    EXPECT_FLOAT_EQ(generator.GetYMin(), -80.0f);
    EXPECT_FLOAT_EQ(generator.GetYMax(), 120.0f);
    struct Case {
        qlr::Vector2 point;
        int start;
        int cell;
    } cases[] = {
        {qlr::Vector2(10.0f, 20.0f), -1, 0},    {qlr::Vector2(-90.0f, -80.0f), 0, 0},
        {qlr::Vector2(110.0f, 120.0f), 5, 0},   {qlr::Vector2(-90.5f, 0.0f), -1, -1},
        {qlr::Vector2(0.0f, 120.5f), -1, -1},   {qlr::Vector2(std::nanf(""), 0.0f), -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator.FindNearestCell(c.point, c.start), c.cell) << c.point.x << ", " << c.point.y;
}

TEST(VoronoiGenerator, TwoPointsShareOnePerpendicularEdgeClippedToTheRectangle)
{
    // The bisector of (0, 0) and (40, 30): through (20, 15), along (-3, 4).
    const std::vector<qlr::Vector2> points = {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(40.0f, 30.0f)};
    FortuneVoronoiGenerator generator;
    ASSERT_TRUE(generator.GenerateVoronoi(points, true, 1000.0f, 0.0f));
    ASSERT_EQ(generator.GetEdges().size(), 1u);
    EXPECT_EQ(generator.GetTriangleCount(), 0);
    const FortuneVoronoiGenerator::OutputEdge& edge = generator.GetEdges()[0];
    const qlr::Vector2 along = edge.p2 - edge.p1;
    EXPECT_NEAR(qlr::Vector2::Dot(along, points[1] - points[0]) / Distance(edge.p1, edge.p2), 0.0f, 1e-3f);
    for (const qlr::Vector2& end : {edge.p1, edge.p2}) {
        EXPECT_NEAR(Distance(end, points[0]), Distance(end, points[1]), 0.05f);
        // Each end lies on the widened rectangle's border.
        const bool onX = std::fabs(end.x - generator.GetXMin()) < 1e-2f || std::fabs(end.x - generator.GetXMax()) < 1e-2f;
        const bool onY = std::fabs(end.y - generator.GetYMin()) < 1e-2f || std::fabs(end.y - generator.GetYMax()) < 1e-2f;
        EXPECT_TRUE(onX || onY) << end.x << ", " << end.y;
        EXPECT_GE(end.x, generator.GetXMin() - 1e-2f);
        EXPECT_LE(end.x, generator.GetXMax() + 1e-2f);
        EXPECT_GE(end.y, generator.GetYMin() - 1e-2f);
        EXPECT_LE(end.y, generator.GetYMax() + 1e-2f);
    }
    EXPECT_TRUE((edge.siteA == 0 && edge.siteB == 1) || (edge.siteA == 1 && edge.siteB == 0));
    ASSERT_EQ(generator.GetCell(0).halfPlanes.size(), 1u);
    ASSERT_EQ(generator.GetCell(1).halfPlanes.size(), 1u);
    EXPECT_TRUE(HasNeighbour(generator.GetCell(0), 1));
    EXPECT_TRUE(HasNeighbour(generator.GetCell(1), 0));
    // Each site lies on the inner side of its own half-plane.
    for (int i = 0; i < 2; ++i) {
        const FortuneVoronoiGenerator::HalfPlane& plane = generator.GetCell(i).halfPlanes[0];
        EXPECT_GT(qlr::Vector2::Dot(plane.normal, points[std::size_t(i)]) - plane.offset, 0.0f);
        EXPECT_EQ(plane.neighbour, 1 - i);
    }
    // The walk crosses to the other cell; a point on the line stays in the
    // cell the walk is in.
    EXPECT_EQ(generator.FindNearestCell(qlr::Vector2(38.0f, 29.0f), 0), 1);
    EXPECT_EQ(generator.FindNearestCell(qlr::Vector2(1.0f, 2.0f), 1), 0);
    EXPECT_EQ(generator.FindNearestCell(qlr::Vector2(2.0f, 1.0f), -1), 0);
    const qlr::Vector2 onLine = edge.p1;
    EXPECT_EQ(generator.FindNearestCell(onLine, 0), 0);
    EXPECT_EQ(generator.FindNearestCell(onLine, 1), 1);
}

TEST(VoronoiGenerator, ThreePointsMakeOneTriangleAndMeetAtTheCircumcentre)
{
    const std::vector<qlr::Vector2> points = {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(100.0f, 0.0f),
                                              qlr::Vector2(0.0f, 100.0f)};
    FortuneVoronoiGenerator generator;
    ASSERT_TRUE(generator.GenerateVoronoi(points, true, 500.0f, 0.0f));
    ASSERT_EQ(generator.GetTriangleCount(), 1);
    const VoronoiGenerator::Triangle& triangle = generator.GetTriangle(0);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(triangle.cells[i], 0);
        ASSERT_LT(triangle.cells[i], 3);
        seen[triangle.cells[i]] = true;
        EXPECT_FLOAT_EQ(triangle.corners[i].x, points[std::size_t(triangle.cells[i])].x);
        EXPECT_FLOAT_EQ(triangle.corners[i].y, points[std::size_t(triangle.cells[i])].y);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // Three edges, each with one end at the circumcentre (50, 50).
    ASSERT_EQ(generator.GetEdges().size(), 3u);
    for (const FortuneVoronoiGenerator::OutputEdge& edge : generator.GetEdges()) {
        const float nearest = std::min(Distance(edge.p1, qlr::Vector2(50.0f, 50.0f)),
                                       Distance(edge.p2, qlr::Vector2(50.0f, 50.0f)));
        EXPECT_LT(nearest, 1e-2f) << edge.siteA << "-" << edge.siteB;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(generator.GetCell(i).edges.size(), 2u) << i;

    // Without triangles asked for, the same diagram and none.
    ASSERT_TRUE(generator.GenerateVoronoi(points, false, 500.0f, 0.0f));
    EXPECT_EQ(generator.GetTriangleCount(), 0);
    EXPECT_EQ(generator.GetEdges().size(), 3u);
}

TEST(VoronoiGenerator, CollinearPointsAreCutIntoParallelStrips)
{
    struct Case {
        const char* what;
        std::vector<qlr::Vector2> points;
    } cases[] = {
        // Equal y: the sweep takes them by x.
        {"on a row", {qlr::Vector2(200.0f, 0.0f), qlr::Vector2(0.0f, 0.0f), qlr::Vector2(100.0f, 0.0f)}},
        {"on a column", {qlr::Vector2(0.0f, 100.0f), qlr::Vector2(0.0f, 0.0f), qlr::Vector2(0.0f, 200.0f)}},
        {"on a diagonal",
         {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(300.0f, 300.0f), qlr::Vector2(100.0f, 100.0f),
          qlr::Vector2(200.0f, 200.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FortuneVoronoiGenerator generator;
        ASSERT_TRUE(generator.GenerateVoronoi(c.points, true, 1000.0f, 0.0f));
        EXPECT_EQ(generator.GetTriangleCount(), 0);
        // n - 1 edges, each between neighbours along the line: both its
        // sites are the nearest to it.
        EXPECT_EQ(generator.GetEdges().size(), c.points.size() - 1);
        for (const FortuneVoronoiGenerator::OutputEdge& edge : generator.GetEdges()) {
            const qlr::Vector2 a = c.points[std::size_t(edge.siteA)], b = c.points[std::size_t(edge.siteB)];
            for (const qlr::Vector2& end : {edge.p1, edge.p2}) {
                EXPECT_NEAR(Distance(end, a), Distance(end, b), 0.05f);
                EXPECT_NEAR(Distance(end, a), Distance(end, c.points[std::size_t(NearestSite(c.points, end))]), 0.05f);
            }
        }
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const qlr::Vector2 near = c.points[i] + qlr::Vector2(0.25f, -0.25f);
            for (int start : {-1, 0, int(c.points.size()) - 1})
                EXPECT_EQ(generator.FindNearestCell(near, start), NearestSite(c.points, near))
                    << "point " << i << " start " << start;
        }
    }
}

TEST(VoronoiGenerator, EdgesShorterThanOneAndBetweenTooCloseSitesAreLeftOut)
{
    // A rhombus of (±100, 0) and (0, ±b): the edge between the left and the
    // right site runs along x = 0 for (b² - 100²) / b.
    struct Case {
        float b;
        float minSiteDistance;
        std::size_t edges;
        bool leftRight; // the edge between the left and the right site is kept
    } cases[] = {
        {100.4f, 0.0f, 4u, false}, // 0.8 long: dropped
        {101.0f, 0.0f, 5u, true},  // 1.99 long: kept
        // The outer pairs are 142.1 apart, the left and right sites 200.
        {101.0f, 142.0f, 5u, true},
        {101.0f, 142.5f, 1u, true},
        {101.0f, 200.5f, 0u, false},
    };
    for (const Case& c : cases) {
        const std::vector<qlr::Vector2> points = {qlr::Vector2(-100.0f, 0.0f), qlr::Vector2(100.0f, 0.0f),
                                                  qlr::Vector2(0.0f, c.b), qlr::Vector2(0.0f, -c.b)};
        FortuneVoronoiGenerator generator;
        ASSERT_TRUE(generator.GenerateVoronoi(points, true, 1000.0f, c.minSiteDistance));
        EXPECT_EQ(generator.GetEdges().size(), c.edges) << "b " << c.b << " min " << c.minSiteDistance;
        for (const FortuneVoronoiGenerator::OutputEdge& edge : generator.GetEdges())
            EXPECT_GE(Distance(edge.p1, edge.p2), 1.0f);
        EXPECT_EQ(HasNeighbour(generator.GetCell(0), 1), c.leftRight) << "b " << c.b << " min " << c.minSiteDistance;
    }
}

TEST(VoronoiGenerator, PointsGivenTwiceShareTheFirstOnesCell)
{
    const std::vector<qlr::Vector2> points = {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(500.0f, 0.0f),
                                              qlr::Vector2(0.0f, 0.0f), qlr::Vector2(250.0f, 400.0f),
                                              qlr::Vector2(500.0f, 0.0f), qlr::Vector2(0.0f, 0.0f)};
    FortuneVoronoiGenerator generator;
    ASSERT_TRUE(generator.GenerateVoronoi(points, true, 1000.0f, 0.0f));
    ASSERT_EQ(generator.GetCellCount(), 6);
    // The diagram is that of the three places.
    EXPECT_EQ(generator.GetEdges().size(), 3u);
    EXPECT_EQ(generator.GetTriangleCount(), 1);
    for (const FortuneVoronoiGenerator::OutputEdge& edge : generator.GetEdges()) {
        EXPECT_TRUE(std::isfinite(edge.p1.x) && std::isfinite(edge.p1.y) && std::isfinite(edge.p2.x) &&
                    std::isfinite(edge.p2.y));
        EXPECT_NE(edge.siteA, edge.siteB);
    }
    // The later copies carry the first one's cell.
    EXPECT_EQ(generator.GetCell(2).edges.size(), generator.GetCell(0).edges.size());
    EXPECT_EQ(generator.GetCell(4).halfPlanes.size(), generator.GetCell(1).halfPlanes.size());
    EXPECT_FLOAT_EQ(generator.GetCell(5).site.x, 0.0f);
    struct Case {
        qlr::Vector2 point;
        int start;
        int cell;
    } cases[] = {
        {qlr::Vector2(10.0f, 5.0f), -1, 0}, {qlr::Vector2(10.0f, 5.0f), 2, 0}, {qlr::Vector2(10.0f, 5.0f), 4, 0},
        {qlr::Vector2(490.0f, 5.0f), 5, 1}, {qlr::Vector2(490.0f, 5.0f), 4, 1}, {qlr::Vector2(250.0f, 390.0f), 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator.FindNearestCell(c.point, c.start), c.cell) << c.point.x << " from " << c.start;
}

TEST(VoronoiGenerator, PointsThatAreNotFiniteOrNoneBuildNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<qlr::Vector2> points;
    } cases[] = {
        {"none", {}},
        {"a NaN", {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(std::nanf(""), 5.0f)}},
        {"an infinity", {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(3.0f, -inf)}},
    };
    for (const Case& c : cases) {
        FortuneVoronoiGenerator generator;
        // A diagram from before is dropped too.
        ASSERT_TRUE(generator.GenerateVoronoi({qlr::Vector2(1.0f, 1.0f), qlr::Vector2(9.0f, 9.0f)}, true, 10.0f, 0.0f));
        EXPECT_FALSE(generator.GenerateVoronoi(c.points, true, 32000.0f, 0.0f)) << c.what;
        EXPECT_EQ(generator.GetCellCount(), 0) << c.what;
        EXPECT_TRUE(generator.GetEdges().empty()) << c.what;
        EXPECT_EQ(generator.GetTriangleCount(), 0) << c.what;
        EXPECT_EQ(generator.FindNearestCell(qlr::Vector2(1.0f, 1.0f), -1), -1) << c.what;
    }
}

TEST(VoronoiGenerator, EveryWalkEndsInTheCellOfTheNearestSite)
{
    std::mt19937 random(182);
    std::uniform_real_distribution<float> coordinate(-60000.0f, 60000.0f);
    std::vector<qlr::Vector2> points;
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(coordinate(random), coordinate(random));
    FortuneVoronoiGenerator generator;
    ASSERT_TRUE(generator.GenerateVoronoi(points, true, 32000.0f, 0.0f));
    ASSERT_EQ(generator.GetCellCount(), 2000);
    // A Delaunay triangulation of n points has at most 2n - 5 triangles.
    EXPECT_GT(generator.GetTriangleCount(), 3900);
    EXPECT_LE(generator.GetTriangleCount(), 2 * 2000 - 5);

    std::uniform_int_distribution<int> cell(-1, 1999);
    int misses = 0;
    for (int q = 0; q < 2000; ++q) {
        const qlr::Vector2 p(coordinate(random), coordinate(random));
        const int start = q % 2 ? -1 : cell(random);
        const int found = generator.FindNearestCell(p, start);
        const int nearest = NearestSite(points, p);
        ASSERT_GE(found, 0) << "query " << q;
        // Equal distances aside, the same site: an edge under 1.0 left out
        // can move the answer across it, no more.
        if (found != nearest && Distance(points[std::size_t(found)], p) - Distance(points[std::size_t(nearest)], p) > 1.0f)
            ++misses;
    }
    EXPECT_EQ(misses, 0);
    // Each edge lies on the bisector of its two sites.
    for (const FortuneVoronoiGenerator::OutputEdge& edge : generator.GetEdges()) {
        const qlr::Vector2 mid = (edge.p1 + edge.p2) * 0.5f;
        const float a = Distance(mid, points[std::size_t(edge.siteA)]);
        EXPECT_NEAR(a, Distance(mid, points[std::size_t(edge.siteB)]), 0.05f + a * 1e-5f);
        EXPECT_LE(a - Distance(mid, points[std::size_t(NearestSite(points, mid))]), 0.5f + a * 1e-5f);
    }
}

TEST(VoronoiGenerator, TriangleWeightsAreTheSubAreasOverTheWhole)
{
    const qlr::Vector2 a(0.0f, 0.0f), b(10.0f, 0.0f), c(0.0f, 10.0f);
    struct Case {
        const char* what;
        qlr::Vector2 p;
        float weights[3];
        bool inside;
    } cases[] = {
        {"inside", qlr::Vector2(2.0f, 3.0f), {0.5f, 0.2f, 0.3f}, true},
        {"a corner", qlr::Vector2(10.0f, 0.0f), {0.0f, 1.0f, 0.0f}, true},
        {"on an edge", qlr::Vector2(5.0f, 5.0f), {0.0f, 0.5f, 0.5f}, true},
        {"outside", qlr::Vector2(8.0f, 8.0f), {0.6f, 0.8f, 0.8f}, false},
    };
    for (const Case& c0 : cases) {
        float weights[3];
        VoronoiGenerator::TriangleWeights(a, b, c, c0.p, weights);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(weights[i], c0.weights[i], 1e-5f) << c0.what << " " << i;
        EXPECT_EQ(VoronoiGenerator::PointInTriangle(weights), c0.inside) << c0.what;
    }
    float weights[3];
    VoronoiGenerator::TriangleWeights(a, b, qlr::Vector2(20.0f, 0.0f), qlr::Vector2(3.0f, 3.0f), weights);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    EXPECT_FLOAT_EQ(weights[1], 0.0f);
    EXPECT_FLOAT_EQ(weights[2], 0.0f);
}

TEST(VoronoiGenerator, TheGameMakesThisGeneratorThroughItsFace)
{
    std::unique_ptr<VoronoiGenerator> made = VoronoiGenerator::Make();
    ASSERT_NE(dynamic_cast<FortuneVoronoiGenerator*>(made.get()), nullptr);
    ASSERT_TRUE(made->Run({qlr::Vector2(0.0f, 0.0f), qlr::Vector2(100.0f, 0.0f), qlr::Vector2(0.0f, 100.0f)},
                          VoronoiGenerator::Options{}));
    EXPECT_EQ(made->GetCellCount(), 3);
    EXPECT_EQ(made->GetTriangleCount(), 1);
    qlr::Vector2 min(0.0f), max(0.0f);
    made->GetBounds(min, max);
    EXPECT_FLOAT_EQ(min.x, -32000.0f);
    EXPECT_FLOAT_EQ(max.y, 32100.0f);
    EXPECT_EQ(made->FindCell(-1, qlr::Vector2(90.0f, 5.0f)), 1);
    // The next walk starts where this one ended.
    EXPECT_EQ(made->FindCell(-1, qlr::Vector2(95.0f, 2.0f)), 1);
    EXPECT_EQ(made->FindCell(0, qlr::Vector2(-40000.0f, 0.0f)), -1);
}

} // namespace
