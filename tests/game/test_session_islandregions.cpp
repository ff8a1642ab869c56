// The island regions of the strategic map: the sites the Voronoi diagram is
// run over (islands not in the game placed on a ring around the others),
// the run's options, the lookups of a point's island and triangle, and the
// map without a diagram.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Session/IslandRegionMap.h"
#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"
#include "ZeveDed/World/IslandModel.h"

namespace {

// The game's generator, noting the sites and options of its runs.
class RecordingGenerator : public FortuneVoronoiGenerator {
public:
    bool Run(const std::vector<qlr::Vector2>& sites, const Options& options) override
    {
        m_sites = sites;
        m_options = options;
        ++m_runs;
        return FortuneVoronoiGenerator::Run(sites, options);
    }
    const std::vector<qlr::Vector2>& GetSites() const { return m_sites; }
    const Options& GetOptions() const { return m_options; }
    unsigned GetRuns() const { return m_runs; }

private:
    std::vector<qlr::Vector2> m_sites;
    Options m_options;
    unsigned m_runs = 0;
};

struct RegionIsland {
    float x, y;
    bool enabled;
};

class IslandRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_chosen = VoronoiGenerator::GetMaker();
        VoronoiGenerator::ChooseMaker(
            []() -> std::unique_ptr<VoronoiGenerator> { return std::make_unique<RecordingGenerator>(); });
    }
    void TearDown() override { VoronoiGenerator::ChooseMaker(m_chosen); }

    const std::vector<IslandModel*>& Islands(const std::vector<RegionIsland>& islands)
    {
        m_models.clear();
        m_list.clear();
        for (const RegionIsland& island : islands) {
            m_models.push_back(std::make_unique<IslandModel>("isle", "template", "world"));
            m_models.back()->SetPosition(qlr::Vector3(island.x, island.y, 7.0f));
            m_models.back()->SetEnabledInGame(island.enabled);
            m_list.push_back(m_models.back().get());
        }
        return m_list;
    }

private:
    VoronoiGenerator::Maker m_chosen = nullptr;
    std::vector<std::unique_ptr<IslandModel>> m_models;
    std::vector<IslandModel*> m_list;
};

