// The telemetry the strategic map draws around its objects: the units'
// selection rings and their zoom fade, the carriers' ranges with their
// masks and radar sweep, and the islands' circles with their highlights
// and flashes, made as the scripts make them (children of the same module)
// in a world whose clock the tests step.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/StrategyMap/CarrierTelemetry.h"
#include "ZeveDed/StrategyMap/IslandTelemetry.h"
#include "ZeveDed/StrategyMap/MapClock.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyArc.h"
#include "ZeveDed/StrategyMap/StrategyArcMesh.h"
#include "ZeveDed/StrategyMap/StrategyLineMesh.h"
#include "ZeveDed/StrategyMap/StrategyLink.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/StrategyMap/StrategyRadarLine.h"
#include "ZeveDed/StrategyMap/StrategyRangeMaskMesh.h"
#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "ZeveDed/StrategyMap/UnitTelemetry.h"
#include "bridge_fixture.h"
#include "math/qlr_matrix.h"
#include "world/qlr_world.h"

namespace {

class FixedZoom : public strategymap::MapZoom {
public:
    float GetZoomRatio() const override { return ratio; }
    float GetZoomValue(int) const override { return value; }
    float ratio = 1.0f;
    float value = 1.0f;
};

class FixedClock : public strategymap::MapClock {
public:
    float GetStrategicTimeFactor() const override { return factor; }
    float GetBlinkValue() const override { return blink; }
    float factor = 1.0f;
    float blink = 1.0f;
};

std::uint32_t Alpha(const game::Colorizable* entity)
{
    return entity->GetVars().color1 >> 24;
}

bool Shown(const qlr::Entity* entity)
{
    return (entity->GetFlags() & qlr::TFL_VISIBLE) != 0;
}

class MapTelemetryTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
        world = std::make_unique<qlr::World>();
        world->SetCurrent();
        strategymap::MapZoom::Choose(&zoom);
        strategymap::MapClock::Choose(&clock);
    }
    void TearDown() override
    {
        for (qlr::Instance* entity : made)
            entity->Delete();
        made.clear();
        strategymap::MapZoom::Choose(nullptr);
        strategymap::MapClock::Choose(nullptr);
        qlr::BaseWorld::MakeCurrent(nullptr);
        // The world goes before the classes its entities were made of.
        world.reset();
        BridgeTest::TearDown();
    }
    template <class T> T* Make(const char* cls)
    {
        T* entity = New<T>(cls);
        if (entity)
            made.push_back(entity);
        return entity;
    }
    // One frame of the world's clock.
    void Step(double seconds) { time += seconds, world->UpdateTimer(seconds, time); }

    std::unique_ptr<qlr::World> world;
    FixedZoom zoom;
    FixedClock clock;
    std::vector<qlr::Instance*> made;
    double time = 0.0;
};

TEST_F(MapTelemetryTest, AUnitRingFadesWithTheZoomAndShowsOnlyWhileSelected)
{
    game::UnitTelemetry* ring = Make<game::UnitTelemetry>("UnitTelemetry");
    ASSERT_NE(ring, nullptr);
    ring->CreateMesh(true);
    auto* mesh = dynamic_cast<strategymap::StrategySegmentedRingMesh*>(ring->GetMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetStyle(), 6);
    ring->SetRadius(40.0f);
    EXPECT_EQ(mesh->GetRadius(), 40.0f);
    EXPECT_EQ(mesh->GetHalfGap(), 30.0f);
    ring->SetColor(0xFF112233u);
    ring->Select();
    struct Case {
        float ratio;
        bool shown;
        std::uint32_t alpha;
    } cases[] = {{1.0f, true, 255}, {5.0f, true, 255}, {17.0f, true, 127}, {28.9f, true, 1},
                 {29.0f, false, 0}, {60.0f, false, 0}};
    for (const Case& c : cases) {
        zoom.ratio = c.ratio;
        ring->Place(qlr::Matrix43(true));
        EXPECT_EQ(Shown(ring), c.shown) << c.ratio;
        if (c.shown) {
            EXPECT_EQ(Alpha(ring), c.alpha) << c.ratio;
            // Red and blue exchanged for the material.
            EXPECT_EQ(ring->GetVars().color1 & 0xFFFFFFu, 0x332211u) << c.ratio;
            // The ring grows with the zoom: a unit ring's scale is the ratio.
            EXPECT_NEAR(ring->IGetMatrix().m[1].x, -c.ratio, 1e-4f) << "turned a quarter";
        }
    }
    zoom.ratio = 5.0f;
    ring->Place(qlr::Matrix43(true));
    ring->Deselect();
    EXPECT_FALSE(Shown(ring)) << "not selected";
    ring->SetVisible(true);
    EXPECT_FALSE(Shown(ring));
    ring->Select();
    EXPECT_TRUE(Shown(ring));
}