TEST_F(IslandRegionTest, TheSitesPutIslandsOutOfTheGameOnARing)
{
    constexpr float kPi = 3.14159265f;
    struct Case {
        const char* what;
        std::vector<RegionIsland> islands;
        std::vector<qlr::Vector2> sites;
    } cases[] = {
        {"all in the game: their own positions",
         {{1.0f, 2.0f, true}, {-3.0f, 4.0f, true}},
         {qlr::Vector2(1.0f, 2.0f), qlr::Vector2(-3.0f, 4.0f)}},
        // The rectangle of (0, 0) and (30, 40): centre (15, 20), diagonal
        // 50, ring radius 100; the one island out of the game at angle 0.
        {"two in the game and one out",
         {{0.0f, 0.0f, true}, {5.0f, 5.0f, false}, {30.0f, 40.0f, true}},
         {qlr::Vector2(0.0f, 0.0f), qlr::Vector2(115.0f, 20.0f), qlr::Vector2(30.0f, 40.0f)}},
        // Three out of the game at 0, 120 and 240 degrees, in list order.
        {"three out of the game",
         {{9.0f, 9.0f, false}, {0.0f, 0.0f, true}, {9.0f, 9.0f, false}, {6.0f, 8.0f, true}, {9.0f, 9.0f, false}},
         {qlr::Vector2(3.0f + 20.0f, 4.0f), qlr::Vector2(0.0f, 0.0f),
          qlr::Vector2(3.0f + 20.0f * std::cos(2.0f * kPi / 3.0f), 4.0f + 20.0f * std::sin(2.0f * kPi / 3.0f)),
          qlr::Vector2(6.0f, 8.0f),
          qlr::Vector2(3.0f + 20.0f * std::cos(4.0f * kPi / 3.0f), 4.0f + 20.0f * std::sin(4.0f * kPi / 3.0f))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IslandRegionMap map;
        map.Build(Islands(c.islands));
        auto* generator = dynamic_cast<RecordingGenerator*>(map.GetGenerator());
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->GetRuns(), 1u);
        EXPECT_EQ(generator->GetOptions(), (VoronoiGenerator::Options{true, 32000.0f, 0.0f}));
        const std::vector<qlr::Vector2>& sites = generator->GetSites();
        ASSERT_EQ(sites.size(), c.sites.size());
        for (std::size_t i = 0; i < sites.size(); ++i) {
            EXPECT_NEAR(sites[i].x, c.sites[i].x, 1e-4f) << "site " << i;
            EXPECT_NEAR(sites[i].y, c.sites[i].y, 1e-4f) << "site " << i;
        }
    }
}

TEST_F(IslandRegionTest, APointIsTheIslandOfTheRegionThatHoldsIt)
{
    IslandRegionMap map;
    map.Build(Islands({{0.0f, 0.0f, true}, {5.0f, 5.0f, false}, {30.0f, 40.0f, true}}));
    // The sites' rectangle widened by the margin.
    qlr::Vector2 min(1.0f), max(1.0f);
    map.GetBounds(min, max);
    EXPECT_FLOAT_EQ(min.x, -32000.0f);
    EXPECT_FLOAT_EQ(min.y, -32000.0f);
    EXPECT_FLOAT_EQ(max.x, 32115.0f);
    EXPECT_FLOAT_EQ(max.y, 32040.0f);
    struct Case {
        const char* what;
        int start;
        qlr::Vector2 point;
        int island;
    } cases[] = {
        {"near the first", -1, qlr::Vector2(2.0f, 3.0f), 0},
        {"near the third", 0, qlr::Vector2(28.0f, 35.0f), 2},
        {"out on the ring", 2, qlr::Vector2(100.0f, 20.0f), 1},
        {"in the start's own region", 1, qlr::Vector2(110.0f, 20.0f), -1},
        {"off the diagram", -1, qlr::Vector2(-32001.0f, 10.0f), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.FindNearestIsland2D(c.start, c.point), c.island) << c.what;

    map.Release();
    EXPECT_EQ(map.GetGenerator(), nullptr);
    EXPECT_EQ(map.FindNearestIsland2D(-1, qlr::Vector2(2.0f, 3.0f)), -1);
    map.GetBounds(min, max);
    EXPECT_FLOAT_EQ(min.x, 0.0f);
    EXPECT_FLOAT_EQ(max.y, 0.0f);
}

// A diagram of two triangles sharing the edge (0, 0) - (10, 10).
class TwoTriangles : public RecordingGenerator {
public:
    TwoTriangles()
    {
        m_triangles[0].cells[0] = 0;
        m_triangles[0].corners[0] = qlr::Vector2(0.0f, 0.0f);
        m_triangles[0].corners[1] = qlr::Vector2(10.0f, 0.0f);
        m_triangles[0].corners[2] = qlr::Vector2(10.0f, 10.0f);
        m_triangles[1].cells[0] = 1;
        m_triangles[1].corners[0] = qlr::Vector2(0.0f, 0.0f);
        m_triangles[1].corners[1] = qlr::Vector2(10.0f, 10.0f);
        m_triangles[1].corners[2] = qlr::Vector2(0.0f, 10.0f);
    }
    int GetTriangleCount() const override { return 2; }
    const Triangle& GetTriangle(int index) const override { return m_triangles[index & 1]; }

private:
    Triangle m_triangles[2];
};

TEST_F(IslandRegionTest, TheTriangleOfAPointAndItsWeights)
{
    VoronoiGenerator::ChooseMaker([]() -> std::unique_ptr<VoronoiGenerator> { return std::make_unique<TwoTriangles>(); });
    IslandRegionMap map;
    map.Build(Islands({{0.0f, 0.0f, true}}));
    struct Case {
        const char* what;
        qlr::Vector2 point;
        int cell;
        float weights[3];
    } cases[] = {
        {"inside the first", qlr::Vector2(6.0f, 2.0f), 0, {0.4f, 0.4f, 0.2f}},
        {"inside the second", qlr::Vector2(2.0f, 6.0f), 1, {0.4f, 0.2f, 0.4f}},
        {"a corner", qlr::Vector2(10.0f, 0.0f), 0, {0.0f, 1.0f, 0.0f}},
        {"on the shared edge: the first", qlr::Vector2(5.0f, 5.0f), 0, {0.5f, 0.0f, 0.5f}},
        {"outside both", qlr::Vector2(12.0f, 5.0f), -1, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        float weights[3] = {9.0f, 9.0f, 9.0f};
        const VoronoiGenerator::Triangle& triangle = map.FindTriangle(c.point, weights);
        EXPECT_EQ(triangle.cells[0], c.cell) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(weights[i], c.weights[i], 1e-5f) << c.what << " weight " << i;
            EXPECT_GE(weights[i], 0.0f) << c.what;
            EXPECT_LE(weights[i], 1.0f) << c.what;
        }
    }
}

TEST_F(IslandRegionTest, WithoutAGeneratorThereIsNoDiagram)
{
    VoronoiGenerator::ChooseMaker(nullptr);
    IslandRegionMap map;
    map.Build(Islands({{0.0f, 0.0f, true}, {3.0f, 3.0f, true}}));
    EXPECT_EQ(map.GetGenerator(), nullptr);
    float weights[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(map.FindTriangle(qlr::Vector2(1.0f, 1.0f), weights).cells[0], -1);
    EXPECT_FLOAT_EQ(weights[0], 0.0f);
    EXPECT_EQ(map.FindNearestIsland2D(-1, qlr::Vector2(1.0f, 1.0f)), -1);
}

} // namespace