TEST_F(MapTelemetryTest, ACarriersRangesFloorAtATenthAndEachRangeShowsOnlyWithItsStrength)
{
    auto* carrier = Make<game::CarrierTelemetry>("CarrierTelemetry");
    ASSERT_NE(carrier, nullptr);
    carrier->CreateMeshes();
    ASSERT_NE(carrier->GetRadarLine(), nullptr);
    ASSERT_NE(carrier->GetOuterMask(), nullptr);
    ASSERT_NE(carrier->GetRangeRing(), nullptr);
    ASSERT_NE(carrier->GetInnerMask(), nullptr);
    carrier->SetRange(3000.0f);
    carrier->SetSecondRange(0.0f);
    EXPECT_EQ(carrier->GetRange(), 3000.0f);
    EXPECT_FLOAT_EQ(carrier->GetSecondRange(), 0.1f);
    auto* inner = dynamic_cast<strategymap::StrategyRangeMaskMesh*>(carrier->GetInnerMask()->GetMesh());
    ASSERT_NE(inner, nullptr);
    EXPECT_FLOAT_EQ(inner->GetRadius(), 0.1f);
    EXPECT_EQ(carrier->GetRadarLine()->GetSweepRadius(), 3000.0f);

    struct Case {
        const char* what;
        float b, c;
        bool first, second;
        std::uint32_t own, outer, range, innerAlpha;
    } cases[] = {
        {"both ranges", 1.0f, 1.0f, true, true, 255, 89, 127, 89},
        {"the second too weak", 1.0f, 0.01f, true, false, 255, 89, 1, 0},
        {"the character control mode", 0.0f, 0.0f, false, false, 0, 0, 0, 0},
        {"the first just above the edge", 0.011f, 0.5f, true, true, 2, 0, 63, 44},
    };
    for (const Case& c : cases) {
        carrier->SetColors(0xFF00FF00u, c.b, c.c);
        EXPECT_EQ(Shown(carrier), c.first) << c.what;
        EXPECT_EQ(Shown(carrier->GetOuterMask()), c.first) << c.what;
        EXPECT_EQ(Shown(carrier->GetRadarLine()), c.first) << c.what;
        EXPECT_EQ(Shown(carrier->GetRangeRing()), c.second) << c.what;
        EXPECT_EQ(Shown(carrier->GetInnerMask()), c.second) << c.what;
        EXPECT_EQ(Alpha(carrier), c.own) << c.what;
        EXPECT_EQ(Alpha(carrier->GetRadarLine()), c.own) << c.what;
        EXPECT_EQ(Alpha(carrier->GetOuterMask()), c.outer) << c.what;
        EXPECT_EQ(Alpha(carrier->GetRangeRing()), c.range) << c.what;
        EXPECT_EQ(Alpha(carrier->GetInnerMask()), c.innerAlpha) << c.what;
        EXPECT_EQ(carrier->GetOuterMask()->GetVars().color1 & 0xFFFFFFu, 0u) << "the masks are black";
        EXPECT_EQ(carrier->GetRangeRing()->GetVars().color1 & 0xFFFFFFu, 0xFFFFFFu) << "the range ring white";
    }

    // The children go with the carrier's telemetry (the world frees the
    // deleted entities at its next clean-up).
    const std::vector<qlr::Entity*> children = {carrier->GetRadarLine(), carrier->GetOuterMask(),
                                                carrier->GetRangeRing(), carrier->GetInnerMask()};
    made.clear();
    carrier->Delete();
    for (const qlr::Entity* child : children)
        EXPECT_TRUE(child->IsDeleted());
    EXPECT_EQ(carrier->GetRadarLine(), nullptr);
    EXPECT_EQ(carrier->GetInnerMask(), nullptr);
}

TEST_F(MapTelemetryTest, TheRadarSweepTurnsClockwiseWithStrategicTime)
{
    auto* line = Make<game::StrategyRadarLine>("StrategyRadarLine");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetWorld(), world.get());
    line->CreateMeshes();
    struct Case {
        float factor;
        double slice;
        float angle; // after the step, from the one before
    } cases[] = {{1.0f, 0.1, -5.0f}, {1.0f, 0.1, -10.0f}, {0.0f, 0.1, -10.0f}, {2.0f, 0.05, -15.0f}};
    for (const Case& c : cases) {
        clock.factor = c.factor;
        Step(c.slice);
        line->Place(qlr::Matrix43(true));
        EXPECT_NEAR(line->GetAngle(), c.angle, 1e-4f) << c.factor;
    }
    // Clockwise: the band's direction (1, 0) turns toward negative y.
    EXPECT_LT(line->IGetMatrix().m[0].y, 0.0f);
}

TEST_F(MapTelemetryTest, TheSweepFactorUsesEachLinesOwnRadius)
{
    // Two lines, the larger one asked first: a point just past the smaller
    // line's range blends by that line's own edge of 5 % of its radius.
    auto* large = Make<game::StrategyRadarLine>("StrategyRadarLine");
    auto* small = Make<game::StrategyRadarLine>("StrategyRadarLine");
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    large->SetSweepRadius(1000.0f);
    small->SetSweepRadius(100.0f);
    const qlr::Vector3 inside(0.0f, 500.0f, 0.0f);
    (void)large->SweepFactor(inside, 0.25f);
    // 102.5 is half-way across the small line's edge (100 to 105).
    const qlr::Vector3 edge(0.0f, 102.5f, 0.0f);
    const float theta = 3.14159265f / 2.0f;
    const float k = 1.0f - theta / 3.14159265f;
    const float g = k * k;
    EXPECT_NEAR(small->SweepFactor(edge, 1.0f), g + (1.0f - g) * 0.5f, 1e-4f);
    // Right behind the line it is 1; outside the range and its edge, and
    // at the line's own centre, x.
    EXPECT_EQ(small->SweepFactor(qlr::Vector3(50.0f, 0.0f, 0.0f), 0.25f), 1.0f);
    EXPECT_EQ(small->SweepFactor(qlr::Vector3(0.0f, 106.0f, 0.0f), 0.25f), 0.25f);
    EXPECT_EQ(small->SweepFactor(qlr::Vector3(0.5f, 0.5f, 0.0f), 0.25f), 0.25f);
}

TEST_F(MapTelemetryTest, AnIslandsCirclesTakeTheirColoursOnlyWhileShownAndFlashTowardRed)
{
    auto* island = Make<game::IslandTelemetry>("IslandTelemetry");
    ASSERT_NE(island, nullptr);
    ASSERT_EQ(island->GetWorld(), world.get());
    island->CreateMeshes();
    ASSERT_NE(island->GetCircleHighlight(), nullptr);
    ASSERT_NE(island->GetMaxCircle(), nullptr);
    ASSERT_NE(island->GetMaxCircleHighlight(), nullptr);
    EXPECT_FALSE(Shown(island->GetMaxCircleHighlight()));

    island->SetRadius(640.0f, 2.0f);
    island->SetRadius(640.0f, 0.5f);
    auto* own = dynamic_cast<strategymap::StrategySegmentedRingMesh*>(island->GetMesh());
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->GetHalfGap(), 7.5f) << "the gaps of the first size: 30 / 2, halved";
    EXPECT_EQ(own->GetRadius(), 1000.0f);
    EXPECT_EQ(island->GetSize(), 0.5f);

    // Hidden: nothing changes, not even the alphas kept.
    const game::Colorizable::Vars before = island->GetVars();
    island->SetColors(0xFF0000FFu, 0.5f, 0.25f);
    EXPECT_EQ(island->GetCircleAlpha(), 0.0f);
    EXPECT_EQ(island->GetMaxCircleAlpha(), 0.0f);
    EXPECT_EQ(island->GetVars().color1, before.color1);

    island->SetVisible(true);
    island->Select();
    island->SetColors(0xFF0000FFu, 0.5f, 0.25f);
    EXPECT_EQ(island->GetCircleAlpha(), 0.5f);
    EXPECT_EQ(island->GetVars().color1, 0x7FFF0000u) << "alpha trunc(0.5 x 255), blue and red exchanged";
    EXPECT_EQ(Alpha(island->GetCircleHighlight()), 40u);
    EXPECT_EQ(Alpha(island->GetMaxCircle()), 63u);
    EXPECT_EQ(Alpha(island->GetMaxCircleHighlight()), 20u);
    EXPECT_TRUE(Shown(island->GetCircleHighlight()));
    EXPECT_TRUE(Shown(island->GetMaxCircleHighlight()));
    island->Deselect();
    island->SetColors(0xFF0000FFu, 0.5f, 0.0f);
    EXPECT_FALSE(Shown(island->GetCircleHighlight()));
    EXPECT_FALSE(Shown(island->GetMaxCircle())) << "alpha 0";

    // The flash rises by the world's time slice (a tenth of a second a
    // frame) and falls once stopped: a second each way.
    island->StartFlash();
    for (int frame = 1; frame <= 12; ++frame) {
        Step(0.1);
        island->SetColors(0xFF0000FFu, 1.0f, 1.0f);
        EXPECT_NEAR(island->GetFlash(), std::min(0.1f * float(frame), 1.0f), 1e-5f) << frame;
    }
    // Fully flashed with a blink value of 1 the circle is red with alpha 0.
    EXPECT_EQ(island->GetVars().color1, 0x000000FFu);
    island->StopFlash();
    EXPECT_TRUE(island->IsFlashing()) << "until the level is back at 0";
    for (int frame = 1; frame <= 11; ++frame) {
        Step(0.1);
        island->SetColors(0xFF0000FFu, 1.0f, 1.0f);
        EXPECT_NEAR(island->GetFlash(), std::max(1.0f - 0.1f * float(frame), 0.0f), 1e-5f) << frame;
    }
    EXPECT_FALSE(island->IsFlashing());
    EXPECT_EQ(island->GetVars().color1, 0xFFFF0000u);
    clock.blink = 0.5f;
    island->StartFlash();
    Step(0.1);
    island->SetColors(0xFF0000FFu, 1.0f, 1.0f);
    // t = 1 - 0.1 x 0.5: blue 255 x 0.95, red 255 x 0.05, alpha 255 x 0.95.
    EXPECT_EQ(island->GetVars().color1, 0xF2F2000Cu);

    // Placed: the circle's radius is radius x size, the max circle's radius.
    island->Place(qlr::Matrix43(true));
    EXPECT_FLOAT_EQ(island->IGetMatrix().m[0].x, 0.32f);
    EXPECT_FLOAT_EQ(island->GetMaxCircle()->IGetMatrix().m[0].x, 0.64f);
    qlr::Vector2 anchor;
    island->GetAnchor(anchor, 1);
    EXPECT_NEAR(anchor.y, (1000.0f - 0.5f) * 0.32f, 1e-2f);
}

TEST_F(MapTelemetryTest, AnArcGetsItsMeshOnlyFromItsMaterial)
{
    auto* arc = Make<game::StrategyArc>("StrategyArc");
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetMesh(), nullptr);
    arc->CreateArcMesh("gui/strategic/test");
    EXPECT_NE(dynamic_cast<strategymap::StrategyArcMesh*>(arc->GetMesh()), nullptr);
}

TEST_F(MapTelemetryTest, ALinksEndsLieOnTheIslandCirclesOutOfTheirGapsExceptNearBy)
{
    IslandModel a("A", "", ""), b("B", "", "");
    a.SetPosition(qlr::Vector3(0.0f, 0.0f, 0.0f));
    b.SetPosition(qlr::Vector3(1000.0f, 0.0f, 0.0f));
    a.SetSizeFactor(2.0f);
    b.SetSizeFactor(2.0f);
    auto* link = Make<game::StrategyLink>("StrategyLink");
    ASSERT_NE(link, nullptr);
    link->SetIslands(&a, &b);
    auto* line = dynamic_cast<strategymap::StrategyLineMesh*>(link->GetMesh());
    ASSERT_NE(line, nullptr);
    zoom.value = 50.0f; // ScaleIslandSize: each circle has the radius 50 x size
    const float pi = 3.14159265f;
    // The circles' gaps are 30 / 2 degrees wide; an end in one moves 4
    // degrees past its edge: 11.5 degrees off the axis.
    const float off = (7.5f + 4.0f) * pi / 180.0f;
    struct Case {
        const char* what;
        float ratio;
        bool hide;
        float ex, ey, fx, fy;
    } cases[] = {
        {"far", 10.0f, false, 100.0f * std::cos(off), -100.0f * std::sin(off), 1000.0f - 100.0f * std::cos(off),
         100.0f * std::sin(off)},
        {"near: size 1, in the gaps", 80.0f, false, 50.0f, 0.0f, 950.0f, 0.0f},
        {"hidden: left as it was", 10.0f, true, 50.0f, 0.0f, 950.0f, 0.0f},
    };
    for (const Case& c : cases) {
        zoom.ratio = c.ratio;
        link->UpdateGeometry(true, c.hide);
        EXPECT_NEAR(line->GetStart().x, c.ex, 1e-2f) << c.what;
        EXPECT_NEAR(line->GetStart().y, c.ey, 1e-2f) << c.what;
        EXPECT_NEAR(line->GetEnd().x, c.fx, 1e-2f) << c.what;
        EXPECT_NEAR(line->GetEnd().y, c.fy, 1e-2f) << c.what;
    }
    // Not forced and owned by no controlled side: the geometry stays.
    zoom.ratio = 10.0f;
    link->UpdateGeometry(false, false);
    EXPECT_NEAR(line->GetStart().x, 50.0f, 1e-2f);
    link->SetIslands(nullptr, nullptr);
}

} // namespace
